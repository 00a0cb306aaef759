// LogLines: reading what the reference server and the programs under test print, line by line, with plain
// string searches: the server's "listening" line, its command and event log lines, a word or a number after
// a marker. (No <regex>: its instantiations cost every test file a long compile, and under the sanitizers
// GCC's maybe-uninitialized analysis misfires inside them.)
#pragma once

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvadel::Testing {

// The word (a run of characters up to the next space or the end) right after the first `marker` in `text`;
// empty when `marker` is not there.
inline std::string WordAfter(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) {
        return "";
    }
    const std::string_view rest = text.substr(at + marker.size());
    return std::string(rest.substr(0, rest.find_first_of(" \t")));
}

// The whole number right after the first `marker` in `text` (a leading "-" allowed); nothing when `marker`
// is not there or no digit follows it.
inline std::optional<long long> NumberAfter(std::string_view text, std::string_view marker) {
    const std::size_t at = text.find(marker);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t i = at + marker.size();
    const bool negative = i < text.size() && text[i] == '-';
    i += negative ? 1 : 0;
    if (i >= text.size() || std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
        return std::nullopt;
    }
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// "HOST:PORT" from the server's first line ("server listening HOST:PORT seed S"); empty for any other line.
inline std::string ListeningEndpoint(std::string_view line) {
    const std::string endpoint = WordAfter(line, "listening ");
    const std::size_t colon = endpoint.rfind(':');
    if (colon == std::string::npos || colon == 0 || !NumberAfter(endpoint, ":").has_value()) {
        return "";
    }
    return endpoint;
}

// The server's command log: "room <roomId> cmd <playerId> <command> <argsJSON> accepted|refused: <reason>".
struct CommandLine {
    std::string room, player, command, args;
    std::string outcome; // "accepted", or "refused: <reason>"
};

// The server's event log: "room <roomId> event <name> <detailsJSON>".
struct EventLine {
    std::string room, name, details;
};

// The first `count` words of `line`, each ended by one space, and what follows them in `rest`; nothing
// when `line` has fewer (or an empty word).
inline std::optional<std::vector<std::string>> LeadingWords(std::string_view line, std::size_t count,
                                                            std::string& rest) {
    std::vector<std::string> words;
    while (words.size() < count) {
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos || space == 0) {
            return std::nullopt;
        }
        words.emplace_back(line.substr(0, space));
        line.remove_prefix(space + 1);
    }
    rest = line;
    return words;
}

inline std::optional<CommandLine> ParseCommandLine(std::string_view line) {
    std::string rest;
    const auto words = LeadingWords(line, 5, rest); // room <roomId> cmd <playerId> <command>
    if (!words || (*words)[0] != "room" || (*words)[2] != "cmd") {
        return std::nullopt;
    }
    CommandLine parsed{(*words)[1], (*words)[3], (*words)[4], "", ""};
    constexpr std::string_view Accepted = " accepted", Refused = " refused: ";
    if (rest.ends_with(Accepted)) {
        parsed.args = rest.substr(0, rest.size() - Accepted.size());
        parsed.outcome = "accepted";
    } else if (const std::size_t at = rest.rfind(Refused); at != std::string::npos) {
        parsed.args = rest.substr(0, at);
        parsed.outcome = rest.substr(at + 1);
    } else {
        return std::nullopt;
    }
    return parsed;
}

inline std::optional<EventLine> ParseEventLine(std::string_view line) {
    std::string rest;
    const auto words = LeadingWords(line, 4, rest); // room <roomId> event <name>
    if (!words || (*words)[0] != "room" || (*words)[2] != "event") {
        return std::nullopt;
    }
    return EventLine{(*words)[1], (*words)[3], rest};
}

} // namespace Korvadel::Testing
