// Where the client id the server assigned is kept between runs.
#pragma once

#include <optional>
#include <string>

namespace net {

// The server gives a new client its id (USER_ID) once; a client that presents the stored id on its
// next run keeps it, as the browser client does with its local storage. The game implements this
// over its stored settings; FileClientIdStore keeps it in a file.
class ClientIdStore {
public:
    virtual ~ClientIdStore() = default;
    // The stored id, or nothing on the first run.
    virtual std::optional<std::string> Load() = 0;
    // Called on the caller's thread when the server assigns an id.
    virtual void Save(const std::string& clientId) = 0;
};

} // namespace net
