// RectMask: clips what its object's children draw (and where they take the pointer) to the object's own
// rectangle, so a list longer than its window shows only the part inside it.
#pragma once

#include "engine/Renderable.h"

namespace Korvadel {

// Put on the window object; the list that moves inside it is a child. It draws nothing itself.
class RectMask : public engine::Renderable {
public:
    bool ClipsChildren() const override;
};

} // namespace Korvadel
