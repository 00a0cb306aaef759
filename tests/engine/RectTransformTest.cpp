// Layout: world rectangles from anchors, pivot, size and scale, and local versus anchored position.
#include "engine/RectTransform.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <gtest/gtest.h>

using engine::GameObject;
using engine::Rect;
using engine::Vec2;

namespace {
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.w, expected.w) << what;
    EXPECT_FLOAT_EQ(actual.h, expected.h) << what;
}
} // namespace

TEST(RectTransform, WorldRectFollowsAnchorsPivotSizeAndScale) {
    engine::Engine engine;
    // A 200 x 100 panel centred on the screen, scaled by 2 from its centre.
    GameObject* panel = GameObject::Create("Panel");
    panel->transform.sizeDelta = {200, 100};
    ExpectRect(panel->WorldRect(), {170, 430, 200, 100}, "centred panel");

    struct Case {
        const char* what;
        engine::RectTransform layout;
        Rect expected; // in the panel, before the panel is scaled
    };
    engine::RectTransform stretch;
    stretch.Stretch();
    engine::RectTransform topLeft;
    topLeft.Place({0, 0}, {10, 5}, {50, 20});
    engine::RectTransform bottomRight;
    bottomRight.Place({1, 1}, {-10, -5}, {50, 20});
    engine::RectTransform inset = stretch;
    inset.sizeDelta = {-20, -20}; // 10 in from every side
    engine::RectTransform stripe; // full width, 30 high, at the top
    stripe.anchorMin = {0, 0};
    stripe.anchorMax = {1, 0};
    stripe.pivot = {0.5f, 0};
    stripe.sizeDelta = {0, 30};
    const Case cases[] = {
        {"stretch", stretch, {170, 430, 200, 100}},        {"top left", topLeft, {180, 435, 50, 20}},
        {"bottom right", bottomRight, {310, 505, 50, 20}}, {"inset", inset, {180, 440, 180, 80}},
        {"stripe", stripe, {170, 430, 200, 30}},
    };
    for (const Case& c : cases) {
        GameObject* child = panel->AddChild(c.what);
        child->transform = c.layout;
        ExpectRect(child->WorldRect(), c.expected, c.what);
    }

    panel->transform.localScale = {2, 2};
    GameObject* scaled = panel->GetChild(1); // "top left": 10,5 from the panel's corner becomes 20,10
    ExpectRect(panel->WorldRect(), {70, 380, 400, 200}, "scaled panel");
    ExpectRect(scaled->WorldRect(), {90, 390, 100, 40}, "child of a scaled panel");
    EXPECT_FLOAT_EQ(scaled->WorldScale().x, 2.0f);
}

TEST(RectTransform, LocalPositionIsTheAnchoredPositionSeenFromTheParentPivot) {
    engine::Engine engine;
    GameObject* panel = GameObject::Create("Panel");
    panel->transform.sizeDelta = {200, 100};
    GameObject* child = panel->AddChild("Child");
    child->transform.Place({0, 0}, {10, 5}, {50, 20});
    const Vec2 local = child->localPosition();
    EXPECT_FLOAT_EQ(local.x, -90.0f); // 10 - 200 * 0.5
    EXPECT_FLOAT_EQ(local.y, -45.0f);
    child->SetLocalPosition({0, 0}); // onto the parent's pivot
    EXPECT_FLOAT_EQ(child->transform.anchoredPosition.x, 100.0f);
    EXPECT_FLOAT_EQ(child->transform.anchoredPosition.y, 50.0f);
    EXPECT_FLOAT_EQ(child->WorldRect().x, 270.0f); // the child's top-left pivot sits on the panel centre
}
