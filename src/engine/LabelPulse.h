// LabelPulse: makes a change of a label's text seen: the label pops and, when the text is a number that
// rose or fell, flashes a colour for it, then returns to its own look. The text itself is never touched.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Sequence.h"

#include <optional>
#include <string>

namespace engine {

class Label;

// Watches the Label on its object once a frame. The first text it sees (and a label filled for the first
// time, from empty) is where it starts: no pulse. A number is read from the first digits of the text, so
// "$1190" and "7" both count; a text without digits only pops.
class LabelPulse : public Component {
public:
    Color riseColor{88, 214, 141, 255}; // the number went up (money earned, a full tank)
    Color fallColor{236, 112, 99, 255}; // it went down (money spent, gas used)
    float peak = 1.25f;                 // the pop's scale at its height
    float seconds = 0.45f;              // the whole pulse

    int pulses() const { return _pulses; } // how many changes it has shown

protected:
    void Update(float dt) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static std::optional<long long> Number(const std::string& text);
    void Pulse(const std::string& before, const std::string& after);

    Label* _label = nullptr;
    bool _started = false;
    std::string _seen;
    Color _ownColor;
    Sequence _running;
    int _pulses = 0;
};

} // namespace engine
