// LabelFit: setting a label's text size so that a line of player or catalogue text fits its width.
#pragma once

#include "engine/GameObject.h"
#include "engine/Label.h"

namespace Korvadel {

// The label at `largest`, made a point smaller at a time until its text fits its rectangle's width,
// never below `smallest` (where it would stop being readable). Without a backend nothing is measured
// and the label keeps `largest`.
inline void FitLabelWidth(engine::Label& label, float largest, float smallest) {
    label.fontSize = largest;
    const float width = label.gameObject()->transform.sizeDelta.x;
    while (label.fontSize > smallest && label.PreferredSize().x > width) {
        label.fontSize -= 1.0f;
    }
}

} // namespace Korvadel
