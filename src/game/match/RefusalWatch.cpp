// RefusalWatch: the verdicts on the commands the scene sent, and the words for those not taken.
#include "game/match/RefusalWatch.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "game/destinations/LocationButton.h"
#include "game/match/MatchmakingPopup.h"
#include "game/match/PhaseClock.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Korvadel {

namespace {

constexpr std::array<std::string_view, 4> Watched = {"ready", "end_action", "sell_items", "discard_items"};

} // namespace

bool RefusalWatch::TooLateToAct(Scripts::Networking::RoomReference* roomReference, const char* command) {
    const PhaseClock* clock = PhaseClock::Find();
    if (clock == nullptr || clock->Reachable(PhaseClock::Window::Action)) {
        return false;
    }
    engine::Log::Info("\"{0}\" is too late to reach the server before the action phase ends", command);
    const PlayerState* local = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    if (LocationButton* place = local != nullptr ? LocationButton::Find(local->action) : nullptr) {
        place->ShowRefusal(LocationButton::TooLateText);
    }
    return true;
}

void RefusalWatch::Start() {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    _sent = roomReference->room->CommandSent.Subscribe([this](const std::string& command) { Sent(command); });
    _frames = roomReference->room->FrameApplied.Subscribe([this] { Judge(); });
}

void RefusalWatch::OnDestroy() {
    _sent.Unsubscribe();
    _frames.Unsubscribe();
}

void RefusalWatch::Update(float dt) {
    if (_pending.empty()) {
        return;
    }
    for (Pending& pending : _pending) {
        pending.waited += dt;
    }
    Judge();
}

std::int32_t RefusalWatch::ItemsHeld() const {
    const PlayerState* local = roomReference->GetLocalPlayer();
    std::int32_t count = 0;
    if (local != nullptr) {
        for (std::size_t i = 0; i < local->items.Count(); ++i) {
            count += local->items.At(i);
        }
    }
    return count;
}

void RefusalWatch::Sent(const std::string& command) {
    if (std::find(Watched.begin(), Watched.end(), command) == Watched.end()) {
        return;
    }
    const PlayerState* local = roomReference->GetLocalPlayer();
    Pending pending;
    pending.command = command;
    pending.turn = roomReference->room->State().matchState.turnNumber;
    pending.items = ItemsHeld();
    pending.money = local != nullptr ? local->money : 0;
    pending.loading = roomReference->room->State().game.gameStatus == "LOADING";
    _pending.push_back(std::move(pending));
}

void RefusalWatch::Judge() {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        _pending.clear();
        return;
    }
    std::erase_if(_pending, [this](const Pending& pending) { return Judged(pending); });
}

bool RefusalWatch::Judged(const Pending& pending) {
    const GlobalState& state = roomReference->room->State();
    const PlayerState* local = roomReference->GetLocalPlayer();
    if (local == nullptr) {
        return true; // no seat: nothing to tell
    }
    const MatchState& match = state.matchState;
    // The action phase the command was sent in is over; a later turn already under way has reset what
    // the command changed, so it tells nothing.
    if (match.turnNumber != pending.turn) {
        return true;
    }
    const bool phaseOver = match.turnState != "ACTION";
    bool taken = false;
    bool refused = false;
    if (pending.command == "ready") {
        // Sent outside the load (a scene without its room's status), it has no verdict to wait for.
        taken = local->ready || !pending.loading;
        refused = !taken && (state.game.gameStatus != "LOADING" || pending.waited >= readyWaitSeconds);
    } else if (pending.command == "end_action") {
        taken = local->actionEnded;
        refused = !taken && phaseOver;
    } else if (pending.command == "sell_items") {
        taken = local->money != pending.money || ItemsHeld() < pending.items;
        refused = !taken && (local->actionEnded || phaseOver);
    } else if (pending.command == "discard_items") {
        taken = !phaseOver && ItemsHeld() < pending.items;
        // At the phase's end the server drops the surplus itself: the bag tells nothing then, and the
        // end_action sent with the discard carries the verdict.
        refused = !taken && !phaseOver && local->actionEnded;
        taken = taken || phaseOver;
    }
    if (refused) {
        ShowNotTaken(pending);
    }
    return taken || refused;
}

void RefusalWatch::ShowNotTaken(const Pending& pending) const {
    // Logged where the verdict is shown; a popup that watches its own command logs it as an error.
    engine::Log::Info("The server did not take \"{0}\": shown to the player", pending.command);
    if (pending.command == "ready") {
        if (auto* popup = engine::FindObjectOfType<Networking::MatchmakingPopup>();
            popup != nullptr && popup->hintText != nullptr) {
            popup->hintText->text = ReadyNotTakenText;
        }
        return;
    }
    const PlayerState* local = roomReference->GetLocalPlayer();
    if (LocationButton* place = local != nullptr ? LocationButton::Find(local->action) : nullptr) {
        place->ShowRefusal(LocationButton::NotTakenText);
    }
}

} // namespace Korvadel
