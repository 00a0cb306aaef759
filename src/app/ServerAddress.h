// The game server's address as given on the command line ("HOST:PORT"), checked before anyone uses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

struct ServerAddress {
    std::string host = "127.0.0.1"; // a host name, an IPv4 address, or an IPv6 address without brackets
    std::uint16_t port = 2567;

    // "HOST:PORT", with IPv6 hosts in brackets ("[::1]:2567").
    std::string ToString() const;

    // Accepts only a plain host and a port 1..65535. The host becomes part of a "ws://" address, so
    // anything that could change what that address means (a path, a user, a query, spaces, a second
    // colon outside brackets) is refused. False with the reason in `error`.
    static bool Parse(std::string_view text, ServerAddress& out, std::string& error);
};

} // namespace app
