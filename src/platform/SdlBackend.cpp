// The window backend: SDL window and renderer, letterboxed canvas, mouse/touch/keyboard, SDL2_mixer audio.
#include "platform/SdlBackend.h"

#include "platform/UnavailableWebView.h"
#include "platform/WebViewModule.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace platform {

namespace {

constexpr double FrameCap = 1.0 / 60.0; // used when vsync does not hold the frame rate down
// The game's window draws what moves (fades, the countdown ring, figures walking) at most this often; its
// frames still run at the frame rate, and a touch is answered at once.
constexpr double WindowRedrawCap = 30.0;
constexpr int MinWindowWidth = 135, MinWindowHeight = 240;

// Maps both the main and the keypad version of a key to one code. The result 0 means the key is
// not used here, and Translate then drops the event.
int TranslateKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_BACKSPACE:
        return KeyBackspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyEnter;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: // the phone's back button
        return KeyEscape;
    case SDLK_LEFT:
        return KeyLeft;
    case SDLK_RIGHT:
        return KeyRight;
    case SDLK_DELETE:
        return KeyDelete;
    case SDLK_SPACE:
        return KeySpace;
    case SDLK_1:
    case SDLK_KP_1:
        return KeyDigit1;
    case SDLK_2:
    case SDLK_KP_2:
        return KeyDigit2;
    case SDLK_4:
    case SDLK_KP_4:
        return KeyDigit4;
    case SDLK_8:
    case SDLK_KP_8:
        return KeyDigit8;
    default:
        return 0;
    }
}

// Whether the machine has a GPU that OpenGL can use: a DRM render node (/dev/dri/renderD128, ...), as every
// Linux GPU driver offers. None in most virtual machines and containers, where the X server is Xvfb or a
// remote one and OpenGL would be software.
bool HasGpu() {
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().filename().string().starts_with("renderD")) {
            return true;
        }
    }
    return false;
}

// An OpenGL renderer that the system runs on the CPU (Mesa's llvmpipe or softpipe: a machine without a
// GPU, a virtual display) takes several times the CPU of SDL's own software renderer for the same frame,
// with its threads and compiled shaders. Asked right after the renderer is made, its context current.
bool RunsOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::string_view(info.name).substr(0, 6) != "opengl") {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int GlRenderer = 0x1F01;
    const unsigned char* name = getString != nullptr ? getString(GlRenderer) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(name));
    return text.find("llvmpipe") != std::string_view::npos ||
           text.find("softpipe") != std::string_view::npos ||
           text.find("Software Rasterizer") != std::string_view::npos;
}

bool SameColor(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

SdlBackend::SdlBackend(const std::string& title, const FontFiles& fonts)
    : _libraries(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) {
    // With no display SDL falls back to its off-screen driver, which would make an invisible "window" that
    // looks like success. Those drivers are for whoever asks for them by name (SDL_VIDEODRIVER).
    std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && (requested == nullptr || driver != requested)) {
        throw std::runtime_error("no display to open a window on");
    }
    if (!HasGpu()) {
        // OpenGL without a GPU is Mesa's llvmpipe: LLVM loaded and shaders compiled, over half the window's
        // start-up, to draw what SDL's software renderer draws straight into the window. (Hints at normal
        // priority: SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment still decide.)
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1"); // the click that focuses the window counts
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR,
                "0"); // a small game window keeps the desktop's effects
    // The portrait layout at 1:1, shrunk to fit a small desktop.
    int width = static_cast<int>(LogicalWidth), height = static_cast<int>(LogicalHeight);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && usable.h < height + 80) {
        float shrink = static_cast<float>(usable.h - 80) / LogicalHeight;
        width = std::max(MinWindowWidth, static_cast<int>(LogicalWidth * shrink));
        height = std::max(MinWindowHeight, static_cast<int>(LogicalHeight * shrink));
    }
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (_window == nullptr) {
        throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    }
    SDL_SetWindowMinimumSize(_window, MinWindowWidth, MinWindowHeight);
    SDL_Renderer* renderer = SDL_CreateRenderer(
        _window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    // Rendering on the CPU either way: SDL's own, on a window surface shown through shared memory (not
    // through OpenGL again). A renderer asked for by name (SDL_RENDER_DRIVER) is kept.
    if (renderer != nullptr && SDL_getenv("SDL_RENDER_DRIVER") == nullptr && RunsOnTheCpu(renderer)) {
        SDL_DestroyRenderer(renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = nullptr;
    }
    if (renderer == nullptr) {
        renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        std::string reason = SDL_GetError();
        SDL_DestroyWindow(_window);
        throw std::runtime_error("cannot create a renderer: " + reason);
    }
    auto report = [this](const std::string& message) { Report(message); };
    SDL_RendererInfo info;
    _keepsWindowPixels =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    _renderer = std::make_unique<SdlRenderer>(renderer, fonts, report);
    _measure = [this](std::string_view text, const TextStyle& style, float wrapWidth) {
        return _renderer->MeasureText(text, style, wrapWidth);
    };
    _audio = std::make_unique<SdlAudio>(SdlAudio::Mode::Device, report);
    SDL_StopTextInput(); // some platforms start with text input on
    FitToWindow();
    _start = _lastPresent = SDL_GetPerformanceCounter();
}

// The order matters: the web view host sits over this window and reports through this object, so
// it goes first. The canvas belongs to the SDL renderer and must go before it, and the renderer
// must go before its window. The _libraries member is destroyed after this body, so SDL is still
// running for all of these calls.
SdlBackend::~SdlBackend() {
    _webViews.reset();
    _audio.reset();
    if (_canvas != nullptr) {
        SDL_DestroyTexture(_canvas);
    }
    _renderer.reset();
    SDL_DestroyWindow(_window);
}

// Until a handler is set, and again after an empty one is set, messages go to stderr. That
// includes whatever is reported during construction.
void SdlBackend::Report(const std::string& message) {
    if (_onError) {
        _onError(message);
    } else {
        std::fprintf(stderr, "korvadel: %s\n", message.c_str());
    }
}

void SdlBackend::SetErrorHandler(ErrorHandler handler) {
    _onError = std::move(handler);
}

double SdlBackend::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter() - _start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlBackend::FitToWindow() {
    SDL_GetWindowSize(_window, &_windowWidth, &_windowHeight);
    if (SDL_GetRendererOutputSize(_renderer->Handle(), &_outputWidth, &_outputHeight) != 0) {
        _outputWidth = _windowWidth;
        _outputHeight = _windowHeight;
    }
    _box = Letterbox::Fit(_outputWidth, _outputHeight, _windowWidth, _windowHeight);
    _presented = false;
    if (_canvas != nullptr) {
        SDL_DestroyTexture(_canvas);
        _canvas = nullptr;
    }
    if (SDL_RenderTargetSupported(_renderer->Handle())) {
        _canvas = SDL_CreateTexture(_renderer->Handle(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    _box.PixelWidth(), _box.PixelHeight());
        if (_canvas == nullptr) {
            Report(std::string("cannot create the frame canvas (drawing straight to the window): ") +
                   SDL_GetError());
        }
    }
    // On the canvas, a frame can be drawn again in part: sprites at another size than their own are drawn
    // from copies stretched once to it, which a clip leaves as they are.
    _renderer->SetStretchedCopies(_canvas != nullptr);
    if (_canvas != nullptr) {
        Letterbox onCanvas;
        onCanvas.scale = _box.scale;
        _renderer->SetLetterbox(onCanvas);
    } else {
        _renderer->SetLetterbox(_box);
    }
}

void SdlBackend::ResizeWindow(int width, int height) {
    // Raises small sizes to the minimum, then fits without waiting for the size event, so
    // CurrentLetterbox is right as soon as this returns. A later size event just fits again.
    SDL_SetWindowSize(_window, std::max(MinWindowWidth, width), std::max(MinWindowHeight, height));
    FitToWindow();
}

void SdlBackend::PollEvents(std::vector<InputEvent>& out) {
    SDL_Event event;
    const std::size_t before = out.size();
    while (SDL_PollEvent(&event) != 0) {
        Translate(event, out);
    }
    // What answers a touch or a key is drawn at once, past the redraw cap.
    _inputSinceDrawn = _inputSinceDrawn || out.size() > before;
    PumpWebViews();
}

void SdlBackend::PumpWebViews() {
    // The list is taken out before it is run: a call may create or use a web view that posts
    // another answer, which would otherwise grow the vector being walked. Such answers wait for
    // the next pump. The clear() puts the moved-from vector into a known empty state.
    std::vector<std::function<void()>> posted = std::move(_posted);
    _posted.clear();
    for (auto& call : posted) {
        call();
    }
    if (_webViews) {
        _webViews->Pump(CurrentScreenLayout());
    }
}

ScreenLayout SdlBackend::CurrentScreenLayout() const {
    ScreenLayout layout;
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(_window, &windowX, &windowY);
    // The letterbox offset is in renderer pixels and the window position in window units, so it is
    // divided first. With 2 pixels per window unit, an offset of 100 moves the layout 50 units
    // from the window's corner.
    layout.x = windowX + static_cast<int>(_box.offsetX / _box.pixelsPerWindowX);
    layout.y = windowY + static_cast<int>(_box.offsetY / _box.pixelsPerWindowY);
    layout.scale = _box.scale / _box.pixelsPerWindowX;
    layout.shown = (SDL_GetWindowFlags(_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
    return layout;
}

std::unique_ptr<WebView> SdlBackend::CreateWebView(WebViewEvents events, const WebViewOptions& options) {
    if (!_webViews && _webViewFailure.empty()) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(_window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
            _webViewFailure = std::string("the web view needs an X11 display; the window is on ") +
                              (SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "none");
        } else {
            // WebKitGTK comes in only now, with the module that holds it.
            _webViews = WebViewModule::StartHost(
                static_cast<unsigned long>(info.info.x11.window),
                [this](const std::string& message) { Report(message); }, _webViewFailure);
        }
        if (!_webViewFailure.empty()) {
            Report("web pages cannot be shown: " + _webViewFailure);
        }
    }
    if (_webViews) {
        _webViews->SetLayout(CurrentScreenLayout()); // the new page appears in its place at once
        return _webViews->Create(std::move(events), options);
    }
    return std::make_unique<UnavailableWebView>(
        _webViewFailure, std::move(events),
        [this](std::function<void()> call) { _posted.push_back(std::move(call)); });
}

void SdlBackend::Translate(const SDL_Event& event, std::vector<InputEvent>& out) {
    InputEvent in;
    switch (event.type) {
    case SDL_QUIT:
        in.kind = InputEvent::Kind::Quit;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            FitToWindow();
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SHOWN ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED) {
            _redraw = true; // the window system may have lost what was shown
        }
        return;
    case SDL_RENDER_TARGETS_RESET:
        _presented = false;
        return;
    case SDL_RENDER_DEVICE_RESET:
        Report("the graphics device was reset; textures loaded so far may draw blank");
        FitToWindow();
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches also arrive as synthetic mouse events; the finger events below carry them.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
            return;
        }
        in.kind =
            event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
        in.position =
            _box.FromWindow({static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            return;
        }
        in.kind = InputEvent::Kind::PointerMove;
        in.position =
            _box.FromWindow({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) { // fingers SDL made up from the mouse
            return;
        }
        in.kind = event.type == SDL_FINGERDOWN ? InputEvent::Kind::PointerDown
                  : event.type == SDL_FINGERUP ? InputEvent::Kind::PointerUp
                                               : InputEvent::Kind::PointerMove;
        in.touch = true;
        in.pointer = static_cast<std::int64_t>(event.tfinger.fingerId);
        // Finger positions are 0..1 across the window.
        in.position = _box.FromWindow({event.tfinger.x * static_cast<float>(_windowWidth),
                                       event.tfinger.y * static_cast<float>(_windowHeight)});
        break;
    case SDL_TEXTINPUT:
        in.kind = InputEvent::Kind::TextInput;
        in.text = event.text.text;
        break;
    case SDL_KEYDOWN:
        in.key = event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0
                     ? KeyPaste
                     : TranslateKey(event.key.keysym.sym);
        if (in.key == 0) {
            return;
        }
        in.kind = InputEvent::Kind::KeyDown;
        break;
    default:
        return;
    }
    out.push_back(std::move(in));
}

void SdlBackend::BeginFrame(Color clear) {
    _frame.Clear();
    _frame.SetClearColor(clear);
    _clear = clear;
    _inFrame = true;
}

void SdlBackend::FillRect(const Rect& dst, Color color) {
    _frame.FillRect(dst, color);
}

void SdlBackend::DrawTexture(TextureId texture, const Rect& srcUv, const Rect& dst, Color tint) {
    _frame.DrawTexture(texture, srcUv, dst, tint);
}

void SdlBackend::DrawGeometry(TextureId texture, std::span<const Vertex> vertices,
                              std::span<const int> indices) {
    _frame.DrawGeometry(texture, vertices, indices);
}

void SdlBackend::PushClip(const Rect& clip) {
    _frame.PushClip(clip);
}

void SdlBackend::PopClip() {
    _frame.PopClip();
}

void SdlBackend::DrawText(std::string_view text, const TextStyle& style, const Rect& dst) {
    _frame.DrawText(text, style, dst);
}

PixelArea SdlBackend::OnCanvas(const PixelArea& area) const {
    // Layout units to the canvas's pixels, with a pixel more on every side for the sampling of scaled
    // sprites, cut to the canvas.
    const float scale = _box.scale;
    const int left = std::max(0, static_cast<int>(std::floor(static_cast<float>(area.x) * scale)) - 1);
    const int top = std::max(0, static_cast<int>(std::floor(static_cast<float>(area.y) * scale)) - 1);
    const int right = std::min(_box.PixelWidth(),
                               static_cast<int>(std::ceil(static_cast<float>(area.x + area.w) * scale)) + 1);
    const int bottom = std::min(_box.PixelHeight(),
                                static_cast<int>(std::ceil(static_cast<float>(area.y + area.h) * scale)) + 1);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void SdlBackend::EndFrame() {
    ++_framesPresented;
    _areas.clear();
    // The frame is drawn again only where it differs from the one shown (the canvas keeps that one).
    const bool whole = _redraw || !_presented || _canvas == nullptr || !_shownValid ||
                       !SameColor(_clear, _shownClear) || !_frame.Damage(_shown, _measure, _areas);
    _inFrame = false;
    if (!whole && _areas.empty()) {
        // The same picture: nothing to raster or present.
        _pending = false;
        Pace();
        return;
    }
    if (!whole && !_inputSinceDrawn && _redrawInterval > 0.0 && SecondsSince(_lastDrawn) < _redrawInterval) {
        // Too soon after the last one: the frame waits (the next one is compared with the one shown, so
        // nothing that changed meanwhile is lost, and a still picture is drawn by the next frame).
        _pending = true;
        Pace();
        return;
    }
    Draw(whole);
    Pace();
}

double SdlBackend::SecondsSince(std::uint64_t ticks) {
    return static_cast<double>(SDL_GetPerformanceCounter() - ticks) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlBackend::SetRedrawCap(double perSecond) {
    // Half a frame's leeway: at the cap of half the frame rate every other frame is drawn, even when
    // one comes a little early.
    _redrawInterval = perSecond > 0.0 ? std::max(0.0, 1.0 / perSecond - FrameCap / 2.0) : 0.0;
}

void SdlBackend::Draw(bool whole) {
    SDL_Renderer* renderer = _renderer->Handle();
    _pending = false;
    _inputSinceDrawn = false;
    _lastDrawn = SDL_GetPerformanceCounter();
    ++_framesDrawn;
    _redraw = false;
    if (_canvas != nullptr) {
        SDL_SetRenderTarget(renderer, _canvas);
    }
    if (whole) {
        _frame.Replay(*_renderer, nullptr, _measure);
    } else {
        ++_framesDrawnInPart;
        _frame.IncludeWholeGeometry(_areas, _measure);
        // What the canvas area holds, in layout pixels: the area with its canvas pixel of margin.
        const int margin = static_cast<int>(std::ceil(1.0f / _box.scale)) + 1;
        for (PixelArea& area : _areas) {
            const PixelArea layoutArea{area.x - margin, area.y - margin, area.w + 2 * margin,
                                       area.h + 2 * margin};
            area = OnCanvas(area);
            if (!area.Empty()) {
                // Every call, cut by the renderer's clip to the area (which no triangle crosses, and
                // which holds stretched sprites as they are): the layout's pixels are not the canvas's
                // here, so the list's own test of what lies outside the area does not hold.
                _frame.Replay(*_renderer, &area, _measure, true, &layoutArea);
            }
        }
    }
    _renderer->EndFrame();
    std::swap(_frame, _shown);
    _shownValid = true;
    _shownClear = _clear;
    if (_canvas != nullptr) {
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderSetClipRect(renderer, nullptr);
        const int offsetX = static_cast<int>(_box.offsetX), offsetY = static_cast<int>(_box.offsetY);
        if (whole || !_keepsWindowPixels) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_Rect dst{offsetX, offsetY, _box.PixelWidth(), _box.PixelHeight()};
            SDL_RenderCopy(renderer, _canvas, nullptr, &dst);
        } else {
            // The window surface keeps what was shown: only the areas drawn again go onto it.
            for (const PixelArea& area : _areas) {
                const SDL_Rect src{area.x, area.y, area.w, area.h};
                const SDL_Rect dst{offsetX + area.x, offsetY + area.y, area.w, area.h};
                SDL_RenderCopy(renderer, _canvas, &src, &dst);
            }
        }
    }
    SDL_RenderPresent(renderer);
    _presented = true;
}

void SdlBackend::Pace() {
    // Waits out the rest of the frame (when vsync has not), waking at once for an event: input is
    // handled in the next frame, not after the wait.
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    const double elapsed =
        static_cast<double>(SDL_GetPerformanceCounter() - _lastPresent) / static_cast<double>(frequency);
    if (elapsed < FrameCap) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil((FrameCap - elapsed) * 1000.0)));
        // The wait marks where its look at the queue ended; the next poll must not stop there and leave
        // what arrives meanwhile for the frame after it.
        SDL_FlushEvent(SDL_POLLSENTINEL);
    }
    _lastPresent = SDL_GetPerformanceCounter();
}

TextureId SdlBackend::LoadTexture(const std::string& filePath) {
    TextureId id = _renderer->LoadTexture(filePath);
    if (id == 0) {
        // Images and sounds share this one string. A success leaves it alone, so it is worth
        // reading only right after a load returned 0.
        _lastLoadError = _renderer->LastLoadError();
    }
    return id;
}

SoundId SdlBackend::LoadSound(const std::string& filePath) {
    SoundId id = _audio->Load(filePath);
    if (id == 0) {
        _lastLoadError = _audio->LastLoadError();
    }
    return id;
}

void SdlBackend::SetScreenSleepAllowed(bool allowed) {
    if (allowed) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

void SdlBackend::SetTextInputActive(bool active) {
    if (active) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlBackend::SetClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Report(std::string("clipboard not set: ") + SDL_GetError());
    }
}

std::string SdlBackend::ClipboardText() {
    char* text = SDL_GetClipboardText(); // "" when empty; SDL_free in every case
    std::string copy = text != nullptr ? text : "";
    SDL_free(text);
    return copy;
}

bool SdlBackend::SaveScreenshot(const std::string& filePath, std::string& error) {
    if (_inFrame) {
        error = "a frame is being drawn; save the screenshot after EndFrame";
        return false;
    }
    if (!_presented) {
        error = "no frame has been presented since the window was last resized";
        return false;
    }
    if (_canvas == nullptr) {
        error = "this renderer draws straight to the window and keeps no frame to save";
        return false;
    }
    if (_pending) {
        Draw(false); // the last frame, held back by the redraw cap
    }
    SDL_SetRenderTarget(_renderer->Handle(), _canvas);
    SDL_Surface* frame = _renderer->ReadLayout(error);
    SDL_SetRenderTarget(_renderer->Handle(), nullptr);
    if (frame == nullptr) {
        return false;
    }
    bool saved = SdlRenderer::SavePng(frame, filePath, error);
    SDL_FreeSurface(frame);
    return saved;
}

std::unique_ptr<Backend> CreateSdlBackend(const std::string& title) {
    auto backend = std::make_unique<SdlBackend>(title);
    backend->SetRedrawCap(WindowRedrawCap);
    return backend;
}

} // namespace platform
