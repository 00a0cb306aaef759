// NetworkInfo: the endpoint text and reading the server flag.
#include "game/protocol/NetworkInfo.h"

#include <algorithm>
#include <cctype>

namespace Korvadel::Scripts::Networking {

// Builds the WebSocket address and lets a HOST:PORT text replace the configured server. SetServer
// checks both parts before writing, so an error text means the fields are unchanged, and nullopt
// means EndPoint will use the new ones.
std::string NetworkInfo::EndPoint(bool inEditor) const {
    if (inEditor && localHostOnEditor) {
        return "ws://localhost:" + port;
    }
    return "ws://" + serverAddress + ":" + port;
}

std::optional<std::string> NetworkInfo::SetServer(std::string_view hostAndPort) {
    // Splitting at the last colon keeps a bracketed IPv6 host whole: "[::1]:8080" gives "[::1]"
    // and "8080".
    const std::size_t colon = hostAndPort.rfind(':');
    if (colon == std::string_view::npos) {
        return "server \"" + std::string(hostAndPort) + "\" is not HOST:PORT";
    }
    std::string_view host = hostAndPort.substr(0, colon);
    std::string_view portText = hostAndPort.substr(colon + 1);

    auto hostChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    };
    auto ipv6Char = [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    };
    bool hostOk = false;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        hostOk = std::all_of(host.begin() + 1, host.end() - 1, ipv6Char);
    } else {
        hostOk = !host.empty() && std::all_of(host.begin(), host.end(), hostChar);
    }
    if (!hostOk) {
        return "server host \"" + std::string(host) + "\" is not a host name or address";
    }
    // At most five digits keeps stoi from overflowing; "70000" passes here and fails the range
    // check.
    bool portOk = !portText.empty() && portText.size() <= 5 &&
                  std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (portOk) {
        const int number = std::stoi(std::string(portText));
        portOk = number >= 1 && number <= 65535;
    }
    if (!portOk) {
        return "server port \"" + std::string(portText) + "\" is not a number from 1 to 65535";
    }
    serverAddress = std::string(host);
    port = std::string(portText);
    // Without this, EndPoint(true) would still return localhost and ignore the server just set.
    localHostOnEditor = false;
    return std::nullopt;
}

} // namespace Korvadel::Scripts::Networking
