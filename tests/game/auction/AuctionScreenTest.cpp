// The auction screen in the real game scene against a scripted room: the bid arithmetic (the starting
// bid, the slider's bounds, money under the minimum or just over it, a lone bidder), the hidden items,
// the "bid" and "pass_auction" commands and the waiting view, and the results: a draw's next round (and
// a player out of it), a win with and without a discard, a loss, nobody bidding, the next decision phase,
// and the log line when the server did not take a bid.
#include "game/auction/AuctionScreenController.h"

#include "GameSceneFixture.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Slider.h"
#include "engine/Time.h"
#include "game/auction/AuctionSliderGroup.h"
#include "game/auction/CountdownTimer.h"
#include "game/auction/DiscardInterface.h"
#include "game/auction/PlayerBidFeedback.h"
#include "game/destinations/LocationButton.h"
#include "game/inventory/ItemCellButton.h"
#include "game/match/PhaseClock.h"
#include "game/match/PhaseDeadline.h"
#include "game/players/LocalPlayerController.h"
#include "game/scenes/WidgetNames.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

// `hidden` hidden items, an item limit of 8.
std::string Config(int hidden) {
    return R"({
  "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 5, "AUCTION_HIDDEN_ITEMS_AMOUNT": )" +
           std::to_string(hidden) + R"(},
  "auctionTurns": [1, 2, 3],
  "items": {
    "vase": {"id": "vase", "price": 40, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
    "robot": {"id": "robot", "price": 7.5, "category": "toys", "name": "Tin Robot", "archive": "item_robot"},
    "ring": {"id": "ring", "price": 12.5, "category": "jewelry", "name": "Silver Ring", "archive": "item_ring"},
    "radio": {"id": "radio", "price": 25, "category": "electronics", "name": "Transistor Radio", "archive": "item_radio"},
    "lamp": {"id": "lamp", "price": 60, "category": "antiques", "name": "Oil Lamp", "archive": "item_lamp"}
  },
  "buyers": {"b0": {"bonus": 0, "categories": ["toys"], "name": "Kid", "asset": "buyer_kid"},
             "b1": {"bonus": 0, "categories": ["antiques"], "name": "Curator", "asset": "buyer_curator"},
             "b2": {"bonus": 0, "categories": ["jewelry"], "name": "Duchess", "asset": "buyer_duchess"}},
  "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}, "jewelry": {"id": "jewelry"},
                 "electronics": {"id": "electronics"}}
})";
}

const std::vector<std::string> Lot = {"vase", "robot", "ring", "radio", "lamp"};

class AuctionTest : public GameSceneFixture {
protected:
    struct Setup {
        std::int32_t money = 1050;
        std::int32_t minimumBid = 250;
        std::vector<std::string> bidders = {"p1", "p2"}; // whose action is the auction
        std::map<std::string, std::int32_t> items{};     // the local player's before the lot
        int hidden = 2;
    };

    // The scene loaded, turn 1's decision over, the auction screen open one second into the action.
    AuctionScreenController* Open(const Setup& setup) {
        assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(Config(setup.hidden));
        LoadMatch(
            {{.id = "p1",
              .name = "Ana",
              .clientId = room.ClientId(),
              .money = setup.money,
              .items = setup.items,
              .avatar = 1},
             {.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .avatar = 2, .isBot = true},
             {.id = "p3", .name = "Cy", .clientId = "client-3", .money = 1000, .isBot = true}});
        Decide(1);
        room.Patch([&] {
            for (const std::string& id : setup.bidders) {
                room.SetPlayerField(id, "action", "AUCTION");
            }
            for (std::size_t k = 0; k < Lot.size(); ++k) {
                room.SetMapEntry("matchState.auction.items", std::to_string(k), Lot[k]);
            }
            room.Set("matchState.auction.minimumBid", setup.minimumBid);
            room.Set("matchState.auction.duration", 10000);
            // As the server prepares every auction turn.
            room.Set("matchState.auction.round", 0);
            room.Set("matchState.auction.winner", "");
            room.Set("matchState.auction.status", "OPEN");
            for (const char* id : {"p1", "p2", "p3"}) {
                room.SetMapEntry("matchState.auction.publicBids", id, 0);
            }
        });
        // The server opens the bidding, and starts the first round's timer, with the action phase.
        room.Patch([&] {
            room.Set("matchState.turnState", "ACTION");
            room.Set("matchState.auction.status", "BIDDING");
        });
        RunSeconds(1.1);
        room.ClearSent();
        return engine::FindObjectOfType<AuctionScreenController>();
    }

    static AuctionSliderGroup* Sliders() {
        return engine::FindObjectOfType<LocalPlayerController>()->GetAuctionSliderGroup();
    }
    static bool Shown(const engine::Component* component) {
        return component != nullptr && component->gameObject()->activeInHierarchy();
    }
    static int HiddenCells(const AuctionScreenController& screen) {
        return static_cast<int>(
            std::count_if(screen.auctionItems.begin(), screen.auctionItems.end(),
                          [](const ItemCellButton* cell) { return cell->hiddenCellImage->activeSelf(); }));
    }
    // The bid rows on screen: "name amount", the amount "?" while it is secret.
    static std::vector<std::string> Rows(const AuctionScreenController& screen) {
        std::vector<std::string> rows;
        for (const PlayerBidFeedback* row : screen.playerBidFeedback) {
            if (row->gameObject()->activeSelf()) {
                rows.push_back(row->playerName->text + " " +
                               (row->bidAmountGroup->activeSelf() ? row->bidAmount->text : "?"));
            }
        }
        return rows;
    }
    bool PopupGone() { return engine::FindObjectOfType<AuctionScreenController>() == nullptr; }
    static std::vector<std::string> Triggers(const AuctionScreenController& screen) {
        return screen.animator->triggerHistory();
    }
    // The server closes the round: `bids` go public, then the winner is named.
    void CloseAuction(const std::map<std::string, std::int32_t>& bids, const std::string& winner) {
        room.Patch([&] {
            for (const auto& [id, bid] : bids) {
                room.SetMapEntry("matchState.auction.publicBids", id, bid);
            }
            room.Set("matchState.auction.winner", winner);
        });
    }
};

TEST_F(AuctionTest, TheStartingBidAndTheSliderFollowTheMinimumTheStepAndTheMoney) {
    struct Case {
        const char* what;
        std::int32_t money;
        std::vector<std::string> bidders;
        std::int32_t start;  // the bid button's label, and what a bid sends
        bool canBid;         // the bid button is interactable
        bool sliderShown;    // with its two labels
        bool sliderMoves;    // interactable
        const char* minText; // when shown
        const char* maxText; //
    };
    const std::vector<Case> cases = {
        // The first bid is the minimum the popup names, not the next multiple of the step.
        {"two bidders", 1050, {"p1", "p2"}, 250, true, true, true, "$250", "$1000"},
        {"under the minimum", 200, {"p1", "p2"}, 250, false, true, false, "$250", "$250"},
        {"over the minimum, under the next step", 280, {"p1", "p2"}, 250, true, true, false, "$250", "$250"},
        {"alone", 1050, {"p1"}, 250, true, false, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AuctionScreenController* screen = Open({.money = c.money, .bidders = c.bidders});
        ASSERT_NE(screen, nullptr);
        AuctionSliderGroup* sliders = Sliders();
        EXPECT_TRUE(sliders->gameObject()->activeSelf()); // "Show_Auction_Sliders"
        EXPECT_EQ(screen->bidButton, sliders->BidButton);
        EXPECT_EQ(sliders->BidButtonText->text, "$" + std::to_string(c.start));
        EXPECT_EQ(screen->minimumBidText->text, "$250");
        EXPECT_EQ(screen->moneyIndicator->text, "$" + std::to_string(c.money));
        EXPECT_EQ(sliders->BidButton->interactable, c.canBid);
        EXPECT_EQ(Shown(sliders->BidSlider), c.sliderShown);
        EXPECT_EQ(Shown(sliders->MinBidText), c.sliderShown);
        // A lone bidder's sheet is not empty: it says why there is no slider.
        EXPECT_EQ(Shown(sliders->AloneText), !c.sliderShown);
        if (c.sliderShown) {
            EXPECT_EQ(sliders->BidSlider->interactable, c.sliderMoves);
            EXPECT_EQ(sliders->MinBidText->text, c.minText);
            EXPECT_EQ(sliders->MaxBidText->text, c.maxText);
        }
        EXPECT_TRUE(engine::FindObjectOfType<LocalPlayerController>()->isInventoryLocked);
        // The round began with the action phase, 1.1 s before the screen opened; the countdown ends at
        // the last bid that reaches the server.
        EXPECT_NEAR(screen->countdownTimer->RemainingTime(), 10.0f - 1.1f - PhaseDeadline::SendMargin, 0.11f);
        sliders->PassButton->onClick.Invoke(); // pass works whatever the money
        EXPECT_EQ(room.SentNames().front(), "pass_auction");
        EndMatch();
    }
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(AuctionTest, TheSliderRoundsUpToTheStepAndTheBidGoesOutInItsWireForm) {
    AuctionScreenController* screen = Open({});
    ASSERT_NE(screen, nullptr);
    AuctionSliderGroup* sliders = Sliders();
    const std::vector<std::pair<float, const char*>> moves = {
        {301, "$400"}, {1000, "$1000"}, {250, "$250"}, {251, "$300"}, {650, "$700"}};
    for (const auto& [value, label] : moves) {
        sliders->BidSlider->SetValue(value);
        EXPECT_EQ(sliders->BidButtonText->text, label);
    }
    sliders->BidButton->onClick.Invoke();
    ASSERT_EQ(room.SentNames(), std::vector<std::string>{"bid"});
    EXPECT_EQ(room.Sent()[0].payload,
              nlohmann::json({{"command", "bid"}, {"commandIndex", 0}, {"args", {{"value", 700}}}}));
    // The waiting view: the local bid, the other bidder's hidden; the controls leave with the pose.
    EXPECT_EQ(Rows(*screen), (std::vector<std::string>{"Ana $700", "Bo ?"}));
    EXPECT_TRUE(Shown(screen->waitingForBidsText));
    EXPECT_EQ(Triggers(*screen), (std::vector<std::string>{"Show", "Bid"}));
    RunSeconds(0.6);
    EXPECT_FALSE(sliders->gameObject()->activeSelf());
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(AuctionTest, APassAloneEndsTheActionAndAPassAmongOthersWaitsForTheResult) {
    AuctionScreenController* screen = Open({.bidders = {"p1"}});
    ASSERT_NE(screen, nullptr);
    Sliders()->PassButton->onClick.Invoke();
    EXPECT_EQ(room.SentNames(), (std::vector<std::string>{"pass_auction", "end_action"}));
    EXPECT_TRUE(room.Sent()[0].args.is_null());
    RunSeconds(0.6);
    EXPECT_TRUE(PopupGone());

    EndMatch();
    screen = Open({.bidders = {"p1", "p2", "p3"}});
    ASSERT_NE(screen, nullptr);
    Sliders()->BidSlider->SetValue(500);
    Sliders()->PassButton->onClick.Invoke();
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"pass_auction"});
    // The same waiting view as after a bid: the amount last chosen on the button.
    EXPECT_EQ(Rows(*screen), (std::vector<std::string>{"Ana $500", "Bo ?", "Cy ?"}));
    RunSeconds(3.0);
    EXPECT_FALSE(PopupGone());
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"pass_auction"});
}

// A press that would reach the server after the round's end or after the action phase's (where the server
// names the winner from the bids in hand and refuses the rest) is not sent, and says so over the place.
TEST_F(AuctionTest, ABidOrPassTooLateForTheRoundOrTheActionPhaseIsNotSent) {
    struct Case {
        const char* what;
        PhaseClock::Window closing; // the window that ends 0.1 s from now on the server
        bool pass;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"both still open: the pass goes out", PhaseClock::Window::Decision, true, true},
        {"the round about to end: no pass", PhaseClock::Window::AuctionRound, true, false},
        {"the action phase about to end: no pass", PhaseClock::Window::Action, true, false},
        {"the action phase about to end: no bid", PhaseClock::Window::Action, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AuctionScreenController* screen = Open({});
        ASSERT_NE(screen, nullptr);
        auto* clock = engine::FindObjectOfType<PhaseClock>();
        ASSERT_NE(clock, nullptr);
        clock->Begin(c.closing, engine::Time::time(), 0.1);
        (c.pass ? Sliders()->PassButton : Sliders()->BidButton)->onClick.Invoke();
        EXPECT_EQ(room.SentNames().size(), c.sent ? 1U : 0U);
        const engine::Label* floating = LocationButton::Find("AUCTION")->notEnoighGasFeedback;
        EXPECT_EQ(floating->gameObject()->activeSelf() ? floating->text : std::string(),
                  c.sent ? "" : LocationButton::TooLateText);
        EndMatch();
    }
}

TEST_F(AuctionTest, TheLastPositionsOfTheLotAreHiddenInShuffledCells) {
    for (const int hidden : {0, 2, 5}) {
        SCOPED_TRACE(hidden);
        AuctionScreenController* screen = Open({.hidden = hidden});
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(HiddenCells(*screen), hidden);
        std::vector<std::string> shown;
        for (const ItemCellButton* cell : screen->auctionItems) {
            shown.push_back(cell->itemId);
            EXPECT_FALSE(cell->valueIndicator->gameObject()->activeSelf()); // prices hidden while bidding
            // The hidden ones are the lot's last positions, wherever they landed.
            const auto position = std::find(Lot.begin(), Lot.end(), cell->itemId) - Lot.begin();
            EXPECT_EQ(cell->hiddenCellImage->activeSelf(), position >= 5 - hidden) << cell->itemId;
        }
        EXPECT_EQ(shown, Lot); // cell k holds position k; the cells themselves were shuffled
        EndMatch();
    }
}

TEST_F(AuctionTest, ADrawBringsTheBidsBackWithTheNewMinimumOnlyForTheTiedBidders) {
    struct Case {
        const char* what;
        std::int32_t localBid;
        bool biddingAgain;
    };
    for (const Case& c : {Case{"tied at the top", 400, true}, Case{"outbid by the tied two", 300, false}}) {
        SCOPED_TRACE(c.what);
        AuctionScreenController* screen = Open({.bidders = {"p1", "p2", "p3"}});
        ASSERT_NE(screen, nullptr);
        Sliders()->BidSlider->SetValue(static_cast<float>(c.localBid));
        Sliders()->BidButton->onClick.Invoke();
        // The controls are still leaving: a second press bids nothing more in this round.
        Sliders()->BidButton->onClick.Invoke();
        Sliders()->PassButton->onClick.Invoke();
        ASSERT_EQ(room.SentNames(), std::vector<std::string>{"bid"});
        RunSeconds(0.6);
        std::vector<const ItemCellButton*> order(screen->auctionItems.begin(), screen->auctionItems.end());
        const int hiddenBefore = HiddenCells(*screen);
        // The server: p2 tied at 400 (with the local player, or with p3); a new round from 500.
        room.Patch([&] {
            room.SetMapEntry("matchState.auction.publicBids", "p1", c.localBid);
            room.SetMapEntry("matchState.auction.publicBids", "p2", 400);
            room.SetMapEntry("matchState.auction.publicBids", "p3", c.biddingAgain ? 0 : 400);
            room.Set("matchState.auction.minimumBid", 500);
            room.Set("matchState.auction.duration", 5000);
            room.Set("matchState.auction.round", 1);
        });
        EXPECT_EQ(Rows(*screen), (std::vector<std::string>{"Ana $" + std::to_string(c.localBid), "Bo $400",
                                                           c.biddingAgain ? "Cy $0" : "Cy $400"}));
        EXPECT_FALSE(Shown(screen->waitingForBidsText));
        // Until the new round is set up, a press (a key, a control not gone yet) sends nothing: the old
        // amount would be under the new minimum.
        Sliders()->BidButton->onClick.Invoke();
        EXPECT_EQ(room.SentNames(), std::vector<std::string>{"bid"});
        RunSeconds(1.9);
        EXPECT_FALSE(Sliders()->gameObject()->activeSelf()); // the bids stay on screen for 2 s
        RunSeconds(0.2);
        EXPECT_EQ(Sliders()->gameObject()->activeSelf(), c.biddingAgain);
        EXPECT_EQ(Triggers(*screen).back(), "DrawAuction");
        // The new round began with the draw, 2.1 s ago, while the bids were on screen.
        EXPECT_NEAR(screen->countdownTimer->RemainingTime(), 5.0f - 2.1f - PhaseDeadline::SendMargin, 0.15f);
        EXPECT_EQ(
            std::vector<const ItemCellButton*>(screen->auctionItems.begin(), screen->auctionItems.end()),
            order);
        EXPECT_EQ(HiddenCells(*screen), hiddenBefore);
        if (c.biddingAgain) {
            EXPECT_EQ(Sliders()->BidButtonText->text, "$500");
            EXPECT_EQ(Sliders()->MinBidText->text, "$500");
            EXPECT_EQ(screen->minimumBidText->text, "$500");
            Sliders()->BidButton->onClick.Invoke();
            EXPECT_EQ(room.Sent().back().args, nlohmann::json({{"value", 500}}));
        } else {
            EXPECT_TRUE(Shown(screen->waitingForBidsText));
        }
        EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
        EndMatch();
    }
}

TEST_F(AuctionTest, TheResultEndsTheActionOnTimeOrHandsOverToTheDiscard) {
    struct Case {
        const char* what;
        std::vector<std::string> bidders;
        std::map<std::string, std::int32_t> heldBefore;
        const char* winner;
        double endActionAt; // seconds after the winner; 0: the screen sends none
        bool discard;
        const char* result;
    };
    const std::vector<Case> cases = {
        {"won with others, within the limit", {"p1", "p2"}, {}, "p1", 5.0, false, "YOU WIN THE LOT!"},
        {"won alone, over the limit", {"p1"}, {{"vase", 4}}, "p1", 0.0, true, "YOU WIN THE LOT!"},
        {"won with others, over the limit",
         {"p1", "p2"},
         {{"vase", 2}, {"lamp", 3}},
         "p1",
         0.0,
         true,
         "YOU WIN THE LOT!"},
        {"lost", {"p1", "p2"}, {}, "p2", 2.0, false, "Bo wins the lot"},
        {"nobody bid", {"p1", "p2"}, {}, "NONE", 2.0, false, "Nobody bid: the lot stays unsold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AuctionScreenController* screen = Open({.bidders = c.bidders, .items = c.heldBefore});
        ASSERT_NE(screen, nullptr);
        const bool won = std::string(c.winner) == "p1";
        const bool alone = c.bidders.size() == 1;
        if (std::string(c.winner) != "NONE") {
            if (!alone) {
                Sliders()->BidSlider->SetValue(600);
            }
            Sliders()->BidButton->onClick.Invoke();
        } else {
            Sliders()->PassButton->onClick.Invoke();
        }
        room.ClearSent();
        // The server hands the winner the lot and names it.
        room.Patch([&] {
            if (won) {
                for (const std::string& item : Lot) {
                    room.SetMapEntry("players.p1.items", item,
                                     room.State().players.Get("p1")->items.Get(item) + 1);
                }
            }
        });
        CloseAuction(
            won ? std::map<std::string, std::int32_t>{{"p1", alone ? 250 : 600}, {"p2", 300}}
                : std::map<std::string, std::int32_t>{{"p1", c.winner == std::string("NONE") ? 0 : 600},
                                                      {"p2", c.winner == std::string("NONE") ? 0 : 700}},
            c.winner);
        EXPECT_EQ(screen->resultText->text, c.result);
        EXPECT_EQ(HiddenCells(*screen), 0); // the lot revealed
        EXPECT_TRUE(screen->auctionItems[0]->valueIndicator->gameObject()->activeSelf());
        // In the cell's own dark ink, although the screen filled its cells before they had awoken.
        const platform::Color price = screen->auctionItems[0]->valueIndicator->color;
        EXPECT_EQ(std::vector<int>({price.r, price.g, price.b}), std::vector<int>({45, 42, 62}));
        EXPECT_FALSE(Shown(screen->waitingForBidsText));
        // The win screen: "WinStorage" and the bid this player chose (a lone winner sees it at once, the
        // others after the bids).
        const auto checkWinScreen = [&] {
            const std::vector<std::string> triggers = Triggers(*screen);
            EXPECT_NE(std::find(triggers.begin(), triggers.end(), "WinStorage"), triggers.end());
            EXPECT_EQ(screen->valuePayedByWinner->text, alone ? "$250" : "$600");
        };
        const double winShownAt = alone ? 0.1 : 2.1;
        if (c.endActionAt > 0.0) {
            RunSeconds(won ? winShownAt : c.endActionAt - 0.15);
            if (won) {
                checkWinScreen();
                RunSeconds(c.endActionAt - 0.15 - winShownAt);
            }
            EXPECT_TRUE(room.Sent().empty());
            RunSeconds(0.2);
            EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
        } else {
            RunSeconds(winShownAt);
            checkWinScreen();
            // The discard view opens 2 s after the win screen, and the screen leaves.
            RunSeconds(1.8);
            EXPECT_FALSE(engine::FindObjectOfType<DiscardInterface>()
                             ->gameObject()
                             ->Find(WidgetNames::DiscardView)
                             ->activeSelf());
            RunSeconds(0.3);
            EXPECT_TRUE(room.Sent().empty()); // the discard view sends it
        }
        auto* discard = engine::FindObjectOfType<DiscardInterface>();
        EXPECT_EQ(discard->gameObject()->Find(WidgetNames::DiscardView)->activeSelf(), c.discard);
        if (c.discard) {
            std::int32_t held = 0;
            for (const auto& [id, count] : c.heldBefore) {
                held += count;
            }
            EXPECT_EQ(discard->expectedDiscardAmount->text, std::to_string(held + 5 - 8));
            EXPECT_EQ(discard->auctionGainedItems[4]->itemId, "lamp");
        }
        RunSeconds(0.5);
        EXPECT_TRUE(PopupGone());
        EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
        EndMatch();
    }
}

// A spectator follows Ana without being her: when she takes the lot (alone, over her bag's limit) the
// screen names her, and neither the win screen nor the discard view, which speak to the winner, opens.
TEST_F(AuctionTest, ASpectatorSeesTheFollowedPlayerWinByNameWithNoWinScreenNorDiscard) {
    assets.roomReference.spectating = true;
    AuctionScreenController* screen = Open({.bidders = {"p1"}, .items = {{"vase", 4}}});
    ASSERT_NE(screen, nullptr);
    room.Patch([&] {
        for (const std::string& item : Lot) {
            room.SetMapEntry("players.p1.items", item, room.State().players.Get("p1")->items.Get(item) + 1);
        }
    });
    CloseAuction({{"p1", 250}, {"p2", 0}}, "p1");
    EXPECT_EQ(screen->resultText->text, "Ana wins the lot");
    RunSeconds(0.2); // a lone winner's win screen would be up by now
    const std::vector<std::string> triggers = Triggers(*screen);
    EXPECT_EQ(std::find(triggers.begin(), triggers.end(), "WinStorage"), triggers.end());
    RunSeconds(2.5);
    EXPECT_FALSE(engine::FindObjectOfType<DiscardInterface>()
                     ->gameObject()
                     ->Find(WidgetNames::DiscardView)
                     ->activeSelf());
    EXPECT_TRUE(PopupGone());
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
    assets.roomReference.spectating = false;
    EndMatch();
}

TEST_F(AuctionTest, TheNextDecisionPhaseClosesTheScreenExceptDuringTheCloseAfterALoss) {
    // While bidding: closed at once, nothing sent.
    AuctionScreenController* screen = Open({});
    ASSERT_NE(screen, nullptr);
    room.Set("matchState.turnState", "DECISION");
    EXPECT_EQ(Triggers(*screen).back(), "Exit");
    RunSeconds(0.5);
    EXPECT_TRUE(PopupGone());
    EXPECT_TRUE(room.Sent().empty());

    // During the 2 s after a loss the screen stays; the phase is over, so its "end_action" is not sent
    // (the server would refuse it).
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(1.1);
    screen = engine::FindObjectOfType<AuctionScreenController>();
    ASSERT_NE(screen, nullptr);
    room.ClearSent();
    CloseAuction({{"p2", 400}}, "p2");
    RunSeconds(1.0);
    // The next turn's auction is prepared with the phase: its reset round and winner are not this one's.
    room.Patch([&] {
        room.Set("matchState.turnState", "DECISION");
        room.Set("matchState.auction.round", 0);
        room.Set("matchState.auction.winner", "");
    });
    RunSeconds(0.5);
    EXPECT_FALSE(PopupGone());
    RunSeconds(1.0);
    EXPECT_TRUE(PopupGone());
    EXPECT_TRUE(room.Sent().empty());
    EXPECT_FALSE(Sliders()->gameObject()->activeSelf());
}

TEST_F(AuctionTest, ARoundAndAWinnerInOneNotificationAreBothHandledAndTheWinnerHasTheLastWord) {
    AuctionScreenController* screen = Open({});
    ASSERT_NE(screen, nullptr);
    Sliders()->BidButton->onClick.Invoke();
    room.ClearSent();
    room.Patch([&] {
        room.SetMapEntry("matchState.auction.publicBids", "p1", 300);
        room.SetMapEntry("matchState.auction.publicBids", "p2", 300);
        room.Set("matchState.auction.round", 1);
        room.Set("matchState.auction.winner", "p2");
    });
    EXPECT_EQ(Rows(*screen), (std::vector<std::string>{"Ana $300", "Bo $300"}));
    RunSeconds(2.1);
    EXPECT_FALSE(Sliders()->gameObject()->activeSelf()); // no further round after the winner
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
}

TEST_F(AuctionTest, ABidTheServerDidNotTakeIsLoggedShownAndTheResultStillEndsTheAction) {
    AuctionScreenController* screen = Open({});
    ASSERT_NE(screen, nullptr);
    Sliders()->BidButton->onClick.Invoke();
    room.ClearSent();
    CloseAuction({{"p1", 0}, {"p2", 300}}, "p2");
    EXPECT_EQ(ErrorCount("The server did not take the bid of 250"), 1) << ErrorText();
    engine::Label* message = LocationButton::Find("AUCTION")->notEnoighGasFeedback;
    EXPECT_TRUE(message->gameObject()->activeSelf());
    EXPECT_EQ(message->text, LocationButton::NotTakenText);
    RunSeconds(2.1);
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
}

// When a round has its results the bid controls leave, whether the player pressed or not; the money
// shown is what the player holds after paying, and the lot's caption stops counting hidden items once
// they are revealed.
TEST_F(AuctionTest, TheResultsPutTheControlsAwayAndShowTheMoneyAndTheLotAsTheyAre) {
    struct Case {
        const char* what;
        std::vector<std::string> bidders;
        std::map<std::string, std::int32_t> bids;
        std::string winner; // empty: a draw that leaves the local player out
        std::int32_t moneyAfter;
        const char* moneyShown;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"p2 wins, no press", {"p1", "p2"}, {{"p2", 300}}, "p2", 1050, "$1050", "THE LOT"},
        {"lone bidder, nobody bid", {"p1"}, {}, "NONE", 1050, "$1050", "THE LOT"},
        {"the local player wins", {"p1", "p2"}, {{"p1", 250}}, "p1", 800, "$800", "THE LOT"},
        {"out of a draw",
         {"p1", "p2", "p3"},
         {{"p1", 0}, {"p2", 400}, {"p3", 400}},
         "",
         1050,
         "$1050",
         "THE LOT  -  2 ITEMS HIDDEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AuctionScreenController* screen = Open({.bidders = c.bidders});
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(Sliders()->gameObject()->activeSelf());
        EXPECT_EQ(screen->lotCaption->text, "THE LOT  -  2 ITEMS HIDDEN");
        room.Patch([&] {
            for (const auto& [id, bid] : c.bids) {
                room.SetMapEntry("matchState.auction.publicBids", id, bid);
            }
            room.SetPlayerField("p1", "money", c.moneyAfter);
            if (c.winner.empty()) {
                room.Set("matchState.auction.minimumBid", 500);
                room.Set("matchState.auction.round", 1);
            } else {
                room.Set("matchState.auction.winner", c.winner);
            }
        });
        RunSeconds(0.6); // the HUD's pose change
        EXPECT_FALSE(Sliders()->gameObject()->activeSelf());
        EXPECT_EQ(screen->moneyIndicator->text, c.moneyShown);
        EXPECT_EQ(screen->lotCaption->text, c.caption);
        RunSeconds(1.7); // past the bids' display: a left-out bidder still gets no controls back
        EXPECT_FALSE(Sliders()->gameObject()->activeSelf());
        EndMatch();
    }
}

} // namespace
} // namespace Korvadel::Testing
