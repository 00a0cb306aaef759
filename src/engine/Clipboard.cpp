// Clipboard: passed to the backend, or kept here without one.
#include "engine/Clipboard.h"

#include "engine/Engine.h"

namespace engine {

namespace {

std::string& Kept() {
    static std::string text; // only without a backend (engine tests)
    return text;
}

} // namespace

void Clipboard::SetText(const std::string& text) {
    Engine& engine = Engine::Require();
    if (engine.backend() != nullptr) {
        engine.backend()->SetClipboardText(text);
    } else {
        Kept() = text;
    }
}

std::string Clipboard::Text() {
    Engine& engine = Engine::Require();
    return engine.backend() != nullptr ? engine.backend()->ClipboardText() : Kept();
}

} // namespace engine
