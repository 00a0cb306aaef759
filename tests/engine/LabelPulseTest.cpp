// LabelPulse: a changed text pops its label and flashes rises and falls, and the label comes back as it was.
#include "engine/LabelPulse.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Label.h"

#include <gtest/gtest.h>

using engine::GameObject;

namespace {

engine::EngineConfig Config() {
    engine::EngineConfig config;
    config.fixedStep = 1.0 / 60.0;
    return config;
}

bool Same(platform::Color a, platform::Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(LabelPulse, ARiseFlashesOneColourAFallTheOtherAndTheLabelComesBack) {
    engine::Engine engine(Config());
    GameObject* object = GameObject::Create("Money");
    auto* label = object->AddComponent<engine::Label>("");
    const platform::Color own{241, 196, 15, 255};
    label->color = own;
    auto* pulse = object->AddComponent<engine::LabelPulse>();
    engine.RunFrame();
    label->text = "$1000"; // first filled: no pulse
    engine.RunFrames(2);
    EXPECT_EQ(pulse->pulses(), 0);

    struct Step {
        const char* text;
        bool flashes;
        platform::Color colour;
    };
    for (const Step& step : {Step{"$1190", true, pulse->riseColor}, Step{"$745", true, pulse->fallColor},
                             Step{"$745 (sold)", false, own}, Step{"-3", true, pulse->fallColor}}) {
        SCOPED_TRACE(step.text);
        label->text = step.text;
        engine.RunFrames(2);
        if (step.flashes) {
            EXPECT_FALSE(Same(label->color, own)) << "flashing";
            // The rise is green, the fall red, the label's own colour gold (more red than green).
            EXPECT_EQ(label->color.g > label->color.r, step.colour.g > step.colour.r) << "its own flash";
        } else {
            EXPECT_TRUE(Same(label->color, own)) << "no number changed: no flash";
        }
        engine.RunFrames(8);
        EXPECT_GT(object->transform.localScale.x, 1.05f) << "popping";
        EXPECT_EQ(label->text, step.text) << "the text is the game's";
        engine.RunFrames(30);
        EXPECT_FLOAT_EQ(object->transform.localScale.x, 1.0f);
        EXPECT_TRUE(Same(label->color, own));
    }
    EXPECT_EQ(pulse->pulses(), 4);

    // A change while it is switched off is not shown when it comes back; one mid-pulse ends as it was.
    object->SetActive(false);
    label->text = "$10";
    object->SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(pulse->pulses(), 4);
    label->text = "$20";
    engine.RunFrames(3);
    object->SetActive(false);
    EXPECT_FLOAT_EQ(object->transform.localScale.x, 1.0f);
    EXPECT_TRUE(Same(label->color, own));
}

} // namespace
