/*
 * The constructor fills two lists in one pass, the raw lines and those that parse as commands, and
 * the queries then scan the commands and hand back copies. Nothing is read again later, so the log
 * must be complete when the object is built.
 */
#include "ServerCommandLog.h"

#include <fstream>
#include <optional>
#include <utility>

namespace Korvadel::Testing {

ServerCommandLog::ServerCommandLog(const std::filesystem::path& file) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (std::optional<CommandLine> command = ParseCommandLine(line)) {
            // `line` is copied here since it is moved into `_lines` below; moving first would
            // leave the command without its text.
            _commands.push_back({std::move(*command), line});
        }
        _lines.push_back(std::move(line));
    }
}

std::string ServerCommandLog::ReadyPlayer() const {
    std::string player;
    for (const Command& command : _commands) {
        if (command.command == "ready") {
            player = command.player;
        }
    }
    return player;
}

std::vector<ServerCommandLog::Command> ServerCommandLog::SentBy(const std::string& player) const {
    std::vector<Command> sent;
    for (const Command& command : _commands) {
        if (command.player == player) {
            sent.push_back(command);
        }
    }
    return sent;
}

std::string ServerCommandLog::Text(const std::vector<Command>& commands) {
    std::string text;
    for (const Command& command : commands) {
        text += command.line + "\n";
    }
    return text;
}

} // namespace Korvadel::Testing
