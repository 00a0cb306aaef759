// The render pass and the pointer hit test: one walk over the active objects with their contexts.
#include "engine/Renderable.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

#include <algorithm>

namespace engine {

namespace {

// Drawing, the pointer hit test and the search for a key target share one recursive walk over the
// active objects. WalkAll starts each root from the screen's frame; Walk derives the object's
// frame, hands it to `enter` by reference, visits the children with what `enter` left in it, then
// calls `leave`. HitTest and Render both run EnterRenderables first, so the pointer meets the same
// rectangles and group settings that are drawn. Later visits lie on top, which is why both
// searches keep their last match.
struct Frame {
    RenderContext context;
    Vec2 size; // unscaled size of the object's rectangle (what its children lay out in)
    bool clipped = false;
    Rect clip;
};

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The right and bottom edges are excluded, so a point on the border of two adjoining rectangles,
// such as x = 100 between 0..100 and 100..200, belongs to the second one only.
bool Contains(const Rect& r, Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

// The child's frame from its parent's: the same arithmetic as GameObject::WorldRect, done once per object.
Frame ChildFrame(const GameObject& object, const Frame& parent) {
    // The copy is what hands down alpha, interactable, blocksRaycasts and the clip; rect, scale
    // and size are replaced below.
    Frame frame = parent;
    const RectTransform& t = object.transform;
    const Rect local = t.LocalRect(parent.size);
    const Vec2 pivot = t.PivotInParent(parent.size);
    const Vec2 scale{parent.context.scale.x * t.localScale.x, parent.context.scale.y * t.localScale.y};
    const float pivotX = parent.context.rect.x + pivot.x * parent.context.scale.x;
    const float pivotY = parent.context.rect.y + pivot.y * parent.context.scale.y;
    // With a parent at x = 100 and scale 2, a child 40 wide with its pivot in the middle, 50 into
    // the parent, and localScale 1: pivotX = 100 + 50 * 2 = 200, the left edge is 200 - 40 * 0.5 *
    // 2 = 160 and the width 80.
    frame.context.rect = {pivotX - local.w * t.pivot.x * scale.x, pivotY - local.h * t.pivot.y * scale.y,
                          local.w * scale.x, local.h * scale.y};
    frame.context.scale = scale;
    // Stays unscaled because the children's layout works in this space and context.scale is
    // applied to their result; a scaled size here would apply the scale twice.
    frame.size = {local.w, local.h};
    return frame;
}

Frame ScreenFrame() {
    Frame frame;
    frame.context.rect = {0.0f, 0.0f, platform::LogicalWidth, platform::LogicalHeight};
    frame.size = {platform::LogicalWidth, platform::LogicalHeight};
    return frame;
}

// Visits the active objects in draw order. `enter(object, frame)` is called before the children,
// `leave(frame)` after them.
bool Hidden(const GameObject& object) {
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* renderable = dynamic_cast<const Renderable*>(object.GetComponentAt(i));
        if (renderable != nullptr && !renderable->enabled() && renderable->HidesSubtreeWhenDisabled()) {
            return true;
        }
    }
    return false;
}

template <class Enter, class Leave>
void Walk(GameObject& object, const Frame& parent, Enter& enter, Leave& leave) {
    // Returns before `enter`, so a skipped object gets no `leave` either and the two calls stay
    // paired.
    if (!object.activeInHierarchy() || Hidden(object)) {
        return;
    }
    Frame frame = ChildFrame(object, parent);
    enter(object, frame);
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        Walk(*object.GetChild(i), frame, enter, leave);
    }
    leave(frame);
}

template <class Enter, class Leave>
void WalkAll(const Scene* kept, const std::vector<Scene*>& scenes, Enter& enter, Leave& leave) {
    const Frame screen = ScreenFrame();
    auto walkScene = [&](const Scene& scene) {
        for (std::size_t r = 0; r < scene.rootCount(); ++r) {
            Walk(*scene.GetRoot(r), screen, enter, leave);
        }
    };
    // The kept scene is visited first and therefore lies under the loaded scenes, for drawing as
    // well as for input.
    if (kept != nullptr) {
        walkScene(*kept);
    }
    for (const Scene* scene : scenes) {
        walkScene(*scene);
    }
}

// Lets the object's renderables adjust the context; returns whether any of them clips its children.
bool EnterRenderables(GameObject& object, RenderContext& context) {
    bool clips = false;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        auto* renderable = dynamic_cast<Renderable*>(object.GetComponentAt(i));
        if (renderable == nullptr || !renderable->enabled()) {
            continue;
        }
        // Runs for hit tests as well as for drawing, so one frame can call an Enter hook more than
        // once. Hooks should change the context they are given, as Popup::Enter does, and not
        // count on one call per frame.
        Guard("Renderable::Enter", [&] { renderable->Enter(context); });
        clips = clips || renderable->ClipsChildren();
    }
    return clips;
}

} // namespace

// contextOut is written together with `hit`, and keeps what the caller put there when nothing is
// hit.
Renderable* Engine::HitTest(platform::Vec2 point, RenderContext& contextOut) const {
    Renderable* hit = nullptr;
    auto enter = [&](GameObject& object, Frame& frame) {
        const bool clips = EnterRenderables(object, frame.context);
        const bool inside =
            Contains(frame.context.rect, point) && (!frame.clipped || Contains(frame.clip, point));
        if (inside && frame.context.blocksRaycasts) {
            for (std::size_t i = 0; i < object.componentCount(); ++i) {
                auto* renderable = dynamic_cast<Renderable*>(object.GetComponentAt(i));
                if (renderable != nullptr && renderable->enabled() && renderable->RaycastTarget()) {
                    hit = renderable; // later ones are on top
                    contextOut = frame.context;
                }
            }
        }
        // Comes after the object's own test: its rectangle limits only its children, while the
        // object itself is limited by the clips of its parents.
        if (clips) {
            frame.clip = frame.clipped ? Intersect(frame.clip, frame.context.rect) : frame.context.rect;
            frame.clipped = true;
        }
    };
    auto leave = [](const Frame&) {};
    std::vector<Scene*> scenes = SceneManager::LoadedScenes();
    WalkAll(_keptScene.get(), scenes, enter, leave);
    return hit;
}

// Skips EnterRenderables, so group settings such as blocksRaycasts have no say in who receives a
// key.
Renderable* Engine::UnfocusedKeyTarget() const {
    Renderable* target = nullptr;
    auto enter = [&](GameObject& object, Frame&) {
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            auto* renderable = dynamic_cast<Renderable*>(object.GetComponentAt(i));
            if (renderable != nullptr && renderable->enabled() && renderable->WantsUnfocusedKeys()) {
                target = renderable; // later ones are on top
            }
        }
    };
    auto leave = [](const Frame&) {};
    std::vector<Scene*> scenes = SceneManager::LoadedScenes();
    WalkAll(_keptScene.get(), scenes, enter, leave);
    return target;
}

void Engine::Render() {
    platform::Backend& backend = *_config.backend;
    backend.BeginFrame(_config.clearColor);
    auto enter = [&](GameObject& object, Frame& frame) {
        const bool clips = EnterRenderables(object, frame.context);
        for (std::size_t i = 0; i < object.componentCount(); ++i) {
            auto* renderable = dynamic_cast<Renderable*>(object.GetComponentAt(i));
            if (renderable != nullptr && renderable->enabled()) {
                Guard("Renderable::Draw", [&] { renderable->Draw(backend, frame.context); });
            }
        }
        // Pushed after the object's own Draw calls, so the clip applies to the children and not to
        // the object itself.
        if (clips) {
            backend.PushClip(frame.context.rect);
            frame.clipped = true; // marks that this object pushed a clip (popped in leave)
            frame.clip = frame.context.rect;
        } else {
            // The frame was copied from the parent, so `clipped` may arrive as true. Without this
            // reset, an object that pushed nothing would pop its parent's clip in `leave`, and its
            // later siblings would be drawn unclipped.
            frame.clipped = false;
        }
    };
    auto leave = [&](const Frame& frame) {
        if (frame.clipped) {
            backend.PopClip();
        }
    };
    std::vector<Scene*> scenes = SceneManager::LoadedScenes();
    WalkAll(_keptScene.get(), scenes, enter, leave);
    backend.EndFrame();
}

} // namespace engine
