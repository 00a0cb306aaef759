// HintBook: the first match's hints: a short word beside the widget concerned the first time each place,
// the lock round, an auction turn and a full bag come up; skippable, remembered in the stored settings,
// shown again from the settings popup.
#pragma once

#include "engine/Component.h"
#include "engine/RectTransform.h"

#include <string>
#include <string_view>
#include <vector>

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
} // namespace engine

namespace Korvadel {

// One in the game scene, over the popups. A few times a second it looks for the first hint whose moment
// has come (its screen is up) and that was never shown; it shows one at a time, its frame around the
// widget and its bubble beside it, a pointer on the bubble's edge turned to the widget. The bubble never
// covers the widget nor a button of the hint's screen (so both can still be pressed), and covers as few
// of the screen's words as it can. GOT IT puts the hint away for good; SKIP HINTS puts every hint away.
class HintBook : public engine::Component {
public:
    struct Hint {
        std::string_view key;    // in the stored list of hints shown
        std::string_view when;   // the object whose being on screen is the hint's moment
        std::string_view target; // the object the hint points at (under `when`, or anywhere); "A|B": the
                                 // first of them on screen
        std::string_view area;   // the screen whose buttons and words the bubble keeps off; empty: none
        std::string_view text;   // "{limit}" reads the bag's limit
    };
    // In the order they are looked for.
    static const std::vector<Hint>& Hints();

    static bool Seen(std::string_view key); // shown before, or every hint skipped
    static void MarkSeen(std::string_view key);
    static void SkipAll();
    static void ShowAgain(); // forgets what was shown and skipped

    // The height of the centre of a bubble of `size`, across the screen, beside `target`: the nearest
    // to it at which the bubble, and a pointer in the gap between them, overlap neither `target` nor
    // any of `keepOff`, with the least of `wordsOff` covered. Should no height keep off all of them,
    // the one that covers least of them.
    static float BubbleCentreY(const engine::Rect& target, engine::Vec2 size,
                               const std::vector<engine::Rect>& keepOff,
                               const std::vector<engine::Rect>& wordsOff);
    static constexpr float PointerGap = 20.0f; // between the bubble and its widget, the pointer's height

    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::GameObject* bubble = nullptr; // its parent fills the screen; shown with a hint
    engine::Label* text = nullptr;
    engine::GameObject* frame = nullptr;  // drawn around the target
    engine::Image* pointerUp = nullptr;   // on the bubble's top edge, for a widget above it
    engine::Image* pointerDown = nullptr; // on its bottom edge, for one below
    engine::Button* gotItButton = nullptr;
    engine::Button* skipButton = nullptr;
    float lookEvery = 0.25f; // seconds between looks

    // The key of the hint on screen; empty when none is.
    const std::string& Showing() const { return _showing; }
    void GotIt();
    void Skip();

protected:
    void Start() override;
    void Update(float dt) override;

private:
    void Look();
    void Show(const Hint& hint, engine::GameObject& target);
    void Hide();
    bool MomentOf(const Hint& hint) const;

    std::string _showing;
    float _sinceLook = 0.0f;
};

} // namespace Korvadel
