// Letterbox arithmetic: one scale for both axes, the layout centred in the output.
#include "platform/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Works out one scale and the bar offsets for an output size, then maps points with them: window
// position to pixel to logical unit, or logical unit back to pixel. ToLogical and ToPixel undo
// each other. Both need a scale above zero, which Fit keeps.
Letterbox Letterbox::Fit(int pixelWidth, int pixelHeight) {
    Letterbox box;
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        return box;
    }
    box.scale = std::min(static_cast<float>(pixelWidth) / LogicalWidth,
                         static_cast<float>(pixelHeight) / LogicalHeight);
    // Floored so the layout starts on a whole pixel: a 1001 x 960 output has scale 1 and 461 spare
    // pixels, 230 left and 231 right.
    box.offsetX = std::floor((static_cast<float>(pixelWidth) - LogicalWidth * box.scale) / 2.0f);
    box.offsetY = std::floor((static_cast<float>(pixelHeight) - LogicalHeight * box.scale) / 2.0f);
    return box;
}

Letterbox Letterbox::Fit(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight) {
    Letterbox box = Fit(pixelWidth, pixelHeight);
    if (windowWidth > 0 && windowHeight > 0 && pixelWidth > 0 && pixelHeight > 0) {
        box.pixelsPerWindowX = static_cast<float>(pixelWidth) / static_cast<float>(windowWidth);
        box.pixelsPerWindowY = static_cast<float>(pixelHeight) / static_cast<float>(windowHeight);
    }
    return box;
}

Vec2 Letterbox::FromWindow(Vec2 window) const {
    return ToLogical({window.x * pixelsPerWindowX, window.y * pixelsPerWindowY});
}

Vec2 Letterbox::ToLogical(Vec2 pixel) const {
    return {(pixel.x - offsetX) / scale, (pixel.y - offsetY) / scale};
}

Vec2 Letterbox::ToPixel(Vec2 logical) const {
    return {offsetX + logical.x * scale, offsetY + logical.y * scale};
}

int Letterbox::PixelWidth() const {
    // A scale below 1/1080 would round the width to 0.
    return std::max(1, static_cast<int>(std::lround(LogicalWidth * scale)));
}

int Letterbox::PixelHeight() const {
    return std::max(1, static_cast<int>(std::lround(LogicalHeight * scale)));
}

} // namespace platform
