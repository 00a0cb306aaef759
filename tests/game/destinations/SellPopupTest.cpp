// The sell popup in the real game scene against a scripted room: the buyers and their offers, the
// automatic choice of the best items, swapping items by clicking cells and slots (with their sounds),
// the running total and the analytics figures, the sale and the close with their commands, the close
// when the phase moves on, the log line when the server does not settle what the popup showed, and
// autoplay's choice at the buyers.
#include "game/destinations/BuyerPopup.h"

#include "GameSceneFixture.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/analytics/AnalyticsController.h"
#include "game/autoplay/AutoplayDriver.h"
#include "game/autoplay/SellPolicy.h"
#include "game/destinations/BuyerButton.h"
#include "game/destinations/BuyerUIButton.h"
#include "game/inventory/ItemCellButton.h"
#include "game/scenes/SoundSettings.h"
#include "platform/HeadlessBackend.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

// z, x, y are antiques (A), w a toy (B), r jewelry.
constexpr const char* Config = R"({
  "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 5},
  "items": {
    "z": {"id": "z", "price": 50, "category": "antiques", "name": "Zither", "archive": "item_vase"},
    "x": {"id": "x", "price": 30, "category": "antiques", "name": "Xylograph", "archive": "item_clock"},
    "y": {"id": "y", "price": 20.9, "category": "antiques", "name": "Yoke", "archive": "item_lamp"},
    "w": {"id": "w", "price": 15.5, "category": "toys", "name": "Whistle", "archive": "item_robot"},
    "r": {"id": "r", "price": 12.5, "category": "jewelry", "name": "Ring", "archive": "item_ring"}
  },
  "buyers": {"aab": {"bonus": 10.5, "categories": ["antiques", "antiques", "toys"], "name": "Curator", "asset": "buyer_curator"},
             "jjj": {"bonus": 0, "categories": ["jewelry", "jewelry", "jewelry"], "name": "Duchess", "asset": "buyer_duchess"},
             "baa": {"bonus": 5, "categories": ["toys", "antiques", "antiques"], "name": "Kid", "asset": "buyer_kid"},
             "cheap": {"bonus": -50, "categories": ["antiques", "antiques", "toys"], "name": "Miser", "asset": "buyer_hoarder"}},
  "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}, "jewelry": {"id": "jewelry"}}
})";

struct HeadlessBackendHolder {
    std::unique_ptr<platform::HeadlessBackend> backend = std::make_unique<platform::HeadlessBackend>(0.1);
};

class SellPopupTest : protected HeadlessBackendHolder, public GameSceneFixture {
protected:
    SellPopupTest() : GameSceneFixture(backend.get()) {
        assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(Config);
        BuildSoundPlayer(assets);
    }

    // The local player with `items` (map order as given) and `buffs`, the buyers `offered`, turn 1's
    // decision over, then the visit to the buyers: the popup opens one second into the action phase.
    BuyerPopup* Visit(const std::vector<std::pair<std::string, std::int32_t>>& items,
                      const std::map<std::string, std::int32_t>& buffs,
                      const std::vector<std::string>& offered = {"aab", "jjj", "baa"}) {
        LoadMatch({{.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1000, .buffs = buffs},
                   {.id = "p2", .name = "Bo", .clientId = "client-2", .isBot = true}},
                  offered, [&] {
                      for (const auto& [id, count] : items) {
                          room.SetMapEntry("players.p1.items", id, count);
                      }
                  });
        assets.enterPlayingState.Raise(); // the matchmaking popup leaves
        Decide(1);
        room.SetPlayerField("p1", "action", "BUYER");
        room.Set("matchState.turnState", "ACTION");
        RunSeconds(1.1);
        room.ClearSent();
        effectsFrom = backend->soundRecord().Events().size();
        return engine::FindObjectOfType<BuyerPopup>();
    }

    // The ids in the slots, "-" for an empty one.
    static std::vector<std::string> Slots(const BuyerPopup& popup) {
        std::vector<std::string> ids;
        for (const BuyerUIButton* slot : popup.buyerUiButtons) {
            ids.push_back(slot->selectedItem < 0
                              ? "-"
                              : popup.itemCells[static_cast<std::size_t>(slot->selectedItem)]->itemId);
        }
        return ids;
    }
    // The cell showing `id` (the first one).
    static ItemCellButton* Cell(const BuyerPopup& popup, const std::string& id) {
        for (ItemCellButton* cell : popup.itemCells) {
            if (cell->itemId == id) {
                return cell;
            }
        }
        return nullptr;
    }
    // The sound keys played since the popup opened (or the last call), in order.
    std::vector<std::string> Effects() {
        std::vector<std::string> keys;
        const auto& events = backend->soundRecord().Events();
        for (std::size_t i = effectsFrom; i < events.size(); ++i) {
            const std::string key = std::filesystem::path(events[i].file).stem().string();
            if (events[i].kind == platform::SoundEvent::Kind::Play && key != "music") {
                keys.push_back(key);
            }
        }
        effectsFrom = events.size();
        return keys;
    }

    std::size_t effectsFrom = 0;
};

TEST_F(SellPopupTest, TheBuyersShowTheirOffersAndOnlyServableOnesAreEnabled) {
    // Sorted z, x, y, w: the curator takes z, x, w (10 + 100 + 60 + 15); the kid w, z, x (5 + 15 +
    // 100 + 60); nobody holds jewelry.
    BuyerPopup* popup = Visit({{"x", 1}, {"y", 1}, {"z", 1}, {"w", 1}}, {{"antiques", 1}});
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->buyerButtons.size(), 3u);
    struct Expected {
        const char* price;
        bool enabled;
    };
    const Expected expected[] = {{"$185", true}, {"$0", false}, {"$180", true}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(popup->buyerButtons[i]->priceText->text, expected[i].price);
        EXPECT_EQ(popup->buyerButtons[i]->IsActive, expected[i].enabled);
        EXPECT_EQ(popup->buyerButtons[i]->button->interactable, expected[i].enabled);
    }
    EXPECT_FALSE(popup->noOfferFeedback->activeSelf());
    EXPECT_TRUE(popup->noBuyerSelectedText->gameObject()->activeSelf());
    EXPECT_FALSE(popup->buyerUi->activeSelf());
    EXPECT_FALSE(popup->sellButton->interactable);
    EXPECT_FALSE(popup->buyerChars[0]->sprite.empty()); // the curator's picture
    EXPECT_EQ(popup->animator->triggerHistory().front(), "Show");
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(SellPopupTest, NobodyServableShowsTheFeedbackAndClosingStillEndsTheAction) {
    BuyerPopup* popup = Visit({{"r", 1}}, {});
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->noOfferFeedback->activeSelf());
    // A click on a cell with no buyer chosen does nothing.
    Cell(*popup, "r")->OnClick();
    EXPECT_FALSE(Cell(*popup, "r")->selected);
    EXPECT_TRUE(Effects().empty());
    popup->OnClosePopupButtonPress();
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
    EXPECT_FALSE(popup->gameObject()->activeSelf());
}

TEST_F(SellPopupTest, SelectingABuyerPlacesTheBestItemsAndClicksSwapThem) {
    BuyerPopup* popup = Visit({{"z", 1}, {"x", 1}, {"w", 1}}, {{"antiques", 1}});
    ASSERT_NE(popup, nullptr);
    auto& analytics = Networking::AnalyticsController::Get();
    popup->buyerButtons[0]->OnClick();
    EXPECT_EQ(popup->animator->triggerHistory().back(), "SelectBuyer1");
    EXPECT_TRUE(popup->buyerUi->activeSelf());
    EXPECT_FALSE(popup->noBuyerSelectedText->gameObject()->activeSelf());
    EXPECT_EQ(Effects(),
              (std::vector<std::string>{"gameplay_earn_item", "gameplay_earn_item", "gameplay_earn_item"}));

    struct Step {
        const char* what;
        std::function<void()> press;
        std::vector<std::string> slots;
        const char* total;
        bool sellable;
        std::vector<std::string> sounds;
    };
    const std::vector<Step> steps = {
        {"chosen", [] {}, {"z", "x", "w"}, "$185", true, {}},
        {"x's cell out",
         [&] { Cell(*popup, "x")->OnClick(); },
         {"z", "-", "w"},
         "$125",
         false,
         {"gameplay_discard_item"}},
        {"x back in the free slot",
         [&] { Cell(*popup, "x")->OnClick(); },
         {"z", "x", "w"},
         "$185",
         true,
         {"gameplay_earn_item"}},
        {"z's slot clicked", [&] { popup->buyerUiButtons[0]->OnCLick(); }, {"-", "x", "w"}, "$85", false, {}},
        {"an empty slot ignores the click",
         [&] { popup->buyerUiButtons[0]->OnCLick(); },
         {"-", "x", "w"},
         "$85",
         false,
         {}},
        {"z back",
         [&] { Cell(*popup, "z")->OnClick(); },
         {"z", "x", "w"},
         "$185",
         true,
         {"gameplay_earn_item"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.press();
        EXPECT_EQ(Slots(*popup), step.slots);
        EXPECT_EQ(popup->totalValueText->text, step.total);
        EXPECT_EQ(popup->sellButton->interactable, step.sellable);
        EXPECT_EQ(Effects(), step.sounds);
        for (const char* id : {"z", "x", "w"}) {
            const bool inSlot = std::find(step.slots.begin(), step.slots.end(), id) != step.slots.end();
            EXPECT_EQ(Cell(*popup, id)->selected, inSlot) << id;
        }
    }
    EXPECT_EQ(analytics.buyerTotalValue, 185);
    EXPECT_EQ(analytics.buyerTotalValueNoBoost, 95);
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(SellPopupTest, ACellWithNoFreeSlotOfItsCategoryChangesNothing) {
    BuyerPopup* popup = Visit({{"z", 1}, {"x", 1}, {"y", 1}, {"w", 1}}, {});
    ASSERT_NE(popup, nullptr);
    popup->buyerButtons[0]->OnClick();
    Effects();
    ASSERT_EQ(Slots(*popup), (std::vector<std::string>{"z", "x", "w"}));
    Cell(*popup, "y")->OnClick(); // both antiques slots are taken
    EXPECT_EQ(Effects(), std::vector<std::string>{"button_choose_destiny"});
    EXPECT_EQ(Slots(*popup), (std::vector<std::string>{"z", "x", "w"}));
    EXPECT_FALSE(Cell(*popup, "y")->selected);
    // Another buyer starts the slots over: the kid wants a toy first.
    popup->buyerButtons[2]->OnClick();
    EXPECT_EQ(popup->animator->triggerHistory().back(), "SelectBuyer3");
    EXPECT_EQ(Slots(*popup), (std::vector<std::string>{"w", "z", "x"}));
    EXPECT_EQ(popup->totalValueText->text, "$100"); // 5 + 15 + 50 + 30
}

TEST_F(SellPopupTest, TheSaleSendsTheItemsInSlotOrderThenEndsTheAction) {
    BuyerPopup* popup = Visit({{"x", 1}, {"w", 1}, {"z", 1}}, {{"antiques", 1}});
    ASSERT_NE(popup, nullptr);
    popup->buyerButtons[0]->OnClick();
    popup->sellButton->onClick.Invoke();
    ASSERT_EQ(room.SentNames(), (std::vector<std::string>{"sell_items", "end_action"}));
    EXPECT_EQ(room.Sent()[0].payload,
              nlohmann::json({{"command", "sell_items"},
                              {"commandIndex", 0},
                              {"args", {{"buyerId", "aab"}, {"items", {"z", "x", "w"}}}}}));
    EXPECT_TRUE(room.Sent()[1].args.is_null());
    EXPECT_EQ(Networking::AnalyticsController::Get().buyerUsed, "aab");
    EXPECT_EQ(Networking::AnalyticsController::Get().buyerMoneyBefore, 1000);
    EXPECT_FALSE(popup->gameObject()->activeSelf());

    // The server settles the figure shown: logged as settled, no error.
    room.Patch([&] {
        room.SetPlayerField("p1", "money", 1185);
        room.SetMapEntry("players.p1.items", "x", 0);
        room.SetMapEntry("players.p1.items", "w", 0);
        room.SetMapEntry("players.p1.items", "z", 0);
        room.SetPlayerField("p1", "actionEnded", true);
    });
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

// A SELL or LEAVE pressed after the last moment it reaches the server before the action phase ends (19.85 s
// into its 20 s, with no round trip) sends nothing; one in time goes out.
TEST_F(SellPopupTest, APressTooLateToReachTheServerSendsNothing) {
    struct Case {
        const char* what;
        double secondsGone; // of a 20 s action phase
        bool sell;          // SELL, else LEAVE
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"sell in time", 10.0, true, {"sell_items", "end_action"}},
        {"sell too late", 19.9, true, {}},
        {"leave in time", 10.0, false, {"end_action"}},
        {"leave too late", 19.9, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuyerPopup* popup = Visit({{"x", 1}, {"w", 1}, {"z", 1}}, {{"antiques", 1}});
        ASSERT_NE(popup, nullptr);
        RunSeconds(c.secondsGone - 1.1); // the popup opened 1.1 s in
        room.ClearSent();
        if (c.sell) {
            popup->buyerButtons[0]->OnClick();
            popup->sellButton->onClick.Invoke();
        } else {
            popup->OnClosePopupButtonPress();
        }
        EXPECT_EQ(room.SentNames(), c.sent);
        EXPECT_FALSE(popup->gameObject()->activeSelf());
        engine::SceneManager::LoadScene("LobbyScene");
        engine->RunFrames(2);
        room.Patch([&] {
            room.RemovePlayer("p1");
            room.RemovePlayer("p2");
            room.Set("matchState.turnState", "");
        });
    }
}

TEST_F(SellPopupTest, ASaleTheServerDidNotTakeOrSettledOtherwiseIsLogged) {
    struct Case {
        std::int32_t moneyAfter;
        const char* error;
    };
    const std::vector<Case> cases = {
        {1000, "The server did not take the sale to buyer aab ($185 shown)"},
        {1170, "The sale to buyer aab settled at $170; the popup showed $185"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        BuyerPopup* popup = Visit({{"x", 1}, {"w", 1}, {"z", 1}}, {{"antiques", 1}});
        ASSERT_NE(popup, nullptr);
        popup->buyerButtons[0]->OnClick();
        popup->OnSellButtonPress();
        room.Patch([&] {
            room.SetPlayerField("p1", "money", c.moneyAfter);
            room.SetPlayerField("p1", "actionEnded", true);
        });
        EXPECT_EQ(ErrorCount(c.error), 1) << ErrorText();
        EndMatch();
        log.Clear();
    }
}

// A sale that comes after its action ended (the server ended it as the phase ran out) is never taken,
// and the next end of an action is another turn's: its money must not be read as this sale's figure.
// When the next turn begins in the very patch that ends the action (actionEnded back to false, so its
// end is never seen on its own), the verdict is read from the money at that turn's first change.
TEST_F(SellPopupTest, TheSaleIsJudgedWithinItsOwnTurn) {
    struct Case {
        const char* name;
        bool endedBeforeThePress;
        std::int32_t moneyAtTheNextTurn;
        const char* error; // the one error; empty: logged as settled
    };
    const std::vector<Case> cases = {
        {"pressed after the action ended", true, 1000,
         "The server did not take the sale to buyer aab ($185 shown): the action had ended"},
        {"the next turn came, the sale not taken", false, 1000,
         "The server did not take the sale to buyer aab ($185 shown)"},
        {"the next turn came in the patch that settled it", false, 1185, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuyerPopup* popup = Visit({{"x", 1}, {"w", 1}, {"z", 1}}, {{"antiques", 1}});
        ASSERT_NE(popup, nullptr);
        popup->buyerButtons[0]->OnClick();
        if (c.endedBeforeThePress) {
            room.SetPlayerField("p1", "actionEnded", true);
        }
        popup->OnSellButtonPress();
        room.Patch([&] {
            room.Set("matchState.turnNumber", 2);
            room.Set("matchState.turnState", "DECISION");
            room.SetPlayerField("p1", "money", c.moneyAtTheNextTurn);
            room.SetPlayerField("p1", "actionEnded", false);
            room.SetPlayerField("p1", "action", "");
        });
        // That turn's own action then pays: nothing more is said of the sale.
        room.Patch([&] {
            room.SetPlayerField("p1", "money", 1300);
            room.SetPlayerField("p1", "actionEnded", true);
        });
        if (*c.error != 0) {
            EXPECT_EQ(ErrorCount(c.error), 1) << ErrorText();
            EXPECT_EQ(log.Errors().size(), 1u) << ErrorText();
        } else {
            EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
        }
        EndMatch();
        log.Clear();
    }
}

TEST_F(SellPopupTest, ThePopupClosesSilentlyWhenThePhaseMovesOnAndSellIsInertUntilFilled) {
    BuyerPopup* popup = Visit({{"z", 1}, {"w", 1}}, {});
    ASSERT_NE(popup, nullptr);
    popup->buyerButtons[0]->OnClick(); // one antiques slot stays empty
    EXPECT_FALSE(popup->sellButton->interactable);
    popup->OnSellButtonPress(); // a press that should not come sends nothing
    EXPECT_TRUE(room.Sent().empty());
    room.Set("matchState.turnNumber", 2);
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    room.Set("matchState.turnState", "TURN_END");
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_TRUE(room.Sent().empty());
    // Inactive, the popup no longer answers the cells.
    Effects();
    Cell(*popup, "z")->OnClick();
    EXPECT_TRUE(Cell(*popup, "z")->selected); // as it was: placed by the automatic choice
    EXPECT_TRUE(Effects().empty());
}

TEST_F(SellPopupTest, ABuyerAtPositionThreeGetsItsSlotsWithoutATrigger) {
    BuyerPopup* popup = Visit({{"z", 1}, {"x", 1}, {"w", 1}}, {}, {"jjj", "jjj", "jjj", "aab"});
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ErrorCount("no button for the buyer \"aab\" at 3"), 1) << ErrorText();
    popup->animator->ClearTriggerHistory();
    popup->SelectBuyer(3);
    EXPECT_TRUE(popup->animator->triggerHistory().empty());
    EXPECT_EQ(Slots(*popup), (std::vector<std::string>{"z", "x", "w"}));
    EXPECT_TRUE(popup->sellButton->interactable);
}

// Autoplay at the buyers, through the widgets: the best offer shown is picked, then sold when its total
// beats what the items' cells show them to be worth, else the visit ends without a sale.
TEST_F(SellPopupTest, AutoplaySellsToTheBestBuyerOnlyWhenItPaysMoreThanTheItemsWorth) {
    struct Case {
        std::vector<std::string> offered;
        std::vector<std::string> sent;
        nlohmann::json sale;
    };
    const std::vector<Case> cases = {
        // The curator pays 10 + 100 + 60 + 15 = 185 for z, x, w, worth 100 + 60 + 15.5 as the cells show.
        {{"jjj", "aab", "baa"},
         {"sell_items", "end_action"},
         {{"buyerId", "aab"}, {"items", {"z", "x", "w"}}}},
        // The miser takes 50 off the worth: no sale.
        {{"cheap", "jjj"}, {"end_action"}, nullptr},
        // Nobody can be served: the visit ends.
        {{"jjj"}, {"end_action"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.front());
        BuyerPopup* popup = Visit({{"x", 1}, {"w", 1}, {"z", 1}}, {{"antiques", 1}}, c.offered);
        ASSERT_NE(popup, nullptr);
        engine::GameObject* driver = engine::GameObject::Create("Autoplay");
        driver->AddComponent<AutoplayDriver>();
        RunSeconds(2.0);
        EXPECT_EQ(room.SentNames(), c.sent);
        if (!c.sale.is_null()) {
            EXPECT_EQ(room.Sent()[0].args, c.sale);
        }
        EXPECT_FALSE(popup->gameObject()->activeSelf());
        EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
        engine::Destroy(driver);
        EndMatch();
    }
}

// The margin is drawn from the engine's generator.
class SellPolicyTest : public GameTestEngine {};

TEST_F(SellPolicyTest, PicksTheBestOfferAndSellsOnlyAboveTheWorth) {
    EXPECT_EQ(SellPolicy::ChooseBuyer({}), -1);
    EXPECT_EQ(SellPolicy::ChooseBuyer({{0, 120}, {2, 185}, {1, 185}}), 2); // the first of the best
    SellPolicy policy;
    policy.maxMargin = 0.0f;
    EXPECT_TRUE(policy.ShouldSell(185, 175.5f));
    EXPECT_FALSE(policy.ShouldSell(175, 175.5f)); // whole parts can take a sale below the worth
    EXPECT_FALSE(policy.ShouldSell(100, 100.0f));
    policy.maxMargin = 0.1f; // whatever the draw, 10 % over the worth sells and the worth itself does not
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(policy.ShouldSell(111, 100.0f));
        EXPECT_FALSE(policy.ShouldSell(100, 100.0f));
    }
}

} // namespace
} // namespace Korvadel::Testing
