// Label: a line or block of text drawn in its object's rectangle, measured and drawn by the backend.
#pragma once

#include "engine/Graphic.h"
#include "engine/RectTransform.h"

#include <string>

namespace engine {

// The text is drawn with DejaVu Sans (bold or regular) at `fontSize` logical units times the object's
// scale on screen, aligned horizontally in the rectangle and centred vertically; with `wrap` it wraps
// at the rectangle's width. The colour's own alpha, `alpha` and the alpha of the canvas groups above
// multiply. With `shrinkToFit`, a one-line text wider than its rectangle is drawn at the font size that
// makes it fit (a player's nickname of wide letters on a narrow card). A label takes no pointer input
// unless `raycastTarget` is set (Graphic.h).
class Label : public Graphic {
public:
    Label() : Graphic(false) {}
    explicit Label(std::string initialText) : Graphic(false), text(std::move(initialText)) {}

    std::string text;                                            // UTF-8
    float fontSize = 24.0f;                                      // logical units
    bool bold = false;                                           //
    platform::Color color{255, 255, 255, 255};                   //
    float alpha = 1.0f;                                          // 0..1, what fades change
    platform::TextAlign alignment = platform::TextAlign::Center; //
    bool wrap = false;                                           // wrap at the rectangle's width
    bool shrinkToFit = false;                                    // one line: smaller font when too wide

    // The size the text takes on screen (logical units, at scale 1); {0,0} without a backend.
    Vec2 PreferredSize() const;
    // The backend style this label draws with at `scale`, with `alphaFactor` applied to the colour.
    platform::TextStyle Style(float scale = 1.0f, float alphaFactor = 1.0f) const;

    void Draw(platform::Backend& backend, const RenderContext& context) override;
};

} // namespace engine
