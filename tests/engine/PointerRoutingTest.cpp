// Pointer routing: injected input reaches the top-most raycast target; Input's per-frame state.
#include "engine/Input.h"

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderable.h"

#include <gtest/gtest.h>

using engine::Engine;
using engine::GameObject;
using engine::Input;
using platform::InputEvent;

namespace {
// A bare raycast target that writes down what it receives.
class Target : public engine::Renderable {
public:
    // This points at the fixture's vector and is not owned. The hooks below use it without a null
    // check, so a target must get its journal before the first event reaches it; Add does that.
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    bool raycast = true;
    bool focusable = false;
    bool RaycastTarget() const override { return raycast; }
    bool AcceptsFocus() const override { return focusable; }
    void OnPointerDown(const engine::PointerEvent&) override { journal->push_back(tag + ".down"); }
    void OnPointerUp(const engine::PointerEvent&) override { journal->push_back(tag + ".up"); }
    void OnPointerClick(const engine::PointerEvent& e) override {
        // The inherited state is written into the entry itself, so one string shows both that the
        // click arrived and what the context said at that moment.
        journal->push_back(tag + ".click" + (e.context->interactable ? "" : "(group off)"));
    }
    void OnDrag(const engine::PointerEvent&) override { journal->push_back(tag + ".drag"); }
    void OnTextInput(std::string_view text) override {
        journal->push_back(tag + ".text " + std::string(text));
    }
};

// Switches what its subtree inherits, like a canvas group.
class Group : public engine::Renderable {
public:
    bool blocks = true, interactable = true;
    void Enter(engine::RenderContext& context) override {
        // Combining with AND means a group can only switch a flag off for what lies below it.
        // Under an outer group with blocks = false, an inner one with blocks = true still yields
        // false.
        context.blocksRaycasts = context.blocksRaycasts && blocks;
        context.interactable = context.interactable && interactable;
    }
};

// The touch flag and pointer number keep their defaults, so the event counts as the mouse. The
// finger test sets both afterwards.
InputEvent Pointer(InputEvent::Kind kind, float x, float y) {
    InputEvent event;
    event.kind = kind;
    event.position = {x, y};
    return event;
}

class Pointers : public ::testing::Test {
protected:
    // A null parent makes a root object. Roots made later lie on top, so the order of Add calls
    // decides who gets a shared point. The rectangle is 100 x 100 with its top-left corner at the
    // position.
    Target* Add(GameObject* parent, const std::string& tag, engine::Vec2 position) {
        GameObject* object = parent != nullptr ? parent->AddChild(tag) : GameObject::Create(tag);
        object->transform.Place({0, 0}, position, {100, 100});
        auto* target = object->AddComponent<Target>();
        target->journal = &journal;
        target->tag = tag;
        return target;
    }
    // Members are destroyed in reverse, so the journal goes before the engine. That works while
    // Target writes only from its input hooks; a target that wrote when disabled or destroyed
    // would need the journal declared first.
    Engine engine;
    std::vector<std::string> journal;
};
} // namespace

TEST_F(Pointers, TopMostTargetGetsTheClickAndAGroupCanLetThePointerThrough) {
    Target* below = Add(nullptr, "below", {0, 0});
    Target* above = Add(nullptr, "above", {50, 50}); // overlaps below at 50..100
    // Both clicks are queued and handled in order by one frame. The point 75,75 lies in both
    // rectangles (0..100 and 50..150), while 25,25 lies only in the lower one.
    Input::InjectClick({75, 75});
    Input::InjectClick({25, 25});
    engine.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"above.down", "above.up", "above.click", "below.down",
                                                 "below.up", "below.click"}));
    journal.clear();

    // The group sits on the same object as the target, so what it changes applies to its own
    // object too, not just to children.
    auto* group = above->gameObject()->AddComponent<Group>();
    group->blocks = false;
    Input::InjectClick({75, 75});
    engine.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"below.down", "below.up", "below.click"}));
    journal.clear();

    group->blocks = true;
    group->interactable = false;
    Input::InjectClick({75, 75});
    engine.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"above.down", "above.up", "above.click(group off)"}))
        << "the target is told, and decides what non-interactable means";
    journal.clear();

    auto* canvas = above->gameObject()->AddComponent<engine::Canvas>();
    canvas->SetEnabled(false); // a switched-off canvas hides its subtree from the pointer
    Input::InjectClick({75, 75});
    engine.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"below.down", "below.up", "below.click"}));
    journal.clear();
    canvas->SetEnabled(true);

    // With the upper object inactive and the lower one refusing raycasts, the same point has no
    // taker left.
    above->gameObject()->SetActive(false);
    below->raycast = false;
    Input::InjectClick({75, 75});
    engine.RunFrame();
    EXPECT_TRUE(journal.empty());
}

TEST_F(Pointers, ReleaseOutsideThePressedTargetIsNoClickAndInputStateLastsOneFrame) {
    Add(nullptr, "button", {0, 0});
    Input::Inject(Pointer(InputEvent::Kind::PointerDown, 50, 50));
    engine.RunFrame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_EQ(Input::touchCount(), 0) << "the mouse is not a touch";
    // The target pressed at 50,50 keeps the pointer until release, so it gets the drag and the up
    // even at 300,300. The click is withheld because the release is not over it.
    Input::Inject(Pointer(InputEvent::Kind::PointerMove, 300, 300));
    Input::Inject(Pointer(InputEvent::Kind::PointerUp, 300, 300));
    engine.RunFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 300.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"button.down", "button.drag", "button.up"}));
    Input::Inject(Pointer(InputEvent::Kind::PointerUp, 50, 50)); // an up without a down
    engine.RunFrame();
    EXPECT_EQ(journal.size(), 3u);

    // The finger lands at 400,400, clear of the button's 0..100 square, so only Input's state is
    // under test here.
    InputEvent finger = Pointer(InputEvent::Kind::PointerDown, 400, 400);
    finger.touch = true;
    finger.pointer = 7;
    Input::Inject(finger);
    engine.RunFrame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "a finger is the primary pointer too";
    // A frame without events separates the two kinds of state: the held touch stays counted, while
    // the button's down edge is gone.
    engine.RunFrame();
    EXPECT_EQ(Input::touchCount(), 1) << "still down";
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // Pointer 7 ends here while pointer 8 begins and ends before the same frame. An ended touch
    // counts until that frame is over, giving 2, and then 0 after the next one.
    InputEvent lift = finger;
    lift.kind = InputEvent::Kind::PointerUp;
    Input::Inject(lift);
    InputEvent tap = finger;
    tap.pointer = 8;
    Input::Inject(tap);
    tap.kind = InputEvent::Kind::PointerUp;
    Input::Inject(tap);
    engine.RunFrame();
    EXPECT_EQ(Input::touchCount(), 2) << "the lifted finger and a tap within the frame both count";
    engine.RunFrame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Pointers, TextGoesToTheFocusedTargetUntilThePointerGoesDownElsewhere) {
    Target* field = Add(nullptr, "field", {0, 0});
    field->focusable = true;
    // The click is queued ahead of the text. Events are handled in order, so the field already has
    // focus when "Ann" arrives in the same frame.
    Input::InjectClick({50, 50});
    InputEvent text;
    text.kind = InputEvent::Kind::TextInput;
    text.text = "Ann";
    Input::Inject(text);
    engine.RunFrame();
    EXPECT_EQ(engine.focused(), field);
    EXPECT_EQ(journal, (std::vector<std::string>{"field.down", "field.up", "field.click", "field.text Ann"}));
    Input::InjectClick({400, 400}); // on nothing: focus is cleared and the text goes nowhere
    Input::Inject(text);
    engine.RunFrame();
    EXPECT_EQ(engine.focused(), nullptr);
    EXPECT_EQ(journal.size(), 4u);

    // Focus is given directly, without a click, so only the deactivation can be what takes it away
    // before the text is delivered.
    engine.SetFocus(field);
    field->gameObject()->SetActive(false); // a hidden field keeps no focus
    Input::Inject(text);
    engine.RunFrame();
    EXPECT_EQ(engine.focused(), nullptr);
    EXPECT_EQ(journal.size(), 4u);
}
