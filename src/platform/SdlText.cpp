// Text for the SDL renderer: DejaVu faces by pixel size (shared by the process), rendered lines cached as
// textures.
#include "platform/SdlText.h"

#include "platform/SharedFont.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace platform {

namespace {

// Turns strings into textures and places them on the output. Measure and Draw convert logical
// sizes to pixels with PixelSize, and what needs pixels goes through RenderText, which takes a
// face from FontFor and keeps the result in _texts. Texts and fonts are stamped with _frame when
// used, and EndFrame advances that counter and periodically lets ReleaseUnused drop stale entries,
// so it has to run once per frame for the ages to mean frames. Font bytes and faces are shared
// beyond one object, so calls into SDL_ttf are made under the face's lock.
constexpr std::size_t MaxCachedTexts = 1024; // above this, texts not drawn this frame are dropped at once
constexpr std::uint64_t SweepEvery = 60;     // frames between cache sweeps
constexpr std::uint64_t KeepUnused = 300;    // frames a text or font may go unused before it is released
constexpr int MaxFontPixels = 512;           // a runaway size must not allocate a giant glyph cache

// Opening at the end makes tellg give the size; an empty file and a failed tellg (-1) both count
// as failure, and so does a short read.
bool ReadFile(const std::string& path, std::vector<char>& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    auto size = static_cast<std::streamoff>(in.tellg());
    if (size <= 0) {
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(out.data(), size));
}

// The font files, read once for every backend of the process (a load run holds hundreds) and freed
// with the last one.
std::shared_ptr<const std::vector<char>> SharedFile(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<const std::vector<char>>> files;
    // Held during the read too, so two threads asking for the same path load it once. One buffer
    // per path also matters to SharedFont::Open, which recognises a file by the address of its
    // bytes.
    std::lock_guard lock(mutex);
    // Indexing leaves an empty entry for a new path. If the read then fails the entry stays empty,
    // so a later call tries the file again.
    if (auto held = files[path].lock()) {
        return held;
    }
    auto data = std::make_shared<std::vector<char>>();
    if (!ReadFile(path, *data)) {
        return nullptr;
    }
    files[path] = data;
    return data;
}

// Keeps reports short: 40 bytes pass unchanged, 41 become the first 40 plus "...".
std::string Excerpt(std::string_view text) {
    constexpr std::size_t Max = 40;
    return text.size() <= Max ? std::string(text) : std::string(text.substr(0, Max)) + "...";
}

int WrappedAlign(TextAlign align) {
    switch (align) {
    case TextAlign::Center:
        return TTF_WRAPPED_ALIGN_CENTER;
    case TextAlign::Right:
        return TTF_WRAPPED_ALIGN_RIGHT;
    case TextAlign::Left:
        break;
    }
    return TTF_WRAPPED_ALIGN_LEFT;
}

} // namespace

// Covers the same fields as TextKey's equality, so equal keys hash alike. Each step depends on the
// hash so far, so the order of the fields counts.
std::size_t SdlText::TextKeyHash::operator()(const TextKey& key) const {
    std::size_t h = std::hash<std::string>{}(key.text);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(static_cast<std::size_t>(key.pixelSize));
    mix(static_cast<std::size_t>(key.wrapPixels));
    mix(key.bold ? 1u : 0u);
    mix(static_cast<std::size_t>(key.align));
    return h;
}

SdlText::SdlText(SDL_Renderer* renderer, const FontFiles& fonts, Report report)
    : _renderer(renderer), _report(std::move(report)) {
    _regularFontData = SharedFile(fonts.regular);
    _boldFontData = SharedFile(fonts.bold);
    if (!_regularFontData) {
        _report("font not found or empty: " + fonts.regular + " (text will not be drawn)");
    }
    if (!_boldFontData) {
        _report("font not found or empty: " + fonts.bold + " (bold text uses the regular face)");
    }
}

// The textures belong to the renderer, so this must run before the renderer is destroyed. Faces
// and file bytes are let go by their shared pointers.
SdlText::~SdlText() {
    for (auto& [key, text] : _texts) {
        SDL_DestroyTexture(text.texture);
    }
}

void SdlText::EndFrame() {
    ++_frame;
    // The second test keeps the unsigned subtraction from wrapping. The first sweep comes at frame
    // 360 and drops what was last used before frame 60; an entry last used at frame 61 waits for
    // the sweep at 420.
    if (_frame % SweepEvery == 0 && _frame > KeepUnused) {
        ReleaseUnused(_frame - KeepUnused);
    }
}

void SdlText::ReleaseUnused(std::uint64_t olderThan) {
    std::erase_if(_texts, [olderThan](auto& entry) {
        if (entry.second.lastUsed >= olderThan) {
            return false;
        }
        // CachedText holds a bare pointer, so the texture is destroyed here, before its entry
        // goes.
        SDL_DestroyTexture(entry.second.texture);
        return true;
    });
    // A face goes with the last backend that leaves it.
    std::erase_if(_fonts, [olderThan](const auto& entry) { return entry.second.lastUsed < olderThan; });
}

// Rounds to whole pixels: 24 at scale 1.5 gives 36, 0.5 gives 1, 0.4 gives 0, and 600 is cut to
// 512.
int SdlText::PixelSize(float logicalSize, float scale) {
    float pixels = logicalSize * scale;
    if (!(pixels >= 0.5f)) { // also rejects NaN
        return 0;
    }
    return std::min(MaxFontPixels, static_cast<int>(std::lround(pixels)));
}

SharedFont* SdlText::FontFor(bool bold, int pixelSize) {
    bool useBold = bold && _boldFontData;
    const std::shared_ptr<const std::vector<char>>& file = useBold ? _boldFontData : _regularFontData;
    if (!file) {
        return nullptr;
    }
    // Keyed by the face really used, so bold text without a bold file shares the regular entry
    // instead of adding a second one.
    auto key = std::make_pair(useBold, pixelSize);
    auto it = _fonts.find(key);
    if (it == _fonts.end()) {
        std::string error;
        std::shared_ptr<SharedFont> face = SharedFont::Open(file, pixelSize, error);
        if (!face) {
            _report("cannot open the " + std::string(useBold ? "bold" : "regular") + " font at " +
                    std::to_string(pixelSize) + " px: " + error);
            return nullptr;
        }
        it = _fonts.emplace(key, Font{std::move(face), _frame}).first;
    }
    it->second.lastUsed = _frame;
    return it->second.face.get();
}

// The returned pointer stays valid until ReleaseUnused drops the entry, as growth of an
// unordered_map does not move its elements. Use it before the next call that may sweep.
const SdlText::CachedText* SdlText::RenderText(std::string_view text, int pixelSize, bool bold,
                                               int wrapPixels, TextAlign align) {
    TextKey key{std::string(text), pixelSize, wrapPixels, bold, align};
    if (auto it = _texts.find(key); it != _texts.end()) {
        it->second.lastUsed = _frame;
        return &it->second;
    }
    SharedFont* face = FontFor(bold, pixelSize);
    if (face == nullptr) {
        return nullptr;
    }
    // Rendered white once; colour and alpha are applied per draw, so a fading label reuses its texture.
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    std::string failure;
    {
        auto use = face->Lock();
        TTF_Font* font = face->font();
        if (wrapPixels > 0 || key.text.find('\n') != std::string::npos) {
            // The alignment is stored in the shared face, so it is set before each wrapped render,
            // under the same lock. A wrap width of 0 breaks lines at '\n' only.
            TTF_SetFontWrappedAlign(font, WrappedAlign(align));
            surface = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), white,
                                                     static_cast<Uint32>(wrapPixels));
        } else {
            surface = TTF_RenderUTF8_Blended(font, key.text.c_str(), white);
        }
        if (surface == nullptr) {
            // Copied right after the failing call, before another SDL call can replace the
            // message.
            failure = TTF_GetError();
        }
    }
    if (surface == nullptr) {
        _report("cannot render text \"" + Excerpt(text) + "\": " + failure);
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(_renderer, surface);
    int width = surface->w, height = surface->h;
    SDL_FreeSurface(surface);
    if (texture == nullptr) {
        _report("cannot upload text \"" + Excerpt(text) + "\": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (_texts.size() >= MaxCachedTexts) {
        // Keeps entries stamped with the current frame, including the face FontFor just returned.
        // If all 1024 texts were used this frame, none goes and the cache grows past the limit.
        ReleaseUnused(_frame);
    }
    return &_texts.emplace(std::move(key), CachedText{texture, width, height, _frame}).first->second;
}

Vec2 SdlText::Measure(std::string_view text, const TextStyle& style, float wrapWidth, float scale) {
    int pixelSize = PixelSize(style.size, scale);
    if (pixelSize == 0) {
        return {};
    }
    SharedFont* face = FontFor(style.bold, pixelSize);
    if (face == nullptr) {
        return {};
    }
    // An empty text still has the height of one line, so a layout does not collapse around it.
    if (text.empty()) {
        auto use = face->Lock();
        return {0.0f, static_cast<float>(TTF_FontHeight(face->font())) / scale};
    }
    // At least 1, because 0 means no wrapping: a width of 0.3 pixels would otherwise round to 0
    // and turn wrapping off.
    int wrapPixels = wrapWidth > 0.0f ? std::max(1, static_cast<int>(std::lround(wrapWidth * scale))) : 0;
    // A single line is sized from the font alone, without making a texture. Wrapped or multi-line
    // text is rendered for its size, and a Draw with the same key then reuses that texture.
    if (wrapPixels == 0 && text.find('\n') == std::string_view::npos) {
        int w = 0, h = 0;
        // SDL_ttf needs a terminated string, which a string_view does not promise.
        std::string copy(text);
        std::string failure;
        bool measured = false;
        {
            auto use = face->Lock();
            measured = TTF_SizeUTF8(face->font(), copy.c_str(), &w, &h) == 0;
            if (!measured) {
                failure = TTF_GetError();
            }
        }
        if (!measured) {
            _report("cannot measure text \"" + Excerpt(text) + "\": " + failure);
            return {};
        }
        return {static_cast<float>(w) / scale, static_cast<float>(h) / scale};
    }
    const CachedText* rendered = RenderText(text, pixelSize, style.bold, wrapPixels, style.align);
    if (rendered == nullptr) {
        return {};
    }
    return {static_cast<float>(rendered->width) / scale, static_cast<float>(rendered->height) / scale};
}

void SdlText::Draw(std::string_view text, const TextStyle& style, const Rect& dst, const Letterbox& box) {
    if (text.empty() || style.color.a == 0) {
        return;
    }
    int pixelSize = PixelSize(style.size, box.scale);
    if (pixelSize == 0) {
        return;
    }
    int wrapPixels = style.wrap ? std::max(1, static_cast<int>(std::lround(dst.w * box.scale))) : 0;
    const CachedText* rendered = RenderText(text, pixelSize, style.bold, wrapPixels, style.align);
    if (rendered == nullptr) {
        return;
    }
    Vec2 origin = box.ToPixel({dst.x, dst.y});
    float width = static_cast<float>(rendered->width), height = static_cast<float>(rendered->height);
    float x = origin.x;
    if (style.align == TextAlign::Center) {
        // Places the whole block; lines within it were aligned when rendered. With a 200 pixel box
        // and 150 pixel text the offset is 25, and wider text overhangs both sides equally.
        x += (dst.w * box.scale - width) / 2.0f;
    } else if (style.align == TextAlign::Right) {
        x += dst.w * box.scale - width;
    }
    float y = origin.y + (dst.h * box.scale - height) / 2.0f;
    // Whole pixels keep the glyphs exactly as rasterised.
    SDL_Rect rect{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), rendered->width,
                  rendered->height};
    // The texture keeps its last colour and alpha, and labels of different colours may share it,
    // so both are set before each copy.
    SDL_SetTextureColorMod(rendered->texture, style.color.r, style.color.g, style.color.b);
    SDL_SetTextureAlphaMod(rendered->texture, style.color.a);
    if (SDL_RenderCopy(_renderer, rendered->texture, nullptr, &rect) != 0) {
        _report(std::string("cannot draw text: ") + SDL_GetError());
    }
}

} // namespace platform
