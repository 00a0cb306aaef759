// Sequence: building a timeline out of tweens, intervals and callbacks.
#include "engine/Sequence.h"

#include "engine/Log.h"
#include "engine/TweenRunner.h"
#include "engine/TweenState.h"

#include <algorithm>

namespace engine {

namespace {
// Builds a timeline by moving tweens out of the runner into one shared SequenceState, which Create
// registers with the current TweenRunner. Append, Join and Insert work out a start time and hand
// over to Take, while callbacks become items without a tween. The fields end and lastStart carry
// the position from one call to the next, so call order shapes the result.
detail::SequenceState* AsSequence(const std::shared_ptr<detail::TweenState>& state) {
    return static_cast<detail::SequenceState*>(state.get());
}
} // namespace

Sequence Sequence::Create() {
    auto state = std::make_shared<detail::SequenceState>();
    TweenRunner::Current().Add(state);
    return Sequence(state);
}

bool Sequence::Take(const Tween& tween, double at) {
    const std::shared_ptr<detail::TweenState>& self = Lock();
    if (!self) {
        return false;
    }
    const std::shared_ptr<detail::TweenState>& part = tween.Lock();
    if (self->begun || !self->Running()) {
        Log::Error("Sequence: parts can only be added before the sequence begins");
        return false;
    }
    if (!part) {
        return false; // an empty tween (its builder already reported why)
    }
    // The nested flag set below is what brings a tween here when it is added a second time.
    if (part == self || part->nested || part->begun || !part->Running()) {
        Log::Error("Sequence: refused a tween that is this sequence, in another sequence, begun or finished");
        return false;
    }
    // Without this the runner would still hold the part as a tween of its own.
    TweenRunner::Current().Remove(part.get());
    part->nested = true;
    part->owner = self;
    AsSequence(self)->Add(detail::SequenceState::Item{at, part, {}, false});
    return true;
}

Sequence& Sequence::Append(const Tween& tween) {
    if (const auto& self = Lock()) {
        const double at = AsSequence(self)->end;
        // lastStart moves only on success, so after a refused tween a Join still lines up with the
        // earlier part.
        if (Take(tween, at)) {
            AsSequence(self)->lastStart = at;
        }
    }
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (const auto& self = Lock()) {
        Take(tween, AsSequence(self)->lastStart);
    }
    return *this;
}

Sequence& Sequence::Insert(float atPosition, const Tween& tween) {
    // A negative position becomes 0, and lastStart stays, so a later Join ignores this part.
    Take(tween, std::max(0.0f, atPosition));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    const auto& self = Lock();
    if (!self || self->begun) {
        if (self) {
            Log::Error("Sequence: parts can only be added before the sequence begins");
        }
        return *this;
    }
    auto* sequence = AsSequence(self);
    // With end at 1.5, an interval of 0.5 gives lastStart 1.5 and end 2.0; a Join after it starts
    // at 1.5, alongside the gap.
    sequence->lastStart = sequence->end;
    sequence->end += std::max(0.0f, seconds);
    sequence->duration = static_cast<float>(sequence->end);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (const auto& self = Lock()) {
        InsertCallback(static_cast<float>(AsSequence(self)->end), std::move(callback));
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> callback) {
    const auto& self = Lock();
    if (!self || self->begun) {
        if (self) {
            Log::Error("Sequence: parts can only be added before the sequence begins");
        }
        return *this;
    }
    AsSequence(self)->Add(
        detail::SequenceState::Item{std::max(0.0f, atPosition), nullptr, std::move(callback), false});
    return *this;
}

// Hides the Tween version so that the chain keeps its Sequence type and Append can still follow.
Sequence& Sequence::SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
    Tween::OnComplete(std::move(callback));
    return *this;
}

Sequence& Sequence::SetLink(GameObject* object) {
    Tween::SetLink(object);
    return *this;
}

} // namespace engine
