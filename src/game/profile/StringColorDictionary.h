// StringColorDictionary: a table from text keys (category ids) to colours.
#pragma once

#include "game/profile/StringKeyedDictionary.h"
#include "platform/Backend.h"

namespace Korvadel {

using StringColorDictionary = StringKeyedDictionary<platform::Color>;

} // namespace Korvadel
