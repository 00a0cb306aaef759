// Sound and settings on the headless backend's record: what a fresh install plays, the mute choices
// and their survival across a restart, a second sound player, a missing key, every key's clip, the
// settings popup's toggles in the lobby and on the map, and the sounds of the match flow.
#include "game/profile/SoundPlayer.h"

#include "GameTestEngine.h"
#include "PngImage.h"
#include "ScriptedRoom.h"
#include "analytics/AnalyticsClient.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/StoredSettings.h"
#include "engine/Toggle.h"
#include "game/analytics/AnalyticsController.h"
#include "game/match/GameController.h"
#include "game/match/LobbyController.h"
#include "game/profile/SettingsKeys.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/NetworkHandler.h"
#include "game/protocol/SceneController.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/LobbyScene.h"
#include "game/scenes/SoundSettings.h"
#include "game/scenes/WidgetNames.h"
#include "platform/HeadlessBackend.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Korvadel::Testing {
namespace {

using engine::StoredSettings;
using platform::SoundEvent;

// The backend comes first, so it is there when the engine starts and still there when it ends.
struct HeadlessBackendHolder {
    // Restart passes Step for this same argument, so the two values have to agree for frames to
    // last equally long before and after a restart.
    std::unique_ptr<platform::HeadlessBackend> backend = std::make_unique<platform::HeadlessBackend>(0.1);
};

// Bases are built in the order they are listed, so the holder must stay in front of
// GameTestEngine. As an ordinary member of this class the backend would not exist yet when its
// pointer is handed to the engine.
class SoundTest : protected HeadlessBackendHolder, public GameTestEngine {
protected:
    SoundTest() : GameTestEngine(backend.get()) {}

    // A new run of the game on the same stored settings: a new engine, backend and shared assets.
    void Restart() {
        // The old engine goes first because it still uses the old backend. The new backend begins
        // with an empty sound record, so Heard and Effects afterwards count the new run only.
        engine.reset();
        backend = std::make_unique<platform::HeadlessBackend>(Step);
        // New assets, so that the sound reference does not keep pointing at a sound player that
        // went away with the old engine.
        assets = std::make_unique<GameAssets>();
        StartEngine(backend.get());
    }

    // "Sounds/block.ogg" -> "block".
    static std::string KeyOf(const std::string& file) { return std::filesystem::path(file).stem().string(); }

    // The keys started so far that a person would hear (a started sound at a volume above 0), in order.
    std::vector<std::string> Heard() const {
        // Judges each start by its own volume. A later mute does not take a key off this list, and
        // an effect started at volume 0 never gets onto it.
        std::vector<std::string> keys;
        for (const SoundEvent& event : backend->soundRecord().Events()) {
            if (event.kind == SoundEvent::Kind::Play && event.volume > 0.0f) {
                keys.push_back(KeyOf(event.file));
            }
        }
        return keys;
    }
    // The music starts together with the sound player, so it is left out here and tests can
    // compare the effects alone.
    std::vector<std::string> Effects() const {
        std::vector<std::string> keys;
        for (const std::string& key : Heard()) {
            if (key != "music") {
                keys.push_back(key);
            }
        }
        return keys;
    }
    // The music's channel is heard: started at a volume above 0 and not stopped or silenced since.
    bool MusicHeard() const {
        // Replays the record in order, so the last event on the music's channel decides. Started
        // at 0 and then raised gives true; started aloud and then set to 0 or stopped gives false.
        bool heard = false;
        platform::ChannelId channel = 0;
        for (const SoundEvent& event : backend->soundRecord().Events()) {
            if (event.kind == SoundEvent::Kind::Play && KeyOf(event.file) == "music") {
                // Music starting on another channel while the first is still heard would mean two
                // tracks at once, which fails the test that asked.
                EXPECT_FALSE(heard && channel != event.channel) << "a second music channel was started";
                channel = event.channel;
                heard = event.volume > 0.0f;
            } else if (event.channel == channel) {
                // Only a volume above 0 keeps the channel heard. A stop, or another sound started
                // on the same channel, ends the music.
                heard = event.kind == SoundEvent::Kind::Volume && event.volume > 0.0f;
            }
        }
        return heard;
    }

    // Presses the middle of the object through the input system instead of calling its handler, so
    // whatever covers that point takes the press. The frame afterwards handles it, and the result
    // can be checked as soon as this returns.
    void Click(const char* name) {
        engine::GameObject* object = FindActive(name);
        // A failed assertion leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(object, nullptr) << name << " is not on screen";
        const engine::Rect rect = object->WorldRect();
        engine::Input::InjectClick({rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f});
        engine->RunFrame();
    }
    static engine::GameObject* FindActive(const std::string& name) {
        engine::GameObject* found = nullptr;
        engine::Engine::Require().ForEachActiveObject([&](engine::GameObject& object) {
            // Keeps the first match in the order of the visit; later active objects of the same
            // name are ignored.
            if (found == nullptr && object.name() == name) {
                found = &object;
            }
        });
        return found;
    }
    static engine::Toggle* ToggleNamed(const char* name) {
        engine::GameObject* object = FindActive(name);
        // Null both when nothing of that name is active and when the object has no toggle, so
        // tests assert on it before the first use.
        return object != nullptr ? object->GetComponent<engine::Toggle>() : nullptr;
    }

    // The lobby's sound player and a canvas with the settings button and popup, as the lobby builds them.
    void BuildLobbySound() {
        // The player is built before the settings and both share the same assets, so the popup's
        // toggles act on this player. The frame lets everything start before a test clicks.
        BuildSoundPlayer(*assets);
        engine::GameObject* canvas = engine::GameObject::Create("Canvas");
        canvas->transform.Stretch();
        BuildSettings(canvas, canvas, {44, 50}, *assets);
        engine->RunFrame();
    }

    // Saves the last frame as `name` in $KORVADEL_SCREENSHOTS (else beside the stored settings) and reads
    // it back.
    platformtest::PngImage Screenshot(const std::string& name) {
        const char* dir = std::getenv("KORVADEL_SCREENSHOTS");
        const std::filesystem::path path =
            std::filesystem::path(dir != nullptr ? dir : settingsDir.string()) / name;
        std::string error;
        EXPECT_TRUE(backend->SaveScreenshot(path.string(), error)) << error;
        return platformtest::PngImage::Read(path.string());
    }
    static bool Near(platform::Color a, platform::Color b) {
        // Each channel may differ by up to 7, and alpha is not compared. Against 255, 244, 220 the
        // colour 248, 250, 213 passes, while a red of 247 does not.
        return std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8;
    }

    // Held by pointer so that Restart can swap the whole set. A reference taken into the old
    // assets is invalid after that.
    std::unique_ptr<GameAssets> assets = std::make_unique<GameAssets>();
};

TEST_F(SoundTest, FreshInstallPlaysTheMusicAndOverlappingEffectsWithBothTogglesOff) {
    BuildLobbySound();
    EXPECT_TRUE(MusicHeard());
    const auto& events = backend->soundRecord().Events();
    ASSERT_FALSE(events.empty());
    // The music has to be the very first event of the record, ahead of any effect.
    EXPECT_TRUE(events.front().loop); // the music loops from the first frame
    EXPECT_DOUBLE_EQ(events.front().time, 0.0);

    assets->soundReference.PlaySound("gameplay_earn_item");
    assets->soundReference.PlaySound("block");
    EXPECT_EQ(Effects(), (std::vector<std::string>{"gameplay_earn_item", "block"}));
    // Both effects were requested without a frame between them, so a player with a single voice
    // would have had to stop the first one.
    for (const SoundEvent& event : events) {
        EXPECT_NE(event.kind, SoundEvent::Kind::Stop) << "nothing is cut off: " << event.ToLine();
        if (KeyOf(event.file) != "music") {
            EXPECT_FALSE(event.loop);
        }
    }

    Click(WidgetNames::SettingsButton);
    ASSERT_NE(ToggleNamed(WidgetNames::SoundToggle), nullptr);
    // On means muted in these toggles, so a fresh install shows them off.
    EXPECT_FALSE(ToggleNamed(WidgetNames::SoundToggle)->isOn());
    EXPECT_FALSE(ToggleNamed(WidgetNames::MusicToggle)->isOn());
    // Setting a toggle to its stored state while the popup opens must not count as a change by the
    // player, or the default would be written here.
    EXPECT_FALSE(StoredSettings::HasKey(SettingsKeys::SoundMute)); // opening the popup changes nothing
    EXPECT_FALSE(StoredSettings::HasKey(SettingsKeys::MusicMute));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(SoundTest, EffectsMutedInTheSettingsStayMutedAfterARestartWhileTheMusicPlays) {
    BuildLobbySound();
    Click(WidgetNames::SettingsButton);
    Click(WidgetNames::SoundToggle);
    EXPECT_TRUE(ToggleNamed(WidgetNames::SoundToggle)->isOn());
    EXPECT_EQ(StoredSettings::GetInt(SettingsKeys::SoundMute), 1);
    assets->soundReference.PlaySound("block");
    EXPECT_TRUE(Effects().empty());
    Click(WidgetNames::SettingsCloseButton);
    // The popup stays active while it fades, so it can be looked for only after this time.
    RunSeconds(0.3); // it fades out
    EXPECT_EQ(FindActive(WidgetNames::SettingsPopup), nullptr);

    Restart();
    BuildLobbySound();
    EXPECT_TRUE(MusicHeard());
    assets->soundReference.PlaySound("block");
    // The new run's record is empty at first, so this speaks for the request just made and not for
    // those before the restart.
    EXPECT_TRUE(Effects().empty()) << "the effects are muted from the start";
    Click(WidgetNames::SettingsButton);
    EXPECT_TRUE(ToggleNamed(WidgetNames::SoundToggle)->isOn());
    EXPECT_FALSE(ToggleNamed(WidgetNames::MusicToggle)->isOn());

    Click(WidgetNames::SoundToggle); // unmuted again
    EXPECT_EQ(StoredSettings::GetInt(SettingsKeys::SoundMute), 0);
    assets->soundReference.PlaySound("block");
    // Two requests were made in this run, and only the one after unmuting was heard.
    EXPECT_EQ(Effects(), std::vector<std::string>{"block"});
}

TEST_F(SoundTest, MutedMusicKeepsItsPlaceSilentlyAcrossARestartAndComesBackWhenUnmuted) {
    BuildLobbySound();
    Click(WidgetNames::SettingsButton);
    Click(WidgetNames::MusicToggle);
    EXPECT_EQ(StoredSettings::GetInt(SettingsKeys::MusicMute), 1);
    // The click was handled within Click, so the record already holds the event that silenced the
    // channel.
    EXPECT_FALSE(MusicHeard());
    assets->soundReference.PlaySound("block");
    EXPECT_EQ(Effects(), std::vector<std::string>{"block"}) << "the effects still play";

    Restart();
    BuildLobbySound();
    EXPECT_FALSE(MusicHeard()) << "the music is muted from the start";
    // Goes through the reference and not the popup: both ways have to unmute the running player
    // and store the choice.
    assets->soundReference.SetMuteMusic(false);
    EXPECT_TRUE(MusicHeard());
    EXPECT_EQ(StoredSettings::GetInt(SettingsKeys::MusicMute), 0);
}

TEST_F(SoundTest, TogglesWriteTheirKeysBothWays) {
    struct Case {
        const char* toggle;
        const char* key;
    };
    for (const Case& c : {Case{WidgetNames::SoundToggle, SettingsKeys::SoundMute},
                          Case{WidgetNames::MusicToggle, SettingsKeys::MusicMute}}) {
        SCOPED_TRACE(c.toggle);
        // Each toggle gets its own run, so the popup opened for the first one is gone before the
        // second is tried.
        Restart();
        BuildLobbySound();
        Click(WidgetNames::SettingsButton);
        Click(c.toggle);
        EXPECT_EQ(StoredSettings::GetInt(c.key), 1);
        Click(c.toggle);
        EXPECT_EQ(StoredSettings::GetInt(c.key), 0);
        Click(c.toggle);
        // The third click left a 1 behind, and the stored settings outlive Restart. Clearing them
        // lets the next round begin from the defaults.
        StoredSettings::DeleteAll();
    }
}

TEST_F(SoundTest, ASecondSoundPlayerRemovesItselfAndTheFirstKeepsPlayingAcrossLobbyLoads) {
    // Every load builds a player on the same assets, so the second and third loads each bring a
    // rival to the one kept from the first.
    engine::SceneManager::Register("LobbyScene", [this] { BuildSoundPlayer(*assets); });
    engine::SceneManager::LoadScene("LobbyScene");
    engine->RunFrame();
    SoundPlayer* first = engine::FindObjectOfType<SoundPlayer>();
    ASSERT_NE(first, nullptr);
    engine::SceneManager::LoadScene("LobbyScene");
    // The extra frame gives the surplus player time to remove itself before the players are
    // counted.
    engine->RunFrames(2);
    engine::SceneManager::LoadScene("LobbyScene");
    engine->RunFrames(2);

    EXPECT_EQ(engine::FindObjectsOfType<SoundPlayer>(), std::vector<SoundPlayer*>{first});
    // Had a later player put itself into the shared reference, the pointer would be left dangling
    // once that player was gone.
    EXPECT_EQ(assets->soundReference.soundPlayer, first);
    EXPECT_TRUE(MusicHeard());
    // A later player that started its music even briefly would leave a second "music" in the
    // record.
    EXPECT_EQ(Heard(), std::vector<std::string>{"music"}) << "the later players never started their music";
    assets->soundReference.PlaySound("block");
    EXPECT_EQ(Effects(), std::vector<std::string>{"block"});
}

TEST_F(SoundTest, AMissingKeyLogsTheErrorAndPlaysNothing) {
    BuildLobbySound();
    // Counts every event and not just the heard ones, so a wrong key that started something
    // silently would show up too.
    const std::size_t before = backend->soundRecord().Events().size();
    assets->soundReference.PlaySound("gameplay_no_such_sound");
    assets->soundReference.PlaySound("Block"); // keys are exact
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"Trying To Play Invalid sound Key: gameplay_no_such_sound",
                                        "Trying To Play Invalid sound Key: Block"}));
    EXPECT_EQ(backend->soundRecord().Events().size(), before);
    EXPECT_TRUE(MusicHeard());
}

TEST_F(SoundTest, EveryKeyOfTheGameHasItsOwnClipThatLoadsAndPlays) {
    BuildLobbySound();
    const StringAudioClipDictionary& clips = assets->soundReference.audioClips;
    // Equal sizes, together with the lookup of each key below, rule out clips under names that are
    // not in the list.
    EXPECT_EQ(clips.size(), SoundReference::Keys.size());
    std::vector<std::string> expected;
    for (std::string_view key : SoundReference::Keys) {
        SCOPED_TRACE(key);
        const std::string file = engine::Resources::FindFile(clips.at(std::string(key)), {".ogg"});
        ASSERT_FALSE(file.empty());
        // The file must be named after its key, so two keys cannot share one clip unnoticed.
        EXPECT_EQ(std::filesystem::path(file).filename(), std::string(key) + ".ogg");
        assets->soundReference.PlaySound(key);
        expected.emplace_back(key);
    }
    // Effects leaves "music" out by its name, which is why the count is one lower than the number
    // of keys.
    EXPECT_EQ(Effects().size(), expected.size() - 1); // all but the music, which the music source plays
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

TEST_F(SoundTest, SoundsRequestedWithoutASoundPlayerPlayNothingAndMutesAreStillStored) {
    // A reference of its own that no sound player has been attached to, unlike the one in the
    // assets.
    SoundReference reference;
    reference.PlaySound("block");
    reference.SetMuteSoundEffects(true);
    EXPECT_TRUE(backend->soundRecord().Events().empty());
    EXPECT_EQ(StoredSettings::GetInt(SettingsKeys::SoundMute), 1);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SoundTest, TheLobbysSettingsPopupCoversTheLobbyAndTakesEveryPressBehindIt) {
    // Stored before the scene is built, so the lobby finds them when it starts.
    StoredSettings::SetString(SettingsKeys::PlayerNickName, "Ana");
    StoredSettings::SetInt(SettingsKeys::Tutorial, 1);
    BuildLobbyScene(*assets);
    // No game server here: the lobby is shown as once connected.
    engine::Destroy(engine::FindObjectOfType<Scripts::Networking::NetworkHandler>()->gameObject());
    engine->RunFrame();
    auto* lobby = engine::FindObjectOfType<LobbyController>();
    ASSERT_NE(lobby, nullptr);
    // The handler was just destroyed, so the lobby must not keep its pointer when
    // ConnectedToServer is called by hand.
    lobby->networkHandler = nullptr;
    lobby->ConnectedToServer();
    engine->RunFrame();
    EXPECT_TRUE(MusicHeard());

    Click(WidgetNames::SettingsButton);
    Click(WidgetNames::SoundToggle);
    // A join that went through is expected to change this value or take the lobby's UI off the
    // screen; neither may happen.
    const int joinsBefore = StoredSettings::GetInt(SettingsKeys::SurveyAvailable);
    // Click finds the button by name even though it is covered, and only the routing of the press
    // decides who gets it.
    Click(WidgetNames::JoinButton); // under the popup's backdrop: nothing happens
    EXPECT_EQ(StoredSettings::GetInt(SettingsKeys::SurveyAvailable), joinsBefore);
    EXPECT_NE(FindActive(WidgetNames::LobbyUi), nullptr);
    engine->RunFrames(3);
    const platformtest::PngImage shot = Screenshot("settings_lobby.png");
    // The pixel checked below is a fixed position, which means something only at this frame width.
    ASSERT_EQ(shot.width, 540);
    EXPECT_TRUE(Near(shot.At(50, 550), {255, 244, 220, 255}))
        << "the popup's cream card is drawn over the lobby";
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// The third toggle stops analytics: from the next event on nothing is collected, what was queued is
// deleted, and the choice holds after a restart.
TEST_F(SoundTest, StoppingAnalyticsDeletesTheQueuedEventsAndHoldsAfterARestart) {
    using namespace std::chrono_literals;
    analytics::AnalyticsSettings settings;
    settings.endpoint = "http://127.0.0.1:9/mp/collect?api_secret=local"; // nothing listens: events stay
    settings.databasePath = (settingsDir / "analytics-queue.db").string();
    settings.clientId = "client-1";
    // Far longer than the test runs, so failed uploads are not tried again while the queue is
    // being counted.
    settings.retryBaseDelay = 60s;
    analytics::AnalyticsClient client(settings);
    client.CheckAndFixDependenciesAsync([](analytics::DependencyStatus) {});
    auto& controller = Networking::AnalyticsController::Get();
    // The controller only borrows this local client, so the pointer has to be cleared before the
    // test ends.
    controller.client = &client;
    controller.Send({"turn_started", {}});
    controller.Send({"turn_finished", {}});
    // The events are stored in the background; without this wait the count below could be taken
    // too early.
    ASSERT_TRUE(client.WaitUntilDurable(5s));
    ASSERT_EQ(client.Stats().queued, 2U);

    BuildLobbySound();
    Click(WidgetNames::SettingsButton);
    ASSERT_NE(ToggleNamed(WidgetNames::AnalyticsToggle), nullptr);
    EXPECT_FALSE(ToggleNamed(WidgetNames::AnalyticsToggle)->isOn());
    EXPECT_FALSE(StoredSettings::HasKey(SettingsKeys::AnalyticsOff)); // opening the popup changes nothing
    engine->RunFrames(3);
    Screenshot("settings_analytics_on.png");
    Click(WidgetNames::AnalyticsToggle);
    EXPECT_TRUE(ToggleNamed(WidgetNames::AnalyticsToggle)->isOn());
    EXPECT_EQ(StoredSettings::GetInt(SettingsKeys::AnalyticsOff), 1);
    // Sent through the same controller as the first two, so only the stored choice can hold it
    // back.
    controller.Send({"auction_started", {}});
    // Deletion also runs in the background. This polls for at most 500 times 10 ms, about 5 s, and
    // stops as soon as the queue is empty.
    for (int i = 0; i < 500 && client.Stats().queued > 0; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(client.Stats().queued, 0U);
    // An empty queue alone could also mean that the third event was taken and then deleted; a
    // total still at 2 shows it was never accepted.
    EXPECT_EQ(client.Stats().logged, 2U) << "the event after the choice is not collected";
    engine->RunFrames(3);
    Screenshot("settings_analytics_off.png");
    // The controller outlives this function's client, and the restart below must not reach it
    // through the old pointer.
    controller.client = nullptr;

    Restart();
    BuildLobbySound();
    // Asked before the popup is opened, so the answer comes from the stored choice and not from a
    // toggle.
    EXPECT_FALSE(Networking::AnalyticsController::CollectionEnabled());
    Click(WidgetNames::SettingsButton);
    EXPECT_TRUE(ToggleNamed(WidgetNames::AnalyticsToggle)->isOn());
    Click(WidgetNames::AnalyticsToggle); // on again
    EXPECT_TRUE(Networking::AnalyticsController::CollectionEnabled());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

// The game scene against a scripted room, with the lobby's sound player kept from before.
class MatchSoundTest : public SoundTest {
protected:
    MatchSoundTest() {
        // Set before any scene is loaded, because the game scene is built from these assets.
        // Restart would replace them and lose the room.
        assets->roomReference.room = &room;
        engine::SceneManager::Register("GameScene", [this] { BuildGameScene(*assets); });
        engine::GameObject::Create("SceneController")->AddComponent<Scripts::Networking::SceneController>();
        // Built before the game scene is loaded, as in a real run, so these tests also cover a
        // player carried over from the lobby.
        BuildSoundPlayer(*assets);
        engine->RunFrame();
    }
    void AddPlayer(const std::string& id, const std::string& clientId) {
        room.AddPlayer({.id = id, .name = id, .clientId = clientId});
    }
    // Seconds on the backend's clock of every heard start of `key`.
    std::vector<double> TimesOf(const std::string& key) const {
        std::vector<double> times;
        for (const SoundEvent& event : backend->soundRecord().Events()) {
            if (event.kind == SoundEvent::Kind::Play && event.volume > 0.0f && KeyOf(event.file) == key) {
                // Taken from the backend's clock, so the times can be compared directly with
                // backend->Now().
                times.push_back(event.time);
            }
        }
        return times;
    }

    ScriptedRoom room;
};

TEST_F(MatchSoundTest, GoDestinySoundsWhenTheActionPhaseBeginsAndAtNoOtherPhase) {
    AddPlayer("p1", room.ClientId());
    AddPlayer("p2", "client-2");
    engine::SceneManager::LoadScene("GameScene");
    engine->RunFrame();
    auto* controller = engine::FindObjectOfType<GameController>();
    ASSERT_NE(controller, nullptr);
    controller->onGameStateLoading();
    // Both fields arrive in one patch, so the scene does not see the new phase with the old turn
    // number.
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    RunSeconds(1.0);
    room.Set("matchState.turnState", "LOCK");
    RunSeconds(1.0);
    EXPECT_TRUE(TimesOf("gameplay_go_destiny").empty());

    // Read just before the phase changes. No frame runs until the check, so the sound has to carry
    // exactly this time; one started a frame later would fail.
    const double actionAt = backend->Now();
    room.Set("matchState.turnState", "ACTION");
    EXPECT_EQ(TimesOf("gameplay_go_destiny"), std::vector<double>{actionAt});
    RunSeconds(2.0);
    // The sound belongs to the change of phase and must not repeat while the phase lasts.
    EXPECT_EQ(TimesOf("gameplay_go_destiny").size(), 1u);
}

// The counts go 1, 2, 3, 3. There is no frame between a player joining and the check, so each
// sound has to start while the join itself is handled.
TEST_F(MatchSoundTest, TheMatchmakingPopupSoundsAtItsStartAndForTheSecondAndThirdPlayerOnly) {
    AddPlayer("p1", room.ClientId());
    engine::SceneManager::LoadScene("GameScene");
    engine->RunFrames(2);
    EXPECT_EQ(TimesOf("gameplay_earn_item").size(), 1u);
    AddPlayer("p2", "client-2");
    EXPECT_EQ(TimesOf("gameplay_earn_item").size(), 2u);
    AddPlayer("p3", "client-3");
    EXPECT_EQ(TimesOf("gameplay_earn_item").size(), 3u);
    AddPlayer("p4", "client-4");
    EXPECT_EQ(TimesOf("gameplay_earn_item").size(), 3u);
}

TEST_F(MatchSoundTest, TheSettingsOfTheMapMuteTheSameSoundPlayer) {
    AddPlayer("p1", room.ClientId());
    AddPlayer("p2", "client-2");
    AddPlayer("p3", "client-3");
    engine::SceneManager::LoadScene("GameScene");
    engine->RunFrame();
    engine::FindObjectOfType<GameController>()->onGameStateLoading();
    room.Patch([&] {
        room.Set("matchState.turnNumber", 1);
        room.Set("matchState.turnState", "DECISION");
    });
    // The matchmaking popup covers the map until the match plays.
    if (engine::GameObject* popup = FindActive("MatchmakingPopup")) {
        popup->SetActive(false);
    }
    Click(WidgetNames::SettingsButton);
    // Toggles in the game scene's popup must reach the player built in the fixture's constructor,
    // before this scene existed.
    Click(WidgetNames::SoundToggle);
    Click(WidgetNames::MusicToggle);
    engine->RunFrames(3);
    const platformtest::PngImage shot = Screenshot("settings_map.png");
    ASSERT_EQ(shot.width, 540);
    EXPECT_TRUE(Near(shot.At(50, 550), {255, 244, 220, 255}))
        << "the popup's cream card is drawn over the map";
    EXPECT_EQ(StoredSettings::GetInt(SettingsKeys::SoundMute), 1);
    EXPECT_EQ(StoredSettings::GetInt(SettingsKeys::MusicMute), 1);
    EXPECT_FALSE(MusicHeard());
    // Compared as a count because effects may already have been heard before the mute; the
    // matchmaking popup, for one, sounds at its start.
    const std::size_t before = Effects().size();
    // This change starts gameplay_go_destiny when effects are on, so an unchanged count shows that
    // the mute holds for sounds of the match too.
    room.Set("matchState.turnState", "ACTION");
    EXPECT_EQ(Effects().size(), before);
}

} // namespace
} // namespace Korvadel::Testing
