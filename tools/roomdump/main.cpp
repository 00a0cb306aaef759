// korvadel-roomdump: joins a room of the game's state type and prints every frame's notifications
// and the decoded state as JSON lines; records raw traffic and replays it offline.
//
//   korvadel-roomdump HOST:PORT ROOM [--options JSON] [--record FILE]
//   korvadel-roomdump --replay FILE
#include "FrameDumper.h"
#include "TrafficRecord.h"

#include "net/Client.h"
#include "net/FileClientIdStore.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

std::atomic<bool> interrupted{false};

void OnSignal(int) {
    interrupted = true;
}

// Builds join options from a JSON object of text, number and boolean values.
bool ParseOptions(const std::string& text, net::JoinOptions& options, std::string& error) {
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

int Replay(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "korvadel-roomdump: cannot read " << path << "\n";
        return 1;
    }
    roomdump::FrameDumper dumper(std::cout);
    std::string line;
    long long number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) {
            continue;
        }
        std::string error;
        auto recorded = roomdump::ParseRecordLine(line, error);
        if (!recorded) {
            std::cerr << "korvadel-roomdump: " << path << " line " << number << " skipped: " << error << "\n";
            continue;
        }
        dumper.Handle(recorded->event);
    }
    return 0;
}

int Live(const std::string& server, const std::string& roomName, const net::JoinOptions& options,
         const std::string& recordPath, const std::string& idFile) {
    std::unique_ptr<roomdump::TrafficWriter> writer;
    if (!recordPath.empty()) {
        writer = std::make_unique<roomdump::TrafficWriter>(recordPath);
        if (!writer->Ok()) {
            std::cerr << "korvadel-roomdump: cannot write " << recordPath << "\n";
            return 1;
        }
    }
    std::shared_ptr<net::ClientIdStore> store;
    if (!idFile.empty()) {
        store = std::make_shared<net::FileClientIdStore>(idFile);
    }
    net::Client client("ws://" + server, store);
    roomdump::FrameDumper dumper(std::cout);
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
            failed = done = true;
        }
    });
    net::ConnectOperation& connecting = client.Connect();
    auto* room = client.Join<GlobalState>(roomName, options);
    room->OnReadyToConnect.AddListener([&] {
        seated = true;
        room->Connect();
    });
    room->OnError.AddListener([&](const std::string& message) {
        if (!room->Joined()) {
            std::cerr << "korvadel-roomdump: " << message << "\n";
            failed = true;
            if (!seated) {
                done = true;
            }
        }
    });
    room->OnLeave.AddListener([&](const net::LeaveInfo&) { done = true; });

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    bool leaving = false;
    while (!done) {
        client.Recv();
        if (connecting.Failed() && !seated) {
            std::cerr << "korvadel-roomdump: " << connecting.Error() << "\n";
            failed = true;
            break;
        }
        if (interrupted && !leaving) {
            leaving = true;
            room->Leave(true); // the room socket closes within a few seconds at the latest
            client.Close();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    client.Recv();
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Joins a game room and prints, for every frame received, the state notifications it raised "
                 "and the decoded state, as JSON lines."};
    std::string server;
    std::string roomName;
    std::string optionsText = "{}";
    std::string recordPath;
    std::string replayPath;
    std::string idFile = net::FileClientIdStore::DefaultPath("roomdump-client-id").string();
    bool freshId = false;
    app.add_option("server", server, "HOST:PORT of the game server");
    app.add_option("room", roomName, "room type to join (its state must be GlobalState)");
    app.add_option("--options", optionsText,
                   "join options as a JSON object, e.g. {\"name\":\"Ana\",\"avatar\":3}");
    app.add_option("--record", recordPath, "also save every raw frame (direction, time, bytes) to FILE");
    app.add_option("--replay", replayPath, "print the lines of a recorded session instead of connecting");
    app.add_option("--id-file", idFile, "where the client id is kept between runs");
    app.add_flag("--new-id", freshId, "ask the server for a new client id and keep none");
    CLI11_PARSE(app, argc, argv);

    try {
        if (!replayPath.empty()) {
            if (!server.empty() || !recordPath.empty()) {
                std::cerr << "korvadel-roomdump: --replay takes no server, room or --record\n";
                return 2;
            }
            return Replay(replayPath);
        }
        if (server.empty() || roomName.empty()) {
            std::cerr << app.help();
            return 2;
        }
        net::JoinOptions options;
        std::string error;
        if (!ParseOptions(optionsText, options, error)) {
            std::cerr << "korvadel-roomdump: " << error << "\n";
            return 2;
        }
        return Live(server, roomName, options, recordPath, freshId ? std::string() : idFile);
    } catch (const std::exception& e) {
        std::cerr << "korvadel-roomdump: " << e.what() << "\n";
        return 1;
    }
}
