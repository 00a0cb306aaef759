// The presentation helpers: effect groups started and stopped by index, events fired by index, and the
// game's artwork tables, which must hold an icon, a colour and a cell background for every category
// of the server's catalogue (the colours those of Categories/colors.json) plus the "empty" background.
#include "game/profile/AnimationTrigger_FX.h"

#include "GameTestEngine.h"
#include "engine/GameObject.h"
#include "engine/ParticleSystem.h"
#include "engine/Resources.h"
#include "game/profile/AnimatorEventTrigger.h"
#include "game/scenes/GameArtwork.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

// Exercises three separate pieces on the test engine: particle groups switched by index, listener
// lists fired by index, and the artwork tables compared with JSON files from the source tree. The
// first two tests build a bare object, fill the component's public list and call it directly, so
// no animation clip takes part. The artwork test starts from the catalogue: the ids and asset
// names it reads there must lead through the tables to sprites that load.
class PresentationHelpersTest : public GameTestEngine {};

TEST_F(PresentationHelpersTest, EffectGroupsStartAndStopEveryChild) {
    engine::GameObject* object = engine::GameObject::Create("Animated");
    auto* fx = object->AddComponent<AnimationTrigger_FX>();
    engine::GameObject* empty = object->AddChild("Empty");
    engine::GameObject* sparks = object->AddChild("Sparks");
    std::vector<engine::ParticleSystem*> effects;
    effects.reserve(3);
    for (int i = 0; i < 3; ++i) {
        effects.push_back(
            sparks->AddChild("Effect" + std::to_string(i))->AddComponent<engine::ParticleSystem>());
    }
    // A grandchild is reached only as a sub-effect of its parent's effect.
    auto* sub = effects[0]->gameObject()->AddChild("Sub")->AddComponent<engine::ParticleSystem>();
    // Group 0 has no children, so playing and stopping it must pass without an error. Group 1
    // holds the three effects, and index 2 is the first one past the end.
    fx->FXList = {empty, sparks};

    fx->PlayFX(0);
    fx->PlayFX(1);
    for (auto* effect : effects) {
        EXPECT_TRUE(effect->isPlaying());
    }
    EXPECT_TRUE(sub->isPlaying());
    fx->StopFX(1);
    for (auto* effect : effects) {
        EXPECT_FALSE(effect->isPlaying());
    }
    EXPECT_FALSE(sub->isPlaying());
    fx->StopFX(0);
    EXPECT_TRUE(log.Errors().empty()) << ErrorText();
    // An index the clips should never use is reported, not read outside the list.
    EXPECT_THROW(fx->PlayFX(2), std::out_of_range);
}

TEST_F(PresentationHelpersTest, EventsFireByIndexInListenerOrder) {
    auto* trigger = engine::GameObject::Create("Animated")->AddComponent<AnimatorEventTrigger>();
    // Only the second event gets listeners, so index 0 covers an event nobody listens to and index
    // 2 the first one out of range.
    trigger->gameEvents.resize(2);
    std::vector<std::string> calls;
    trigger->gameEvents[1].AddListener([&] { calls.push_back("first"); });
    trigger->gameEvents[1].AddListener([&] { calls.push_back("second"); });
    trigger->TriggerEvent(0); // no listeners: nothing
    EXPECT_TRUE(calls.empty());
    trigger->TriggerEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_THROW(trigger->TriggerEvent(2), std::out_of_range);
}

TEST_F(PresentationHelpersTest, ArtworkCoversEveryCategoryOfTheCatalogue) {
    const ArtworkReference artwork = DefaultArtwork();
    // Both paths start from a directory fixed at build time, so the test does not depend on where
    // it is run from. A file that cannot be opened makes the parse below throw.
    std::ifstream catalogueFile(std::string(KORVADEL_SOURCE_DIR) + "/server/catalogue.json");
    std::ifstream coloursFile(std::string(KORVADEL_SOURCE_DIR) + "/assets/Categories/colors.json");
    const nlohmann::json catalogue = nlohmann::json::parse(catalogueFile);
    const nlohmann::json colours = nlohmann::json::parse(coloursFile);
    // With no categories the loop would check nothing and still pass.
    ASSERT_FALSE(catalogue["categories"].empty());
    for (const auto& [id, category] : catalogue["categories"].items()) {
        SCOPED_TRACE(id);
        // These three stop the test on a missing id, because the lookups with at() below rely on
        // the key being there.
        ASSERT_TRUE(artwork.icons.ContainsKey(id));
        ASSERT_TRUE(artwork.iconColors.ContainsKey(id));
        ASSERT_TRUE(artwork.iconBackgrounds.ContainsKey(id));
        EXPECT_FALSE(engine::Resources::LoadSprite(artwork.icons.at(id)).missing);
        EXPECT_FALSE(engine::Resources::LoadSprite(artwork.iconBackgrounds.at(id)).missing);
        const platform::Color colour = artwork.iconColors.at(id);
        // The file holds colours as lower-case "#rrggbb": red 28, green 38, blue 60 would be
        // "#1c263c". Alpha is not compared.
        EXPECT_EQ(fmt::format("#{:02x}{:02x}{:02x}", colour.r, colour.g, colour.b),
                  colours.at(id).get<std::string>());
    }
    EXPECT_FALSE(engine::Resources::LoadSprite(artwork.iconBackgrounds.at("empty")).missing);
    // Every category was found above, so equal sizes mean that the table has no icon for anything
    // else.
    EXPECT_EQ(artwork.icons.size(), catalogue["categories"].size());

    const BuyerCharactersConfig characters = DefaultBuyerCharacters();
    for (const auto& [id, buyer] : catalogue["buyers"].items()) {
        SCOPED_TRACE(id);
        // Buyers are looked up by the asset name inside their entry, not by their id, and need
        // both a portrait and a sprite.
        EXPECT_FALSE(characters.GetPortraitSpriteByAssetName(buyer["asset"].get<std::string>()).missing);
        EXPECT_FALSE(characters.GetSpriteByAssetName(buyer["asset"].get<std::string>()).missing);
    }
    EXPECT_TRUE(log.Errors().empty()) << ErrorText();
}

} // namespace
} // namespace Korvadel::Testing
