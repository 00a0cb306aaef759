// RectTransform: the UI layout of one object inside its parent's rectangle, in logical units, y down.
#pragma once

#include "platform/Backend.h"

namespace engine {

using platform::Rect;
using platform::Vec2;

// All coordinates are logical units of the 540 x 960 layout with the origin at the top left and y
// pointing down; fractions (anchors, pivot) are 0..1 of a rectangle from its top-left corner.
//
// The object's rectangle in its parent's rectangle (a root's parent rectangle is the whole screen):
//   anchor box   = the part of the parent between anchorMin and anchorMax
//   size         = anchor box size + sizeDelta        (equal anchors: size is just sizeDelta)
//   pivot point  = anchor box position at `pivot` + anchoredPosition
//   rectangle    = placed so that its own `pivot` point sits on the pivot point
// localScale scales the rectangle around its pivot, and everything inside it. The defaults are a
// 100 x 100 rectangle centred in its parent.
struct RectTransform {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f}; // logical units, from the anchor point to the pivot
    Vec2 sizeDelta{100.0f, 100.0f};    // logical units added to the anchor box size
    Vec2 localScale{1.0f, 1.0f};

    // Fills the parent: anchors 0..1, no size delta, no offset.
    void Stretch();
    // Equal anchors at `anchor` (and the same pivot), a fixed size, the pivot at `position`.
    void Place(Vec2 anchor, Vec2 position, Vec2 size);

    // The rectangle in the parent's unscaled space (origin at the parent's top-left corner), before
    // this object's own scale.
    Rect LocalRect(Vec2 parentSize) const;
    // The pivot point in the parent's unscaled space.
    Vec2 PivotInParent(Vec2 parentSize) const;
};

} // namespace engine
