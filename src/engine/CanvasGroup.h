// CanvasGroup: fades, disables or lets clicks through a whole subtree at once.
#pragma once

#include "engine/Renderable.h"

namespace engine {

// Applies to its own object and everything below it:
//   alpha           multiplies the alpha of every label, image and particle drawn in the subtree;
//                   groups inside groups multiply
//   interactable    false: no widget in the subtree reacts to the pointer (they still block clicks)
//   blocksRaycasts  false: the subtree is invisible to the pointer; clicks reach what lies under it
// Put the group before the widgets on the same object (components apply in the order added).
class CanvasGroup : public Renderable {
public:
    float alpha = 1.0f;         // 0..1
    bool interactable = true;   //
    bool blocksRaycasts = true; //

    void Enter(RenderContext& context) override;
};

} // namespace engine
