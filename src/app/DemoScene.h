// The start-up demo scene shown until the game's own scenes are registered: a button that counts
// clicks, a slider, a toggle and a tweened label, built from the engine's widgets.
#pragma once

namespace app {

inline constexpr const char* DemoSceneName = "DemoScene";

// The scene builder (registered with engine::SceneManager under DemoSceneName).
void BuildDemoScene();

} // namespace app
