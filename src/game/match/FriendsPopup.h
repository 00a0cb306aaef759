// FriendsPopup: the lobby's "Play with friends" popup: create a private match, or join one by its code
// (typed, or pasted from the clipboard), and why the last join by code did not go.
#pragma once

#include "engine/Component.h"

#include <string>

namespace engine {
class InputField;
class Label;
} // namespace engine

namespace Korvadel {

class LobbyController;

// On the popup's root, which starts inactive. Animator trigger "Show" when it opens.
class FriendsPopup : public engine::Component {
public:
    LobbyController* lobby = nullptr;
    engine::InputField* codeInput = nullptr;
    engine::Label* errorText = nullptr; // why the last join by code did not go; empty: nothing to say

    // Shows the popup with the message cleared.
    void Open();
    void Close();
    // Asks the lobby for a new private match.
    void CreateMatch();
    // Joins the match of the typed code; a code that cannot be one says so and sends nothing.
    void JoinMatch();
    // Replaces the typed code with the clipboard's text (Ctrl+V in the field inserts it as well).
    void PasteCode();
    // Opens the popup with `words` (a refused join by code), the typed code kept for correcting.
    void ShowError(const std::string& words);

    // What a code that cannot be one is told.
    static constexpr const char* MalformedWords =
        "A code has 6 letters or digits, like K7MX4P. Check it with your friend.";
};

} // namespace Korvadel
