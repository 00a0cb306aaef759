// WebView: making the backend's page and relaying its callbacks into the game.
#include "engine/WebView.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "platform/UnavailableWebView.h"

#include <utility>

namespace engine {

// Gives the component one backend page at a time and passes that page's events on to the game's
// callbacks. Init closes any earlier page, makes a fresh liveness flag that the event handlers
// hold weakly, and falls back to an UnavailableWebView when no backend page can be had. Close
// turns the flag off before it drops the page, so late events find it false or gone. Margins and
// the wanted visibility are kept in the component, apart from the page, and LoadURL needs an Init
// first.
void WebView::Init(WebViewCallbacks callbacks) {
    Close();
    _callbacks = std::move(callbacks);
    _alive = std::make_shared<bool>(true);
    std::weak_ptr<bool> alive = _alive;
    // The page may call back after this component asked it to close within the same dispatch: the
    // weak flag drops those calls.
    platform::WebViewEvents events;
    events.started = [this, alive](const std::string& url) {
        if (auto flag = alive.lock(); flag && *flag) {
            Relay("WebView.onStarted", _callbacks.onStarted, url);
        }
    };
    events.loaded = [this, alive](const std::string& url) {
        if (auto flag = alive.lock(); flag && *flag) {
            Relay("WebView.onLoaded", _callbacks.onLoaded, url);
        }
    };
    events.error = [this, alive](const std::string& url, const std::string& reason) {
        if (auto flag = alive.lock(); flag && *flag) {
            Log::Error("Web view: {0} did not load: {1}", url, reason);
            Relay("WebView.onError", _callbacks.onError, url);
        }
    };
    platform::WebViewOptions options;
    options.transparent = _callbacks.transparent;
    options.userAgent = _callbacks.userAgent;

    platform::Backend* backend = Engine::Require().backend();
    if (backend != nullptr) {
        // The events are passed without a move, because the fallback below still needs them when
        // this returns null.
        _page = backend->CreateWebView(events, options);
    }
    if (_page == nullptr) {
        const char* reason = backend == nullptr ? "no display: the engine runs without a backend"
                                                : "this backend shows no web pages";
        _page = std::make_unique<platform::UnavailableWebView>(
            reason, std::move(events), [this](std::function<void()> call) { Invoke(std::move(call), 0.0f); });
    }
    // SetMargins only stores its values while there is no page, so the new page receives them
    // here.
    _page->SetMargins(static_cast<float>(_margins.left), static_cast<float>(_margins.top),
                      static_cast<float>(_margins.right), static_cast<float>(_margins.bottom));
}

void WebView::Relay(const char* where, const std::function<void(const std::string&)>& callback,
                    const std::string& url) {
    if (callback) {
        // A copy: the callback may replace or close this page.
        std::function<void(const std::string&)> call = callback;
        Guard(where, [&] { call(url); });
    }
}

void WebView::SetMargins(int left, int top, int right, int bottom) {
    _margins = {left, top, right, bottom};
    if (_page) {
        _page->SetMargins(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                          static_cast<float>(bottom));
    }
}

void WebView::SetVisibility(bool visible) {
    _visible = visible;
    if (_page) {
        // A disabled component keeps its page hidden; the wish stays in _visible until OnEnable
        // applies it.
        _page->SetVisible(visible && isActiveAndEnabled());
    }
}

void WebView::LoadURL(const std::string& url) {
    if (!_page) {
        Log::Error("Web view on \"{0}\": LoadURL({1}) with no page (not initialised, or closed)",
                   gameObject()->name(), url);
        return;
    }
    // Stored only once a page exists, so a refused request leaves url() unchanged.
    _url = url;
    _page->LoadUrl(url);
}

void WebView::Close() {
    // Clearing the value matters as well as the reset: a handler that is running holds the flag
    // locked, so a nested event could still lock it and must then read false.
    if (_alive) {
        *_alive = false;
        _alive.reset();
    }
    _page.reset();
    // The fallback page delivers its calls through Invoke, so those still waiting are dropped
    // along with the page.
    CancelInvoke();
}

void WebView::OnEnable() {
    if (_page) {
        _page->SetVisible(_visible);
    }
}

void WebView::OnDisable() {
    if (_page) {
        // Leaves _visible as it was, so that OnEnable can bring back the earlier choice.
        _page->SetVisible(false);
    }
}

void WebView::OnDestroy() {
    Close();
}

} // namespace engine
