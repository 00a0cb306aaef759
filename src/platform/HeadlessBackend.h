// The headless backend: no window, no audio device, a fixed-step clock, software rendering off-screen.
#pragma once

#include "platform/Backend.h"
#include "platform/DrawList.h"
#include "platform/SdlAudio.h"
#include "platform/SdlLibraries.h"
#include "platform/SdlRenderer.h"
#include "platform/SoundRecord.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

struct SDL_Surface;

namespace platform {

// Draws with SDL's software renderer into a 540 x 960 surface, so every frame can be saved as a PNG on a
// machine with no display. The clock advances by exactly one fixed step per EndFrame, so a run with the
// same input is the same run. Sounds are checked when loaded and never heard: each play, stop and volume
// change goes into soundRecord() instead, stamped with the clock.
// Input comes from QueueEvent; Ctrl-C (SIGINT) or SIGTERM arrive as a Quit event.
class HeadlessBackend final : public Backend {
public:
    // Throws std::invalid_argument for a step that is not a positive number of seconds, and
    // std::runtime_error when the software renderer cannot start.
    explicit HeadlessBackend(double fixedStep = 1.0 / 60.0, const FontFiles& fonts = {});
    ~HeadlessBackend() override;

    double Now() override { return static_cast<double>(_frames) * _step; }
    bool IsHeadless() const override { return true; }

    void PollEvents(std::vector<InputEvent>& out) override;
    void BeginFrame(Color clear) override;
    void EndFrame() override;

    // Draw calls are recorded and rastered at EndFrame, only where the frame differs from the one the
    // surface holds (see DrawList): a frame that changes a few pixels costs the raster of a few.
    void FillRect(const Rect& dst, Color color) override {
        if (_raster) {
            _frame.FillRect(dst, color);
        }
    }
    void DrawTexture(TextureId texture, const Rect& srcUv, const Rect& dst, Color tint) override {
        if (_raster) {
            _frame.DrawTexture(texture, srcUv, dst, tint);
        }
    }
    void DrawGeometry(TextureId texture, std::span<const Vertex> vertices,
                      std::span<const int> indices) override {
        if (_raster) {
            _frame.DrawGeometry(texture, vertices, indices);
        }
    }
    void PushClip(const Rect& clip) override {
        if (_raster) {
            _frame.PushClip(clip);
        }
    }
    void PopClip() override {
        if (_raster) {
            _frame.PopClip();
        }
    }

    Vec2 MeasureText(std::string_view text, const TextStyle& style, float wrapWidth = 0.0f) override {
        return _renderer->MeasureText(text, style, wrapWidth);
    }
    void DrawText(std::string_view text, const TextStyle& style, const Rect& dst) override {
        if (_raster) {
            _frame.DrawText(text, style, dst);
        }
    }

    TextureId LoadTexture(const std::string& filePath) override;
    Vec2 TextureSize(TextureId texture) override { return _renderer->TextureSize(texture); }

    SoundId LoadSound(const std::string& filePath) override;
    // A channel id for a sound loaded before (-1 for an unknown one, as a device would refuse it).
    ChannelId PlaySound(SoundId sound, bool loop, float volume) override;
    void StopChannel(ChannelId channel) override { _sounds.Stop(channel); }
    void SetChannelVolume(ChannelId channel, float volume) override { _sounds.SetVolume(channel, volume); }

    void SetScreenSleepAllowed(bool allowed) override { _screenSleepAllowed = allowed; }
    void SetTextInputActive(bool active) override { _textInputActive = active; }
    void SetClipboardText(const std::string& text) override { _clipboard = text; }
    std::string ClipboardText() override { return _clipboard; }
    // On by default (tests read the pixels of every frame). Takes effect at the next BeginFrame.
    // Off, the images loaded meanwhile keep no pixels until they are first drawn.
    void SetRasterEnabled(bool enabled) override {
        _rasterWanted = enabled;
        _renderer->SetDeferUploads(!enabled);
    }
    bool RasterEnabled() const { return _rasterWanted; }
    // A screenshot needs the last presented frame to have been rastered.
    bool SaveScreenshot(const std::string& filePath, std::string& error) override;

    // A view with no display behind it: every load ends in error(url, "no display: ...").
    std::unique_ptr<WebView> CreateWebView(WebViewEvents events, const WebViewOptions& options) override;

    void SetErrorHandler(ErrorHandler handler) override { _onError = std::move(handler); }
    std::string LastLoadError() const override { return _lastLoadError; }

    // --- for tests and scripted runs -------------------------------------------------------------
    // Delivered by the next PollEvents, in order, exactly as a window would deliver them.
    void QueueEvent(InputEvent event) { _queued.push_back(std::move(event)); }
    std::uint64_t FrameCount() const { return _frames; }
    double FixedStep() const { return _step; }
    bool ScreenSleepAllowed() const { return _screenSleepAllowed; }
    bool TextInputActive() const { return _textInputActive; }
    std::size_t CachedTextCount() const { return _renderer->CachedTextCount(); }
    // The frame's pixels (540 x 960, ARGB8888) as the last rastered frame left them (benchmarks).
    const SDL_Surface* Surface() const { return _surface; }
    // Draws the last rastered frame again within `area` as a plain program on SDL's software renderer
    // draws a part of its screen: every draw call, clipped by SDL to the area (benchmarks, beside the
    // raster step). Returns the seconds that took. The area's pixels are put back afterwards: SDL's
    // triangles come out slightly otherwise when a clip cuts them.
    double RasterAgainWithin(const PixelArea& area);
    // Rastered frames so far: whole, in part (only where they differed from the one before), and not
    // at all (the same as the one before).
    struct RasterCounts {
        std::uint64_t whole = 0;
        std::uint64_t partial = 0;
        std::uint64_t unchanged = 0;
        std::uint64_t partialPixels = 0; // the pixels of the frames rastered in part
        std::uint64_t coveredCalls = 0;  // draw calls not rastered: a later opaque fill paints over them
    };
    const RasterCounts& rasterCounts() const { return _rasterCounts; }
    // Off: draw calls that a later opaque fill paints over are rastered all the same (to compare with).
    void SetSkipCovered(bool skip) {
        _frame.SetSkipCovered(skip);
        _shown.SetSkipCovered(skip);
    }
    // Every sound started, stopped or changed in volume, in order.
    SoundRecord& soundRecord() { return _sounds; }
    const SoundRecord& soundRecord() const { return _sounds; }

private:
    void Report(const std::string& message);

    ErrorHandler _onError;
    SdlLibraries _libraries;
    double _step;
    void* _pixels = nullptr; // the surface's, mapped by the backend (see HeadlessBackend.cpp)
    SDL_Surface* _surface = nullptr;
    std::unique_ptr<SdlRenderer> _renderer;
    DrawList _frame; // being recorded
    DrawList _shown; // what the surface holds, when `_shownValid`
    bool _shownValid = false;
    std::vector<PixelArea> _areas; // what differs from the frame shown
    DrawList::Measure _measure;
    DrawList::Difference _difference;
    RasterCounts _rasterCounts;
    SdlAudio _audio;
    SoundRecord _sounds{[this] { return Now(); }};
    std::unordered_map<SoundId, std::string> _soundFiles;
    std::deque<InputEvent> _queued;
    std::vector<std::function<void()>> _posted; // web view answers, run by the next PollEvents
    std::uint64_t _frames = 0;
    bool _inFrame = false;
    bool _presented = false;
    bool _rasterWanted = true;
    bool _raster = true;        // the frame being drawn is rastered (fixed at BeginFrame)
    bool _lastRastered = false; // the last presented frame was
    bool _screenSleepAllowed = true;
    bool _textInputActive = false;
    std::string _clipboard; // what SetClipboardText was last given
    std::string _lastLoadError;
};

} // namespace platform
