// Clipboard: the system clipboard's text, through the backend.
#pragma once

#include <string>

namespace engine {

class Clipboard {
public:
    // Puts UTF-8 text on the clipboard (the backend's; kept by the engine when it has none).
    static void SetText(const std::string& text);
    // The clipboard's text; empty when it holds none.
    static std::string Text();
};

} // namespace engine
