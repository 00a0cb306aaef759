// The specialist in the real game scene: the popup lists the player's items of the buffed category at
// their raised prices (or shows the empty-handed panel), ends the action with "end_action", hides once
// whatever comes first, and never leaves the player behind a broken popup; the map badge follows the
// specialist's category at the load and after each turn change.
#include "game/destinations/SpecialistPopup.h"
#include "GameSceneFixture.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/destinations/SpecialistIndicator.h"
#include "game/inventory/ItemCellButton.h"
#include "game/scenes/WidgetNames.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

// Plays the server by writing room fields, then reads back the popup's widgets, its animator's
// trigger history and the messages the client sent. The popup tests load the scene, reach a
// decision phase with Decide and call Visit, which sets the buff, starts the action phase and
// returns the popup. From there a confirmation or the end of the phase has to remove it, and time
// must run before its absence can be checked. The badge test needs no visit: it changes the
// specialist in the room and watches the icon over time.
class SpecialistTest : public GameSceneFixture {
protected:
    // The visit: the server's buff, then the action phase; the popup opens a second later.
    SpecialistPopup* Visit(const std::string& category, std::int32_t buffs) {
        // These fields are set before the phase changes, so the popup finds the action, the
        // category and the buff in place when it opens.
        room.Patch([&] {
            room.SetPlayerField("p1", "action", "SPECIALIST");
            room.SetPlayerField("p1", "lastSpecialistBuff", category);
            // A count of 0 writes no entry, which is how a test gets a buff the server did not
            // record. It does not clear an earlier entry either, so a caller that reuses the room
            // has to zero it.
            if (buffs > 0) {
                room.SetMapEntry("players.p1.buffs", category, buffs);
            }
        });
        room.Set("matchState.turnState", "ACTION");
        // Leaves 0.2 seconds of margin over the popup's delay. The result is null if no popup
        // opened, so callers assert on it before use.
        RunSeconds(1.2);
        return engine::FindObjectOfType<SpecialistPopup>();
    }
    // Folds id, price and colour into one string per cell, such as "clock $65 green", so a single
    // vector comparison also checks the order and the number of cells. Two vases give two equal
    // entries.
    static std::vector<std::string> Listed(const SpecialistPopup& popup) {
        std::vector<std::string> shown;
        for (ItemCellButton* cell : popup.itemGroup->GetComponentsInChildren<ItemCellButton>()) {
            shown.push_back(cell->itemId + " " + cell->valueIndicator->text +
                            (Rgba(cell->valueIndicator->color) == Rgba(ItemCellButton::BuffedPriceColour)
                                 ? " green"
                                 : ""));
        }
        return shown;
    }
    static long Count(const std::vector<std::string>& names, const std::string& name) {
        return std::count(names.begin(), names.end(), name);
    }
};

TEST_F(SpecialistTest, ThePopupListsTheItemsOfTheBuffedCategoryAtTheirRaisedPrices) {
    struct Case {
        const char* category;
        std::int32_t buffs; // the player's buffs of the category after the visit
        std::map<std::string, std::int32_t> items;
        std::vector<std::string> listed; // id, price, colour; empty: the no-items panel
        const char* multiplier;          // as the shown panel writes it
    };
    const std::vector<Case> cases = {
        {"antiques",
         1,
         {{"clock", 1}, {"robot", 1}, {"vase", 2}},
         {"clock $65 green", "vase $80 green", "vase $80 green"},
         "2"},
        {"antiques",
         2,
         {{"clock", 1}, {"robot", 1}, {"vase", 2}},
         {"clock $97.50 green", "vase $120 green", "vase $120 green"},
         "3"},
        {"toys", 1, {{"clock", 1}, {"robot", 1}, {"vase", 2}}, {"robot $15 green"}, "2"},
        {"jewelry", 1, {{"clock", 1}, {"robot", 1}, {"vase", 2}}, {}, "X 2"},
    };
    Load({.name = "Ana", .money = 100, .gas = 10, .items = {{"clock", 1}, {"robot", 1}, {"vase", 2}}});
    int turn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " x" + std::to_string(c.buffs + 1));
        Decide(++turn);
        SpecialistPopup* popup = Visit(c.category, c.buffs);
        ASSERT_NE(popup, nullptr);
        engine::GameObject* root = popup->gameObject();
        EXPECT_EQ(Listed(*popup), c.listed);
        const bool holds = !c.listed.empty();
        EXPECT_EQ(root->Find("Panel/Items")->activeSelf(), holds);
        EXPECT_EQ(root->Find("Panel/NoItems")->activeSelf(), !holds);
        EXPECT_EQ((holds ? popup->haveItemBonusText : popup->noItemBonusText)->text, c.multiplier);
        const std::string icon = "Categories/icon_" + std::string(c.category);
        EXPECT_EQ(popup->specialistCategoryBadge->sprite.path, icon);
        if (!holds) {
            EXPECT_EQ(popup->noItemBadge->sprite.path, icon);
            EXPECT_EQ(Rgba(popup->noItemBackground->color),
                      Rgba(assets.artworkReference.iconColors.at(c.category)));
        }
        EXPECT_EQ(popup->animator->triggerHistory(), (std::vector<std::string>{"Show", "ItemsCategory"}));

        root->Find(std::string("Panel/") + WidgetNames::SpecialistConfirmButton)
            ->GetComponent<engine::Button>()
            ->onClick.Invoke();
        EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
        EXPECT_TRUE(room.Sent()[0].args.is_null());
        room.SetPlayerField("p1", "actionEnded", true);
        RunSeconds(0.6);
        EXPECT_EQ(engine::FindObjectOfType<SpecialistPopup>(), nullptr);
        room.Patch([&] {
            room.SetPlayerField("p1", "actionEnded", false);
            room.SetMapEntry("players.p1.buffs", c.category, 0); // the next case starts unbuffed
        });
    }
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(SpecialistTest, ItHidesOnceWhicheverOfConfirmationAndPhaseEndComesFirst) {
    struct Case {
        bool confirm;
        std::vector<std::string> sent;
    };
    for (const Case& c : std::vector<Case>{{true, {"end_action"}}, {false, {}}}) {
        SCOPED_TRACE(c.confirm ? "confirmed, then the phase ends" : "the phase ends first");
        Load({.name = "Ana", .money = 100, .gas = 10, .items = {{"vase", 1}}});
        Decide(1);
        SpecialistPopup* popup = Visit("antiques", 1);
        ASSERT_NE(popup, nullptr);
        engine::Animator* animator = popup->animator;
        if (c.confirm) {
            popup->OnConfirmButton();
            popup->OnConfirmButton(); // a second press sends nothing more
        }
        room.Set("matchState.turnNumber", 2); // another field: nothing
        room.Set("matchState.turnState", "TURN_END");
        room.Set("matchState.turnState", "DECISION");
        EXPECT_EQ(Count(animator->triggerHistory(), "Exit"), 1);
        EXPECT_EQ(room.SentNames(), c.sent);
        RunSeconds(0.6);
        EXPECT_EQ(engine::FindObjectOfType<SpecialistPopup>(), nullptr);
        // A fresh scene and room for the next case.
        EndMatch();
        room.ClearSent();
    }
}

TEST_F(SpecialistTest, ABuffTheServerDidNotRecordStillLetsThePlayerConfirm) {
    Load({.name = "Ana", .money = 100, .gas = 10, .items = {{"vase", 1}}});
    Decide(1);
    SpecialistPopup* popup = Visit("antiques", 0); // no buffs entry for the category
    ASSERT_NE(popup, nullptr);
    // At least one error is asked for, not an exact number, so the lookup may be reported more
    // than once.
    EXPECT_GE(ErrorCount("no buff for the category \"antiques\""), 1) << ErrorText();
    engine::GameObject* confirm =
        popup->gameObject()->Find(std::string("Panel/") + WidgetNames::SpecialistConfirmButton);
    // Checks the whole parent chain: a button inside a hidden panel would be active itself and
    // still out of the player's reach.
    ASSERT_TRUE(confirm->activeInHierarchy());
    confirm->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
    RunSeconds(0.6);
    EXPECT_EQ(engine::FindObjectOfType<SpecialistPopup>(), nullptr);
}

TEST_F(SpecialistTest, TheMapBadgeFollowsTheSpecialistAtTheLoadAndAfterEachTurnChange) {
    // Set before the load, so the badge has to take its first category from the existing state and
    // not from a change.
    room.Set("matchState.specialist", "jewelry");
    Load({.name = "Ana", .money = 100, .gas = 10});
    auto* indicator = engine::FindObjectOfType<SpecialistIndicator>();
    ASSERT_NE(indicator, nullptr);
    engine::Image* icon =
        indicator->gameObject()->Find("SpecialistBadge/Icon")->GetComponent<engine::Image>();
    EXPECT_TRUE(indicator->badgeObject->activeSelf());
    EXPECT_EQ(icon->sprite.path, "Categories/icon_jewelry");
    Decide(1);
    room.Patch([&] {
        room.Set("matchState.specialist", "toys");
        room.Set("matchState.turnNumber", 2);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(1.0); // the turn end popup shows: the badge waits for the turn change to end
    EXPECT_EQ(icon->sprite.path, "Categories/icon_jewelry");
    // Four seconds after the change in total, by which time the new icon must be there.
    RunSeconds(3.0);
    EXPECT_EQ(icon->sprite.path, "Categories/icon_toys");
}

} // namespace
} // namespace Korvadel::Testing
