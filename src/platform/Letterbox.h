// Fitting the 540 x 960 logical layout into a window of any size, and mapping pointers back into it.
#pragma once

#include "platform/Backend.h"

namespace platform {

// The largest uniformly scaled copy of the logical layout that fits the output, centred; the rest of
// the output is the black letterbox (bars left and right on wide windows, top and bottom on tall ones).
struct Letterbox {
    float scale = 1.0f;                                     // output pixels per logical unit
    float offsetX = 0.0f;                                   // output pixels from the left edge to the layout
    float offsetY = 0.0f;                                   // output pixels from the top edge to the layout
    float pixelsPerWindowX = 1.0f, pixelsPerWindowY = 1.0f; // above 1 on high-DPI screens

    // For an output of `pixelWidth` x `pixelHeight` pixels; a zero-sized output (a minimised window)
    // keeps scale 1 so that nothing divides by zero.
    static Letterbox Fit(int pixelWidth, int pixelHeight);
    // The same, for a window whose event coordinates span `windowWidth` x `windowHeight` (fewer than its
    // pixels on a high-DPI screen).
    static Letterbox Fit(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight);

    // Window (event) coordinate -> logical unit.
    Vec2 FromWindow(Vec2 window) const;

    // Output pixel -> logical unit. Positions on the bars map outside 0..540 x 0..960.
    Vec2 ToLogical(Vec2 pixel) const;
    // Logical unit -> output pixel.
    Vec2 ToPixel(Vec2 logical) const;
    // The layout's area in output pixels, rounded to whole pixels.
    int PixelWidth() const;
    int PixelHeight() const;
};

} // namespace platform
