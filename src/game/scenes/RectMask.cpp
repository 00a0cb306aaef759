// RectMask: the clipping switch of a window object.
#include "game/scenes/RectMask.h"

namespace Korvadel {

bool RectMask::ClipsChildren() const {
    return true;
}

} // namespace Korvadel
