// The headless backend: software renderer on an off-screen surface, fixed-step clock, queued input.
#include "platform/HeadlessBackend.h"

#include "platform/UnavailableWebView.h"

#include <SDL.h>
#include <sys/mman.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {
// Runs the game's frame loop off-screen: BeginFrame decides whether the frame's draw calls are
// recorded, and EndFrame compares the recording with the list that describes the surface and
// rasters what differs. The two lists then change places, so the shown list and the pixels must
// stay in step between frames. PollEvents gathers deferred web view answers, a quit from SDL and
// the queued input, in that order. Loading, measuring and reading back pixels go through the one
// renderer, while sound plays are only recorded under the file they came from.
double CheckedStep(double step) {
    if (!std::isfinite(step) || step <= 0.0) {
        throw std::invalid_argument("the headless clock step must be a positive number of seconds");
    }
    return step;
}

// Four bytes per ARGB8888 pixel with no padding between rows: 540 pixels make a pitch of 2160
// bytes, and 960 such rows make 2,073,600 bytes.
constexpr int FramePitch = static_cast<int>(LogicalWidth) * 4;
constexpr std::size_t FrameBytes =
    static_cast<std::size_t>(FramePitch) * static_cast<std::size_t>(LogicalHeight);

// The frame's pixels, on pages the system hands out zeroed at their first touch: a backend that never
// rasters (every client of a load run) holds none of them, where a surface of SDL's own is cleared, and so
// held, at once. nullptr when they cannot be had.
void* MapFramePixels() {
    void* pixels = mmap(nullptr, FrameBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pixels == MAP_FAILED ? nullptr : pixels;
}
} // namespace

// Only the event subsystem: it needs no video driver, and it turns SIGINT/SIGTERM into a Quit event.
HeadlessBackend::HeadlessBackend(double fixedStep, const FontFiles& fonts)
    : _libraries(SDL_INIT_EVENTS), _step(CheckedStep(fixedStep)),
      _audio(SdlAudio::Mode::Silent, [this](const std::string& message) { Report(message); }) {
    _pixels = MapFramePixels();
    if (_pixels != nullptr) {
        _surface = SDL_CreateRGBSurfaceWithFormatFrom(_pixels, static_cast<int>(LogicalWidth),
                                                      static_cast<int>(LogicalHeight), 32, FramePitch,
                                                      SDL_PIXELFORMAT_ARGB8888);
    }
    SDL_Renderer* renderer = _surface != nullptr ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
    if (renderer == nullptr) {
        // The reason is copied before the cleanup, which could change SDL's error text. The
        // cleanup is done by hand because a constructor that throws never gets its own destructor
        // run; SDL_FreeSurface accepts the null surface left by a failed mapping.
        std::string reason = _pixels == nullptr ? "no memory for the frame" : SDL_GetError();
        SDL_FreeSurface(_surface);
        if (_pixels != nullptr) {
            munmap(_pixels, FrameBytes);
        }
        throw std::runtime_error("cannot start the software renderer: " + reason);
    }
    _renderer = std::make_unique<SdlRenderer>(renderer, fonts,
                                              [this](const std::string& message) { Report(message); });
    _renderer->SetStretchedCopies(true);
    _renderer->SetSoftwareSurface(_surface);
    _measure = [this](std::string_view text, const TextStyle& style, float wrapWidth) {
        return _renderer->MeasureText(text, style, wrapWidth);
    };
    // Both sprites are compared over the current rectangle, which is enough because DrawList asks
    // only about sprites drawn over the same rectangle with the same tint.
    _difference = [this](const DrawList::Command& now, const DrawList::Command& before) {
        return _renderer->SpriteDifference(now.texture, now.uv, before.texture, before.uv, now.rect);
    };
}

HeadlessBackend::~HeadlessBackend() {
    // The order matters: the renderer draws into the surface, and the surface points into the
    // mapping, so each goes before what it rests on.
    _renderer.reset();
    SDL_FreeSurface(_surface); // the pixels are the backend's own
    munmap(_pixels, FrameBytes);
}

void HeadlessBackend::Report(const std::string& message) {
    if (_onError) {
        _onError(message);
    } else {
        std::fprintf(stderr, "korvadel: %s\n", message.c_str());
    }
}

void HeadlessBackend::PollEvents(std::vector<InputEvent>& out) {
    // Calls posted by these calls wait for the next poll.
    std::vector<std::function<void()>> posted = std::move(_posted);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied before the
    // calls below can add to it.
    _posted.clear();
    for (auto& call : posted) {
        call();
    }
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // Other SDL events are dropped; input comes from the queue below, appended after any quit.
        if (event.type == SDL_QUIT) {
            InputEvent quit;
            quit.kind = InputEvent::Kind::Quit;
            out.push_back(std::move(quit));
        }
    }
    while (!_queued.empty()) {
        out.push_back(std::move(_queued.front()));
        _queued.pop_front();
    }
}

void HeadlessBackend::BeginFrame(Color clear) {
    // Fixed for the whole frame, so that switching rastering halfway cannot leave a list with only
    // part of the draw calls or unpaired clips.
    _raster = _rasterWanted;
    if (_raster) {
        _frame.Clear();
        _frame.SetClearColor(clear);
    }
    _inFrame = true;
}

void HeadlessBackend::EndFrame() {
    if (_raster) {
        // Without a valid shown list there is nothing to compare with, so the first rastered frame
        // is whole. Damage also fills the areas that the branches below use.
        if (!_shownValid || !_frame.Damage(_shown, _measure, _areas, _difference)) {
            _rasterCounts.coveredCalls += _frame.Replay(*_renderer, nullptr, _measure);
            _renderer->Flush();
            ++_rasterCounts.whole;
        } else if (_areas.empty()) {
            ++_rasterCounts.unchanged; // the surface holds this frame already
        } else {
            for (const PixelArea& area : _areas) {
                // The areas lie apart, so no pixel is counted twice: areas of 10 x 10 and 20 x 5
                // add 200. A covered call can count once for each area.
                _rasterCounts.coveredCalls += _frame.Replay(*_renderer, &area, _measure);
                _rasterCounts.partialPixels +=
                    static_cast<std::uint64_t>(area.w) * static_cast<std::uint64_t>(area.h);
            }
            _renderer->Flush();
            ++_rasterCounts.partial;
        }
        // The old shown list becomes the next recording, whose buffers Clear reuses. A frame that
        // is not rastered skips this, since the surface still holds the earlier one.
        std::swap(_frame, _shown);
        _shownValid = true;
    }
    // Every frame, rastered or not: texts measured (a wrapped text is measured by rendering it) are
    // cached too, and only this count lets the cache drop what has not been used for a while.
    _renderer->EndFrame();
    _lastRastered = _raster;
    // Now() multiplies this count by the step, so time advances for unrastered frames too and
    // gathers no rounding error from repeated addition.
    ++_frames;
    _inFrame = false;
    _presented = true;
}

double HeadlessBackend::RasterAgainWithin(const PixelArea& area) {
    // Zero seconds means nothing was drawn: no rastered frame yet, a frame still open, or an area
    // that is empty or reaches outside the surface.
    if (!_shownValid || _inFrame || area.Empty() || area.x < 0 || area.y < 0 ||
        area.x + area.w > _surface->w || area.y + area.h > _surface->h) {
        return 0.0;
    }
    auto row = [&](int y) {
        return static_cast<std::uint8_t*>(_surface->pixels) +
               static_cast<std::ptrdiff_t>(y) * _surface->pitch + static_cast<std::ptrdiff_t>(area.x) * 4;
    };
    const std::size_t rowBytes = static_cast<std::size_t>(area.w) * 4;
    // Rows are packed without the surface's pitch: an area 10 pixels wide keeps 40 bytes a row.
    std::vector<std::uint8_t> kept(rowBytes * static_cast<std::size_t>(area.h));
    for (int y = 0; y < area.h; ++y) {
        std::memcpy(kept.data() + rowBytes * static_cast<std::size_t>(y), row(area.y + y), rowBytes);
    }
    const auto begin = std::chrono::steady_clock::now();
    // SDL's own scaling, triangles and fills, as a plain program has them.
    _renderer->SetStretchedCopies(false);
    _renderer->SetSoftwareSurface(nullptr);
    _shown.Replay(*_renderer, &area, _measure, true);
    _renderer->Flush();
    // Both settings go back before the next EndFrame, whose partial rasters must match pixels
    // drawn with them.
    _renderer->SetStretchedCopies(true);
    _renderer->SetSoftwareSurface(_surface);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The surface must again hold exactly what the shown list describes, or later partial frames
    // would leave these pixels wrong.
    for (int y = 0; y < area.h; ++y) {
        std::memcpy(row(area.y + y), kept.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
    return seconds;
}

TextureId HeadlessBackend::LoadTexture(const std::string& filePath) {
    TextureId id = _renderer->LoadTexture(filePath);
    // Id 0 means failure. A later success leaves the last error text in place.
    if (id == 0) {
        _lastLoadError = _renderer->LastLoadError();
    }
    return id;
}

SoundId HeadlessBackend::LoadSound(const std::string& filePath) {
    SoundId id = _audio.Load(filePath);
    if (id == 0) {
        _lastLoadError = _audio.LastLoadError();
    } else {
        // The path is kept by id so that PlaySound can record the file; ids that never loaded are
        // not found there and give -1.
        _soundFiles.emplace(id, filePath);
    }
    return id;
}

ChannelId HeadlessBackend::PlaySound(SoundId sound, bool loop, float volume) {
    auto file = _soundFiles.find(sound);
    if (file == _soundFiles.end()) {
        return -1;
    }
    return _sounds.Play(file->second, loop, volume);
}

std::unique_ptr<WebView> HeadlessBackend::CreateWebView(WebViewEvents events,
                                                        const WebViewOptions& /*options*/) {
    return std::make_unique<UnavailableWebView>(
        "no display: the headless client shows no web pages", std::move(events),
        [this](std::function<void()> call) { _posted.push_back(std::move(call)); });
}

bool HeadlessBackend::SaveScreenshot(const std::string& filePath, std::string& error) {
    if (_inFrame) {
        error = "a frame is being drawn; save the screenshot after EndFrame";
        return false;
    }
    if (!_presented) {
        error = "no frame has been drawn yet";
        return false;
    }
    // The surface may still hold an older rastered frame, which must not be saved as the latest
    // one.
    if (!_lastRastered) {
        error = "the last frame was not rastered (turn rastering on before drawing the frame to save)";
        return false;
    }
    SDL_Surface* frame = _renderer->ReadLayout(error);
    if (frame == nullptr) {
        return false;
    }
    bool saved = SdlRenderer::SavePng(frame, filePath, error);
    // The surface read back is freed here whether or not the PNG could be written.
    SDL_FreeSurface(frame);
    return saved;
}

std::unique_ptr<Backend> CreateHeadlessBackend(double fixedStep) {
    return std::make_unique<HeadlessBackend>(fixedStep);
}

} // namespace platform
