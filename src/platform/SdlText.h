// Text for the SDL renderer: DejaVu Sans (regular and bold) rasterised for the output's real pixel size,
// with every rendered line kept as a texture while it is in use.
#pragma once

#include "platform/Backend.h"
#include "platform/Letterbox.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class SharedFont;

// The two typefaces text is drawn with.
struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// A label drawn every frame is rendered once: the cache is keyed by text, pixel size, face, wrap width and
// alignment, and colour and alpha are applied per draw. Entries unused for about 5 seconds of frames are
// released (and at once, beyond 1024 entries, those not drawn this frame), so a ticking timer does not
// keep every value it ever showed.
class SdlText {
public:
    using Report = std::function<void(const std::string& message)>;

    // Reads both font files now. A missing one is reported; without a bold face bold text uses the regular
    // one, without either no text is drawn and text measures 0 x 0.
    SdlText(SDL_Renderer* renderer, const FontFiles& fonts, Report report);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // Logical units; `scale` is output pixels per logical unit.
    Vec2 Measure(std::string_view text, const TextStyle& style, float wrapWidth, float scale);
    // `dst` in logical units, placed on the output by `box`.
    void Draw(std::string_view text, const TextStyle& style, const Rect& dst, const Letterbox& box);
    // Once per frame: counts frames for the cache's release of unused entries.
    void EndFrame();
    std::size_t CachedCount() const { return _texts.size(); }

private:
    struct TextKey {
        std::string text;
        int pixelSize = 0;
        int wrapPixels = 0; // 0: one line per '\n'-separated line
        bool bold = false;
        TextAlign align = TextAlign::Left;
        bool operator==(const TextKey&) const = default;
    };
    struct TextKeyHash {
        std::size_t operator()(const TextKey& key) const;
    };
    struct CachedText {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0; // pixels
        std::uint64_t lastUsed = 0;
    };
    struct Font {
        std::shared_ptr<SharedFont> face; // shared with the other backends of the process
        std::uint64_t lastUsed = 0;
    };

    static int PixelSize(float logicalSize, float scale); // 0: nothing to draw
    SharedFont* FontFor(bool bold, int pixelSize);
    const CachedText* RenderText(std::string_view text, int pixelSize, bool bold, int wrapPixels,
                                 TextAlign align);
    void ReleaseUnused(std::uint64_t olderThan);

    SDL_Renderer* _renderer;
    Report _report;
    std::shared_ptr<const std::vector<char>> _regularFontData, _boldFontData; // shared by the process
    std::map<std::pair<bool, int>, Font> _fonts;
    std::unordered_map<TextKey, CachedText, TextKeyHash> _texts;
    std::uint64_t _frame = 0;
};

} // namespace platform
