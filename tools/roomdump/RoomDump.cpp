// The live and replay modes of korvadel-roomdump.
#include "RoomDump.h"

#include "FrameDumper.h"
#include "net/Client.h"
#include "net/FileClientIdStore.h"
#include "net/ProtocolCode.h"
#include "net/TrafficRecord.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace roomdump {

// Copies each member of the object into `options` under its own key, with the type its JSON value
// has. Stops at the first null, array or nested object; the members before it are already set by
// then, so a caller should not use `options` after a false return. An empty object is valid and
// sets nothing.
bool ParseJoinOptions(const std::string& text, net::JoinOptions& options, std::string& error) {
    // With exceptions turned off here, malformed text gives a discarded value, which the next test
    // turns into an error.
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "--options must be a JSON object";
        return false;
    }
    for (auto& [key, value] : json.items()) {
        if (value.is_string()) {
            options.Set(key, value.get<std::string>());
        } else if (value.is_boolean()) {
            options.Set(key, value.get<bool>());
        } else if (value.is_number_integer()) {
            // Integers must be tested before is_number, which accepts them too: 3 goes on as an
            // integer, 3.0 as a double.
            options.Set(key, value.get<std::int64_t>());
        } else if (value.is_number()) {
            options.Set(key, value.get<double>());
        } else {
            error = "--options: \"" + key + "\" must be text, a number or a boolean";
            return false;
        }
    }
    return true;
}

// Feeds the recorded events in file order to a fresh FrameDumper. Only a reader that fails to
// start gives 1; damaged lines, and error lines the dumper prints, leave the result at 0.
int RunReplay(const std::string& recordPath, std::ostream& out, std::ostream& err) {
    net::TrafficReader reader(recordPath);
    if (!reader.Ok()) {
        err << "korvadel-roomdump: " << reader.Error() << "\n";
        return 1;
    }
    FrameDumper dumper(out);
    for (auto entry = reader.Next(); entry.kind != net::TrafficReader::Entry::Kind::End;
         entry = reader.Next()) {
        if (entry.kind == net::TrafficReader::Entry::Kind::Damaged) {
            err << "korvadel-roomdump: " << recordPath << " line " << entry.line
                << " skipped: " << entry.error << "\n";
            continue;
        }
        // The entry is replaced on every pass, so the event's views must be pointed at its present
        // storage before the dumper reads them.
        entry.recorded.Bind();
        dumper.Handle(entry.recorded.event);
    }
    return 0;
}

int RunLive(const LiveSession& session, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop) {
    std::unique_ptr<net::TrafficWriter> writer;
    if (!session.recordPath.empty()) {
        writer = std::make_unique<net::TrafficWriter>(session.recordPath);
        if (!writer->Ok()) {
            err << "korvadel-roomdump: cannot write " << session.recordPath << "\n";
            return 1;
        }
    }
    // Stays null when there is no id file, which is how --new-id keeps nothing between runs.
    std::shared_ptr<net::ClientIdStore> store;
    if (!session.idFile.empty()) {
        store = std::make_shared<net::FileClientIdStore>(session.idFile);
    }
    const bool hasScheme = session.server.rfind("ws://", 0) == 0;
    net::Client client(hasScheme ? session.server : "ws://" + session.server, store);
    FrameDumper dumper(out);
    auto lastRoomFrame = std::chrono::steady_clock::now();
    // Set before Connect so that the record and the dumper see the traffic from its start. Only
    // incoming room frames reset the stall clock; matchmaking traffic and the client's own frames
    // do not.
    client.SetTrafficObserver([&](const net::TrafficEvent& event) {
        if (event.socket == net::TrafficEvent::Socket::Room && !event.outgoing &&
            event.kind == net::TransportEvent::Kind::Frame) {
            lastRoomFrame = std::chrono::steady_clock::now();
        }
        // Written before it is decoded, so the record already holds an event if handling it goes
        // wrong.
        if (writer) {
            writer->Write(event);
        }
        dumper.Handle(event);
    });

    client.SetIdleTimeout(session.idleTimeout);
    client.SetJoinTimeout(session.joinTimeout);

    bool failed = false;
    bool done = false;
    net::RoomBase* room = nullptr;
    auto fail = [&](const std::string& message) {
        err << "korvadel-roomdump: " << message << "\n" << std::flush;
        failed = true;
    };
    // Before the room is joined nothing more can come of a failure: the session ends with it.
    client.OnError.AddListener([&](const std::string& message) {
        fail(message);
        // `room` is null until Join has returned, so the listeners test it before asking for its
        // state.
        if (room == nullptr || !room->Joined()) {
            done = true;
        }
    });
    client.OnClose.AddListener([&](int code) {
        if (room == nullptr || (!room->Joined() && !room->Left())) {
            fail("the matchmaking connection closed (code " + std::to_string(code) +
                 ") before the room was joined");
            done = true;
        }
    });
    net::ConnectOperation& connecting = client.Connect();
    auto* joined = client.Join<GlobalState>(session.room, session.options);
    room = joined;
    // The room has a connection of its own, opened only once the room reports that it is ready. A
    // failure known at once is read from the returned operation.
    joined->OnReadyToConnect.AddListener([&] {
        const net::ConnectOperation& roomConnecting = joined->Connect();
        if (roomConnecting.Failed()) {
            fail(roomConnecting.Error());
            done = true;
        }
    });
    joined->OnError.AddListener([&](const std::string& message) {
        fail(message);
        if (!joined->Joined()) {
            done = true;
        }
    });
    joined->OnLeave.AddListener([&](const net::LeaveInfo& info) {
        // The server ends a room with 4000 (or a plain 1000); anything else is a lost connection.
        const bool normal = info.consented || info.code == 1000 || info.code == 1005 ||
                            info.code == net::ConsentedLeaveCloseCode;
        if (!normal) {
            fail("the room connection closed (code " + std::to_string(info.code) + ")");
        }
        done = true;
    });

    bool leaving = false;
    while (!done) {
        client.Recv();
        // Covers a failed connect that has not ended the loop through a listener; `failed` keeps
        // the same failure from being reported twice.
        if (connecting.Failed() && !joined->Joined() && !done) {
            if (!failed) {
                fail(connecting.Error());
            }
            failed = true;
            break;
        }
        if (session.stallTimeout.count() > 0 && joined->Joined() && !leaving &&
            std::chrono::steady_clock::now() - lastRoomFrame > session.stallTimeout) {
            // Pings are answered (the idle timeout sees pongs), but the room has moved nothing on.
            fail("the room sent nothing for " + std::to_string(session.stallTimeout.count()) +
                 " ms: the match has stalled");
            break;
        }
        // Leaves only once, then keeps looping so that the close can still arrive and OnLeave can
        // set `done`. `leaving` also turns the stall check off, as a room being left may well fall
        // silent.
        if (stop && !leaving) {
            leaving = true;
            joined->Leave(true); // the room socket closes within a few seconds at the latest
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The dumper puts protocol errors only among the output lines, so they are turned into a
    // failed result here. After an earlier failure the result is 1 anyway and the summary is
    // dropped.
    if (dumper.ErrorCount() > 0 && !failed) {
        fail("the session had " + std::to_string(dumper.ErrorCount()) +
             " protocol error(s): see the \"error\" lines");
    }
    // The observer and the listeners refer to locals declared after `client`, which are destroyed
    // before it, so the connection is closed while these still exist.
    client.Close();
    return failed ? 1 : 0;
}

} // namespace roomdump
