// TweenRunner: stepping, linking to objects and removal of finished tweens.
#include "engine/TweenRunner.h"

#include "engine/Engine.h"
#include "engine/Guard.h"

#include <algorithm>

namespace engine {

// The engine's tween step calls Step, which moves each listed tween to the time passed since its
// Add and then sweeps out the ended ones. Ending a tween only sets a flag, so it stays in the list
// until that sweep and queries have to filter it out. The listener captures this object, so the
// destructor must remove it.
TweenRunner::TweenRunner() {
    _stepListener = Engine::Require().tweenStep.AddListener([this](float) { Step(); });
}

TweenRunner::~TweenRunner() {
    // The runner may outlive the current engine's registration, and then there is no event left to
    // unhook from.
    if (Engine* engine = Engine::Current()) {
        engine->tweenStep.RemoveListener(_stepListener);
    }
}

TweenRunner& TweenRunner::Current() {
    return Engine::Require().GetService<TweenRunner>();
}

void TweenRunner::Add(std::shared_ptr<detail::TweenState> tween) {
    // Tweens are placed by absolute time and do not add up steps: created at 2.0 and stepped at
    // 2.5, Goto receives 0.5.
    tween->createdAt = Engine::Require().time();
    _tweens.push_back(std::move(tween));
}

void TweenRunner::Remove(const detail::TweenState* tween) {
    std::erase_if(_tweens,
                  [tween](const std::shared_ptr<detail::TweenState>& t) { return t.get() == tween; });
}

std::size_t TweenRunner::runningCount() const {
    return static_cast<std::size_t>(std::count_if(_tweens.begin(), _tweens.end(), [](const auto& tween) {
        return tween->Running() && !tween->nested;
    }));
}

std::vector<std::shared_ptr<detail::TweenState>> TweenRunner::LinkedTo(const GameObject* object) const {
    std::vector<std::shared_ptr<detail::TweenState>> out;
    for (const auto& tween : _tweens) {
        // Nested tweens are left out because their sequence answers for them.
        if (!tween->nested && tween->Running() && tween->LinkedTo(object)) {
            out.push_back(tween);
        }
    }
    return out;
}

void TweenRunner::Step() {
    const double now = Engine::Require().time();
    // A copy: callbacks may create tweens (they start with the next step) or kill running ones.
    const std::vector<std::shared_ptr<detail::TweenState>> current = _tweens;
    for (const auto& tween : current) {
        // Checked at each turn, since a callback earlier in this loop may have killed this tween
        // or moved it into a sequence.
        if (tween->nested || !tween->Running()) {
            continue;
        }
        if (!tween->LinksAlive()) {
            tween->killed = true;
            continue;
        }
        if (!Guard("tween", [&] { tween->Goto(now - tween->createdAt); })) {
            tween->killed = true;
        }
    }
    std::erase_if(_tweens, [](const auto& tween) {
        // A nested tween leaves the list without Release, because its sequence still needs its
        // closures.
        if (tween->nested) {
            return true;
        }
        if (tween->Running()) {
            return false;
        }
        // Frees what the closures captured; a callback holding its own tween's handle would
        // otherwise keep the state alive forever.
        tween->Release();
        return true;
    });
}

} // namespace engine
