// InputField: editing, UTF-8 handling, focus and drawing.
#include "engine/InputField.h"

#include "engine/Clipboard.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// True for the trailing bytes of a multi-byte UTF-8 character, whose top two bits are 10. The
// helpers below find character boundaries by skipping such bytes.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Keeps well-formed UTF-8 without control characters; drops everything else.
std::string CleanText(std::string_view in) {
    // Works byte by byte: the lead byte gives the expected length, and length 0 marks a byte that
    // cannot start a character.
    std::string out;
    std::size_t i = 0;
    while (i < in.size()) {
        const auto c = static_cast<unsigned char>(in[i]);
        std::size_t length = c < 0x80             ? 1
                             : (c & 0xE0) == 0xC0 ? 2
                             : (c & 0xF0) == 0xE0 ? 3
                             : (c & 0xF8) == 0xF0 ? 4
                                                  : 0;
        // The length test comes first so that the loop never reads past the end when the input
        // stops in the middle of a character.
        bool valid = length > 0 && i + length <= in.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = IsContinuation(static_cast<unsigned char>(in[i + k]));
        }
        // C0 and C1 could only encode values below 0x80, so C0 80 would otherwise carry a NUL past
        // the control character test below.
        if (valid && length == 2 && c < 0xC2) {
            valid = false; // overlong
        }
        // Skips one byte rather than the expected length, so a valid character right after a
        // broken lead survives: E2 41 yields "A".
        if (!valid) {
            ++i;
            continue;
        }
        // Tabs and line breaks go too, which keeps the field to one line: pasting "a", newline,
        // "b" gives "ab".
        if (length == 1 && (c < 0x20 || c == 0x7F)) {
            ++i;
            continue;
        }
        out.append(in.substr(i, length));
        i += length;
    }
    return out;
}

// Counts code points by counting the bytes that start one, so the text must already be valid
// UTF-8.
std::size_t CountCharacters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return !IsContinuation(static_cast<unsigned char>(c)); }));
}

// The byte offset just after the first `count` characters.
std::size_t OffsetOfCharacter(std::string_view text, std::size_t count) {
    // For the bytes C3 A9 31 and a count of 1, the second character starts at index 2, so 2 is
    // returned. A text with no more than `count` characters gives its full size, which makes the
    // callers' resize a no-op.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
            if (seen == count) {
                return i;
            }
            ++seen;
        }
    }
    return text.size();
}

// Steps back over continuation bytes to the start of the character before `at`; at the start of
// the text it stays at 0.
std::size_t PreviousCharacter(std::string_view text, std::size_t at) {
    if (at == 0) {
        return 0;
    }
    --at;
    while (at > 0 && IsContinuation(static_cast<unsigned char>(text[at]))) {
        --at;
    }
    return at;
}

// Mirror of PreviousCharacter: moves past one whole character and stops at the end of the text.
std::size_t NextCharacter(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    ++at;
    while (at < text.size() && IsContinuation(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    return at;
}

} // namespace

void InputField::Replace(std::string text, bool notify) {
    text = CleanText(text);
    if (characterLimit > 0 && CountCharacters(text) > static_cast<std::size_t>(characterLimit)) {
        text.resize(OffsetOfCharacter(text, static_cast<std::size_t>(characterLimit)));
    }
    // Compared after cleaning and cutting, so a text that reduces to the current one raises no
    // event, though the caret still moves to the end.
    const bool changed = text != _text;
    _text = std::move(text);
    _caret = _text.size();
    // Raised last, so a listener that reads the field finds text and caret already in step.
    if (changed && notify) {
        Changed();
    }
}

void InputField::Changed() {
    onValueChanged.Invoke(_text);
}

void InputField::SetText(std::string text) {
    Replace(std::move(text), true);
}

void InputField::SetTextWithoutNotify(std::string text) {
    Replace(std::move(text), false);
}

void InputField::ActivateInputField() {
    if (AcceptsFocus()) {
        Engine::Require().SetFocus(this);
    }
}

void InputField::DeactivateInputField() {
    Engine& engine = Engine::Require();
    // Without this test, deactivating an unfocused field would take the focus away from another
    // widget.
    if (engine.focused() == this) {
        engine.SetFocus(nullptr);
    }
}

void InputField::OnFocusChanged(bool focused) {
    // A repeated notification must neither overwrite the text kept for Escape nor raise onEndEdit
    // twice.
    if (focused == _focused) {
        return;
    }
    _focused = focused;
    if (focused) {
        _textAtFocus = _text;
        _caret = _text.size();
        // Restarts the blink, so the caret is visible as soon as the edit begins.
        _focusTime = Engine::Require().time();
    } else {
        onEndEdit.Invoke(_text);
    }
}

void InputField::OnTextInput(std::string_view typed) {
    if (!_focused || !IsInteractable()) {
        return;
    }
    std::string insert = CleanText(typed);
    if (characterLimit > 0) {
        const std::size_t have = CountCharacters(_text);
        // The text can already exceed a limit that was lowered later; the unsigned subtraction
        // would then wrap. With a limit of 5 and 3 characters present, typing "abcd" inserts "ab".
        const std::size_t room = have >= static_cast<std::size_t>(characterLimit)
                                     ? 0
                                     : static_cast<std::size_t>(characterLimit) - have;
        insert.resize(OffsetOfCharacter(insert, room));
    }
    if (insert.empty()) {
        return;
    }
    // The caret is a byte offset that must stay on a character boundary, so it advances by the
    // inserted bytes, not characters.
    _text.insert(_caret, insert);
    _caret += insert.size();
    Changed();
}

void InputField::OnKeyDown(int key) {
    if (!_focused) {
        return;
    }
    switch (key) {
    case platform::KeyBackspace:
        if (_caret > 0 && IsInteractable()) {
            const std::size_t from = PreviousCharacter(_text, _caret);
            _text.erase(from, _caret - from);
            _caret = from;
            Changed();
        }
        break;
    case platform::KeyDelete:
        // The caret stays put, as the text after it moves up to it.
        if (_caret < _text.size() && IsInteractable()) {
            _text.erase(_caret, NextCharacter(_text, _caret) - _caret);
            Changed();
        }
        break;
    case platform::KeyLeft:
        _caret = PreviousCharacter(_text, _caret);
        break;
    case platform::KeyRight:
        _caret = NextCharacter(_text, _caret);
        break;
    case platform::KeyEnter: {
        // Copied first, because listeners run while the edit ends and may change the text;
        // onSubmit still gets what was entered.
        const std::string submitted = _text;
        DeactivateInputField();
        onSubmit.Invoke(submitted);
        break;
    }
    case platform::KeyPaste:
        // Pasting takes the typing path, so cleaning, the limit and the interactable check apply
        // to it as well.
        OnTextInput(Clipboard::Text());
        break;
    case platform::KeyEscape:
        // Restored before focus is given up, so onEndEdit reports the old text rather than the
        // abandoned one.
        if (_text != _textAtFocus) {
            _text = _textAtFocus;
            _caret = _text.size();
            Changed();
        }
        DeactivateInputField();
        break;
    default:
        break;
    }
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (_focused) {
        DeactivateInputField();
    }
}

void InputField::Draw(platform::Backend& backend, const RenderContext& context) {
    const float scale = context.scale.y;
    Rect area = context.rect;
    // Capped at half the width, so a narrow field ends up with zero width and returns before any
    // clip is pushed.
    const float inset = std::min(padding * context.scale.x, area.w / 2.0f);
    area.x += inset;
    area.w -= 2.0f * inset;
    if (area.w <= 0.0f || area.h <= 0.0f) {
        return;
    }
    platform::TextStyle style;
    style.size = fontSize * scale;
    style.bold = bold;
    style.align = platform::TextAlign::Left;
    const bool showPlaceholder = _text.empty();
    style.color = showPlaceholder ? placeholderColor : textColor;
    style.color.a = static_cast<std::uint8_t>(std::lround(static_cast<float>(style.color.a) * context.alpha));

    // Scrolls left so that the caret stays inside the area.
    const float caretX =
        _focused ? backend.MeasureText(std::string_view(_text).substr(0, _caret), style).x : 0.0f;
    // With an area 100 wide, scale 1 and the caret at 150, scroll is 52: the caret is drawn at 98
    // and its 2 units end exactly at the right edge.
    const float scroll = std::max(0.0f, caretX - area.w + 2.0f * scale);
    backend.PushClip(area);
    const std::string_view shown = showPlaceholder ? std::string_view(placeholder) : std::string_view(_text);
    if (!shown.empty() && style.color.a > 0) {
        const float width = backend.MeasureText(shown, style).x;
        backend.DrawText(shown, style,
                         Rect{area.x - scroll, area.y, std::max(area.w, width) + scroll, area.h});
    }
    // Each second since focus shows the caret for its first half: visible at 2.3 s, hidden at 2.7
    // s.
    const bool caretOn = std::fmod(Engine::Require().time() - _focusTime, 1.0) < 0.5;
    if (_focused && caretOn) {
        const float height = style.size * 1.2f;
        platform::Color caretColor = textColor;
        caretColor.a =
            static_cast<std::uint8_t>(std::lround(static_cast<float>(textColor.a) * context.alpha));
        backend.FillRect(
            Rect{area.x + caretX - scroll, area.y + (area.h - height) / 2.0f, 2.0f * scale, height},
            caretColor);
    }
    backend.PopClip();
}

} // namespace engine
