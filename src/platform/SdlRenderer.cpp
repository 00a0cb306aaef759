// Shapes, sprites and text drawn through SDL_Renderer, in logical units mapped by a Letterbox.
#include "platform/SdlRenderer.h"

#include "platform/SharedImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr std::uint64_t StretchSweepEvery = 60;  // frames between sweeps of the stretched copies
constexpr std::uint64_t StretchKeepFrames = 120; // a copy not drawn for this long goes
// Not a hard cap: above this count EndFrame sweeps after every frame instead of every sixtieth,
// yet a sweep still keeps the copies drawn recently.
constexpr std::size_t MaxStretched = 256;

// The texels a sprite's uv rectangle takes; false when none.
bool SpritePart(int pixelWidth, int pixelHeight, const Rect& uv, SDL_Rect& part) {
    // Edges are rounded, not sizes, so two parts that share a uv edge share the texel edge as
    // well. In a texture 64 texels wide, x 0.25 and w 0.5 give the edges 16 and 48, so 32 texels.
    // The clamp keeps a uv outside 0..1 within the texture.
    auto edge = [](float at, int size) {
        return std::clamp(static_cast<int>(std::lround(at * static_cast<float>(size))), 0, size);
    };
    const int x0 = edge(uv.x, pixelWidth), x1 = edge(uv.x + uv.w, pixelWidth);
    const int y0 = edge(uv.y, pixelHeight), y1 = edge(uv.y + uv.h, pixelHeight);
    part = {x0, y0, x1 - x0, y1 - y0};
    // A part narrower than a texel can have both edges round to the same one; there is then
    // nothing to copy.
    return x1 > x0 && y1 > y0;
}

// The whole target pixels a stretched copy is put on.
SDL_Rect WholePixels(const SDL_FRect& rect) {
    // Both edges are rounded and the size is what lies between, so neighbours meet without a gap
    // or an overlap. x 10.4 with w 5.3 runs from 10 to 16, and a rectangle starting at 15.7 starts
    // at 16 too. A thin one can come out with a width or height of 0, which the callers have to
    // test for.
    const int left = static_cast<int>(std::lround(rect.x)), top = static_cast<int>(std::lround(rect.y));
    return {left, top, static_cast<int>(std::lround(rect.x + rect.w)) - left,
            static_cast<int>(std::lround(rect.y + rect.h)) - top};
}

constexpr std::size_t MaxDifferences = 1024; // pairs of sprites whose difference is kept

// t / 255, rounded, without a division: exact for every t up to 255 * 255.
constexpr std::uint32_t Div255(std::uint32_t t) {
    // 127 gives (255 + 0) >> 8 = 0 and 128 gives (256 + 1) >> 8 = 1, the right sides of one half.
    // The largest input, 65025, gives (65153 + 254) >> 8 = 255.
    return (t + 128 + ((t + 128) >> 8)) >> 8;
}
} // namespace

namespace {

// Above this factor an SVG gets no more pixels and the draw enlarges what there is, which bounds
// the memory a big window can take.
constexpr float MaxSvgScale = 4.0f;

SDL_Color ToSdl(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Whole steps, so a window a little larger than the layout does not rasterise everything again.
float SvgFactor(float scale) {
    // A scale of 1.005 stays at 1 because of the 0.01 taken off, 1.3 goes up to 2, and 6 is held
    // at 4. Below 1 the factor stays 1.
    return std::clamp(std::ceil(scale - 0.01f), 1.0f, MaxSvgScale);
}

} // namespace

// Takes over `renderer`: the destructor destroys it. Messages from the text side go through
// ReportOnce, so they share its record of what has been said. That callback holds `this`, so the
// object must stay at its address while `_text` can call it.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const FontFiles& fonts, Report report)
    : _renderer(renderer), _report(std::move(report)),
      _text(std::make_unique<SdlText>(renderer, fonts,
                                      [this](const std::string& message) { ReportOnce(message); })) {}

SdlRenderer::~SdlRenderer() {
    ReleaseStretched(true);
    _text.reset(); // its textures belong to the renderer destroyed below
    for (auto& [id, texture] : _textures) {
        // Null for a texture whose upload was deferred and which was never drawn.
        if (texture.texture != nullptr) {
            SDL_DestroyTexture(texture.texture);
        }
    }
    // Must come last: SDL frees a renderer's remaining textures along with it, so destroying one
    // of them after this would use a dead handle.
    SDL_DestroyRenderer(_renderer);
}

void SdlRenderer::ReportOnce(const std::string& message) {
    // The whole text is the key, so a draw that fails in the same way frame after frame speaks
    // once, while another texture id in the message counts as new. The message is recorded even
    // when there is no `_report` to call.
    if (_reported.insert(message).second && _report) {
        _report(message);
    }
}

// Starts a full frame: clips left from the last one are dropped, the whole target turns black,
// which leaves the letterbox bars black, and the layout's rectangle is filled with `clear`. The
// alpha of `clear` is ignored, so the layout starts opaque.
void SdlRenderer::BeginFrame(Color clear) {
    _clips.clear();
    _drawWithin = false;
    // Has to precede the layout fill below, which SDL would otherwise cut to the last clip of the
    // previous frame.
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawColor(_renderer, clear.r, clear.g, clear.b, 255);
    SDL_FRect layout{_box.offsetX, _box.offsetY, LogicalWidth * _box.scale, LogicalHeight * _box.scale};
    SDL_RenderFillRectF(_renderer, &layout);
}

// Redraws just one area, given in target pixels and not in logical units. The area stays in
// `_within` as the outermost clip until BeginFrame: PushClip cuts the first level to it, and
// ApplyClip goes back to it once the stack is empty.
void SdlRenderer::BeginFrameWithin(Color clear, int x, int y, int w, int h) {
    _clips.clear();
    _within = Clip{x, y, w, h};
    _drawWithin = true;
    const SDL_Rect area{x, y, w, h};
    SDL_RenderSetClipRect(_renderer, &area);
    // As BeginFrame clears (SDL_RenderClear ignores the clip): black, then the layout in `clear`.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(_renderer, &area);
    SDL_SetRenderDrawColor(_renderer, clear.r, clear.g, clear.b, 255);
    SDL_FRect layout{_box.offsetX, _box.offsetY, LogicalWidth * _box.scale, LogicalHeight * _box.scale};
    // Covers the whole layout, but the clip set above cuts it to the area.
    SDL_RenderFillRectF(_renderer, &layout);
}

void SdlRenderer::EndFrame() {
    _text->EndFrame();
    // The count is the clock for the stretched copies: StretchedCopy stamps a copy with it and
    // ReleaseStretched compares the stamp against it.
    ++_frames;
    if (_frames % StretchSweepEvery == 0 || _stretched.size() > MaxStretched) {
        ReleaseStretched(false);
    }
}

// The multiplication binds before the xor, so the order of the fields counts and a 10 by 20 copy
// is not bound to share its hash with a 20 by 10 one.
std::size_t SdlRenderer::StretchKeyHash::operator()(const StretchKey& k) const {
    std::size_t h = std::hash<TextureId>()(k.texture);
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height}) {
        h = h * 1000003U ^ std::hash<int>()(v);
    }
    return h;
}

void SdlRenderer::ReleaseStretched(bool all) {
    std::erase_if(_stretched, [&](auto& entry) {
        // A copy last drawn at frame 10 is kept by the sweep at 120, since 10 + 120 is more than
        // 120, and goes at 180. With `all` the age does not matter, as the destructor needs.
        if (!all && entry.second.lastUsed + StretchKeepFrames > _frames) {
            return false;
        }
        // The map holds bare SDL handles, so erasing an entry without this would leak its texture.
        SDL_DestroyTexture(entry.second.texture);
        return true;
    });
}

// Copies `part` of `source`, or the whole of it when null, over the full extent of `onto`,
// replacing what is there. Target, clip, tint and blend mode are put back afterwards, so it can be
// called in the middle of a frame. `blend` returns the source's own blend mode. `thenOnIt` runs
// while `onto` is still the target, which is the moment to read it; its failure fails the copy.
bool SdlRenderer::CopyUntinted(SDL_Texture* source, const SDL_Rect* part, SDL_Texture* onto, int& blend,
                               const std::function<bool()>& thenOnIt) {
    // Target and clip are noted before the switch, because afterwards SDL would answer for `onto`.
    SDL_Texture* target = SDL_GetRenderTarget(_renderer);
    SDL_Rect clip;
    const bool clipped = SDL_RenderIsClipEnabled(_renderer) == SDL_TRUE;
    SDL_RenderGetClipRect(_renderer, &clip);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode own = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(source, &r, &g, &b);
    SDL_GetTextureAlphaMod(source, &a);
    SDL_GetTextureBlendMode(source, &own);
    blend = own;
    bool done = SDL_SetRenderTarget(_renderer, onto) == 0;
    if (done) {
        // A clip left on would keep part of `onto` from being written.
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        // The null destination is the whole target, so a part of another size is stretched here.
        done = SDL_RenderCopy(_renderer, source, part, nullptr) == 0 && (!thenOnIt || thenOnIt());
        SDL_SetTextureColorMod(source, r, g, b);
        SDL_SetTextureAlphaMod(source, a);
        SDL_SetTextureBlendMode(source, own);
    }
    // The target goes back first, as the clip set next applies to the current target. Both run
    // even when the switch failed.
    SDL_SetRenderTarget(_renderer, target);
    SDL_RenderSetClipRect(_renderer, clipped ? &clip : nullptr);
    return done;
}

// Finds or makes a copy of `part` at exactly `width` by `height` pixels. The cache owns the
// texture: callers must not destroy it, nor hold it past EndFrame, which may sweep it away. A
// failure returns null and is not recorded, so the next draw tries again.
SDL_Texture* SdlRenderer::StretchedCopy(TextureId id, SDL_Texture* source, const SDL_Rect& part, int width,
                                        int height) {
    const StretchKey key{id, part.x, part.y, part.w, part.h, width, height};
    if (auto it = _stretched.find(key); it != _stretched.end()) {
        // Renewing the stamp on a hit is what keeps a sprite still being drawn out of the sweep.
        it->second.lastUsed = _frames;
        return it->second.texture;
    }
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr);
    SDL_Texture* copy =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (copy == nullptr) {
        return nullptr;
    }
    // The sprite's own pixels, stretched with nothing blended or tinted: the draw does that.
    int blend = SDL_BLENDMODE_BLEND;
    if (!CopyUntinted(source, &part, copy, blend)) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    // The copy was made without blending, so it still holds the sprite's alpha; with the source's
    // blend mode it then draws as the source would.
    SDL_SetTextureBlendMode(copy, static_cast<SDL_BlendMode>(blend));
    _stretched.emplace(key, Stretched{copy, _frames});
    return copy;
}

// The result depends on which key is `a`, so equal pairs must arrive in the same order;
// SpriteDifference puts the lower texture id first.
std::size_t SdlRenderer::DifferenceKeyHash::operator()(const DifferenceKey& k) const {
    return StretchKeyHash()(k.a) * 31U ^ StretchKeyHash()(k.b);
}

// Fills `out` with the sprite as it would be drawn at `width` by `height`: ARGB words, row after
// row without padding. False when the id is unknown, the image cannot be uploaded, the uv part is
// empty, or an SDL step fails; `out` may then hold leftovers and must not be used.
bool SdlRenderer::SpritePixels(TextureId id, const Rect& uv, int width, int height,
                               std::vector<std::uint32_t>& out) {
    auto it = _textures.find(id);
    if (it == _textures.end()) {
        return false;
    }
    Texture& t = it->second;
    if (t.texture == nullptr && !Materialize(t)) {
        return false;
    }
    // Worked out after Materialize, since the first upload can change the texture's pixel size.
    SDL_Rect part;
    if (!SpritePart(t.pixelWidth, t.pixelHeight, uv, part)) {
        return false;
    }
    // What DrawTexture copies: the texture's part itself at its own size, else its stretched copy.
    SDL_Texture* drawn = t.texture;
    const SDL_Rect* from = &part;
    if (width != part.w || height != part.h) {
        drawn = StretchedCopy(id, t.texture, part, width, height);
        from = nullptr;
    }
    if (drawn == nullptr) {
        return false;
    }
    // SDL reads pixels back from a render target, not from a texture, hence the detour over a
    // scratch one.
    SDL_Texture* scratch =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (scratch == nullptr) {
        return false;
    }
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    int blend = SDL_BLENDMODE_BLEND;
    const bool read = CopyUntinted(drawn, from, scratch, blend, [&] {
        return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(),
                                    width * static_cast<int>(sizeof(std::uint32_t))) == 0;
    });
    SDL_DestroyTexture(scratch);
    // Both sprites are blended the same way, or the pixels they share are not alike on the target.
    return read && blend == SDL_BLENDMODE_BLEND;
}

// Tells which target pixels would change if `b` were drawn at `dst` in place of `a`. An empty area
// means the two look the same there; nullopt means it could not be told, so the caller cannot
// count on any pixel staying.
std::optional<PixelArea> SdlRenderer::SpriteDifference(TextureId a, const Rect& uvA, TextureId b,
                                                       const Rect& uvB, const Rect& dst) {
    // With scale 1 and no offset, logical units are target pixels, which is why `dst` is rounded
    // below without passing through the letterbox.
    if (!_stretchedCopies || _box.scale != 1.0f || _box.offsetX != 0.0f || _box.offsetY != 0.0f) {
        return std::nullopt;
    }
    const SDL_Rect whole = WholePixels({dst.x, dst.y, dst.w, dst.h});
    if (whole.w <= 0 || whole.h <= 0) {
        return std::nullopt;
    }
    // A pair's difference is worked out once; the copies behind it are the same each time they are
    // made again, and a texture is never given new pixels under the same id.
    auto part = [&](TextureId id, const Rect& uv) {
        // Builds the key from sizes alone, so a pair already known costs no upload and no reading
        // back.
        auto it = _textures.find(id);
        SDL_Rect texels{};
        if (it == _textures.end() || !SpritePart(it->second.pixelWidth, it->second.pixelHeight, uv, texels)) {
            return std::optional<StretchKey>{};
        }
        return std::optional<StretchKey>{
            StretchKey{id, texels.x, texels.y, texels.w, texels.h, whole.w, whole.h}};
    };
    const std::optional<StretchKey> keyA = part(a, uvA), keyB = part(b, uvB);
    if (!keyA || !keyB) {
        return std::nullopt;
    }
    // The difference is the same both ways round, so sorting by id lets a, b and b, a share an
    // entry. Two parts of one texture are not sorted and may take two entries, which costs room
    // but not correctness.
    const DifferenceKey key =
        keyA->texture < keyB->texture ? DifferenceKey{*keyA, *keyB} : DifferenceKey{*keyB, *keyA};
    auto known = _differences.find(key);
    if (known == _differences.end()) {
        // Left empty when either sprite cannot be read, and stored like that too, so the failed
        // reading is not repeated on each call.
        std::optional<PixelArea> differs;
        if (SpritePixels(a, uvA, whole.w, whole.h, _pixelsA) &&
            SpritePixels(b, uvB, whole.w, whole.h, _pixelsB)) {
            PixelArea box;
            for (int y = 0; y < whole.h; ++y) {
                const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(whole.w);
                for (int x = 0; x < whole.w; ++x) {
                    // Whole words are compared, so two fully transparent pixels with different
                    // hidden colours count as different. The area can thus be larger than needed,
                    // not smaller.
                    if (_pixelsA[row + static_cast<std::size_t>(x)] !=
                        _pixelsB[row + static_cast<std::size_t>(x)]) {
                        box.Include({x, y, 1, 1});
                    }
                }
            }
            differs = box;
        }
        if (_differences.size() >= MaxDifferences) {
            // Everything goes at once, with no order of age to keep. This also invalidates
            // `known`, which the emplace below sets anew.
            _differences.clear();
        }
        known = _differences.emplace(key, differs).first;
    }
    if (!known->second) {
        return std::nullopt;
    }
    PixelArea area = *known->second;
    // The area is stored relative to the sprite's corner, as the key holds its size and not its
    // place. A difference at 3, 2 becomes 103, 52 for a sprite drawn at 100, 50. An empty area has
    // no place to move.
    if (!area.Empty()) {
        area.x += whole.x;
        area.y += whole.y;
    }
    return area;
}

void SdlRenderer::Flush() {
    // SDL may hold draws back in a queue; code that touches the target's pixels directly needs
    // them carried out first.
    SDL_RenderFlush(_renderer);
}

Vec2 SdlRenderer::MeasureText(std::string_view text, const TextStyle& style, float wrapWidth) {
    return _text->Measure(text, style, wrapWidth, _box.scale);
}

void SdlRenderer::DrawText(std::string_view text, const TextStyle& style, const Rect& dst) {
    // ApplyClip leaves SDL's earlier clip in force while the top level is empty, so a draw without
    // this test would show in the outer area.
    if (!ClipIsEmpty()) {
        _text->Draw(text, style, dst, _box);
    }
}

// Solid or translucent fill with two ways out: onto the surface through BlendFillOnSurface, or
// through SDL. Texture id 0 in DrawTexture ends up here as well.
void SdlRenderer::FillRect(const Rect& dst, Color color) {
    if (ClipIsEmpty() || dst.w <= 0 || dst.h <= 0 || color.a == 0) {
        return;
    }
    Vec2 p = _box.ToPixel({dst.x, dst.y});
    SDL_FRect rect{p.x, p.y, dst.w * _box.scale, dst.h * _box.scale};
    // While a texture is the render target, the surface is not where drawing goes, so the fill has
    // to be left to SDL.
    if (_surface != nullptr && SDL_GetRenderTarget(_renderer) == nullptr) {
        BlendFillOnSurface(rect.x, rect.y, rect.w, rect.h, color);
        return;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(_renderer, &rect);
}

// When this holds, a logical unit is exactly one surface pixel. FillArea and ClipArea answer on no
// other terms.
bool SdlRenderer::LayoutIsSurface() const {
    return _surface != nullptr && SDL_GetRenderTarget(_renderer) == nullptr && _box.scale == 1.0f &&
           _box.offsetX == 0.0f && _box.offsetY == 0.0f;
}

// The pixels FillRect would write, before the current clip or the surface's edges cut them.
// Nullopt also covers an empty `dst`, for which FillRect draws nothing.
std::optional<PixelArea> SdlRenderer::FillArea(const Rect& dst) const {
    if (!LayoutIsSurface() || dst.w <= 0 || dst.h <= 0) {
        return std::nullopt;
    }
    // As FillRect and BlendFillOnSurface put it on the surface.
    const Vec2 p = _box.ToPixel({dst.x, dst.y});
    const SDL_Rect area = FillPixels(p.x, p.y, dst.w * _box.scale, dst.h * _box.scale);
    return PixelArea{area.x, area.y, area.w, area.h};
}

std::optional<PixelArea> SdlRenderer::ClipArea(const Rect& clip) const {
    if (!LayoutIsSurface()) {
        return std::nullopt;
    }
    const Clip c = ClipPixels(clip);
    // A clip of negative size is turned into an empty area. Enclosing clips are not taken into
    // account; PushClip does that.
    return PixelArea{c.x, c.y, std::max(0, c.w), std::max(0, c.h)};
}

// x 10.7 with w 4.9 starts at 10 and is 4 wide; a width of 0.4 still fills one pixel.
SDL_Rect SdlRenderer::FillPixels(float x0, float y0, float w, float h) {
    // The pixels SDL's software renderer fills for the rectangle: its corner and size cut to whole pixels.
    return {static_cast<int>(x0), static_cast<int>(y0), std::max(1, static_cast<int>(w)),
            std::max(1, static_cast<int>(h))};
}

// Gives the part of the surface that may be written; false when there is none. The surface writers
// below do no bounds checks of their own per pixel and rely on this cut. `_surface` must not be
// null here.
bool SdlRenderer::SurfaceClip(SDL_Rect& kept) const {
    kept = {0, 0, _surface->w, _surface->h};
    // Without a clip SDL reports an empty rectangle, which would be taken for "draw nothing" if it
    // were intersected.
    if (SDL_RenderIsClipEnabled(_renderer) != SDL_TRUE) {
        return true;
    }
    SDL_Rect clip;
    SDL_RenderGetClipRect(_renderer, &clip);
    return SDL_IntersectRect(&kept, &clip, &kept) == SDL_TRUE;
}

// Blends a fill straight into the surface's memory, taken as 32-bit words with alpha in the top
// byte, then red, green and blue. Called by FillRect, which has already ruled out empty sizes and
// zero alpha.
void SdlRenderer::BlendFillOnSurface(float x0, float y0, float w, float h, Color color) {
    SDL_Rect area = FillPixels(x0, y0, w, h);
    SDL_Rect target;
    if (!SurfaceClip(target)) {
        return;
    }
    if (SDL_IntersectRect(&area, &target, &area) != SDL_TRUE) {
        return;
    }
    SDL_RenderFlush(_renderer); // what SDL still holds is drawn under this
    // The pitch counts bytes and may be more than the width times four, so rows are stepped in
    // bytes and only the column in pixels.
    auto rowAt = [this, &area](int y) {
        return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(_surface->pixels) +
                                                static_cast<std::ptrdiff_t>(y) * _surface->pitch) +
               area.x;
    };
    if (color.a == 255) {
        // What the blend below gives when nothing shows through, without reading the pixels under it.
        const std::uint32_t opaque = 0xFF000000u | static_cast<std::uint32_t>(color.r) << 16 |
                                     static_cast<std::uint32_t>(color.g) << 8 | color.b;
        for (int y = area.y; y < area.y + area.h; ++y) {
            std::fill_n(rowAt(y), area.w, opaque);
        }
        return;
    }
    // Each channel c becomes Div255(source c * a + c * (255 - a)), two channels at a time: red and blue,
    // alpha and green, each in 16 bits of a word (no sum exceeds 255 * 255 + 383, so none carries into
    // the next), and Div255 done on both halves at once.
    const std::uint32_t a = color.a, keep = 255 - a;
    constexpr std::uint32_t Low = 0x00FF00FFu, Half = 0x00800080u;
    // One channel by hand: source 200 at alpha 128 over 100 is 200 * 128 + 100 * 127 = 38300, and
    // Div255 makes that 150. The products reach at most 65025 and so fit their 16 bits.
    const std::uint32_t sourceRb = (color.r * a) << 16 | color.b * a;
    // The source's alpha channel counts as 255 before the scaling, so an opaque pixel stays opaque
    // under a translucent fill.
    const std::uint32_t sourceAg = (255 * a) << 16 | color.g * a;
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::uint32_t* row = rowAt(y);
        for (int x = 0; x < area.w; ++x) {
            const std::uint32_t d = row[x];
            std::uint32_t rb = (d & Low) * keep + sourceRb + Half;
            std::uint32_t ag = ((d >> 8) & Low) * keep + sourceAg + Half;
            // The inner mask drops the bits that the shift moves from the upper half into the
            // lower one; the outer one leaves one finished byte in each half.
            rb = ((rb + ((rb >> 8) & Low)) >> 8) & Low;
            ag = ((ag + ((ag >> 8) & Low)) >> 8) & Low;
            row[x] = ag << 8 | rb;
        }
    }
}

// Draws the `srcUv` part of a texture over `dst`, multiplied by `tint`. Id 0 means a plain fill in
// the tint's colour. This is also where a texture loaded with deferred upload first gets its
// pixels.
void SdlRenderer::DrawTexture(TextureId texture, const Rect& srcUv, const Rect& dst, Color tint) {
    if (texture == 0) {
        FillRect(dst, tint);
        return;
    }
    if (ClipIsEmpty() || dst.w <= 0 || dst.h <= 0 || tint.a == 0) {
        return;
    }
    auto it = _textures.find(texture);
    if (it == _textures.end()) {
        ReportOnce("draw with unknown texture id " + std::to_string(texture));
        return;
    }
    Texture& t = it->second;
    // A failure has been reported by Materialize; the texture stays null, so the next draw tries
    // again.
    if (t.texture == nullptr && !Materialize(t)) {
        return;
    }
    SDL_Rect src;
    // Must follow Materialize: until then the pixel size of a deferred texture is just its layout
    // size, and the texels would be counted wrongly.
    if (!SpritePart(t.pixelWidth, t.pixelHeight, srcUv, src)) {
        return;
    }
    Vec2 p = _box.ToPixel({dst.x, dst.y});
    SDL_FRect rect{p.x, p.y, dst.w * _box.scale, dst.h * _box.scale};
    // In this mode a sprite is snapped to whole pixels and copied one texel to one pixel, the
    // stretching having been done once in StretchedCopy.
    if (_stretchedCopies) {
        const SDL_Rect whole = WholePixels(rect);
        if (whole.w <= 0 || whole.h <= 0) {
            return;
        }
        SDL_Texture* drawn = t.texture;
        const SDL_Rect* part = &src;
        if (whole.w != src.w || whole.h != src.h) {
            drawn = StretchedCopy(texture, t.texture, src, whole.w, whole.h);
            // The copy holds nothing but this part, so the whole of it is drawn.
            part = nullptr;
        }
        // If the copy could not be made, the sprite still gets drawn by the direct, scaled way
        // below.
        if (drawn != nullptr) {
            // SDL keeps these settings on the texture between draws, so they are set again each
            // time, even for a white tint.
            SDL_SetTextureColorMod(drawn, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(drawn, tint.a);
            if (SDL_RenderCopy(_renderer, drawn, part, &whole) != 0) {
                ReportOnce(std::string("cannot draw texture: ") + SDL_GetError());
            }
            return;
        }
    }
    SDL_SetTextureColorMod(t.texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t.texture, tint.a);
    if (SDL_RenderCopyF(_renderer, t.texture, &src, &rect) != 0) {
        ReportOnce(std::string("cannot draw texture: ") + SDL_GetError());
    }
}

// Draws triangles with a colour at each corner, multiplied by the texture unless the id is 0. With
// `indices` empty the vertices are taken three by three in their order. Positions are logical; uvs
// go through unchanged.
void SdlRenderer::DrawGeometry(TextureId texture, std::span<const Vertex> vertices,
                               std::span<const int> indices) {
    if (ClipIsEmpty() || vertices.empty()) {
        return;
    }
    SDL_Texture* sdlTexture = nullptr;
    if (texture != 0) {
        auto it = _textures.find(texture);
        if (it == _textures.end()) {
            ReportOnce("draw with unknown texture id " + std::to_string(texture));
            return;
        }
        if (it->second.texture == nullptr && !Materialize(it->second)) {
            return;
        }
        sdlTexture = it->second.texture;
        SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
        SDL_SetTextureAlphaMod(sdlTexture, 255);
    }
    // A member, so its memory is reused between calls. RasterTriangles reads its corners from here
    // and therefore depends on this loop having run.
    _vertexScratch.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        Vec2 p = _box.ToPixel(vertices[i].position);
        _vertexScratch[i] =
            SDL_Vertex{{p.x, p.y}, ToSdl(vertices[i].color), {vertices[i].uv.x, vertices[i].uv.y}};
    }
    if (_surface != nullptr && SDL_GetRenderTarget(_renderer) == nullptr) {
        RasterTriangles(texture, indices);
        return;
    }
    // Untextured triangles blend by the renderer's draw mode, which is whatever the last fill left.
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    // SDL checks that every index is in range and that the counts make whole triangles.
    if (SDL_RenderGeometry(
            _renderer, sdlTexture, _vertexScratch.data(), static_cast<int>(_vertexScratch.size()),
            indices.empty() ? nullptr : indices.data(), static_cast<int>(indices.size())) != 0) {
        ReportOnce(std::string("cannot draw geometry: ") + SDL_GetError());
    }
}

// Triangles rastered here pixel by pixel, each pixel decided by its centre alone: unlike SDL's software
// triangles, which are sampled from where a clip cuts them, they come out the same under any clip, so a
// frame rastered again only where it changed matches the whole. A pixel belongs to the triangles whose
// inside holds its centre; one on an edge two triangles share goes to one of them only.
void SdlRenderer::RasterTriangles(TextureId texture, std::span<const int> indices) {
    const std::vector<std::uint32_t>* texels = nullptr;
    int texelWidth = 0, texelHeight = 0;
    if (texture != 0) {
        texels = TexelsOf(texture, texelWidth, texelHeight);
        if (texels == nullptr) {
            return;
        }
    }
    const std::size_t corners = indices.empty() ? _vertexScratch.size() : indices.size();
    if (corners % 3 != 0) {
        ReportOnce("cannot draw geometry: the vertices do not make whole triangles");
        return;
    }
    // The whole list is checked before the first pixel, so a bad index draws nothing instead of
    // half a shape, and the loop below can index freely.
    for (int index : indices) {
        if (index < 0 || static_cast<std::size_t>(index) >= _vertexScratch.size()) {
            ReportOnce("cannot draw geometry: an index is out of range");
            return;
        }
    }
    SDL_Rect target;
    if (!SurfaceClip(target)) {
        return;
    }
    SDL_RenderFlush(_renderer); // what SDL still holds is drawn under this
    for (std::size_t first = 0; first < corners; first += 3) {
        const SDL_Vertex* v[3];
        for (std::size_t k = 0; k < 3; ++k) {
            v[k] =
                &_vertexScratch[indices.empty() ? first + k : static_cast<std::size_t>(indices[first + k])];
        }
        // Twice the signed area of a, b and the point. For 0,0 and 4,0 with the point 0,4 it is 4
        // * 4 - 0 = 16; its sign tells the side of the edge.
        auto edge = [](const SDL_FPoint& a, const SDL_FPoint& b, double x, double y) {
            return (static_cast<double>(b.x) - a.x) * (y - a.y) -
                   (static_cast<double>(b.y) - a.y) * (x - a.x);
        };
        double area = edge(v[0]->position, v[1]->position, v[2]->position.x, v[2]->position.y);
        // Corners on one line hold no pixel centre inside, and the weights below would divide by
        // zero.
        if (area == 0.0) {
            continue;
        }
        if (area < 0.0) {
            // Brings both windings to one, so that inside means positive for every edge. The
            // pointers are swapped, so colours and uvs move along with the positions.
            std::swap(v[1], v[2]);
            area = -area;
        }
        // An edge holds the centres on it when it runs down the screen, or leftwards along it: of two
        // triangles that share an edge (and so run along it opposite ways), exactly one.
        bool owns[3];
        // Edge k joins the two corners other than k, so its value at a point is also corner k's
        // weight. On a shared upright edge at x 10.5, which runs through the centres of column 10,
        // the triangle to its left owns those pixels.
        for (int k = 0; k < 3; ++k) {
            const SDL_FPoint& a = v[(k + 1) % 3]->position;
            const SDL_FPoint& b = v[(k + 2) % 3]->position;
            owns[k] = b.y > a.y || (b.y == a.y && b.x < a.x);
        }
        const float x0 = std::min({v[0]->position.x, v[1]->position.x, v[2]->position.x});
        const float x1 = std::max({v[0]->position.x, v[1]->position.x, v[2]->position.x});
        const float y0 = std::min({v[0]->position.y, v[1]->position.y, v[2]->position.y});
        const float y1 = std::max({v[0]->position.y, v[1]->position.y, v[2]->position.y});
        // The box around the triangle is cut to the target, which keeps the writes inside the
        // surface. The extra column and row are a margin; the centre test decides.
        const int left = std::max(target.x, static_cast<int>(std::floor(x0)));
        const int right = std::min(target.x + target.w, static_cast<int>(std::ceil(x1)) + 1);
        const int top = std::max(target.y, static_cast<int>(std::floor(y0)));
        const int bottom = std::min(target.y + target.h, static_cast<int>(std::ceil(y1)) + 1);
        for (int y = top; y < bottom; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(_surface->pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * _surface->pitch);
            const double cy = y + 0.5;
            for (int x = left; x < right; ++x) {
                const double cx = x + 0.5;
                double w[3];
                bool inside = true;
                // Stops at the first edge that excludes the centre, leaving later weights unset;
                // they are read only once all three have passed.
                for (int k = 0; k < 3 && inside; ++k) {
                    w[k] = edge(v[(k + 1) % 3]->position, v[(k + 2) % 3]->position, cx, cy);
                    inside = w[k] > 0.0 || (w[k] == 0.0 && owns[k]);
                }
                if (!inside) {
                    continue;
                }
                // The third weight is what remains of 1, so the three add up whatever the
                // rounding. It can fall a hair below 0, which the clamp in `mix` absorbs.
                const double b0 = w[0] / area, b1 = w[1] / area, b2 = 1.0 - b0 - b1;
                auto mix = [&](Uint8 c0, Uint8 c1, Uint8 c2) {
                    const double c = b0 * c0 + b1 * c1 + b2 * c2;
                    return static_cast<std::uint32_t>(std::clamp(c + 0.5, 0.0, 255.0));
                };
                std::uint32_t sa = mix(v[0]->color.a, v[1]->color.a, v[2]->color.a);
                std::uint32_t sr = mix(v[0]->color.r, v[1]->color.r, v[2]->color.r);
                std::uint32_t sg = mix(v[0]->color.g, v[1]->color.g, v[2]->color.g);
                std::uint32_t sb = mix(v[0]->color.b, v[1]->color.b, v[2]->color.b);
                if (texels != nullptr) {
                    const double u = b0 * v[0]->tex_coord.x + b1 * v[1]->tex_coord.x + b2 * v[2]->tex_coord.x;
                    const double t = b0 * v[0]->tex_coord.y + b1 * v[1]->tex_coord.y + b2 * v[2]->tex_coord.y;
                    // The nearest texel is taken, without filtering. In a texture 64 wide, u 0.5
                    // picks texel 32, while u 1.0 would give 64 and is held at 63, the last one.
                    const int tx = std::clamp(static_cast<int>(u * texelWidth), 0, texelWidth - 1);
                    const int ty = std::clamp(static_cast<int>(t * texelHeight), 0, texelHeight - 1);
                    const std::uint32_t texel =
                        (*texels)[static_cast<std::size_t>(ty) * static_cast<std::size_t>(texelWidth) +
                                  static_cast<std::size_t>(tx)];
                    sa = Div255(sa * (texel >> 24));
                    sr = Div255(sr * ((texel >> 16) & 0xFF));
                    sg = Div255(sg * ((texel >> 8) & 0xFF));
                    sb = Div255(sb * (texel & 0xFF));
                }
                // Source over destination, as in BlendFillOnSurface. Since sa and keep add up to
                // 255, no sum passes 255 * 255, the limit within which Div255 is exact.
                const std::uint32_t d = row[x], keep = 255 - sa;
                row[x] = Div255(255 * sa + (d >> 24) * keep) << 24 |
                         Div255(sr * sa + ((d >> 16) & 0xFF) * keep) << 16 |
                         Div255(sg * sa + ((d >> 8) & 0xFF) * keep) << 8 |
                         Div255(sb * sa + (d & 0xFF) * keep);
            }
        }
    }
}

// The texture's full pixels, read back once and then kept for RasterTriangles. The pointer leads
// into the cache, so it must not be kept past SetLetterbox, which can clear it. Null when the
// texture is unknown or cannot be read.
const std::vector<std::uint32_t>* SdlRenderer::TexelsOf(TextureId texture, int& width, int& height) {
    auto known = _texels.find(texture);
    if (known == _texels.end()) {
        auto it = _textures.find(texture);
        if (it == _textures.end()) {
            return nullptr;
        }
        if (it->second.texture == nullptr && !Materialize(it->second)) {
            return nullptr;
        }
        TexelCopy read;
        // Read after Materialize, which sets the true pixel size. Asking for the whole uv at this
        // very size makes SpritePixels read the texture itself, with no stretched copy.
        read.width = it->second.pixelWidth;
        read.height = it->second.pixelHeight;
        if (!SpritePixels(texture, {0, 0, 1, 1}, read.width, read.height, read.pixels)) {
            ReportOnce("cannot read the pixels of texture " + std::to_string(texture) + " to draw triangles");
            return nullptr;
        }
        known = _texels.emplace(texture, std::move(read)).first;
    }
    width = known->second.width;
    height = known->second.height;
    return &known->second.pixels;
}

// Rounds outwards, so a pixel the clip merely touches is still drawn: edges at 1.5 and 6.2 pixels
// become 1 and 7, a width of 6.
SdlRenderer::Clip SdlRenderer::ClipPixels(const Rect& clip) const {
    Vec2 p0 = _box.ToPixel({clip.x, clip.y});
    Vec2 p1 = _box.ToPixel({clip.x + clip.w, clip.y + clip.h});
    Clip c{static_cast<int>(std::floor(p0.x)), static_cast<int>(std::floor(p0.y)), 0, 0};
    c.w = static_cast<int>(std::ceil(p1.x)) - c.x;
    c.h = static_cast<int>(std::ceil(p1.y)) - c.y;
    return c;
}

// Adds a level cut to the one around it, so an inner clip cannot widen an outer one. Expects a
// PopClip for each call.
void SdlRenderer::PushClip(const Rect& clip) {
    Clip c = ClipPixels(clip);
    if (!_clips.empty() || _drawWithin) {
        const Clip& outer = _clips.empty() ? _within : _clips.back();
        int left = std::max(c.x, outer.x), top = std::max(c.y, outer.y);
        int right = std::min(c.x + c.w, outer.x + outer.w), bottom = std::min(c.y + c.h, outer.y + outer.h);
        // Levels that do not meet give a negative size: 120..150 inside 0..100 has a width of -20.
        // It is pushed all the same, so that its PopClip removes this level and not the outer one.
        c = Clip{left, top, right - left, bottom - top};
    }
    _clips.push_back(c);
    ApplyClip();
}

void SdlRenderer::PopClip() {
    if (_clips.empty()) {
        ReportOnce("PopClip without a matching PushClip");
        return;
    }
    _clips.pop_back();
    ApplyClip();
}

void SdlRenderer::ApplyClip() {
    // SDL treats an empty clip rectangle as "no clipping", so empty levels are skipped by the draw calls
    // instead of being handed to SDL.
    if (_clips.empty() && _drawWithin) {
        const SDL_Rect rect{_within.x, _within.y, _within.w, _within.h};
        SDL_RenderSetClipRect(_renderer, &rect);
    } else if (_clips.empty()) {
        SDL_RenderSetClipRect(_renderer, nullptr);
    } else if (!ClipIsEmpty()) {
        const Clip& c = _clips.back();
        SDL_Rect rect{c.x, c.y, c.w, c.h};
        SDL_RenderSetClipRect(_renderer, &rect);
    }
}

// The caller owns the texture returned, and still owns `surface`. Null on failure, with the reason
// left in SDL_GetError.
SDL_Texture* SdlRenderer::Upload(SDL_Surface* surface) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

// One id per path: loading a path again returns the first id. On failure it returns 0, the id that
// draws as a plain fill, with the reason in `_lastLoadError`; nothing is recorded, so a later call
// tries afresh.
TextureId SdlRenderer::LoadTexture(const std::string& filePath) {
    if (auto it = _texturesByPath.find(filePath); it != _texturesByPath.end()) {
        return it->second;
    }
    Texture t;
    t.path = filePath;
    SharedImage::Facts facts;
    if (_deferUploads) {
        // A deferred load only measures the image; the upload waits for the first use that needs
        // pixels.
        if (!SharedImage::Measure(filePath, facts, _lastLoadError)) {
            return 0;
        }
    } else if (!Materialize(t, _lastLoadError, &facts)) {
        return 0;
    }
    t.svg = facts.svg;
    t.width = facts.width;
    t.height = facts.height;
    if (t.texture == nullptr) {
        t.pixelWidth = facts.width; // until its first draw gives it pixels
        t.pixelHeight = facts.height;
    }
    TextureId id = _nextTexture++;
    _textures.emplace(id, std::move(t));
    _texturesByPath.emplace(filePath, id);
    return id;
}

// For use while drawing, where no caller takes an error: the reason goes to ReportOnce instead.
bool SdlRenderer::Materialize(Texture& t) {
    std::string error;
    if (!Materialize(t, error)) {
        ReportOnce(error);
        return false;
    }
    return true;
}

// Gives `t` a texture rasterised at the current `_svgFactor`. The old texture is replaced only
// after the new one exists, so a failure leaves `t` as it was; SetLetterbox relies on that when it
// rasterises again.
bool SdlRenderer::Materialize(Texture& t, std::string& error, SharedImage::Facts* facts) {
    std::shared_ptr<const SharedImage> image = SharedImage::Load(t.path, _svgFactor, error, facts);
    if (image == nullptr) {
        return false;
    }
    SDL_Texture* texture = nullptr;
    {
        // The image may be shared, so its surface is read under its lock, and the braces let go of
        // it as soon as the upload is done.
        auto use = image->Lock();
        texture = Upload(image->surface());
    }
    if (texture == nullptr) {
        error = "cannot upload image \"" + t.path + "\": " + SDL_GetError();
        return false;
    }
    if (t.texture != nullptr) {
        SDL_DestroyTexture(t.texture);
    }
    t.texture = texture;
    t.image = std::move(image);
    t.pixelWidth = t.image->width();
    t.pixelHeight = t.image->height();
    // Remembered so that SetLetterbox can tell which SVGs are too coarse for a larger scale.
    t.rasterFactor = _svgFactor;
    return true;
}

void SdlRenderer::SetLetterbox(const Letterbox& box) {
    _box = box;
    float factor = SvgFactor(box.scale);
    // The factor only grows. Going from scale 1 to 1.5 rasterises at 2; going back to 1 and then
    // to 1.8 does no work, as the finer pixels still serve.
    if (factor <= _svgFactor) {
        return;
    }
    _svgFactor = factor;
    _differences.clear(); // the sprites get new pixels
    _texels.clear();
    for (auto& [id, t] : _textures) {
        if (t.texture == nullptr) {
            continue; // deferred: rasterised at the current factor when first drawn
        }
        // Other images have no more detail to give at a higher factor, and an SVG already fine
        // enough is left alone.
        if (!t.svg || t.rasterFactor >= factor) {
            continue;
        }
        std::string error;
        if (!Materialize(t, error)) {
            ReportOnce("cannot rasterise \"" + t.path +
                       "\" again for the larger window (kept as it was): " + error);
        }
    }
}

// The size for layout, fixed at loading, so it stays the same when an SVG is rasterised again.
// Zero for an unknown id.
Vec2 SdlRenderer::TextureSize(TextureId texture) const {
    auto it = _textures.find(texture);
    if (it == _textures.end()) {
        return {};
    }
    return {static_cast<float>(it->second.width), static_cast<float>(it->second.height)};
}

// The size in texels, which can grow with the window. Before a deferred texture's first upload it
// equals TextureSize.
Vec2 SdlRenderer::TexturePixelSize(TextureId texture) const {
    auto it = _textures.find(texture);
    if (it == _textures.end()) {
        return {};
    }
    return {static_cast<float>(it->second.pixelWidth), static_cast<float>(it->second.pixelHeight)};
}

// Reads the layout without its bars into a new surface of the logical size, whatever the window's
// scale. The caller frees it; null means failure, with the reason in `error`.
SDL_Surface* SdlRenderer::ReadLayout(std::string& error) {
    int width = _box.PixelWidth(), height = _box.PixelHeight();
    SDL_Rect area{static_cast<int>(std::lround(_box.offsetX)), static_cast<int>(std::lround(_box.offsetY)),
                  width, height};
    SDL_Surface* raw = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (raw == nullptr) {
        error = std::string("cannot allocate the screenshot: ") + SDL_GetError();
        return nullptr;
    }
    if (SDL_RenderReadPixels(_renderer, &area, SDL_PIXELFORMAT_RGB888, raw->pixels, raw->pitch) != 0) {
        error = std::string("cannot read the frame back: ") + SDL_GetError();
        SDL_FreeSurface(raw);
        return nullptr;
    }
    const int outWidth = static_cast<int>(LogicalWidth), outHeight = static_cast<int>(LogicalHeight);
    if (width == outWidth && height == outHeight) {
        return raw;
    }
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, outWidth, outHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (scaled == nullptr || SDL_SoftStretchLinear(raw, nullptr, scaled, nullptr) != 0) {
        // The message is taken before the surfaces are freed. SDL_FreeSurface accepts null, so one
        // branch serves both a failed allocation and a failed stretch.
        error = std::string("cannot scale the screenshot: ") + SDL_GetError();
        SDL_FreeSurface(raw);
        SDL_FreeSurface(scaled);
        return nullptr;
    }
    SDL_FreeSurface(raw);
    return scaled;
}

// Leaves `surface` to the caller on success and on failure alike.
bool SdlRenderer::SavePng(SDL_Surface* surface, const std::string& filePath, std::string& error) {
    if (IMG_SavePNG(surface, filePath.c_str()) != 0) {
        error = "cannot write \"" + filePath + "\": " + IMG_GetError();
        return false;
    }
    return true;
}

} // namespace platform
