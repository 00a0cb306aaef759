// The lobby when things go wrong, on the real lobby scene: no server at the address (the error popup,
// "Try again"), popups that must take the presses meant for what lies behind them, and Return in the
// nickname field. The server address is a closed local port, so every connection is refused.
#include "game/match/LobbyController.h"

#include "GameTestEngine.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "engine/SceneManager.h"
#include "engine/StoredSettings.h"
#include "game/protocol/NetworkHandler.h"
#include "game/scenes/GameSession.h"
#include "game/scenes/WidgetNames.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using namespace Korvadel;
using engine::GameObject;
using engine::StoredSettings;

namespace {

class LobbyFailureTest : public Testing::GameTestEngine {
protected:
    LobbyFailureTest() : session(Options()) {
        engine::SceneManager::LoadScene(session.Start());
        engine->RunFrame();
    }
    static GameSessionOptions Options() {
        GameSessionOptions options;
        options.server = "127.0.0.1:9"; // nothing listens there
        return options;
    }
    static LobbyController* Lobby() { return engine::FindObjectOfType<LobbyController>(); }

    // Runs frames (the refusal comes from the socket thread, in wall-clock time) until `done`.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            if (done()) {
                return true;
            }
            engine->RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }
    bool WaitForConnectionError() {
        return RunUntil([] { return Lobby() != nullptr && Lobby()->connectionErrorPopup->activeSelf(); });
    }
    // A press at the centre of `object`, as a finger would make it, handled in the next frame.
    void Press(const GameObject& object) {
        const engine::Rect rect = object.WorldRect();
        engine::Input::InjectClick({rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f});
        engine->RunFrame();
    }
    long Count(const std::string& line) const {
        const std::vector<std::string> infos = log.Infos();
        return std::count(infos.begin(), infos.end(), line);
    }
    static GameObject* Child(GameObject* root, const char* name) {
        for (engine::Button* button : root->GetComponentsInChildren<engine::Button>(true)) {
            if (button->gameObject()->name() == name) {
                return button->gameObject();
            }
        }
        return nullptr;
    }

    GameSession session;
};

} // namespace

TEST_F(LobbyFailureTest, NoServerSaysWhatFailedAndTryAgainConnectsAfresh) {
    ASSERT_TRUE(WaitForConnectionError()) << "the lobby still says it is connecting";
    LobbyController* lobby = Lobby();
    EXPECT_FALSE(lobby->loadingPopup->activeSelf());
    EXPECT_FALSE(lobby->lobbyUi->activeSelf());
    const std::string& text = lobby->connectionErrorText->text;
    // Plain words: no address, no socket error; those go to the log.
    EXPECT_EQ(text, "The game server is not answering. Check that it is running, then try again.");
    // The reason, logged once (the close that follows adds nothing). Analytics without an endpoint
    // say so on their own line, which is not about the connection.
    std::vector<std::string> errors = log.Errors();
    std::erase_if(errors,
                  [](const std::string& e) { return e.starts_with("Could not resolve all analytics"); });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Connection refused"), std::string::npos) << errors[0];
    EXPECT_EQ(Count("Connecting to ws://127.0.0.1:9"), 1);

    GameObject* tryAgain = Child(lobby->connectionErrorPopup, WidgetNames::TryAgainButton);
    ASSERT_NE(tryAgain, nullptr);
    Press(*tryAgain);
    engine->RunFrames(3);
    EXPECT_EQ(Count("Connecting to ws://127.0.0.1:9"), 2); // a new lobby, a new handler, a new client
    ASSERT_TRUE(WaitForConnectionError());
    EXPECT_EQ(engine::FindObjectsOfType<Scripts::Networking::NetworkHandler>().size(), 1u);
}

TEST_F(LobbyFailureTest, PopupsTakeThePressesMeantForWhatLiesBehindThem) {
    StoredSettings::SetString(SettingsKeys::PlayerNickName, "Ann");
    ASSERT_TRUE(WaitForConnectionError());
    LobbyController* lobby = Lobby();
    GameObject* join = Child(lobby->lobbyUi, WidgetNames::JoinButton);
    ASSERT_NE(join, nullptr);

    // The lobby UI behind the error popup: PLAY cannot be reached through it.
    lobby->lobbyUi->SetActive(true);
    Press(*join);
    EXPECT_FALSE(StoredSettings::HasKey(SettingsKeys::SurveyAvailable));

    // Nor through the tutorial (PLAY lies outside its card, under its backdrop).
    lobby->connectionErrorPopup->SetActive(false);
    lobby->tutorialPopup->SetActive(true);
    Press(*join);
    EXPECT_FALSE(StoredSettings::HasKey(SettingsKeys::SurveyAvailable));

    // With the tutorial closed, the same press joins.
    lobby->tutorialPopup->SetActive(false);
    Press(*join);
    EXPECT_EQ(StoredSettings::GetInt(SettingsKeys::SurveyAvailable, 0), 1);
}

TEST_F(LobbyFailureTest, ReturnInTheNicknameFieldSubmits) {
    ASSERT_TRUE(WaitForConnectionError());
    LobbyController* lobby = Lobby();
    lobby->connectionErrorPopup->SetActive(false);
    lobby->OpenNickNamePopup();
    Press(*lobby->nickNameInputField->gameObject());
    ASSERT_TRUE(lobby->nickNameInputField->isFocused());
    platform::InputEvent typed;
    typed.kind = platform::InputEvent::Kind::TextInput;
    typed.text = "WWWWWWWWWWWWWWWW";
    engine::Input::Inject(typed);
    platform::InputEvent enter;
    enter.kind = platform::InputEvent::Kind::KeyDown;
    enter.key = platform::KeyEnter;
    engine::Input::Inject(enter);
    engine->RunFrame();
    EXPECT_EQ(StoredSettings::GetString(SettingsKeys::PlayerNickName), "WWWWWWWWWWWWWWWW");
    EXPECT_FALSE(lobby->nicknamePopup->activeSelf());
    EXPECT_TRUE(lobby->lobbyUi->activeSelf());
    EXPECT_TRUE(lobby->playerNickName->shrinkToFit); // sixteen wide letters on a 400-unit card
}
