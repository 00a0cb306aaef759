// The window backend: a resizable window showing the 540 x 960 layout letterboxed, with audio and input.
#pragma once

#include "platform/Backend.h"
#include "platform/Letterbox.h"
#include "platform/SdlAudio.h"
#include "platform/SdlLibraries.h"
#include "platform/SdlRenderer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Texture;
union SDL_Event;

namespace platform {

class WebViewHost;
struct ScreenLayout;

// Each frame is drawn into an off-screen canvas exactly as large as the layout's area in the window (so
// text and SVGs are rasterised for the real pixel size) and then copied between the black bars. The canvas
// also keeps the last presented frame for SaveScreenshot. Web views are WebKitGTK pages in windows of their
// own kept over this one (GtkWebViewHost.h), from the web view module that the first of them loads
// (WebViewModule.h); GTK starts with it, and PollEvents runs it.
class SdlBackend final : public Backend {
public:
    // Throws std::runtime_error with SDL's message when there is no display or no renderer.
    explicit SdlBackend(const std::string& title, const FontFiles& fonts = {});
    ~SdlBackend() override;

    double Now() override;
    bool IsHeadless() const override { return false; }

    void PollEvents(std::vector<InputEvent>& out) override;
    void BeginFrame(Color clear) override;
    void EndFrame() override;

    // Drawing is recorded and replayed at EndFrame only when the frame differs from the one shown
    // (or the window changed): a still screen costs no raster and no present.
    void FillRect(const Rect& dst, Color color) override;
    void DrawTexture(TextureId texture, const Rect& srcUv, const Rect& dst, Color tint) override;
    void DrawGeometry(TextureId texture, std::span<const Vertex> vertices,
                      std::span<const int> indices) override;
    void PushClip(const Rect& clip) override;
    void PopClip() override;

    Vec2 MeasureText(std::string_view text, const TextStyle& style, float wrapWidth = 0.0f) override {
        return _renderer->MeasureText(text, style, wrapWidth);
    }
    void DrawText(std::string_view text, const TextStyle& style, const Rect& dst) override;

    TextureId LoadTexture(const std::string& filePath) override;
    Vec2 TextureSize(TextureId texture) override { return _renderer->TextureSize(texture); }

    SoundId LoadSound(const std::string& filePath) override;
    ChannelId PlaySound(SoundId sound, bool loop, float volume) override {
        return _audio->Play(sound, loop, volume);
    }
    void StopChannel(ChannelId channel) override { _audio->Stop(channel); }
    void SetChannelVolume(ChannelId channel, float volume) override { _audio->SetVolume(channel, volume); }

    void SetScreenSleepAllowed(bool allowed) override;
    void SetTextInputActive(bool active) override;
    void SetClipboardText(const std::string& text) override;
    std::string ClipboardText() override;
    bool SaveScreenshot(const std::string& filePath, std::string& error) override;

    // A WebKitGTK page over this window. Without an X11 display for GTK, or without the web view module,
    // the view answers every load with an error saying so, and the game runs on.
    std::unique_ptr<WebView> CreateWebView(WebViewEvents events, const WebViewOptions& options) override;

    void SetErrorHandler(ErrorHandler handler) override;
    std::string LastLoadError() const override { return _lastLoadError; }

    // At most `perSecond` frames drawn a second while only parts of the picture change (a fade, a
    // countdown ring), the others held back until the next; a whole redraw, and the first frame after a
    // touch or a key, are drawn at once. 0 (the default) draws every frame that changed.
    void SetRedrawCap(double perSecond);
    // Resizes the window as a user dragging its edge would; the layout refits at once.
    void ResizeWindow(int width, int height);
    // The letterbox of the window as it is now (tests, and anyone mapping raw window positions).
    const Letterbox& CurrentLetterbox() const { return _box; }
    // Frames presented so far, and how many of them were drawn (the others repeated the one shown).
    std::uint64_t PresentedFrames() const { return _framesPresented; }
    std::uint64_t DrawnFrames() const { return _framesDrawn; }
    // Of the frames drawn, those drawn again only where they differed from the one shown.
    std::uint64_t FramesDrawnInPart() const { return _framesDrawnInPart; }
    // A texture's own pixels: an SVG is rasterised again, sharper, when the window outgrows it.
    Vec2 TexturePixelSize(TextureId texture) const { return _renderer->TexturePixelSize(texture); }
    bool AudioIsSilent() const { return _audio->IsSilent(); }
    bool IsPlaying(ChannelId channel) const { return _audio->IsPlaying(channel); }

private:
    // The layout's area in the canvas's pixels, a pixel wider on every side.
    PixelArea OnCanvas(const PixelArea& area) const;
    void Pace();
    // Rasters the frame recorded (all of it, or `_areas`) onto the canvas and presents it.
    void Draw(bool whole);
    static double SecondsSince(std::uint64_t ticks);

    void Report(const std::string& message);
    void FitToWindow();
    void Translate(const SDL_Event& event, std::vector<InputEvent>& out);
    void PumpWebViews();
    ScreenLayout CurrentScreenLayout() const;

    ErrorHandler _onError;
    SdlLibraries _libraries;
    SDL_Window* _window = nullptr;
    std::unique_ptr<SdlRenderer> _renderer;
    std::unique_ptr<SdlAudio> _audio;
    SDL_Texture* _canvas = nullptr; // nullptr when the renderer cannot draw into textures
    Letterbox _box;
    int _windowWidth = 1, _windowHeight = 1; // window coordinates (differ from pixels on high-DPI screens)
    int _outputWidth = 1, _outputHeight = 1; // renderer pixels
    bool _inFrame = false;
    bool _presented = false;
    DrawList _frame; // being recorded
    DrawList _shown; // the frame on the canvas, when `_shownValid`
    bool _shownValid = false;
    std::vector<PixelArea> _areas; // where the frame differs from the one shown
    DrawList::Measure _measure;
    // The renderer draws on the window's own surface, which keeps its pixels from present to present
    // (SDL's software renderer): a frame drawn in part is put on it in part.
    bool _keepsWindowPixels = false;
    Color _clear, _shownClear;
    bool _redraw = true; // the window changed: draw the next frame even if it is the same
    std::uint64_t _framesPresented = 0, _framesDrawn = 0, _framesDrawnInPart = 0;
    std::uint64_t _start = 0, _lastPresent = 0, _lastDrawn = 0; // performance counter ticks
    double _redrawInterval = 0.0;  // the least seconds between two frames drawn in part; 0: no cap
    bool _pending = false;         // the frame last recorded differs from the one shown, held back
    bool _inputSinceDrawn = false; // input came in since the last frame drawn
    std::string _lastLoadError;
    std::unique_ptr<WebViewHost> _webViews;     // made with the first web view
    std::string _webViewFailure;                // why there can be no WebKit pages; empty: not known yet
    std::vector<std::function<void()>> _posted; // web view answers, run by the next PollEvents
};

} // namespace platform
