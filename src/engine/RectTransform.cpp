// RectTransform: rectangle arithmetic of the UI layout.
#include "engine/RectTransform.h"

namespace engine {

// Computes a rectangle inside a parent of a given size: LocalRect sizes it and hangs it on the
// point PivotInParent finds, from the fields that Stretch and Place fill.
void RectTransform::Stretch() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    sizeDelta = {0.0f, 0.0f};
    anchoredPosition = {0.0f, 0.0f};
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchor;
    anchorMax = anchor;
    pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

Vec2 RectTransform::PivotInParent(Vec2 parentSize) const {
    const float boxX = anchorMin.x * parentSize.x, boxY = anchorMin.y * parentSize.y;
    const float boxW = (anchorMax.x - anchorMin.x) * parentSize.x;
    const float boxH = (anchorMax.y - anchorMin.y) * parentSize.y;
    return {boxX + boxW * pivot.x + anchoredPosition.x, boxY + boxH * pivot.y + anchoredPosition.y};
}

Rect RectTransform::LocalRect(Vec2 parentSize) const {
    const float w = (anchorMax.x - anchorMin.x) * parentSize.x + sizeDelta.x;
    const float h = (anchorMax.y - anchorMin.y) * parentSize.y + sizeDelta.y;
    const Vec2 p = PivotInParent(parentSize);
    // Steps back from the pivot point by the pivot's share of the size: the default 100 x 100
    // rectangle in a 540 x 960 parent has its pivot at (270, 480) and so starts at (220, 430).
    return {p.x - w * pivot.x, p.y - h * pivot.y, w, h};
}

} // namespace engine
