// WatchFeed: the connection of a match being watched live: it finds the first running match the game
// server lists, joins it as a spectator (no seat, nothing sent) and hands every event of that
// connection to the live replay session, which plays it into the real lobby and game scenes.
#pragma once

#include "engine/Component.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class GlobalState;

namespace net {
class Client;
class Value;
template <class StateT>
class Room;
} // namespace net

namespace Korvadel::Replay {

class ReplaySession;

// Lives on an object kept across scene loads, for the whole watch. While no match is running it asks
// again every RetrySeconds, for patienceSeconds at most; then the session ends, failed, with words
// that say so. The watched room's close ends the session: "The match is over" once the match ended,
// else failed, naming the lost connection.
class WatchFeed : public engine::Component {
public:
    static constexpr const char* ListName = "live:bidpvp"; // the server's list of running matches
    static constexpr double RetrySeconds = 1.0;

    WatchFeed();
    ~WatchFeed() override;

    ReplaySession* session = nullptr;
    std::string endpoint;          // ws://host:port of the game server
    double patienceSeconds = 10.0; // how long to wait for a running match
    std::string roomToWatch;       // set: watch this room, without asking for the list

    // The room watched; empty until one is found.
    const std::string& RoomId() const { return _roomId; }

protected:
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    using Clock = std::chrono::steady_clock;

    void AskForMatches();
    void MatchesListed(const net::Value& matches);
    void NoMatchYet(const std::string& why, bool connectionLost);
    void Watch(const std::string& roomId);
    void End(const std::string& message, bool failed);

    std::unique_ptr<net::Client> _lister;
    std::unique_ptr<net::Client> _watcher;
    std::vector<std::unique_ptr<net::Client>> _dropped; // freed outside their own callbacks
    net::Room<GlobalState>* _room = nullptr;
    std::string _roomId;
    Clock::time_point _startedAt;
    Clock::time_point _nextAskAt;
    bool _waiting = false; // for the next ask
    bool _over = false;
};

} // namespace Korvadel::Replay
