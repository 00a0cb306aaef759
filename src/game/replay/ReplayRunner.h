// ReplayRunner: the run-wide side of a replay: the keyboard controls, the end of a skip to the next
// turn, and the end of a headless replay once the record is over.
#pragma once

#include "engine/Component.h"

#include <cstdint>
#include <functional>
#include <iosfwd>

namespace Korvadel {
struct AutoplayResult;
}

namespace Korvadel::Scripts::Networking {
struct RoomReference;
}

namespace Korvadel::Replay {

class ReplaySession;

// Lives on an object kept across scene loads. Keys (while no text field has the focus): Space pauses
// and resumes, 1 / 2 / 4 / 8 set the speed, the right arrow skips to the next turn (the replay handler
// ends the skip as the next turn's decision phase arrives; the turn change then plays at the speed
// chosen before), or to the end of the record; watching live, it jumps to now.
//
// When the record is over it prints "[play] replay ended" or "[play] replay stopped: <why>" once; with
// quitWhenOver (headless) it ends the run LingerFrames frames later, with exit code 1 after a damaged
// record.
class ReplayRunner : public engine::Component {
public:
    static constexpr int LingerFrames = 30;

    ReplaySession* session = nullptr;
    Scripts::Networking::RoomReference* roomReference = nullptr;
    bool quitWhenOver = false;
    std::ostream* out = nullptr;      // the "[play]" lines; null: stdout
    AutoplayResult* result = nullptr; // the run's exit code (may be null)
    // Watching live without quitWhenOver: called once the watch is over and has shown its end.
    std::function<void()> onLiveOver;

    // The turn shown, 0 outside a match.
    int CurrentTurn() const;
    // The controls, as the keys and the replay bar use them.
    void TogglePause();
    void SetSpeed(double speed);
    void SkipToNextTurn();

protected:
    void Start() override;
    void Update(float dt) override;

private:
    void ReadKeys();
    void EndWhenOver();

    bool _overSeen = false;
    std::int64_t _overFrame = 0;
};

} // namespace Korvadel::Replay
