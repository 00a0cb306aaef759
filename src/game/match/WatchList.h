// WatchList: the lobby's list of running matches to watch: asks the game server for them when opened,
// shows each (its turn and players) as a button, or says that none is running.
#pragma once

#include "engine/Component.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class GameObject;
class Label;
} // namespace engine

namespace net {
class Value;
}

namespace Korvadel {

namespace Scripts::Networking {
class NetworkHandler;
}

class WatchList : public engine::Component {
public:
    static constexpr std::size_t MaxRows = 4;
    static constexpr const char* ListName = "live:bidpvp"; // the server's list of running matches

    Scripts::Networking::NetworkHandler* networkHandler = nullptr; // whose connection asks for the list
    engine::GameObject* popup = nullptr;                           // the popup root, inactive until Open
    std::array<engine::Button*, MaxRows> rows{};                   // one per match listed, in order
    std::array<engine::Label*, MaxRows> rowLabels{};
    engine::Label* statusLabel = nullptr;                 // "Looking...", or why there is nothing to watch
    std::function<void(const std::string& roomId)> watch; // a listed match pressed

    // Shows the popup and asks for the running matches.
    void Open();
    // Asks again (the REFRESH button).
    void Refresh();
    // Shows `matches` (the server's list: maps with roomId, turn, finalTurn, players [{name}]).
    void ShowMatches(const net::Value& matches);
    // A row pressed: watch its match.
    void WatchRow(std::size_t row);
    // What a row says of a listed match: "TURN 2 OF 10 · Ann, Rusty, Mabel".
    static std::string Describe(const net::Value& match);

private:
    void ShowStatus(const std::string& text);

    std::vector<std::string> _roomIds; // of the rows shown
    // Held while this component lives: a list answered after it is gone finds it expired.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

} // namespace Korvadel
