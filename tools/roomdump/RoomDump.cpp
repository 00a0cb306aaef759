// The live and replay modes of korvadel-roomdump.
#include "RoomDump.h"

#include "FrameDumper.h"
#include "TrafficRecord.h"

#include "net/Client.h"
#include "net/FileClientIdStore.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

namespace roomdump {

bool ParseJoinOptions(const std::string& text, net::JoinOptions& options, std::string& error) {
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

int RunReplay(const std::string& recordPath, std::ostream& out, std::ostream& err) {
    std::ifstream in(recordPath, std::ios::binary);
    if (!in) {
        err << "korvadel-roomdump: cannot read " << recordPath << "\n";
        return 1;
    }
    FrameDumper dumper(out);
    std::string line;
    long long number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) {
            continue;
        }
        std::string error;
        auto recorded = ParseRecordLine(line, error);
        if (!recorded) {
            err << "korvadel-roomdump: " << recordPath << " line " << number << " skipped: " << error << "\n";
            continue;
        }
        dumper.Handle(recorded->event);
    }
    return 0;
}

int RunLive(const LiveSession& session, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop) {
    std::unique_ptr<TrafficWriter> writer;
    if (!session.recordPath.empty()) {
        writer = std::make_unique<TrafficWriter>(session.recordPath);
        if (!writer->Ok()) {
            err << "korvadel-roomdump: cannot write " << session.recordPath << "\n";
            return 1;
        }
    }
    std::shared_ptr<net::ClientIdStore> store;
    if (!session.idFile.empty()) {
        store = std::make_shared<net::FileClientIdStore>(session.idFile);
    }
    const bool hasScheme = session.server.rfind("ws://", 0) == 0;
    net::Client client(hasScheme ? session.server : "ws://" + session.server, store);
    FrameDumper dumper(out);
    client.SetTrafficObserver([&](const net::TrafficEvent& event) {
        if (writer) {
            writer->Write(event);
        }
        dumper.Handle(event);
    });

    bool failed = false;
    bool seated = false;
    bool done = false;
    client.OnClose.AddListener([&](int) {
        if (!seated) {
            failed = done = true; // the matchmaking socket closed before a seat was granted
        }
    });
    net::ConnectOperation& connecting = client.Connect();
    auto* room = client.Join<GlobalState>(session.room, session.options);
    room->OnReadyToConnect.AddListener([&] {
        seated = true;
        room->Connect();
    });
    room->OnError.AddListener([&](const std::string& message) {
        if (!room->Joined()) {
            err << "korvadel-roomdump: " << message << "\n";
            failed = true;
            if (!seated) {
                done = true;
            }
        }
    });
    room->OnLeave.AddListener([&](const net::LeaveInfo&) { done = true; });

    bool leaving = false;
    while (!done) {
        client.Recv();
        if (connecting.Failed() && !seated) {
            if (!failed) {
                err << "korvadel-roomdump: " << connecting.Error() << "\n";
            }
            failed = true;
            break;
        }
        if (stop && !leaving) {
            leaving = true;
            room->Leave(true); // the room socket closes within a few seconds at the latest
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    client.Close();
    return failed ? 1 : 0;
}

} // namespace roomdump
