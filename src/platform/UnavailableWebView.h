// UnavailableWebView: the web view where no page can be shown (no display); it tells why on every load.
// Header-only, so the engine can fall back on it without linking a backend.
#pragma once

#include "platform/WebView.h"

#include <memory>
#include <string>
#include <utility>

namespace platform {

// Each LoadUrl is answered through `post` (run later by the owner's event poll) with error(url, reason).
class UnavailableWebView final : public WebView {
public:
    UnavailableWebView(std::string reason, WebViewEvents events, PostCall post)
        : _state(std::make_shared<State>(State{std::move(reason), std::move(events)})),
          _post(std::move(post)) {}

    void SetMargins(float /*left*/, float /*top*/, float /*right*/, float /*bottom*/) override {}
    void SetVisible(bool /*visible*/) override {}
    void LoadUrl(const std::string& url) override {
        // The call may run after this view is gone: it holds the state weakly.
        std::weak_ptr<State> state = _state;
        _post([state, url] {
            if (auto alive = state.lock(); alive && alive->events.error) {
                alive->events.error(url, alive->reason);
            }
        });
    }

private:
    struct State {
        std::string reason;
        WebViewEvents events;
    };
    std::shared_ptr<State> _state;
    PostCall _post;
};

} // namespace platform
