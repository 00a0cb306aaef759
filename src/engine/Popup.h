// Popup: what every popup root carries: Return presses its confirm button, Escape its cancel button, and
// it fades in each time it opens (and out, when closed through Close()).
#pragma once

#include "engine/Ref.h"
#include "engine/Renderable.h"
#include "engine/Tween.h"

namespace engine {

class Button;

// Keys reach the top-most active popup while no text field has focus (Renderable.h), so a popup opened
// over another one answers them first. A key presses its button as a click would: only while the button
// is active and interactable. With its reference left empty, a key presses the popup's one button when
// it shows exactly one (an "OK" notice closes on either key); with several, the key does nothing.
//
// The fade multiplies the alpha of the popup's whole subtree; it does not hold up the pointer.
class Popup : public Renderable {
public:
    Ref<Button> confirmButton; // Return (and the keypad's Enter)
    Ref<Button> cancelButton;  // Escape (and a phone's back button)
    // With cancelButton empty: whether Escape presses the one button (false for a form whose one button
    // sends it, where Escape must not).
    bool cancelWithOnlyButton = true;
    float openSeconds = 0.2f; // the fade-in; 0: shown at once
    float closeSeconds = 0.15f;

    // The button Return / Escape would press now, or nullptr.
    Button* ConfirmTarget() const;
    Button* CancelTarget() const;
    // Fades the popup out, then deactivates its object (at once when closeSeconds is 0 or it is inactive).
    void Close();
    // The alpha the fade applies to the subtree at this moment.
    float fade() const { return _fade; }

    bool WantsUnfocusedKeys() const override { return true; }
    void OnKeyDown(int key) override;
    void Enter(RenderContext& context) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Button* Resolve(const Ref<Button>& chosen) const;

    float _fade = 1.0f;
    Tween _tween;
};

} // namespace engine
