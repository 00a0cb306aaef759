// ServerCommandLog: the reference server's command log (the file of its --command-log), read once: every
// command a player sent with the server's verdict, each line read as ParseCommandLine reads it, and the
// questions every end-to-end test asks of it (whose commands are the client's, and what it sent).
#pragma once

#include "LogLines.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Korvadel::Testing {

class ServerCommandLog {
public:
    struct Command : CommandLine {
        std::string line; // as the server wrote it, for failure messages
    };

    // Reads `file`: nothing when it is missing.
    explicit ServerCommandLog(const std::filesystem::path& file);

    // Every line, commands or not.
    const std::vector<std::string>& Lines() const { return _lines; }
    // Every command, in the order the server took them.
    const std::vector<Command>& Commands() const { return _commands; }
    // The client's player: the one that sent "ready" (bots send none), the last one when several did;
    // empty when nobody did.
    std::string ReadyPlayer() const;
    // The commands `player` sent, in order.
    std::vector<Command> SentBy(const std::string& player) const;
    // The lines of `commands`, each ended by a newline: what a failing assertion prints.
    static std::string Text(const std::vector<Command>& commands);

private:
    std::vector<std::string> _lines;
    std::vector<Command> _commands;
};

} // namespace Korvadel::Testing
