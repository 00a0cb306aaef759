// Ease: the easing curves of the tween layer (the curves themselves come from Tweeny).
#pragma once

namespace engine {

// The names follow the usual tween-library vocabulary. OutQuad is the default of every tween.
enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The eased fraction for a linear fraction `t` (clamped to 0..1). Every curve gives 0 at 0 and 1 at 1;
// Back and Elastic overshoot in between.
float EaseValue(Ease ease, float t);

} // namespace engine
