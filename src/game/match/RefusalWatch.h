// RefusalWatch: tells the player, in words, of a command the server did not take. The server answers a
// refused command with nothing: the state a taken one changes stays as it was, and the phase moves on.
#pragma once

#include "engine/Component.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

// One on the game scene's canvas. It hears every command the scene submits (GameRoom::Submit) and, after
// each frame the room applied, looks for the verdict on the ones it watches:
//   ready          sent while the match loads: taken once the local player reads ready; not taken when
//                  the status leaves LOADING without it, or nothing came back in `readyWaitSeconds`
//   end_action     taken once the local player's action reads ended; not taken when the action phase
//                  ends first
//   sell_items     taken when the money or the bag changed; not taken when the action reads ended (the
//                  sale's end_action came after it) or the phase ends with neither changed
//   discard_items  taken when the bag holds fewer items; not taken when the action reads ended without
//                  that (at the phase's end the server throws the surplus away itself)
// A command not taken is logged and floats NOT ACCEPTED over the local player's place (a ready over the
// matchmaking popup's line, the one screen up then). Destinations, lock answers, bids and passes have
// their verdicts where they are pressed (GameController, LockPopupsController, AuctionScreenController).
class RefusalWatch : public engine::Component {
public:
    static constexpr const char* ReadyNotTakenText =
        "Ready not accepted: the match starts after the server's wait";

    Scripts::Networking::RoomReference* roomReference = nullptr;
    float readyWaitSeconds = 5.0f; // past the round trip: a taken ready reads ready well before

    // Whether a press of the action phase that sends `command` is too late to reach the server before
    // the phase ends (PhaseClock): then it is logged, the local player's place floats TOO LATE and the
    // caller sends nothing. False without a clock or a room: the server decides.
    static bool TooLateToAct(Scripts::Networking::RoomReference* roomReference, const char* command);

protected:
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    struct Pending {
        std::string command;
        std::int32_t turn = 0;
        std::int32_t items = 0; // in the bag when it was sent
        std::int32_t money = 0;
        bool loading = false; // the match was loading when it was sent
        float waited = 0.0f;  // seconds since it was sent
    };

    void Sent(const std::string& command);
    void Judge();
    // True when `pending` has its verdict (taken or not); a command not taken is shown.
    bool Judged(const Pending& pending);
    void ShowNotTaken(const Pending& pending) const;
    std::int32_t ItemsHeld() const;

    std::vector<Pending> _pending;
    net::schema::Subscription _sent;
    net::schema::Subscription _frames;
};

} // namespace Korvadel
