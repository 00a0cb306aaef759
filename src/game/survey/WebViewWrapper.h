// WebViewWrapper: the root of the survey popup: one in-app web page below a header bar, and the close
// button that ends the popup.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"

#include <string>

namespace engine {
class Button;
class GameObject;
class WebView;
} // namespace engine

namespace Korvadel {

class WebViewWrapper : public engine::Component {
public:
    engine::Event<std::string> OnUrlError;   // the page at this address did not load
    engine::Event<std::string> OnUrlStarted; // a page at this address started loading
    engine::Event<std::string> OnUrlLoaded;  // the page at this address has loaded
    engine::Event<> OnWebViewClosed;         // the close button was pressed; the popup is going

    engine::Button* closeButton = nullptr;
    engine::GameObject* webViewHeader = nullptr;       // its height (size delta y) is the page's top margin
    engine::WebView* webView = nullptr;                // made on creation, on a child object
    engine::GameObject* webViewHolderObject = nullptr; // set in the template; nothing here reads it
    // Optional: shown in the page's place when the page cannot be loaded (the page itself is hidden, so
    // no browser error text shows); it holds its own close button, bound by the template.
    engine::GameObject* loadFailedMessage = nullptr;

    // Asks the page to load `url`.
    void LoadUrl(const std::string& url);
    // Raises OnWebViewClosed, closes the page and destroys the popup.
    void OnCloseButtonClicked();

    // The page's callbacks.
    void OnUrlErrorHandler(const std::string& url);
    void OnUrlStartedHandler(const std::string& url);
    void OnUrlLoadedHandler(const std::string& url);

    // The header's height times this object's vertical scale, rounded toward zero: the page's top margin.
    int TopMargin() const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void CreateWebView();
};

} // namespace Korvadel
