// The WebView component: what it passes to the backend's page (margins, visibility, addresses), how it
// relays the page's callbacks (guarded, the error's reason logged), that nothing comes back once the page
// is closed, and the page it makes when there is no backend or the backend has no web views.
#include "engine/WebView.h"

#include "RecordingBackend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the backend's page was told, kept by the test after the page is gone.
struct PageRecord {
    // The callbacks handed to CreateWebView, kept so that a test can fire them itself and play the
    // part of the page.
    platform::WebViewEvents events;
    std::vector<std::string> loads;
    // Starts at a value no test sets, so reading 90 later proves that SetMargins reached the page.
    float top = -1;
    bool visible = false;
    bool destroyed = false;
};

class RecordedPage final : public platform::WebView {
public:
    explicit RecordedPage(std::shared_ptr<PageRecord> record) : _record(std::move(record)) {}
    // Writes into the shared record and not into the page, so a test can still read the flag after
    // the page is freed.
    ~RecordedPage() override { _record->destroyed = true; }
    // Keeps the top margin alone, the one margin the tests set to something other than 0.
    void SetMargins(float /*left*/, float top, float /*right*/, float /*bottom*/) override {
        _record->top = top;
    }
    void SetVisible(bool visible) override { _record->visible = visible; }
    void LoadUrl(const std::string& url) override { _record->loads.push_back(url); }

private:
    std::shared_ptr<PageRecord> _record;
};

class PageBackend : public RecordingBackend {
public:
    // Each call starts a fresh record and replaces `page`, so `page` describes the newest page.
    // The record is shared between the backend and the returned page, while the caller owns the
    // page itself.
    std::unique_ptr<platform::WebView> CreateWebView(platform::WebViewEvents events,
                                                     const platform::WebViewOptions& /*options*/) override {
        page = std::make_shared<PageRecord>();
        page->events = std::move(events);
        return std::make_unique<RecordedPage>(page);
    }
    // Null until a page has been made, which is why the first test asserts on it before reading
    // through it.
    std::shared_ptr<PageRecord> page;
};

struct Heard {
    std::vector<std::string> calls;
    engine::WebViewCallbacks Callbacks() {
        engine::WebViewCallbacks callbacks;
        callbacks.onStarted = [this](const std::string& url) { calls.push_back("started " + url); };
        callbacks.onLoaded = [this](const std::string& url) { calls.push_back("loaded " + url); };
        callbacks.onError = [this](const std::string& url) { calls.push_back("error " + url); };
        return callbacks;
    }
};

// A null backend is allowed and stands for running without a display.
engine::EngineConfig Config(platform::Backend* backend) {
    engine::EngineConfig config;
    config.backend = backend;
    config.fixedStep = 1.0 / 60.0;
    return config;
}

} // namespace

TEST(WebViewComponent, PassesItsPlacementToThePageAndHidesItWithItsObject) {
    PageBackend backend;
    engine::Engine engine(Config(&backend));
    engine::GameObject* object = engine::GameObject::Create("Survey");
    auto* view = object->AddComponent<engine::WebView>();
    Heard heard;
    view->Init(heard.Callbacks());
    // The page must exist as soon as Init returns, with no frame run in between; the calls below
    // rely on it.
    ASSERT_NE(backend.page, nullptr);
    view->SetMargins(0, 90, 0, 0);
    view->SetVisibility(true);
    view->LoadURL("http://127.0.0.1:1/a");
    EXPECT_EQ(backend.page->top, 90.0f);
    EXPECT_TRUE(backend.page->visible);
    EXPECT_EQ(backend.page->loads, (std::vector<std::string>{"http://127.0.0.1:1/a"}));

    // Visibility follows the object's active state, and the earlier SetVisibility(true) is
    // remembered: activating the object again shows the page without a second call.
    object->SetActive(false);
    EXPECT_FALSE(backend.page->visible);
    object->SetActive(true);
    EXPECT_TRUE(backend.page->visible);

    std::shared_ptr<PageRecord> page = backend.page;
    engine::Destroy(object);
    // The page has to be gone by the end of the frame that follows Destroy.
    engine.RunFrame();
    EXPECT_TRUE(page->destroyed);
}

TEST(WebViewComponent, RelaysCallbacksGuardedAndDropsThemOnceClosed) {
    PageBackend backend;
    engine::Engine engine(Config(&backend));
    engine::LogCapture log;
    auto* view = engine::GameObject::Create("Survey")->AddComponent<engine::WebView>();
    Heard heard;
    engine::WebViewCallbacks callbacks = heard.Callbacks();
    // Replaces the recording listener with one that throws. If the exception escaped from
    // events.loaded below, it would end the test there.
    callbacks.onLoaded = [](const std::string&) { throw std::runtime_error("listener broke"); };
    view->Init(callbacks);
    // A copy, so the events can still be fired after Close, as a late signal would.
    platform::WebViewEvents events = backend.page->events; // what WebKit's signals would call

    events.started("http://a/");
    events.loaded("http://a/");
    events.error("http://b/", "Connection refused");
    // No "loaded" entry, since that listener threw before recording anything, and the error after
    // it still arrives. The listener gets the address alone; the reason goes to the log.
    EXPECT_EQ(heard.calls, (std::vector<std::string>{"started http://a/", "error http://b/"}));
    EXPECT_TRUE(log.Contains("listener broke"));
    EXPECT_TRUE(log.Contains("Web view: http://b/ did not load: Connection refused"));

    view->Close();
    EXPECT_TRUE(backend.page->destroyed);
    EXPECT_FALSE(view->hasPage());
    events.started("http://late/");
    events.error("http://late/", "too late");
    // Still the two calls from before Close: neither late event was relayed.
    EXPECT_EQ(heard.calls.size(), 2u);
    view->LoadURL("http://c/"); // a closed view refuses, it does not crash
    EXPECT_TRUE(log.Contains("with no page"));
}

TEST(WebViewComponent, WithoutWebViewsEveryLoadReportsWhyOnALaterFrame) {
    struct Case {
        bool backend;
        const char* reason;
    };
    // A null backend and a backend without web views take the same path but log different reasons.
    // Engine and log capture are made anew for each case, so the first case's message cannot
    // satisfy the second.
    for (Case c : {Case{false, "no display"}, Case{true, "this backend shows no web pages"}}) {
        RecordingBackend plain; // makes no web views
        engine::Engine engine(Config(c.backend ? &plain : nullptr));
        engine::LogCapture log;
        auto* view = engine::GameObject::Create("Survey")->AddComponent<engine::WebView>();
        Heard heard;
        view->Init(heard.Callbacks());
        view->SetVisibility(true);
        view->LoadURL("https://forms.korvadel.example/to/f?source=prototype_v2_300919");
        // The failure must not be reported from inside LoadURL; the listener hears of it, exactly
        // once, within the next two frames.
        EXPECT_TRUE(heard.calls.empty());
        engine.RunFrames(2);
        EXPECT_EQ(heard.calls, (std::vector<std::string>{
                                   "error https://forms.korvadel.example/to/f?source=prototype_v2_300919"}));
        EXPECT_TRUE(log.Contains(c.reason)) << c.reason;
    }
}
