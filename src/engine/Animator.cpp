// Animator: parameter ids, trigger and boolean handling, and the playing clip.
#include "engine/Animator.h"

#include "engine/GameObject.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace engine {

namespace {
// The id-to-name table is shared by every animator in the process. The hash cannot be reversed, so
// names are kept here for the history and for currentClip.
struct HashNames {
    std::mutex mutex;
    std::unordered_map<int, std::string> names;
};
// A local static is built on first use, so ids can be made while other files' static constants are
// still being initialised.
HashNames& Names() {
    static HashNames names;
    return names;
}
} // namespace

int Animator::StringToHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        // The cast keeps bytes above 127 from sign-extending and changing the upper bits of the
        // hash. An empty name leaves the start value, which becomes the id -2128831035, so
        // negative ids are normal.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    const int id = static_cast<int>(hash);
    HashNames& names = Names();
    std::lock_guard lock(names.mutex);
    // The first name stored for an id stays. Two names with the same hash would share one id, and
    // NameOfHash would report the earlier one.
    names.names.try_emplace(id, std::string(name));
    return id;
}

std::string Animator::NameOfHash(int id) {
    HashNames& names = Names();
    std::lock_guard lock(names.mutex);
    auto found = names.names.find(id);
    return found != names.names.end() ? found->second : std::string();
}

// An object waiting for a delayed Destroy still plays (its exit animation runs through the delay).
bool Animator::CanPlay() const {
    return controller != nullptr && isActiveAndEnabled();
}

void Animator::Play(const AnimationClip& clip, std::string name) {
    _playing.Kill();
    _currentClip = std::move(name);
    _playing = clip.Play(*gameObject());
}

void Animator::SetTrigger(std::string_view name) {
    SetTrigger(StringToHash(name));
}

// The history entry is written before looking for a clip, so triggers that play nothing are
// recorded too.
void Animator::SetTrigger(int id) {
    std::string name = NameOfHash(id);
    if (name.empty()) {
        std::string unnamed(1, '#'); // a trigger known only by its id
        unnamed += std::to_string(id);
        _history.push_back(std::move(unnamed));
    } else {
        _history.push_back(name);
    }
    if (CanPlay()) {
        if (const AnimationClip* clip = controller->FindTrigger(id)) {
            // The same trigger may still be queued from a time when it could not play; removing it
            // here keeps UsePending from playing it again.
            std::erase(_pending, id);
            Play(*clip, std::move(name));
            return;
        }
    }
    if (std::find(_pending.begin(), _pending.end(), id) == _pending.end()) {
        _pending.push_back(id);
    }
}

void Animator::ResetTrigger(std::string_view name) {
    ResetTrigger(StringToHash(name));
}

void Animator::ResetTrigger(int id) {
    std::erase(_pending, id);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return IsTriggerSet(StringToHash(name));
}

bool Animator::IsTriggerSet(int id) const {
    return std::find(_pending.begin(), _pending.end(), id) != _pending.end();
}

void Animator::SetBool(std::string_view name, bool value) {
    SetBool(StringToHash(name), value);
}

void Animator::SetBool(int id, bool value) {
    // A parameter never set starts as false here, so a first SetBool(id, false) counts as no
    // change and plays nothing.
    bool& stored = _bools[id];
    if (stored == value) {
        return;
    }
    // The value is kept even when nothing can play. OnEnable does not replay it; later changes are
    // compared with it.
    stored = value;
    if (CanPlay()) {
        if (const AnimationClip* clip = controller->FindBool(id, value)) {
            Play(*clip, NameOfHash(id) + (value ? "=true" : "=false"));
        }
    }
}

bool Animator::GetBool(std::string_view name) const {
    return GetBool(StringToHash(name));
}

bool Animator::GetBool(int id) const {
    auto found = _bools.find(id);
    return found != _bools.end() && found->second;
}

void Animator::UsePending() {
    // Each clip replaces the previous one, so only the last usable trigger's clip stays playing, but
    // every usable trigger is used up.
    std::vector<int> pending;
    // The list is swapped out so the loop can refill _pending with what stays unused. With A, B, C
    // queued and no clip for B, A starts, C replaces it and _pending ends as B alone.
    pending.swap(_pending);
    for (int id : pending) {
        if (const AnimationClip* clip = CanPlay() ? controller->FindTrigger(id) : nullptr) {
            Play(*clip, NameOfHash(id));
        } else {
            _pending.push_back(id);
        }
    }
}

void Animator::OnEnable() {
    if (!CanPlay()) {
        return;
    }
    // Entry goes first, so the clip of a pending trigger replaces it and not the other way round.
    if (const AnimationClip* clip = controller->entry()) {
        Play(*clip, "Entry");
    }
    UsePending();
}

void Animator::OnDisable() {
    // Only the sequence ends; currentClip() still names the clip that was stopped.
    _playing.Kill();
}

void Animator::OnDestroy() {
    _playing.Kill();
}

} // namespace engine
