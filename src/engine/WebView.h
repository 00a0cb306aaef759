// WebView: the component of an in-app web page: created with its callbacks, placed by margins, shown,
// told to load an address, and closed.
#pragma once

#include "engine/Component.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class WebView;
}

namespace engine {

// What a web view calls back with, each with the page's address. A load error also writes its reason to
// the log ("Web view: <address> did not load: <reason>"); the callback gets the address only.
struct WebViewCallbacks {
    std::function<void(const std::string& url)> onError;
    std::function<void(const std::string& url)> onStarted;
    std::function<void(const std::string& url)> onLoaded;
    bool transparent = false; // the page's transparent parts show the game through
    std::string userAgent;    // empty: the browser's own
};

// The page lives in the backend (a WebKitGTK page over the game window, or, with no display, a view that
// answers each load with an error saying so); this component holds it and relays its callbacks, guarded,
// on the main thread during the input step of a frame. The page is hidden while the component's object is
// inactive, and goes away with the object (or at once with Close).
class WebView : public Component {
public:
    // Makes the page, hidden. A second call replaces the first page.
    void Init(WebViewCallbacks callbacks);
    // Distances of the page from the layout's edges, in logical units of the 540 x 960 layout.
    void SetMargins(int left, int top, int right, int bottom);
    void SetVisibility(bool visible);
    bool GetVisibility() const { return _visible; }
    // Asks the page to load `url`. Before Init or after Close it is refused with an error in the log.
    void LoadURL(const std::string& url);
    // Takes the page off the screen at once; nothing calls back afterwards.
    void Close();

    struct Margins {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    const Margins& margins() const { return _margins; }
    const std::string& url() const { return _url; } // the last address asked for
    bool hasPage() const { return _page != nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Relay(const char* where, const std::function<void(const std::string&)>& callback,
               const std::string& url);

    std::unique_ptr<platform::WebView> _page;
    WebViewCallbacks _callbacks;
    std::shared_ptr<bool> _alive; // held weakly by the page's callbacks: false once closed
    Margins _margins;
    bool _visible = false;
    std::string _url;
};

} // namespace engine
