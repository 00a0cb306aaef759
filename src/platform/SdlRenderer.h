// The drawing side shared by both backends: shapes, sprites and text on an SDL_Renderer, in logical units.
//
// The window backend gives it a hardware (or software) renderer drawing into an off-screen canvas the size
// of the letterboxed layout; the headless backend gives it a software renderer drawing into a 540 x 960
// surface. Either way this class sees a render target, a Letterbox telling where the layout lies on it,
// and logical coordinates from the engine.
#pragma once

#include "platform/Backend.h"
#include "platform/DrawList.h"
#include "platform/Letterbox.h"
#include "platform/SdlText.h"
#include "platform/SharedImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Surface;
struct SDL_Vertex;

namespace platform {

class SdlRenderer {
public:
    using Report = std::function<void(const std::string& message)>;

    // Takes ownership of `renderer`. Problems (a missing font, an unknown texture id, a draw SDL refused)
    // are reported through `report`, each distinct message once.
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
    // The same, but clears and draws only within the area of target pixels given: every clip is cut
    // to it, and what lies outside keeps its pixels.
    void BeginFrameWithin(Color clear, int x, int y, int w, int h);
    // Ends the frame's bookkeeping: text and fonts unused for a while are released.
    void EndFrame();
    // Carries out every draw call queued so far (SDL batches them), so the target holds the frame.
    void Flush();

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

    // true: LoadTexture checks and measures an image but keeps no pixels; the first draw of it loads
    // them. For a run that rasters few frames or none (memory per client of a load run).
    void SetDeferUploads(bool defer) { _deferUploads = defer; }
    // On: a sprite drawn at another size than its own is drawn from a copy stretched once to that size
    // (kept while it is drawn), pixel for pixel, so that a clip cutting it leaves the pixels it keeps
    // exactly as they are without the clip (the headless backend rasters only what changed).
    void SetStretchedCopies(bool on) { _stretchedCopies = on; }
    // The surface a software renderer draws on (nullptr: none). Rectangles and triangles drawn straight
    // to it are rastered here: rectangles blended row by row (SDL's blended fill goes pixel by pixel
    // through its generic path), triangles pixel by pixel from each pixel's centre, so that they come
    // out the same under any clip (SDL's are sampled from where the clip cuts them).
    void SetSoftwareSurface(SDL_Surface* surface) { _surface = surface; }
    // Where two sprites drawn over the same rectangle with the same tint can come out differently: the
    // box of the pixels in which their stretched copies differ, in layout pixels (empty: nowhere), so
    // that a figure changing pose rasters only what the poses do not share. Known only with stretched
    // copies on a target that is the layout itself (the headless backend's); nullopt otherwise, or when
    // either sprite would draw nothing.
    std::optional<PixelArea> SpriteDifference(TextureId a, const Rect& uvA, TextureId b, const Rect& uvB,
                                              const Rect& dst);

    // Where FillRect(dst, colour) paints, before any clip, in layout pixels: known when fills are rastered
    // here on a software surface that is the layout itself (the headless backend's); nullopt otherwise,
    // or when it paints nothing. An opaque fill leaves nothing of what lay under it.
    std::optional<PixelArea> FillArea(const Rect& dst) const;
    // The layout pixels PushClip(clip) keeps, before it is cut to the clips around it (known as above).
    std::optional<PixelArea> ClipArea(const Rect& clip) const;

    // How many rendered texts are cached (for tests of the cache).
    std::size_t CachedTextCount() const { return _text->CachedCount(); }

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;           // the image's own size
        int pixelWidth = 0, pixelHeight = 0; // the texture's (larger for SVGs rasterised at scale)
        std::string path;
        bool svg = false;
        float rasterFactor = 1.0f;                // SVGs: pixels per unit of the image's own size
        std::shared_ptr<const SharedImage> image; // the pixels uploaded, shared with the process's renderers
    };
    // Uploads the texture's pixels at the current raster factor (a texture loaded while uploads were
    // deferred gets them at its first draw); false with the reason reported, or in `error`.
    bool Materialize(Texture& t);
    bool Materialize(Texture& t, std::string& error, SharedImage::Facts* facts = nullptr);
    struct Clip {
        int x = 0, y = 0, w = 0, h = 0; // target pixels; an empty intersection draws nothing
    };

    // The target pixels a clip keeps, before it is cut to the clips around it.
    Clip ClipPixels(const Rect& clip) const;
    // The pixels a fill of the rectangle (target pixels) covers on the software surface, before the clip.
    static SDL_Rect FillPixels(float x0, float y0, float w, float h);
    // Fills and triangles are rastered here on _surface, and layout pixels are its pixels.
    bool LayoutIsSurface() const;

    void ReportOnce(const std::string& message);
    bool ClipIsEmpty() const { return !_clips.empty() && (_clips.back().w <= 0 || _clips.back().h <= 0); }
    void ApplyClip();
    SDL_Texture* Upload(SDL_Surface* surface);

    // A sprite's part stretched to a size on the target: the copy, and the frame it was last drawn in.
    struct StretchKey {
        TextureId texture = 0;
        int x = 0, y = 0, w = 0, h = 0; // the part of the texture
        int width = 0, height = 0;      // the size drawn
        bool operator==(const StretchKey&) const = default;
    };
    struct StretchKeyHash {
        std::size_t operator()(const StretchKey& k) const;
    };
    struct Stretched {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    SDL_Texture* StretchedCopy(TextureId id, SDL_Texture* source, const SDL_Rect& part, int width,
                               int height);
    void ReleaseStretched(bool all);
    // Rasters _vertexScratch's triangles on _surface within the clip.
    void RasterTriangles(TextureId texture, std::span<const int> indices);
    // A texture's own pixels (ARGB, row after row), read once: what triangles on _surface sample.
    struct TexelCopy {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
    };
    const std::vector<std::uint32_t>* TexelsOf(TextureId texture, int& width, int& height);
    std::unordered_map<TextureId, TexelCopy> _texels;
    // Blends `color` over the pixels of `rect` on _surface that the clip keeps.
    void BlendFillOnSurface(float x, float y, float w, float h, Color color);
    // The pixels of _surface the clip keeps; false when none.
    bool SurfaceClip(SDL_Rect& kept) const;
    SDL_Surface* _surface = nullptr;
    // The pixels of a sprite as DrawTexture puts them over `width` x `height` pixels, before tint and
    // blending (row after row, ARGB); false when it would draw nothing or cannot be read.
    bool SpritePixels(TextureId id, const Rect& uv, int width, int height, std::vector<std::uint32_t>& out);
    // Copies `part` of `source` (all of it: nullptr) onto the target texture `onto`, untinted and
    // unblended, then runs `thenOnIt` while `onto` is still the target; the renderer's target, clip and
    // the source's modulation are as they were afterwards. `blend`: the source's own SDL_BlendMode.
    bool CopyUntinted(SDL_Texture* source, const SDL_Rect* part, SDL_Texture* onto, int& blend,
                      const std::function<bool()>& thenOnIt = {});
    struct DifferenceKey {
        StretchKey a, b;
        bool operator==(const DifferenceKey&) const = default;
    };
    struct DifferenceKeyHash {
        std::size_t operator()(const DifferenceKey& k) const;
    };
    // Where pairs of sprites differ (relative to the drawn rectangle), worked out once per pair.
    std::unordered_map<DifferenceKey, std::optional<PixelArea>, DifferenceKeyHash> _differences;
    std::vector<std::uint32_t> _pixelsA, _pixelsB;

    SDL_Renderer* _renderer;
    bool _deferUploads = false;
    bool _stretchedCopies = false;
    std::unordered_map<StretchKey, Stretched, StretchKeyHash> _stretched;
    std::uint64_t _frames = 0;
    Report _report;
    std::unordered_set<std::string> _reported;
    std::unique_ptr<SdlText> _text; // after what its reports use
    Letterbox _box;
    std::unordered_map<TextureId, Texture> _textures;
    std::unordered_map<std::string, TextureId> _texturesByPath;
    TextureId _nextTexture = 1;
    float _svgFactor = 1.0f; // what new SVGs are rasterised at; only grows
    std::string _lastLoadError;
    std::vector<Clip> _clips; // what each level clips to, within BeginFrameWithin's area
    Clip _within;             // BeginFrameWithin's area, when `_drawWithin`
    bool _drawWithin = false;
    std::vector<SDL_Vertex> _vertexScratch;
};

} // namespace platform
