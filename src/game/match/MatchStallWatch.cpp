// MatchStallWatch: the stalled match popup.
#include "game/match/MatchStallWatch.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Korvadel {

// Measures how long the match has gone without a change and opens a popup once the phase's
// allowance is used up. Update drives it: it first follows a changed room through Watch, then adds
// the frame time to _sinceProgress and compares the sum with StallSeconds. A change of the match
// state reaches Progress through the subscription, which zeroes the time and closes the popup.
// Wait and Leave are the player's two answers to the popup.
void MatchStallWatch::Watch(Scripts::Networking::GameRoom* room) {
    _watched = room;
    _matchChanged.Unsubscribe();
    Progress();
    if (room != nullptr) {
        _matchChanged =
            room->State().matchState.OnChange.Subscribe([this](net::schema::ChangeList) { Progress(); });
    }
}

void MatchStallWatch::Progress() {
    _sinceProgress = 0.0;
    if (PopupShown()) {
        engine::Log::Info("The match moves on again");
        popup->SetActive(false);
    }
}

bool MatchStallWatch::PopupShown() const {
    return popup != nullptr && popup->activeSelf();
}

// The phase picks a deadline in milliseconds and the margin is added after the conversion: a
// decisionTimeout of 30000 with the default margin gives 35 seconds.
double MatchStallWatch::StallSeconds() const {
    double deadlineMs = -1.0;
    if (roomReference != nullptr && roomReference->room != nullptr) {
        const auto& parameters = roomReference->ServerGameConfig.gameParameters;
        const GlobalState& state = roomReference->room->State();
        const std::string& phase = state.matchState.turnState;
        if (phase == "DECISION") {
            deadlineMs = parameters.decisionTimeout;
        } else if (phase == "LOCK") {
            // Each lock round asks its players one after the other, each for up to LOCK_TIMEOUT.
            const auto rounds = std::max<std::size_t>(1, state.matchState.lockStates.Count());
            const auto players = std::max<std::size_t>(1, state.players.Count());
            // With a lockTimeout of 10000, two rounds and three players give 60 seconds before the
            // margin; empty collections count as one, so the deadline never drops to nothing for
            // lack of entries.
            deadlineMs = static_cast<double>(parameters.lockTimeout) * static_cast<double>(rounds * players);
        } else if (phase == "ACTION") {
            deadlineMs = std::max<double>(parameters.actionTimeout,
                                          parameters.auctionDuration + parameters.auctionDurationAdditional);
        }
    }
    // The initial -1 marks a phase without a deadline; a configured timeout of 0 still gets the
    // margin.
    return deadlineMs < 0.0 ? 0.0 : deadlineMs / 1000.0 + marginSeconds;
}

void MatchStallWatch::Update(float dt) {
    Scripts::Networking::GameRoom* room = roomReference != nullptr ? roomReference->room : nullptr;
    if (room != _watched) {
        Watch(room);
    }
    if (room == nullptr || room->State().game.gameStatus != "PLAYING") {
        _sinceProgress = 0.0;
        return;
    }
    if (roomReference->reconnecting || dt > SuspendedFrameSeconds) {
        // Taking the seat back (the connection, not the server, went away), or the first frame after this
        // process was stopped (a phone back from the background): neither says the server stood still.
        _sinceProgress = 0.0;
        return;
    }
    const double stallSeconds = StallSeconds();
    if (stallSeconds <= 0.0) {
        _sinceProgress = 0.0; // between the phases of a turn, or before the first
        return;
    }
    _sinceProgress += dt;
    // The time runs on under an open popup, while its text keeps the seconds it opened with.
    if (PopupShown() || _sinceProgress < stallSeconds) {
        return;
    }
    const std::string& phase = room->State().matchState.turnState;
    engine::Log::Error("The match stalled: nothing from the server for {0:.0f} s in {1} of turn {2}",
                       _sinceProgress, phase, room->State().matchState.turnNumber);
    if (messageText != nullptr) {
        messageText->text = fmt::format(
            "Nothing has happened for {0:.0f} seconds: the server may be in trouble. Wait for the match to "
            "go on, or leave it and play another one.",
            std::floor(_sinceProgress));
    }
    if (popup != nullptr) {
        popup->SetActive(true);
    }
}

void MatchStallWatch::Wait() {
    engine::Log::Info("Waiting for the stalled match");
    // Without this the next Update would find the limit already passed and open the popup again.
    _sinceProgress = 0.0;
    if (popup != nullptr) {
        popup->SetActive(false);
    }
}

void MatchStallWatch::Leave() {
    engine::Log::Info("Leaving the stalled match");
    if (popup != nullptr) {
        popup->SetActive(false);
    }
    // The room is left before the scene is replaced; with no room the lobby still loads.
    if (roomReference != nullptr && roomReference->room != nullptr) {
        roomReference->room->Leave(true);
    }
    engine::SceneManager::LoadScene("LobbyScene", engine::LoadSceneMode::Single);
}

void MatchStallWatch::OnDestroy() {
    // The handler captures this, so it must not outlive the component.
    _matchChanged.Unsubscribe();
}

} // namespace Korvadel
