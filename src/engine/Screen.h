// Screen: the logical screen size and the screen-sleep setting.
#pragma once

#include "platform/Backend.h"

namespace engine {

class Screen {
public:
    static constexpr float width = platform::LogicalWidth;   // logical units
    static constexpr float height = platform::LogicalHeight; // logical units
    // True keeps the screen awake (the game does this while a match runs). Passed to the backend at
    // once; remembered without one.
    static void SetNeverSleep(bool neverSleep);
    static bool neverSleep();
};

} // namespace engine
