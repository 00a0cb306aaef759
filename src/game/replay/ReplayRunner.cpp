// ReplayRunner: keys, skips and the end of a replay.
#include "game/replay/ReplayRunner.h"

#include "game/replay/ReplaySession.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "game/autoplay/MatchReporter.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"

#include <iostream>

namespace Korvadel::Replay {

// Turns key presses into calls on the replay session and winds the run up once that session has
// stopped. Update reads the keys first, then checks for the end, and does neither while no session
// is set. The end is printed once; after a short linger, either the live callback runs or, with
// quitWhenOver, the result is filled in and the engine is told to quit.
int ReplayRunner::CurrentTurn() const {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return 0;
    }
    return roomReference->room->State().matchState.turnNumber;
}

void ReplayRunner::TogglePause() {
    if (session != nullptr) {
        session->TogglePause();
    }
}

void ReplayRunner::SetSpeed(double speed) {
    if (session != nullptr) {
        session->SetSpeed(speed);
    }
}

void ReplayRunner::SkipToNextTurn() {
    if (session == nullptr) {
        return;
    }
    // A match watched live has no next turn yet to skip to: the skip goes to now.
    if (session->IsLive()) {
        session->SkipToNow();
    } else {
        session->SkipToNextTurn(CurrentTurn());
    }
}

// The session's constructors leave the engine's time scale alone, so its starting speed is applied
// here.
void ReplayRunner::Start() {
    if (session != nullptr) {
        session->ApplyTimeScale();
    }
}

void ReplayRunner::Update(float) {
    if (session == nullptr) {
        return;
    }
    ReadKeys();
    EndWhenOver();
}

void ReplayRunner::ReadKeys() {
    const engine::Engine* engine = engine::Engine::Current();
    if (engine != nullptr && engine->focused() != nullptr) {
        return; // the keys are the text field's
    }
    if (engine::Input::GetKeyDown(platform::KeySpace)) {
        TogglePause();
    }
    // Of two digits pressed in the same frame, the later in this list wins. A digit also ends a
    // pause that Space has just begun.
    for (const auto& [key, speed] :
         {std::pair{platform::KeyDigit1, 1.0}, std::pair{platform::KeyDigit2, 2.0},
          std::pair{platform::KeyDigit4, 4.0}, std::pair{platform::KeyDigit8, 8.0}}) {
        if (engine::Input::GetKeyDown(key)) {
            SetSpeed(speed);
        }
    }
    if (engine::Input::GetKeyDown(platform::KeyRight)) {
        SkipToNextTurn();
    }
}

void ReplayRunner::EndWhenOver() {
    if (!session->Stopped()) {
        return;
    }
    if (!_overSeen) {
        _overSeen = true;
        _overFrame = engine::Time::frameCount();
        std::ostream& stream = out != nullptr ? *out : std::cout;
        if (session->IsLive()) {
            stream << (session->Failed() ? "[play] watching failed: " : "[play] watching ended: ")
                   << session->Message() << std::endl;
        } else if (session->Failed()) {
            stream << "[play] replay stopped: " << session->Message() << std::endl;
        } else {
            stream << "[play] replay ended" << std::endl;
        }
    }
    // Counted from the frame that first saw the stop: seen at frame 100, this returns up to frame
    // 129 and goes on at 130.
    if (engine::Time::frameCount() - _overFrame < LingerFrames) {
        return;
    }
    if (!quitWhenOver) {
        if (session->IsLive() && onLiveOver) {
            // Moved out and cleared before the call, so the callback runs once and may set a new
            // onLiveOver without it being wiped afterwards.
            std::function<void()> over = std::move(onLiveOver);
            onLiveOver = nullptr;
            over();
        }
        return;
    }
    // Later updates can come through here again before the run ends; the finished flag keeps the
    // first result.
    if (result != nullptr && !result->finished) {
        result->finished = true;
        result->exitCode = session->Failed() ? 1 : 0;
        result->reason = session->Failed() ? session->Message() : std::string();
    }
    if (auto* engine = engine::Engine::Current()) {
        engine->RequestQuit();
    }
}

} // namespace Korvadel::Replay
