// Parsing of server addresses.
#include "Endpoint.h"

#include <algorithm>

namespace net {

std::optional<Endpoint> Endpoint::Parse(std::string_view text, std::string& error) {
    constexpr std::string_view scheme = "ws://";
    if (text.substr(0, scheme.size()) != scheme) {
        error = "endpoint \"" + std::string(text) + "\" does not start with ws://";
        return std::nullopt;
    }
    std::string_view rest = text.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // Callers append their own "/...", so "/game/" becomes "/game" and a lone "/" becomes an empty
    // prefix.
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    if (path.find_first_of("?#") != std::string_view::npos) {
        error = "endpoint \"" + std::string(text) + "\" has a query or fragment";
        return std::nullopt;
    }

    Endpoint endpoint;
    endpoint.port = "80";
    std::string_view portText;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            error = "endpoint \"" + std::string(text) + "\" has an unclosed IPv6 address";
            return std::nullopt;
        }
        // For "[::1]:2567" the bracket closes at index 4, so the host is the 3 characters "::1"
        // and the rest is ":2567".
        endpoint.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                error = "endpoint \"" + std::string(text) + "\" has text after its address";
                return std::nullopt;
            }
            portText = after.substr(1);
        }
    } else {
        const std::size_t colon = authority.rfind(':');
        // Without a colon the position is npos and the whole authority becomes the host.
        endpoint.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
        }
    }
    if (endpoint.host.empty()) {
        error = "endpoint \"" + std::string(text) + "\" has no host";
        return std::nullopt;
    }
    if (authority.find('@') != std::string_view::npos) {
        error = "endpoint \"" + std::string(text) + "\" carries user information";
        return std::nullopt;
    }
    // A trailing colon with no digits, as in "host:", must enter this branch to be refused instead
    // of getting port 80. Reading the last character is allowed because an empty authority has
    // already failed the host check.
    if (!portText.empty() || authority.back() == ':') {
        const bool digits =
            !portText.empty() && portText.size() <= 5 &&
            std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The limit of five digits keeps std::stoi from overflowing; it runs only on digits.
        // "99999" passes the digit test and fails the range, and "0" is refused too.
        if (!digits || std::stoi(std::string(portText)) == 0 || std::stoi(std::string(portText)) > 65535) {
            error = "endpoint \"" + std::string(text) + "\" has an invalid port";
            return std::nullopt;
        }
        endpoint.port = std::string(portText);
    }
    endpoint.pathPrefix = std::string(path);
    return endpoint;
}

std::string Endpoint::HostAndPort() const {
    // A colon in the host can only mean an IPv6 address, whose brackets Parse() removed. Host
    // "::1" with port "2567" gives "[::1]:2567".
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + port;
}

} // namespace net
