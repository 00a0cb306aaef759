// The game scene's ranking and waiting screens drawn by the headless backend, against a scripted room:
// the matchmaking popup half full and full, the waiting overlay, the turn end summary, the final
// ranking and the winner's screen, the lobby's "How to play", the words of refused presses, and the
// screens of playing with friends. Each is checked for text that overlaps other text (the match's own
// screens and the tutorial also for words off the popup art), and saved as a PNG (540 x 960) into
// KORVADEL_SCREENS_DIR, or the build's screens/
// folder, for a person to look at.
#include "ScriptedRoom.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "engine/LogCapture.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/StoredSettings.h"
#include "game/destinations/LocationButton.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/match/ConnectionProblem.h"
#include "game/match/FriendsPopup.h"
#include "game/match/GameController.h"
#include "game/match/HintBook.h"
#include "game/match/LobbyController.h"
#include "game/match/RefusalWatch.h"
#include "game/match/WatchList.h"
#include "game/players/EndGamePopup.h"
#include "game/profile/SettingsKeys.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/ListenerErrorLog.h"
#include "game/protocol/NetworkHandler.h"
#include "game/protocol/RoomStateController.h"
#include "game/protocol/SceneController.h"
#include "game/replay/ReplayRunner.h"
#include "game/replay/ReplaySession.h"
#include "game/scenes/FriendsPopups.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LobbyScene.h"
#include "game/scenes/RectMask.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WatchPopup.h"
#include "game/scenes/WidgetNames.h"
#include "net/Value.h"
#include "platform/HeadlessBackend.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

using engine::SceneManager;

// Runs the real scenes on an engine with the headless backend, with a ScriptedRoom standing where
// the server's room would be. A test patches the room, runs a number of fixed frames, finds what
// is on show by name with Active, checks it with OverlappingTexts or WordsOffTheArt and saves a
// picture. The tests share no objects, since each one gets its own fixture with its own engine,
// room and assets. Inside a test the stages do build on each other, so moving or dropping one
// changes what the later ones start from.
class GameScreensTest : public ::testing::Test {
protected:
    // Simulated seconds per frame, given to both the backend and the engine so that their clocks
    // agree. It is coarse on purpose of speed: ten frames make a second, so a wait in these tests
    // can't be told apart from another that is less than 0.1 s longer.
    static constexpr double Step = 0.1;

    // The order matters here. The engine is handed a raw pointer to the backend, so the backend is
    // made first; the stored setting is written once the engine has been given its settings
    // folder; and the room is put into the assets before a scene is registered that will read it.
    GameScreensTest() {
        // A variable that is set but empty counts as unset. Taken as it is, an empty folder would
        // make the picture's path just "waiting.png", and the files would land in whatever folder
        // the test was started from.
        const char* dir = std::getenv("KORVADEL_SCREENS_DIR");
        screensDir = dir != nullptr && *dir != '\0' ? dir : KORVADEL_SCREENS_DEFAULT_DIR;
        std::filesystem::create_directories(screensDir);
        // The folder has the same name for each test and the destructor removes it again, so
        // nicknames, seen hints and the like stored by one test aren't there when the next one
        // starts.
        settingsDir = std::filesystem::temp_directory_path() / "korvadel-screens-settings";
        std::filesystem::create_directories(settingsDir);
        backend = std::make_unique<platform::HeadlessBackend>(Step);
        engine::EngineConfig config;
        config.backend = backend.get();
        config.fixedStep = Step;
        config.settingsDir = settingsDir.string();
        config.seed = 1;
        eng = std::make_unique<engine::Engine>(config);
        // The first match's hints come up over these screens only where a test asks for them.
        engine::StoredSettings::SetInt(SettingsKeys::HintsOff, 1);
        // Paired with Uninstall in the destructor. The log is installed before the scenes exist,
        // so it is in place by the time they begin listening to the room.
        Scripts::Networking::ListenerErrorLog::Install();
        assets.roomReference.room = &room;
        // Rules for the tests that keep the default config: ten turns, with auctions in turns 3, 6
        // and 9. A test that assigns a whole new ServerGameConfig replaces these two values as
        // well, which is why those configs usually give FINAL_TURN and auctionTurns again.
        assets.roomReference.ServerGameConfig.gameParameters.finalTurn = 10;
        assets.roomReference.ServerGameConfig.gameParameters.auctionTurns = {3, 6, 9};
        // The builder runs at each LoadScene and reads the assets at that moment. Changes to the
        // config, the friends code or the room pointer must therefore come before the load if the
        // scene is to be built from them. The lobby is registered as an empty scene, so going back
        // to it clears the match away and puts nothing in its place.
        SceneManager::Register("GameScene", [this] { BuildGameScene(assets); });
        SceneManager::Register("LobbyScene", [] {});
        // The game scene stays in place when a scene controller exists; without one it would hand
        // over to the lobby, which is empty here, and the lookups by name would find nothing.
        engine::GameObject::Create("SceneController")->AddComponent<Scripts::Networking::SceneController>();
    }
    // The engine is taken down by hand, before the members go. Left to the language, members are
    // destroyed in reverse order of declaration: the assets and the room first, then the engine,
    // whose scene objects would still point at both. The error log and the settings folder follow
    // once no engine uses them.
    ~GameScreensTest() override {
        eng.reset();
        Scripts::Networking::ListenerErrorLog::Uninstall();
        // The overload with an error code is used because a destructor must not throw. A folder
        // that can't be removed is left behind and doesn't fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(settingsDir, ignored);
    }

    // Rounds to the nearest frame and doesn't cut off. In doubles 0.3 / 0.1 comes to just under 3,
    // so a plain cast would run two frames where three are meant; 0.6 / 0.1 falls short of 6 in
    // the same way. Anything under half a step runs no frame at all.
    void RunSeconds(double seconds) { eng->RunFrames(static_cast<int>(std::lround(seconds / Step))); }

    // Takes the name without its extension and writes what the backend has drawn, so the caller
    // must have run frames since its last change. A failed write is reported with the backend's
    // own words and lets the test go on to its other screens.
    void Save(const std::string& name) {
        std::string error;
        const std::string path = (std::filesystem::path(screensDir) / (name + ".png")).string();
        EXPECT_TRUE(backend->SaveScreenshot(path, error)) << error;
    }

    // Strict comparisons, so rectangles that merely share an edge are apart: one from x 0 to 10
    // and one from x 10 to 15 give 10 < 10, which is false. A rectangle with no width that lies
    // inside another does count as overlapping, so callers drop empty rectangles first.
    static bool Overlap(const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }
    // The common part of two rectangles, with its size held at zero when there is none. For x
    // ranges 0 to 10 and 15 to 20 the left edge becomes 15 and the width max(0, 10 - 15) = 0.
    // Without that clamp a negative size would reach the comparisons that follow.
    static engine::Rect Intersection(const engine::Rect& a, const engine::Rect& b) {
        const float x = std::max(a.x, b.x);
        const float y = std::max(a.y, b.y);
        return {x, y, std::max(0.0f, std::min(a.x + a.w, b.x + b.w) - x),
                std::max(0.0f, std::min(a.y + a.h, b.y + b.h) - y)};
    }

    // Every pair of visible, non-empty labels under `root` whose drawn rectangles (clipped by the masks
    // above them) overlap.
    static std::vector<std::string> OverlappingTexts(const engine::GameObject& root) {
        // Keeps the label beside its clipped rectangle, so the pair loop works on what is really
        // drawn and can still quote the words of both labels in its message.
        std::vector<std::pair<const engine::Label*, engine::Rect>> labels;
        for (engine::Label* label : root.GetComponentsInChildren<engine::Label>()) {
            if (!label->gameObject()->activeInHierarchy() || label->text.empty()) {
                continue;
            }
            // The label's rectangle is cut by each masking ancestor in turn, from its parent up to
            // the root, so nested masks add up. The walk doesn't stop at the root that was passed
            // in: a mask above the screen under test hides text just as well.
            engine::Rect drawn = label->gameObject()->WorldRect();
            for (const engine::GameObject* up = label->gameObject()->parent(); up != nullptr;
                 up = up->parent()) {
                if (up->GetComponent<RectMask>() != nullptr) {
                    drawn = Intersection(drawn, up->WorldRect());
                }
            }
            // A row scrolled wholly out of its mask ends up with no width or height. It is dropped
            // here because nobody sees it, and because Overlap would still count it when it lies
            // inside another label.
            if (drawn.w > 0.0f && drawn.h > 0.0f) {
                labels.emplace_back(label, drawn);
            }
        }
        std::vector<std::string> overlaps;
        // The second index starts after the first, so a pair is reported once and a label isn't
        // compared with itself. For n visible labels that is n(n-1)/2 comparisons, which is small
        // for one screen.
        for (std::size_t i = 0; i < labels.size(); ++i) {
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                if (Overlap(labels[i].second, labels[j].second)) {
                    overlaps.push_back("\"" + labels[i].first->text + "\" and \"" + labels[j].first->text +
                                       "\"");
                }
            }
        }
        // Returning the words and not a yes or no makes a failure readable: the tests compare with
        // an empty list, and gtest then prints exactly which texts collide.
        return overlaps;
    }

    // Finds an active object by its name, or gives null when there is none, whether it is hidden,
    // destroyed or was not built. That makes it serve both ways: a null result proves a popup has
    // gone, and a non-null result proves it is up. Since null is an ordinary answer, a test
    // asserts on it before using the pointer.
    static engine::GameObject* Active(std::string_view name) {
        engine::GameObject* found = nullptr;
        engine::detail::ForEachActiveObject([&](engine::GameObject& object) {
            // The visit can't be broken off, so the first match is kept and later ones are
            // ignored. When several active objects share a name, the one visited first wins.
            if (found == nullptr && object.name() == name) {
                found = &object;
            }
        });
        return found;
    }

    // Every visible, non-empty label under `root` that does not lie on the popup art (the cream cards,
    // their headers, the ribbon, the medal and the buttons: a sprite under "UI/"), as the action popups'
    // and the lobby's words do; a label over a flat backdrop or a plain box reads as the old dark style.
    // The words under an object named `asOnTheMap` (the turn change's copy of the map's HUD bar) are drawn
    // as on the map, and not looked at.
    static std::vector<std::string> WordsOffTheArt(const engine::GameObject& root,
                                                   std::string_view asOnTheMap = {}) {
        // The rectangles of all visible art are gathered first, then each label is tested against
        // them. An image counts when its sprite's path begins with "UI/"; rfind with position 0 is
        // a test for a prefix, so "UI/" further along in a path doesn't count.
        std::vector<engine::Rect> art;
        for (engine::Image* image : root.GetComponentsInChildren<engine::Image>()) {
            if (image->gameObject()->activeInHierarchy() && image->sprite.path.rfind("UI/", 0) == 0) {
                art.push_back(image->gameObject()->WorldRect());
            }
        }
        std::vector<std::string> off;
        for (engine::Label* label : root.GetComponentsInChildren<engine::Label>()) {
            if (!label->gameObject()->activeInHierarchy() || label->text.empty()) {
                continue;
            }
            // Clipped by its masks as in OverlappingTexts, so a long list in a scrolling card is
            // judged by the part that shows. Judged whole, its hidden rows would stick out of the
            // card and be reported.
            engine::Rect drawn = label->gameObject()->WorldRect();
            bool mapHud = false;
            for (const engine::GameObject* up = label->gameObject()->parent(); up != nullptr;
                 up = up->parent()) {
                if (up->GetComponent<RectMask>() != nullptr) {
                    drawn = Intersection(drawn, up->WorldRect());
                }
                // Remembers whether some ancestor has the exempt name. An empty name switches the
                // exemption off, so objects without a name aren't let through by matching it. The
                // label's own object isn't looked at, just those above it.
                mapHud = mapHud || (!asOnTheMap.empty() && up->name() == asOnTheMap);
            }
            if (mapHud || drawn.w <= 0.0f || drawn.h <= 0.0f) {
                continue;
            }
            // The label must lie wholly inside one single piece of art, edges included, with no
            // tolerance. On art from 0 to 100 across, a label from 90 to 110 is off the art, even
            // if a second card begins at 100. It is the label's rectangle that is measured, not
            // the letters, so a box wider than its card fails with short words in it.
            const bool onArt = std::any_of(art.begin(), art.end(), [&](const engine::Rect& a) {
                return drawn.x >= a.x && drawn.y >= a.y && drawn.x + drawn.w <= a.x + a.w &&
                       drawn.y + drawn.h <= a.y + a.h;
            });
            if (!onArt) {
                off.push_back(label->text);
            }
        }
        return off;
    }

    // Removed at the end of the test, unlike the folder of pictures below, which stays for a
    // person to open.
    std::filesystem::path settingsDir;
    std::string screensDir;
    // Declared before the engine that points to it, so it outlives the engine also when the
    // members are destroyed in their normal order.
    std::unique_ptr<platform::HeadlessBackend> backend;
    std::unique_ptr<engine::Engine> eng;
    // The scripted match. Changes to it are the server's side of the story, and the messages it
    // collects in Sent are the client's.
    ScriptedRoom room;
    // Holds a pointer to the room above, along with the config and the events that the scenes
    // listen to. A test that points it at a local object must take that pointer back before the
    // object ends.
    GameAssets assets;
};

// One match played from the matchmaking to the winner's screen without reloading the scene, so
// each stage starts from the objects and the room state the one before left. The screens that
// matter are found by name, checked and saved while they stand still.
TEST_F(GameScreensTest, EveryScreenOfTheMatchDrawsWithNoTextOverText) {
    room.AddPlayer({.id = "p1",
                    .name = "Ana",
                    .clientId = room.ClientId(),
                    .money = 1000,
                    .gas = 10,
                    .lockTokens = 1,
                    .avatar = 2});
    room.AddPlayer({.id = "p2",
                    .name = "Bo the Magnificent",
                    .clientId = "client-2",
                    .money = 1000,
                    .gas = 10,
                    .avatar = 4});
    // Loaded with two players already seated, so the popup is built with both rows filled. The
    // third player joins further down with the scene running, which tests the other way a row is
    // filled: by a change in the room.
    SceneManager::LoadScene("GameScene");
    RunSeconds(1.0);
    engine::GameObject* matchmaking = Active(WidgetNames::MatchmakingPopup);
    ASSERT_NE(matchmaking, nullptr);
    EXPECT_EQ(OverlappingTexts(*matchmaking), std::vector<std::string>{});
    Save("matchmaking_half");

    room.AddPlayer({.id = "p3",
                    .name = "Cy",
                    .clientId = "client-3",
                    .money = 1000,
                    .gas = 10,
                    .avatar = 1,
                    .isBot = true});
    RunSeconds(1.0);
    // The pointer found before the third player joined is still good, because nothing has reloaded
    // the scene since.
    EXPECT_EQ(OverlappingTexts(*matchmaking), std::vector<std::string>{});
    Save("matchmaking_full");

    // A match begins with these two events, loading and then playing. The scripted room raises
    // neither of them, so the tests raise them by hand in this order, and then wait long enough
    // for the popup to clear before the first turn is set.
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    // Turn number and phase change in one patch, since a decision phase belongs to a turn. Set one
    // after the other, the scene could see the new phase with the old number, or the other way
    // round.
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(0.5);
    auto* controller = engine::FindObjectOfType<GameController>();
    ASSERT_NE(controller, nullptr);
    // The choice is made on the client first, and the room's field is then set as the server's
    // answer, because a scripted room answers nothing by itself. The rival p3 has chosen as well
    // and p2 has not, which leaves somebody to wait for.
    controller->GoToAction("DUMPSTER");
    room.SetPlayerField("p1", "action", "DUMPSTER");
    room.SetPlayerField("p3", "action", "GAS_STATION");
    RunSeconds(0.5);
    engine::GameObject* waiting = Active("WaitForPlayers");
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(OverlappingTexts(*waiting), std::vector<std::string>{});
    Save("waiting");

    // A rival's connection lost (the server holds the seat), then the player's own: the card says so,
    // and "Reconnecting..." covers the match with the seconds the seat is still kept.
    room.SetPlayerField("p2", "connected", false);
    RunSeconds(0.3);
    // The note is found by name, but the check runs on its parent. The texts it could collide with
    // are its neighbours on the player's card, and they aren't below the note itself.
    engine::GameObject* away = Active("Reconnecting");
    ASSERT_NE(away, nullptr);
    ASSERT_NE(away->parent(), nullptr);
    EXPECT_EQ(OverlappingTexts(*away->parent()), std::vector<std::string>{});
    Save("player_reconnecting");
    // These fields are set by hand because no network code runs here. The countdown rounds up:
    // 23.4 s left reads 24, and it would still read 24 if the three frames were taken off (23.1),
    // so the expected text doesn't hang on who counts the time down.
    assets.roomReference.reconnecting = true;
    assets.roomReference.reconnectSecondsLeft = 23.4f;
    RunSeconds(0.3);
    engine::GameObject* reconnecting = Active("ReconnectingOverlay");
    ASSERT_NE(reconnecting, nullptr);
    EXPECT_EQ(OverlappingTexts(*reconnecting), std::vector<std::string>{});
    for (engine::Label* label : reconnecting->GetComponentsInChildren<engine::Label>()) {
        if (label->gameObject()->name() == "Countdown") {
            EXPECT_EQ(label->text, "Your seat is kept for 24 s");
        }
    }
    Save("reconnecting");
    // Both ends of the trouble are undone and both signs must be gone before the match goes on. An
    // overlay left standing would lie over the ranking that comes next.
    assets.roomReference.reconnecting = false;
    room.SetPlayerField("p2", "connected", true);
    RunSeconds(0.3);
    EXPECT_EQ(Active("ReconnectingOverlay"), nullptr);
    EXPECT_EQ(Active("Reconnecting"), nullptr);

    // The whole outcome of the turn comes in one patch with the next turn's number, so the ranking
    // is drawn from finished figures. The money makes p2 first with 1400 and leaves p1 and p3
    // level on 1250, so the ranking also draws two players with the same sum.
    room.Patch([&] {
        room.SetPlayerField("p1", "money", 1250);
        room.SetPlayerField("p1", "lastPlace", "BUYER");
        room.SetPlayerField("p2", "money", 1400);
        room.SetPlayerField("p2", "lastPlace", "AUCTION");
        room.SetPlayerField("p3", "money", 1250);
        room.SetPlayerField("p3", "lastPlace", "GAS_STATION");
        room.SetPlayerField("p3", "lockTokens", 2);
        room.Set("matchState.turnNumber", 3);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(2.4); // 0.3 s to the popup, then its slide ends 1.5 s later
    engine::GameObject* turnEnd = Active(WidgetNames::TurnEndPopup);
    ASSERT_NE(turnEnd, nullptr);
    EXPECT_EQ(OverlappingTexts(*turnEnd), std::vector<std::string>{});
    Save("turn_end");

    // Gives the turn change time to run out before the match ends. The final ranking would
    // otherwise open while the earlier popup is still on the screen.
    RunSeconds(2.0);
    // The match's winner is named by client id, where the auction's winner in a later test is
    // named by player key ("p1"). The status goes in the same patch, so the end of the match and
    // its winner are seen together.
    room.Patch([&] {
        room.Set("game.winner", room.ClientId());
        room.Set("game.gameStatus", "ENDED");
    });
    RunSeconds(0.8);
    engine::GameObject* endGame = Active(WidgetNames::EndGamePopup);
    ASSERT_NE(endGame, nullptr);
    EXPECT_EQ(OverlappingTexts(*endGame), std::vector<std::string>{});
    Save("final_ranking");

    // The middle of the 540 x 960 screen. A press there is enough to go on from the ranking, and
    // the test of the result screens presses higher up, at y 200, to the same effect.
    engine::Input::InjectClick({270, 480});
    RunSeconds(1.2);
    engine::GameObject* result = Active("ResultScreen");
    ASSERT_NE(result, nullptr);
    // The result screen replaces the ranking whole: it covers the screen, and its own texts are apart.
    const engine::Rect screen = result->WorldRect();
    // Exact equality is fine for these floats: the size is a whole number of pixels and comes from
    // stretching over the screen.
    EXPECT_EQ(screen.w, 540.0f);
    EXPECT_EQ(screen.h, 960.0f);
    EXPECT_EQ(OverlappingTexts(*result), std::vector<std::string>{});
    Save("winner");
}

// Every player's result screen at the end: the sole winner's with its confetti falling (two frames
// apart it has moved), a loss and a three-way tie, each with the place, the money and the recap.
TEST_F(GameScreensTest, TheResultScreenDrawsForAWinALossAndATie) {
    // The money is what each player ends the match with. For p1 it is reached in two steps, a sale
    // and then a change that is no sale, so the recap can be told from the final sum.
    struct Case {
        const char* name;
        std::int32_t money[3]; // p1 (the local player), p2, p3
        const char* title;
        const char* recap;
    };
    // The title follows from the place by money: 1400 is the highest of its row, 1000 is the
    // lowest of three, and three times 1000 is a tie. The recap is the same in each row because
    // the sale is the same, whatever the final sum is.
    const std::vector<Case> cases = {
        {"result_win", {1400, 1250, 1000}, "YOU WIN!", "Best sale $210  -  no lot won"},
        {"result_loss", {1000, 1400, 1250}, "3RD PLACE", "Best sale $210  -  no lot won"},
        {"result_tie", {1000, 1000, 1000}, "IT'S A TIE!", "Best sale $210  -  no lot won"},
    };
    // The rows share one engine and one room, so the end of the loop must put the room back to
    // where the next row can start from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 790 and not at the row's money, so that the sale below is worth 1000 - 790 =
        // 210, the figure the recap must name.
        room.AddPlayer(
            {.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 790, .gas = 10, .avatar = 2});
        // The rivals hold their final money from the start. Nothing they do during the match is
        // under test, just where they stand against p1.
        room.AddPlayer(
            {.id = "p2", .name = "Bo", .clientId = "client-2", .money = c.money[1], .gas = 10, .avatar = 4});
        room.AddPlayer({.id = "p3",
                        .name = "Cy",
                        .clientId = "client-3",
                        .money = c.money[2],
                        .gas = 10,
                        .avatar = 1,
                        .isBot = true});
        SceneManager::LoadScene("GameScene");
        RunSeconds(0.5);
        assets.enterLoadingState.Raise();
        assets.enterPlayingState.Raise();
        RunSeconds(1.5);
        // One sale at the buyers in the match: 790 to 1000.
        room.Patch([&] {
            // The phase and the visit to the buyers must be in place before the money moves, for
            // the rise to be taken as a sale.
            room.Set("matchState.turnNumber", 10);
            room.Set("matchState.turnState", "ACTION");
            room.SetPlayerField("p1", "action", "BUYER");
        });
        // Outside the patch above, so it arrives as a change of its own while p1 stands at the
        // buyers in the action phase.
        room.SetPlayerField("p1", "money", 1000);
        // Closes the action phase before the money moves again. In the winning row the next step
        // is 1000 to 1400, a rise of 400 that is larger than the sale; the recap must still say
        // $210.
        room.Set("matchState.turnState", "TURN_END");
        room.SetPlayerField("p1", "money", c.money[0]); // not at the buyers: no sale
        // The winner is the local client in all three rows, the lost one included. The expected
        // "3RD PLACE" and "IT'S A TIE!" therefore show that the title comes from comparing the
        // players' money and not from this field alone.
        room.Patch([&] {
            room.Set("game.winner", room.ClientId());
            room.Set("game.gameStatus", "ENDED");
        });
        RunSeconds(0.8);
        eng->RunFrames(1);
        engine::Input::InjectClick({270, 200});
        RunSeconds(1.2);
        engine::GameObject* result = Active("ResultScreen");
        ASSERT_NE(result, nullptr);
        auto* popup = engine::FindObjectOfType<EndGamePopup>();
        EXPECT_EQ(popup->resultTitle->text, c.title);
        EXPECT_EQ(popup->resultRecap->text, c.recap);
        EXPECT_EQ(OverlappingTexts(*result), std::vector<std::string>{});
        Save(c.name);
        // Checked in the winning row, where the confetti falls. The position is copied before the
        // frame runs; a reference would follow the object and compare it with itself.
        if (std::string(c.name) == "result_win") {
            engine::GameObject* confetti = result->Find("Celebration/Confetti");
            ASSERT_NE(confetti, nullptr);
            const engine::Vec2 before = confetti->transform.anchoredPosition;
            eng->RunFrames(1);
            EXPECT_NE(confetti->transform.anchoredPosition.y, before.y);
        }
        // Leaves by the screen's own button, called directly and not clicked, so the row ends the
        // way a player would end it. The half second lets the empty lobby replace the match before
        // the players are taken out of the room.
        popup->lobbyButton->onClick.Invoke();
        RunSeconds(0.5);
        room.Patch([&] {
            for (const char* id : {"p1", "p2", "p3"}) {
                room.RemovePlayer(id);
            }
            // Puts the status back, so that "ENDED" is a change again in the next row. A value
            // that is already there would give the scene nothing to react to.
            room.Set("game.gameStatus", "PLAYING");
        });
    }
}

// The match's own screens in the action popups' style: the matchmaking popup, the waiting overlay, the
// turn change with its ranking, the final ranking, the result screen and "Reconnecting..." lay every
// word on the cream cards (or the ribbon, the medal, a button), not on a flat dark box.
TEST_F(GameScreensTest, TheMatchScreensLayTheirWordsOnTheCreamCards) {
    // Two players are enough for these screens. The test follows the same stages as the one that
    // looks for text over text, but asks a second question of each screen.
    room.AddPlayer(
        {.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1000, .gas = 10, .avatar = 2});
    room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10, .avatar = 4});
    // A failed ASSERT leaves just this lambda, so a missing screen is reported under its name and
    // the remaining screens are still looked at. The exemption for the copy of the map's bar is
    // passed each time; it has an effect where such an object is above a label.
    const auto check = [&](std::string_view name) {
        SCOPED_TRACE(name);
        engine::GameObject* screen = Active(name);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(WordsOffTheArt(*screen, "LocalPlayerHud"), std::vector<std::string>{});
        EXPECT_EQ(OverlappingTexts(*screen), std::vector<std::string>{});
    };
    SceneManager::LoadScene("GameScene");
    RunSeconds(1.0);
    check(WidgetNames::MatchmakingPopup);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(0.5);
    // Choosing on the client and then setting the room's field puts up the waiting overlay, since
    // p2 has not chosen yet.
    engine::FindObjectOfType<GameController>()->GoToAction("DUMPSTER");
    room.SetPlayerField("p1", "action", "DUMPSTER");
    RunSeconds(0.5);
    check("WaitForPlayers");
    assets.roomReference.reconnecting = true;
    assets.roomReference.reconnectSecondsLeft = 20.0f;
    RunSeconds(0.3);
    check("ReconnectingOverlay");
    assets.roomReference.reconnecting = false;
    // Turn 2 is not one of the auction turns 3, 6 and 9, so this ranking leads into an ordinary
    // turn. The number changes together with the place p1 visited.
    room.Patch([&] {
        room.SetPlayerField("p1", "lastPlace", "DUMPSTER");
        room.Set("matchState.turnNumber", 2);
        room.Set("matchState.turnState", "DECISION");
    });
    // The popup comes 0.3 s after the patch and its slide ends 1.5 s later, so at 2.4 s it stands
    // still. Caught while sliding, its words and its card would be measured in passing.
    RunSeconds(2.4);
    check(WidgetNames::TurnEndPopup);
    RunSeconds(2.0);
    room.Patch([&] {
        room.Set("game.winner", room.ClientId());
        room.Set("game.gameStatus", "ENDED");
    });
    RunSeconds(0.8);
    check(WidgetNames::EndGamePopup);
    engine::Input::InjectClick({270, 480});
    RunSeconds(1.2);
    check("ResultScreen");
}

// The lobby's "How to play": the five places with their pictures, gas, locks, the bag limit and the
// auction turns, in ink on the cream card with room for every line.
TEST_F(GameScreensTest, TheTutorialSaysWhatEveryPlaceAndRuleIsOnTheCreamCard) {
    // Built by a direct call, because the fixture registers "LobbyScene" as an empty scene. Going
    // through the scene manager would give no lobby at all.
    BuildLobbyScene(assets);
    // No game server here: the lobby stays as it is built.
    engine::Destroy(engine::FindObjectOfType<Scripts::Networking::NetworkHandler>()->gameObject());
    RunSeconds(0.2);
    auto* lobby = engine::FindObjectOfType<LobbyController>();
    ASSERT_NE(lobby, nullptr);
    engine::GameObject* tutorial = lobby->tutorialPopup;
    ASSERT_NE(tutorial, nullptr);
    // Shown by hand, because what is under test is the card itself and not the button that opens
    // it. The second that follows lets it come to rest before it is measured.
    tutorial->SetActive(true);
    RunSeconds(1.0);
    EXPECT_EQ(OverlappingTexts(*tutorial), std::vector<std::string>{});
    EXPECT_EQ(WordsOffTheArt(*tutorial), std::vector<std::string>{});
    // Takes the text of each label that the search returns, without the filter for visible ones
    // that the two layout checks use. It answers whether the words are on the card, while those
    // checks answer whether they are well placed.
    std::vector<std::string> words;
    for (engine::Label* label : tutorial->GetComponentsInChildren<engine::Label>()) {
        words.push_back(label->text);
    }
    // The names of the places are labels of their own, so they must match whole. The topics below
    // stand inside sentences and are looked for as parts. Case counts in both: "Gas station"
    // doesn't satisfy the search for "gas".
    for (const char* expected : {"Dumpster", "Gas station", "Specialist", "Buyers", "Auction"}) {
        EXPECT_NE(std::find(words.begin(), words.end(), expected), words.end()) << expected;
    }
    for (const char* topic : {"gas", "lock token", "bag", "Auction turns"}) {
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [&](const std::string& w) {
            return w.find(topic) != std::string::npos;
        })) << topic;
    }
    Save("tutorial");
}

// The first match's hints: the map's on the first decision, the dumpster's once its popup is up, each
// beside its widget and not over it, GOT IT and SKIP HINTS remembered in the settings, and shown again
// after the settings' SHOW HINTS AGAIN.
TEST_F(GameScreensTest, HintsPointAtTheirWidgetAndAreRemembered) {
    // Undoes the fixture's setting before the scene is loaded, so the hints are on from the first
    // frame of the match.
    engine::StoredSettings::SetInt(SettingsKeys::HintsOff, 0);
    room.AddPlayer({.id = "p1",
                    .name = "Ana",
                    .clientId = room.ClientId(),
                    .money = 1000,
                    .gas = 10,
                    .items = {{"vase", 1}},
                    .avatar = 2});
    room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10, .avatar = 4});
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(1.0);
    // The book says which hint is up by its key, and gives an empty string when none is. The
    // bubble is the same object whatever the hint, so its name alone wouldn't tell.
    auto* book = engine::FindObjectOfType<HintBook>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->Showing(), "MAP");
    engine::GameObject* bubble = Active(WidgetNames::HintBubble);
    ASSERT_NE(bubble, nullptr);
    const engine::Rect place = Active("Place_DUMPSTER")->WorldRect();
    EXPECT_FALSE(Overlap(bubble->WorldRect(), place)); // the place can still be pressed
    EXPECT_EQ(OverlappingTexts(*bubble), std::vector<std::string>{});
    Save("hint_map");
    // The rectangle is read while the button is up, and its centre is pressed as an input event.
    // The press thus has to find its way to the button past whatever lies over it, which a direct
    // call would not show.
    const engine::Rect got = Active(WidgetNames::HintGotItButton)->WorldRect();
    engine::Input::InjectClick({got.x + got.w / 2, got.y + got.h / 2});
    RunSeconds(0.5);
    // Two separate facts: the bubble has gone now, and the hint is remembered. One without the
    // other would bring the hint back later or leave it on the screen.
    EXPECT_EQ(book->Showing(), "");
    EXPECT_TRUE(HintBook::Seen("MAP"));

    // The dumpster's popup: its own hint, pointing at COLLECT.
    room.Patch([&] {
        room.SetPlayerField("p1", "action", "DUMPSTER");
        room.SetMapEntry("players.p1.items", "robot", 1);
        room.SetPlayerField("p1", "lastDumpsterItem", "robot");
    });
    // Set after the patch with the find, so the action phase opens with the robot already in the
    // bag and named as the latest find.
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(1.6);
    EXPECT_EQ(book->Showing(), "DUMPSTER");
    EXPECT_FALSE(Overlap(Active(WidgetNames::HintBubble)->WorldRect(),
                         Active(WidgetNames::DumpsterConfirmButton)->WorldRect()));
    Save("hint_dumpster");
    // Skipping marks the hints that haven't been shown as well, which is why LOCK reads as seen
    // although no lock round took place.
    book->Skip();
    EXPECT_TRUE(HintBook::Seen("LOCK")); // skipped with the rest
    HintBook::ShowAgain();
    EXPECT_FALSE(HintBook::Seen("MAP"));
    // The dumpster's hint comes back and not the map's, although both are unseen again: what is on
    // the screen decides which hint is due, not the order in which they were first shown.
    RunSeconds(0.5);
    EXPECT_EQ(book->Showing(), "DUMPSTER"); // again, from the screen on show
}

// The dumpster popup and the discard view it hands over to, played with clicks at the widgets' centres
// (as a mouse or a touch would).
TEST_F(GameScreensTest, TheDumpsterPopupAndTheDiscardViewDrawAndTakeClicks) {
    // Replaces the whole config, and does so before the scene is built from it. The limit of 3 is
    // what this test turns on: the player starts with three items and finds a fourth.
    assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(R"({
      "configs": {"ITEM_LIMIT": 3, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 10},
      "auctionTurns": [3, 6, 9],
      "buyers": {"b0": {"bonus": 0, "categories": ["toys"], "name": "Kid", "asset": "buyer_kid"},
                 "b1": {"bonus": 0, "categories": ["antiques"], "name": "Curator", "asset": "buyer_curator"},
                 "b2": {"bonus": 0, "categories": ["jewelry"], "name": "Duchess", "asset": "buyer_duchess"}},
      "items": {
        "vase": {"id": "vase", "price": 40, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
        "robot": {"id": "robot", "price": 7.5, "category": "toys", "name": "Tin Robot", "archive": "item_robot"},
        "ring": {"id": "ring", "price": 12.5, "category": "jewelry", "name": "Silver Ring", "archive": "item_ring"},
        "radio": {"id": "radio", "price": 25, "category": "electronics", "name": "Transistor Radio",
                  "archive": "item_radio"}
      },
      "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}, "jewelry": {"id": "jewelry"},
                     "electronics": {"id": "electronics"}}
    })");
    // A vase, a ring and a robot fill the bag exactly to its limit of 3, so the single find to
    // come is enough to go over it.
    room.Patch([&] {
        room.AddPlayer({.id = "p1",
                        .name = "Ana",
                        .clientId = room.ClientId(),
                        .money = 1000,
                        .gas = 10,
                        .items = {{"vase", 1}, {"ring", 1}, {"robot", 1}},
                        .avatar = 2});
        room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
        // The buyers in play are a map from the slot, written as text, to a buyer of the config:
        // "0" to b0, "1" to b1, "2" to b2.
        for (int slot = 0; slot < 3; ++slot) {
            room.SetMapEntry("matchState.buyersState.buyers", std::to_string(slot),
                             "b" + std::to_string(slot));
        }
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(0.5);
    // The find is put into the bag and named as the latest find in one patch, ahead of the phase
    // change. When the popup opens, the bag holds 4 items against a limit of 3.
    room.Patch([&] {
        room.SetPlayerField("p1", "action", "DUMPSTER");
        room.SetMapEntry("players.p1.items", "radio", 1);
        room.SetPlayerField("p1", "lastDumpsterItem", "radio");
    });
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(1.6);
    engine::GameObject* dumpster = Active(WidgetNames::DumpsterPopup);
    ASSERT_NE(dumpster, nullptr);
    EXPECT_EQ(OverlappingTexts(*dumpster), std::vector<std::string>{});
    Save("dumpster");

    // Presses the middle of the named widget and lets half a second pass, so the caller finds the
    // screen after its animation. The assertion inside returns from the lambda alone; the test
    // continues and fails on what it expects next.
    const auto clickOn = [&](std::string_view name) {
        engine::GameObject* widget = Active(name);
        ASSERT_NE(widget, nullptr) << name;
        const engine::Rect rect = widget->WorldRect();
        engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
        RunSeconds(0.5);
    };
    // Forgets what was sent on the way here, so that the next checks see just what the clicks
    // below send.
    room.ClearSent();
    clickOn(WidgetNames::DumpsterConfirmButton);
    // With the bag over its limit, COLLECT must not end the action yet. It opens the discard view,
    // and the end of the action goes out after the discard.
    EXPECT_TRUE(room.Sent().empty());
    engine::GameObject* view = Active(WidgetNames::DiscardView);
    ASSERT_NE(view, nullptr);
    // One view takes over from the other. Both up at once would leave two sets of buttons to
    // press.
    EXPECT_EQ(Active(WidgetNames::DumpsterPopup), nullptr);
    EXPECT_EQ(OverlappingTexts(*view), std::vector<std::string>{});
    Save("discard_marking");

    clickOn("Cell2"); // the third of the older units
    EXPECT_EQ(OverlappingTexts(*view), std::vector<std::string>{});
    Save("discard_confirmable");
    clickOn(WidgetNames::DiscardConfirmButton);
    // The order is part of the check: the discard goes first and the end of the action after it.
    // The comparison is with the complete list, so a message sent twice would fail too. One item
    // is named, which brings the bag from 4 back to 3.
    ASSERT_EQ(room.SentNames(), (std::vector<std::string>{"discard_items", "end_action"}));
    EXPECT_EQ(room.Sent()[0].args["items"].size(), 1u);
    EXPECT_EQ(Active(WidgetNames::DiscardView), nullptr);
}

// The bottom HUD with the drawer open (its cells, the category counters and the item-limit line), then
// the specialist's popup with items of the buffed category and without, each confirmed with a click.
TEST_F(GameScreensTest, TheOpenDrawerAndTheSpecialistPopupDrawAndTakeClicks) {
    // A limit of 8 against the nine items handed out below (2 + 1 + 3 + 1 + 2), so the drawer is
    // drawn with more in it than the limit. Two kinds of antiques let the specialist's list have
    // more than one row.
    assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(R"({
      "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 10},
      "auctionTurns": [3, 6, 9],
      "items": {
        "vase": {"id": "vase", "price": 40, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
        "clock": {"id": "clock", "price": 32.5, "category": "antiques", "name": "Mantel Clock", "archive": "item_clock"},
        "robot": {"id": "robot", "price": 7.5, "category": "toys", "name": "Tin Robot", "archive": "item_robot"},
        "ring": {"id": "ring", "price": 12.5, "category": "jewelry", "name": "Silver Ring", "archive": "item_ring"},
        "radio": {"id": "radio", "price": 25, "category": "electronics", "name": "Transistor Radio",
                  "archive": "item_radio"}
      },
      "buyers": {"b0": {"bonus": 0, "categories": ["toys"], "name": "Kid", "asset": "buyer_kid"},
                 "b1": {"bonus": 0, "categories": ["antiques"], "name": "Curator", "asset": "buyer_curator"},
                 "b2": {"bonus": 0, "categories": ["jewelry"], "name": "Duchess", "asset": "buyer_duchess"}},
      "categories": {"antiques": {"id": "antiques"}, "electronics": {"id": "electronics"},
                     "jewelry": {"id": "jewelry"}, "toys": {"id": "toys"}}
    })");
    room.Patch([&] {
        room.AddPlayer({.id = "p1",
                        .name = "Ana",
                        .clientId = room.ClientId(),
                        .money = 1000,
                        .gas = 10,
                        .items = {{"vase", 2}, {"clock", 1}, {"robot", 3}, {"ring", 1}, {"radio", 2}},
                        .lockTokens = 1,
                        .avatar = 2});
        room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
        room.AddPlayer(
            {.id = "p3", .name = "Cy", .clientId = "client-3", .money = 900, .gas = 8, .isBot = true});
        // Each of the three slots gets its own buyer, b0 to b2.
        for (int slot = 0; slot < 3; ++slot) {
            room.SetMapEntry("matchState.buyersState.buyers", std::to_string(slot),
                             "b" + std::to_string(slot));
        }
        room.Set("matchState.specialist", "antiques");
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(0.5);
    // Half a second after each press lets the drawer or the popup finish moving before its texts
    // are measured.
    const auto clickOn = [&](std::string_view name) {
        engine::GameObject* widget = Active(name);
        ASSERT_NE(widget, nullptr) << name;
        const engine::Rect rect = widget->WorldRect();
        engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
        RunSeconds(0.5);
    };
    // The tab works both ways: this press opens the drawer, and the same press further down closes
    // it.
    clickOn(WidgetNames::InventoryTab);
    engine::GameObject* drawer = Active("Drawer");
    ASSERT_NE(drawer, nullptr);
    // The whole bar is checked and not the drawer alone, so a text in the drawer that runs into
    // one of the bar's own labels is found as well.
    engine::GameObject* hud = Active("LocalPlayer");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(OverlappingTexts(*hud), std::vector<std::string>{});
    Save("hud_drawer_open");
    clickOn(WidgetNames::InventoryTab);
    EXPECT_EQ(Active("Drawer"), nullptr);
    Save("hud_drawer_closed");
    // Turn 1 has no auction: a press on the auction house floats the reason up.
    room.ClearSent();
    // The auctions of this config are in turns 3, 6 and 9, and this is turn 1. The press is
    // answered on the client alone, with a message that floats up and nothing sent.
    clickOn("Place_AUCTION");
    EXPECT_TRUE(room.Sent().empty());
    engine::GameObject* refusal = Active("Refusal_AUCTION");
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(OverlappingTexts(*refusal), std::vector<std::string>{});
    Save("auction_closed");
    // Lets the floating message finish, so it isn't in the specialist's pictures.
    RunSeconds(1.0);

    // Two visits: one holding antiques (listed at the raised prices), one holding none of them.
    const std::vector<std::pair<std::string, std::string>> visits = {{"antiques", "specialist"},
                                                                     {"jewelry", "specialist_no_items"}};
    for (const auto& [category, screen] : visits) {
        SCOPED_TRACE(category);
        if (category == "jewelry") {
            // The ring is the one kind of jewelry in the bag, so a count of 0 leaves nothing of
            // that category and brings up the popup's other form. The count is set to zero and the
            // entry is not taken out, so the popup has to treat a zero as holding none.
            room.SetMapEntry("players.p1.items", "ring", 0);
        }
        room.Patch([&] {
            // The visit's category is taken from the buff the player was given, which differs
            // between the two rows, while the turn's specialist in the room stays "antiques" for
            // both.
            room.SetPlayerField("p1", "action", "SPECIALIST");
            room.SetPlayerField("p1", "lastSpecialistBuff", category);
            room.SetMapEntry("players.p1.buffs", category, 1);
        });
        room.Set("matchState.turnState", "ACTION");
        RunSeconds(1.6);
        engine::GameObject* popup = Active(WidgetNames::SpecialistPopup);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
        Save(screen);
        room.ClearSent();
        clickOn(WidgetNames::SpecialistConfirmButton);
        // Reading and confirming is all there is to do at the specialist, so one message goes out,
        // in both forms of the popup.
        EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
        RunSeconds(0.5);
        EXPECT_EQ(Active(WidgetNames::SpecialistPopup), nullptr);
        // Back to the decision phase without a new turn number, so that "ACTION" is a change again
        // for the second visit.
        room.Set("matchState.turnState", "DECISION");
        RunSeconds(0.5);
    }
}

// Plays a sale with clicks: a buyer is chosen, one slot is emptied, the sale is refused while it
// is empty, the item is put back and the sale goes through. Pictures are taken between the steps,
// and the message to the server is compared with what stood in the slots.
TEST_F(GameScreensTest, TheSellPopupDrawsAndSellsWithClicks) {
    // The first buyer wants two antiques and a toy, and the bag below holds exactly one way to
    // serve that: the vase, the clock and the robot. The ring and the radio are there as items
    // this buyer doesn't want. Prices and bonuses with halves test that amounts with cents fit
    // their labels.
    assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(R"({
      "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 10},
      "auctionTurns": [3, 6, 9],
      "buyers": {"b0": {"bonus": 40.5, "categories": ["antiques", "antiques", "toys"], "name": "Curator", "asset": "buyer_curator"},
                 "b1": {"bonus": 25, "categories": ["jewelry", "jewelry", "electronics"], "name": "Duchess", "asset": "buyer_duchess"},
                 "b2": {"bonus": 60, "categories": ["toys", "electronics", "antiques"], "name": "Kid", "asset": "buyer_kid"}},
      "items": {
        "vase": {"id": "vase", "price": 95, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
        "clock": {"id": "clock", "price": 120.5, "category": "antiques", "name": "Pendulum Clock", "archive": "item_clock"},
        "robot": {"id": "robot", "price": 7.5, "category": "toys", "name": "Tin Robot", "archive": "item_robot"},
        "ring": {"id": "ring", "price": 12.5, "category": "jewelry", "name": "Silver Ring", "archive": "item_ring"},
        "radio": {"id": "radio", "price": 45.5, "category": "electronics", "name": "Transistor Radio",
                  "archive": "item_radio"}
      },
      "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}, "jewelry": {"id": "jewelry"},
                     "electronics": {"id": "electronics"}}
    })");
    room.Patch([&] {
        room.AddPlayer({.id = "p1",
                        .name = "Ana",
                        .clientId = room.ClientId(),
                        .money = 1000,
                        .gas = 10,
                        .items = {{"vase", 1}, {"clock", 1}, {"robot", 1}, {"ring", 1}, {"radio", 1}},
                        .buffs = {{"antiques", 1}},
                        .avatar = 2});
        room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
        for (int slot = 0; slot < 3; ++slot) {
            room.SetMapEntry("matchState.buyersState.buyers", std::to_string(slot),
                             "b" + std::to_string(slot));
        }
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(0.5);
    room.SetPlayerField("p1", "action", "BUYER");
    // The visit is set just before, so the action phase opens with p1 already at the buyers and
    // the sell popup can come up.
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(1.6);
    engine::GameObject* popup = Active(WidgetNames::SellPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
    Save("sell_open");

    const auto clickOn = [&](std::string_view name) {
        engine::GameObject* widget = Active(name);
        ASSERT_NE(widget, nullptr) << name;
        const engine::Rect rect = widget->WorldRect();
        engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
        RunSeconds(0.5);
    };
    room.ClearSent();
    // Choosing a buyer fills the slots from the bag by itself. The wants are antiques, antiques,
    // toys, so the slots hold the clock, the vase and the robot, in the order of the bag's map.
    clickOn(std::string(WidgetNames::SellBuyer) + "0");
    EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
    Save("sell_chosen");
    clickOn(std::string(WidgetNames::SellSlot) + "2"); // the robot out: not sellable now
    Save("sell_slot_empty");
    // With one slot empty the press must send nothing. The popup stays up, and the item can go
    // back in.
    clickOn(WidgetNames::SellButton);
    EXPECT_TRUE(room.Sent().empty());
    clickOn("Cell3"); // the robot back in (the cells follow the map: clock, radio, ring, robot, vase)
    const engine::Rect sellButton = Active(WidgetNames::SellButton)->WorldRect();
    // Pressed by hand and not with clickOn, which would run half a second. The picture of the
    // items in flight has to be taken 0.2 s after the press.
    engine::Input::InjectClick({sellButton.x + sellButton.w / 2, sellButton.y + sellButton.h / 2});
    RunSeconds(0.2);
    Save("sell_sold"); // the sold items on their way to the bar's money
    RunSeconds(0.5);
    // The sale goes first and the end of the action after it. Both come from the one press on the
    // sell button.
    ASSERT_EQ(room.SentNames(), (std::vector<std::string>{"sell_items", "end_action"}));
    // The items are compared in the order of the slots: the clock comes before the vase because
    // the bag's map is sorted by key, and the robot is last because it was put back into the third
    // slot.
    EXPECT_EQ(room.Sent()[0].args,
              nlohmann::json({{"buyerId", "b0"}, {"items", {"clock", "vase", "robot"}}}));
    EXPECT_EQ(Active(WidgetNames::SellPopup), nullptr);
}

// The lock round's offer, the locked player's popup and the gas station's full tank, each played with a
// click at its button.
TEST_F(GameScreensTest, TheLockOfferTheLockedPopupAndTheGasStationDrawAndTakeClicks) {
    // A lock costs 1 here and the player below holds 2 tokens, so the offer can be taken. A single
    // buyer is enough for the config, as no sale is made; it is put into all three slots further
    // down.
    assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(R"({
      "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 10, "LOCK_COST": 1},
      "auctionTurns": [3, 6, 9],
      "buyers": {"b0": {"bonus": 0, "categories": ["toys"], "name": "Kid", "asset": "buyer_kid"}},
      "items": {"robot": {"id": "robot", "price": 7.5, "category": "toys", "name": "Tin Robot",
                          "archive": "item_robot"}},
      "categories": {"toys": {"id": "toys"}}
    })");
    room.Patch([&] {
        room.AddPlayer({.id = "p1",
                        .name = "Ana",
                        .clientId = room.ClientId(),
                        .money = 1000,
                        .gas = 4,
                        .lockTokens = 2,
                        .avatar = 2});
        room.AddPlayer({.id = "p2",
                        .name = "Bo the Magnificent",
                        .clientId = "client-2",
                        .money = 1200,
                        .gas = 8,
                        .avatar = 4});
        room.AddPlayer({.id = "p3",
                        .name = "Cy",
                        .clientId = "client-3",
                        .money = 900,
                        .gas = 6,
                        .avatar = 1,
                        .isBot = true});
        for (const char* slot : {"0", "1", "2"}) {
            room.SetMapEntry("matchState.buyersState.buyers", slot, "b0");
        }
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    // Opens a turn with the marks of the last one cleared for all three players, as a new turn
    // would. The chosen places are left alone on purpose: turn 2 relies on p1 still being at the
    // buyers. From the second turn on, the ranking of the turn change comes first, hence the
    // longer wait.
    const auto turn = [&](int number) {
        room.Patch([&] {
            room.Set("matchState.turnNumber", number);
            room.Set("matchState.turnState", "DECISION");
            for (const char* id : {"p1", "p2", "p3"}) {
                room.SetPlayerField(id, "locked", false);
                room.SetPlayerField(id, "actionEnded", false);
            }
        });
        RunSeconds(number > 1 ? 4.0 : 0.5);
    };
    // Waits 0.6 s after the press, time for a popup to be gone by the checks that follow.
    const auto clickOn = [&](std::string_view name) {
        engine::GameObject* widget = Active(name);
        ASSERT_NE(widget, nullptr) << name;
        const engine::Rect rect = widget->WorldRect();
        engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
        RunSeconds(0.6);
    };

    // Turn 1: first at the buyers, with both others after.
    turn(1);
    // All three go to the same place, since a lock round needs someone to lock out. The order in
    // which they stand there is set after the phase has changed.
    room.Patch([&] {
        for (const char* id : {"p1", "p2", "p3"}) {
            room.SetPlayerField(id, "action", "BUYER");
        }
    });
    room.Set("matchState.turnState", "LOCK");
    // A lock round is keyed by the turn and the place, "1:BUYER" for turn 1 at the buyers. Its
    // order map runs from "0", so p1 was there first and gets the offer.
    room.Patch([&] {
        room.SetMapEntry("matchState.lockStates.1:BUYER.playerOrder", "0", "p1");
        room.SetMapEntry("matchState.lockStates.1:BUYER.playerOrder", "1", "p2");
        room.SetMapEntry("matchState.lockStates.1:BUYER.playerOrder", "2", "p3");
    });
    RunSeconds(0.5);
    engine::GameObject* offer = Active(WidgetNames::LockOfferPopup);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(OverlappingTexts(*offer), std::vector<std::string>{});
    Save("lock_offer");
    room.ClearSent();
    // The rectangle is read and the press made by hand because the padlock's picture is due one
    // frame later. A wait of 0.6 s would show the offer already gone.
    const engine::Rect lockButton = Active(WidgetNames::LockButton)->WorldRect();
    engine::Input::InjectClick({lockButton.x + lockButton.w / 2, lockButton.y + lockButton.h / 2});
    RunSeconds(0.1);
    Save("lock_snapping"); // the padlock shut, the offer on its way out
    RunSeconds(0.5);
    // One press, one message. The offer closes by itself and nothing else goes out.
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"lock"});
    EXPECT_EQ(Active(WidgetNames::LockOfferPopup), nullptr);

    // Turn 2: locked at the buyers by the player who got there first.
    room.Remove("matchState.lockStates.1:BUYER");
    turn(2);
    // Both p1 and p3 are locked and p2 is not, which makes p2 the one who locked. p1's place still
    // reads BUYER from the turn before, so the popup has a place to name.
    room.Patch([&] {
        room.SetPlayerField("p1", "locked", true);
        room.SetPlayerField("p3", "locked", true);
    });
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(1.5);
    engine::GameObject* locked = Active(WidgetNames::BlockedPopup);
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(OverlappingTexts(*locked), std::vector<std::string>{});
    Save("locked");
    room.ClearSent();
    // Nothing is pressed here. The popup of a locked player ends the action by itself within these
    // 4 s, because there is nothing left for that player to do.
    RunSeconds(4.0);
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
    EXPECT_EQ(Active(WidgetNames::BlockedPopup), nullptr);

    // Turn 3: the gas station.
    turn(3);
    // The tank goes from 4 to 10 in the same patch that names the place, ahead of the action
    // phase, so the popup opens on the full tank.
    room.Patch([&] {
        room.SetPlayerField("p1", "action", "GAS_STATION");
        room.SetPlayerField("p1", "gas", 10);
        room.SetPlayerField("p1", "lockTokens", 2);
    });
    room.Set("matchState.turnState", "ACTION");
    RunSeconds(1.6);
    engine::GameObject* gas = Active(WidgetNames::GasStationPopup);
    ASSERT_NE(gas, nullptr);
    EXPECT_EQ(OverlappingTexts(*gas), std::vector<std::string>{});
    Save("gas_station");
    room.ClearSent();
    clickOn(WidgetNames::GasStationConfirmButton);
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
    EXPECT_EQ(Active(WidgetNames::GasStationPopup), nullptr);
}

} // namespace
} // namespace Korvadel::Testing

namespace Korvadel::Testing {
namespace {

// The auction screen and the HUD's bid controls while bidding, the bids once the round ended, the win
// screen, and the discard view with a won lot, played with clicks at the widgets (the slider pressed
// where a bid of $600 lies).
// A lone bidder has no slider: the sheet says why, in the slider's place, and the bid is the minimum.
TEST_F(GameScreensTest, TheLoneBiddersSheetSaysWhyThereIsNoSlider) {
    // No buyers are configured, since this test doesn't go near them. Two kinds of items are
    // enough to fill the lot.
    assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(R"({
      "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 10, "AUCTION_HIDDEN_ITEMS_AMOUNT": 2},
      "auctionTurns": [3],
      "items": {
        "vase": {"id": "vase", "price": 95, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
        "robot": {"id": "robot", "price": 35, "category": "toys", "name": "Tin Robot", "archive": "item_robot"}
      },
      "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}}
    })");
    room.Patch([&] {
        room.AddPlayer(
            {.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1050, .gas = 10, .avatar = 2});
        room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .avatar = 4});
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    // Goes straight to turn 3, this config's one auction turn. The wait of 4 s that follows lets
    // the turn change play out.
    room.Patch([&] {
        room.Set("matchState.turnNumber", 3);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(4.0);
    // Just p1 goes to the auction. p2 is in the match but stays away, and that is what makes p1 a
    // lone bidder.
    room.Patch([&] {
        room.SetPlayerField("p1", "action", "AUCTION");
        const char* lot[] = {"vase", "robot", "vase", "robot", "vase"};
        // The five places of the lot are filled by repeating the two kinds. The lot, the minimum
        // and the duration are set a patch ahead of the status, so the bidding opens with all of
        // them known.
        for (int k = 0; k < 5; ++k) {
            room.SetMapEntry("matchState.auction.items", std::to_string(k), lot[k]);
        }
        room.Set("matchState.auction.minimumBid", 250);
        room.Set("matchState.auction.duration", 10000);
    });
    room.Patch([&] { // the bidding opens with the action phase, as the server does it
        room.Set("matchState.turnState", "ACTION");
        room.Set("matchState.auction.status", "BIDDING");
    });
    RunSeconds(1.6);
    engine::GameObject* sliders = Active(WidgetNames::AuctionSliderGroup);
    // The sheet as a whole must be up while its slider is not: the text stands in for the slider
    // alone, and the button to bid is still needed.
    ASSERT_NE(sliders, nullptr);
    EXPECT_EQ(Active(WidgetNames::AuctionBidSlider), nullptr);
    ASSERT_NE(Active("AloneText"), nullptr);
    EXPECT_EQ(OverlappingTexts(*sliders), std::vector<std::string>{});
    Save("auction_lone_bidder");
}

// One auction round from the bid sheet to the discard: p1 bids $600 with the slider, wins, and
// ends up with more than the bag may hold. The figures are chosen to agree with each other, 1050 -
// 600 = 450 in money and 5 + 5 = 10 items against a limit of 8.
TEST_F(GameScreensTest, TheAuctionScreenDrawsItsBiddingAndItsResults) {
    assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(R"({
      "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 10, "AUCTION_HIDDEN_ITEMS_AMOUNT": 2},
      "auctionTurns": [3, 6, 9],
      "buyers": {"b0": {"bonus": 0, "categories": ["toys"], "name": "Kid", "asset": "buyer_kid"},
                 "b1": {"bonus": 0, "categories": ["antiques"], "name": "Curator", "asset": "buyer_curator"},
                 "b2": {"bonus": 0, "categories": ["jewelry"], "name": "Duchess", "asset": "buyer_duchess"}},
      "items": {
        "vase": {"id": "vase", "price": 95, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
        "camera": {"id": "camera", "price": 130, "category": "electronics", "name": "Film Camera", "archive": "item_camera"},
        "ring": {"id": "ring", "price": 210.99, "category": "jewelry", "name": "Diamond Ring", "archive": "item_ring"},
        "robot": {"id": "robot", "price": 35, "category": "toys", "name": "Tin Robot", "archive": "item_robot"},
        "gramophone": {"id": "gramophone", "price": 180.75, "category": "antiques", "name": "Gramophone",
                       "archive": "item_gramophone"},
        "radio": {"id": "radio", "price": 45.5, "category": "electronics", "name": "Transistor Radio",
                  "archive": "item_radio"}
      },
      "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}, "jewelry": {"id": "jewelry"},
                     "electronics": {"id": "electronics"}}
    })");
    // Each item of the lot appears once, so the lot adds one of each to the winner's bag.
    const std::vector<std::string> lot = {"vase", "camera", "ring", "robot", "gramophone"};
    room.Patch([&] {
        // Money of $1050 and a minimum of $250 both lie between two steps of the slider, so its
        // ends are $300 and $1000. The bag starts with 3 radios and 2 robots, 5 items of the 8 it
        // may hold.
        room.AddPlayer({.id = "p1",
                        .name = "Ana",
                        .clientId = room.ClientId(),
                        .money = 1050,
                        .gas = 10,
                        .items = {{"radio", 3}, {"robot", 2}},
                        .avatar = 2});
        room.AddPlayer(
            {.id = "p2", .name = "Bo the Magnificent", .clientId = "client-2", .money = 1000, .avatar = 4});
        room.AddPlayer(
            {.id = "p3", .name = "Cy", .clientId = "client-3", .money = 900, .avatar = 1, .isBot = true});
        for (int slot = 0; slot < 3; ++slot) {
            room.SetMapEntry("matchState.buyersState.buyers", std::to_string(slot),
                             "b" + std::to_string(slot));
        }
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 3);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(4.0); // the turn change
    room.Patch([&] {
        // All three are at the auction, so there are rivals and the sheet shows its slider.
        for (const char* id : {"p1", "p2", "p3"}) {
            room.SetPlayerField(id, "action", "AUCTION");
        }
        for (std::size_t k = 0; k < lot.size(); ++k) {
            room.SetMapEntry("matchState.auction.items", std::to_string(k), lot[k]);
        }
        room.Set("matchState.auction.minimumBid", 250);
        room.Set("matchState.auction.duration", 10000);
    });
    room.Patch([&] { // the bidding opens with the action phase, as the server does it
        room.Set("matchState.turnState", "ACTION");
        room.Set("matchState.auction.status", "BIDDING");
    });
    RunSeconds(1.6);
    engine::GameObject* popup = Active(WidgetNames::AuctionPopup);
    engine::GameObject* sliders = Active(WidgetNames::AuctionSliderGroup);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(sliders, nullptr);
    EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
    EXPECT_EQ(OverlappingTexts(*sliders), std::vector<std::string>{});
    // The bid controls sit between the screen and the local player's bar, apart from both.
    const engine::Rect controls = sliders->WorldRect();
    EXPECT_GE(controls.y, 700.0f);              // under the screen's panel
    EXPECT_LE(controls.y + controls.h, 884.5f); // over the bar

    // Waits 0.3 s, shorter than elsewhere, as the bid's round is running. clickOn below finds a
    // widget's middle and comes through here.
    const auto clickAt = [&](engine::Vec2 at) {
        engine::Input::InjectClick(at);
        RunSeconds(0.3);
    };
    const auto clickOn = [&](std::string_view name) {
        engine::GameObject* widget = Active(name);
        ASSERT_NE(widget, nullptr) << name;
        const engine::Rect rect = widget->WorldRect();
        clickAt({rect.x + rect.w / 2, rect.y + rect.h / 2});
    };
    // $300 .. $1000 across the slider: $600 lies at 3/7 of it (a whole number rounded up to the step).
    const engine::Rect slider = Active(WidgetNames::AuctionBidSlider)->WorldRect();
    // Presses where $550 lies: (550 - 300) / 700 is about 0.36 of the width. Amounts above 500 and
    // up to 600 round up to 600, so the press sits in the middle of that range and a shift of a
    // few pixels doesn't change the bid.
    clickAt({slider.x + slider.w * (550.0f - 300.0f) / 700.0f, slider.y + slider.h / 2});
    EXPECT_EQ(OverlappingTexts(*sliders), std::vector<std::string>{});
    Save("auction_bidding");

    room.ClearSent();
    clickOn(WidgetNames::AuctionBidButton);
    ASSERT_EQ(room.SentNames(), std::vector<std::string>{"bid"});
    // The message carries the amount as rounded to the step, not the $550 under the press.
    EXPECT_EQ(room.Sent()[0].args, nlohmann::json({{"value", 600}}));
    RunSeconds(0.5);
    // Once the bid is out the sheet goes, and with it the chance of a second bid in this round.
    // The auction screen itself stays up for the others' bids.
    EXPECT_EQ(Active(WidgetNames::AuctionSliderGroup), nullptr);
    EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
    Save("auction_waiting");

    // The round ends: the lot goes to the local player, over the bag's limit.
    room.Patch([&] {
        // Each lot item is added to the count the player already has. The robots go from 2 to 3;
        // writing a plain 1 would have taken two away. With the radios untouched the bag now holds
        // 10.
        for (const std::string& item : lot) {
            room.SetMapEntry("players.p1.items", item, room.State().players.Get("p1")->items.Get(item) + 1);
        }
        room.SetPlayerField("p1", "money", 450);
    });
    // The bids and the winner come in a patch of their own, after the items and the money have
    // moved, so by the time the result shows, the bag is already over its limit. A bid of 0 is
    // listed for p3. The winner is given by player key.
    room.Patch([&] {
        room.SetMapEntry("matchState.auction.publicBids", "p1", 600);
        room.SetMapEntry("matchState.auction.publicBids", "p2", 540);
        room.SetMapEntry("matchState.auction.publicBids", "p3", 0);
        room.Set("matchState.auction.winner", "p1");
    });
    RunSeconds(0.6);
    EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
    Save("auction_results");
    RunSeconds(2.0);
    EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
    Save("auction_won");
    RunSeconds(2.0); // the discard view 2 s after the win screen, the screen gone 0.4 s later
    engine::GameObject* view = Active(WidgetNames::DiscardView);
    ASSERT_NE(view, nullptr);
    // The discard view follows from the bag holding 10 of 8. The auction screen must have gone by
    // then and not lie under it.
    EXPECT_EQ(Active(WidgetNames::AuctionPopup), nullptr);
    EXPECT_EQ(OverlappingTexts(*view), std::vector<std::string>{});
    Save("auction_discard");
}

} // namespace
} // namespace Korvadel::Testing

namespace Korvadel::Testing {
namespace {

// A draw: the bids of the round that ended stay on screen, then the bid controls come back with the new
// minimum under the banner of the new round.
TEST_F(GameScreensTest, TheAuctionDrawShowsTheTiedBidsAndTheNextRound) {
    // The auction is in turn 1 here, which saves the test a turn change: the first turn opens
    // without a ranking before it.
    assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(R"({
      "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 10, "AUCTION_HIDDEN_ITEMS_AMOUNT": 2},
      "auctionTurns": [1],
      "buyers": {"b0": {"bonus": 0, "categories": ["toys"], "name": "Kid", "asset": "buyer_kid"}},
      "items": {
        "vase": {"id": "vase", "price": 95, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
        "robot": {"id": "robot", "price": 35, "category": "toys", "name": "Tin Robot", "archive": "item_robot"},
        "radio": {"id": "radio", "price": 45.5, "category": "electronics", "name": "Transistor Radio",
                  "archive": "item_radio"}
      },
      "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}, "electronics": {"id": "electronics"}}
    })");
    room.Patch([&] {
        room.AddPlayer(
            {.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1000, .gas = 10, .avatar = 2});
        room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .avatar = 4});
        room.SetMapEntry("matchState.buyersState.buyers", "0", "b0");
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(0.5);
    // Both players are at the auction, since a draw takes two bids. Three items are enough for the
    // lot.
    room.Patch([&] {
        room.SetPlayerField("p1", "action", "AUCTION");
        room.SetPlayerField("p2", "action", "AUCTION");
        room.SetMapEntry("matchState.auction.items", "0", "vase");
        room.SetMapEntry("matchState.auction.items", "1", "robot");
        room.SetMapEntry("matchState.auction.items", "2", "radio");
        room.Set("matchState.auction.minimumBid", 250);
        room.Set("matchState.auction.duration", 10000);
    });
    room.Patch([&] { // the bidding opens with the action phase, as the server does it
        room.Set("matchState.turnState", "ACTION");
        room.Set("matchState.auction.status", "BIDDING");
    });
    RunSeconds(1.6);
    engine::GameObject* bid = Active(WidgetNames::AuctionBidButton);
    ASSERT_NE(bid, nullptr);
    const engine::Rect rect = bid->WorldRect();
    // Bids without touching the slider, so the amount is the lowest it offers: $300, the first
    // step above the minimum of 250. The tied bids below say the same.
    engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
    RunSeconds(0.5);
    // The tied bids and the new round arrive together: round 1, a higher minimum of 400 and half
    // the time. The status isn't touched and still says that bidding goes on; the round number is
    // what tells the client that a new one began.
    room.Patch([&] {
        room.SetMapEntry("matchState.auction.publicBids", "p1", 300);
        room.SetMapEntry("matchState.auction.publicBids", "p2", 300);
        room.Set("matchState.auction.minimumBid", 400);
        room.Set("matchState.auction.duration", 5000);
        room.Set("matchState.auction.round", 1);
    });
    // Long enough for the tied bids to be shown first. The sheet that p1's own bid had closed must
    // be back by then, under the banner of the draw.
    RunSeconds(2.3);
    engine::GameObject* popup = Active(WidgetNames::AuctionPopup);
    engine::GameObject* sliders = Active(WidgetNames::AuctionSliderGroup);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(sliders, nullptr);
    ASSERT_NE(Active("DrawBanner"), nullptr);
    EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
    EXPECT_EQ(OverlappingTexts(*sliders), std::vector<std::string>{});
    Save("auction_draw");
}

// A server that keeps the socket open and sends nothing more: once the phase's deadline and the margin
// have passed, the stalled match popup says so; progress closes it, WAIT puts it off for as long again,
// and LEAVE leaves the room with consent.
TEST_F(GameScreensTest, AStalledMatchIsToldWithAChoiceToWaitOrLeave) {
    // A reference into the config that the running scene uses, so the times set below are the ones
    // the stall watch counts with. They are short, to keep the number of frames down.
    auto& parameters = assets.roomReference.ServerGameConfig.gameParameters;
    parameters.decisionTimeout = 4000;
    parameters.lockTimeout = 1000;
    parameters.actionTimeout = 3000;
    room.AddPlayer({.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1000, .gas = 10});
    room.AddPlayer(
        {.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10, .isBot = true});
    SceneManager::LoadScene("GameScene");
    RunSeconds(1.0);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    // The watch starts counting with this patch. From here the room says nothing more, as a server
    // would that stopped in the middle of a match.
    room.Patch([&] {
        room.Set("game.gameStatus", "PLAYING");
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(8.5); // 4 s of decision and 5 s of margin: not yet
    EXPECT_EQ(Active(WidgetNames::StallPopup), nullptr);
    // The deadline is 4 + 5 = 9 s. The check above was made at 8.5 s and this one is made at 9.5
    // s, so the popup must have come up between the two.
    RunSeconds(1.0);
    engine::GameObject* popup = Active(WidgetNames::StallPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
    Save("stalled");

    room.Set("matchState.turnState", "LOCK"); // the server moves on: the popup goes
    // Two frames are enough to see the popup go: a change of phase is progress, and the wait
    // starts over with the new phase's time.
    RunSeconds(0.2);
    EXPECT_EQ(Active(WidgetNames::StallPopup), nullptr);
    // A lock round lasts 1 s for each player, so 2 s here, and the margin of 5 s brings it to 7 s.
    // With the 0.2 s already run this check comes at 7.2 s.
    RunSeconds(7.0); // a lock round of two players: 2 s, and the margin
    ASSERT_NE(Active(WidgetNames::StallPopup), nullptr);

    const auto press = [&](const char* name) {
        engine::GameObject* button = Active(name);
        ASSERT_NE(button, nullptr) << name;
        const engine::Rect rect = button->WorldRect();
        engine::Input::InjectClick({rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f});
        RunSeconds(0.2);
    };
    press(WidgetNames::StallWaitButton);
    EXPECT_EQ(Active(WidgetNames::StallPopup), nullptr);
    // WAIT starts the 7 s again. Two waits of 0.2 s and 6 s make 6.2 s, which is too early for the
    // popup; the 1.5 s that follow make 7.7 s, and it is back.
    RunSeconds(6.0);
    EXPECT_EQ(Active(WidgetNames::StallPopup), nullptr) << "WAIT puts it off for the whole time again";
    RunSeconds(1.5);
    ASSERT_NE(Active(WidgetNames::StallPopup), nullptr);
    press(WidgetNames::StallLeaveButton);
    // Each leave is recorded with its consent, so one entry that is true means that the room was
    // left once, and on purpose. A leave without consent would look like a lost connection.
    EXPECT_EQ(room.Leaves(), std::vector<bool>{true});
}

// Neither a client taking its seat back nor one whose process was stopped (a phone back from the
// background, its first frame 20 s long) says the server stood still: no stalled match popup, and the
// watch counts afresh from there.
TEST_F(GameScreensTest, NoStalledMatchWhileReconnectingOrAfterTheClientWasStopped) {
    // With 4 s of decision and the margin of 5 s the popup is due after 9 s. The gaps made below,
    // 20 s and 12 s, are both longer, so either would bring it up if it were counted.
    auto& parameters = assets.roomReference.ServerGameConfig.gameParameters;
    parameters.decisionTimeout = 4000;
    room.AddPlayer({.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1000, .gas = 10});
    room.AddPlayer(
        {.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10, .isBot = true});
    SceneManager::LoadScene("GameScene");
    RunSeconds(1.0);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    room.Patch([&] {
        room.Set("game.gameStatus", "PLAYING");
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(1.0);
    // The scale stretches a step of 0.1 s by 200, which makes the one frame that follows 20 s
    // long. It is set back right after, or the waits below would be 200 times as long too.
    eng->SetTimeScale(20.0 / Step); // one frame of 20 s
    RunSeconds(Step);
    eng->SetTimeScale(1.0);
    EXPECT_EQ(Active(WidgetNames::StallPopup), nullptr) << "a stopped client is no stalled server";
    assets.roomReference.reconnecting = true;
    // 12 s is past the 9 s at which the popup would come, so its absence shows that the watch
    // rests while the client is reconnecting.
    RunSeconds(12.0);
    EXPECT_EQ(Active(WidgetNames::StallPopup), nullptr) << "nothing is watched while the seat is taken back";
    assets.roomReference.reconnecting = false;
    // The count starts from zero once the seat is back: nothing at 8.5 s, the popup at 9.5 s. Had
    // the time spent reconnecting been kept, it would have come up at once.
    RunSeconds(8.5);
    EXPECT_EQ(Active(WidgetNames::StallPopup), nullptr);
    RunSeconds(1.0);
    EXPECT_NE(Active(WidgetNames::StallPopup), nullptr) << "the watch still works after both";
}

} // namespace
} // namespace Korvadel::Testing

namespace Korvadel::Testing {
namespace {

// Over a slow network (a 1 s round trip): a place pressed too late to reach the server before the
// decision phase ends floats "TOO LATE", and a place the server did not take floats "NOT ACCEPTED" as
// the lock round begins.
TEST_F(GameScreensTest, ThePressesASlowNetworkRefusesFloatTheirReason) {
    // The last press that can still arrive is 3.85 s into the phase: 5 s less the 1 s of round
    // trip and another 0.15 s. The round trip is set before the match begins, so it holds for the
    // first press.
    auto& parameters = assets.roomReference.ServerGameConfig.gameParameters;
    parameters.decisionTimeout = 5000;
    room.SetRoundTrip(1.0);
    room.Patch([&] {
        room.AddPlayer({.id = "p1",
                        .name = "Ana",
                        .clientId = room.ClientId(),
                        .money = 1000,
                        .gas = 10,
                        .lockTokens = 1,
                        .avatar = 2});
        room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
        room.AddPlayer(
            {.id = "p3", .name = "Cy", .clientId = "client-3", .money = 900, .gas = 8, .isBot = true});
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(4.0); // past 3.85 s: a press would reach the server after the phase
    room.ClearSent();
    // Runs no frames itself, unlike the helpers in the other tests. The press counts from the next
    // frame, and the callers decide how long to wait for its effect.
    const auto press = [&](std::string_view name) {
        engine::GameObject* widget = Active(name);
        ASSERT_NE(widget, nullptr) << name;
        const engine::Rect rect = widget->WorldRect();
        engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
    };
    press("Place_DUMPSTER");
    RunSeconds(0.4);
    // The refusal is decided on the client. A message that would arrive after the phase is not
    // sent, and the player learns the reason at once.
    EXPECT_TRUE(room.Sent().empty());
    engine::GameObject* tooLate = Active("Refusal_DUMPSTER");
    ASSERT_NE(tooLate, nullptr);
    EXPECT_EQ(OverlappingTexts(*tooLate), std::vector<std::string>{});
    Save("too_late");

    // Turn 2, in time: the press goes out, but the lock round begins with the action still blank.
    RunSeconds(1.0);
    // The turn change takes up most of the 3.8 s before the next press. With the 5 s phase that
    // press would again be close to too late, so the phase is made 15 s long before the turn
    // begins.
    parameters.decisionTimeout = 15000;
    // Passes through another phase first, so that "DECISION" is a change when turn 2 begins. The
    // player's action stays blank all the while.
    room.Set("matchState.turnState", "ACTION");
    room.Patch([&] {
        room.Set("matchState.turnNumber", 2);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(3.8);
    press("Place_SPECIALIST");
    RunSeconds(0.2);
    // A choice of place is sent as a message named after the place. This is also the complete list
    // since it was cleared, so the late press on the dumpster has not gone out afterwards either.
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"SPECIALIST"});
    // The room moves on with p1's action still blank. The client sent a choice and the lock round
    // knows of none, and that is how it can tell that the press was not taken.
    room.Set("matchState.turnState", "LOCK");
    RunSeconds(0.4);
    engine::GameObject* notTaken = Active("Refusal_SPECIALIST");
    ASSERT_NE(notTaken, nullptr);
    EXPECT_EQ(OverlappingTexts(*notTaken), std::vector<std::string>{});
    Save("not_accepted");
}

// The action popups' presses in words: the dumpster's COLLECT pressed after the last moment it reaches the
// server floats "TOO LATE" over the dumpster (nothing sent), and an end of the action the server did not
// take floats "NOT ACCEPTED" as the phase ends, above what the screen then shows.
TEST_F(GameScreensTest, TheActionPressesTheServerCannotTakeFloatTheirReason) {
    // The limit of 8 keeps the finds below from filling the bag. Over the limit, COLLECT would
    // open the discard view, and the press would test something else.
    auto& parameters = assets.roomReference.ServerGameConfig.gameParameters;
    parameters.actionTimeout = 3000;
    parameters.itemLimit = 8;
    room.Patch([&] {
        room.AddPlayer(
            {.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1000, .gas = 10, .avatar = 2});
        room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    // Plays a turn up to 1.2 s into its action phase at the given place. The action is blanked as
    // the turn opens, as a new turn would have it, and then set together with the find. The find
    // is given whatever the place is; the count just has to be above zero.
    const auto act = [&](int turn, const char* action) {
        room.Patch([&] {
            room.SetPlayerField("p1", "action", "");
            room.Set("matchState.turnNumber", turn);
            room.Set("matchState.turnState", "DECISION");
        });
        RunSeconds(turn > 1 ? 4.0 : 0.5);
        room.Patch([&] {
            room.SetPlayerField("p1", "action", action);
            room.SetMapEntry("players.p1.items", "radio", turn);
            room.SetPlayerField("p1", "lastDumpsterItem", "radio");
        });
        room.Set("matchState.turnState", "ACTION");
        RunSeconds(1.2);
    };
    act(1, "DUMPSTER");
    // The room stays in the action phase although its 3 s are over, since a scripted room moves on
    // when it is told to. That leaves the popup up, and it can be pressed too late.
    RunSeconds(2.0); // 3.2 s in: past the last press at 2.85 s
    room.ClearSent();
    engine::GameObject* collect = Active(WidgetNames::DumpsterConfirmButton);
    ASSERT_NE(collect, nullptr);
    const engine::Rect rect = collect->WorldRect();
    engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
    RunSeconds(0.4);
    EXPECT_TRUE(room.Sent().empty());
    engine::GameObject* tooLate = Active("Refusal_DUMPSTER");
    ASSERT_NE(tooLate, nullptr);
    // The refusal's words come from the same constant the game uses, so a change of wording
    // doesn't break the test while a message with the other reason does.
    EXPECT_EQ(tooLate->GetComponentsInChildren<engine::Label>().front()->text, LocationButton::TooLateText);
    EXPECT_EQ(OverlappingTexts(*tooLate), std::vector<std::string>{});
    Save("action_too_late");

    // Ends the phase and gives the popup and the first refusal 1.5 s to clear before the next
    // turn.
    room.Set("matchState.turnState", "TURN_END");
    RunSeconds(1.5);
    act(2, "GAS_STATION");
    engine::GameObject* ok = Active(WidgetNames::GasStationConfirmButton);
    ASSERT_NE(ok, nullptr);
    const engine::Rect okRect = ok->WorldRect();
    engine::Input::InjectClick({okRect.x + okRect.w / 2, okRect.y + okRect.h / 2});
    RunSeconds(0.2);
    // The press is in time and goes out. With the list cleared before the late press, this one
    // message also shows that the late press was not sent after all.
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"end_action"});
    // The player's mark for an ended action was not set, so the phase closes on a client that
    // asked for the end and got no answer. That difference is what brings up the refusal.
    room.Set("matchState.turnState", "TURN_END"); // the action never read ended
    RunSeconds(0.4);
    engine::GameObject* notTaken = Active("Refusal_GAS_STATION");
    ASSERT_NE(notTaken, nullptr);
    EXPECT_EQ(notTaken->GetComponentsInChildren<engine::Label>().front()->text, LocationButton::NotTakenText);
    EXPECT_EQ(OverlappingTexts(*notTaken), std::vector<std::string>{});
    Save("action_not_accepted");
}

// A ready the server did not take (the match started without it) is said on the matchmaking popup's line.
TEST_F(GameScreensTest, AReadyNotTakenIsSaidOnTheMatchmakingPopup) {
    // The room is in the loading stage before the scene is built, which is the stage in which a
    // ready means something.
    room.Set("game.gameStatus", "LOADING");
    room.Patch([&] {
        room.AddPlayer(
            {.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1000, .gas = 10, .avatar = 2});
        room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
        room.AddPlayer(
            {.id = "p3", .name = "Cy", .clientId = "client-3", .money = 1000, .gas = 10, .isBot = true});
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(1.0);
    // Sent through the room and not by a button. What follows looks at the client's sent messages
    // against the room's state, whatever pressed them.
    assets.roomReference.room->Submit(CommandMessage("ready"));
    // The match begins while p1 still isn't marked as ready, so the ready sent above was not
    // taken. Three frames later the popup must still be up to say so.
    room.Set("game.gameStatus", "PLAYING");
    RunSeconds(0.3);
    engine::GameObject* matchmaking = Active(WidgetNames::MatchmakingPopup);
    ASSERT_NE(matchmaking, nullptr);
    EXPECT_EQ(matchmaking->Find("Hint")->GetComponent<engine::Label>()->text,
              RefusalWatch::ReadyNotTakenText);
    EXPECT_EQ(OverlappingTexts(*matchmaking), std::vector<std::string>{});
    Save("matchmaking_ready_not_taken");
}

// A bid pressed too late to reach the server in its round floats "TOO LATE" over the auction house,
// above the auction screen, and sends nothing.
TEST_F(GameScreensTest, ABidTooLateForItsRoundFloatsItsReasonOverTheAuction) {
    assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(R"({
      "configs": {"ITEM_LIMIT": 8, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 10, "AUCTION_HIDDEN_ITEMS_AMOUNT": 2},
      "auctionTurns": [3],
      "items": {
        "vase": {"id": "vase", "price": 95, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
        "robot": {"id": "robot", "price": 35, "category": "toys", "name": "Tin Robot", "archive": "item_robot"}
      },
      "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}}
    })");
    // Set ahead of the match, because the last moment for a bid is reckoned from the round trip.
    room.SetRoundTrip(1.0);
    room.Patch([&] {
        room.AddPlayer(
            {.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1050, .gas = 10, .avatar = 2});
        room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .avatar = 4});
        room.AddPlayer(
            {.id = "p3", .name = "Cy", .clientId = "client-3", .money = 900, .avatar = 1, .isBot = true});
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 3);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(4.0); // the turn change
    room.Patch([&] {
        // With all three at the auction the ordinary bid sheet is shown, slider and all, and not
        // that of a lone bidder.
        for (const char* id : {"p1", "p2", "p3"}) {
            room.SetPlayerField(id, "action", "AUCTION");
        }
        // Alternates the two kinds of items: vase, robot, vase, robot, vase.
        for (int k = 0; k < 5; ++k) {
            room.SetMapEntry("matchState.auction.items", std::to_string(k), k % 2 == 0 ? "vase" : "robot");
        }
        room.Set("matchState.auction.minimumBid", 250);
        room.Set("matchState.auction.duration", 4000);
    });
    room.Patch([&] {
        room.Set("matchState.turnState", "ACTION");
        room.Set("matchState.auction.status", "BIDDING");
    });
    // A 4 s round and a 1 s round trip: a bid reaches the server in time until 2.85 s in.
    RunSeconds(3.0);
    // Clears the list 3 s in, 0.15 s after the last moment for a bid. The choice of a time this
    // close to the edge means that both the round trip and the duration have to be right for the
    // test to pass.
    room.ClearSent();
    // The button is still there to be pressed. It isn't taken away when the last moment passes, so
    // the press needs an answer in words.
    engine::GameObject* bid = Active(WidgetNames::AuctionBidButton);
    ASSERT_NE(bid, nullptr);
    const engine::Rect rect = bid->WorldRect();
    engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
    RunSeconds(0.4);
    EXPECT_TRUE(room.Sent().empty());
    engine::GameObject* tooLate = Active("Refusal_AUCTION");
    ASSERT_NE(tooLate, nullptr);
    EXPECT_EQ(tooLate->GetComponentsInChildren<engine::Label>().front()->text, LocationButton::TooLateText);
    EXPECT_EQ(OverlappingTexts(*tooLate), std::vector<std::string>{});
    Save("auction_too_late");
}

// The first match's hints on the screens they explain, each with the hints before it already seen: the
// bubble stands beside its widget (the find, the buyers, the bid sheet, the raised prices, the bag) with
// its pointer, and covers neither the widget nor a button of its screen; a lone bidder is told what a
// lone bidder can do, and the full bag's hint says what its popup does not.
class HintScreensTest : public GameScreensTest {
protected:
    // Runs after the base fixture's constructor, so it switches the hints back on that were
    // switched off there. The limit of 3 is small enough for one find to overfill the bag, and
    // auction turn 3 is the turn in which all of these cases are played, so one config serves them
    // all.
    HintScreensTest() {
        engine::StoredSettings::SetInt(SettingsKeys::HintsOff, 0);
        assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(R"({
          "configs": {"ITEM_LIMIT": 3, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 10, "AUCTION_HIDDEN_ITEMS_AMOUNT": 2},
          "auctionTurns": [3],
          "buyers": {"b0": {"bonus": 0, "categories": ["toys"], "name": "Kid", "asset": "buyer_kid"},
                     "b1": {"bonus": 0, "categories": ["antiques"], "name": "Curator", "asset": "buyer_curator"},
                     "b2": {"bonus": 0, "categories": ["jewelry"], "name": "Duchess", "asset": "buyer_duchess"}},
          "items": {
            "vase": {"id": "vase", "price": 95, "category": "antiques", "name": "Porcelain Vase", "archive": "item_vase"},
            "robot": {"id": "robot", "price": 7.5, "category": "toys", "name": "Tin Robot", "archive": "item_robot"},
            "ring": {"id": "ring", "price": 12.5, "category": "jewelry", "name": "Silver Ring", "archive": "item_ring"}
          },
          "categories": {"antiques": {"id": "antiques"}, "toys": {"id": "toys"}, "jewelry": {"id": "jewelry"}}
        })");
    }

    // Ana, holding `items`, and Bo in turn 3 (an auction turn), up to the action phase at `place`; Bo
    // goes to the auction too when `rivalBids`. "LOCK": both at the gas station, Ana first in the lock
    // round.
    void PlayTo(const std::string& place, const std::map<std::string, std::int32_t>& items, bool rivalBids) {
        // Seats the players anew for each case. EndMatch takes them out again, so each case starts
        // with just the items it names.
        room.Patch([&] {
            room.AddPlayer({.id = "p1",
                            .name = "Ana",
                            .clientId = room.ClientId(),
                            .money = 1050,
                            .gas = 10,
                            .items = items,
                            .lockTokens = 1,
                            .avatar = 2});
            room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
            for (int slot = 0; slot < 3; ++slot) {
                room.SetMapEntry("matchState.buyersState.buyers", std::to_string(slot),
                                 "b" + std::to_string(slot));
            }
        });
        SceneManager::LoadScene("GameScene");
        RunSeconds(0.5);
        assets.enterLoadingState.Raise();
        assets.enterPlayingState.Raise();
        RunSeconds(1.5);
        room.Patch([&] {
            room.Set("matchState.turnNumber", 3);
            room.Set("matchState.turnState", "DECISION");
            room.Set("matchState.specialist", "antiques");
        });
        RunSeconds(4.0); // the turn change
        // "LOCK" is no place but a phase, so it has a course of its own and returns early. The
        // order of players and the index of the one who may lock are set once the phase has
        // changed; index 0 is p1, who then gets the offer.
        if (place == "LOCK") {
            room.Patch([&] {
                room.SetPlayerField("p1", "action", "GAS_STATION");
                room.SetPlayerField("p2", "action", "GAS_STATION");
            });
            room.Set("matchState.turnState", "LOCK");
            room.Patch([&] {
                room.SetMapEntry("matchState.lockStates.3:GAS_STATION.playerOrder", "0", "p1");
                room.SetMapEntry("matchState.lockStates.3:GAS_STATION.playerOrder", "1", "p2");
                room.Set("matchState.lockStates.3:GAS_STATION.lockingIndex", 0);
            });
            RunSeconds(1.6);
            return;
        }
        room.Patch([&] {
            room.SetPlayerField("p1", "action", place);
            // Without this p1 is alone at the auction and gets the sheet with no slider, and with
            // it a different hint.
            if (rivalBids) {
                room.SetPlayerField("p2", "action", "AUCTION");
            }
            if (place == "DUMPSTER") {
                // For the full bag this is the item too many: a vase and two rings make 3, the
                // robot makes 4. For the plain find the bag holds one vase before it and stays
                // under the limit.
                room.SetMapEntry("players.p1.items", "robot", 1);
                room.SetPlayerField("p1", "lastDumpsterItem", "robot");
            }
            if (place == "SPECIALIST") {
                // The buff is recorded both as the latest one and in the player's map of buffs, so
                // the popup opens on a visit that has taken effect.
                room.SetPlayerField("p1", "lastSpecialistBuff", "antiques");
                room.SetMapEntry("players.p1.buffs", "antiques", 1);
            }
            // The auction is filled and opened whatever the place is, which saves a branch. A
            // player who isn't there doesn't see its screen.
            for (int k = 0; k < 5; ++k) {
                room.SetMapEntry("matchState.auction.items", std::to_string(k),
                                 k % 2 == 0 ? "vase" : "robot");
            }
            room.Set("matchState.auction.minimumBid", 250);
            room.Set("matchState.auction.duration", 10000);
        });
        room.Patch([&] {
            room.Set("matchState.turnState", "ACTION");
            room.Set("matchState.auction.status", "BIDDING");
        });
        RunSeconds(1.6);
    }

    // Leaves the scene first and empties the room after that, so no match is on the screen to
    // react to players disappearing. The turn is wound back to 0 and a blank phase, which makes
    // turn 3 and its decision phase real changes for the next case.
    void EndMatch() {
        SceneManager::LoadScene("LobbyScene");
        RunSeconds(0.5);
        room.Patch([&] {
            room.RemovePlayer("p1");
            room.RemovePlayer("p2");
            room.Set("matchState.turnNumber", 0);
            room.Set("matchState.turnState", "");
        });
    }
};

// Each row plays a match up to the screen its hint explains, with the other hints marked as seen,
// and then measures the bubble against the widget it points at, the buttons of the screen and the
// edges of the display. The rows run one after the other in one engine, with EndMatch between
// them.
TEST_F(HintScreensTest, EachHintStandsBesideItsWidgetAndOffItsScreensButtons) {
    // The key and the place differ where one place has several hints: the full bag comes up at the
    // dumpster, and a lone bidder's hint at the auction. The target is the widget the bubble
    // stands beside, and the area is the popup whose buttons it must leave free.
    struct Case {
        const char* name; // of the PNG
        const char* key;
        const char* place;
        std::map<std::string, std::int32_t> items;
        bool rivalBids;
        const char* target;
        const char* area;
    };
    const std::vector<Case> cases = {
        {"hint_find", "DUMPSTER", "DUMPSTER", {{"vase", 1}}, false, "NewItem", WidgetNames::DumpsterPopup},
        {"hint_lock", "LOCK", "LOCK", {}, false, WidgetNames::LockButton, WidgetNames::LockOfferPopup},
        {"hint_gas_station",
         "GAS_STATION",
         "GAS_STATION",
         {},
         false,
         WidgetNames::GasStationConfirmButton,
         WidgetNames::GasStationPopup},
        {"hint_buyers",
         "BUYER",
         "BUYER",
         {{"vase", 1}, {"ring", 1}},
         false,
         "Buyers",
         WidgetNames::SellPopup},
        {"hint_specialist",
         "SPECIALIST",
         "SPECIALIST",
         {{"vase", 2}},
         false,
         "Items",
         WidgetNames::SpecialistPopup},
        {"hint_specialist_no_items",
         "SPECIALIST",
         "SPECIALIST",
         {},
         false,
         "NoItems",
         WidgetNames::SpecialistPopup},
        {"hint_auction",
         "AUCTION",
         "AUCTION",
         {},
         true,
         WidgetNames::AuctionSliderGroup,
         WidgetNames::AuctionPopup},
        {"hint_auction_alone",
         "AUCTION_ALONE",
         "AUCTION",
         {},
         false,
         WidgetNames::AuctionSliderGroup,
         WidgetNames::AuctionPopup},
        {"hint_full_bag",
         "FULL_BAG",
         "DUMPSTER",
         {{"vase", 1}, {"ring", 2}},
         false,
         "Tray",
         WidgetNames::DiscardView},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the row before and then marks all keys but one as seen, so the hint of this row
        // is the one that can come up. Without that the map's hint would open first, as it does in
        // a first match.
        HintBook::ShowAgain();
        for (const HintBook::Hint& hint : HintBook::Hints()) {
            if (hint.key != c.key) {
                HintBook::MarkSeen(hint.key);
            }
        }
        PlayTo(c.place, c.items, c.rivalBids);
        if (std::string_view(c.key) == "FULL_BAG") {
            // The find over the bag's limit: COLLECT opens the discard view.
            engine::GameObject* collect = Active(WidgetNames::DumpsterConfirmButton);
            // The dumpster's own hint is marked as seen in this row, so no bubble stands in the
            // way of the press.
            ASSERT_NE(collect, nullptr);
            const engine::Rect rect = collect->WorldRect();
            engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
            RunSeconds(0.6);
        }
        auto* book = engine::FindObjectOfType<HintBook>();
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(book->Showing(), c.key);
        engine::GameObject* bubble = Active(WidgetNames::HintBubble);
        engine::GameObject* target = Active(c.target);
        engine::GameObject* area = Active(c.area);
        ASSERT_NE(bubble, nullptr);
        ASSERT_NE(target, nullptr);
        ASSERT_NE(area, nullptr);
        const engine::Rect drawn = bubble->WorldRect();
        // The bubble is moved to fit beside its widget, so it has to be checked that this hasn't
        // pushed it over the top or the bottom of the 960 pixel screen.
        EXPECT_GE(drawn.y, 0.0f);
        EXPECT_LE(drawn.y + drawn.h, 960.0f);
        EXPECT_FALSE(Overlap(drawn, target->WorldRect()));
        // Its pointer, when it stands next to the widget, sits in the gap turned to it.
        const engine::Rect aim = target->WorldRect();
        // y grows downwards, so the smaller y is the higher one. The gap is measured between the
        // edges that face each other: a bubble from 100 to 180 above a widget at 200 leaves 200 -
        // 180 = 20. The pointer is named after the way it points, so a bubble above its widget
        // uses the one pointing down.
        const bool above = drawn.y < aim.y;
        const float gap = above ? aim.y - (drawn.y + drawn.h) : drawn.y - (aim.y + aim.h);
        engine::GameObject* pointer = Active(above ? "PointerDown" : "PointerUp");
        // Compares two yes or no answers, so it fails both ways: a bubble close to its widget
        // without a pointer, and one standing far off with a pointer aimed at nothing. The extra 4
        // pixels allow for a slightly wider gap than the book's own.
        EXPECT_EQ(pointer != nullptr, gap <= HintBook::PointerGap + 4.0f) << gap;
        if (pointer != nullptr) {
            EXPECT_FALSE(Overlap(pointer->WorldRect(), aim));
        }
        // The other pointer must be hidden, whatever the gap is. The bubble has both of them and
        // shows at most one.
        EXPECT_EQ(Active(above ? "PointerUp" : "PointerDown"), nullptr);
        // Hidden buttons are passed over. They can't be pressed, and their rectangles may lie
        // anywhere.
        for (engine::Button* button : area->GetComponentsInChildren<engine::Button>()) {
            if (button->gameObject()->activeInHierarchy()) {
                EXPECT_FALSE(Overlap(drawn, button->gameObject()->WorldRect()))
                    << button->gameObject()->name();
            }
        }
        EXPECT_EQ(OverlappingTexts(*bubble), std::vector<std::string>{});
        const std::string words = bubble->Find("Text")->GetComponent<engine::Label>()->text;
        // Someone who bids alone has no slider on the sheet, so the hint must not speak of one.
        if (std::string_view(c.key) == "AUCTION_ALONE") {
            EXPECT_EQ(words.find("slider"), std::string::npos) << words;
        }
        if (std::string_view(c.key) == "FULL_BAG") {
            // The number comes from this config's ITEM_LIMIT of 3, so the text is made from the
            // config and isn't fixed. The two checks that follow keep the hint from saying again
            // what the popup already says.
            EXPECT_NE(words.find("3 items"), std::string::npos) << words; // the bag's limit
            EXPECT_NE(words, area->Find("Panel/Text")->GetComponent<engine::Label>()->text);
            EXPECT_EQ(words.find("Tap the items"), std::string::npos) << words;
        }
        Save(c.name);
        EndMatch();
    }
}

// The sell popup's tray has one cell per place in the bag (ITEM_LIMIT), each inside the tray and apart
// from the others, whatever the limit.
TEST_F(GameScreensTest, TheSellPopupsTrayHasOneCellPerPlaceInTheBag) {
    // One limit below, one at and one above the 8 that most configs here use, to show that the
    // layout of the cells follows the config.
    for (const int limit : {3, 8, 12}) {
        SCOPED_TRACE(limit);
        // The JSON goes through fmt, where a doubled brace stands for a single one and {0} for the
        // limit. The config is replaced in each round before the scene is built, as the number of
        // cells is fixed when the popup is made.
        assets.roomReference.ServerGameConfig = Scripts::Networking::ServerGameConfig(fmt::format(R"({{
          "configs": {{"ITEM_LIMIT": {0}, "ACTION_TIMEOUT": 20000, "FINAL_TURN": 10}},
          "buyers": {{"b0": {{"bonus": 0, "categories": ["toys"], "name": "Kid", "asset": "buyer_kid"}}}},
          "items": {{"robot": {{"id": "robot", "price": 7.5, "category": "toys", "name": "Tin Robot",
                               "archive": "item_robot"}}}},
          "categories": {{"toys": {{"id": "toys"}}}}
        }})",
                                                                                                  limit));
        room.Patch([&] {
            room.AddPlayer({.id = "p1",
                            .name = "Ana",
                            .clientId = room.ClientId(),
                            .money = 1000,
                            .gas = 10,
                            .items = {{"robot", 2}},
                            .avatar = 2});
            room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
            for (const char* slot : {"0", "1", "2"}) {
                room.SetMapEntry("matchState.buyersState.buyers", slot, "b0");
            }
        });
        SceneManager::LoadScene("GameScene");
        RunSeconds(0.5);
        assets.enterLoadingState.Raise();
        assets.enterPlayingState.Raise();
        RunSeconds(1.5);
        room.Patch([&] {
            room.Set("matchState.turnNumber", 1);
            room.Set("matchState.turnState", "DECISION");
        });
        RunSeconds(0.5);
        room.SetPlayerField("p1", "action", "BUYER");
        room.Set("matchState.turnState", "ACTION");
        RunSeconds(1.6);
        engine::GameObject* popup = Active(WidgetNames::SellPopup);
        ASSERT_NE(popup, nullptr);
        engine::GameObject* tray = popup->Find("Tray");
        ASSERT_NE(tray, nullptr);
        const auto* group = tray->GetComponentInChildren<ItemCellsGroup>();
        ASSERT_NE(group, nullptr);
        // There are as many cells as the limit although the bag holds two robots, so the empty
        // places are drawn too. It is an ASSERT because the geometry checks below mean little with
        // the wrong number of cells.
        ASSERT_EQ(group->Items.size(), static_cast<std::size_t>(limit));
        const engine::Rect inside = tray->WorldRect();
        std::vector<engine::Rect> cells;
        // Each cell is compared with those placed before it and is then added to them, so each
        // pair is looked at once: 66 pairs for 12 cells.
        for (const ItemCellButton* cell : group->Items) {
            const engine::Rect rect = cell->gameObject()->WorldRect();
            EXPECT_GE(rect.x, inside.x);
            EXPECT_LE(rect.x + rect.w, inside.x + inside.w);
            EXPECT_LE(rect.y + rect.h, inside.y + inside.h);
            for (const engine::Rect& other : cells) {
                EXPECT_FALSE(Overlap(rect, other));
            }
            cells.push_back(rect);
        }
        EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
        if (limit == 8) {
            Save("sell_tray_8");
        }
        // Goes to the empty lobby before emptying the room, so the popup isn't open when the
        // players go. Turn and phase are wound back so that the next limit starts with real
        // changes.
        SceneManager::LoadScene("LobbyScene");
        RunSeconds(0.5);
        room.Patch([&] {
            room.RemovePlayer("p1");
            room.RemovePlayer("p2");
            room.Set("matchState.turnNumber", 0);
            room.Set("matchState.turnState", "");
        });
    }
}

// An auction turn's AUCTION TODAY stands on the map where nothing covers it: off the buyers' wants
// strip, the other places, their gas badges and the local player's bar.
TEST_F(GameScreensTest, AuctionTodayStandsWhereNothingCoversIt) {
    room.Patch([&] {
        room.AddPlayer(
            {.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1000, .gas = 10, .avatar = 2});
        room.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    // Turn 3 is an auction turn of the fixture's default config, so the ribbon is on the map.
    room.Patch([&] {
        room.Set("matchState.turnNumber", 3);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(4.0); // the turn change
    engine::GameObject* today = Active("AuctionToday");
    ASSERT_NE(today, nullptr);
    const engine::Rect ribbon = today->WorldRect();
    EXPECT_GE(ribbon.x, 0.0f);
    EXPECT_LE(ribbon.x + ribbon.w, 540.0f);
    // Collects the names of whatever the ribbon touches, so a failure says what is in the way.
    std::vector<std::string> covers;
    engine::detail::ForEachActiveObject([&](engine::GameObject& object) {
        const std::string& name = object.name();
        // The auction house itself is left out, since the ribbon belongs to it. Its gas badge is
        // not: a badge counts below any place, because a cost that can't be read is as bad there
        // as elsewhere.
        const bool otherPlace = name.starts_with("Place_") && name != "Place_AUCTION";
        const bool badge = name.find("Badge") != std::string::npos && object.parent() != nullptr &&
                           object.parent()->name().starts_with("Place_");
        if ((name == "BuyerGroupMapIndicator" || name == "LocalPlayer" || otherPlace || badge) &&
            Overlap(ribbon, object.WorldRect())) {
            covers.push_back(name);
        }
    });
    EXPECT_EQ(covers, std::vector<std::string>{});
    Save("map_auction_today");
}

// The waiting overlay in another player's lock round names the player and the place, its words apart.
TEST_F(GameScreensTest, TheWaitingOverlaySaysWhoMayLockWhere) {
    room.Patch([&] {
        room.AddPlayer(
            {.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1000, .gas = 10, .avatar = 2});
        room.AddPlayer({.id = "p2",
                        .name = "Bo the Magnificent",
                        .clientId = "client-2",
                        .money = 1000,
                        .gas = 10,
                        .lockTokens = 1,
                        .avatar = 4});
    });
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(0.5);
    // p1 has chosen a place, so the client is waiting and the overlay is up when the lock round
    // begins.
    engine::FindObjectOfType<GameController>()->GoToAction("GAS_STATION");
    room.Patch([&] {
        room.SetPlayerField("p1", "action", "GAS_STATION");
        room.SetPlayerField("p2", "action", "GAS_STATION");
    });
    room.Set("matchState.turnState", "LOCK");
    // The order puts p2 first and index 0 says that the first one may lock now, so it is p1 who
    // waits. The place in the title comes from the key, "1:GAS_STATION" for turn 1.
    room.Patch([&] {
        room.SetMapEntry("matchState.lockStates.1:GAS_STATION.playerOrder", "0", "p2");
        room.SetMapEntry("matchState.lockStates.1:GAS_STATION.playerOrder", "1", "p1");
        room.Set("matchState.lockStates.1:GAS_STATION.lockingIndex", 0);
    });
    RunSeconds(0.5);
    engine::GameObject* waiting = Active("WaitForPlayers");
    ASSERT_NE(waiting, nullptr);
    engine::GameObject* title = waiting->Find("Card/Title");
    ASSERT_NE(title, nullptr);
    // The long name is used on purpose: with the place after it this is about the longest title of
    // these tests, and the overlap check that follows is made with it.
    EXPECT_EQ(title->GetComponent<engine::Label>()->text, "Bo the Magnificent may lock the gas station");
    EXPECT_EQ(OverlappingTexts(*waiting), std::vector<std::string>{});
    Save("waiting_lock");
}

} // namespace
} // namespace Korvadel::Testing

namespace Korvadel::Testing {
namespace {

// While the seat is being taken back, "Reconnecting..." takes every press: nothing goes to the lost
// room, nothing is kept for later, and the seat taken back on a new room (the same match's full
// state) sends only what is pressed after it is back.
TEST_F(GameScreensTest, PressesWhileTheSeatIsTakenBackAreNeverSent) {
    // 30 s of decision, so that no press in this test is refused for being late. A press that
    // isn't sent must have been stopped by the overlay.
    auto& parameters = assets.roomReference.ServerGameConfig.gameParameters;
    parameters.decisionTimeout = 30000;
    // Seats the same two players in whichever room it is given. It runs once for the lost room and
    // once for the new one, so the state after the return matches the one before.
    const auto players = [](ScriptedRoom& target) {
        target.Patch([&] {
            target.AddPlayer(
                {.id = "p1", .name = "Ana", .clientId = target.ClientId(), .money = 1000, .gas = 10});
            target.AddPlayer({.id = "p2", .name = "Bo", .clientId = "client-2", .money = 1000, .gas = 10});
        });
    };
    players(room);
    // No network code runs here, so the connection's state is set by hand to that of a match in
    // play.
    engine::GameObject::Create("RoomStateController")
        ->AddComponent<Scripts::Networking::RoomStateController>()
        ->connectionState = Scripts::Networking::RoomConnectionState::Playing;
    SceneManager::LoadScene("GameScene");
    RunSeconds(0.5);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    RunSeconds(1.5);
    room.Patch([&] {
        room.Set("game.gameStatus", "PLAYING");
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(1.0);
    room.ClearSent();
    const auto press = [](std::string_view name) {
        engine::GameObject* widget = Active(name);
        ASSERT_NE(widget, nullptr) << name;
        const engine::Rect rect = widget->WorldRect();
        engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
    };

    // From here on the client has lost its room, though the room object still exists and would
    // record what reaches it. That is how a press that slips through would be noticed.
    assets.roomReference.reconnecting = true;
    assets.roomReference.reconnectSecondsLeft = 20.0f;
    RunSeconds(0.3);
    ASSERT_NE(Active("ReconnectingOverlay"), nullptr);
    // The presses land where the places are, under the overlay. The places are still active and
    // can be found by name, so it is the overlay that has to take the press.
    for (const char* place : {"Place_DUMPSTER", "Place_GAS_STATION", "Place_SPECIALIST"}) {
        press(place);
        RunSeconds(0.3);
    }
    EXPECT_TRUE(room.Sent().empty()) << ::testing::PrintToString(room.SentNames());

    // Built with the same client id and room id, so it is the same seat in the same match, but a
    // new object with an empty list of sent messages. Whatever it records was sent after the
    // return.
    ScriptedRoom back(room.ClientId(), room.RoomId());
    players(back);
    back.Patch([&] {
        back.Set("game.gameStatus", "PLAYING");
        back.Set("matchState.turnNumber", 1);
        back.Set("matchState.turnState", "DECISION");
    });
    // The pointer to the new room, the id of the room rejoined and the end of the reconnecting are
    // all set before the scene is loaded, since the scene is built from them.
    assets.roomReference.room = &back;
    assets.roomReference.rejoinedRoomId = back.RoomId();
    assets.roomReference.reconnecting = false;
    // The loading and playing events aren't raised this time. The scene has to find its way into
    // the running match from the room's full state alone.
    SceneManager::LoadScene("GameScene");
    RunSeconds(2.0);
    EXPECT_EQ(Active("ReconnectingOverlay"), nullptr);
    EXPECT_TRUE(back.Sent().empty()) << "a press made while away went out: "
                                     << ::testing::PrintToString(back.SentNames());
    EXPECT_TRUE(room.Sent().empty());
    // A press after the return goes out, and goes to the new room. Without this the empty lists
    // above could also come from a scene that takes no presses at all.
    press("Place_DUMPSTER");
    RunSeconds(0.3);
    EXPECT_EQ(back.SentNames(), std::vector<std::string>{"DUMPSTER"});
    // The second room ends with this test's body, but the engine and its scene live on until the
    // fixture's destructor. The assets are pointed back at the fixture's room, so the scene isn't
    // left with a room that no longer exists.
    assets.roomReference.room = &room;
}

// Watching: the lobby's list of running matches (two listed, then none running) and a match watched
// live under the live controls, paused.
TEST_F(GameScreensTest, TheWatchListAndTheLiveControlsDraw) {
    // A canvas with a background and the one popup, in place of the whole lobby. The popup is
    // opened with a press on its own button, so the way in is tested too.
    engine::GameObject* canvas = engine::GameObject::Create("LobbyCanvas");
    canvas->transform.Stretch();
    canvas->AddComponent<engine::Image>(engine::Resources::LoadSprite("Backgrounds/lobby"));
    engine::GameObject* ui = Ui::Fill(canvas, WidgetNames::LobbyUi);
    engine::GameObject* offline = engine::GameObject::Create("NetworkHandler");
    offline->SetActive(false); // never connects: the list is shown as the server would answer
    auto* handler = offline->AddComponent<Scripts::Networking::NetworkHandler>();
    BuildWatchPopup(canvas, ui, assets, handler);
    RunSeconds(0.5);
    engine::GameObject* open = Active("WatchMatchButton");
    ASSERT_NE(open, nullptr);
    const engine::Rect openRect = open->WorldRect();
    engine::Input::InjectClick({openRect.x + openRect.w / 2.0f, openRect.y + openRect.h / 2.0f});
    RunSeconds(0.5);
    engine::GameObject* popup = Active("WatchPopup");
    ASSERT_NE(popup, nullptr);
    auto* list = popup->GetComponent<WatchList>();
    ASSERT_NE(list, nullptr);

    // Builds an entry as the server would send it: the room's id, the turn, the final turn and an
    // array of players, each a map with a name. The list reads these keys, so the names here must
    // match the ones it looks for.
    auto match = [](const std::string& roomId, int turn, std::vector<std::string> names) {
        net::Value entry = net::Value::Map();
        entry.Insert(net::Value::String("roomId"), net::Value::String(roomId));
        entry.Insert(net::Value::String("turn"), net::Value::Int(turn));
        entry.Insert(net::Value::String("finalTurn"), net::Value::Int(10));
        net::Value players = net::Value::Array();
        for (const std::string& name : names) {
            net::Value player = net::Value::Map();
            player.Insert(net::Value::String("name"), net::Value::String(name));
            players.Append(std::move(player));
        }
        entry.Insert(net::Value::String("players"), std::move(players));
        return entry;
    };
    std::string chosen;
    // Replaces what a choice does, so it is written down and no room is joined. The callback holds
    // a reference to a local string, which is fine because the canvas with the list is destroyed
    // further down, before the string ends.
    list->watch = [&chosen](const std::string& roomId) { chosen = roomId; };
    net::Value running = net::Value::Array();
    running.Append(match("room-a", 4, {"Ana", "Rusty", "Mabel"}));
    // Turn 0 is a match that has not begun its first turn, so its row reads "STARTING" where the
    // other gives its turn.
    running.Append(match("room-b", 0, {"Bo", "Gizmo", "Clementine"}));
    list->ShowMatches(running);
    RunSeconds(0.5);
    EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
    // Rows are numbered from 0, so two matches use WatchMatch0 and WatchMatch1, and a third row
    // must not show.
    ASSERT_NE(Active("WatchMatch1"), nullptr);
    EXPECT_EQ(Active("WatchMatch2"), nullptr);
    EXPECT_EQ(list->rowLabels[0]->text, "TURN 4 OF 10 · Ana, Rusty, Mabel");
    EXPECT_EQ(list->rowLabels[1]->text, "STARTING · Bo, Gizmo, Clementine");
    Save("watch_list");
    const engine::Rect second = Active("WatchMatch1")->WorldRect();
    engine::Input::InjectClick({second.x + second.w / 2.0f, second.y + second.h / 2.0f});
    RunSeconds(0.2);
    // Pressing the second row gives the id of the second match, which shows that a row is tied to
    // its own entry and not to the first or the last.
    EXPECT_EQ(chosen, "room-b");

    // An empty answer after a full one: the rows of before must be taken away, and a sentence
    // stands in their place.
    list->ShowMatches(net::Value::Array());
    RunSeconds(0.2);
    EXPECT_EQ(Active("WatchMatch0"), nullptr);
    EXPECT_EQ(list->statusLabel->text, "No match is running right now. Try again in a moment.");
    EXPECT_EQ(OverlappingTexts(*popup), std::vector<std::string>{});
    Save("watch_none");
    // The lobby's pieces are destroyed by hand before the match is set up, so they don't lie under
    // the match's picture.
    engine::Destroy(canvas);
    engine::Destroy(offline);

    // A match watched live: the view follows a player; the bar says LIVE and the turn.
    Replay::ReplaySession live{Replay::ReplaySession::Live{}};
    // The session is a local of this test and the assets hold a bare pointer to it. The last lines
    // of the test take that pointer back before the session ends.
    assets.replay = &live;
    assets.roomReference.spectating = true;
    engine::GameObject* run = engine::GameObject::Create("ReplayRun");
    engine::DontDestroyOnLoad(run); // as the game session keeps it
    auto* runner = run->AddComponent<Replay::ReplayRunner>();
    // The runner gets its session and its room reference, and is itself put into the assets, all
    // before the game scene is loaded, so the scene is built for watching from the start.
    runner->session = &live;
    runner->roomReference = &assets.roomReference;
    assets.replayRunner = runner;
    room.AddPlayer({.id = "p1", .name = "Ana", .clientId = room.ClientId(), .money = 1000, .gas = 10});
    room.AddPlayer(
        {.id = "p2", .name = "Rusty", .clientId = "client-2", .money = 1000, .gas = 10, .isBot = true});
    SceneManager::LoadScene("GameScene");
    RunSeconds(1.0);
    assets.enterLoadingState.Raise();
    assets.enterPlayingState.Raise();
    room.Patch([&] {
        room.Set("game.gameStatus", "PLAYING");
        room.Set("matchState.turnNumber", 2);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(4.0);
    // Pausing goes through the runner, as the controls do it. The match stays where it is and the
    // bar has to say so.
    runner->TogglePause();
    RunSeconds(0.2);
    engine::GameObject* overlay = Active(WidgetNames::ReplayOverlay);
    ASSERT_NE(overlay, nullptr);
    // The line may be in any label of the overlay, so all of them are searched. The text is
    // compared whole, which ties the live mark, the turn and the pause to one line in that order.
    const auto labels = overlay->GetComponentsInChildren<engine::Label>();
    const bool saysLive = std::any_of(labels.begin(), labels.end(), [](const engine::Label* label) {
        return label->text == "LIVE · TURN 2 · PAUSED";
    });
    EXPECT_TRUE(saysLive);
    Save("watching_live");
    // Nothing on the map sends: the places take no press.
    for (const LocationButton* place : engine::FindObjectsOfType<LocationButton>()) {
        EXPECT_FALSE(place->actionButton->interactable) << place->location;
    }
    // Undoes the pause, then takes the runner down and lets a frame pass so that it is really
    // gone. After that the assets' pointers are cleared. The runner points at the local session
    // and must not outlive it.
    runner->TogglePause();
    engine::Destroy(run);
    RunSeconds(0.1);
    assets.roomReference.spectating = false;
    assets.replay = nullptr;
    assets.replayRunner = nullptr;
}

// Playing with friends: the lobby's popup (a code typed, pasted, refused in words) on a lobby canvas, and
// the private match's panel on the matchmaking popup (the creator's, and a friend's).
class FriendsScreensTest : public GameScreensTest {
protected:
    // Takes an object and not a name, because these tests look up their widgets inside a given
    // panel. It then waits 0.3 s for the press to take effect.
    void Click(const engine::GameObject& object) {
        const engine::Rect rect = object.WorldRect();
        engine::Input::InjectClick({rect.x + rect.w / 2, rect.y + rect.h / 2});
        RunSeconds(0.3);
    }
    // The lobby's canvas with its controller (no connection: joins go nowhere) and the friends popup.
    FriendsPopup* BuildLobby() {
        // The nickname is stored before the lobby's controller exists, so the controller finds it
        // there. The steps that follow matter in their order too: the controller, its notice and
        // its popup come first, and then it is told that it is connected, which the missing
        // network code would otherwise do.
        engine::StoredSettings::SetString(SettingsKeys::PlayerNickName, "Ana");
        engine::GameObject* canvas = engine::GameObject::Create("LobbyCanvas");
        canvas->transform.Stretch();
        // The background takes no presses, so a click that misses the popup's widgets isn't caught
        // by the picture behind them.
        canvas->AddComponent<engine::Image>(engine::Resources::LoadSprite("Backgrounds/lobby"))
            ->raycastTarget = false;
        lobby = canvas->AddComponent<LobbyController>();
        lobby->notice = &assets.lobbyNotice;
        lobby->friendsPopup = BuildFriendsPopup(canvas, lobby);
        lobby->ConnectedToServer();
        RunSeconds(0.2);
        return lobby->friendsPopup;
    }
    // Seats the local player and one friend, which leaves one of the three seats open. The code
    // and who created the match are written into the assets before the scene is loaded, since the
    // panel is made from them.
    void SeatTwo(bool creator) {
        room.AddPlayer({.id = "p1",
                        .name = "Ana",
                        .clientId = room.ClientId(),
                        .money = 1000,
                        .gas = 10,
                        .lockTokens = 1,
                        .avatar = 2});
        room.AddPlayer({.id = "p2",
                        .name = "Bo",
                        .clientId = "client-2",
                        .money = 1000,
                        .gas = 10,
                        .lockTokens = 1,
                        .avatar = 4});
        assets.roomReference.friendsCode = "K7MX4P";
        assets.roomReference.friendsCreator = creator;
        SceneManager::LoadScene("GameScene");
        RunSeconds(1.0);
    }
    static std::string TextOf(const engine::GameObject* object) {
        const auto* label = object != nullptr ? object->GetComponentInChildren<engine::Label>() : nullptr;
        return label != nullptr ? label->text : std::string("<none>");
    }

    // Joins go nowhere in these tests, so the log is where it can be seen which code the lobby
    // would have joined with.
    engine::LogCapture log;
    // Set by BuildLobby and null until then. The tests of the matchmaking panel don't build a
    // lobby and must not use it.
    LobbyController* lobby = nullptr;
};

// Follows a code through the popup in three ways: typed, pasted and refused. What is joined is
// read from the log, and what is refused is read from the popup's own line.
TEST_F(FriendsScreensTest, TheFriendsPopupJoinsATypedOrPastedCodeAndSaysWhyOneIsRefused) {
    FriendsPopup* popup = BuildLobby();
    lobby->OpenFriendsPopup();
    RunSeconds(0.5);
    engine::GameObject* root = Active(WidgetNames::FriendsPopup);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(OverlappingTexts(*root), std::vector<std::string>{});
    Save("friends_popup");

    // Typed in lower case with a space: joined as the code itself.
    popup->codeInput->SetText("k7m x4p");
    RunSeconds(0.2);
    Save("friends_join_typed");
    Click(*root->Find("Panel/" + std::string(WidgetNames::FriendsJoinButton)));
    // The field held "k7m x4p", and what is joined is K7MX4P: the space is dropped and the letters
    // are made capital. The field itself keeps what was typed.
    EXPECT_TRUE(log.Contains("Lobby: play with friends, K7MX4P"));
    // The mark tells the lobby that a join by code is under way, so that a refusal coming back
    // later is shown in this popup and not as a general notice.
    EXPECT_TRUE(assets.lobbyNotice.friendsJoin);
    EXPECT_FALSE(root->activeSelf());

    // Pasted, with the Paste button and with Ctrl+V in the field.
    lobby->OpenFriendsPopup();
    // A code copied from a message often brings blanks along. The field drops the line break and
    // keeps the leading space; the space goes when the code is joined, which is why the log below
    // shows EF3N34.
    backend->SetClipboardText(" ef3n34\n");
    Click(*root->Find("Panel/" + std::string(WidgetNames::FriendsPasteButton)));
    EXPECT_EQ(popup->codeInput->text(), " ef3n34");
    // Emptied first, or the text from the button would still be there and the second way of
    // pasting would seem to work without doing anything. The field has to be active to receive the
    // key.
    popup->codeInput->SetText("");
    popup->codeInput->ActivateInputField();
    platform::InputEvent paste;
    paste.kind = platform::InputEvent::Kind::KeyDown;
    paste.key = platform::KeyPaste;
    engine::Input::Inject(paste);
    RunSeconds(0.1);
    EXPECT_EQ(popup->codeInput->text(), " ef3n34");
    popup->JoinMatch();
    EXPECT_TRUE(log.Contains("Lobby: play with friends, EF3N34"));

    // A code that cannot be one is told at once, and nothing is sent.
    lobby->OpenFriendsPopup();
    popup->codeInput->SetText("K7MX4");
    // Five characters where a code has six. The popup must stay open with its reason, so that the
    // player can correct the code and needn't open it again.
    popup->JoinMatch();
    RunSeconds(0.3);
    EXPECT_TRUE(root->activeSelf());
    EXPECT_EQ(popup->errorText->text, FriendsPopup::MalformedWords);
    EXPECT_EQ(OverlappingTexts(*root), std::vector<std::string>{});
    Save("friends_error_typed");

    // The server's refusals come back through the lobby's notice, into the popup, in words.
    const struct {
        const char* reason;
        const char* shot;
        const char* words;
    } refusals[] = {
        {"friends code unknown or expired", "friends_error_unknown", "No match has this code"},
        {"friends match full", "friends_error_full", "Every seat of that match is taken"},
        {"friends match already started", "friends_error_started", "That match has already started"},
        {"friends code malformed", "friends_error_malformed", "That is not a match code"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.reason);
        // Closed before each row, so that it is the notice that opens it again. Left open, it
        // would show a reason without having proved that it comes back by itself.
        popup->Close();
        RunSeconds(0.5);
        // Both fields are written as the network side would leave them after a refused join: the
        // mark that it was a join by code, and the reason already turned into words.
        assets.lobbyNotice.friendsJoin = true;
        assets.lobbyNotice.message = ConnectionProblem::DescribeRoom(refusal.reason);
        RunSeconds(0.5);
        ASSERT_TRUE(root->activeSelf());
        EXPECT_EQ(popup->errorText->text.rfind(refusal.words, 0), 0u) << popup->errorText->text;
        // Taking the notice also clears the mark, so the same refusal isn't shown a second time
        // when the lobby looks again.
        EXPECT_FALSE(assets.lobbyNotice.friendsJoin);
        EXPECT_EQ(OverlappingTexts(*root), std::vector<std::string>{});
        Save(refusal.shot);
    }
}

// Looks at the private match's panel as its creator sees it: the code to pass on, the button that
// copies it and the button that starts the match.
TEST_F(FriendsScreensTest, TheCreatorSeesTheCodeCopiesItAndStartsTheMatchOnce) {
    SeatTwo(true);
    engine::GameObject* matchmaking = Active(WidgetNames::MatchmakingPopup);
    ASSERT_NE(matchmaking, nullptr);
    engine::GameObject* panel = matchmaking->Find(WidgetNames::FriendsMatchPanel);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(TextOf(panel->Find(WidgetNames::FriendsCodeText)), "K7MX4P");
    // Two of the three seats are taken, so starting now means that bots fill the rest, and the
    // button says so.
    EXPECT_EQ(TextOf(panel->Find(WidgetNames::FriendsStartButton)), "Start with bots");
    EXPECT_EQ(OverlappingTexts(*matchmaking), std::vector<std::string>{});
    Save("friends_creator");

    Click(*panel->Find(WidgetNames::FriendsCopyButton));
    // Read back from the backend's clipboard, so the copy is proved by what another program would
    // get and not just by the word "Copied".
    EXPECT_EQ(backend->ClipboardText(), "K7MX4P");
    EXPECT_EQ(TextOf(panel->Find("CopiedText")), "Copied");
    engine::GameObject* start = panel->Find(WidgetNames::FriendsStartButton);
    // Pressed twice, as an impatient player would. The list must hold one start message; the
    // button stays where it is but has changed its words to "Starting..." after the first press.
    Click(*start);
    Click(*start);
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{"start_match"});
    EXPECT_EQ(TextOf(start), "Starting...");
    Save("friends_creator_started");
}

// The same panel for a player who joined with the code. Starting belongs to the creator, so this
// player gets a line of text in place of the button.
TEST_F(FriendsScreensTest, AFriendSeesTheCodeAndWhoStartsTheMatchWithNoStartButton) {
    SeatTwo(false);
    engine::GameObject* matchmaking = Active(WidgetNames::MatchmakingPopup);
    ASSERT_NE(matchmaking, nullptr);
    engine::GameObject* panel = matchmaking->Find(WidgetNames::FriendsMatchPanel);
    ASSERT_NE(panel, nullptr);
    // Looked up with Find and not with Active, since the button exists but is hidden, and Active
    // would give null for it.
    EXPECT_FALSE(panel->Find(WidgetNames::FriendsStartButton)->activeSelf());
    EXPECT_TRUE(panel->Find("WaitingText")->activeSelf());
    EXPECT_EQ(OverlappingTexts(*matchmaking), std::vector<std::string>{});
    Save("friends_friend");
    // Being seated in a private match and looking at its panel must not send anything by itself.
    EXPECT_EQ(room.SentNames(), std::vector<std::string>{});
}

} // namespace
} // namespace Korvadel::Testing
