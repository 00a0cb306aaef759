// Toggle: a click flips it; the change event and the check mark follow the state, only on change.
#include "engine/Toggle.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Engine;
using engine::GameObject;
using engine::Toggle;

// Flips one Toggle by setter and by injected click, comparing its state, its check mark and the
// list of reported values; each step starts from the state the last one left.
TEST(Toggle, ClicksAndSettersRaiseOnlyOnChangeAndShowTheCheckMark) {
    engine::EngineConfig config;
    config.fixedStep = 1.0 / 60.0;
    Engine engine(config);
    GameObject* object = GameObject::Create("Toggle");
    // Covers 0 to 50 both ways, so a click at (25, 25) hits the middle.
    object->transform.Place({0, 0}, {0, 0}, {50, 50});
    GameObject* check = object->AddChild("Check");
    auto* toggle = object->AddComponent<Toggle>();
    toggle->graphic = check;
    std::vector<bool> changes;
    toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });

    toggle->SetIsOn(false); // already off
    EXPECT_TRUE(changes.empty());
    engine::Input::InjectClick({25, 25});
    engine.RunFrame();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->activeSelf());
    // The click has already turned it on, so this adds no second entry.
    toggle->SetIsOn(true);
    EXPECT_EQ(changes, std::vector<bool>{true});
    toggle->SetIsOn(false);
    EXPECT_FALSE(check->activeSelf());
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(check->activeSelf());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // The toggle is on at this point: a click that got through would turn it off and add a third
    // entry.
    toggle->interactable = false;
    engine::Input::InjectClick({25, 25});
    engine.RunFrame();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes.size(), 2u);
}
