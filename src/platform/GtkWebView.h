// GtkWebView: one WebKitGTK page in an undecorated GTK window placed over the game window.
#pragma once

#include "platform/WebView.h"

#include <string>

// GTK's and WebKit's own struct names, so this header needs neither library's headers.
struct _GtkWidget;     // NOLINT(bugprone-reserved-identifier)
struct _WebKitWebView; // NOLINT(bugprone-reserved-identifier)

namespace platform {

class GtkWebViewHost;
struct ScreenLayout;

// Reports WebKit's "load-changed" (started, finished) and "load-failed" signals, and the end of the page's
// process, through WebViewEvents. A failed load reports the error once: WebKit's own error page, which it
// then shows in the view, reports nothing, and the failed load's finish is not a "loaded".
class GtkWebView final : public WebView {
public:
    GtkWebView(GtkWebViewHost& host, WebViewEvents events, const WebViewOptions& options);
    ~GtkWebView() override;
    GtkWebView(const GtkWebView&) = delete;
    GtkWebView& operator=(const GtkWebView&) = delete;

    void SetMargins(float left, float top, float right, float bottom) override;
    void SetVisible(bool visible) override;
    void LoadUrl(const std::string& url) override;

    // Moves and sizes the window over `layout` (only when that changes anything).
    void Place(const ScreenLayout& layout);

    // --- WebKit's signals (static trampolines in the .cpp call these) ---
    void OnLoadChanged(int loadEvent);
    void OnLoadFailed(const char* url, const char* reason, bool cancelled);
    void OnProcessEnded(const std::string& why);

private:
    template <class Fn>
    void Deliver(const char* what, Fn&& fn);

    GtkWebViewHost& _host;
    WebViewEvents _events;
    _GtkWidget* _window = nullptr;
    _WebKitWebView* _view = nullptr;
    float _left = 0, _top = 0, _right = 0, _bottom = 0; // logical units
    bool _visible = false;
    bool _mapped = false;
    int _x = -1, _y = -1, _width = -1, _height = -1; // the window's last placement, screen units
    bool _loadFailed = false;  // the load in progress has reported its error: its finish is no "loaded"
    std::string _errorPageUrl; // WebKit's error page for this address comes next: its load is not ours
    bool _inErrorPage = false; // between that error page's start and its finish
};

} // namespace platform
