// The local player's bottom HUD in the real game scene: the drawer's tab opens and closes it (and does
// nothing while it is locked), the category counters and the item-limit line follow the item map at
// once, also over the limit, and the drawer's cells are redrawn at each decision phase.
#include "game/inventory/HudInventory.h"
#include "GameSceneFixture.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/auction/AuctionSliderGroup.h"
#include "game/inventory/HudInventoryCategory.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/players/LocalPlayerController.h"
#include "game/scenes/WidgetNames.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

class HudInventoryTest : public GameSceneFixture {
protected:
    static LocalPlayerController* Local() { return engine::FindObjectOfType<LocalPlayerController>(); }
    static engine::GameObject* Drawer() { return Local()->gameObject()->Find("Drawer"); }
    static void PressTab() {
        Local()
            ->gameObject()
            ->Find(WidgetNames::InventoryTab)
            ->GetComponent<engine::Button>()
            ->onClick.Invoke();
    }
    static HudInventory* Hud() { return Drawer()->GetComponent<HudInventory>(); }
    static std::vector<std::string> Counters() {
        std::vector<std::string> shown;
        for (HudInventoryCategory* counter : Hud()->CardsCategoryList) {
            shown.push_back(counter->badge->sprite.path + " " + counter->quantityText->text);
        }
        return shown;
    }
    static std::vector<std::string> Cells() {
        std::vector<std::string> ids;
        for (ItemCellButton* cell : Local()->GetInventory()->Items) {
            ids.push_back(cell->active ? cell->itemId : "-");
        }
        return ids;
    }
    // The drawer's part of the HUD animator's record: the triggers set since the last call.
    std::vector<std::string> Triggers() {
        std::vector<std::string> fired = Local()->animator->triggerHistory();
        Local()->animator->ClearTriggerHistory();
        return fired;
    }
};

TEST_F(HudInventoryTest, TheTabOpensAndClosesTheDrawerUnlessItIsLocked) {
    Load({.name = "Ana", .money = 100, .gas = 10});
    Decide(1);
    LocalPlayerController* local = Local();
    Triggers();
    struct Step {
        const char* what;
        bool lock;
        bool openAfter;
        std::vector<std::string> fired;
    };
    const std::vector<Step> steps = {
        {"open", false, true, {"Show_Inventory"}},
        {"close: back to the figure's pose", false, false, {"Set_Default"}},
        {"locked while closed", true, false, {}},
        {"open again", false, true, {"Show_Inventory"}},
        {"locked while open", true, true, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        local->isInventoryLocked = step.lock;
        PressTab();
        engine->RunFrames(3);
        EXPECT_EQ(local->isInventoryOpen, step.openAfter);
        EXPECT_EQ(Drawer()->activeSelf(), step.openAfter);
        EXPECT_EQ(Triggers(), step.fired);
    }
    local->isInventoryLocked = false;
    local->OpenInventory(); // already open
    EXPECT_EQ(Triggers(), std::vector<std::string>{});

    // The figure's poses move on with the phases and leave an open drawer open.
    room.Patch([&] {
        room.SetPlayerField("p1", "action", "DUMPSTER");
        room.SetMapEntry("players.p1.items", "vase", 1);
        room.SetPlayerField("p1", "lastDumpsterItem", "vase");
    });
    room.Set("matchState.turnState", "LOCK");
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(1.2);
    EXPECT_TRUE(local->isInventoryOpen);
    EXPECT_TRUE(Drawer()->activeSelf());
    // The dumpster's popup locks it; the next turn change unlocks it and the tab closes it.
    EXPECT_TRUE(local->isInventoryLocked);
    PressTab();
    EXPECT_TRUE(local->isInventoryOpen);
    Decide(2);
    EXPECT_FALSE(local->isInventoryLocked);
    PressTab();
    engine->RunFrames(3);
    EXPECT_FALSE(Drawer()->activeSelf());
    // The bid sliders are there for the auction screen, hidden until it asks for them.
    ASSERT_NE(local->GetAuctionSliderGroup(), nullptr);
    EXPECT_FALSE(local->GetAuctionSliderGroup()->gameObject()->activeSelf());
    local->OpenBidSlider();
    engine->RunFrames(1);
    EXPECT_TRUE(local->GetAuctionSliderGroup()->gameObject()->activeSelf());
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(HudInventoryTest, TheCountersAndTheLimitLineFollowTheItemsAlsoOverTheLimit) {
    Load({.name = "Ana", .money = 100, .gas = 10});
    Decide(1);
    PressTab();
    engine->RunFrames(1);
    ASSERT_TRUE(Drawer()->activeSelf());
    EXPECT_EQ(Hud()->totalItemDisplay->text, "ITEMS 0/8");
    const std::string a = "Categories/icon_antiques ";
    const std::string e = "Categories/icon_electronics ";
    const std::string j = "Categories/icon_jewelry ";
    const std::string t = "Categories/icon_toys ";
    EXPECT_EQ(Counters(), (std::vector<std::string>{a + "0", e + "0", j + "0", t + "0"}));

    struct Case {
        const char* what;
        std::map<std::string, std::int32_t> items; // held after the change
        const char* line;
        std::vector<std::string> counters; // in configuration order
        std::vector<std::string> cells;    // after the next decision phase: map order (the order added)
    };
    const std::vector<Case> cases = {
        {"two of one category, one of another",
         {{"vase", 2}, {"robot", 1}},
         "ITEMS 3/8",
         {a + "2", e + "0", j + "0", t + "1"},
         {"robot", "vase", "vase", "-", "-", "-", "-", "-"}},
        {"exactly the limit",
         {{"vase", 2}, {"robot", 3}, {"ring", 1}, {"radio", 2}},
         "ITEMS 8/8",
         {a + "2", e + "2", j + "1", t + "3"},
         {"robot", "robot", "robot", "vase", "vase", "radio", "radio", "ring"}},
        // One cell per place in the bag: what is over the limit (until the discard) is not shown.
        {"one over",
         {{"vase", 2}, {"robot", 3}, {"ring", 1}, {"radio", 2}, {"clock", 1}},
         "ITEMS 9/8",
         {a + "3", e + "2", j + "1", t + "3"},
         {"robot", "robot", "robot", "vase", "vase", "radio", "radio", "ring"}},
        {"three over",
         {{"vase", 2}, {"robot", 5}, {"ring", 1}, {"radio", 2}, {"clock", 1}},
         "ITEMS 11/8",
         {a + "3", e + "2", j + "1", t + "5"},
         {"robot", "robot", "robot", "robot", "robot", "vase", "vase", "radio"}},
    };
    int turn = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        room.Patch([&] {
            for (const auto& [id, held] : c.items) {
                room.SetMapEntry("players.p1.items", id, held);
            }
        });
        // At once, from the map's own notifications.
        EXPECT_EQ(Hud()->totalItemDisplay->text, c.line);
        EXPECT_EQ(Counters(), c.counters);
        EXPECT_EQ(Hud()->CountItems(), std::stoi(std::string(c.line).substr(6)));
        Decide(++turn);
        EXPECT_EQ(Cells(), c.cells);
    }
    // A counter takes its category's colour.
    HudInventoryCategory* toys = Hud()->CardsCategoryList[3];
    EXPECT_EQ(Rgba(toys->background->color), Rgba(assets.artworkReference.iconColors.at("toys")));
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(HudInventoryTest, CellsFilledUnderTheClosedDrawerKeepTheirOwnLook) {
    // Filled at the decision phase before the drawer was ever opened (before the cells' first
    // activation): an unbuffed price keeps the cell's ink colour, the name its own size.
    Load({.name = "Ana", .money = 100, .gas = 10, .items = {{"robot", 1}}});
    Decide(1);
    PressTab();
    engine->RunFrames(1);
    ItemCellButton* cell = Local()->GetInventory()->Items[0];
    ASSERT_EQ(cell->itemId, "robot");
    EXPECT_EQ(cell->valueIndicator->text, "$7.50");
    EXPECT_EQ(Rgba(cell->valueIndicator->color), "45,42,62,255");
    EXPECT_LE(cell->itemNameIndicator->fontSize, 13.0f);
}

TEST_F(HudInventoryTest, AnItemTheConfigurationLacksStopsTheRedrawWithAnError) {
    Load({.name = "Ana", .money = 100, .gas = 10, .items = {{"vase", 1}}});
    Decide(1);
    PressTab();
    engine->RunFrames(1);
    ASSERT_EQ(Hud()->totalItemDisplay->text, "ITEMS 1/8");
    room.SetMapEntry("players.p1.items", "unknown_thing", 1);
    EXPECT_EQ(Hud()->totalItemDisplay->text, "ITEMS 1/8"); // not refreshed
    EXPECT_GE(ErrorCount("unknown_thing"), 1) << ErrorText();
    // The drawer still closes.
    PressTab();
    engine->RunFrames(2);
    EXPECT_FALSE(Drawer()->activeSelf());
}

} // namespace
} // namespace Korvadel::Testing
