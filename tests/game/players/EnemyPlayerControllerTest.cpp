// Player figures against a scripted room: the pose per phase and destination, the bot's delayed run,
// the crown on ties and on changes of the lead, the status labels and badges, a figure connected while
// disabled, the avatar catalogue's fallback, and the card's clips (each trigger shows its pose).
#include "game/players/EnemyPlayerController.h"

#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/players/FigurePose.h"
#include "game/players/LocalPlayerController.h"
#include "game/profile/AvatarList.h"
#include "game/protocol/RoomReference.h"
#include "game/scenes/FigureCard.h"
#include "game/scenes/GameAssets.h"

#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

using Trace = std::vector<std::string>;

// Connects player figures to players of a scripted room and checks what they show as phases, money
// and choices change. Most tests use MakeFigure, whose animators have no clips and only record
// triggers, so a pose or crown change is read as a trigger history. Phase and SetPlayerField drive
// the room, and the connected figures react to it, some of them only after a frame or a delay. The
// last two tests go further and check the pictures themselves, first on a bare FigurePose and then
// on the card with its real clips.
class FigureTest : public GameTestEngine {
protected:
    FigureTest() {
        roomRef.room = &room;
        roomRef.ServerGameConfig =
            Scripts::Networking::ServerGameConfig(R"({"configs":{"DECISION_TIMEOUT":20000}})");
    }

    // Plain pointers into objects the engine owns: they are valid until the figure's object is
    // destroyed, and nothing here frees them.
    struct Figure {
        EnemyPlayerController* controller;
        engine::Animator* pose;
        engine::Animator* crown;
    };

    // A figure with recording animators (no clips) and every optional reference set.
    Figure MakeFigure(const std::string& name) {
        engine::GameObject* object = engine::GameObject::Create(name);
        auto* figure = object->AddComponent<EnemyPlayerController>();
        figure->enemyName = object->AddChild("Name")->AddComponent<engine::Label>();
        figure->money = object->AddChild("Money")->AddComponent<engine::Label>();
        figure->gas = object->AddChild("Gas")->AddComponent<engine::Label>();
        figure->lockToken = object->AddChild("LockToken");
        figure->botBadge = object->AddChild("BotBadge");
        figure->playerAvatar = object->AddChild("Avatar")->AddComponent<engine::Image>();
        figure->AvatarList = &avatars;
        figure->animator = object->AddComponent<engine::Animator>();
        // The crown's animator sits on a child of its own, so crown triggers and pose triggers
        // land in separate histories.
        figure->crownAnimator = object->AddChild("Crown")->AddComponent<engine::Animator>();
        return {figure, figure->animator, figure->crownAnimator};
    }

    // Sets turn and state in one patch, so a figure does not react to a new state while the turn
    // is still the old one. It may repeat either value: a new turn can begin with the state still
    // at DECISION.
    void Phase(int turn, const char* state) {
        room.Patch([&] {
            room.Set("matchState.turnNumber", turn);
            room.Set("matchState.turnState", state);
        });
    }

    ScriptedRoom room;
    Scripts::Networking::RoomReference roomRef;
    Lobby::AvatarList avatars = Lobby::AvatarList::Default();
    GameAssets assets; // outlives the scene's objects (the engine goes first)
};

TEST_F(FigureTest, PoseFollowsThePhaseAndTheChosenDestination) {
    struct Case {
        const char* action;
        const char* pose; // nullptr: no destination pose
    };
    // The match is exact: lower-case "dumpster" and a single space are not destinations. They
    // still count as a choice, though, and start the run in the decision phase like the others.
    const Case cases[] = {{"DUMPSTER", "Set_Dumpster"},
                          {"GAS_STATION", "Set_Gas_Station"},
                          {"SPECIALIST", "Set_Expert"},
                          {"BUYER", "Set_Pawn"},
                          {"AUCTION", "Set_Auction"},
                          {"dumpster", nullptr},
                          {" ", nullptr}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Players are not removed between cases, so each case takes a new id: "p0", "p1" and so
        // on.
        const std::string id = "p" + std::to_string(n++);
        room.AddPlayer({.id = id, .name = "Ana", .clientId = "other"});
        Figure figure = MakeFigure("Figure" + id);
        figure.controller->Connect(room.State().players.Get(id), &roomRef);

        // From the second case on the room is still in ACTION from the case before, so this is a
        // real change of phase. The single "Set_Default" also shows that connecting fired no pose
        // trigger by itself.
        Phase(1, "DECISION");
        EXPECT_EQ(figure.pose->triggerHistory(), Trace{"Set_Default"});
        room.SetPlayerField(id, "action", c.action);
        EXPECT_EQ(figure.pose->triggerHistory(), (Trace{"Set_Default", "Set_Running"}));
        // LOCK must add nothing. The destination pose appears only with ACTION, so for "BUYER" the
        // whole history is "Set_Default", "Set_Running", "Set_Pawn".
        Phase(1, "LOCK");
        Phase(1, "ACTION");
        Trace expected{"Set_Default", "Set_Running"};
        if (c.pose != nullptr) {
            expected.emplace_back(c.pose);
        }
        EXPECT_EQ(figure.pose->triggerHistory(), expected);
        // previousState does not simply repeat the last trigger: without a known destination it is
        // still the hash of "Set_Default", although "Set_Running" was the last one fired.
        EXPECT_EQ(figure.controller->previousState,
                  engine::Animator::StringToHash(c.pose != nullptr ? c.pose : "Set_Default"));
        // A change of destination in the action phase does not start the run.
        room.SetPlayerField(id, "action", "GAS_STATION");
        EXPECT_EQ(figure.pose->triggerHistory(), expected);
        // Removes the figure before the next case changes the phase, so that only one figure is
        // following the room at a time.
        engine::Destroy(figure.controller->gameObject());
        engine->RunFrame();
    }
}

TEST_F(FigureTest, BotRunsAfterItsDelayUnlessThePhaseHasEnded) {
    // 8000 ms: the delay lies between 2.0 and 8 * 0.25 = 2.0 seconds.
    roomRef.ServerGameConfig =
        Scripts::Networking::ServerGameConfig(R"({"configs":{"DECISION_TIMEOUT":8000}})");
    room.AddPlayer({.id = "bot", .name = "Bot", .clientId = "", .isBot = true});
    Figure figure = MakeFigure("BotFigure");
    figure.controller->Connect(room.State().players.Get("bot"), &roomRef);

    Phase(1, "DECISION");
    // Checked at 1.9 and at 2.1 seconds, just before and just after the delay. The bot's action is
    // never set, so only the delay can start its run.
    RunSeconds(1.9);
    EXPECT_EQ(figure.pose->triggerHistory(), Trace{"Set_Default"});
    RunSeconds(0.2);
    EXPECT_EQ(figure.pose->triggerHistory(), (Trace{"Set_Default", "Set_Running"}));

    figure.pose->ClearTriggerHistory();
    // The state stays DECISION and only the turn moves on, which is enough to bring back the
    // default pose and start a new delay. LOCK comes after 1.0 second, and the wait then goes on
    // to 2.5, well past the 2.0 at which the run would have started.
    Phase(2, "DECISION");
    RunSeconds(1.0);
    Phase(2, "LOCK");
    RunSeconds(1.5);
    EXPECT_EQ(figure.pose->triggerHistory(), Trace{"Set_Default"});
}

TEST_F(FigureTest, CrownGoesToEveryPlayerTiedForTheLeadAndMovesWithIt) {
    // A and B start level at 100 with C behind at 50. A is the local player, and the crown treats
    // it like the others.
    room.Patch([&] {
        room.AddPlayer({.id = "a", .name = "A", .clientId = room.ClientId(), .money = 100});
        room.AddPlayer({.id = "b", .name = "B", .clientId = "b", .money = 100});
        room.AddPlayer({.id = "c", .name = "C", .clientId = "c", .money = 50});
    });
    Figure a = MakeFigure("A"), b = MakeFigure("B"), c = MakeFigure("C");
    a.controller->Connect(room.State().players.Get("a"), &roomRef);
    b.controller->Connect(room.State().players.Get("b"), &roomRef);
    c.controller->Connect(room.State().players.Get("c"), &roomRef);

    // Turn 1: no crown at all, whatever the money.
    Phase(1, "DECISION");
    // Several frames pass here, more than the single one the crown needs in later turns, so its
    // absence is not just a matter of waiting too briefly.
    RunSeconds(0.3);
    EXPECT_TRUE(a.crown->triggerHistory().empty());
    EXPECT_TRUE(b.crown->triggerHistory().empty());

    // Turn 2, a tie at the top: both leaders wear the crown, the third does not.
    Phase(2, "DECISION");
    EXPECT_TRUE(a.crown->triggerHistory().empty()); // one frame later
    engine->RunFrame();
    EXPECT_EQ(a.crown->triggerHistory(), Trace{"GainCrown"});
    EXPECT_EQ(b.crown->triggerHistory(), Trace{"GainCrown"});
    EXPECT_TRUE(c.crown->triggerHistory().empty());
    // The flags must agree with the triggers, since they tell who already wears the crown when the
    // next turn is compared.
    EXPECT_TRUE(a.controller->isLeader && b.controller->isLeader && !c.controller->isLeader);

    // B overtakes A: A loses the crown, B keeps it without a new trigger.
    room.SetPlayerField("b", "money", 150);
    Phase(3, "DECISION");
    engine->RunFrame();
    EXPECT_EQ(a.crown->triggerHistory(), (Trace{"GainCrown", "LoseCrown"}));
    EXPECT_EQ(b.crown->triggerHistory(), Trace{"GainCrown"});
    EXPECT_TRUE(c.crown->triggerHistory().empty());

    // C takes the lead alone.
    room.SetPlayerField("c", "money", 400);
    Phase(4, "DECISION");
    engine->RunFrame();
    EXPECT_EQ(b.crown->triggerHistory(), (Trace{"GainCrown", "LoseCrown"}));
    EXPECT_EQ(c.crown->triggerHistory(), Trace{"GainCrown"});
    EXPECT_EQ(a.crown->triggerHistory(), (Trace{"GainCrown", "LoseCrown"}));
}

TEST_F(FigureTest, StatusShowsMoneyGasAndTheBadges) {
    room.AddPlayer({.id = "p", .name = "Ana", .clientId = "x", .money = 250, .gas = 7, .lockTokens = 0});
    Figure figure = MakeFigure("F");
    figure.controller->Connect(room.State().players.Get("p"), &roomRef);
    // No frame is run after Connect, so an enabled figure has to fill its labels during that call.
    EXPECT_EQ(figure.controller->enemyName->text, "Ana");
    EXPECT_EQ(figure.controller->money->text, "$250");
    EXPECT_EQ(figure.controller->gas->text, "7");
    EXPECT_FALSE(figure.controller->lockToken->activeSelf());
    EXPECT_FALSE(figure.controller->botBadge->activeSelf());

    // Goes from none to one, to three and back to none: the badge shows whether there are tokens,
    // not how many. The streamed count names the failing round.
    for (int tokens : {1, 3, 0}) {
        room.SetPlayerField("p", "lockTokens", tokens);
        EXPECT_EQ(figure.controller->lockToken->activeSelf(), tokens > 0) << tokens;
    }
    // Two fields change in one patch and both labels must follow. Thousands get no separator, and
    // empty gas is written as "0" rather than left blank.
    room.Patch([&] {
        room.SetPlayerField("p", "money", 1234);
        room.SetPlayerField("p", "gas", 0);
    });
    EXPECT_EQ(figure.controller->money->text, "$1234");
    EXPECT_EQ(figure.controller->gas->text, "0");
}

TEST_F(FigureTest, ConnectedWhileDisabledShowsNameAtOnceAndFollowsOnceEnabled) {
    room.AddPlayer({.id = "p", .name = "Juno", .clientId = "x", .money = 10, .avatar = 9});
    Figure figure = MakeFigure("F");
    // Disabled before Connect, so this covers a figure that is given its player before it can
    // listen. Name and avatar are set by Connect itself; money has to wait.
    figure.controller->SetEnabled(false);
    figure.controller->Connect(room.State().players.Get("p"), &roomRef);
    EXPECT_EQ(figure.controller->enemyName->text, "Juno");
    // Avatar 9 is past the end of the catalogue of 6: its first entry.
    EXPECT_EQ(figure.controller->playerAvatar->sprite.path, "Avatars/ingame_avatar_0");
    EXPECT_EQ(figure.controller->money->text, "");
    room.SetPlayerField("p", "money", 20);
    EXPECT_EQ(figure.controller->money->text, "");

    figure.controller->SetEnabled(true);
    // Enabling reads the player as it is now: $20, not the $10 it had when connected. The change
    // made while disabled is not lost, only shown late.
    EXPECT_EQ(figure.controller->money->text, "$20");
    room.SetPlayerField("p", "money", 30);
    EXPECT_EQ(figure.controller->money->text, "$30");
}

// Uses FigurePose alone, with no controller or animator. SetFigure takes the start of a picture
// path, and each pose adds its ending: "Figures/figure_3" becomes "Figures/figure_3_default".
TEST_F(FigureTest, TheRunCycleAlternatesTwoPicturesAndStopsAtTheNextPose) {
    engine::GameObject* object = engine::GameObject::Create("F");
    auto* pose = object->AddComponent<FigurePose>();
    pose->body = object->AddChild("Body")->AddComponent<engine::Image>();
    pose->runFrameSeconds = 0.15f;
    pose->SetFigure("Figures/figure_3");
    EXPECT_EQ(pose->body->sprite.path, "Figures/figure_3_default");
    pose->ShowPose(FigurePose::Pose::Running);
    Trace frames;
    for (int i = 0; i < 6; ++i) {
        frames.push_back(pose->body->sprite.path);
        RunSeconds(0.2); // at 0.1 s a frame: a swap every second frame or so
    }
    // Only the presence of both pictures among the six samples is required, not their order,
    // because a swap due after 0.15 seconds can happen only on a 0.1 second frame.
    EXPECT_NE(std::find(frames.begin(), frames.end(), "Figures/figure_3_running_0"), frames.end());
    EXPECT_NE(std::find(frames.begin(), frames.end(), "Figures/figure_3_running_1"), frames.end());
    pose->ShowPose(FigurePose::Pose::Pawn);
    // Half a second is more than three swap times of 0.15, so a run cycle still going would have
    // replaced the pawn picture by now.
    RunSeconds(0.5);
    EXPECT_EQ(pose->body->sprite.path, "Figures/figure_3_pawn");
}

// The map's card: every trigger the figure sets has a clip, and each clip shows its pose picture in the
// player's avatar; the crown comes and goes with its triggers.
TEST_F(FigureTest, EveryTriggerOfTheCardShowsItsPose) {
    // The card is built from the assets, so it is their room reference that needs the room here,
    // not the fixture's roomRef.
    assets.roomReference.room = &room;
    room.AddPlayer({.id = "p", .name = "WWWWWWWWWWWWWWWW", .clientId = "x", .avatar = 2});
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    auto* figure = BuildFigureCard<EnemyPlayerController>(canvas, "Card", {270, 480}, assets);
    figure->Connect(room.State().players.Get("p"), &assets.roomReference);
    engine::Image* body = figure->figurePose->body;

    const std::pair<const char*, const char*> poses[] = {
        {"Set_Dumpster", "dumpster"}, {"Set_Gas_Station", "gas_station"}, {"Set_Expert", "expert"},
        {"Set_Pawn", "pawn"},         {"Set_Auction", "auction"},         {"Set_Running", "running_0"},
        {"Set_Default", "default"}};
    for (const auto& [trigger, picture] : poses) {
        // Fires the trigger directly, without a phase, so a missing clip shows up by name. Avatar
        // 2 gives the "figure_2" pictures, and the clip playing must bear the trigger's own name.
        figure->animator->SetTrigger(trigger);
        engine->RunFrame();
        EXPECT_EQ(body->sprite.path, std::string("Figures/figure_2_") + picture) << trigger;
        EXPECT_EQ(figure->animator->currentClip(), trigger);
    }

    // The object that appears and disappears is a child of the one carrying the crown's animator,
    // so the animator's own object can stay active while the crown is hidden. Each half second
    // gives the clip time to play before the flag is read.
    engine::GameObject* crown = figure->crownAnimator->gameObject()->Find("Crown");
    ASSERT_NE(crown, nullptr);
    EXPECT_FALSE(crown->activeSelf());
    figure->crownAnimator->SetTrigger("GainCrown");
    RunSeconds(0.5);
    EXPECT_TRUE(crown->activeSelf());
    figure->crownAnimator->SetTrigger("LoseCrown");
    RunSeconds(0.5);
    EXPECT_FALSE(crown->activeSelf());
}

} // namespace
} // namespace Korvadel::Testing
