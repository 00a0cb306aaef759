// StringAudioClipDictionary: the sound table: sound key to audio clip.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace Korvadel {

// An audio clip is the resource path of a sound, as engine::AudioSource plays it ("Sounds/block").
using StringAudioClipDictionary = std::map<std::string, std::string, std::less<>>;

} // namespace Korvadel
