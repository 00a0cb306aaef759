// StringSpriteDictionary: a table from text keys (category ids, "empty") to pictures.
#pragma once

#include "game/profile/StringKeyedDictionary.h"

#include <string>

namespace Korvadel {

// A picture is its resource path without extension ("Categories/icon_toys"), loaded with
// engine::Resources::LoadSprite where it is shown (the engine caches it).
using StringSpriteDictionary = StringKeyedDictionary<std::string>;

} // namespace Korvadel
