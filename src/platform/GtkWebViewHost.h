// GtkWebViewHost: WebKitGTK for the window backend: starts GTK once, keeps its views over the game
// window, and runs GTK's main context from the game's frame loop.
#pragma once

#include "platform/WebView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class GtkWebView;

// Where the 540 x 960 layout is on the screen now: the top-left corner in screen coordinates and the
// screen units per logical unit.
struct ScreenLayout {
    int x = 0, y = 0;
    float scale = 1.0f;
    bool shown = true; // false while the game window is minimised or hidden: the pages hide with it
};

// Each view is its own undecorated GTK window, kept above the game window (transient for it, so the
// window manager stacks it there and gives it the keyboard for typing into forms) and moved to its
// place over the layout whenever the game window moves or resizes. GTK has no loop of its own here:
// Pump() runs what its main context has ready, without waiting, once a frame, so WebKit's signals arrive
// on the main thread inside the backend's PollEvents.
class GtkWebViewHost {
public:
    // Starts GTK on the X11 display the game window is on (`parentWindow`: its X11 window id, 0 for
    // none). Throws std::runtime_error saying why when GTK cannot start (no X11 display).
    GtkWebViewHost(unsigned long parentWindow, std::function<void(const std::string&)> report);
    ~GtkWebViewHost();
    GtkWebViewHost(const GtkWebViewHost&) = delete;
    GtkWebViewHost& operator=(const GtkWebViewHost&) = delete;

    std::unique_ptr<WebView> Create(WebViewEvents events, const WebViewOptions& options);

    // Moves every view to its place over `layout`, then dispatches what GTK has ready (at most a bounded
    // number of its sources, so a busy page cannot hold the frame).
    void Pump(const ScreenLayout& layout);

    // Where the layout is now, for views made or placed before the next Pump.
    void SetLayout(const ScreenLayout& layout) { _layout = layout; }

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
