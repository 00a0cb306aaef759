// DrawList: one frame's draw calls kept as data, so that the next frame can be compared with it and
// only the pixels that can have changed are rastered again.
#pragma once

#include "platform/Backend.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SdlRenderer;

// An area of whole pixels of the 540 x 960 layout; empty when w or h is 0.
struct PixelArea {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    bool Intersects(const PixelArea& other) const;
    bool Contains(const PixelArea& other) const;
    void Include(const PixelArea& other); // grows to hold `other` as well
};

class DrawList {
public:
    enum class Kind { Fill, Texture, Geometry, PushClip, PopClip, Text };
    struct Command {
        Kind kind = Kind::Fill;
        Rect rect;
        Rect uv;
        Color color;
        TextureId texture = 0;
        TextStyle style;
        std::string text;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        // The pixels the command may touch (texts: measured when first needed).
        PixelArea bounds;
        bool measured = false;
        // A later opaque fill paints over every pixel this one draws: it is not rastered.
        bool covered = false;
    };
    // Measures a text as the renderer would lay it out (logical units).
    using Measure = std::function<Vec2(std::string_view text, const TextStyle& style, float wrapWidth)>;

    // Starts a new frame (the slots are reused with their buffers).
    void Clear() {
        _size = 0;
        _coverFound = false;
    }
    void SetClearColor(Color clear) { _clear = clear; }

    void FillRect(const Rect& dst, Color color);
    void DrawTexture(TextureId texture, const Rect& srcUv, const Rect& dst, Color tint);
    void DrawGeometry(TextureId texture, std::span<const Vertex> vertices, std::span<const int> indices);
    void PushClip(const Rect& clip);
    void PopClip();
    void DrawText(std::string_view text, const TextStyle& style, const Rect& dst);

    // What has to be rastered again to turn `shown` (the frame on the surface) into this frame: false
    // when it is the whole frame, else the areas (none: the frame is the same), apart from each other.
    // Replaying within the areas always gives the pixels a whole raster gives.
    // A sprite drawn over the same rectangle with the same tint as before, but from another texture or
    // part of one, takes only the pixels `difference` says the two can differ in (nullopt: not known,
    // the whole rectangle).
    using Difference = std::function<std::optional<PixelArea>(const Command& now, const Command& before)>;
    bool Damage(DrawList& shown, const Measure& measure, std::vector<PixelArea>& areas,
                const Difference& difference = {});

    // Grows each area to hold every triangle command that lies partly in it (for a renderer whose
    // triangles come out otherwise when a clip cuts them: SDL's own).
    void IncludeWholeGeometry(std::vector<PixelArea>& areas, const Measure& measure);

    // Rasters the frame: everything, or only within `area` (every clip command is replayed; the draw
    // calls entirely outside the area are skipped unless `everyCall`, which leaves them to SDL's clip).
    // A draw call whose every pixel a later opaque fill paints over is skipped too (where the renderer
    // tells where its fills paint), unless `everyCall`: the same pixels, with less work. `layoutArea`,
    // when the target's pixels are not the layout's: the calls outside it (in layout pixels, holding
    // all that `area` holds) are skipped, `everyCall` or not. Returns how many calls were skipped as
    // covered.
    std::size_t Replay(SdlRenderer& renderer, const PixelArea* area, const Measure& measure,
                       bool everyCall = false, const PixelArea* layoutArea = nullptr);
    // Off: covered draw calls are rastered too (for tests and benchmarks to compare with).
    void SetSkipCovered(bool skip) { _skipCovered = skip; }

    std::size_t Size() const { return _size; }

private:
    Command& Add(Kind kind);
    const PixelArea& Bounds(Command& command, const Measure& measure);
    static bool Same(const Command& a, const Command& b);
    // Marks the commands a later opaque fill paints over (Command::covered), once a frame.
    void FindCovered(const SdlRenderer& renderer, const Measure& measure);
    static bool SpriteSwapped(const Command& a, const Command& b);
    static bool TakeChangedTriangles(const Command& now, const Command& before,
                                     std::vector<PixelArea>& areas);

    std::vector<Command> _commands; // only the first _size are this frame's
    std::size_t _size = 0;
    Color _clear;
    bool _coverFound = false;
    bool _skipCovered = true;
    std::vector<PixelArea> _drawn; // per command: the pixels it may draw, within its clip (FindCovered)
    std::vector<bool> _opaque;     // per command: an opaque fill whose paint the renderer tells
    std::vector<PixelArea> _clipStack;
    std::vector<PixelArea> _painted;
};

} // namespace platform
