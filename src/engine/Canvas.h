// Canvas: a switch for drawing a whole subtree; disabling it hides everything under it.
#pragma once

#include "engine/Renderable.h"

namespace engine {

// Put on the root of a screen or an overlay. While the component is disabled (SetEnabled(false)) its
// object and all its descendants are neither drawn nor hit by the pointer; the objects stay active, so
// their components keep updating and their sequences keep running. Enabled, it changes nothing.
class Canvas : public Renderable {
public:
    bool HidesSubtreeWhenDisabled() const override { return true; }
};

} // namespace engine
