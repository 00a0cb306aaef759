// Fitting the portrait layout into windows of several shapes and mapping pointer positions back.
#include "platform/Letterbox.h"

#include <gtest/gtest.h>

using platform::Letterbox;
using platform::Vec2;

namespace {

// The four size fields are inputs to Letterbox::Fit and the three floats are the fit it must
// return. Pixel and window sizes are held apart because a high-DPI window has more renderer pixels
// than event units.
struct WindowCase {
    const char* name;
    int pixelWidth, pixelHeight;   // renderer output
    int windowWidth, windowHeight; // event coordinates
    float scale, offsetX, offsetY;
};

const WindowCase Cases[] = {
    {"exact", 540, 960, 540, 960, 1.0f, 0.0f, 0.0f},
    {"double", 1080, 1920, 1080, 1920, 2.0f, 0.0f, 0.0f},
    {"landscape bars left and right", 1920, 1080, 1920, 1080, 1.125f, 656.0f, 0.0f},
    {"tall bars top and bottom", 540, 1200, 540, 1200, 1.0f, 0.0f, 120.0f},
    {"small odd size", 271, 480, 271, 480, 0.5f, 0.0f, 0.0f},
    {"high-DPI, two pixels per window unit", 2160, 1920, 1080, 960, 2.0f, 540.0f, 0.0f},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// WindowCase; otherwise failures print the parameter as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.name;
}

class LetterboxMapping : public testing::TestWithParam<WindowCase> {};

TEST_P(LetterboxMapping, FitsAndMapsCornersCentreAndBars) {
    const WindowCase& c = GetParam();
    Letterbox box = Letterbox::Fit(c.pixelWidth, c.pixelHeight, c.windowWidth, c.windowHeight);
    EXPECT_FLOAT_EQ(box.scale, c.scale);
    EXPECT_FLOAT_EQ(box.offsetX, c.offsetX);
    EXPECT_FLOAT_EQ(box.offsetY, c.offsetY);

    // ToPixel answers in renderer pixels while FromWindow takes window units, so the round trip
    // has to divide by this ratio. In the high-DPI case it is 2160 / 1080 = 2.
    float ratioX = static_cast<float>(c.pixelWidth) / static_cast<float>(c.windowWidth);
    float ratioY = static_cast<float>(c.pixelHeight) / static_cast<float>(c.windowHeight);
    auto toWindow = [&](Vec2 logical) {
        Vec2 pixel = box.ToPixel(logical);
        return Vec2{pixel.x / ratioX, pixel.y / ratioY};
    };
    for (Vec2 logical : {Vec2{0, 0}, Vec2{540, 960}, Vec2{270, 480}, Vec2{100.5f, 900.25f}}) {
        Vec2 back = box.FromWindow(toWindow(logical));
        EXPECT_NEAR(back.x, logical.x, 1e-3f) << c.name;
        EXPECT_NEAR(back.y, logical.y, 1e-3f) << c.name;
    }
    // A click on a bar lands outside the layout, so no widget can take it.
    if (c.offsetX > 0) {
        // One unit in from the left edge, the landscape case gives (1 - 656) / 1.125, about -582;
        // one unit in from the right gives about 1123, past the 540 width.
        EXPECT_LT(box.FromWindow({1.0f, 10.0f}).x, 0.0f);
        EXPECT_GT(box.FromWindow({static_cast<float>(c.windowWidth) - 1.0f, 10.0f}).x, 540.0f);
    }
    if (c.offsetY > 0) {
        EXPECT_LT(box.FromWindow({10.0f, 1.0f}).y, 0.0f);
        EXPECT_GT(box.FromWindow({10.0f, static_cast<float>(c.windowHeight) - 1.0f}).y, 960.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, LetterboxMapping, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<WindowCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must be unique within the suite. Two cases whose names differ
                             // only in punctuation would therefore collide.
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 // The cast matters because isalnum is undefined for negative char
                                 // values other than EOF.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

// With every size zero the scale falls back to 1 and no offset is applied, so (10, 20) comes back
// unchanged instead of being divided by zero.
TEST(Letterbox, MinimisedWindowKeepsAUsableScale) {
    Letterbox box = Letterbox::Fit(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(box.scale, 1.0f);
    Vec2 p = box.FromWindow({10, 20});
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.y, 20.0f);
}

} // namespace
