// The render pass: hierarchy order, what renderables hand down to their subtree, clips, hidden subtrees.
#include "engine/Renderable.h"

#include "RecordingBackend.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <gtest/gtest.h>

using engine::GameObject;

namespace {
// Records clips in the same list as the drawings, so their nesting is visible.
class ClipRecordingBackend : public RecordingBackend {
public:
    void PushClip(const platform::Rect& clip) override {
        draws.push_back(Draw{"push", clip, {}, {}, 0, {}, {}, {}});
    }
    void PopClip() override { draws.push_back(Draw{"pop", {}, {}, {}, 0, {}, {}, {}}); }
};

// Fills its rectangle, with the inherited alpha in the colour's alpha; names itself in the text field.
class Box : public engine::Renderable {
public:
    explicit Box(std::string name) : _name(std::move(name)) {}
    void Draw(platform::Backend& backend, const engine::RenderContext& context) override {
        backend.FillRect(context.rect, {0, 0, 0, static_cast<std::uint8_t>(255.0f * context.alpha)});
        backend.DrawText(_name, {}, context.rect);
    }

private:
    std::string _name;
};

// Halves the alpha of its subtree and clips it.
class HalfGroup : public engine::Renderable {
public:
    void Enter(engine::RenderContext& context) override { context.alpha *= 0.5f; }
    bool ClipsChildren() const override { return true; }
};
} // namespace

TEST(RenderPass, DrawsInHierarchyOrderWithInheritedAlphaClipsAndHiddenCanvases) {
    ClipRecordingBackend backend;
    engine::EngineConfig config;
    config.backend = &backend;
    config.fixedStep = 0.1;
    engine::Engine engine(config);

    GameObject* back = GameObject::Create("Back");
    back->transform.Stretch();
    back->AddComponent<Box>("back");
    GameObject* panel = back->AddChild("Panel");
    panel->transform.Place({0, 0}, {10, 20}, {200, 100});
    panel->AddComponent<HalfGroup>();
    panel->AddChild("Inner")->AddComponent<Box>("inner");
    panel->AddChild("Off")->AddComponent<Box>("off")->SetEnabled(false); // disabled: not drawn
    GameObject* front = GameObject::Create("Front");
    front->AddComponent<Box>("front");
    auto* canvas = front->AddComponent<engine::Canvas>();

    auto sequence = [&] {
        std::vector<std::string> out;
        for (const auto& draw : backend.draws) {
            if (draw.kind == "text") {
                out.push_back(draw.text);
            } else if (draw.kind == "rect") {
                out.push_back("alpha " + std::to_string(draw.color.a));
            } else {
                out.push_back(draw.kind);
            }
        }
        return out;
    };
    engine.RunFrame();
    EXPECT_EQ(sequence(), (std::vector<std::string>{"alpha 255", "back", "push", "alpha 127", "inner", "pop",
                                                    "alpha 255", "front"}));
    EXPECT_FLOAT_EQ(backend.draws[2].dst.x, 10.0f) << "the clip is the group's rectangle";
    EXPECT_FLOAT_EQ(backend.draws[2].dst.w, 200.0f);

    canvas->SetEnabled(false);
    panel->SetActive(false);
    engine.RunFrame();
    EXPECT_EQ(sequence(), (std::vector<std::string>{"alpha 255", "back"}));
}
