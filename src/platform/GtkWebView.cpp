// GtkWebView: a WebKitWebView in its own GTK window, its load signals turned into WebViewEvents.
#include "platform/GtkWebView.h"

#include "platform/Backend.h"
#include "platform/GtkWebViewHost.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace platform {

namespace {

// Keeps a web page in a borderless window placed over the game's, and passes its loading on to the
// owner's callbacks. WebKit's signals enter through free functions that receive the view as user
// data and forward to its On... methods, which filter them and call out through Deliver. Three
// fields shared by these methods and LoadUrl tell a real load from a failed one and from the error
// page that follows it. Margins, visibility and the host's layout all meet in Place, the one
// method that moves, shows or hides the window.
void LoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent loadEvent, gpointer self) {
    static_cast<GtkWebView*>(self)->OnLoadChanged(static_cast<int>(loadEvent));
}

gboolean LoadFailed(WebKitWebView* /*view*/, WebKitLoadEvent /*loadEvent*/, gchar* failingUri, GError* error,
                    gpointer self) {
    // A cancelled load is told apart here, because OnLoadFailed reports no error for it.
    // g_error_matches accepts a null error and then gives FALSE.
    bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) != FALSE;
    static_cast<GtkWebView*>(self)->OnLoadFailed(failingUri, error != nullptr ? error->message : "",
                                                 cancelled);
    return FALSE; // WebKit shows its error page in the view
}

void ProcessTerminated(WebKitWebView* /*view*/, WebKitWebProcessTerminationReason reason, gpointer self) {
    static_cast<GtkWebView*>(self)->OnProcessEnded(
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the page's process ran out of memory"
        : reason == WEBKIT_WEB_PROCESS_CRASHED             ? "the page's process crashed"
                                                           : "the page's process was ended");
}

// Returns a copy, as WebKit's string belongs to the view and a callback may destroy that view
// while the address is still in use.
std::string CurrentUri(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri != nullptr ? uri : "";
}

} // namespace

GtkWebView::GtkWebView(GtkWebViewHost& host, WebViewEvents events, const WebViewOptions& options)
    : _host(host), _events(std::move(events)) {
    _window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(_window);
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_title(window, "Korvadel");
    gtk_window_set_default_size(window, 1, 1);

    _view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    // An empty user agent leaves WebKit's own in place.
    if (!options.userAgent.empty()) {
        webkit_settings_set_user_agent(webkit_web_view_get_settings(_view), options.userAgent.c_str());
    }
    if (options.transparent) {
        GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(_view, &clear);
    }
    // Connected before any load can start, so no event is missed. `this` is the user data by which
    // the destructor finds these handlers again.
    g_signal_connect(_view, "load-changed", G_CALLBACK(LoadChanged), this);
    g_signal_connect(_view, "load-failed", G_CALLBACK(LoadFailed), this);
    g_signal_connect(_view, "web-process-terminated", G_CALLBACK(ProcessTerminated), this);
    gtk_container_add(GTK_CONTAINER(_window), GTK_WIDGET(_view));
    gtk_widget_show(GTK_WIDGET(_view));
    gtk_widget_grab_focus(GTK_WIDGET(_view));

    // Transient for the game window: the window manager keeps the page above it and moves focus between
    // them as between a dialog and its parent.
    gtk_widget_realize(_window);
    // The window was realized just before so that it has a GdkWindow to set the parent on. On a
    // display other than X11, or without a parent window, it stays a plain toplevel.
    if (_host.parentWindow() != 0) {
        GdkDisplay* display = gdk_display_get_default();
        if (GDK_IS_X11_DISPLAY(display)) {
            // The wrapper can be null if the window no longer exists. The reference it returns is
            // ours, hence the unref.
            if (GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, _host.parentWindow())) {
                gdk_window_set_transient_for(gtk_widget_get_window(_window), parent);
                g_object_unref(parent);
            }
        }
    }
    Place(_host.layout());
}

// The handlers are cut off before the widgets go, so no signal sent during the teardown reaches a
// half-destroyed object. `_view` must still exist at that point, which is why the window is
// destroyed last.
GtkWebView::~GtkWebView() {
    _host.Forget(this);
    g_signal_handlers_disconnect_by_data(_view, this);
    gtk_widget_destroy(_window); // takes the web view with it
}

template <class Fn>
void GtkWebView::Deliver(const char* what, Fn&& fn) {
    // Nothing may unwind through GTK's signal emission. The callback may destroy this view: nothing of
    // it is touched afterwards (every caller returns right after), and the host outlives its views.
    GtkWebViewHost& host = _host;
    try {
        fn();
    } catch (const std::exception& e) {
        host.Report(std::string("web view ") + what + " callback failed: " + e.what());
    } catch (...) {
        host.Report(std::string("web view ") + what + " callback failed");
    }
}

void GtkWebView::SetMargins(float left, float top, float right, float bottom) {
    // Negative margins become 0, so the page cannot reach beyond the layout.
    _left = std::max(0.0f, left);
    _top = std::max(0.0f, top);
    _right = std::max(0.0f, right);
    _bottom = std::max(0.0f, bottom);
    Place(_host.layout());
}

// Records only the wish; Place also needs a shown layout and margins that leave some room.
void GtkWebView::SetVisible(bool visible) {
    _visible = visible;
    Place(_host.layout());
}

void GtkWebView::LoadUrl(const std::string& url) {
    // Reset before WebKit is called, so that flags left by an earlier failure do not swallow the
    // events of this load.
    _loadFailed = false;
    _errorPageUrl.clear();
    _inErrorPage = false;
    webkit_web_view_load_uri(_view, url.c_str());
}

void GtkWebView::Place(const ScreenLayout& layout) {
    // Margins are logical units, scaled and then added to the layout's origin. With layout.x =
    // 100, scale 1.5 and side margins of 20, x is 100 + 30 = 130 and the width is (540 - 40) * 1.5
    // = 750.
    const int x = layout.x + static_cast<int>(std::lround(_left * layout.scale));
    const int y = layout.y + static_cast<int>(std::lround(_top * layout.scale));
    // GTK needs a size of at least 1, also when the margins leave nothing and the window is about
    // to be hidden. As the stored size starts at -1, the first call always places the window.
    const int width =
        std::max(1, static_cast<int>(std::lround((LogicalWidth - _left - _right) * layout.scale)));
    const int height =
        std::max(1, static_cast<int>(std::lround((LogicalHeight - _top - _bottom) * layout.scale)));
    const bool show =
        _visible && layout.shown && _left + _right < LogicalWidth && _top + _bottom < LogicalHeight;
    if (x != _x || y != _y || width != _width || height != _height) {
        _x = x;
        _y = y;
        _width = width;
        _height = height;
        gtk_window_move(GTK_WINDOW(_window), x, y);
        gtk_window_resize(GTK_WINDOW(_window), width, height);
    }
    // Acts only on a change, so repeated calls with the same state do not pull the keyboard focus
    // back to the page.
    if (show != _mapped) {
        _mapped = show;
        if (show) {
            // Presented, so the keyboard goes to the page (typing into the form) from the start, also
            // where no window manager gives focus on a click.
            gtk_window_present(GTK_WINDOW(_window));
            gtk_window_move(GTK_WINDOW(_window), x, y); // the window manager may have placed it anew
        } else {
            gtk_widget_hide(_window);
        }
    }
}

void GtkWebView::OnLoadChanged(int loadEvent) {
    const std::string url = CurrentUri(_view);
    switch (static_cast<WebKitLoadEvent>(loadEvent)) {
    case WEBKIT_LOAD_STARTED:
        // The start after a failure with the same address is WebKit's error page. It is noted and
        // not reported, and the address is forgotten, so a later retry of it counts as a real
        // load.
        if (!_errorPageUrl.empty() && url == _errorPageUrl) {
            _errorPageUrl.clear();
            _inErrorPage = true;
            return;
        }
        _loadFailed = false;
        _errorPageUrl.clear();
        // The callback is copied into the lambda because `_events` dies with the view if the
        // callback destroys it. `url` is a local here and outlives the call.
        Deliver("started", [callback = _events.started, &url] {
            if (callback) {
                callback(url);
            }
        });
        break;
    case WEBKIT_LOAD_FINISHED:
        // Each flag swallows one finish: the error page's here, the failed load's below. Only a
        // finish that meets neither is reported as loaded.
        if (_inErrorPage) {
            _inErrorPage = false;
            return;
        }
        if (_loadFailed) {
            _loadFailed = false;
            return;
        }
        Deliver("loaded", [callback = _events.loaded, &url] {
            if (callback) {
                callback(url);
            }
        });
        break;
    default: // redirected, committed
        break;
    }
}

void GtkWebView::OnLoadFailed(const char* url, const char* reason, bool cancelled) {
    // Set for cancelled loads too, so their finish is not taken for a success. All state is
    // written before Deliver, since the callback may call LoadUrl, which resets it, or destroy the
    // view.
    _loadFailed = true;
    if (cancelled) {
        return; // another load took its place and reports for itself
    }
    const std::string failing = url != nullptr ? url : "";
    _errorPageUrl = failing;
    const std::string why = reason != nullptr && *reason != '\0' ? reason : "the page did not load";
    Deliver("error", [callback = _events.error, &failing, &why] {
        if (callback) {
            callback(failing, why);
        }
    });
}

// Reported as an error with the view's current address. The load flags stay as they are, for this
// is not a load signal.
void GtkWebView::OnProcessEnded(const std::string& why) {
    const std::string url = CurrentUri(_view);
    Deliver("error", [callback = _events.error, &url, &why] {
        if (callback) {
            callback(url, why);
        }
    });
}

} // namespace platform
