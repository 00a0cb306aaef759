// SoundSettings: building the sound player object, the settings popup and the button that opens it.
#pragma once

#include "engine/RectTransform.h"

namespace engine {
class GameObject;
}

namespace Korvadel {

class SoundPlayer;
struct GameAssets;

// The sound player (first of the run, kept across scene loads; a later one removes itself) with its two
// sources: the effects, and the music, which loops "music" from the moment it wakes.
SoundPlayer* BuildSoundPlayer(GameAssets& assets);
// The settings popup, inactive, over the whole of `canvas` (built last, it covers what is there), and
// the gear button under `buttonParent` at `buttonPosition` that opens it.
engine::GameObject* BuildSettings(engine::GameObject* canvas, engine::GameObject* buttonParent,
                                  engine::Vec2 buttonPosition, GameAssets& assets);

} // namespace Korvadel
