// Tween: the builders for the usual targets and the handle's controls.
#include "engine/Tween.h"

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/TweenRunner.h"
#include "engine/TweenState.h"

#include <algorithm>
#include <limits>

namespace engine {

// The builders turn a target into a pair of closures, one reading the start value and one writing
// each step, and Make stores them in a shared state that the runner steps. A Tween is just a
// pointer to that state, so settings made on the handle reach the running tween. Kill marks the
// state, or first moves it to its end; the runner drops it from its list on its next step.
Tween::Tween(std::shared_ptr<detail::TweenState> state) : _state(std::move(state)) {}

Tween Tween::Make(GameObject* target, float duration, Vec2 to, std::function<Vec2()> get,
                  std::function<void(Vec2)> set, bool snapping) {
    // The same state is shared by the runner, which keeps it running when the caller drops the
    // handle, and by the handle, which can still query it after the runner has let go.
    auto state = std::make_shared<detail::ValueTween>();
    // A negative duration counts as zero, which completes on the first step after the delay.
    state->duration = std::max(0.0f, duration);
    state->to = to;
    state->get = std::move(get);
    state->set = std::move(set);
    state->snapping = snapping;
    // Without a target there is no link, so the tween runs until it completes or is killed by
    // hand.
    if (target != nullptr) {
        state->links.emplace_back(target);
    }
    TweenRunner::Current().Add(state);
    return Tween(state);
}

namespace {
// True tells the builder to return an empty handle. It has to be asked before Make's arguments are
// built, since those already dereference the target.
template <class T>
bool Refuse(const T* target, std::string_view what) {
    if (target == nullptr) {
        Log::Error("Tween::{0}: no target", what);
        return true;
    }
    return false;
}
} // namespace

Tween Tween::Fade(CanvasGroup* group, float to, float duration) {
    if (Refuse(group, "Fade")) {
        return {};
    }
    // All tweens carry a Vec2; a single number travels in x while y stays 0 at both ends.
    return Make(
        group->gameObject(), duration, {to, 0.0f},
        [group] {
            return Vec2{group->alpha, 0.0f};
        },
        [group](Vec2 v) { group->alpha = v.x; });
}

Tween Tween::Fade(Image* image, float to, float duration) {
    if (Refuse(image, "Fade")) {
        return {};
    }
    return Make(
        image->gameObject(), duration, {to, 0.0f},
        [image] {
            return Vec2{image->alpha, 0.0f};
        },
        [image](Vec2 v) { image->alpha = v.x; });
}

Tween Tween::Fade(Label* label, float to, float duration) {
    if (Refuse(label, "Fade")) {
        return {};
    }
    return Make(
        label->gameObject(), duration, {to, 0.0f},
        [label] {
            return Vec2{label->alpha, 0.0f};
        },
        [label](Vec2 v) { label->alpha = v.x; });
}

Tween Tween::Fill(Image* image, float to, float duration) {
    if (Refuse(image, "Fill")) {
        return {};
    }
    return Make(
        image->gameObject(), duration, {to, 0.0f},
        [image] {
            return Vec2{image->fillAmount, 0.0f};
        },
        [image](Vec2 v) { image->fillAmount = v.x; });
}

Tween Tween::MoveLocal(GameObject* object, Vec2 to, float duration, bool snapping) {
    if (Refuse(object, "MoveLocal")) {
        return {};
    }
    // The closures hold a raw pointer. The link that Make adds for the object lets the runner stop
    // the tween before calling them once the object is destroyed.
    return Make(
        object, duration, to, [object] { return object->localPosition(); },
        [object](Vec2 v) { object->SetLocalPosition(v); }, snapping);
}

Tween Tween::MoveAnchored(GameObject* object, Vec2 to, float duration, bool snapping) {
    if (Refuse(object, "MoveAnchored")) {
        return {};
    }
    return Make(
        object, duration, to, [object] { return object->transform.anchoredPosition; },
        [object](Vec2 v) { object->transform.anchoredPosition = v; }, snapping);
}

Tween Tween::Scale(GameObject* object, Vec2 to, float duration) {
    if (Refuse(object, "Scale")) {
        return {};
    }
    return Make(
        object, duration, to, [object] { return object->transform.localScale; },
        [object](Vec2 v) { object->transform.localScale = v; });
}

Tween Tween::Scale(GameObject* object, float to, float duration) {
    return Scale(object, Vec2{to, to}, duration);
}

Tween Tween::Value(GameObject* link, float from, float to, float duration,
                   std::function<void(float)> setter) {
    // Calling an empty std::function throws, so it is refused here rather than on the first step.
    if (!setter) {
        Log::Error("Tween::Value: no setter");
        return {};
    }
    return Make(
        link, duration, {to, 0.0f},
        [from] {
            return Vec2{from, 0.0f};
        },
        [setter = std::move(setter)](Vec2 v) { setter(v.x); });
}

Tween& Tween::SetEase(Ease ease) {
    if (auto state = Lock()) {
        state->ease = ease;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto state = Lock()) {
        // The delay is read on every step, so changing it after the tween has begun would shift
        // its position in time.
        state->delay = std::max(0.0f, seconds);
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto state = Lock()) {
        // Holds one callback: a second call replaces the first.
        state->onComplete = std::move(callback);
    }
    return *this;
}

Tween& Tween::SetLink(GameObject* object) {
    if (auto state = Lock(); state && object != nullptr) {
        // Links add up, and losing any one of them ends the tween.
        state->links.emplace_back(object);
    }
    return *this;
}

void Tween::Kill(bool complete) {
    auto state = Lock();
    if (!state || !state->Running()) {
        return;
    }
    if (state->nested) {
        Log::Error("Tween::Kill: a tween inside a sequence stops only with its sequence");
        return;
    }
    // With a linked object gone the closures must not run, so such a tween is only marked killed
    // below.
    if (complete && state->LinksAlive()) {
        // Jumps to the end: the value becomes the target and the callbacks still due run.
        Guard("tween", [&] { state->Goto(std::numeric_limits<double>::max() / 4); });
    }
    // Reaching the end sets completed, and the tween then counts as complete, not killed. Without
    // a jump, or when a setter threw on the way, completed is still false and the tween stops
    // here.
    if (!state->completed) {
        state->killed = true;
    }
}

int Tween::KillTweensOf(GameObject* object, bool complete) {
    if (object == nullptr) {
        return 0;
    }
    int killed = 0;
    // LinkedTo returns its own list, so callbacks run by Kill(true) may add tweens to the runner
    // without disturbing this loop.
    for (auto& state : TweenRunner::Current().LinkedTo(object)) {
        Tween(std::move(state)).Kill(complete);
        ++killed;
    }
    return killed;
}

bool Tween::IsActive() const {
    auto state = Lock();
    return state && state->Active();
}

bool Tween::IsComplete() const {
    auto state = Lock();
    return state && state->completed;
}

float Tween::Duration() const {
    auto state = Lock();
    return state ? state->TotalDuration() : 0.0f;
}

} // namespace engine
