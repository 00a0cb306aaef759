// FriendsMatchPanel: on the matchmaking popup of a private match (played with friends): the code large,
// to read out or copy to the clipboard, and for the player who created the match, the button that starts
// it with bots in the seats no friend has taken.
#pragma once

#include "engine/Component.h"

#include <cstddef>
#include <string>

namespace engine {
class Button;
class GameObject;
class Label;
} // namespace engine

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel {

// Hidden (`content` inactive) until the server has told the code (RoomReference::friendsCode).
class FriendsMatchPanel : public engine::Component {
public:
    static constexpr const char* StartCommand = "start_match";

    Scripts::Networking::RoomReference* roomReference = nullptr;
    engine::GameObject* content = nullptr;
    engine::Label* codeText = nullptr;
    engine::Label* copiedText = nullptr;   // "Copied" once the code is on the clipboard
    engine::Button* startButton = nullptr; // the creator's only
    engine::Label* startCaption = nullptr; // "Start with bots", or "Start the match" when full
    engine::Label* waitingText = nullptr;  // the others': who starts the match
    engine::Label* seatsHint = nullptr;    // optional: the popup's hint, told what starts the match

    // Puts the code on the clipboard.
    void CopyCode();
    // The creator's start: sends "start_match" once; the server fills the empty seats with bots.
    void StartMatch();
    // Players in the room who are not bots (the creator among them).
    std::size_t HumansSeated() const;
    // The start button is there to press.
    bool CanStart() const;

protected:
    // Follows the code, the creator's role and the seats as they change.
    void Update(float dt) override;

private:
    bool _started = false; // StartMatch sent the command
    std::string _shownCode;
};

} // namespace Korvadel
