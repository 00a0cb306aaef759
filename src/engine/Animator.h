// Animator: named triggers and boolean parameters that play the clips of an AnimatorController, with a
// record of every trigger set (tests read it).
#pragma once

#include "engine/AnimatorController.h"
#include "engine/Component.h"
#include "engine/Sequence.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// Parameters are named by text or by id. Ids come from StringToHash, which game classes call once:
//     static inline const int DiscardDumpster = Animator::StringToHash("Discard_Dumpster");
//
// Triggers: SetTrigger records the name (triggerHistory) and sets the trigger. While the animator is
// active and enabled and its controller has a clip for the trigger, the trigger is used up at once:
// the clip starts playing (in this frame's tween step) and the trigger is clear again. Otherwise the
// trigger stays set until ResetTrigger, or until the animator becomes active (pending triggers are then
// used in the order they were set). Setting a set trigger again does not queue it twice.
//
// Booleans: SetBool stores the value; when it changes while the animator is active and enabled the
// controller's clip for the new value plays. GetBool reads the stored value (false when never set).
//
// One clip plays at a time: a new clip stops the previous one where it is. When the animator becomes
// active the controller's entry clip (if any) plays first; when it becomes inactive or is destroyed
// the playing clip stops. Without a controller the animator only keeps its parameters and record.
class Animator : public Component {
public:
    // The id of a parameter name: the same for the same name in every run (32-bit FNV-1a).
    static int StringToHash(std::string_view name);
    // The name of an id made by StringToHash, or "" for an id never made.
    static std::string NameOfHash(int id);

    std::shared_ptr<const AnimatorController> controller;

    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    // True while the trigger is set and not yet used up.
    bool IsTriggerSet(std::string_view name) const;
    bool IsTriggerSet(int id) const;

    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int id) const;

    // Every trigger set on this animator, by name, in order (ids without a known name as "#<id>").
    const std::vector<std::string>& triggerHistory() const { return _history; }
    void ClearTriggerHistory() { _history.clear(); }
    // The parameter whose clip started last: the trigger's name, or "Name=true" / "Name=false", or
    // "Entry"; "" before any clip.
    const std::string& currentClip() const { return _currentClip; }
    // A clip is playing.
    bool isPlaying() const { return _playing.IsActive(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    bool CanPlay() const;
    void Play(const AnimationClip& clip, std::string name);
    void UsePending();

    std::vector<int> _pending; // set triggers, in the order set
    std::unordered_map<int, bool> _bools;
    std::vector<std::string> _history;
    std::string _currentClip;
    Sequence _playing;
};

} // namespace engine
