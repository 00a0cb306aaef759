// Label: text style and drawing.
#include "engine/Label.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Turns the label's fields into a backend text style, used both for measuring and for drawing.
// PreferredSize asks for it at scale 1, while Draw passes the on-screen scale and inherited alpha,
// so fades and canvas scaling reach the backend without changing the label's own fields.
platform::TextStyle Label::Style(float scale, float alphaFactor) const {
    platform::TextStyle style;
    style.size = fontSize * scale;
    style.bold = bold;
    style.color = color;
    const float a = static_cast<float>(color.a) * std::clamp(alpha * alphaFactor, 0.0f, 1.0f);
    style.color.a = static_cast<std::uint8_t>(std::lround(a));
    style.align = alignment;
    style.wrap = wrap;
    return style;
}

Vec2 Label::PreferredSize() const {
    Engine* engine = Engine::Current();
    if (engine == nullptr || engine->backend() == nullptr || text.empty()) {
        return {};
    }
    const float wrapWidth = wrap && gameObject() != nullptr ? gameObject()->Size().x : 0.0f;
    return engine->backend()->MeasureText(text, Style(), wrapWidth);
}

void Label::Draw(platform::Backend& backend, const RenderContext& context) {
    if (text.empty()) {
        return;
    }
    platform::TextStyle style = Style(context.scale.y, context.alpha);
    if (style.color.a == 0 || style.size <= 0.0f) {
        return;
    }
    // Shrinking takes one proportional step, as text width roughly follows font size: 300 units
    // measured in a 200-unit rectangle turns size 24 into 16.
    if (shrinkToFit && !wrap && context.rect.w > 0.0f) {
        const float width = backend.MeasureText(text, style).x;
        if (width > context.rect.w) {
            style.size *= context.rect.w / width;
        }
    }
    backend.DrawText(text, style, context.rect);
}

} // namespace engine
