// WebViewWrapper: creating the page, placing it below the header, relaying its callbacks, closing.
#include "game/survey/WebViewWrapper.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/WebView.h"

namespace Korvadel {

// Runs one web page inside the popup, from creation to closing. Awake binds the close button and
// creates the page, Start places and shows it, and the page's callbacks are passed on as this
// component's events. LoadUrl uses webView unchecked, so it belongs after Awake and before the
// close press that clears the pointer.
void WebViewWrapper::Awake() {
    if (closeButton != nullptr) {
        closeButton->onClick.AddListener([this] { OnCloseButtonClicked(); });
    } else {
        engine::Log::Error("WebViewWrapper on \"{0}\": no close button", gameObject()->name());
    }
    CreateWebView();
}

void WebViewWrapper::CreateWebView() {
    engine::GameObject* holder = engine::GameObject::Create("WebViewObject");
    webView = holder->AddComponent<engine::WebView>();
    holder->SetParent(gameObject());
    engine::WebViewCallbacks callbacks;
    // The callbacks capture this, so they rely on the wrapper still existing whenever the page
    // reports.
    callbacks.onError = [this](const std::string& url) { OnUrlErrorHandler(url); };
    callbacks.onLoaded = [this](const std::string& url) { OnUrlLoadedHandler(url); };
    callbacks.onStarted = [this](const std::string& url) { OnUrlStartedHandler(url); };
    callbacks.transparent = false;
    callbacks.userAgent = ""; // the browser's own
    webView->Init(std::move(callbacks));
}

void WebViewWrapper::Start() {
    webView->SetMargins(0, TopMargin(), 0, 0);
    webView->SetVisibility(true);
}

int WebViewWrapper::TopMargin() const {
    if (webViewHeader == nullptr) {
        return 0;
    }
    // The cast drops the fraction: a height of 120 at scale 1.5 gives 180, and at 0.99 gives 118,
    // not 119.
    return static_cast<int>(webViewHeader->transform.sizeDelta.y * gameObject()->transform.localScale.y);
}

void WebViewWrapper::LoadUrl(const std::string& url) {
    webView->LoadURL(url);
}

void WebViewWrapper::OnCloseButtonClicked() {
    if (gameObject()->destroyRequested()) {
        return; // a second press before the popup is gone closes nothing more
    }
    // Listeners are told first, while the page and the popup still exist; clearing webView
    // afterwards keeps the closed page from being used again.
    OnWebViewClosed.Invoke();
    if (webView != nullptr) {
        webView->Close();
        webView = nullptr;
    }
    engine::Destroy(gameObject());
}

void WebViewWrapper::OnUrlErrorHandler(const std::string& url) {
    // The reason is in the log; the player reads that the survey did not load, and can close it.
    if (loadFailedMessage != nullptr) {
        if (webView != nullptr) {
            webView->SetVisibility(false);
        }
        loadFailedMessage->SetActive(true);
    }
    OnUrlError.Invoke(url);
}

void WebViewWrapper::OnUrlStartedHandler(const std::string& url) {
    OnUrlStarted.Invoke(url);
}

void WebViewWrapper::OnUrlLoadedHandler(const std::string& url) {
    OnUrlLoaded.Invoke(url);
}

void WebViewWrapper::OnDestroy() {
    if (closeButton != nullptr) {
        closeButton->onClick.RemoveAllListeners();
    }
}

} // namespace Korvadel
