// SurveyPopup: building the survey button and the survey popup.
#include "game/scenes/SurveyPopup.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Resources.h"
#include "game/scenes/Ui.h"
#include "game/survey/SurveyController.h"
#include "game/survey/WebViewWrapper.h"

namespace Korvadel {

namespace {
// Sets up a survey button in the lobby, the controller its click goes to, and the template of the
// popup that shows the page. The template's builder fills a root object with a header and a hidden
// failure panel, then hands those parts to the WebViewWrapper on that root. The controller holds
// the template, the canvas and the address, and the button calls its OpenWebView.
constexpr float HeaderHeight = 120.0f; // logical units; the page starts below it
} // namespace

engine::Template WebViewPopupTemplate() {
    return {"WebViewPopup", [](engine::GameObject& root) {
                root.transform.Stretch();
                // Where the page is not yet drawn (and, with no display, stays empty) the lobby is covered.
                root.AddComponent<engine::Image>(Ui::BackdropColour);
                auto* wrapper = root.AddComponent<WebViewWrapper>();

                engine::GameObject* header = root.AddChild("Header");
                // The anchors span the parent's width along its top edge, so a sizeDelta.x of 0
                // adds nothing to that width, while the height stays at HeaderHeight whatever the
                // screen size.
                header->transform.anchorMin = {0.0f, 0.0f};
                header->transform.anchorMax = {1.0f, 0.0f};
                header->transform.pivot = {0.5f, 0.0f};
                header->transform.sizeDelta = {0.0f, HeaderHeight};
                // The popups' orange header, across the top.
                header->AddComponent<engine::Image>(engine::Resources::LoadSprite("UI/panel_header"));
                Ui::Text(header, "Title", "SURVEY", {230, 62}, {400, 60}, 34, true);
                // The click handler is left empty here and the button is passed to the wrapper,
                // unlike the failure panel's button below, which calls the wrapper directly.
                wrapper->closeButton =
                    Ui::MakeButton(header, "CloseButton", "X", {480, 60}, {76, 72}, {}, 34, "red");
                wrapper->webViewHeader = header;
                wrapper->webViewHolderObject = &root;
                // What shows instead of a page that cannot load.
                engine::GameObject* failed =
                    Ui::CardPanel(&root, "LoadFailed", {270, 480}, {460, 330}, "NO SURVEY");
                Ui::InkText(failed, "Text",
                            "The survey could not be loaded. Check your connection, then try again later.",
                            {230, 170}, {400, 110}, 22, true)
                    ->wrap = true;
                Ui::MakeButton(
                    failed, "LoadFailedCloseButton", "CLOSE", {230, 270}, {200, 64},
                    [wrapper] { wrapper->OnCloseButtonClicked(); }, 28, "blue");
                failed->SetActive(false);
                wrapper->loadFailedMessage = failed;
            }};
}

void BuildSurvey(engine::GameObject* canvas, engine::GameObject* lobbyUi, const std::string& surveyUrl) {
    engine::GameObject* object = canvas->AddChild("SurveyController");
    auto* survey = object->AddComponent<SurveyController>();
    survey->webViewPopupTemplate = WebViewPopupTemplate();
    survey->LobbyCanvas = canvas;
    survey->surveyUrl = surveyUrl;
    // The handler keeps a plain pointer to the controller, which sits under the canvas while the
    // button sits in the lobby UI, so the controller must exist for as long as the button can be
    // clicked.
    survey->surveyButton =
        Ui::MakeButton(
            lobbyUi, "SurveyButton", "Survey", {445, 50}, {150, 56}, [survey] { survey->OpenWebView(); }, 24)
            ->gameObject();
}

} // namespace Korvadel
