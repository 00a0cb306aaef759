// WatchFeed: finding a running match, joining it as a spectator, feeding the live session.
#include "game/replay/WatchFeed.h"

#include "game/protocol/GlobalState.h"
#include "game/replay/ReplaySession.h"

#include "engine/Log.h"
#include "net/Client.h"
#include "net/JoinOptions.h"
#include "net/LeaveInfo.h"
#include "net/Room.h"
#include "net/Value.h"

#include <fmt/format.h>

namespace Korvadel::Replay {

// Finds a room to watch, joins it as a spectator and passes the connection's traffic to the live
// session. One client asks for the list of matches, with retries until patience runs out; a second
// one joins the chosen room. Update drives both clients by calling Recv, and their callbacks lead
// either to another try or to End, which closes the session once.
WatchFeed::WatchFeed() = default;
// Defined here because destroying the unique_ptr members needs the full net::Client type, which
// the header only declares.
WatchFeed::~WatchFeed() = default;

void WatchFeed::Start() {
    _startedAt = Clock::now();
    if (!roomToWatch.empty()) {
        Watch(roomToWatch);
        return;
    }
    AskForMatches();
}

void WatchFeed::AskForMatches() {
    _waiting = false;
    if (!_lister) {
        _lister = std::make_unique<net::Client>(endpoint);
        net::Client* lister = _lister.get();
        lister->OnError.AddListener([this, lister](const std::string& message) {
            // Ignores errors from a client that has since been replaced, and errors that come
            // after a room was chosen.
            if (_lister.get() == lister && _roomId.empty()) {
                NoMatchYet("the game server cannot be reached (" + message + ")", true);
            }
        });
        lister->Connect();
    }
    _lister->RequestRoomList(ListName, [this](const net::Value& matches) { MatchesListed(matches); });
}

void WatchFeed::MatchesListed(const net::Value& matches) {
    // An answer can come after a room was chosen or the watch ended; acting on it would start a
    // second watch.
    if (_over || !_roomId.empty()) {
        return;
    }
    for (std::size_t i = 0; i < matches.Size(); ++i) {
        const net::Value* roomId = matches.At(i).Find("roomId");
        if (roomId != nullptr && !roomId->AsString().empty()) {
            Watch(roomId->AsString());
            return;
        }
    }
    NoMatchYet("no match is running", false);
}

void WatchFeed::NoMatchYet(const std::string& why, bool connectionLost) {
    // When a retry is already set, a further report must not push it back.
    if (_over || _waiting) {
        return;
    }
    const double waited = std::chrono::duration<double>(Clock::now() - _startedAt).count();
    if (waited >= patienceSeconds) {
        End(fmt::format("No match to watch: {0} (waited {1:.0f} s)", why, waited), true);
        return;
    }
    if (connectionLost && _lister) {
        // This may be running inside that client's own OnError callback, so the client is set
        // aside and freed at the start of a later Update. The empty _lister makes AskForMatches
        // build a new one.
        _dropped.push_back(std::move(_lister)); // the next try opens a new connection
    }
    _waiting = true;
    _nextAskAt = Clock::now() + std::chrono::milliseconds(static_cast<int>(RetrySeconds * 1000));
}

void WatchFeed::Watch(const std::string& roomId) {
    // Set before the lister is closed, so an error raised by closing it is ignored. The lister is
    // closed but not freed, as its list callback may be what called this.
    _roomId = roomId;
    engine::Log::Info("Watching room {0} of {1}", roomId, endpoint);
    if (_lister) {
        _lister->Close();
    }
    _watcher = std::make_unique<net::Client>(endpoint);
    // Installed before Connect, so the session gets the connection's events from the start.
    _watcher->SetTrafficObserver([this](const net::TrafficEvent& event) {
        if (session != nullptr) {
            session->Append(event);
        }
    });
    _watcher->Connect();
    net::JoinOptions options;
    options.Set("spectate", true);
    _room = _watcher->Join<GlobalState>(roomId, options);
    net::Room<GlobalState>* room = _room;
    room->OnReadyToConnect.AddListener([room] { room->Connect(); });
    room->OnError.AddListener([this, room](const std::string& message) {
        // Once the room is joined, an error does not end the watch; OnLeave does that.
        if (!room->Joined()) {
            End("The match could not be watched: " + message, true);
        }
    });
    room->OnLeave.AddListener([this, room](const net::LeaveInfo& info) {
        // The last state received tells a finished match from a lost connection.
        if (room->State().game.gameStatus == "ENDED") {
            End("The match is over", false);
        } else {
            End(fmt::format("The connection to the match was lost (code {0})", info.code), true);
        }
    });
}

void WatchFeed::End(const std::string& message, bool failed) {
    if (_over) {
        return;
    }
    _over = true;
    engine::Log::Info("Watching ends: {0}", message);
    if (session != nullptr) {
        session->EndLive(message, failed);
    }
}

void WatchFeed::Update(float) {
    // Done before the Recv calls, outside the callbacks of the clients being freed.
    _dropped.clear();
    if (_lister) {
        _lister->Recv();
    }
    if (_watcher) {
        _watcher->Recv();
    }
    if (_waiting && !_over && Clock::now() >= _nextAskAt) {
        AskForMatches();
    }
}

void WatchFeed::OnDestroy() {
    if (_room != nullptr && !_room->Left()) {
        // The listeners go first, so that leaving on purpose is not reported to the session as a
        // lost connection.
        _room->OnLeave.RemoveAllListeners();
        _room->OnError.RemoveAllListeners();
        _room->Leave(true);
    }
    _room = nullptr;
    _watcher.reset();
    _lister.reset();
    _dropped.clear();
}

} // namespace Korvadel::Replay
