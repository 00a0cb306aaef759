// The lobby: first and second run, the empty nickname, the join counter and options, the avatar
// chooser and the character catalogue.
#include "game/match/LobbyController.h"

#include "GameTestEngine.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "engine/StoredSettings.h"
#include "game/match/LobbyNotice.h"
#include "game/profile/AvatarManager.h"
#include "game/profile/CharacterList.h"

#include <algorithm>
#include <set>
#include <string>
#include <variant>

using namespace Korvadel;
using engine::GameObject;
using engine::StoredSettings;

namespace {

// Drives a LobbyController on a small hand-built canvas, with no network handler, so the tests
// call ConnectedToServer themselves where a real connection would. State passes through two
// places: the stored settings, which hold nickname, tutorial flag, avatar and join count, and the
// shared notice, which the controller picks up while frames run. A test that sets the notice
// therefore has to run a frame before it checks the outcome.
class LobbyTest : public Testing::GameTestEngine {
protected:
    // Wires by hand the controller fields these tests need. The loading popup is left active and
    // the lobby UI ends up hidden, so that a test can see ConnectedToServer change both.
    LobbyTest() {
        GameObject* canvas = GameObject::Create("LobbyCanvas");
        lobby = canvas->AddComponent<LobbyController>();
        lobby->loadingPopup = canvas->AddChild("LoadingPopup");
        lobby->lobbyUi = canvas->AddChild("LobbyUi");
        lobby->nicknamePopup = Popup(canvas, "NicknamePopup");
        lobby->errorPopup = Popup(canvas, "ErrorPopup");
        lobby->tutorialPopup = Popup(canvas, "TutorialPopup");
        lobby->nickNameInputField =
            lobby->nicknamePopup->AddChild("NicknameInput")->AddComponent<engine::InputField>();
        lobby->playerNickName = lobby->lobbyUi->AddChild("NicknameLabel")->AddComponent<engine::Label>();
        lobby->lobbyMessage = lobby->lobbyUi->AddChild("LobbyMessage");
        lobby->lobbyMessageText = lobby->lobbyMessage->AddChild("Text")->AddComponent<engine::Label>();
        lobby->lobbyMessage->SetActive(false);
        // The controller gets a pointer to the fixture's own notice, so tests see at once what it
        // clears or sets there.
        lobby->notice = &notice;
        lobby->lobbyUi->SetActive(false);
    }

    // The popup starts hidden and carries an Animator, which Triggers needs to read back the
    // animations asked for.
    static GameObject* Popup(GameObject* parent, const char* name) {
        GameObject* popup = parent->AddChild(name);
        popup->AddComponent<engine::Animator>();
        popup->SetActive(false);
        return popup;
    }
    // Only for objects made by Popup: the animator is used without a null check.
    static const std::vector<std::string>& Triggers(GameObject* popup) {
        return popup->GetComponent<engine::Animator>()->triggerHistory();
    }

    LobbyNotice notice;
    LobbyController* lobby = nullptr;
};

} // namespace

// Neither a nickname nor the tutorial flag is stored here, which is what makes it a first run.
TEST_F(LobbyTest, FirstRunAsksForANicknameThenShowsTheTutorialOnce) {
    lobby->ConnectedToServer();
    EXPECT_FALSE(lobby->loadingPopup->activeSelf());
    EXPECT_TRUE(lobby->nicknamePopup->activeSelf());
    EXPECT_FALSE(lobby->lobbyUi->activeSelf());
    // The whole history is compared, so a second "Show" would fail as well as a missing one.
    EXPECT_EQ(Triggers(lobby->nicknamePopup), (std::vector<std::string>{"Show"}));

    // The non-ASCII letter has to survive the input field, the settings and the label unchanged.
    lobby->nickNameInputField->SetText("Zoë");
    lobby->AcceptNickNamePopup();
    EXPECT_EQ(StoredSettings::GetString("PlayerNickName"), "Zoë");
    EXPECT_EQ(lobby->playerNickName->text, "Zoë");
    EXPECT_FALSE(lobby->nicknamePopup->activeSelf());
    EXPECT_TRUE(lobby->lobbyUi->activeSelf());
    EXPECT_TRUE(lobby->tutorialPopup->activeSelf());
    EXPECT_EQ(Triggers(lobby->tutorialPopup), (std::vector<std::string>{"Show"}));
    // The flag is already stored while the tutorial is still open, not when it is closed.
    EXPECT_EQ(StoredSettings::GetInt("Tutorial"), 1);

    // Changing the nickname later does not bring the tutorial back.
    lobby->tutorialPopup->SetActive(false);
    lobby->OpenNickNamePopup();
    lobby->nickNameInputField->SetText("Zed");
    lobby->AcceptNickNamePopup();
    EXPECT_FALSE(lobby->tutorialPopup->activeSelf());
    EXPECT_EQ(lobby->playerNickName->text, "Zed");
}

// Both keys are needed to skip the popups: the nickname for the first, the flag for the tutorial.
TEST_F(LobbyTest, SecondRunGoesStraightToTheLobby) {
    StoredSettings::SetString("PlayerNickName", "Mags");
    StoredSettings::SetInt("Tutorial", 1);
    lobby->ConnectedToServer();
    EXPECT_TRUE(lobby->lobbyUi->activeSelf());
    EXPECT_FALSE(lobby->nicknamePopup->activeSelf());
    EXPECT_FALSE(lobby->tutorialPopup->activeSelf());
    EXPECT_FALSE(lobby->loadingPopup->activeSelf());
    EXPECT_EQ(lobby->playerNickName->text, "Mags");
}

TEST_F(LobbyTest, EmptyNicknameShowsTheErrorAndKeepsThePopup) {
    lobby->ConnectedToServer();
    // The input field was never filled, so this accepts an empty text; nothing may be stored.
    lobby->AcceptNickNamePopup();
    EXPECT_TRUE(lobby->errorPopup->activeSelf());
    EXPECT_TRUE(lobby->nicknamePopup->activeSelf());
    EXPECT_FALSE(StoredSettings::HasKey("PlayerNickName"));

    // Only a text of length zero is refused. Three blanks are stored as they are, without
    // trimming.
    lobby->nickNameInputField->SetText("   "); // blanks are a nickname
    lobby->AcceptNickNamePopup();
    EXPECT_EQ(StoredSettings::GetString("PlayerNickName"), "   ");
}

TEST_F(LobbyTest, EveryJoinCountsAndCarriesTheStoredNicknameAndAvatar) {
    // The fixture hides the lobby UI, so it is shown first; otherwise the check that joining hides
    // it would prove nothing.
    lobby->lobbyUi->SetActive(true);
    lobby->JoinRoom(); // no handler: the join itself goes nowhere, the count still rises
    lobby->JoinRoom();
    EXPECT_EQ(StoredSettings::GetInt("SurveyAvailable"), 2);
    EXPECT_FALSE(lobby->lobbyUi->activeSelf());

    // With nothing stored both entries are still present, holding an empty name and avatar 0.
    net::JoinOptions defaults = LobbyController::BuildJoinOptions();
    ASSERT_EQ(defaults.Entries().size(), 2u);
    EXPECT_EQ(std::get<std::string>(*defaults.Find("name")), "");
    // std::get throws if the variant holds another type, so this also pins the avatar as a 64-bit
    // integer.
    EXPECT_EQ(std::get<std::int64_t>(*defaults.Find("avatar")), 0);

    StoredSettings::SetString("PlayerNickName", "123");
    StoredSettings::SetInt("AvatarIndex", 4);
    net::JoinOptions options = LobbyController::BuildJoinOptions();
    // The order of the entries is checked too: name first, then avatar.
    EXPECT_EQ(options.Entries()[0].first, "name");
    EXPECT_EQ(std::get<std::string>(options.Entries()[0].second), "123"); // stays text
    EXPECT_EQ(options.Entries()[1].first, "avatar");
    EXPECT_EQ(std::get<std::int64_t>(options.Entries()[1].second), 4);
}

TEST_F(LobbyTest, AvatarChooserStoresAndWrapsBothWays) {
    Lobby::AvatarList avatars = Lobby::AvatarList::Default();
    // The wrap checks below rest on six entries, with indexes 0 to 5.
    ASSERT_EQ(avatars.AvatarAmount(), 6);
    GameObject* chooser = GameObject::Create("AvatarChooser");
    auto* manager = chooser->AddComponent<Lobby::AvatarManager>();
    manager->AvatarList = &avatars;
    manager->AvatarName = chooser->AddChild("Name")->AddComponent<engine::Label>();
    manager->AvatarImage = chooser->AddChild("Image")->AddComponent<engine::Image>();
    engine->RunFrame(); // Start: no stored index yet
    // The default of -1 tells a missing key from a stored 0: starting the chooser must write the
    // index, not just show it.
    EXPECT_EQ(StoredSettings::GetInt("AvatarIndex", -1), 0);
    EXPECT_EQ(manager->AvatarName->text, avatars.GetAvatar(0).avatarName);

    // One step down from 0 lands on 5, the last of six; the steps up below go from 5 to 0, then to
    // 1.
    manager->DecrementAvatarIndex();
    EXPECT_EQ(StoredSettings::GetInt("AvatarIndex"), 5);
    EXPECT_EQ(manager->AvatarName->text, avatars.GetAvatar(5).avatarName);
    EXPECT_EQ(manager->AvatarImage->sprite.path, avatars.GetAvatar(5).avatarImage);
    manager->IncrementAvatarIndex();
    EXPECT_EQ(StoredSettings::GetInt("AvatarIndex"), 0);
    manager->IncrementAvatarIndex();
    EXPECT_EQ(StoredSettings::GetInt("AvatarIndex"), 1);

    // Indexes outside the catalogue show the first entry.
    EXPECT_EQ(&avatars.GetAvatar(9), &avatars.GetAvatar(0));
    // Index 6 is the first one past the end, where an off-by-one would show. Addresses are
    // compared, so it must be the same entry and not an equal copy.
    EXPECT_EQ(&avatars.GetAvatar(6), &avatars.GetAvatar(0));
}

TEST_F(LobbyTest, RandomCharacterNeverDrawsTheLastPicture) {
    Lobby::CharacterList four = Lobby::CharacterList::Default();
    ASSERT_EQ(four.AvatarAmount(), 4);
    std::set<std::string> drawn;
    // With even draws from three pictures, the chance of missing a given one in 400 tries is
    // (2/3)^400, about 1 in 10^70, so the exact set comparison does not fail by bad luck.
    for (int i = 0; i < 400; ++i) {
        drawn.insert(four.GetRandomCharacter());
    }
    EXPECT_EQ(drawn, (std::set<std::string>{four.Avatars[0], four.Avatars[1], four.Avatars[2]}));

    // A list of one is the exception to leaving out the last picture: its only entry is still
    // returned.
    Lobby::CharacterList one;
    one.Avatars = {"Characters/character_0"};
    EXPECT_EQ(one.GetRandomCharacter(), "Characters/character_0");

    EXPECT_EQ(four.GetPlayerCharacter(), four.Avatars[0]); // nothing stored
    four.SetPlayerCharacter(2);
    EXPECT_EQ(four.GetPlayerCharacter(), four.Avatars[2]);
}

TEST_F(LobbyTest, ALostRoomBringsTheLobbyBackWithItsReasonOnceConnected) {
    StoredSettings::SetString("PlayerNickName", "Mags");
    // Set before the connection exists, so the frame that follows must leave the message waiting.
    notice.message = "The match was lost: the connection closed (code 1006).";
    engine->RunFrame();
    EXPECT_FALSE(lobby->lobbyUi->activeSelf()); // not connected yet: nothing to offer
    // The first 14 characters are enough to show that the message has not been consumed yet.
    EXPECT_EQ(notice.message.substr(0, 14), "The match was ");

    lobby->ConnectedToServer();
    engine->RunFrame();
    EXPECT_TRUE(lobby->lobbyUi->activeSelf());
    // The message is a child of the lobby UI, so this holds only if both are active.
    EXPECT_TRUE(lobby->lobbyMessage->activeInHierarchy());
    EXPECT_EQ(lobby->lobbyMessageText->text, "The match was lost: the connection closed (code 1006).");
    EXPECT_TRUE(notice.message.empty()); // told once

    // A refused join while the lobby is there: the hidden lobby UI comes back with the reason.
    lobby->JoinRoom();
    EXPECT_FALSE(lobby->lobbyUi->activeSelf());
    // Checks the message's own flag, since its parent is hidden by now and would mask a message
    // left on.
    EXPECT_FALSE(lobby->lobbyMessage->activeSelf());
    notice.message = "The match was lost: the room is full.";
    // One frame is enough this time: the lobby counts as connected since the earlier call, so the
    // notice is taken up directly.
    engine->RunFrame();
    EXPECT_TRUE(lobby->lobbyUi->activeSelf());
    EXPECT_EQ(lobby->lobbyMessageText->text, "The match was lost: the room is full.");
}

// Play again on the result screen: the next lobby joins a match by itself once it is connected, once.
TEST_F(LobbyTest, PlayAgainJoinsOnceTheLobbyIsConnected) {
    // A stored nickname keeps the nickname popup from standing in the way of the automatic join.
    StoredSettings::SetString("PlayerNickName", "Mags");
    notice.playAgain = true;
    engine->RunFrame();
    EXPECT_EQ(StoredSettings::GetInt("SurveyAvailable"), 0); // not connected yet
    lobby->ConnectedToServer();
    // The second frame would raise the count to 2 if the request were not cleared by the first
    // join.
    engine->RunFrames(2);
    EXPECT_EQ(StoredSettings::GetInt("SurveyAvailable"), 1); // joined
    EXPECT_FALSE(notice.playAgain);
    EXPECT_FALSE(lobby->lobbyUi->activeSelf());
}

// --friends: the lobby joins the private match once it is usable: not over the nickname popup, nor
// over the tutorial (the match would cover it), and only once.
TEST_F(LobbyTest, TheCommandLinesFriendsMatchIsJoinedOnceAfterTheNicknameAndTheTutorial) {
    notice.friendsRequest = "new";
    // Counts the log lines that match this text exactly, as a measure of how often the friends
    // match was joined.
    const auto joins = [this] {
        const std::vector<std::string> infos = log.Infos();
        return std::count(infos.begin(), infos.end(), std::string("Lobby: play with friends, new"));
    };
    lobby->ConnectedToServer();
    engine->RunFrame();
    EXPECT_EQ(joins(), 0) << "over the nickname popup";
    lobby->nickNameInputField->SetText("Zoë");
    // Accepting the first nickname opens the tutorial, so the request now waits behind a second
    // popup.
    lobby->AcceptNickNamePopup();
    engine->RunFrame();
    EXPECT_EQ(joins(), 0) << "over the tutorial";
    lobby->tutorialPopup->SetActive(false);
    // The join needs the tutorial closed; the extra frame would show a repeated join as a count of
    // 2.
    engine->RunFrame();
    engine->RunFrame();
    EXPECT_EQ(joins(), 1);
    EXPECT_TRUE(notice.friendsRequest.empty());
    // The request text is used up by the join, but this mark outlives it until an ordinary
    // JoinRoom clears it.
    EXPECT_TRUE(notice.friendsJoin);
    EXPECT_FALSE(lobby->lobbyUi->activeSelf());
    // A friends join raises the same counter as PLAY.
    EXPECT_EQ(StoredSettings::GetInt("SurveyAvailable", 0), 1);
    // PLAY afterwards is the public queue again: a refusal from now on is the lobby's own message.
    lobby->JoinRoom();
    EXPECT_FALSE(notice.friendsJoin);
}
