// Shapes, sprites and text drawn through SDL_Renderer, in logical units mapped by a Letterbox.
#include "platform/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr std::uint64_t StretchSweepEvery = 60;  // frames between sweeps of the stretched copies
constexpr std::uint64_t StretchKeepFrames = 120; // a copy not drawn for this long goes
constexpr std::size_t MaxStretched = 256;
} // namespace

namespace {

constexpr float MaxSvgScale = 4.0f;

SDL_Color ToSdl(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Whole steps, so a window a little larger than the layout does not rasterise everything again.
float SvgFactor(float scale) {
    return std::clamp(std::ceil(scale - 0.01f), 1.0f, MaxSvgScale);
}

// The SVG at `factor` times its own size, which goes to `width` x `height`; nullptr when unreadable.
SDL_Surface* RasterizeSvg(const std::string& path, float factor, int& width, int& height) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (rw == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadSVG_RW(rw);
    if (surface != nullptr) {
        width = surface->w;
        height = surface->h;
    }
    if (surface != nullptr && factor > 1.0f && SDL_RWseek(rw, 0, RW_SEEK_SET) == 0) {
        SDL_Surface* sharp =
            IMG_LoadSizedSVG_RW(rw, static_cast<int>(std::lround(static_cast<float>(width) * factor)),
                                static_cast<int>(std::lround(static_cast<float>(height) * factor)));
        if (sharp != nullptr) {
            SDL_FreeSurface(surface);
            surface = sharp;
        }
    }
    SDL_RWclose(rw);
    return surface;
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const FontFiles& fonts, Report report)
    : _renderer(renderer), _report(std::move(report)),
      _text(std::make_unique<SdlText>(renderer, fonts,
                                      [this](const std::string& message) { ReportOnce(message); })) {}

SdlRenderer::~SdlRenderer() {
    ReleaseStretched(true);
    _text.reset(); // its textures belong to the renderer destroyed below
    for (auto& [id, texture] : _textures) {
        if (texture.texture != nullptr) {
            SDL_DestroyTexture(texture.texture);
        }
    }
    SDL_DestroyRenderer(_renderer);
}

void SdlRenderer::ReportOnce(const std::string& message) {
    if (_reported.insert(message).second && _report) {
        _report(message);
    }
}

void SdlRenderer::BeginFrame(Color clear) {
    _clips.clear();
    _drawWithin = false;
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawColor(_renderer, clear.r, clear.g, clear.b, 255);
    SDL_FRect layout{_box.offsetX, _box.offsetY, LogicalWidth * _box.scale, LogicalHeight * _box.scale};
    SDL_RenderFillRectF(_renderer, &layout);
}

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
    SDL_RenderFillRectF(_renderer, &layout);
}

void SdlRenderer::EndFrame() {
    _text->EndFrame();
    ++_frames;
    if (_frames % StretchSweepEvery == 0 || _stretched.size() > MaxStretched) {
        ReleaseStretched(false);
    }
}

std::size_t SdlRenderer::StretchKeyHash::operator()(const StretchKey& k) const {
    std::size_t h = std::hash<TextureId>()(k.texture);
    for (int v : {k.x, k.y, k.w, k.h, k.width, k.height}) {
        h = h * 1000003U ^ std::hash<int>()(v);
    }
    return h;
}

void SdlRenderer::ReleaseStretched(bool all) {
    std::erase_if(_stretched, [&](auto& entry) {
        if (!all && entry.second.lastUsed + StretchKeepFrames > _frames) {
            return false;
        }
        SDL_DestroyTexture(entry.second.texture);
        return true;
    });
}

SDL_Texture* SdlRenderer::StretchedCopy(TextureId id, SDL_Texture* source, const SDL_Rect& part, int width,
                                        int height) {
    const StretchKey key{id, part.x, part.y, part.w, part.h, width, height};
    if (auto it = _stretched.find(key); it != _stretched.end()) {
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
    SDL_Texture* target = SDL_GetRenderTarget(_renderer);
    SDL_Rect clip;
    const bool clipped = SDL_RenderIsClipEnabled(_renderer) == SDL_TRUE;
    SDL_RenderGetClipRect(_renderer, &clip);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureColorMod(source, &r, &g, &b);
    SDL_GetTextureAlphaMod(source, &a);
    SDL_GetTextureBlendMode(source, &blend);
    bool made = SDL_SetRenderTarget(_renderer, copy) == 0;
    if (made) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        made = SDL_RenderCopy(_renderer, source, &part, nullptr) == 0;
        SDL_SetTextureColorMod(source, r, g, b);
        SDL_SetTextureAlphaMod(source, a);
        SDL_SetTextureBlendMode(source, blend);
    }
    SDL_SetRenderTarget(_renderer, target);
    SDL_RenderSetClipRect(_renderer, clipped ? &clip : nullptr);
    if (!made) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, blend);
    _stretched.emplace(key, Stretched{copy, _frames});
    return copy;
}

void SdlRenderer::Flush() {
    SDL_RenderFlush(_renderer);
}

Vec2 SdlRenderer::MeasureText(std::string_view text, const TextStyle& style, float wrapWidth) {
    return _text->Measure(text, style, wrapWidth, _box.scale);
}

void SdlRenderer::DrawText(std::string_view text, const TextStyle& style, const Rect& dst) {
    if (!ClipIsEmpty()) {
        _text->Draw(text, style, dst, _box);
    }
}

void SdlRenderer::FillRect(const Rect& dst, Color color) {
    if (ClipIsEmpty() || dst.w <= 0 || dst.h <= 0 || color.a == 0) {
        return;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
    Vec2 p = _box.ToPixel({dst.x, dst.y});
    SDL_FRect rect{p.x, p.y, dst.w * _box.scale, dst.h * _box.scale};
    SDL_RenderFillRectF(_renderer, &rect);
}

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
    if (t.texture == nullptr && !Materialize(t)) {
        return;
    }
    auto edge = [](float uv, int size) {
        return std::clamp(static_cast<int>(std::lround(uv * static_cast<float>(size))), 0, size);
    };
    int x0 = edge(srcUv.x, t.pixelWidth), x1 = edge(srcUv.x + srcUv.w, t.pixelWidth);
    int y0 = edge(srcUv.y, t.pixelHeight), y1 = edge(srcUv.y + srcUv.h, t.pixelHeight);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
    Vec2 p = _box.ToPixel({dst.x, dst.y});
    SDL_FRect rect{p.x, p.y, dst.w * _box.scale, dst.h * _box.scale};
    if (_stretchedCopies) {
        const int left = static_cast<int>(std::lround(rect.x)), top = static_cast<int>(std::lround(rect.y));
        const SDL_Rect whole{left, top, static_cast<int>(std::lround(rect.x + rect.w)) - left,
                             static_cast<int>(std::lround(rect.y + rect.h)) - top};
        if (whole.w <= 0 || whole.h <= 0) {
            return;
        }
        SDL_Texture* drawn = t.texture;
        const SDL_Rect* part = &src;
        if (whole.w != src.w || whole.h != src.h) {
            drawn = StretchedCopy(texture, t.texture, src, whole.w, whole.h);
            part = nullptr;
        }
        if (drawn != nullptr) {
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
    _vertexScratch.resize(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        Vec2 p = _box.ToPixel(vertices[i].position);
        _vertexScratch[i] =
            SDL_Vertex{{p.x, p.y}, ToSdl(vertices[i].color), {vertices[i].uv.x, vertices[i].uv.y}};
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

void SdlRenderer::PushClip(const Rect& clip) {
    Vec2 p0 = _box.ToPixel({clip.x, clip.y});
    Vec2 p1 = _box.ToPixel({clip.x + clip.w, clip.y + clip.h});
    Clip c{static_cast<int>(std::floor(p0.x)), static_cast<int>(std::floor(p0.y)), 0, 0};
    c.w = static_cast<int>(std::ceil(p1.x)) - c.x;
    c.h = static_cast<int>(std::ceil(p1.y)) - c.y;
    if (!_clips.empty() || _drawWithin) {
        const Clip& outer = _clips.empty() ? _within : _clips.back();
        int left = std::max(c.x, outer.x), top = std::max(c.y, outer.y);
        int right = std::min(c.x + c.w, outer.x + outer.w), bottom = std::min(c.y + c.h, outer.y + outer.h);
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

SDL_Texture* SdlRenderer::Upload(SDL_Surface* surface) {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    return texture;
}

TextureId SdlRenderer::LoadTexture(const std::string& filePath) {
    if (auto it = _texturesByPath.find(filePath); it != _texturesByPath.end()) {
        return it->second;
    }
    SDL_RWops* rw = SDL_RWFromFile(filePath.c_str(), "rb");
    if (rw == nullptr) {
        _lastLoadError = "cannot open image \"" + filePath + "\": " + SDL_GetError();
        return 0;
    }
    Texture t;
    t.path = filePath;
    t.svg = IMG_isSVG(rw) != 0;
    SDL_Surface* surface = nullptr;
    if (t.svg) {
        SDL_RWclose(rw);
        surface = RasterizeSvg(filePath, _svgFactor, t.width, t.height);
        t.rasterFactor = _svgFactor;
    } else {
        surface = IMG_Load_RW(rw, 1);
        if (surface != nullptr) {
            t.width = surface->w;
            t.height = surface->h;
        }
    }
    if (surface == nullptr) {
        _lastLoadError = "cannot load image \"" + filePath + "\": " + IMG_GetError();
        return 0;
    }
    t.pixelWidth = surface->w;
    t.pixelHeight = surface->h;
    if (_deferUploads) {
        SDL_FreeSurface(surface);
        TextureId id = _nextTexture++;
        _textures.emplace(id, std::move(t));
        _texturesByPath.emplace(filePath, id);
        return id;
    }
    t.texture = Upload(surface);
    SDL_FreeSurface(surface);
    if (t.texture == nullptr) {
        _lastLoadError = "cannot upload image \"" + filePath + "\": " + SDL_GetError();
        return 0;
    }
    TextureId id = _nextTexture++;
    _textures.emplace(id, std::move(t));
    _texturesByPath.emplace(filePath, id);
    return id;
}

bool SdlRenderer::Materialize(Texture& t) {
    SDL_Surface* surface = nullptr;
    if (t.svg) {
        int width = 0, height = 0;
        surface = RasterizeSvg(t.path, _svgFactor, width, height);
        t.rasterFactor = _svgFactor;
    } else {
        surface = IMG_Load(t.path.c_str());
    }
    if (surface == nullptr) {
        ReportOnce("cannot load image \"" + t.path + "\" at its first draw: " + IMG_GetError());
        return false;
    }
    t.texture = Upload(surface);
    t.pixelWidth = surface->w;
    t.pixelHeight = surface->h;
    SDL_FreeSurface(surface);
    if (t.texture == nullptr) {
        ReportOnce("cannot upload image \"" + t.path + "\": " + SDL_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::SetLetterbox(const Letterbox& box) {
    _box = box;
    float factor = SvgFactor(box.scale);
    if (factor <= _svgFactor) {
        return;
    }
    _svgFactor = factor;
    for (auto& [id, t] : _textures) {
        if (t.texture == nullptr) {
            continue; // deferred: rasterised at the current factor when first drawn
        }
        if (!t.svg || t.rasterFactor >= factor) {
            continue;
        }
        int width = 0, height = 0;
        SDL_Surface* surface = RasterizeSvg(t.path, factor, width, height);
        SDL_Texture* sharper = surface != nullptr ? Upload(surface) : nullptr;
        if (sharper == nullptr) {
            ReportOnce("cannot rasterise \"" + t.path + "\" again for the larger window (kept as it was)");
            SDL_FreeSurface(surface);
            continue;
        }
        SDL_DestroyTexture(t.texture);
        t.texture = sharper;
        t.pixelWidth = surface->w;
        t.pixelHeight = surface->h;
        t.rasterFactor = factor;
        SDL_FreeSurface(surface);
    }
}

Vec2 SdlRenderer::TextureSize(TextureId texture) const {
    auto it = _textures.find(texture);
    if (it == _textures.end()) {
        return {};
    }
    return {static_cast<float>(it->second.width), static_cast<float>(it->second.height)};
}

Vec2 SdlRenderer::TexturePixelSize(TextureId texture) const {
    auto it = _textures.find(texture);
    if (it == _textures.end()) {
        return {};
    }
    return {static_cast<float>(it->second.pixelWidth), static_cast<float>(it->second.pixelHeight)};
}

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
        error = std::string("cannot scale the screenshot: ") + SDL_GetError();
        SDL_FreeSurface(raw);
        SDL_FreeSurface(scaled);
        return nullptr;
    }
    SDL_FreeSurface(raw);
    return scaled;
}

bool SdlRenderer::SavePng(SDL_Surface* surface, const std::string& filePath, std::string& error) {
    if (IMG_SavePNG(surface, filePath.c_str()) != 0) {
        error = "cannot write \"" + filePath + "\": " + IMG_GetError();
        return false;
    }
    return true;
}

} // namespace platform
