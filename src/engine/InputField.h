// InputField: a one-line text box: focused by a press, typed into through the backend's text input.
#pragma once

#include "engine/Event.h"
#include "engine/RectTransform.h"
#include "engine/Selectable.h"

#include <string>

namespace engine {

// A press on the field (while interactable) gives it keyboard focus and turns the backend's text input
// on (the phone's keyboard); a press elsewhere, Enter, Escape, deactivating it or focusing another
// widget ends the edit. While focused:
//   TextInput        inserts the typed text at the caret (control characters and invalid UTF-8 are
//                    dropped; text beyond characterLimit is cut off at a character boundary)
//   Backspace/Delete remove the character before/after the caret; Left/Right move the caret
//   Enter            ends the edit, then raises onSubmit(text) (Return in a form submits it)
//   Escape           puts back the text it had when the edit began, then ends the edit
// onValueChanged(text) is raised on every change of the text (typing, or SetText with a different
// text); onEndEdit(text) once when an edit ends. The field draws its text (or, when empty, the
// placeholder) and a blinking caret inside its rectangle less `padding`; a background is an Image on
// the same object, added before the field (it is the target graphic for the state tint).
class InputField : public Selectable {
public:
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    Event<const std::string&> onSubmit;

    std::string placeholder;                              // shown while the text is empty
    int characterLimit = 0;                               // characters (code points); 0: no limit
    float fontSize = 24.0f;                               // logical units
    bool bold = false;                                    //
    platform::Color textColor{20, 20, 20, 255};           //
    platform::Color placeholderColor{128, 128, 128, 255}; //
    float padding = 10.0f;                                // logical units on the left and right

    const std::string& text() const { return _text; }
    // Replaces the text (cut to the limit); raises onValueChanged when it differs. The caret goes to the end.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool isFocused() const { return _focused; }
    std::size_t caretPosition() const { return _caret; } // byte offset into text()
    // Takes or gives up keyboard focus from code.
    void ActivateInputField();
    void DeactivateInputField();

    bool AcceptsFocus() const override { return IsInteractable() && isActiveAndEnabled(); }
    void OnFocusChanged(bool focused) override;
    void OnTextInput(std::string_view text) override;
    void OnKeyDown(int key) override;
    void Draw(platform::Backend& backend, const RenderContext& context) override;

protected:
    void OnDisable() override;

private:
    void Replace(std::string text, bool notify);
    void Changed();

    std::string _text;
    std::string _textAtFocus;
    std::size_t _caret = 0;
    bool _focused = false;
    double _focusTime = 0.0;
};

} // namespace engine
