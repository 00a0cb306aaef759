// WatchList: asking for the running matches and showing them as rows.
#include "game/match/WatchList.h"

#include "game/protocol/NetworkHandler.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "net/Client.h"
#include "net/Value.h"

#include <fmt/format.h>

namespace Korvadel {

// Asks the game server for its running matches and lists them as rows to press. Open shows the
// popup and runs Refresh, which hides the rows, empties _roomIds and sends the request; the answer
// goes to ShowMatches, which fills rows and ids together. Entry n of _roomIds belongs to row n,
// and WatchRow relies on that to turn a pressed row into the room id handed to `watch`.
void WatchList::Open() {
    if (popup != nullptr) {
        popup->SetActive(true);
    }
    Refresh();
}

void WatchList::Refresh() {
    for (engine::Button* row : rows) {
        if (row != nullptr) {
            row->gameObject()->SetActive(false);
        }
    }
    // Dropped before the request goes out, so a press while the answer is pending finds no id and
    // WatchRow ignores it.
    _roomIds.clear();
    net::Client* client = networkHandler != nullptr ? networkHandler->Client() : nullptr;
    if (client == nullptr || !networkHandler->Connected()) {
        ShowStatus("Not connected to the game server.");
        return;
    }
    ShowStatus("Looking for running matches...");
    // The answer may come after this component is gone, so the callback carries a weak pointer
    // beside `this` and tests it before touching a member.
    std::weak_ptr<int> alive = _alive;
    client->RequestRoomList(ListName, [this, alive](const net::Value& matches) {
        if (!alive.expired()) {
            ShowMatches(matches);
        }
    });
}

// Missing fields are tolerated: a player without a name reads "?", a turn that is absent or 0
// reads STARTING, and a match without players shows the turn part alone, with no separator.
std::string WatchList::Describe(const net::Value& match) {
    std::string names;
    const net::Value* players = match.Find("players");
    for (std::size_t i = 0; players != nullptr && i < players->Size(); ++i) {
        const net::Value* name = players->At(i).Find("name");
        names += (names.empty() ? "" : ", ") + (name != nullptr ? name->AsString() : std::string("?"));
    }
    const net::Value* turn = match.Find("turn");
    const net::Value* finalTurn = match.Find("finalTurn");
    const std::int64_t shown = turn != nullptr ? turn->AsInt() : 0;
    const std::string when =
        shown > 0 ? fmt::format("TURN {0} OF {1}", shown, finalTurn != nullptr ? finalTurn->AsInt() : 0)
                  : std::string("STARTING");
    return names.empty() ? when : when + " · " + names;
}

void WatchList::ShowMatches(const net::Value& matches) {
    _roomIds.clear();
    for (std::size_t i = 0; i < matches.Size() && _roomIds.size() < MaxRows; ++i) {
        const net::Value* roomId = matches.At(i).Find("roomId");
        // An entry without a room id uses up no row: if the second of three lacks one, the third
        // goes into row 1 and the ids stay in step with the rows.
        if (roomId == nullptr || roomId->AsString().empty()) {
            continue;
        }
        const std::size_t row = _roomIds.size();
        _roomIds.push_back(roomId->AsString());
        if (rows[row] != nullptr) {
            rows[row]->gameObject()->SetActive(true);
        }
        if (rowLabels[row] != nullptr) {
            rowLabels[row]->text = Describe(matches.At(i));
        }
    }
    // Hides what a longer list shown before may have left, since ShowMatches can also be called
    // without Refresh.
    for (std::size_t row = _roomIds.size(); row < MaxRows; ++row) {
        if (rows[row] != nullptr) {
            rows[row]->gameObject()->SetActive(false);
        }
    }
    ShowStatus(_roomIds.empty() ? "No match is running right now. Try again in a moment."
                                : "Pick a match to watch. You only watch: nothing you press is sent.");
}

void WatchList::WatchRow(std::size_t row) {
    if (row >= _roomIds.size()) {
        return;
    }
    engine::Log::Info("Watch: room {0} chosen", _roomIds[row]);
    // Calling an empty std::function throws, so a list with no handler set only logs the choice.
    if (watch) {
        watch(_roomIds[row]);
    }
}

void WatchList::ShowStatus(const std::string& text) {
    if (statusLabel != nullptr) {
        statusLabel->text = text;
    }
}

} // namespace Korvadel
