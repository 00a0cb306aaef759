// GtkWebViewHost: starting GTK on X11 once per process, and running its main context a little each frame;
// and the web view module's entry point, which makes it.
#include "platform/GtkWebViewHost.h"

#include "platform/GtkWebView.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace platform {

namespace {

// GTK starts once per process and cannot start again after failing, so the first outcome stands.
const std::string& StartGtk() {
    static const std::string failure = [] {
        // The views are placed by screen position over the game window, which needs X11 (also under a
        // Wayland desktop, through XWayland, where the game window is an X11 window too).
        gdk_set_allowed_backends("x11");
        if (gtk_init_check(nullptr, nullptr) == FALSE) {
            const char* display = g_getenv("DISPLAY");
            return std::string("no X11 display for the web view (DISPLAY is ") +
                   (display != nullptr ? std::string("\"") + display + "\"" : std::string("not set")) + ")";
        }
        return std::string();
    }();
    return failure;
}

// A page that keeps GTK busy (animations, a flood of network callbacks) gets this many dispatches a
// frame; the rest waits for the next frame.
constexpr int MaxDispatchesPerFrame = 200;

} // namespace

GtkWebViewHost::GtkWebViewHost(unsigned long parentWindow, std::function<void(const std::string&)> report)
    : _parentWindow(parentWindow), _report(std::move(report)) {
    if (const std::string& failure = StartGtk(); !failure.empty()) {
        throw std::runtime_error(failure);
    }
}

GtkWebViewHost::~GtkWebViewHost() {
    // Views are owned by the game and must go first; any left behind stop reaching this host.
    _views.clear();
}

std::unique_ptr<WebView> GtkWebViewHost::Create(WebViewEvents events, const WebViewOptions& options) {
    auto view = std::make_unique<GtkWebView>(*this, std::move(events), options);
    _views.push_back(view.get());
    return view;
}

void GtkWebViewHost::Forget(GtkWebView* view) {
    std::erase(_views, view);
}

void GtkWebViewHost::Report(const std::string& message) const {
    if (_report) {
        _report(message);
    } else {
        std::fprintf(stderr, "korvadel: %s\n", message.c_str());
    }
}

void GtkWebViewHost::Pump(const ScreenLayout& layout) {
    _layout = layout;
    // A view's signal handler may destroy views (through the game); walk a copy and check each is alive.
    std::vector<GtkWebView*> views = _views;
    for (GtkWebView* view : views) {
        if (std::find(_views.begin(), _views.end(), view) != _views.end()) {
            view->Place(layout);
        }
    }
    for (int i = 0; i < MaxDispatchesPerFrame && g_main_context_iteration(nullptr, FALSE) != FALSE; ++i) {
    }
}

} // namespace platform

// The module's entry point (WebViewHost.h): the only symbol the backend looks up in this library.
extern "C" __attribute__((visibility("default"))) void
korvadel_web_view_start_host_v1(platform::WebViewHostRequest& request) noexcept {
    if (request.version != KORVADEL_VERSION) {
        request.error = "the web view module is from another build (version " KORVADEL_VERSION
                        ", the game's " +
                        request.version + ")";
        return;
    }
    try {
        request.host = std::make_unique<platform::GtkWebViewHost>(request.parentWindow, request.report);
    } catch (const std::exception& e) {
        request.error = e.what();
    } catch (...) {
        request.error = "GTK could not start";
    }
}
