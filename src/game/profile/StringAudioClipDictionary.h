// StringAudioClipDictionary: the sound table: a sound key ("gameplay_go_destiny") to its audio clip.
#pragma once

#include "game/profile/StringKeyedDictionary.h"

#include <string>

namespace Korvadel {

// An audio clip is the resource path of the sound without extension ("Sounds/gameplay_go_destiny"),
// as engine::AudioSource plays it.
using StringAudioClipDictionary = StringKeyedDictionary<std::string>;

} // namespace Korvadel
