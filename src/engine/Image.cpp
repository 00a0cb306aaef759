// Image: plain, stretched and filled drawing, including the radial fill as a triangle fan.
#include "engine/Image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace engine {

namespace {

// Turns an image's settings into backend draw calls. Draw first settles the colour and returns
// early when nothing would show, then fits the sprite, then cuts the target rectangle and the
// texture rectangle by the fill amount. A partial radial fill takes its own path: DrawRadial
// collects angles, Boundary turns each into a point on the rectangle's edge, and the result goes
// out as triangles. Angles run clockwise from straight up, and y grows downwards.
std::uint8_t Channel(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
}

// The point where the ray from the centre at `angle` (radians, clockwise from straight up) leaves `rect`.
Vec2 Boundary(const Rect& rect, double angle) {
    const double hw = rect.w / 2.0, hh = rect.h / 2.0;
    const double dx = std::sin(angle), dy = -std::cos(angle);
    double reach = std::numeric_limits<double>::max();
    // The ray leaves through whichever side it meets first, hence the smaller of the two
    // distances. An axis the ray hardly moves along is skipped, which avoids dividing by zero.
    if (std::abs(dx) > 1e-9) {
        reach = std::min(reach, hw / std::abs(dx));
    }
    if (std::abs(dy) > 1e-9) {
        reach = std::min(reach, hh / std::abs(dy));
    }
    return {static_cast<float>(rect.x + hw + dx * reach), static_cast<float>(rect.y + hh + dy * reach)};
}

void DrawRadial(platform::Backend& backend, platform::TextureId texture, const Rect& rect,
                platform::Color color, float amount, int origin, bool clockwise) {
    constexpr double Pi = std::numbers::pi;
    static constexpr double OriginAngles[] = {Pi, Pi / 2.0, 0.0, 3.0 * Pi / 2.0}; // bottom, right, top, left
    const double start = OriginAngles[std::clamp(origin, 0, 3)];
    // The sign carries the direction: amount 0.25 gives a quarter turn, positive when clockwise
    // and negative otherwise.
    const double sweep = 2.0 * Pi * amount * (clockwise ? 1.0 : -1.0);
    // Between the start, the corners and the end the boundary is one straight edge, so these points
    // describe the filled part exactly.
    const double corner = std::atan2(rect.w / 2.0, rect.h / 2.0);
    const double corners[] = {corner, Pi - corner, Pi + corner, 2.0 * Pi - corner};
    std::vector<double> angles{0.0};
    // A corner may lie in the sweep only after a full turn is added or removed. On a square filled
    // clockwise from the left (start 3*Pi/2), the corner at Pi/4 is reached with turn 1, at
    // relative angle 3*Pi/4.
    for (int turn = -1; turn <= 1; ++turn) {
        for (double c : corners) {
            const double relative = (c + 2.0 * Pi * turn - start) * (clockwise ? 1.0 : -1.0);
            if (relative > 0.0 && relative < std::abs(sweep)) {
                angles.push_back(relative);
            }
        }
    }
    angles.push_back(std::abs(sweep));
    // The fan joins neighbouring points, so they must follow the edge in order; corners were
    // collected in table order.
    std::sort(angles.begin(), angles.end());

    auto vertex = [&](Vec2 p) {
        return platform::Vertex{
            p,
            {rect.w > 0 ? (p.x - rect.x) / rect.w : 0.0f, rect.h > 0 ? (p.y - rect.y) / rect.h : 0.0f},
            color};
    };
    std::vector<platform::Vertex> vertices{vertex({rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f})};
    for (double relative : angles) {
        vertices.push_back(vertex(Boundary(rect, start + relative * (clockwise ? 1.0 : -1.0))));
    }
    std::vector<int> indices;
    // Each triangle joins the centre (vertex 0) to two successive edge points. A clockwise quarter
    // of a square from the top has edge points at 0, Pi/4 and Pi/2, giving {0,1,2} and {0,2,3}.
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) {
        indices.insert(indices.end(), {0, i, i + 1});
    }
    backend.DrawGeometry(texture, vertices, indices);
}

// A 4 x 4 magenta and black checker: nothing the game's art uses, so a picture that failed to load
// stands out wherever it should have been.
void DrawMissing(platform::Backend& backend, const Rect& rect, std::uint8_t alpha) {
    backend.FillRect(rect, {255, 0, 220, alpha});
    const float w = rect.w / 4.0f, h = rect.h / 4.0f;
    for (int row = 0; row < 4; ++row) {
        for (int column = (row % 2); column < 4; column += 2) {
            backend.FillRect(
                {rect.x + w * static_cast<float>(column), rect.y + h * static_cast<float>(row), w, h},
                {20, 0, 30, alpha});
        }
    }
}

} // namespace

platform::Color Image::EffectiveColor() const {
    auto mul = [](std::uint8_t a, std::uint8_t b) {
        return static_cast<float>(a) * static_cast<float>(b) / 255.0f;
    };
    // Channels multiply as fractions of 255: alpha 128 under a tint alpha of 128 gives 64, and
    // with `alpha` at 0.5 it gives 32.
    return {Channel(mul(color.r, stateTint.r)), Channel(mul(color.g, stateTint.g)),
            Channel(mul(color.b, stateTint.b)),
            Channel(mul(color.a, stateTint.a) * std::clamp(alpha, 0.0f, 1.0f))};
}

void Image::Draw(platform::Backend& backend, const RenderContext& context) {
    platform::Color drawColor = EffectiveColor();
    drawColor.a = Channel(static_cast<float>(drawColor.a) * context.alpha);
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (drawColor.a == 0 || (fillMethod != FillMethod::None && amount <= 0.0f)) {
        return;
    }
    if (sprite.missing) {
        // Drawn before any fitting or filling, so the checker covers the whole rectangle even when
        // the fill is partial.
        DrawMissing(backend, context.rect, drawColor.a);
        return;
    }
    const platform::TextureId texture = sprite.texture;
    Rect dst = context.rect;
    if (preserveAspect && texture != 0 && sprite.size.x > 0.0f && sprite.size.y > 0.0f && dst.w > 0.0f &&
        dst.h > 0.0f) {
        // The smaller ratio makes both sides fit: a 200 x 100 sprite in a 100 x 100 rectangle gets
        // 0.5, so it is drawn 100 x 50, moved down by 25.
        const float fit = std::min(dst.w / sprite.size.x, dst.h / sprite.size.y);
        const float w = sprite.size.x * fit, h = sprite.size.y * fit;
        dst = {dst.x + (dst.w - w) / 2.0f, dst.y + (dst.h - h) / 2.0f, w, h};
    }
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
    switch (fillMethod) {
    case FillMethod::None:
        break;
    case FillMethod::Horizontal:
        if (fillOrigin == 1) {
            // Target and texture are cut by the same fraction, so the picture is revealed, not
            // squeezed. With amount 0.25 and width 200, the right-hand 50 units show the texture
            // from 0.75 to 1.
            dst.x += dst.w * (1.0f - amount);
            uv.x = 1.0f - amount;
        }
        dst.w *= amount;
        uv.w = amount;
        break;
    case FillMethod::Vertical:
        if (fillOrigin != 1) {
            dst.y += dst.h * (1.0f - amount);
            uv.y = 1.0f - amount;
        }
        dst.h *= amount;
        uv.h = amount;
        break;
    case FillMethod::Radial360:
        // A full pie is the whole rectangle, so it falls through to the plain draw below.
        if (amount < 1.0f) {
            DrawRadial(backend, texture, dst, drawColor, amount, fillOrigin, fillClockwise);
            return;
        }
        break;
    }
    if (texture == 0) {
        backend.FillRect(dst, drawColor);
    } else {
        backend.DrawTexture(texture, uv, dst, drawColor);
    }
}

} // namespace engine
