// ReplayOverlay: the replay's control bar, built over a scene when the run replays a record.
#pragma once

namespace Korvadel {

struct GameAssets;

// Builds, as the scene's last root (so it is drawn over the scene and its popups), when assets.replay
// is set:
//   ReplayOverlay  ReplayBar
//     Bar                      a strip along the bottom edge
//       PauseButton (Icon)     pause / resume
//       Status                 "REPLAY · TURN n"
//       Speed1x .. Speed8x     the speeds; the one in use in gold
//       NextTurnButton (Icon)  skip to the next turn
//     Message                  why the playback stopped (shown only then)
// Without a replay it builds nothing.
void BuildReplayOverlay(GameAssets& assets);

} // namespace Korvadel
