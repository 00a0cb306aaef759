// SurveyController: the lobby's survey button, shown from the second room join on, and the survey popup
// it opens.
#pragma once

#include "engine/Component.h"
#include "engine/Template.h"

#include <string>

namespace engine {
class GameObject;
}

namespace Korvadel {

class SurveyController : public engine::Component {
public:
    // Where the survey form lives unless the run is given another address: the form service's "/to/"
    // path with the form's id, and the source this build reports to it.
    static constexpr const char* DefaultSurveyUrl =
        "https://forms.korvadel.example/to/kvd-feedback-2?source=prototype_v2_300919";

    engine::Template webViewPopupTemplate; // its root carries a WebViewWrapper
    engine::GameObject* surveyButton = nullptr;
    engine::GameObject* LobbyCanvas = nullptr; // parent of the opened popup
    std::string surveyUrl = DefaultSurveyUrl;

    // Opens a new survey popup under LobbyCanvas and loads the survey in it.
    void OpenWebView();

protected:
    // Shows the survey button iff the stored "SurveyAvailable" is above 1.
    void Start() override;
};

} // namespace Korvadel
