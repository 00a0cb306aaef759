// LabelPulse: spotting a change of the text, and the pop and colour flash.
#include "engine/LabelPulse.h"

#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Tween.h"

#include <cctype>
#include <cmath>

namespace engine {

namespace {

// Polls a label's text once a frame and answers a change with a scale pop, plus a colour flash
// when both texts hold different numbers. Update detects the change and hands the old and new text
// to Pulse, which compares them through Number and builds one sequence. Disabling finishes a
// running sequence, and enabling takes a fresh starting text.
Color Mix(Color from, Color to, float t) {
    auto channel = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(
            std::lround(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t));
    };
    return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

} // namespace

std::optional<long long> LabelPulse::Number(const std::string& text) {
    std::size_t at = 0;
    // The cast matters because isdigit is undefined for negative char values, which UTF-8 bytes
    // can give.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) == 0) {
        ++at;
    }
    if (at == text.size()) {
        return std::nullopt;
    }
    const bool negative = at > 0 && text[at - 1] == '-';
    long long value = 0;
    // The bound is tested before each digit is added, so the value stays below 10^13 and cannot
    // overflow.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0 &&
           value < 1'000'000'000'000LL;
         ++at) {
        value = value * 10 + (text[at] - '0');
    }
    return negative ? -value : value;
}

void LabelPulse::Update(float) {
    if (_label == nullptr) {
        _label = gameObject()->GetComponent<Label>();
        if (_label == nullptr) {
            return;
        }
    }
    if (!_started) {
        _started = true;
        _seen = _label->text;
        return;
    }
    if (_label->text == _seen) {
        return;
    }
    // Copied because the next line overwrites _seen, which must advance even when no pulse
    // follows.
    const std::string before = _seen;
    _seen = _label->text;
    if (!before.empty()) {
        Pulse(before, _seen);
    }
}

void LabelPulse::Pulse(const std::string& before, const std::string& after) {
    ++_pulses;
    GameObject* object = gameObject();
    if (_running.IsActive()) {
        _running.Kill(true); // back to its own look first
    }
    // Read only after the old pulse has ended; otherwise a mid-flash colour would be kept as the
    // label's own.
    _ownColor = _label->color;
    const std::optional<long long> from = Number(before), to = Number(after);
    std::optional<Color> flash;
    if (from && to && *from != *to) {
        flash = *to > *from ? riseColor : fallColor;
    }
    Label* label = _label;
    const Color own = _ownColor;
    const float half = seconds / 2.0f;
    _running = Sequence::Create()
                   .Insert(0.0f, Tween::Scale(object, peak, half).SetEase(Ease::OutQuad))
                   .Insert(half, Tween::Scale(object, 1.0f, half).SetEase(Ease::InQuad))
                   .OnComplete([label, own] { label->color = own; });
    if (flash) {
        // Flashed at once, then back to its own colour over the whole pulse.
        const Color colour = *flash;
        label->color = colour;
        // Runs from 1 to 0, so Mix starts at the flash colour: red 255 flashing to 88 passes 172
        // halfway.
        _running.Insert(0.0f, Tween::Value(object, 1.0f, 0.0f, seconds, [label, own, colour](float t) {
                            label->color = Mix(own, colour, t);
                        }));
    }
}

void LabelPulse::OnDisable() {
    if (_running.IsActive()) {
        _running.Kill(true);
    }
}

void LabelPulse::OnEnable() {
    _started = false; // what changed while it was away is not news when it comes back
}

} // namespace engine
