// MatchStallWatch: notices a match that the server stopped moving on (the socket open, pings answered,
// nothing sent) and lets the player wait for it or leave it.
#pragma once

#include "engine/Component.h"
#include "net/schema/Signal.h"

namespace engine {
class GameObject;
class Label;
} // namespace engine

namespace Korvadel {

namespace Scripts::Networking {
class GameRoom;
struct RoomReference;
} // namespace Scripts::Networking

// While the match is PLAYING, every change under matchState (a phase, a turn, an auction round, a step of
// a lock round) is progress. When the current phase's deadline (from the configuration: DECISION_TIMEOUT,
// LOCK_TIMEOUT for each player of each lock round, ACTION_TIMEOUT or an auction round's duration) and
// `marginSeconds` have passed without progress, `popup` opens with the time waited. WAIT closes it until
// the same time has passed again; LEAVE leaves the room with consent and loads the lobby. Progress while
// it is open closes it.
class MatchStallWatch : public engine::Component {
public:
    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::GameObject* popup = nullptr;  // inactive until the match stalls
    engine::Label* messageText = nullptr; // what the popup says, with the seconds waited
    float marginSeconds = 5.0f;           // past the phase's own deadline
    // A frame longer than this follows a stop of this process, not of the server: it counts as no wait.
    static constexpr float SuspendedFrameSeconds = 2.0f;

    // The popup's WAIT: closes it; it opens again once the deadline and margin have passed once more.
    void Wait();
    // The popup's LEAVE: leaves the room with consent and goes back to the lobby.
    void Leave();
    // Seconds the current phase may run without progress before the match counts as stalled; 0 outside
    // DECISION, LOCK and ACTION (nothing is watched then).
    double StallSeconds() const;
    bool PopupShown() const;

protected:
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void Watch(Scripts::Networking::GameRoom* room);
    void Progress();

    Scripts::Networking::GameRoom* _watched = nullptr;
    net::schema::Subscription _matchChanged;
    double _sinceProgress = 0.0; // seconds of frame time since the last progress (or WAIT)
};

} // namespace Korvadel
