// The address of a game server: "ws://host:port", as the client is created with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

struct Endpoint {
    std::string host;       // name or address; IPv6 without brackets
    std::string port;       // "80" when the text names none
    std::string pathPrefix; // path before the protocol's own ("" or "/game"), without a trailing '/'

    // Parses "ws://host[:port][/path]". Secure and other schemes are refused with `error` set.
    static std::optional<Endpoint> Parse(std::string_view text, std::string& error);

    // "host:port" (IPv6 in brackets), for the HTTP Host header and messages.
    std::string HostAndPort() const;
};

} // namespace net
