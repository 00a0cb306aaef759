// Image: a sprite or a plain coloured rectangle filling its object's rectangle, optionally filled only
// in part (bars, timers, radial countdowns).
#pragma once

#include "engine/Graphic.h"
#include "engine/RectTransform.h"
#include "engine/Sprite.h"

namespace engine {

enum class FillMethod {
    None,       // the whole image
    Horizontal, // fillOrigin 0: from the left edge, 1: from the right edge
    Vertical,   // fillOrigin 0: from the bottom edge, 1: from the top edge
    Radial360,  // a pie around the centre; fillOrigin 0: from the bottom, 1: right, 2: top, 3: left
};

// Without a sprite (an empty Sprite, or a sprite without a texture) the rectangle is filled with
// `color`; with one, the sprite is stretched over the rectangle and tinted by `color`. The colour's
// alpha, `alpha`, the canvas groups above and a selectable's state tint all multiply.
//
// An image is a raycast target by default (Graphic.h): it stops clicks from reaching whatever lies
// under it, and passes them to the widget it belongs to. Set `raycastTarget` to false for decoration
// that must let clicks through.
class Image : public Graphic {
public:
    Image() : Graphic(true) {}
    explicit Image(Sprite initialSprite) : Graphic(true), sprite(std::move(initialSprite)) {}
    explicit Image(platform::Color initialColor) : Graphic(true), color(initialColor) {}

    Sprite sprite;                             // empty: plain colour
    platform::Color color{255, 255, 255, 255}; //
    float alpha = 1.0f;                        // 0..1, what fades change
    FillMethod fillMethod = FillMethod::None;  //
    float fillAmount = 1.0f;                   // 0..1 of the image shown by the fill method
    int fillOrigin = 0;                        // see FillMethod
    bool fillClockwise = true;                 // Radial360 only
    bool preserveAspect = false;               // fit the sprite inside the rectangle, centred, unstretched
    // Set by a Button, Toggle, Slider or InputField that uses this image as its target graphic.
    platform::Color stateTint{255, 255, 255, 255};

    // The colour it draws with, before the canvas groups' alpha.
    platform::Color EffectiveColor() const;

    void Draw(platform::Backend& backend, const RenderContext& context) override;
};

} // namespace engine
