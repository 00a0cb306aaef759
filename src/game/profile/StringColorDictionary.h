// StringColorDictionary: a table from text keys (category ids) to colours.
#pragma once

#include "engine/Color.h"
#include "game/profile/StringKeyedDictionary.h"

namespace Korvadel {

using StringColorDictionary = StringKeyedDictionary<engine::Color>;

} // namespace Korvadel
