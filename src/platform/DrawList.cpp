// DrawList: recording, comparing and replaying one frame's draw calls.
#include "platform/DrawList.h"

#include "platform/SdlRenderer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The full 540 x 960 layout in whole pixels: changed areas are cut to it, and FindCovered starts
// from it as the outermost clip.
constexpr PixelArea Whole{0, 0, static_cast<int>(LogicalWidth), static_cast<int>(LogicalHeight)};

// Floats are compared exactly, so even the smallest move counts as a change and the rectangle is
// drawn again.
bool SameRect(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool SameColor(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The whole pixels a rectangle of logical units touches, with `margin` more on every side for the
// renderer's rounding.
PixelArea Cover(float x0, float y0, float x1, float y1, int margin) {
    // Rounding goes outwards, down for left and top, up for right and bottom, so partly touched
    // pixels count. From x 10.2 to 20.5 with margin 1: left is 9, right is 22, the width 13.
    const int left = static_cast<int>(std::floor(x0)) - margin;
    const int top = static_cast<int>(std::floor(y0)) - margin;
    const int right = static_cast<int>(std::ceil(x1)) + margin;
    const int bottom = static_cast<int>(std::ceil(y1)) + margin;
    // A negative extent becomes 0 instead of a negative size. The margin still counts for a
    // rectangle without width: x0 = x1 = 5 with margin 1 gives left 4, right 6, width 2.
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Cuts both edges, not just the origin: x -3 with width 10 becomes x 0 with width 7. An area
// wholly outside ends with a width or height of 0, which callers drop through Empty() or
// Intersects.
PixelArea ClampToLayout(PixelArea area) {
    const int left = std::max(area.x, Whole.x);
    const int top = std::max(area.y, Whole.y);
    const int right = std::min(area.x + area.w, Whole.x + Whole.w);
    const int bottom = std::min(area.y + area.h, Whole.y + Whole.h);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Areas that do not meet give a size of 0 on the axis that parts them: x 0 width 10 against x 20
// width 5 gives left 20, right 10, width 0.
PixelArea Intersection(const PixelArea& a, const PixelArea& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

constexpr std::size_t MaxAreas = 8; // more than this many areas are rastered as their bounding box

// Clip commands draw nothing themselves but change what the commands after them may draw, so the
// passes below treat them apart and Replay never skips them.
bool IsClip(DrawList::Kind kind) {
    return kind == DrawList::Kind::PushClip || kind == DrawList::Kind::PopClip;
}

// The vertices of a command's triangles: by its indices, else three by three; false when they do not
// make whole triangles (SDL then draws nothing).
bool Triangle(const DrawList::Command& command, std::size_t at, const Vertex* (&corners)[3]) {
    for (std::size_t k = 0; k < 3; ++k) {
        // Triangle `at` owns three slots in a row: triangle 2 reads slots 6, 7 and 8, of the
        // indices if there are some, else of the vertices.
        const std::size_t i = 3 * at + k;
        std::size_t vertex = i;
        if (!command.indices.empty()) {
            // The sign is tested before the cast to an unsigned type; an index past the last
            // vertex is caught by the check after it.
            if (i >= command.indices.size() || command.indices[i] < 0) {
                return false;
            }
            vertex = static_cast<std::size_t>(command.indices[i]);
        }
        if (vertex >= command.vertices.size()) {
            return false;
        }
        // The corners point into the command's own vertices, so they hold only until that command
        // is recorded anew.
        corners[k] = &command.vertices[vertex];
    }
    return true;
}

// The division drops a remainder (7 vertices give 2 triangles), which is why TakeChangedTriangles
// refuses counts that are not multiples of three before it relies on this.
std::size_t TriangleCount(const DrawList::Command& command) {
    return (command.indices.empty() ? command.vertices.size() : command.indices.size()) / 3;
}

bool SameVertex(const Vertex& u, const Vertex& v) {
    return u.position.x == v.position.x && u.position.y == v.position.y && u.uv.x == v.uv.x &&
           u.uv.y == v.uv.y && SameColor(u.color, v.color);
}

// The upright box around the three corners, with the same one-pixel margin that Bounds gives a
// whole geometry command.
PixelArea TriangleCover(const Vertex* const (&corners)[3]) {
    float x0 = corners[0]->position.x, x1 = x0, y0 = corners[0]->position.y, y1 = y0;
    for (const Vertex* v : corners) {
        x0 = std::min(x0, v->position.x);
        x1 = std::max(x1, v->position.x);
        y0 = std::min(y0, v->position.y);
        y1 = std::max(y1, v->position.y);
    }
    return Cover(x0, y0, x1, y1, 1);
}

} // namespace

// Triangles are drawn whole on a layer and copied from it (SdlRenderer::SetStretchedCopies), each over
// the ones before it, so a pixel can change only within a triangle that changed: a radial fill that
// grows takes the triangles at its moving edge, not its whole square. False when the indices do not
// make whole triangles.
bool DrawList::TakeChangedTriangles(const Command& now, const Command& before,
                                    std::vector<PixelArea>& areas) {
    // Both frames' commands must pass. Returning false makes Damage fall back to the full bounds
    // of the two commands.
    if ((now.indices.empty() ? now.vertices.size() : now.indices.size()) % 3 != 0 ||
        (before.indices.empty() ? before.vertices.size() : before.indices.size()) % 3 != 0) {
        return false;
    }
    const std::size_t n = TriangleCount(now), m = TriangleCount(before);
    PixelArea changed;
    // Runs to the longer list, so triangles found in one frame only count as changed. With 12 now
    // and 10 before, ten pairs are compared and the last two add their own boxes.
    for (std::size_t i = 0; i < std::max(n, m); ++i) {
        const Vertex* a[3] = {};
        const Vertex* b[3] = {};
        const bool inNow = i < n, inBefore = i < m;
        if ((inNow && !Triangle(now, i, a)) || (inBefore && !Triangle(before, i, b))) {
            return false;
        }
        // Corners are compared by value and in order, not by index number: other indices that lead
        // to equal vertices are no change, while the same triangle listed from another corner is
        // one.
        if (inNow && inBefore && SameVertex(*a[0], *b[0]) && SameVertex(*a[1], *b[1]) &&
            SameVertex(*a[2], *b[2])) {
            continue;
        }
        // A changed triangle counts twice: where it is now, and where it was, since its old pixels
        // must be painted over too.
        if (inNow) {
            changed.Include(TriangleCover(a));
        }
        if (inBefore) {
            changed.Include(TriangleCover(b));
        }
    }
    // At most one area is added per command, and only at the end, so a false return above leaves
    // `areas` untouched.
    changed = ClampToLayout(changed);
    if (!changed.Empty()) {
        areas.push_back(changed);
    }
    return true;
}

// Right and bottom edges are exclusive, so neighbours do not intersect: x 0 width 10 and x 10
// width 5 fail at 10 < 10.
bool PixelArea::Intersects(const PixelArea& other) const {
    return !Empty() && !other.Empty() && x < other.x + other.w && other.x < x + w && y < other.y + other.h &&
           other.y < y + h;
}

// An empty area lies within any other, even an empty one. Callers for whom that matters must test
// for empty first, as FindCovered does.
bool PixelArea::Contains(const PixelArea& other) const {
    return other.Empty() || (!Empty() && other.x >= x && other.y >= y && other.x + other.w <= x + w &&
                             other.y + other.h <= y + h);
}

// Grows this area to the bounding box of both, which may take in pixels that belonged to neither.
void PixelArea::Include(const PixelArea& other) {
    if (other.Empty()) {
        return;
    }
    // An empty area must not lend its origin to the box: without this, one at 0,0 that includes
    // 100,100 sized 10 x 10 would become 110 x 110.
    if (Empty()) {
        *this = other;
        return;
    }
    const int left = std::min(x, other.x);
    const int top = std::min(y, other.y);
    const int right = std::max(x + w, other.x + other.w);
    const int bottom = std::max(y + h, other.y + other.h);
    *this = {left, top, right - left, bottom - top};
}

// Hands out the next slot, reusing those of earlier recordings: only the first _size entries of
// _commands belong to the current frame. Every field is reset because Same compares most of them
// whatever the kind, so a leftover value would look like a change.
DrawList::Command& DrawList::Add(Kind kind) {
    if (_size == _commands.size()) {
        _commands.emplace_back();
    }
    Command& command = _commands[_size++];
    command.kind = kind;
    command.rect = {};
    command.uv = {};
    command.color = {};
    command.style = {};
    command.texture = 0;
    // Clearing keeps the memory the string and vectors already own, so recording a similar frame
    // again needs few allocations.
    command.text.clear();
    command.vertices.clear();
    command.indices.clear();
    // Bounds worked out for the slot's former command must not be taken for the new one's.
    command.measured = false;
    command.bounds = {};
    return command;
}

void DrawList::FillRect(const Rect& dst, Color color) {
    Command& command = Add(Kind::Fill);
    command.rect = dst;
    command.color = color;
}

void DrawList::DrawTexture(TextureId texture, const Rect& srcUv, const Rect& dst, Color tint) {
    Command& command = Add(Kind::Texture);
    command.texture = texture;
    command.uv = srcUv;
    command.rect = dst;
    command.color = tint;
}

// The spans are copied, so the caller may reuse or free its arrays as soon as the call returns.
void DrawList::DrawGeometry(TextureId texture, std::span<const Vertex> vertices,
                            std::span<const int> indices) {
    Command& command = Add(Kind::Geometry);
    command.texture = texture;
    command.vertices.assign(vertices.begin(), vertices.end());
    command.indices.assign(indices.begin(), indices.end());
}

void DrawList::PushClip(const Rect& clip) {
    Add(Kind::PushClip).rect = clip;
}

void DrawList::PopClip() {
    Add(Kind::PopClip);
}

// Only the text and its layout inputs are stored; measuring waits until Bounds is asked for, and
// is avoided when Damage finds the same text in the shown frame.
void DrawList::DrawText(std::string_view text, const TextStyle& style, const Rect& dst) {
    Command& command = Add(Kind::Text);
    command.text.assign(text);
    command.style = style;
    command.rect = dst;
}

// Compares what a command draws and leaves out the derived fields (bounds, measured, covered).
// Fields a kind does not use are equal because Add resets them.
bool DrawList::Same(const Command& a, const Command& b) {
    if (a.kind != b.kind || a.texture != b.texture || !SameRect(a.rect, b.rect) || !SameRect(a.uv, b.uv) ||
        !SameColor(a.color, b.color) || a.text != b.text || a.indices != b.indices ||
        a.vertices.size() != b.vertices.size()) {
        return false;
    }
    if (a.kind == Kind::Text && (a.style.size != b.style.size || a.style.bold != b.style.bold ||
                                 !SameColor(a.style.color, b.style.color) || a.style.align != b.style.align ||
                                 a.style.wrap != b.style.wrap)) {
        return false;
    }
    // The vertex counts were found equal above, so the index is in range for both.
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        const Vertex& u = a.vertices[i];
        const Vertex& v = b.vertices[i];
        if (u.position.x != v.position.x || u.position.y != v.position.y || u.uv.x != v.uv.x ||
            u.uv.y != v.uv.y || !SameColor(u.color, v.color)) {
            return false;
        }
    }
    return true;
}

// The same rectangle drawn with the same tint from another texture, or another part of one.
bool DrawList::SpriteSwapped(const Command& a, const Command& b) {
    // Texture 0 is left out because such a command is a plain fill, not a picture.
    return a.kind == Kind::Texture && b.kind == Kind::Texture && a.texture != 0 && b.texture != 0 &&
           SameRect(a.rect, b.rect) && SameColor(a.color, b.color);
}

// Works out the bounds once and keeps them in the command until Add resets it. They are cut
// neither to the layout nor to a clip; callers do that.
const PixelArea& DrawList::Bounds(Command& command, const Measure& measure) {
    if (command.measured) {
        return command.bounds;
    }
    const Rect& r = command.rect;
    switch (command.kind) {
    case Kind::Fill:
    case Kind::Texture:
        command.bounds = Cover(r.x, r.y, r.x + r.w, r.y + r.h, 1);
        break;
    case Kind::Geometry: {
        if (command.vertices.empty()) {
            command.bounds = {};
            break;
        }
        float x0 = command.vertices[0].position.x, x1 = x0;
        float y0 = command.vertices[0].position.y, y1 = y0;
        for (const Vertex& v : command.vertices) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        command.bounds = Cover(x0, y0, x1, y1, 1);
        break;
    }
    case Kind::Text: {
        // Laid out as the renderer does: aligned across the rectangle, centred on it vertically, and
        // free to run past it.
        const Vec2 size = measure(command.text, command.style, command.style.wrap ? r.w : 0.0f);
        // Text wider than its rectangle starts left of it when centred: with x 100, width 200 and
        // text 260 wide, x is 100 + (200 - 260) / 2 = 70, and the text ends at 330.
        float x = r.x;
        if (command.style.align == TextAlign::Center) {
            x += (r.w - size.x) / 2.0f;
        } else if (command.style.align == TextAlign::Right) {
            x += r.w - size.x;
        }
        const float y = r.y + (r.h - size.y) / 2.0f;
        command.bounds = Cover(x, y, x + size.x, y + size.y, 2);
        // The rectangle itself is joined in, so the bounds hold it even where the text is smaller.
        command.bounds.Include(Cover(r.x, r.y, r.x + r.w, r.y + r.h, 1));
        break;
    }
    case Kind::PushClip:
    case Kind::PopClip:
        command.bounds = {};
        break;
    }
    command.measured = true;
    return command.bounds;
}

// Fills `areas` with the places where this frame differs from `shown`. True with no areas means
// nothing visible changed. False means the whole frame must be rastered, and `areas` may then hold
// a partial list that must not be used. `shown` is not const because Bounds stores its result in
// the commands.
bool DrawList::Damage(DrawList& shown, const Measure& measure, std::vector<PixelArea>& areas,
                      const Difference& difference) {
    areas.clear();
    // The clear colour shows wherever nothing is drawn, so no smaller area would do.
    if (!SameColor(_clear, shown._clear)) {
        return false;
    }
    auto take = [&](Command& command) {
        if (IsClip(command.kind)) {
            return false; // what a clip holds changes with it: the whole frame is rastered
        }
        const PixelArea bounds = ClampToLayout(Bounds(command, measure));
        if (!bounds.Empty()) {
            areas.push_back(bounds);
        }
        return true;
    };
    auto keep = [](Command& now, const Command& before) {
        if (before.measured && now.kind == Kind::Text) {
            now.bounds = before.bounds; // the same text in the same place: no need to measure it again
            now.measured = true;
        }
    };
    const std::size_t n = _size;
    const std::size_t m = shown._size;
    // With equal counts, commands are paired by position. A changed pair adds both its old and its
    // new place, so a moved sprite is erased as well as drawn.
    if (n == m) {
        for (std::size_t i = 0; i < n; ++i) {
            Command& now = _commands[i];
            Command& before = shown._commands[i];
            if (Same(now, before)) {
                keep(now, before);
            } else if (std::optional<PixelArea> changed = difference && SpriteSwapped(now, before)
                                                              ? difference(now, before)
                                                              : std::nullopt) {
                // The callback's answer stands in for the bounds of both commands. Had it returned
                // nullopt, the pair would have gone on to the general cases below.
                const PixelArea area = ClampToLayout(*changed);
                if (!area.Empty()) {
                    areas.push_back(area);
                }
            } else if (now.kind == Kind::Geometry && before.kind == Kind::Geometry &&
                       now.texture == before.texture) {
                // The full bounds are taken only when the triangles could not be compared.
                if (!TakeChangedTriangles(now, before, areas) && (!take(now) || !take(before))) {
                    return false;
                }
            } else if (!take(now) || !take(before)) {
                return false;
            }
        }
    } else {
        // Commands came or went: what lies between the common start and the common end changed.
        std::size_t prefix = 0;
        // Example: shown A B C D, now A X B C D. The prefix is 1 (A) and the suffix 3 (B C D), so
        // only X is taken.
        while (prefix < n && prefix < m && Same(_commands[prefix], shown._commands[prefix])) {
            keep(_commands[prefix], shown._commands[prefix]);
            ++prefix;
        }
        std::size_t suffix = 0;
        // Both limits keep the suffix from counting commands the prefix already holds. Shown A A,
        // now A A A: the prefix is 2, the suffix must stay 0, and the third A is taken as new.
        while (suffix < n - prefix && suffix < m - prefix &&
               Same(_commands[n - 1 - suffix], shown._commands[m - 1 - suffix])) {
            keep(_commands[n - 1 - suffix], shown._commands[m - 1 - suffix]);
            ++suffix;
        }
        for (std::size_t i = prefix; i < n - suffix; ++i) {
            if (!take(_commands[i])) {
                return false;
            }
        }
        for (std::size_t i = prefix; i < m - suffix; ++i) {
            if (!take(shown._commands[i])) {
                return false;
            }
        }
    }
    // Areas that meet become one; many become their bounding box.
    for (bool merged = true; merged;) {
        // Another pass is needed after a merge, because the grown box may now meet an area it was
        // already compared with. Each merge removes one area, so the loop ends.
        merged = false;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            for (std::size_t j = i + 1; j < areas.size();) {
                if (areas[i].Intersects(areas[j])) {
                    areas[i].Include(areas[j]);
                    // `j` stays where it is, since erasing moves the next area into its place.
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
    if (areas.size() > MaxAreas) {
        for (std::size_t i = 1; i < areas.size(); ++i) {
            areas[0].Include(areas[i]);
        }
        areas.resize(1);
    }
    return true;
}

// Grows each area until every geometry command it touches lies wholly inside it. Growing can reach
// further geometry, hence the repeated scan; it ends because the bounds are cut to the layout.
// Areas grow separately and may overlap afterwards.
void DrawList::IncludeWholeGeometry(std::vector<PixelArea>& areas, const Measure& measure) {
    for (PixelArea& area : areas) {
        for (bool grown = true; grown;) {
            grown = false;
            for (std::size_t i = 0; i < _size; ++i) {
                if (_commands[i].kind != Kind::Geometry) {
                    continue;
                }
                const PixelArea bounds = ClampToLayout(Bounds(_commands[i], measure));
                if (bounds.Intersects(area) && !area.Contains(bounds)) {
                    area.Include(bounds);
                    grown = true;
                }
            }
        }
    }
}

// Marks commands that later opaque fills hide completely, so that Replay can skip them. A forward
// pass finds where each command may draw under its clips; a backward pass compares that with the
// fills that come after it.
void DrawList::FindCovered(const SdlRenderer& renderer, const Measure& measure) {
    _coverFound = true;
    for (std::size_t i = 0; i < _size; ++i) {
        _commands[i].covered = false;
    }
    // What each command may draw: its bounds within the clip it is drawn under, in layout pixels. The
    // renderer cuts every clip to the area a partial raster is made within, and what lies within a fill's
    // paint lies within it inside that area too: what is covered in the whole frame is in any part of it.
    _drawn.resize(_size);
    _opaque.assign(_size, false);
    _clipStack.clear();
    _clipStack.push_back(Whole);
    for (std::size_t i = 0; i < _size; ++i) {
        Command& command = _commands[i];
        const PixelArea clip = _clipStack.back();
        if (command.kind == Kind::PushClip) {
            const std::optional<PixelArea> kept = renderer.ClipArea(command.rect);
            if (!kept) {
                return; // the renderer does not say where its clips and fills lie: nothing is skipped
            }
            // Each entry is already cut by the ones beneath it, so the top of the stack alone is
            // the clip in force.
            _clipStack.push_back(Intersection(*kept, clip));
            continue;
        }
        if (command.kind == Kind::PopClip) {
            // The layout itself stays at the bottom, so a surplus PopClip cannot empty the stack
            // that back() reads.
            if (_clipStack.size() > 1) {
                _clipStack.pop_back();
            }
            continue;
        }
        const bool fill =
            command.kind == Kind::Fill || (command.kind == Kind::Texture && command.texture == 0);
        if (fill) {
            // Where the renderer tells, exactly where it paints; else nowhere known (never covered).
            const std::optional<PixelArea> painted =
                command.color.a > 0 ? renderer.FillArea(command.rect) : std::nullopt;
            // A fill uses the exact painted area, not Bounds with its margin: claiming one pixel
            // too many would hide something that still shows.
            _drawn[i] = painted ? Intersection(*painted, clip) : PixelArea{};
            _opaque[i] = painted.has_value() && command.color.a == 255;
        } else {
            // Here the margin is harmless: an area that is too large can only keep a command from
            // counting as covered.
            _drawn[i] = Intersection(Bounds(command, measure), clip);
        }
    }
    // From the last command back: the areas later opaque fills paint (the largest few), and whether one
    // of them holds all that a command may draw.
    constexpr std::size_t MaxPainted = 8;
    _painted.clear();
    // The index is unsigned, so it is tested before it is lowered and the loop still reaches
    // command 0. Going backwards means _painted holds only fills drawn after the current command.
    for (std::size_t i = _size; i-- > 0;) {
        Command& command = _commands[i];
        if (IsClip(command.kind)) {
            continue;
        }
        const bool opaqueFill = _opaque[i];
        const PixelArea& drawn = _drawn[i];
        // One fill must hold the whole area; two that hide it only together do not count. The
        // empty test comes first because Contains accepts empty areas.
        command.covered =
            !drawn.Empty() && std::any_of(_painted.begin(), _painted.end(),
                                          [&](const PixelArea& p) { return p.Contains(drawn); });
        // A covered fill is not added, as an area already in the list contains it.
        if (opaqueFill && !command.covered && !drawn.Empty()) {
            if (_painted.size() < MaxPainted) {
                _painted.push_back(drawn);
            } else {
                auto smallest = std::min_element(
                    _painted.begin(), _painted.end(), [](const PixelArea& a, const PixelArea& b) {
                        return static_cast<long>(a.w) * a.h < static_cast<long>(b.w) * b.h;
                    });
                // With the list full, only a larger fill gets in: if the smallest is 100 x 50 =
                // 5000, one of 80 x 80 = 6400 takes its place.
                if (static_cast<long>(smallest->w) * smallest->h < static_cast<long>(drawn.w) * drawn.h) {
                    *smallest = drawn;
                }
            }
        }
    }
}

// Sends the recorded calls to the renderer in order and returns how many were skipped as covered;
// those outside an area are not counted. `everyCall` turns off the covered and `area` tests, but
// `layoutArea` still applies.
std::size_t DrawList::Replay(SdlRenderer& renderer, const PixelArea* area, const Measure& measure,
                             bool everyCall, const PixelArea* layoutArea) {
    const bool skipCovered = _skipCovered && !everyCall;
    // The marks are worked out on first need and reused by later replays while _coverFound stays
    // set.
    if (skipCovered && !_coverFound) {
        FindCovered(renderer, measure);
    }
    std::size_t skipped = 0;
    if (area != nullptr) {
        renderer.BeginFrameWithin(_clear, area->x, area->y, area->w, area->h);
    } else {
        renderer.BeginFrame(_clear);
    }
    for (std::size_t i = 0; i < _size; ++i) {
        Command& command = _commands[i];
        // Clips pass all three tests, so every recorded push and pop reaches the renderer and the
        // pairs stay matched.
        if (!IsClip(command.kind) && skipCovered && command.covered) {
            ++skipped;
            continue;
        }
        if (area != nullptr && !everyCall && !IsClip(command.kind) &&
            !Bounds(command, measure).Intersects(*area)) {
            continue;
        }
        if (layoutArea != nullptr && !IsClip(command.kind) &&
            !Bounds(command, measure).Intersects(*layoutArea)) {
            continue;
        }
        switch (command.kind) {
        case Kind::Fill:
            renderer.FillRect(command.rect, command.color);
            break;
        case Kind::Texture:
            renderer.DrawTexture(command.texture, command.uv, command.rect, command.color);
            break;
        case Kind::Geometry:
            renderer.DrawGeometry(command.texture, command.vertices, command.indices);
            break;
        case Kind::PushClip:
            renderer.PushClip(command.rect);
            break;
        case Kind::PopClip:
            renderer.PopClip();
            break;
        case Kind::Text:
            renderer.DrawText(command.text, command.style, command.rect);
            break;
        }
    }
    return skipped;
}

} // namespace platform
