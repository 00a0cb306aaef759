// The survey: when the lobby offers it, where the page sits under the header, what loading it reports
// with no display behind the engine, and closing the popup.
#include "game/survey/SurveyController.h"

#include "GameTestEngine.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/StoredSettings.h"
#include "engine/WebView.h"
#include "game/scenes/SurveyPopup.h"
#include "game/survey/WebViewWrapper.h"

#include <optional>
#include <string>
#include <vector>

using namespace Korvadel;
using engine::GameObject;
using engine::StoredSettings;

namespace {

const std::string SurveyUrl = "https://forms.korvadel.example/to/test-form?source=prototype_v2_300919";

// The lobby's part in the survey as the lobby scene builds it: the canvas, the lobby UI with the survey
// button, and the survey controller with the real popup template.
class SurveyTest : public Testing::GameTestEngine {
protected:
    void BuildLobby() {
        canvas = GameObject::Create("LobbyCanvas");
        lobbyUi = canvas->AddChild("LobbyUi");
        BuildSurvey(canvas, lobbyUi, SurveyUrl);
        survey = canvas->Find("SurveyController")->GetComponent<SurveyController>();
        surveyButton = survey->surveyButton;
    }
    // Presses the survey button and returns the popup's wrapper.
    WebViewWrapper* Open() {
        surveyButton->GetComponent<engine::Button>()->onClick.Invoke();
        std::vector<WebViewWrapper*> all = engine::FindObjectsOfType<WebViewWrapper>();
        return all.empty() ? nullptr : all.back();
    }

    GameObject* canvas = nullptr;
    GameObject* lobbyUi = nullptr;
    GameObject* surveyButton = nullptr;
    SurveyController* survey = nullptr;
};

} // namespace

TEST_F(SurveyTest, TheButtonShowsFromTheSecondJoinOn) {
    struct Case {
        std::optional<int> joins; // stored "SurveyAvailable"; none: never stored
        bool shown;
    };
    for (Case c : {Case{std::nullopt, false}, Case{0, false}, Case{1, false}, Case{2, true}, Case{7, true}}) {
        if (c.joins) {
            StoredSettings::SetInt("SurveyAvailable", *c.joins);
        }
        BuildLobby();
        engine->RunFrames(1);
        EXPECT_EQ(surveyButton->activeSelf(), c.shown) << "SurveyAvailable " << c.joins.value_or(-1);
        engine::Destroy(canvas);
        engine->RunFrames(1);
    }
}

TEST_F(SurveyTest, ThePageStartsBelowTheHeaderScaledByThePopup) {
    StoredSettings::SetInt("SurveyAvailable", 2);
    BuildLobby();
    struct Case {
        float headerHeight, verticalScale;
        int top;
    };
    for (Case c : {Case{120, 1.0f, 120}, Case{120, 0.5f, 60}, Case{120, 0.75f, 90}, Case{99, 0.5f, 49}}) {
        WebViewWrapper* wrapper = Open();
        ASSERT_NE(wrapper, nullptr);
        wrapper->webViewHeader->transform.sizeDelta.y = c.headerHeight;
        wrapper->gameObject()->transform.localScale.y = c.verticalScale;
        EXPECT_FALSE(wrapper->webView->GetVisibility()) << "hidden until the popup starts";
        engine->RunFrames(1);
        const engine::WebView::Margins& margins = wrapper->webView->margins();
        EXPECT_EQ(margins.top, c.top) << c.headerHeight << " x " << c.verticalScale;
        EXPECT_EQ(margins.left, 0);
        EXPECT_EQ(margins.right, 0);
        EXPECT_EQ(margins.bottom, 0);
        // Shown from the start; here, with no display, the load fails at once and the page gives its
        // place to the message that says so.
        EXPECT_NE(wrapper->webView->GetVisibility(), wrapper->loadFailedMessage->activeSelf());
        EXPECT_EQ(wrapper->webView->url(), SurveyUrl);
        wrapper->OnCloseButtonClicked();
        engine->RunFrames(1);
    }
}

TEST_F(SurveyTest, WithNoDisplayTheLoadEndsInAnErrorNamingWhy) {
    StoredSettings::SetInt("SurveyAvailable", 3);
    BuildLobby();
    engine->RunFrames(1);
    WebViewWrapper* wrapper = Open();
    ASSERT_NE(wrapper, nullptr);
    std::vector<std::string> errors, started, loaded;
    wrapper->OnUrlError.AddListener([&](const std::string& url) { errors.push_back(url); });
    wrapper->OnUrlStarted.AddListener([&](const std::string& url) { started.push_back(url); });
    wrapper->OnUrlLoaded.AddListener([&](const std::string& url) { loaded.push_back(url); });
    // The web view lives on its own child object of the popup.
    ASSERT_NE(wrapper->webView, nullptr);
    EXPECT_EQ(wrapper->webView->gameObject()->parent(), wrapper->gameObject());

    engine->RunFrames(2);
    EXPECT_EQ(errors, (std::vector<std::string>{SurveyUrl}));
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(loaded.empty());
    EXPECT_TRUE(log.Contains("Web view: " + SurveyUrl + " did not load: no display")) << log.Errors().front();
    // The player reads that the survey did not load, with a way to close it; no browser error page.
    ASSERT_NE(wrapper->loadFailedMessage, nullptr);
    EXPECT_TRUE(wrapper->loadFailedMessage->activeSelf());
    // Nothing else broke: the lobby and its button are still there, and the popup still closes.
    EXPECT_TRUE(surveyButton->activeSelf());
    auto* close = wrapper->loadFailedMessage->Find("LoadFailedCloseButton")->GetComponent<engine::Button>();
    close->onClick.Invoke();
    engine->RunFrames(1);
    EXPECT_TRUE(engine::FindObjectsOfType<WebViewWrapper>().empty());
}

TEST_F(SurveyTest, CloseRaisesOnWebViewClosedOnceAndLeavesTheLobbyAsItWas) {
    StoredSettings::SetInt("SurveyAvailable", 2);
    BuildLobby();
    engine->RunFrames(1);
    const std::size_t lobbyChildren = canvas->childCount();
    WebViewWrapper* wrapper = Open();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->gameObject()->parent(), canvas);
    engine->RunFrames(1);

    int closed = 0;
    wrapper->OnWebViewClosed.AddListener([&] { ++closed; });
    engine::Button* close = wrapper->closeButton;
    engine::Ref<GameObject> popup(wrapper->gameObject());
    engine::WebView* view = wrapper->webView;
    close->onClick.Invoke();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(view->hasPage()) << "the page leaves at once, before the popup is freed";
    close->onClick.Invoke(); // a second press in the same frame
    EXPECT_EQ(closed, 1);

    engine->RunFrames(1);
    EXPECT_EQ(popup.Get(), nullptr);
    EXPECT_EQ(canvas->childCount(), lobbyChildren);
    EXPECT_TRUE(surveyButton->activeSelf());
    EXPECT_FALSE(log.Contains("Exception")); // the only error is the page's: no display here

    // Every press opens a new popup.
    WebViewWrapper* first = Open();
    WebViewWrapper* second = Open();
    EXPECT_NE(first, second);
    EXPECT_EQ(engine::FindObjectsOfType<WebViewWrapper>().size(), 2u);
}
