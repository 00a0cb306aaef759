// The action phase against a scripted room in the real game scene: which popup the dispatch opens for
// each action (and for a locked player), the dumpster popup's countdown, confirmation at and over the
// item limit and its close when the phase moves on, and the discard view's marking rule, commands and
// the log line when the server does not take a discard.
#include "game/destinations/ActionPopupsController.h"

#include "GameSceneFixture.h"
#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/auction/CountdownTimer.h"
#include "game/auction/DiscardInterface.h"
#include "game/destinations/DumpsterPopup.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/match/GameController.h"
#include "game/match/PhaseDeadline.h"
#include "game/players/LocalPlayerController.h"
#include "game/scenes/WidgetNames.h"

#include <map>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

constexpr const char* Config = R"({
  "configs": {"ITEM_LIMIT": 2, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 5},
  "items": {
    "vase": {"id": "vase", "price": 40, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
    "robot": {"id": "robot", "price": 7.5, "category": "toys", "name": "Tin Robot", "archive": "item_robot"},
    "ring": {"id": "ring", "price": 12.5, "category": "jewelry", "name": "Silver Ring", "archive": "item_ring"}
  },
  "buyers": {"b0": {"bonus": 0, "categories": ["toys"], "name": "Kid", "asset": "buyer_kid"},
             "b1": {"bonus": 0, "categories": ["antiques"], "name": "Curator", "asset": "buyer_curator"},
             "b2": {"bonus": 0, "categories": ["jewelry"], "name": "Duchess", "asset": "buyer_duchess"}},
  "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}, "jewelry": {"id": "jewelry"}}
})";

// --- The dispatch alone, with a marker template in every slot ------------------------------------

class DispatchTest : public GameTestEngine {
protected:
    DispatchTest() {
        roomReference.room = &room;
        room.AddPlayer({.id = "p1", .clientId = room.ClientId()});
        engine::GameObject* object = engine::GameObject::Create("Popups");
        controller = object->AddComponent<ActionPopupsController>();
        controller->RoomReference = &roomReference;
        controller->actionDumpsterPopup = engine::Template("Dumpster", {});
        controller->actionGasPopup = engine::Template("Gas", {});
        controller->actionSpecialistPopup = engine::Template("Specialist", {});
        controller->actionBuyerPopup = engine::Template("Buyer", {});
        controller->actionAuctionPopup = engine::Template("Auction", {});
        controller->lockedPopup = engine::Template("Locked", {});
        // A template needs a builder to count as present.
        for (engine::Template* slot : {&controller->actionDumpsterPopup, &controller->actionGasPopup,
                                       &controller->actionSpecialistPopup, &controller->actionBuyerPopup,
                                       &controller->actionAuctionPopup, &controller->lockedPopup}) {
            slot->build = [](engine::GameObject&) {};
        }
        localPlayer = engine::GameObject::Create("LocalPlayer")->AddComponent<LocalPlayerController>();
        engine->RunFrames(1); // Start caches the local record
    }

    std::vector<std::string> Opened() const {
        std::vector<std::string> names;
        engine::GameObject* root = controller->gameObject();
        for (std::size_t i = 0; i < root->childCount(); ++i) {
            engine::GameObject* child = root->GetChild(i);
            names.push_back(child->name() + (child->activeSelf() ? "" : "(inactive)"));
        }
        return names;
    }

    ScriptedRoom room;
    Scripts::Networking::RoomReference roomReference;
    ActionPopupsController* controller = nullptr;
    LocalPlayerController* localPlayer = nullptr;
};

TEST_F(DispatchTest, EachActionOpensItsPopupAndOnlyDumpsterAndAuctionLockTheDrawer) {
    struct Case {
        const char* action;
        bool locked;
        std::vector<std::string> opened;
        bool drawerLocked;
    };
    const std::vector<Case> cases = {
        {"DUMPSTER", false, {"Dumpster"}, true},
        {"GAS_STATION", false, {"Gas"}, false},
        {"SPECIALIST", false, {"Specialist"}, false},
        {"BUYER", false, {"Buyer"}, false},
        {"AUCTION", false, {"Auction"}, true},
        {"", false, {}, false},
        {"dumpster", false, {}, false}, // exact comparison
        {"NOWHERE", false, {}, false},
        {"BUYER", true, {"Locked"}, false},
        {"AUCTION", true, {"Locked"}, false}, // the lock wins, and the drawer stays as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.locked ? " locked" : ""));
        room.Patch([&] {
            room.SetPlayerField("p1", "action", c.action);
            room.SetPlayerField("p1", "locked", c.locked);
        });
        localPlayer->isInventoryLocked = false;
        engine::GameObject* popup = controller->OpenActionPopup();
        EXPECT_EQ(Opened(), c.opened);
        EXPECT_EQ(popup != nullptr, !c.opened.empty());
        EXPECT_EQ(localPlayer->isInventoryLocked, c.drawerLocked);
        for (std::size_t i = 0; i < controller->gameObject()->childCount(); ++i) {
            engine::Destroy(controller->gameObject()->GetChild(i));
        }
        engine->RunFrames(1);
    }
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(DispatchTest, TwoDispatchesMakeTwoInstancesAndAMissingPopupOpensNothing) {
    room.SetPlayerField("p1", "action", "GAS_STATION");
    controller->OpenActionPopup();
    controller->OpenActionPopup();
    EXPECT_EQ(Opened(), (std::vector<std::string>{"Gas", "Gas"}));
    controller->actionGasPopup = {}; // a scene without that popup
    EXPECT_EQ(controller->OpenActionPopup(), nullptr);
    EXPECT_EQ(Opened().size(), 2u);
}

// --- The game scene ---------------------------------------------------------------------------------

class ActionPhaseTest : public GameSceneFixture {
protected:
    ActionPhaseTest() {
        assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(Config);
    }

    // The local player p1 with `items`, an opponent, the scene loaded and turn 1's decision over.
    void Start(const std::map<std::string, std::int32_t>& items) {
        LoadMatch({{.id = "p1", .name = "Ana", .clientId = room.ClientId(), .items = items},
                   {.id = "p2", .name = "Bo", .clientId = "client-2", .isBot = true}});
        Decide(1);
    }

    // The dumpster visit: the server adds `found` and names it, then the action phase begins; the
    // popup opens one second later.
    void VisitDumpster(const std::string& found) {
        room.Patch([&] {
            room.SetPlayerField("p1", "action", "DUMPSTER");
            room.SetMapEntry("players.p1.items", found, room.State().players.Get("p1")->items.Get(found) + 1);
            room.SetPlayerField("p1", "lastDumpsterItem", found);
        });
        room.Set("matchState.turnState", "ACTION");
        RunSeconds(1.1);
    }

    static DumpsterPopup* OpenDumpster() { return engine::FindObjectOfType<DumpsterPopup>(); }
    static DiscardInterface* Discard() { return engine::FindObjectOfType<DiscardInterface>(); }
    static engine::GameObject* View() {
        return engine::FindObjectOfType<DiscardInterface>()->gameObject()->Find(WidgetNames::DiscardView);
    }
    static LocalPlayerController* Local() { return engine::FindObjectOfType<LocalPlayerController>(); }

    // The cells of the discard view that hold an item, in order: the new ones first.
    static std::vector<std::string> ShownIds(const DiscardInterface& discard) {
        std::vector<std::string> ids;
        for (ItemCellButton* cell : discard.inventory->Items) {
            ids.push_back(cell->active ? cell->itemId : "-");
        }
        return ids;
    }
};

TEST_F(ActionPhaseTest, TheDumpsterPopupOpensOneSecondIntoTheActionPhase) {
    Start({{"vase", 1}});
    room.Patch([&] {
        room.SetPlayerField("p1", "action", "DUMPSTER");
        room.SetMapEntry("players.p1.items", "robot", 1);
        room.SetPlayerField("p1", "lastDumpsterItem", "robot");
    });
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(0.9);
    EXPECT_EQ(OpenDumpster(), nullptr);
    RunSeconds(0.2);
    DumpsterPopup* popup = OpenDumpster();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->newItem->itemId, "robot");
    EXPECT_TRUE(popup->confirmButton->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Local()->isInventoryLocked);
    // 20000 ms of action time from the phase's start, 1.1 s before the popup opened, to the last press
    // that reaches the server.
    EXPECT_NEAR(popup->timer->RemainingTime(), 20.0f - 1.1f - PhaseDeadline::SendMargin, 0.11f);
    RunSeconds(1.0);
    EXPECT_EQ(popup->timer->timerText->text, "18"); // 17.75 s, rounded up
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(ActionPhaseTest, ConfirmingAtTheLimitEndsTheActionAndOverItHandsOverToTheDiscard) {
    struct Case {
        std::map<std::string, std::int32_t> before;
        std::vector<std::string> sent;
        bool discardShown;
        const char* left; // the discard view's count
    };
    const std::vector<Case> cases = {
        {{}, {"end_action"}, false, ""},
        {{{"vase", 1}}, {"end_action"}, false, ""},  // exactly the limit of 2
        {{{"vase", 1}, {"ring", 1}}, {}, true, "1"}, // one over
        {{{"vase", 2}, {"ring", 1}}, {}, true, "2"}, // two over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.size());
        Start(c.before);
        VisitDumpster("robot");
        DumpsterPopup* popup = OpenDumpster();
        ASSERT_NE(popup, nullptr);
        popup->confirmButton->onClick.Invoke();
        engine->RunFrames(1); // the view's animation shows it
        EXPECT_EQ(room.SentNames(), c.sent);
        EXPECT_FALSE(popup->gameObject()->activeSelf());
        EXPECT_EQ(View()->activeSelf(), c.discardShown);
        if (c.discardShown) {
            EXPECT_EQ(Discard()->expectedDiscardAmount->text, c.left);
            EXPECT_TRUE(Discard()->dumpsterGainedItem->active);
            EXPECT_EQ(Discard()->dumpsterGainedItem->itemId, "robot");
        }
        EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
        // A fresh scene and room for the next case.
        EndMatch();
    }
}

TEST_F(ActionPhaseTest, TheDumpsterPopupClosesSilentlyWhenThePhaseMovesOn) {
    Start({});
    VisitDumpster("vase");
    DumpsterPopup* popup = OpenDumpster();
    ASSERT_NE(popup, nullptr);
    room.Set("matchState.turnNumber", 2); // another field: stays
    EXPECT_TRUE(popup->gameObject()->activeSelf());
    room.Set("matchState.turnState", "DECISION");
    EXPECT_FALSE(popup->gameObject()->activeSelf());
    EXPECT_TRUE(room.Sent().empty());
}

// A client behind the server may see the action phase end (and the next turn's choice made) within
// the second before its popup opens: then no popup opens, none of the next phase's record is shown.
TEST_F(ActionPhaseTest, NoPopupOpensOnceItsActionPhaseIsOver) {
    Start({});
    room.Patch([&] {
        room.SetPlayerField("p1", "action", "DUMPSTER");
        room.SetPlayerField("p1", "lastDumpsterItem", "vase");
    });
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(0.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 2);
        room.Set("matchState.turnState", "DECISION");
        room.SetPlayerField("p1", "lastDumpsterItem", "");
    });
    room.SetPlayerField("p1", "action", "DUMPSTER"); // the next turn's choice, already taken
    RunSeconds(1.0);
    EXPECT_EQ(OpenDumpster(), nullptr);
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(ActionPhaseTest, AFindTheConfigurationDoesNotKnowStillLetsThePlayerConfirm) {
    Start({});
    VisitDumpster("no_such_item");
    DumpsterPopup* popup = OpenDumpster();
    ASSERT_NE(popup, nullptr);
    EXPECT_GE(ErrorCount("no_such_item"), 1);
    EXPECT_TRUE(popup->confirmButton->gameObject()->activeInHierarchy());
    popup->confirmButton->onClick.Invoke();
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
}

TEST_F(ActionPhaseTest, TheDiscardMarksExactlyTheSurplusAndSendsIt) {
    // Limit 2; held before the find: ring, robot, vase (map order); the find: a second robot. Two over.
    Start({{"vase", 1}, {"robot", 1}, {"ring", 1}});
    VisitDumpster("robot");
    OpenDumpster()->confirmButton->onClick.Invoke();
    DiscardInterface* discard = Discard();
    // The older units: the holdings less the one robot just found.
    EXPECT_EQ(ShownIds(*discard),
              (std::vector<std::string>{"ring", "robot", "vase", "-", "-", "-", "-", "-"}));
    ItemCellButton* found = discard->dumpsterGainedItem;
    ItemCellButton* olderRobot = discard->inventory->Items[1];
    ItemCellButton* vase = discard->inventory->Items[2];
    ItemCellButton* ring = discard->inventory->Items[0];
    engine::GameObject* confirm = discard->confirmDiscardButton->gameObject();
    engine::GameObject* message = discard->discardMessageGroup;

    struct Step {
        ItemCellButton* press;
        const char* left;
        std::size_t marked;
        bool confirmShown;
    };
    const std::vector<Step> steps = {
        {found, "1", 1, false}, {olderRobot, "0", 2, true},
        {vase, "0", 2, true},   // enough marked: only unmarking
        {found, "1", 1, false}, // unmark: back to marking
        {found, "0", 2, true},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].press->OnClick();
        EXPECT_EQ(discard->expectedDiscardAmount->text, steps[i].left);
        EXPECT_EQ(discard->MarkedForDiscard().size(), steps[i].marked);
        EXPECT_EQ(confirm->activeSelf(), steps[i].confirmShown);
        EXPECT_EQ(message->activeSelf(), !steps[i].confirmShown);
    }
    // Confirmable: no cell shows itself as markable, the marked ones are selected.
    EXPECT_FALSE(vase->inDiscardMode);
    EXPECT_FALSE(ring->inDiscardMode);
    EXPECT_TRUE(found->selected);
    EXPECT_TRUE(olderRobot->selected);
    EXPECT_TRUE(room.Sent().empty());

    discard->confirmDiscardButton->onClick.Invoke();
    ASSERT_EQ(room.SentNames(), (std::vector<std::string>{"discard_items", "end_action"}));
    // The same id marked twice is listed twice, in marking order.
    EXPECT_EQ(room.Sent()[0].args, nlohmann::json({{"items", {"robot", "robot"}}}));
    EXPECT_TRUE(room.Sent()[1].args.is_null());
    EXPECT_FALSE(confirm->activeSelf());
    engine->RunFrames(1);
    EXPECT_FALSE(View()->activeSelf());
    // Inert until the next set-up.
    ring->OnClick();
    EXPECT_EQ(discard->MarkedForDiscard().size(), 2u);
    // The server takes it: the robots go to 0 (int8 map entries are never removed) and the action ends.
    room.Patch([&] {
        room.SetMapEntry("players.p1.items", "robot", 0);
        room.SetPlayerField("p1", "actionEnded", true);
    });
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(ActionPhaseTest, ADiscardTheServerDidNotTakeIsLogged) {
    Start({{"vase", 1}, {"ring", 1}});
    VisitDumpster("robot");
    OpenDumpster()->confirmButton->onClick.Invoke();
    DiscardInterface* discard = Discard();
    discard->inventory->Items[1]->OnClick(); // the vase: the older units are ring, vase
    discard->confirmDiscardButton->onClick.Invoke();
    // The server refused the discard and dropped the cheapest unit itself when the action ended.
    room.Patch([&] {
        room.SetMapEntry("players.p1.items", "robot", 0);
        room.SetPlayerField("p1", "actionEnded", true);
    });
    EXPECT_EQ(ErrorCount("The server did not take the discard: \"vase\""), 1) << ErrorText();
}

TEST_F(ActionPhaseTest, TheDiscardViewClosesWhenThePhaseEndsFirst) {
    Start({{"vase", 1}, {"ring", 1}});
    VisitDumpster("robot");
    OpenDumpster()->confirmButton->onClick.Invoke();
    engine->RunFrames(1);
    ASSERT_TRUE(View()->activeSelf());
    room.Set("matchState.turnState", "TURN_END");
    engine->RunFrames(1);
    EXPECT_FALSE(View()->activeSelf());
    Discard()->inventory->Items[0]->OnClick();
    EXPECT_TRUE(Discard()->MarkedForDiscard().empty());
    EXPECT_TRUE(room.Sent().empty());
}

TEST_F(ActionPhaseTest, AnAuctionLotSharingAnIdWithTheHoldings) {
    // Limit 2; the lot (vase, ring) is already in the holdings, which held a vase before.
    Start({{"vase", 2}, {"ring", 1}});
    room.Patch([&] {
        room.SetMapEntry("matchState.auction.items", "0", "vase");
        room.SetMapEntry("matchState.auction.items", "1", "ring");
    });
    DiscardInterface* discard = Discard();
    discard->SetupAuctionDiscard();
    engine->RunFrames(1);
    EXPECT_TRUE(View()->activeSelf());
    EXPECT_EQ(discard->expectedDiscardAmount->text, "1");
    EXPECT_EQ(discard->auctionGainedItems[0]->itemId, "vase");
    EXPECT_EQ(discard->auctionGainedItems[1]->itemId, "ring");
    EXPECT_FALSE(discard->auctionGainedItems[2]->active);
    EXPECT_EQ(ShownIds(*discard), (std::vector<std::string>{"vase", "-", "-", "-", "-", "-", "-", "-"}));
    discard->inventory->Items[0]->OnClick();
    discard->confirmDiscardButton->onClick.Invoke();
    EXPECT_EQ(room.Sent()[0].args, nlohmann::json({{"items", {"vase"}}}));
}

// What each cell of the discard view says at a glance: a held unit invites a tap (the dashed outline),
// an empty place says nothing, a marked unit wears the red cross; and a second view in the same match
// opens with its instruction, whatever the first was left as.
TEST_F(ActionPhaseTest, TheDiscardViewMarksWhatGoesAndEveryViewOpensReadyToMark) {
    const auto look = [](const ItemCellButton* cell) {
        const auto* cross = cell->selectedItemOverlay->GetComponent<engine::Image>();
        const bool markable = cell->inDiscardMode; // the animator shows the outline with it
        if (cell->selected) {
            return cell->selectedItemOverlay->activeSelf() ? cross->sprite.path
                                                           : std::string("selected, unseen");
        }
        return std::string(!cell->active ? (markable ? "empty, markable" : "empty")
                                         : (markable ? "markable" : "plain"));
    };
    Start({{"vase", 1}, {"ring", 1}});
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        VisitDumpster("robot");
        OpenDumpster()->confirmButton->onClick.Invoke();
        engine->RunFrames(1);
        DiscardInterface* discard = Discard();
        EXPECT_TRUE(discard->discardMessageGroup->activeSelf());
        EXPECT_FALSE(discard->confirmDiscardButton->gameObject()->activeSelf());
        EXPECT_EQ(look(discard->inventory->Items[0]), "markable");
        EXPECT_EQ(look(discard->inventory->Items[5]), "empty");
        discard->inventory->Items[0]->OnClick();
        EXPECT_EQ(look(discard->inventory->Items[0]), "Cells/cell_discard");
        EXPECT_EQ(look(discard->inventory->Items[5]), "empty"); // confirmable: still nothing to mark
        discard->confirmDiscardButton->onClick.Invoke();
        // The server takes it and the next turn begins.
        room.Patch([&] {
            room.SetMapEntry("players.p1.items", discard->inventory->Items[0]->itemId, 0);
            room.SetPlayerField("p1", "actionEnded", true);
        });
        room.Patch([&] {
            room.SetPlayerField("p1", "actionEnded", false);
            room.SetPlayerField("p1", "action", "");
            room.Set("matchState.turnNumber", 2 + visit);
            room.Set("matchState.turnState", "DECISION");
        });
        RunSeconds(4.0);
        room.ClearSent();
    }
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

} // namespace
} // namespace Korvadel::Testing
