// The one interface between the engine and the machine: window, clock, input, drawing, text, images, audio.
//
// The engine owns one Backend for the whole run and calls it from the main thread only. Two implementations
// live in this folder: SdlBackend (a resizable window, SDL2_ttf, SDL2_image, SDL2_mixer) and HeadlessBackend
// (no window, no audio device, a fixed-step clock, software rendering into an off-screen target that can be
// saved as a PNG). Nothing outside src/platform includes SDL.
//
// Coordinates are logical units of a 540 x 960 portrait layout, origin top left, y down; the backend
// letterboxes that layout into whatever the window is and maps pointer positions back into it.
#pragma once

#include "platform/WebView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr float LogicalWidth = 540.0f;
inline constexpr float LogicalHeight = 960.0f;

struct Color {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct Vec2 {
    float x = 0.0f, y = 0.0f;
};

struct Rect {
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f; // logical units
};

// A vertex of textured, coloured triangles (used for radial fills and rotated sprites).
struct Vertex {
    Vec2 position; // logical units
    Vec2 uv;       // 0..1 across the texture; ignored without a texture
    Color color;
};

using TextureId = std::int32_t; // 0 means "no texture"
using SoundId = std::int32_t;   // 0 means "no sound"
using ChannelId = std::int32_t; // a playing sound; -1 means "not playing"

enum class TextAlign { Left, Center, Right };

// One thing that happened since the last poll. Pointer positions are already in logical units.
struct InputEvent {
    enum class Kind {
        PointerDown, // primary mouse button or a finger went down
        PointerUp,
        PointerMove,
        TextInput, // `text` holds UTF-8 typed by the user
        KeyDown,   // `key` holds one of the Key values below
        Quit,      // the window was closed or the process was asked to stop
    };
    Kind kind = Kind::PointerMove;
    Vec2 position;            // pointer events
    std::int64_t pointer = 0; // 0 for the mouse, the finger id for touch
    bool touch = false;       // true when a finger caused it
    std::string text;         // TextInput
    int key = 0;              // KeyDown
};

// Keys the text input widget needs; everything else arrives as TextInput.
enum Key : int { KeyBackspace = 1, KeyEnter = 2, KeyEscape = 3, KeyLeft = 4, KeyRight = 5, KeyDelete = 6 };
// Ctrl+V (Cmd+V): paste the clipboard's text into the focused widget.
enum EditKey : int { KeyPaste = 30 };
// Keys of the replay controls (they arrive as KeyDown too, with or without a focused widget).
enum ReplayKey : int { KeySpace = 7, KeyDigit1 = 11, KeyDigit2 = 12, KeyDigit4 = 14, KeyDigit8 = 18 };

struct TextStyle {
    float size = 24.0f; // logical units (pixel height of the font at logical scale)
    bool bold = false;
    Color color;
    TextAlign align = TextAlign::Left;
    bool wrap = false; // wrap at the rectangle's width
};

class Backend {
public:
    virtual ~Backend() = default;

    // --- clock ---------------------------------------------------------------------------------
    // Seconds since the backend started. The SDL backend reads the real clock; the headless backend
    // advances by its fixed step once per EndFrame, so a run is reproducible.
    virtual double Now() = 0;
    virtual bool IsHeadless() const = 0;

    // --- frame ---------------------------------------------------------------------------------
    // Appends every input event since the last call.
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    // Clears the logical canvas (the letterbox bars are black).
    virtual void BeginFrame(Color clear) = 0;
    // Presents the frame (SDL: shows it and waits for vsync or a frame cap; headless: advances the clock).
    virtual void EndFrame() = 0;

    // --- drawing (between BeginFrame and EndFrame) ---------------------------------------------
    virtual void FillRect(const Rect& dst, Color color) = 0;
    // Draws the part `srcUv` (0..1 of the texture) into `dst`, tinted and faded by `tint`.
    virtual void DrawTexture(TextureId texture, const Rect& srcUv, const Rect& dst, Color tint) = 0;
    // Draws triangles; `texture` may be 0 for plain colour.
    virtual void DrawGeometry(TextureId texture, std::span<const Vertex> vertices,
                              std::span<const int> indices) = 0;
    // Restricts drawing to `clip` until the matching PopClip; clips nest (intersect).
    virtual void PushClip(const Rect& clip) = 0;
    virtual void PopClip() = 0;

    // --- text (DejaVu Sans, regular and bold) --------------------------------------------------
    // Size of `text` in logical units; with `wrapWidth` > 0 the text wraps at that width.
    virtual Vec2 MeasureText(std::string_view text, const TextStyle& style, float wrapWidth = 0.0f) = 0;
    // Draws `text` inside `dst`: aligned horizontally by style.align, centred vertically.
    virtual void DrawText(std::string_view text, const TextStyle& style, const Rect& dst) = 0;

    // --- images --------------------------------------------------------------------------------
    // Loads a PNG or SVG file; returns 0 (and logs nothing, the caller reports) when it cannot.
    // Loading the same path twice returns the same id.
    virtual TextureId LoadTexture(const std::string& filePath) = 0;
    virtual Vec2 TextureSize(TextureId texture) = 0; // pixels; {0,0} for an unknown id

    // --- audio ---------------------------------------------------------------------------------
    // Loads a WAV or OGG file; 0 when it cannot. The headless backend only checks the file and plays
    // nothing: it records each play, stop and volume change instead (SoundRecord.h).
    virtual SoundId LoadSound(const std::string& filePath) = 0;
    // One-shot effects may overlap; `loop` plays until stopped. Volume 0..1.
    virtual ChannelId PlaySound(SoundId sound, bool loop, float volume) = 0;
    virtual void StopChannel(ChannelId channel) = 0;
    virtual void SetChannelVolume(ChannelId channel, float volume) = 0;

    // --- misc ----------------------------------------------------------------------------------
    // false: the frames that follow are walked (layout, measuring) but nothing is rastered, until it is
    // turned on again; for a headless run whose pixels nobody reads. The window backend ignores it.
    virtual void SetRasterEnabled(bool /*enabled*/) {}
    virtual void SetScreenSleepAllowed(bool allowed) = 0;
    // Starts or stops delivering TextInput events (shows the on-screen keyboard on a phone).
    virtual void SetTextInputActive(bool active) = 0;
    // The system clipboard's text (UTF-8): the window backend's is the desktop's, the headless one keeps
    // its own, so a test can read what was copied. Empty when it holds no text.
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string ClipboardText() = 0;
    // Saves the last presented frame (logical size, 540 x 960) as a PNG. False with a reason in `error`.
    virtual bool SaveScreenshot(const std::string& filePath, std::string& error) = 0;

    // --- web pages -----------------------------------------------------------------------------
    // A new, hidden web view over the layout (WebView.h). Its events are delivered by PollEvents. The
    // window backend shows WebKitGTK pages; the headless one answers every load with an error naming why.
    // nullptr: this backend has no web views at all (the caller reports it).
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the backends that make views keep the events
    virtual std::unique_ptr<WebView> CreateWebView(WebViewEvents /*events*/,
                                                   const WebViewOptions& /*options*/) {
        return nullptr;
    }

    // --- diagnostics ---------------------------------------------------------------------------
    // Receives the backend's own problems as one readable line each (a missing font, no audio device,
    // a texture the renderer refused). Until a handler is set they go to stderr.
    using ErrorHandler = std::function<void(const std::string& message)>;
    virtual void SetErrorHandler(ErrorHandler /*handler*/) {} // NOLINT(performance-unnecessary-value-param)
    // Why the most recent LoadTexture or LoadSound returned 0 (names the file and the cause).
    virtual std::string LastLoadError() const { return {}; }
};

// Creates the SDL2 window backend, its redraws capped at 30 a second while only parts of the picture move
// (SdlBackend::SetRedrawCap). Throws std::runtime_error with SDL's message when no window can be made.
std::unique_ptr<Backend> CreateSdlBackend(const std::string& title);
// Creates the headless backend: software rendering off-screen, fixed clock step in seconds.
std::unique_ptr<Backend> CreateHeadlessBackend(double fixedStep = 1.0 / 60.0);
// Frees what SDL keeps for the calling thread (its error buffer and thread-local slots). Call it last on
// a thread of your own that made or used backends, after they are gone; the main thread needs none.
void ReleaseThreadResources();

} // namespace platform
