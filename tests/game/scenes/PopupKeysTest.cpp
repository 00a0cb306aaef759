// Return and Escape on the game's action popups, against the scripted room: with several buttons the
// key presses the one its builder named (the sale, the lock offer, the auction's bid controls), only
// while that button can be pressed; with one (the specialist, the gas station) either key presses it;
// each sends what a click would.
#include "GameSceneFixture.h"
#include "engine/Button.h"
#include "engine/Input.h"
#include "game/scenes/WidgetNames.h"
#include "platform/Backend.h"

#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

// Each case opens one popup, presses one key and compares the names of the messages the room
// received with the list the case expects. Open loads a player and then changes the scripted
// room's state step by step until the popup is up. The test clears the record of sent messages
// between opening and pressing, so only what the key caused is compared. It then presses the same
// key again and expects an unchanged record, so a popup that has been answered must not answer
// twice.
enum class Opened { Sale, LockOffer, Auction, Specialist, GasStation };

// An empty sent list means that the key must send nothing; a null gone skips the check for
// closing.
struct Case {
    const char* name;
    Opened opened;
    bool pickBuyer; // the player picked the first buyer before the key
    int key;
    // Compared as a whole list in sending order, so an extra, missing or swapped message fails the
    // case.
    std::vector<std::string> sent;
    const char* gone; // the popup or controls the key closed, or nullptr when they stay
};

class PopupKeysTest : public GameSceneFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Runs the scene for 0.3 s after injecting the key, so the frames that react to it have passed
    // before the caller looks at what was sent.
    void Press(int key) {
        platform::InputEvent event;
        event.kind = platform::InputEvent::Kind::KeyDown;
        event.key = key;
        engine::Input::Inject(event);
        RunSeconds(0.3);
    }

    // The match under way (the matchmaking popup gone), then the popup of the case open.
    void Open(Opened opened) {
        // Each case passes its own player because the popups need different holdings: items to
        // sell, a lock token, or money to bid.
        const auto load = [this](ScriptedRoom::Player local) {
            Load(std::move(local));
            assets.enterPlayingState.Raise();
            RunSeconds(1.5);
        };
        switch (opened) {
        case Opened::Sale:
            load({.money = 500, .gas = 10, .items = {{"robot", 1}, {"vase", 1}}});
            Decide(1);
            // The action is set before the turn state, so p1's choice is already in the room when
            // ACTION arrives.
            room.SetPlayerField("p1", "action", "BUYER");
            room.Set("matchState.turnState", "ACTION");
            RunSeconds(1.6);
            ASSERT_NE(Active(WidgetNames::SellPopup), nullptr);
            break;
        case Opened::LockOffer:
            load({.money = 500, .gas = 10, .lockTokens = 1});
            Decide(1);
            // Both players choose the same destination, which gives the lock something to settle
            // between them.
            room.Patch([&] {
                room.SetPlayerField("p1", "action", "BUYER");
                room.SetPlayerField("p2", "action", "BUYER");
            });
            room.Set("matchState.turnState", "LOCK");
            // The order puts p1 at index 0 and lockingIndex is 0, so it is p1's turn to answer the
            // offer.
            room.Patch([&] {
                room.SetMapEntry("matchState.lockStates.1:BUYER.playerOrder", "0", "p1");
                room.SetMapEntry("matchState.lockStates.1:BUYER.playerOrder", "1", "p2");
                room.Set("matchState.lockStates.1:BUYER.lockingIndex", 0);
            });
            RunSeconds(0.5);
            ASSERT_NE(Active(WidgetNames::LockOfferPopup), nullptr);
            break;
        case Opened::Specialist:
        case Opened::GasStation:
            load({.money = 500, .gas = 4, .items = {{"vase", 1}}});
            Decide(1);
            // The visit's result goes in together with the action and ahead of ACTION, so the
            // popup opens on complete data. At the gas station p1 goes from the loaded 4 gas to
            // 10.
            room.Patch([&] {
                if (opened == Opened::Specialist) {
                    room.SetPlayerField("p1", "action", "SPECIALIST");
                    room.SetPlayerField("p1", "lastSpecialistBuff", "antiques");
                    room.SetMapEntry("players.p1.buffs", "antiques", 1);
                } else {
                    room.SetPlayerField("p1", "action", "GAS_STATION");
                    room.SetPlayerField("p1", "gas", 10);
                }
            });
            room.Set("matchState.turnState", "ACTION");
            RunSeconds(1.6);
            // A failed ASSERT only returns from Open; the caller has to notice it and stop the
            // test.
            ASSERT_NE(Active(opened == Opened::Specialist ? WidgetNames::SpecialistPopup
                                                          : WidgetNames::GasStationPopup),
                      nullptr);
            break;
        case Opened::Auction:
            load({.money = 500, .gas = 10});
            Decide(3); // an auction turn
            room.Patch([&] {
                room.SetPlayerField("p1", "action", "AUCTION");
                room.SetPlayerField("p2", "action", "AUCTION");
                room.SetMapEntry("matchState.auction.items", "0", "vase");
                room.SetMapEntry("matchState.auction.items", "1", "clock");
                // The minimum bid of 100 is within p1's 500 money, so a bid can be afforded when
                // Return is pressed.
                room.Set("matchState.auction.minimumBid", 100);
                room.Set("matchState.auction.duration", 10000);
            });
            room.Set("matchState.turnState", "ACTION");
            RunSeconds(1.6);
            ASSERT_NE(Active(WidgetNames::AuctionSliderGroup), nullptr);
            break;
        }
    }
};

TEST_P(PopupKeysTest, ReturnAndEscapePressTheNamedButtonOfThePopupOnTop) {
    const Case& c = GetParam();
    // Without this wrapper a popup that failed to open would not stop the test, and the key would
    // be pressed on the wrong screen.
    ASSERT_NO_FATAL_FAILURE(Open(c.opened));
    if (c.pickBuyer) {
        // Buyer widgets are named by a prefix plus an index, so "0" finds the first one.
        engine::GameObject* buyer = Active(std::string(WidgetNames::SellBuyer) + "0");
        ASSERT_NE(buyer, nullptr);
        buyer->GetComponent<engine::Button>()->onClick.Invoke();
        RunSeconds(0.3);
    }
    // Drops whatever was sent while opening the popup and picking the buyer.
    room.ClearSent();
    Press(c.key);
    EXPECT_EQ(room.SentNames(), c.sent);
    // Closing gets 0.5 s on top of the 0.3 s in Press before the widget must be gone.
    if (c.gone != nullptr) {
        RunSeconds(0.5);
        EXPECT_EQ(Active(c.gone), nullptr);
    }
    Press(c.key); // once answered, nothing more goes out
    EXPECT_EQ(room.SentNames(), c.sent);
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

// The first two rows differ in whether a buyer is picked: without one Return sends nothing, with
// one it sends sell_items and then end_action. Escape needs no buyer and sends end_action alone.
const Case Cases[] = {
    {"SaleReturnWithNoBuyerPicked", Opened::Sale, false, platform::KeyEnter, {}, nullptr},
    {"SaleReturnSells",
     Opened::Sale,
     true,
     platform::KeyEnter,
     {"sell_items", "end_action"},
     WidgetNames::SellPopup},
    {"SaleEscapeLeaves", Opened::Sale, false, platform::KeyEscape, {"end_action"}, WidgetNames::SellPopup},
    {"LockOfferReturnLocks",
     Opened::LockOffer,
     false,
     platform::KeyEnter,
     {"lock"},
     WidgetNames::LockOfferPopup},
    {"LockOfferEscapePasses",
     Opened::LockOffer,
     false,
     platform::KeyEscape,
     {"no_lock"},
     WidgetNames::LockOfferPopup},
    {"AuctionReturnBids",
     Opened::Auction,
     false,
     platform::KeyEnter,
     {"bid"},
     WidgetNames::AuctionSliderGroup},
    {"AuctionEscapePasses",
     Opened::Auction,
     false,
     platform::KeyEscape,
     {"pass_auction"},
     WidgetNames::AuctionSliderGroup},
    // One button: either key presses it.
    {"SpecialistReturnConfirms",
     Opened::Specialist,
     false,
     platform::KeyEnter,
     {"end_action"},
     WidgetNames::SpecialistPopup},
    {"GasStationEscapeConfirms",
     Opened::GasStation,
     false,
     platform::KeyEscape,
     {"end_action"},
     WidgetNames::GasStationPopup},
};

INSTANTIATE_TEST_SUITE_P(Keys, PopupKeysTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // GoogleTest accepts only unique names of letters, digits and
                             // underscores here, so a new case's name has to keep to that.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace Korvadel::Testing
