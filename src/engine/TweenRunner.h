// TweenRunner: the per-engine list of running tweens, stepped once a frame in the engine's tween step.
// Internal to the tween layer: game code uses Tween and Sequence.
#pragma once

#include "engine/Event.h"
#include "engine/TweenState.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class TweenRunner {
public:
    TweenRunner(); // an engine service: created by Engine::GetService, listens to its tweenStep
    ~TweenRunner();
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // The current engine's runner (needs an engine).
    static TweenRunner& Current();

    // Starts stepping a top-level tween or sequence, timed from now.
    void Add(std::shared_ptr<detail::TweenState> tween);
    // Stops stepping it (it became part of a sequence).
    void Remove(const detail::TweenState* tween);
    // Top-level tweens and sequences still running.
    std::size_t runningCount() const;
    // The running top-level tweens and sequences linked to `object`, in creation order.
    std::vector<std::shared_ptr<detail::TweenState>> LinkedTo(const GameObject* object) const;

    // One step: every tween added before this step moves to the current engine time. A tween whose
    // linked object is gone is killed without its callbacks; every evaluation is guarded (a throwing
    // setter or callback is logged and kills only its own tween).
    void Step();

private:
    std::vector<std::shared_ptr<detail::TweenState>> _tweens; // in creation order
    ListenerHandle _stepListener = 0;
};

} // namespace engine
