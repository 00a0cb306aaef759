// NetworkInfo: the settings asset that says where the game server is and which room to join.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Korvadel::Scripts::Networking {

struct NetworkInfo {
    std::string serverAddress =
        "127.0.0.1";           // host name or address of the game server (the local reference server)
    std::string port = "2567"; // server port, as text
    // Inside the editor, connect to the local machine instead. There is no editor in this build; the
    // default follows the build type so that development builds behave like the editor did.
#ifdef NDEBUG
    bool localHostOnEditor = false;
#else
    bool localHostOnEditor = true;
#endif
    std::string RoomName = "bidpvp"; // room type to join

    // "ws://localhost:" + port when `inEditor` and localHostOnEditor; otherwise
    // "ws://" + serverAddress + ":" + port. No path, no secure scheme.
    std::string EndPoint(bool inEditor = false) const;

    // Reads a "HOST:PORT" command-line value into serverAddress and port (and clears
    // localHostOnEditor: an explicit server is always used). The host must be a name or address made
    // of letters, digits, '.', '-' and '_' (or a bracketed IPv6 address) and the port 1..65535, so the
    // text cannot change the path or query of the endpoint URL. Returns an error text, or nothing.
    std::optional<std::string> SetServer(std::string_view hostAndPort);
};

} // namespace Korvadel::Scripts::Networking
