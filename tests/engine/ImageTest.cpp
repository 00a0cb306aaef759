// Image and Label drawing: plain colour, sprites, the fill methods, and the alpha of canvas groups and
// the scale on screen reaching what the backend is asked to draw.
#include "engine/Image.h"

#include "RecordingBackend.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/LogCapture.h"
#include "engine/Resources.h"

#include <gtest/gtest.h>

using engine::Engine;
using engine::FillMethod;
using engine::GameObject;
using engine::Image;

namespace {

struct DrawFixture : ::testing::Test {
    RecordingBackend backend;
    Engine engine{Config()};
    GameObject* object = nullptr;

    engine::EngineConfig Config() {
        engine::EngineConfig config;
        config.backend = &backend;
        config.fixedStep = 1.0 / 60.0;
        return config;
    }
    void SetUp() override {
        object = GameObject::Create("Bar");
        object->transform.Place({0, 0}, {100, 200}, {200, 100});
    }
};

struct FillCase {
    FillMethod method = FillMethod::None;
    int origin = 0;
    platform::Rect dst;
    platform::Rect uv;
};

TEST_F(DrawFixture, LinearFillsCutTheRectangleAndTheSpriteAlike) {
    auto* image = object->AddComponent<Image>();
    image->sprite = engine::Sprite{"Items/bar", 7, {64, 64}};
    image->fillAmount = 0.25f;
    const FillCase cases[] = {
        {FillMethod::None, 0, {100, 200, 200, 100}, {0, 0, 1, 1}},
        {FillMethod::Horizontal, 0, {100, 200, 50, 100}, {0, 0, 0.25f, 1}},
        {FillMethod::Horizontal, 1, {250, 200, 50, 100}, {0.75f, 0, 0.25f, 1}},
        {FillMethod::Vertical, 0, {100, 275, 200, 25}, {0, 0.75f, 1, 0.25f}},
        {FillMethod::Vertical, 1, {100, 200, 200, 25}, {0, 0, 1, 0.25f}},
    };
    for (const FillCase& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        engine.RunFrame();
        const auto draws = backend.DrawsOf("texture");
        ASSERT_EQ(draws.size(), 1u);
        const auto& d = draws[0];
        const int which = static_cast<int>(c.method) * 10 + c.origin;
        EXPECT_FLOAT_EQ(d.dst.x, c.dst.x) << which;
        EXPECT_FLOAT_EQ(d.dst.y, c.dst.y) << which;
        EXPECT_FLOAT_EQ(d.dst.w, c.dst.w) << which;
        EXPECT_FLOAT_EQ(d.dst.h, c.dst.h) << which;
        EXPECT_FLOAT_EQ(d.uv.x, c.uv.x) << which;
        EXPECT_FLOAT_EQ(d.uv.y, c.uv.y) << which;
        EXPECT_FLOAT_EQ(d.uv.w, c.uv.w) << which;
        EXPECT_FLOAT_EQ(d.uv.h, c.uv.h) << which;
    }
    image->fillAmount = 0.0f;
    engine.RunFrame();
    EXPECT_TRUE(backend.draws.empty());

    image->fillMethod = FillMethod::None;
    image->preserveAspect = true; // a 64 x 64 sprite in a 200 x 100 rectangle: 100 x 100 in the middle
    engine.RunFrame();
    const auto fitted = backend.DrawsOf("texture").at(0).dst;
    EXPECT_FLOAT_EQ(fitted.x, 150.0f);
    EXPECT_FLOAT_EQ(fitted.y, 200.0f);
    EXPECT_FLOAT_EQ(fitted.w, 100.0f);
    EXPECT_FLOAT_EQ(fitted.h, 100.0f);
}

TEST_F(DrawFixture, RadialFillCoversExactlyItsShareOfTheRectangle) {
    auto* image = object->AddComponent<Image>(platform::Color{10, 20, 30, 255});
    image->fillMethod = FillMethod::Radial360;
    image->fillOrigin = 2; // from the top, clockwise
    // The area of the triangles drawn, shoelace formula.
    auto filledArea = [&] {
        engine.RunFrame();
        const auto draws = backend.DrawsOf("geometry");
        if (draws.size() != 1) {
            return -1.0f;
        }
        float area = 0.0f;
        const auto& v = draws[0].vertices;
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
            const auto a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0f;
        }
        return area;
    };
    // From the top, quarter turns end on an edge's middle, so they cover whole quadrants.
    for (float amount : {0.25f, 0.5f, 0.75f}) {
        image->fillAmount = amount;
        EXPECT_NEAR(filledArea(), 200.0f * 100.0f * amount, 0.5f) << amount;
    }
    image->fillAmount = 0.25f;
    for (bool clockwise : {true, false}) {
        image->fillClockwise = clockwise;
        engine.RunFrame();
        const auto draws = backend.DrawsOf("geometry");
        ASSERT_EQ(draws.size(), 1u);
        for (const auto& vertex : draws[0].vertices) { // top-right or top-left quadrant
            EXPECT_LE(vertex.position.y, 250.0f + 1e-3f);
            if (clockwise) {
                EXPECT_GE(vertex.position.x, 200.0f - 1e-3f);
            } else {
                EXPECT_LE(vertex.position.x, 200.0f + 1e-3f);
            }
        }
    }
    EXPECT_EQ(backend.DrawsOf("geometry")[0].texture, 0); // no sprite: plain colour
    image->fillAmount = 1.0f;
    engine.RunFrame();
    EXPECT_EQ(backend.DrawsOf("rect").size(), 1u); // full: a plain rectangle
}

TEST_F(DrawFixture, GroupAlphaMultipliesAndLabelsScaleWithTheirObject) {
    auto* group = object->AddComponent<engine::CanvasGroup>();
    group->alpha = 0.5f;
    auto* image = object->AddComponent<Image>(platform::Color{255, 0, 0, 200});
    image->alpha = 0.5f;
    GameObject* child = object->AddChild("Text");
    auto* label = child->AddComponent<engine::Label>("$300");
    label->fontSize = 20.0f;
    label->alpha = 0.5f;
    object->transform.localScale = {2.0f, 2.0f};
    engine.RunFrame();
    const auto rects = backend.DrawsOf("rect");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].color.a, 50); // 200 * 0.5 * 0.5
    const auto texts = backend.DrawsOf("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "$300");
    EXPECT_FLOAT_EQ(texts[0].style.size, 40.0f);
    EXPECT_EQ(texts[0].style.color.a, 64); // 255 * 0.5 * 0.5
    group->alpha = 0.0f;
    engine.RunFrame();
    EXPECT_TRUE(backend.draws.empty());
}

TEST_F(DrawFixture, ShrinkToFitDrawsATooWideLineSmallerAndLeavesOthersAlone) {
    // The recording backend measures half the font size per byte: 16 letters at 30 units = 240 wide,
    // in a rectangle 200 wide.
    auto* label = object->AddComponent<engine::Label>("WWWWWWWWWWWWWWWW");
    label->fontSize = 30.0f;
    engine.RunFrame();
    ASSERT_EQ(backend.DrawsOf("text").size(), 1u);
    EXPECT_FLOAT_EQ(backend.DrawsOf("text")[0].style.size, 30.0f); // off by default: drawn as set

    label->shrinkToFit = true;
    backend.draws.clear();
    engine.RunFrame();
    ASSERT_EQ(backend.DrawsOf("text").size(), 1u);
    EXPECT_FLOAT_EQ(backend.DrawsOf("text")[0].style.size, 25.0f); // 16 * 25 / 2 = 200: fits

    label->text = "WWWW"; // fits already: not enlarged
    backend.draws.clear();
    engine.RunFrame();
    EXPECT_FLOAT_EQ(backend.DrawsOf("text")[0].style.size, 30.0f);
}

} // namespace

// A picture that is not in the assets is never drawn as nothing: one error names it (however often it is
// asked for) and the image shows the magenta checker placeholder over its whole rectangle.
TEST_F(DrawFixture, AMissingPictureDrawsThePlaceholderAndLogsOnce) {
    engine::LogCapture log;
    auto* image = object->AddComponent<Image>();
    image->sprite = engine::Resources::LoadSprite("Items/no_such_picture");
    EXPECT_TRUE(image->sprite.missing);
    EXPECT_TRUE(image->sprite.empty());
    EXPECT_TRUE(engine::Resources::LoadSprite("Items/no_such_picture").missing);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("\"Items/no_such_picture\""), std::string::npos);

    engine.RunFrame();
    const auto rects = backend.DrawsOf("rect");
    ASSERT_EQ(rects.size(), 9u); // the magenta ground and 8 dark squares of the 4 x 4 checker
    EXPECT_EQ(rects[0].dst.x, 100.0f);
    EXPECT_EQ(rects[0].dst.w, 200.0f);
    EXPECT_EQ(rects[0].color.r, 255);
    EXPECT_EQ(rects[0].color.b, 220);
    EXPECT_TRUE(backend.DrawsOf("texture").empty());

    // A found picture is no placeholder.
    EXPECT_FALSE(engine::Resources::LoadSprite("Items/item_vase").missing);
}
