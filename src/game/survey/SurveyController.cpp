// SurveyController: deciding whether the lobby offers the survey, and opening it.
#include "game/survey/SurveyController.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/StoredSettings.h"
#include "game/profile/SettingsKeys.h"
#include "game/survey/WebViewWrapper.h"

namespace Korvadel {

// Shows or hides the survey button from a stored count, and on a press builds the popup and starts
// its page. A missing count reads as 0, so 0 and 1 hide the button and 2 shows it.
void SurveyController::Start() {
    const bool available = engine::StoredSettings::GetInt(SettingsKeys::SurveyAvailable, 0) > 1;
    if (surveyButton != nullptr) {
        surveyButton->SetActive(available);
    }
}

void SurveyController::OpenWebView() {
    engine::GameObject* popup = engine::Instantiate(webViewPopupTemplate, LobbyCanvas);
    if (popup == nullptr) {
        engine::Log::Error("SurveyController: the web view popup could not be built");
        return;
    }
    auto* wrapper = popup->GetComponent<WebViewWrapper>();
    if (wrapper == nullptr) {
        engine::Log::Error("SurveyController: the web view popup has no WebViewWrapper");
        return;
    }
    // LoadUrl uses the web view that the wrapper's Awake creates, so the popup must be
    // instantiated before this call.
    wrapper->LoadUrl(surveyUrl);
}

} // namespace Korvadel
