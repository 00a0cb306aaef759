// SurveyPopup: the lobby's survey button and the template of the survey popup it opens.
#pragma once

#include "engine/Template.h"

#include <string>

namespace engine {
class GameObject;
}

namespace Korvadel {

// The survey popup "WebViewPopup": WebViewWrapper on a root that fills the screen and blocks the lobby
// under it; "Header" (120 units high, the title and "CloseButton") at the top; the page below it.
engine::Template WebViewPopupTemplate();

// "SurveyController" under `canvas` with its button "SurveyButton" in `lobbyUi`; the survey opens at
// `surveyUrl` over `canvas`.
void BuildSurvey(engine::GameObject* canvas, engine::GameObject* lobbyUi, const std::string& surveyUrl);

} // namespace Korvadel
