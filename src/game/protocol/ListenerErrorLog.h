// ListenerErrorLog: sends the exceptions thrown by room-state and room-client listeners to the engine
// log as errors.
#pragma once

namespace Korvadel::Scripts::Networking {

// A listener that throws inside a state notification (or a room callback) is caught by the room
// client, which stands alone and cannot log; installed, its message becomes the engine error
// "State listener threw: <message>", so it shows in the log and in the tests' log capture.
class ListenerErrorLog {
public:
    // Process-wide; set at start-up, before any decoding.
    static void Install();
    // Back to the room client's default (stderr).
    static void Uninstall();
};

} // namespace Korvadel::Scripts::Networking
