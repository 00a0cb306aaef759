// The drawing side shared by both backends: shapes, sprites and text on an SDL_Renderer, in logical units.
//
// The window backend gives it a hardware (or software) renderer drawing into an off-screen canvas the size
// of the letterboxed layout; the headless backend gives it a software renderer drawing into a 540 x 960
// surface. Either way this class sees a render target, a Letterbox telling where the layout lies on it,
// and logical coordinates from the engine.
#pragma once

#include "platform/Backend.h"
#include "platform/Letterbox.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Vertex;
typedef struct _TTF_Font TTF_Font; // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace platform {

// The two typefaces text is drawn with.
struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

class SdlRenderer {
public:
    using Report = std::function<void(const std::string& message)>;

    // Takes ownership of `renderer`. Fonts that cannot be read are reported through `report` once; without a
    // bold face bold text uses the regular one, without either no text is drawn and text measures 0 x 0.
    SdlRenderer(SDL_Renderer* renderer, const FontFiles& fonts, Report report);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    SDL_Renderer* Handle() const { return _renderer; }

    // Where the layout lies on the current render target. Text is rasterised at this scale, so it stays
    // crisp in any window size; SVGs loaded so far are rasterised again when the scale outgrows them.
    void SetLetterbox(const Letterbox& box);
    const Letterbox& GetLetterbox() const { return _box; }

    // Clears the current target with `clear` (within the layout; black outside) and drops every clip.
    void BeginFrame(Color clear);
    // Ends the frame's bookkeeping: text and fonts unused for a while are released.
    void EndFrame();

    void FillRect(const Rect& dst, Color color);
    // Texture 0 draws a plain rectangle in `tint` (an image without a sprite).
    void DrawTexture(TextureId texture, const Rect& srcUv, const Rect& dst, Color tint);
    void DrawGeometry(TextureId texture, std::span<const Vertex> vertices, std::span<const int> indices);
    void PushClip(const Rect& clip);
    void PopClip();

    Vec2 MeasureText(std::string_view text, const TextStyle& style, float wrapWidth);
    void DrawText(std::string_view text, const TextStyle& style, const Rect& dst);

    // PNG or SVG (by the ".svg" extension). SVGs are rasterised at the current scale so they stay sharp;
    // TextureSize still reports their own size.
    TextureId LoadTexture(const std::string& filePath);
    Vec2 TextureSize(TextureId texture) const;
    // The texture's own pixels (an SVG's size times the scale it was rasterised at); {0,0} if unknown.
    Vec2 TexturePixelSize(TextureId texture) const;
    const std::string& LastLoadError() const { return _lastLoadError; }

    // Reads the layout area of the current render target, scaled to 540 x 960, into a new surface the
    // caller frees. nullptr with the reason in `error`.
    SDL_Surface* ReadLayout(std::string& error);
    // Writes `surface` as a PNG file.
    static bool SavePng(SDL_Surface* surface, const std::string& filePath, std::string& error);

    // How many rendered texts are cached (for tests of the cache).
    std::size_t CachedTextCount() const { return _texts.size(); }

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
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;
    };
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;           // the image's own size
        int pixelWidth = 0, pixelHeight = 0; // the texture's (larger for SVGs rasterised at scale)
        std::string path;
        bool svg = false;
        float rasterFactor = 1.0f; // SVGs: pixels per unit of the image's own size
    };

    void ReportOnce(const std::string& message);
    bool ClipIsEmpty() const { return !_clips.empty() && (_clips.back().w <= 0 || _clips.back().h <= 0); }
    void ApplyClip();
    int PixelSize(float logicalSize) const;
    TTF_Font* FontFor(bool bold, int pixelSize);
    const CachedText* RenderText(std::string_view text, int pixelSize, bool bold, int wrapPixels,
                                 TextAlign align);
    void ReleaseUnused(std::uint64_t olderThan);
    SDL_Texture* Upload(SDL_Surface* surface);

    SDL_Renderer* _renderer;
    Report _report;
    Letterbox _box;
    std::vector<char> _regularFontData, _boldFontData;
    std::map<std::pair<bool, int>, Font> _fonts;
    std::unordered_map<TextKey, CachedText, TextKeyHash> _texts;
    std::unordered_map<TextureId, Texture> _textures;
    std::unordered_map<std::string, TextureId> _texturesByPath;
    TextureId _nextTexture = 1;
    float _svgFactor = 1.0f; // what new SVGs are rasterised at; only grows
    std::string _lastLoadError;
    struct Clip {
        int x = 0, y = 0, w = 0, h = 0; // target pixels; an empty intersection draws nothing
    };
    std::vector<Clip> _clips;
    std::vector<SDL_Vertex> _vertexScratch;
    std::unordered_set<std::string> _reported;
    std::uint64_t _frame = 0;
};

} // namespace platform
