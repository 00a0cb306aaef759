// ScreenTour: saves one PNG of every distinct screen a run meets (--screenshot-dir), for the README's tour
// and for looking at every screen without playing by hand.
#pragma once

#include <set>
#include <string>

namespace platform {
class Backend;
}

namespace engine {
class Engine;
}

namespace app {

// A screen is told apart by what the player would name: the scene in front, the popup on top (the
// top-most active engine::Popup not faded out, by its object's name) and the match phase (empty outside a
// match). A screen is saved once it has stayed the same for `settleSeconds` of frame time, so that its
// opening motion is over, and only the first time it is met; popups added to the game later are picked up
// without being listed anywhere. Files are named "<n>-<scene>[-<popup>][-<phase>].png" in the order
// met, n from 01.
class ScreenTour {
public:
    ScreenTour(std::string directory, float settleSeconds = 0.45f);

    // After each frame: `phase` is the match's turn phase ("DECISION"), or empty. A save that fails is
    // logged once and the run goes on.
    void AfterFrame(engine::Engine& engine, platform::Backend& backend, const std::string& phase);

    // The key of what is on screen now.
    static std::string CurrentScreen(const std::string& phase);
    int saved() const { return _count; }

private:
    std::string _directory;
    float _settleSeconds;
    std::string _pending;
    double _pendingSince = 0.0;
    std::set<std::string> _seen;
    int _count = 0;
};

} // namespace app
