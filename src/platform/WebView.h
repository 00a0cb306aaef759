// WebView: one embedded browser page shown over the game, and the calls it makes back when it loads.
//
// A backend makes web views (Backend::CreateWebView). The window backend shows a WebKitGTK page over its
// window; the headless backend, and any backend with no display, makes a view that loads nothing and
// answers every LoadUrl with an error saying why. Every callback arrives on the main thread, from inside
// the backend's PollEvents (never from inside a call into the view), and none arrives after the view is
// destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

struct WebViewEvents {
    std::function<void(const std::string& url)> started; // a page began to load
    std::function<void(const std::string& url)> loaded;  // a page finished loading
    // A page could not be loaded (or its page process ended); `reason` is readable ("Connection refused").
    std::function<void(const std::string& url, const std::string& reason)> error;
};

struct WebViewOptions {
    bool transparent = false; // the page's own background shows the game through where it is transparent
    std::string userAgent;    // empty: the browser's own
};

class WebView {
public:
    virtual ~WebView() = default;
    // The page's distance from each edge of the 540 x 960 layout, in logical units (negative counts as 0).
    virtual void SetMargins(float left, float top, float right, float bottom) = 0;
    // A new view is hidden until made visible.
    virtual void SetVisible(bool visible) = 0;
    // Starts loading `url`; the outcome arrives through the events.
    virtual void LoadUrl(const std::string& url) = 0;
};

// Posts a call to be run later on the main thread, by the owner's next event poll.
using PostCall = std::function<void(std::function<void()>)>;

} // namespace platform
