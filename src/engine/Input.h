// Input: the pointer and touch state of the current frame, and injection of input events.
#pragma once

#include "platform/Backend.h"

namespace engine {

// State is updated in the input step at the start of each frame from the backend's events and the
// injected ones (in that order), and stays the same for the rest of the frame.
class Input {
public:
    // Fingers on the screen in this frame: down when it began or put down during it, so a tap that
    // begins and ends within one frame counts (the mouse does not count).
    static int touchCount();
    // Button 0 is the primary pointer (the mouse button or any finger): true in the frame in which it
    // went down. Other buttons are always false.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button); // held
    // True in the frame in which `key` (a platform::Key) went down, whether or not a widget has the
    // keyboard focus (the focused widget gets it as well).
    static bool GetKeyDown(int key);
    // Last known pointer position, logical units.
    static platform::Vec2 mousePosition();

    // Queues an event for the next frame's input step, handled exactly like one from the backend: a
    // PointerDown then a PointerUp on a button's rectangle clicks it as a person would.
    static void Inject(const platform::InputEvent& event);
    // Convenience: PointerDown at `position` (and PointerUp when `release`), as the mouse.
    static void InjectClick(platform::Vec2 position, bool release = true);
    // A finger's tap (down and up) at `position`: no hover stays behind it, as after a real touch.
    static void InjectTap(platform::Vec2 position);
};

} // namespace engine
