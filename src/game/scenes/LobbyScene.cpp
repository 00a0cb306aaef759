// LobbyScene: building the lobby.
#include "game/scenes/LobbyScene.h"

#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "engine/Popup.h"
#include "engine/Resources.h"
#include "game/match/LobbyController.h"
#include "game/match/RoomLossRecorder.h"
#include "game/profile/AvatarManager.h"
#include "game/profile/CharacterHolder.h"
#include "game/protocol/GameEventListener.h"
#include "game/protocol/NetworkEventListener.h"
#include "game/protocol/NetworkHandler.h"
#include "game/protocol/RoomStateController.h"
#include "game/protocol/SceneController.h"
#include "game/replay/ReplayHandler.h"
#include "game/scenes/FriendsPopups.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/ReplayOverlay.h"
#include "game/scenes/SoundSettings.h"
#include "game/scenes/SurveyPopup.h"
#include "game/scenes/TutorialTemplate.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WatchPopup.h"
#include "game/scenes/WidgetNames.h"

namespace Korvadel {

using Scripts::NotificationSystem::GameEvent;
using Scripts::NotificationSystem::GameEventListener;
using Scripts::NotificationSystem::NetworkArgs;
using Scripts::NotificationSystem::NetworkEvent;
using Scripts::NotificationSystem::NetworkEventListener;
using Scripts::NotificationSystem::NetworkSender;

namespace {

// The handler sits on an object of its own, outside the canvas, and gets the addresses of the
// channels in the assets. The controllers and the canvas listen to those same channels, so the
// handler needs no pointer to any of them.
Scripts::Networking::NetworkHandler* BuildNetworkHandler(GameAssets& assets) {
    auto* handler =
        engine::GameObject::Create("NetworkHandler")->AddComponent<Scripts::Networking::NetworkHandler>();
    handler->RoomReference = &assets.roomReference;
    handler->networkInfo = &assets.networkInfo;
    handler->onClientOpen = &assets.onClientOpen;
    handler->onClientClose = &assets.onClientClose;
    handler->onClientError = &assets.onClientError;
    handler->onRoomReadyToConnect = &assets.onRoomReadyToConnect;
    handler->onRoomJoin = &assets.onRoomJoin;
    handler->onRoomError = &assets.onRoomError;
    handler->onRoomLeave = &assets.onRoomLeave;
    handler->onRoomMessage = &assets.onRoomMessage;
    handler->onRoomStateChange = &assets.onRoomStateChange;
    handler->onRoomRejoin = &assets.onRoomRejoin;
    // Assigned by value, unlike the addresses above: the handler keeps what the assets hold at
    // this moment.
    handler->trafficRecord = assets.trafficRecord;
    return handler;
}

// In a replay the recorded session takes the server's place: the lobby gets no connection handler.
Replay::ReplayHandler* BuildReplayHandler(GameAssets& assets) {
    // It gets the same channels as the network handler, except onRoomRejoin, so the listeners
    // built later work unchanged whether events come from a server or from a recording.
    auto* handler = engine::GameObject::Create("ReplayHandler")->AddComponent<Replay::ReplayHandler>();
    // The caller builds this handler only when assets.replay is not null.
    handler->session = assets.replay;
    handler->RoomReference = &assets.roomReference;
    handler->onClientOpen = &assets.onClientOpen;
    handler->onClientClose = &assets.onClientClose;
    handler->onClientError = &assets.onClientError;
    handler->onRoomReadyToConnect = &assets.onRoomReadyToConnect;
    handler->onRoomJoin = &assets.onRoomJoin;
    handler->onRoomError = &assets.onRoomError;
    handler->onRoomLeave = &assets.onRoomLeave;
    handler->onRoomMessage = &assets.onRoomMessage;
    handler->onRoomStateChange = &assets.onRoomStateChange;
    return handler;
}

// Links two layers of events: the room's network channels come in through the listeners below, and
// the controller gets the enter... channels to announce states on. BuildSceneController listens to
// three of those, waiting, playing and out, so the two controllers meet only through the assets.
void BuildRoomStateController(GameAssets& assets) {
    engine::GameObject* object = engine::GameObject::Create("RoomStateController");
    auto* controller = object->AddComponent<Scripts::Networking::RoomStateController>();
    controller->RoomReference = &assets.roomReference;
    controller->enterOutState = &assets.enterOutState;
    controller->enterLoadingState = &assets.enterLoadingState;
    controller->enterWaitingState = &assets.enterWaitingState;
    controller->enterEndedState = &assets.enterEndedState;
    controller->enterDisconnected = &assets.enterDisconnected;
    controller->enterPlayingState = &assets.enterPlayingState;

    // Adds a separate listener component per call, so one channel can serve several responses:
    // onRoomJoin and onRoomLeave are both registered twice below, for the controller and for the
    // recorder. The response is a template parameter, so lambdas of different types can be passed.
    auto respond = [object](NetworkEvent& channel, auto response) {
        object->AddComponent<NetworkEventListener>(channel)->Response.AddListener(response);
    };
    respond(assets.onRoomJoin,
            [controller](const NetworkSender& s, const NetworkArgs& a) { controller->OnRoomJoin(s, a); });
    respond(assets.onRoomLeave,
            [controller](const NetworkSender& s, const NetworkArgs& a) { controller->OnRoomLeave(s, a); });
    respond(assets.onRoomMessage,
            [controller](const NetworkSender& s, const NetworkArgs& a) { controller->OnRoomMessage(s, a); });
    respond(assets.onRoomRejoin,
            [controller](const NetworkSender&, const NetworkArgs&) { controller->OnRoomRejoin(); });

    // Beside it, for the lobby that comes next: why a room was lost.
    auto* recorder = object->AddComponent<RoomLossRecorder>();
    // The same notice is given to the LobbyController in BuildLobbyScene. It lives in the assets
    // and not in a scene object, so what is recorded here can reach a lobby built later.
    recorder->notice = &assets.lobbyNotice;
    respond(assets.onRoomError,
            [recorder](const NetworkSender&, const NetworkArgs& a) { recorder->OnRoomError(a); });
    respond(assets.onRoomLeave,
            [recorder](const NetworkSender&, const NetworkArgs& a) { recorder->OnRoomLeave(a); });
    respond(assets.onRoomJoin,
            [recorder](const NetworkSender&, const NetworkArgs&) { recorder->OnRoomJoin(); });
    // This channel is a GameEvent, whose listener takes a pointer and calls back without
    // arguments, so the respond helper above, made for NetworkEvent, does not fit.
    object->AddComponent<GameEventListener>(&assets.enterEndedState)->Response.AddListener([recorder] {
        recorder->OnMatchEnded();
    });
}

// Turns the state announcements into scene changes. The controller is driven by the channels
// alone, so no pointer to it is returned.
void BuildSceneController(GameAssets& assets) {
    engine::GameObject* object = engine::GameObject::Create("SceneController");
    auto* controller = object->AddComponent<Scripts::Networking::SceneController>();
    controller->RoomRef = &assets.roomReference;
    // These events carry no arguments, so a plain std::function is enough. It is taken by value
    // and moved into the listener.
    auto respond = [object](GameEvent& channel, std::function<void()> response) {
        object->AddComponent<GameEventListener>(&channel)->Response.AddListener(std::move(response));
    };
    respond(assets.enterWaitingState, [controller] { controller->EnterWaitingState(); });
    respond(assets.enterPlayingState, [controller] { controller->EnterPlayingState(); });
    respond(assets.enterOutState, [controller] { controller->EnterOutState(); });
    // A rejoin arrives as a NetworkEvent, so it needs the other listener type. The
    // RoomStateController listens to the same channel, so one rejoin reaches both controllers.
    object->AddComponent<NetworkEventListener>(assets.onRoomRejoin)
        ->Response.AddListener(
            [controller](const NetworkSender&, const NetworkArgs&) { controller->ReloadGameScene(); });
}

// A popup over the lobby, inactive until the lobby opens it: the returned root fills the screen, dims the
// lobby and takes every press (Ui::PopupRoot), so nothing behind it can be clicked; its "Panel" child,
// the action popups' cream card `height` units high with `title` on its header, holds the contents.
struct LobbyPopup {
    // The object to switch on or off for the whole popup, and the one handed to LobbyController.
    engine::GameObject* root;
    // Contents are placed in this panel's own space: it is 480 wide, so x = 240 is its middle.
    engine::GameObject* panel;
};

// The panel is centred on {270, 480} whatever its height, so it grows up and down equally: a
// height of 320 covers y from 320 to 640.
LobbyPopup Popup(engine::GameObject* parent, const std::string& name, float height,
                 const std::string& title) {
    // Callers fetch an engine::Popup from this root and use it without a null check. It has to
    // come from PopupRoot, since this function adds only an Animator.
    engine::GameObject* root = Ui::PopupRoot(parent, name);
    root->AddComponent<engine::Animator>();
    engine::GameObject* panel = Ui::CardPanel(root, "Panel", {270, 480}, {480, height}, title);
    root->SetActive(false);
    return {root, panel};
}

} // namespace

void BuildLobbyScene(GameAssets& assets) {
    // Exactly one of the two handlers is built and the other pointer stays null. The choice is
    // made once here, and the rest of the function tests only the replay pointer.
    Replay::ReplayHandler* replay = assets.replay != nullptr ? BuildReplayHandler(assets) : nullptr;
    // Null in a replay, and passed on as null to the LobbyController and the watch popup, so both
    // have to cope without a connection.
    Scripts::Networking::NetworkHandler* handler = replay == nullptr ? BuildNetworkHandler(assets) : nullptr;
    BuildRoomStateController(assets);
    BuildSceneController(assets);
    // The first lobby's sound player plays for the whole run; the next lobbies' ones remove themselves.
    BuildSoundPlayer(assets);

    engine::GameObject* canvas = engine::GameObject::Create("LobbyCanvas");
    canvas->transform.Stretch();
    auto* background =
        canvas->AddComponent<engine::Image>(engine::Resources::LoadSprite("Backgrounds/lobby"));
    background->raycastTarget = false;
    auto* lobby = canvas->AddComponent<LobbyController>();
    lobby->networkHandler = handler;
    lobby->notice = &assets.lobbyNotice;
    canvas->AddComponent<NetworkEventListener>(assets.onClientOpen)
        ->Response.AddListener(
            [lobby](const NetworkSender&, const NetworkArgs&) { lobby->ConnectedToServer(); });
    // An error and a close end in the same call, with the arguments passed on. Only the lobby
    // pointer is captured, not the loop variable, which is gone when the event comes.
    for (NetworkEvent* failure : {&assets.onClientError, &assets.onClientClose}) {
        canvas->AddComponent<NetworkEventListener>(*failure)->Response.AddListener(
            [lobby](const NetworkSender&, const NetworkArgs& args) { lobby->ConnectionFailed(args); });
    }

    // Loading popup: shown until the client is connected.
    engine::GameObject* loading = Ui::CardPanel(canvas, "LoadingPopup", {270, 480}, {440, 160});
    Ui::InkText(loading, "Text", "Connecting to the game server...", {220, 80}, {390, 60}, 24, true)
        ->shrinkToFit = true;
    loading->AddComponent<engine::Popup>(); // it fades in, and a screen tour tells it from the lobby
    lobby->loadingPopup = loading;

    // Lobby UI: nickname, avatar chooser, characters and the join control.
    engine::GameObject* ui = Ui::Fill(canvas, WidgetNames::LobbyUi);
    // The lobby starts with its UI hidden and the loading popup showing. Everything parented to
    // this object appears together once it is activated.
    ui->SetActive(false);
    lobby->lobbyUi = ui;
    if (replay != nullptr) {
        // A replay handler has no LobbyController pointer, so it gets the UI root directly.
        replay->lobbyUi = ui;
    }
    // Children use the card's own space: with a width of 440, x = 220 is the middle line for the
    // label and the button.
    engine::GameObject* profile = Ui::CardPanel(ui, "ProfileCard", {270, 170}, {440, 150});
    lobby->playerNickName = Ui::InkText(profile, "NicknameLabel", "", {220, 48}, {400, 50}, 34, true);
    lobby->playerNickName->shrinkToFit = true;
    Ui::MakeButton(
        profile, "ChangeNicknameButton", "Change nickname", {220, 110}, {280, 50},
        [lobby] { lobby->OpenNickNamePopup(); }, 22, "blue");

    // The card is only a backing. The chooser below has the same centre and size and holds the
    // contents, so the card must not take presses.
    Ui::CardPanel(ui, "AvatarCard", {270, 415}, {440, 270})->GetComponent<engine::Image>()->raycastTarget =
        false;
    engine::GameObject* chooser = Ui::Box(ui, "AvatarChooser", {270, 415}, {440, 270});
    Ui::InkText(chooser, "Title", "AVATAR", {220, 24}, {300, 24}, 18, true);
    auto* avatars = chooser->AddComponent<Lobby::AvatarManager>();
    avatars->AvatarList = &assets.avatarList;
    // Entry 0 is just the picture to start with. The AvatarManager holds the Image and the two
    // arrow buttons step its index.
    avatars->AvatarImage = Ui::Picture(chooser, "AvatarImage", assets.avatarList.GetAvatar(0).avatarImage,
                                       {220, 125}, {160, 160});
    avatars->AvatarName = Ui::InkText(chooser, "AvatarName", "", {220, 238}, {300, 40}, 28, true);
    // The arrows mirror each other around the middle: 220 - 165 = 55 and 220 + 165 = 385.
    Ui::MakeButton(
        chooser, "PreviousAvatarButton", "<", {55, 125}, {70, 70},
        [avatars] { avatars->DecrementAvatarIndex(); }, 28, "blue");
    Ui::MakeButton(
        chooser, "NextAvatarButton", ">", {385, 125}, {70, 70},
        [avatars] { avatars->IncrementAvatarIndex(); }, 28, "blue");

    // Capturing everything by reference is fine here because the lambda is only called on the spot
    // and is not stored. Both characters start with entry 0 of the list, and isPlayer is what
    // tells the two holders apart.
    auto character = [&](const char* name, bool isPlayer, engine::Vec2 position) {
        engine::Image* image =
            Ui::Picture(ui, name, assets.characterList.GetCharacter(0), position, {100, 200});
        auto* holder = image->gameObject()->AddComponent<Lobby::CharacterHolder>();
        holder->characterList = &assets.characterList;
        holder->isPlayer = isPlayer;
    };
    // The two stand 175 to either side of the lobby's middle line at x = 270.
    character("PlayerCharacter", true, {95, 700});
    character("RandomCharacter", false, {445, 700});

    Ui::MakeButton(
        ui, WidgetNames::JoinButton, "PLAY", {270, 830}, {220, 90}, [lobby] { lobby->JoinRoom(); }, 36);
    Ui::MakeButton(
        ui, WidgetNames::FriendsButton, "Play with friends", {270, 917}, {280, 56},
        [lobby] { lobby->OpenFriendsPopup(); }, 22, "blue");
    BuildSurvey(canvas, ui, assets.surveyUrl);
    BuildSettings(canvas, ui, {44, 50}, assets);
    // The handler can be null here, in a replay.
    BuildWatchPopup(canvas, ui, assets, handler);

    // Why the lobby is back (a refused join, a lost match): shown over the characters until PLAY.
    engine::GameObject* message = Ui::CardPanel(ui, WidgetNames::LobbyMessage, {270, 640}, {480, 110});
    auto* messageText = Ui::InkText(message, "Text", "", {240, 55}, {440, 90}, 20, true);
    messageText->wrap = true;
    messageText->shrinkToFit = true;
    // The card covers y from 585 to 695 and the characters 600 to 800, so they overlap. It is
    // created after them to be drawn on top, and starts hidden so that they show when there is
    // nothing to tell.
    message->SetActive(false);
    lobby->lobbyMessage = message;
    lobby->lobbyMessageText = messageText;

    // Nickname popup.
    LobbyPopup nickname = Popup(canvas, "NicknamePopup", 320, "YOUR NICKNAME");
    lobby->nickNameInputField =
        Ui::TextInput(nickname.panel, WidgetNames::NicknameInput, {240, 150}, {400, 64});
    lobby->nickNameInputField->placeholder = "Nickname";
    // Counted in characters. The field only limits the length; an empty entry is handled through
    // the error popup below.
    lobby->nickNameInputField->characterLimit = 16;
    // Return in the field submits, as the OK button does.
    lobby->nickNameInputField->onSubmit.AddListener(
        [lobby](const std::string&) { lobby->AcceptNickNamePopup(); });
    // The button is kept because PopupKeys needs to know which one the keys act on.
    engine::Button* acceptNickname =
        Ui::MakeButton(nickname.panel, WidgetNames::ConfirmNicknameButton, "OK", {240, 250}, {200, 64},
                       [lobby] { lobby->AcceptNickNamePopup(); });
    Ui::PopupKeys(*nickname.root, acceptNickname); // Escape must not send the form
    lobby->nicknamePopup = nickname.root;

    // Error popup: an empty nickname. It opens over the nickname popup.
    LobbyPopup error = Popup(canvas, WidgetNames::ErrorPopup, 270, "NO NICKNAME");
    Ui::InkText(error.panel, "Text", "Please type a nickname", {240, 130}, {440, 50}, 28, true);
    // OK closes through the Popup component instead of deactivating the root, and captures nothing
    // else, so the LobbyController is not told. The nickname popup underneath is left as it is,
    // ready for another try.
    auto* errorFade = error.root->GetComponent<engine::Popup>();
    Ui::MakeButton(error.panel, WidgetNames::ErrorOkButton, "OK", {240, 210}, {200, 64},
                   [errorFade] { errorFade->Close(); });
    lobby->errorPopup = error.root;

    // Tutorial popup: shown once, after the first nickname.
    LobbyPopup tutorial = Popup(canvas, WidgetNames::TutorialPopup, TutorialPanelHeight, "HOW TO PLAY");
    BuildTutorialContents(tutorial.panel);
    auto* tutorialFade = tutorial.root->GetComponent<engine::Popup>();
    // Placed from the bottom edge, so it follows a change of TutorialPanelHeight: the centre is 50
    // above the edge and half the height is 32, so the button runs from 82 to 18 above it.
    Ui::MakeButton(tutorial.panel, WidgetNames::TutorialOkButton, "Got it", {240, TutorialPanelHeight - 50},
                   {220, 64}, [tutorialFade] { tutorialFade->Close(); });
    lobby->tutorialPopup = tutorial.root;

    // Created before the connection popup, which has to stay the last popup on the canvas to cover
    // this one too.
    lobby->friendsPopup = BuildFriendsPopup(canvas, lobby);

    // Connection error popup: the game server cannot be reached or was lost. Last, so it covers all.
    LobbyPopup connection = Popup(canvas, WidgetNames::ConnectionErrorPopup, 360, "NO CONNECTION");
    // The text box covers y from 111 to 241 and the button starts at 264, so a message of unknown
    // length has to wrap and shrink to stay clear of it.
    auto* problem =
        Ui::InkText(connection.panel, WidgetNames::ConnectionErrorText, "", {240, 176}, {430, 130}, 22, true);
    problem->wrap = true;
    problem->shrinkToFit = true;
    engine::Button* tryAgain = Ui::MakeButton(connection.panel, WidgetNames::TryAgainButton, "Try again",
                                              {240, 296}, {240, 64}, [lobby] { lobby->TryAgain(); });
    Ui::PopupKeys(*connection.root, tryAgain);
    lobby->connectionErrorPopup = connection.root;
    // The controller gets the label as well as the root, because the text is empty here and
    // depends on the failure.
    lobby->connectionErrorText = problem;

    // Called with or without a replay, and given only the assets, not the canvas.
    BuildReplayOverlay(assets);
}

} // namespace Korvadel
