// Buyer indicators: the category badge's substring rule and its table order, a buyer's badges and
// portrait from its configuration, the failures the configuration lookups raise, the portrait lookups,
// and the map group refreshed by the game scene when the room's buyers change.
#include "game/destinations/BuyerGroupMapIndicator.h"

#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/SceneManager.h"
#include "game/destinations/BuyerCharactersConfig.h"
#include "game/destinations/BuyerMapIndicator.h"
#include "game/destinations/BuyerMapIndicatorCategoryBadge.h"
#include "game/match/GameController.h"
#include "game/profile/ArtworkReference.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"

#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

constexpr const char* Config = R"({
  "buyers": {
    "kid": {"name": "Rich Kid", "asset": "buyer_kid", "bonus": 15, "categories": ["toys", "toys", "electronics"]},
    "duchess": {"name": "The Duchess", "asset": "buyer_duchess", "bonus": 60, "categories": ["jewelry", "antiques"]},
    "ghost": {"name": "Ghost", "asset": "nobody", "bonus": 1, "categories": ["toys"]},
    "greedy": {"name": "Greedy", "asset": "buyer_kid", "bonus": 1, "categories": ["toys", "toys", "toys", "toys"]}
  }
})";

class BuyerIndicatorTest : public GameTestEngine {
protected:
    BuyerIndicatorTest() {
        roomRef.room = &room;
        roomRef.ServerGameConfig = Scripts::Networking::ServerGameConfig(Config);
        artwork.icons = {{"toys", "Categories/icon_toys"},
                         {"electronics", "Categories/icon_electronics"},
                         {"jewelry", "Categories/icon_jewelry"},
                         {"antiques", "Categories/icon_antiques"}};
        characters.characters = {{"buyer_kid", "Buyers/buyer_kid", "Buyers/buyer_kid_portrait"},
                                 {"buyer_duchess", "Buyers/buyer_duchess", "Buyers/buyer_duchess_portrait"},
                                 {"buyer_kid", "Buyers/other", "Buyers/other_portrait"}};
    }

    BuyerMapIndicatorCategoryBadge* MakeBadge(engine::GameObject* parent, const ArtworkReference* table) {
        auto* badge = parent->AddChild("Badge")->AddComponent<BuyerMapIndicatorCategoryBadge>();
        badge->artworkReference = const_cast<ArtworkReference*>(table);
        badge->categoryIndicator = badge->gameObject()->AddComponent<engine::Image>();
        return badge;
    }

    BuyerMapIndicator* MakeIndicator(int badges, bool withPortrait = true) {
        engine::GameObject* object = engine::GameObject::Create("Indicator");
        auto* indicator = object->AddComponent<BuyerMapIndicator>();
        indicator->roomReference = &roomRef;
        if (withPortrait) {
            indicator->buyerCharactersConfig = &characters;
            indicator->portrait = object->AddChild("Portrait")->AddComponent<engine::Image>();
        }
        for (int i = 0; i < badges; ++i) {
            indicator->categoryBadges.push_back(MakeBadge(object, &artwork));
        }
        return indicator;
    }

    static std::vector<std::string> Badges(const BuyerMapIndicator& indicator) {
        std::vector<std::string> paths;
        for (const auto* badge : indicator.categoryBadges) {
            paths.push_back(badge->categoryIndicator->sprite.path);
        }
        return paths;
    }

    ScriptedRoom room;
    Scripts::Networking::RoomReference roomRef;
    ArtworkReference artwork;
    BuyerCharactersConfig characters;
    GameAssets assets; // outlives the scene's objects (the engine goes first)
};

TEST_F(BuyerIndicatorTest, BadgeTakesTheLastIconKeyFoundInTheCategory) {
    const std::string a = "Categories/icon_toys", ab = "Categories/icon_jewelry", start = "Cells/cell_empty";
    struct Case {
        std::vector<std::pair<std::string, std::string>> icons;
        std::string category;
        std::string shown; // the badge's picture after SetCategory, from `start`
    };
    const Case cases[] = {
        {{{"A", a}, {"AB", ab}}, "AB", ab},
        {{{"AB", ab}, {"A", a}}, "AB", a}, // A also occurs in AB and comes later
        {{{"A", a}, {"AB", ab}}, "xAx", a},
        {{{"A", a}}, "a", start}, // case-sensitive
        {{{"A", a}}, "B", start}, // no key: unchanged
        {{{"A", a}}, "", start},  // the empty category too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        ArtworkReference table;
        for (const auto& [key, sprite] : c.icons) {
            table.icons.Set(key, sprite);
        }
        engine::GameObject* holder = engine::GameObject::Create("Holder");
        BuyerMapIndicatorCategoryBadge* badge = MakeBadge(holder, &table);
        badge->categoryIndicator->sprite.path = start;
        badge->SetCategory(c.category);
        EXPECT_EQ(badge->categoryIndicator->sprite.path, c.shown);
        engine::Destroy(holder);
        engine->RunFrame();
    }
}

TEST_F(BuyerIndicatorTest, BuyerShowsABadgePerWantedCategoryAndItsPortrait) {
    BuyerMapIndicator* indicator = MakeIndicator(3);
    indicator->SetBuyerProfile("kid");
    EXPECT_EQ(Badges(*indicator), (std::vector<std::string>{"Categories/icon_toys", "Categories/icon_toys",
                                                            "Categories/icon_electronics"}));
    // Two characters named buyer_kid: the first one's portrait.
    EXPECT_EQ(indicator->portrait->sprite.path, "Buyers/buyer_kid_portrait");

    // Fewer wanted categories than badges: the third badge keeps what it showed.
    indicator->SetBuyerProfile("duchess");
    EXPECT_EQ(Badges(*indicator),
              (std::vector<std::string>{"Categories/icon_jewelry", "Categories/icon_antiques",
                                        "Categories/icon_electronics"}));
    EXPECT_EQ(indicator->portrait->sprite.path, "Buyers/buyer_duchess_portrait");
}

TEST_F(BuyerIndicatorTest, FailuresOfTheConfigurationLookups) {
    BuyerMapIndicator* indicator = MakeIndicator(3);
    indicator->SetBuyerProfile("kid");
    // An unknown buyer fails before any badge changes.
    EXPECT_THROW(indicator->SetBuyerProfile("nobody"), std::out_of_range);
    EXPECT_EQ(Badges(*indicator)[2], "Categories/icon_electronics");
    // More wanted categories than badges: the three badges change, then the fourth is missing.
    indicator->SetBuyerProfile("duchess");
    EXPECT_THROW(indicator->SetBuyerProfile("greedy"), std::out_of_range);
    EXPECT_EQ(Badges(*indicator), std::vector<std::string>(3, "Categories/icon_toys"));
    // A buyer without a character: logged, and the portrait shows no picture.
    log.Clear();
    indicator->SetBuyerProfile("ghost");
    EXPECT_TRUE(indicator->portrait->sprite.empty());
    EXPECT_EQ(ErrorCount("Could not find portrait sprite for nobody"), 1) << ErrorText();
    EXPECT_TRUE(characters.GetSpriteByAssetName("nobody").empty());
    EXPECT_EQ(ErrorCount("Could not find sprite for nobody"), 1) << ErrorText();
    EXPECT_EQ(characters.GetSpriteByAssetName("buyer_kid").path, "Buyers/buyer_kid");

    // Without a portrait image or a characters asset only the badges change.
    BuyerMapIndicator* bare = MakeIndicator(3, false);
    bare->SetBuyerProfile("kid");
    EXPECT_EQ(Badges(*bare)[0], "Categories/icon_toys");
}

// The real scene: its group shows the buyers of the room's slots when they change, and after the turn
// change; the badges and portraits come from the game's own art tables.
TEST_F(BuyerIndicatorTest, TheMapShowsTheOfferedBuyers) {
    assets.roomReference.room = &room;
    assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(Config);
    engine::SceneManager::Register("GameScene", [&] { BuildGameScene(assets); });
    engine::SceneManager::LoadScene("GameScene");
    engine->RunFrame();
    auto* group = engine::FindObjectOfType<BuyerGroupMapIndicator>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->BuyerMapIndicators.size(), 3u);
    EXPECT_EQ(engine::FindObjectOfType<GameController>()->buyerGroupMapIndicator, group);

    room.Patch([&] {
        room.SetMapEntry("matchState.buyersState.buyers", "0", "duchess");
        room.SetMapEntry("matchState.buyersState.buyers", "1", "kid");
        room.SetMapEntry("matchState.buyersState.buyers", "2", "ghost");
    });
    // The controller listens once the match is loaded.
    assets.enterLoadingState.Raise();
    room.SetMapEntry("matchState.buyersState.buyers", "2", "kid");
    EXPECT_EQ(group->BuyerMapIndicators[0]->portrait->sprite.path, "Buyers/buyer_duchess_portrait");
    EXPECT_EQ(Badges(*group->BuyerMapIndicators[0])[1], "Categories/icon_antiques");
    EXPECT_EQ(group->BuyerMapIndicators[1]->portrait->sprite.path, "Buyers/buyer_kid_portrait");
    EXPECT_EQ(Badges(*group->BuyerMapIndicators[2]),
              (std::vector<std::string>{"Categories/icon_toys", "Categories/icon_toys",
                                        "Categories/icon_electronics"}));
}

} // namespace
} // namespace Korvadel::Testing
