// TutorialTemplate: the words and pictures of the "How to play" popup the lobby shows once.
#pragma once

namespace engine {
class GameObject;
}

namespace Korvadel {

// The popup's height for the contents BuildTutorialContents lays out.
inline constexpr float TutorialPanelHeight = 860.0f;

// Under `panel` (the lobby popup's cream card, 480 wide and TutorialPanelHeight high, its header on top):
// one row per place of the map (its picture, its name and what it does), then gas, locks, the bag limit,
// auction turns and how the match is won, each beside its icon. The popup's button goes below them,
// centred at TutorialPanelHeight - 50.
void BuildTutorialContents(engine::GameObject* panel);

} // namespace Korvadel
