// WebViewHost: what the window backend asks of the web view module, a shared library of its own that
// holds WebKitGTK and is opened only when the first page is made (WebViewModule.h), so a game that never
// shows a page never maps WebKit, JavaScriptCore or GTK.
#pragma once

#include "platform/WebView.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Where the 540 x 960 layout is on the screen now: the top-left corner in screen coordinates and the
// screen units per logical unit.
struct ScreenLayout {
    int x = 0, y = 0;
    float scale = 1.0f;
    bool shown = true; // false while the game window is minimised or hidden: the pages hide with it
};

// The web views of one game window. Every call comes from the main thread.
class WebViewHost {
public:
    virtual ~WebViewHost() = default;

    virtual std::unique_ptr<WebView> Create(WebViewEvents events, const WebViewOptions& options) = 0;

    // Moves every view to its place over `layout`, then runs what the toolkit has ready (bounded, so a
    // busy page cannot hold the frame). Called once a frame from the backend's PollEvents.
    virtual void Pump(const ScreenLayout& layout) = 0;

    // Where the layout is now, for views made or placed before the next Pump.
    virtual void SetLayout(const ScreenLayout& layout) = 0;
};

// What the backend hands the module's entry point, and what comes back. The module and the game are
// built together; `version` tells a module left over from another build, which is refused.
struct WebViewHostRequest {
    std::string version;                            // the game's KORVADEL_VERSION
    unsigned long parentWindow = 0;                 // the game window's X11 id, 0 for none
    std::function<void(const std::string&)> report; // the host's own problems, in plain words
    std::unique_ptr<WebViewHost> host;              // set by the entry point, or
    std::string error;                              // why there is none ("no X11 display ...")
};

// The module's one exported call (looked up by this name with dlsym). It never throws.
inline constexpr const char* WebViewModuleEntryName = "korvadel_web_view_start_host_v1";
using WebViewModuleEntry = void (*)(WebViewHostRequest& request);

} // namespace platform
