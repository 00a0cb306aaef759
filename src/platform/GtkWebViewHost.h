// GtkWebViewHost: WebKitGTK for the window backend: starts GTK once, keeps its views over the game
// window, and runs GTK's main context from the game's frame loop. It lives in the web view module
// (libkorvadel-webview.so), made through the module's entry point (WebViewHost.h).
#pragma once

#include "platform/WebViewHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class GtkWebView;

// Each view is its own undecorated GTK window, kept above the game window (transient for it, so the
// window manager stacks it there and gives it the keyboard for typing into forms) and moved to its
// place over the layout whenever the game window moves or resizes. GTK has no loop of its own here:
// Pump() runs what its main context has ready, without waiting, once a frame, so WebKit's signals arrive
// on the main thread inside the backend's PollEvents.
class GtkWebViewHost final : public WebViewHost {
public:
    // Starts GTK on the X11 display the game window is on (`parentWindow`: its X11 window id, 0 for
    // none). Throws std::runtime_error saying why when GTK cannot start (no X11 display).
    GtkWebViewHost(unsigned long parentWindow, std::function<void(const std::string&)> report);
    ~GtkWebViewHost() override;
    GtkWebViewHost(const GtkWebViewHost&) = delete;
    GtkWebViewHost& operator=(const GtkWebViewHost&) = delete;

    std::unique_ptr<WebView> Create(WebViewEvents events, const WebViewOptions& options) override;

    // Moves every view to its place over `layout`, then dispatches what GTK has ready (at most a bounded
    // number of its sources, so a busy page cannot hold the frame).
    void Pump(const ScreenLayout& layout) override;

    void SetLayout(const ScreenLayout& layout) override { _layout = layout; }

    // --- for the views ---
    const ScreenLayout& layout() const { return _layout; }
    unsigned long parentWindow() const { return _parentWindow; }
    void Report(const std::string& message) const;
    void Forget(GtkWebView* view);

private:
    unsigned long _parentWindow;
    std::function<void(const std::string&)> _report;
    ScreenLayout _layout;
    std::vector<GtkWebView*> _views;
};

} // namespace platform
