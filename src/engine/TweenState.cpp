// TweenState: evaluation of value tweens and sequences at a point in time.
#include "engine/TweenState.h"

#include "engine/Guard.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {
// Float waits are compared with a little slack, as the engine's timed sequences are: a 1 s tween under
// a 1/60 s step ends in frame 60, not 61.
constexpr double TimeSlack = 1e-5;
} // namespace

bool TweenState::LinksAlive() const {
    // True when there are no links, so an unlinked tween is never stopped by this check.
    return std::all_of(links.begin(), links.end(), [](const Ref<GameObject>& link) { return link.Alive(); });
}

bool TweenState::LinkedTo(const GameObject* object) const {
    return std::any_of(links.begin(), links.end(),
                       [object](const Ref<GameObject>& link) { return link == object; });
}

bool SequenceState::LinkedTo(const GameObject* object) const {
    // Matching through the parts lets KillTweensOf find a whole sequence by the target of one
    // part.
    return TweenState::LinkedTo(object) ||
           std::any_of(items.begin(), items.end(),
                       [object](const Item& item) { return item.tween && item.tween->LinkedTo(object); });
}

bool TweenState::Active() const {
    if (!Running() || !LinksAlive()) {
        return false;
    }
    if (!nested) {
        return true;
    }
    // A part is active only while its sequence is. The owner is a weak pointer, so a part whose
    // sequence is gone counts as inactive.
    std::shared_ptr<TweenState> sequence = owner.lock();
    return sequence && sequence->Active();
}

void TweenState::Finish() {
    // Set before the callback runs, so that the callback already sees the tween as complete.
    completed = true;
    if (onComplete) {
        std::function<void()> callback = onComplete; // the callback may kill or drop this tween
        Guard("tween OnComplete", callback);
    }
}

void TweenState::Release() {
    onComplete = nullptr;
}

void ValueTween::Release() {
    TweenState::Release();
    get = nullptr;
    set = nullptr;
}

void SequenceState::Release() {
    TweenState::Release();
    for (Item& item : items) {
        if (item.tween) {
            // The runner drops nested tweens without releasing them, so their closures are freed
            // here.
            item.tween->Release();
        }
        item.callback = nullptr;
    }
}

void ValueTween::Goto(double t) {
    // Up to the end of the delay nothing is read or written. With a delay of 0.5, a time of
    // 0.499995 already counts as reached.
    if (!Running() || t + TimeSlack < delay) {
        return;
    }
    if (!begun) {
        begun = true;
        // Read once, at the first step past the delay, so changes made to the target while waiting
        // are respected.
        from = get();
    }
    const double local = t - delay;
    float fraction = 1.0f;
    // A zero duration skips the division and keeps fraction at 1. With delay 1 and duration 2, t =
    // 2 gives local 1 and fraction 0.5.
    if (duration > 0.0f && local + TimeSlack < duration) {
        // The slack lets local fall slightly below zero, hence the lower limit.
        fraction = static_cast<float>(std::max(0.0, local) / duration);
    }
    const float eased = EaseValue(ease, fraction);
    // From 10 to 20 with eased 0.75 gives 17.5, which snapping rounds to 18.
    Vec2 value{from.x + (to.x - from.x) * eased, from.y + (to.y - from.y) * eased};
    if (snapping) {
        value = {std::round(value.x), std::round(value.y)};
    }
    set(value);
    // The value is written first, so OnComplete finds the target at its last position.
    if (fraction >= 1.0f) {
        Finish();
    }
}

bool SequenceState::LinksAlive() const {
    if (!TweenState::LinksAlive()) {
        return false;
    }
    // One lost target among the parts stops the whole sequence, even if that part has already
    // completed.
    return std::all_of(items.begin(), items.end(),
                       [](const Item& item) { return !item.tween || item.tween->LinksAlive(); });
}

void SequenceState::Add(Item item) {
    // A part placed at 1 that lasts 2 seconds in total ends at 3; a bare callback takes no time.
    const double itemEnd = item.at + (item.tween ? item.tween->TotalDuration() : 0.0);
    end = std::max(end, itemEnd);
    // Keeps items sorted by start time; upper_bound puts a new item after those with an equal
    // time, so they run in the order added.
    auto place = std::upper_bound(items.begin(), items.end(), item.at,
                                  [](double at, const Item& other) { return at < other.at; });
    items.insert(place, std::move(item));
    duration = static_cast<float>(end);
}

void SequenceState::Goto(double t) {
    if (!Running() || t + TimeSlack < delay) {
        return;
    }
    begun = true;
    const double local = t - delay;
    // A sequence that has begun takes no new parts (Sequence refuses them), so `items` stays put here.
    for (std::size_t i = 0; i < items.size() && Running(); ++i) {
        Item& item = items[i];
        if (local + TimeSlack < item.at) {
            continue;
        }
        if (item.tween) {
            std::shared_ptr<TweenState> part = item.tween; // kept alive while it runs
            // Parts count time from their own start: at local 1.5, a part placed at 1 receives
            // 0.5.
            part->Goto(local - item.at);
        } else if (!item.fired) {
            // Marked before the call so that it fires once, even if the callback throws.
            item.fired = true;
            if (item.callback) {
                std::function<void()> callback = item.callback;
                Guard("tween callback", callback);
            }
        }
    }
    // The end is tested after the items, so every part and callback that was due has had its turn
    // before OnComplete.
    if (Running() && local + TimeSlack >= end) {
        Finish();
    }
}

} // namespace engine::detail
