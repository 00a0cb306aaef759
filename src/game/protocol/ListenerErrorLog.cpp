// ListenerErrorLog: the room client's listener-error handler, writing to the engine log.
#include "game/protocol/ListenerErrorLog.h"

#include "engine/Log.h"
#include "net/schema/Signal.h"

#include <string_view>

namespace Korvadel::Scripts::Networking {

namespace {

void LogListenerError(std::string_view message) {
    engine::Log::Error("State listener threw: {0}", message);
}

} // namespace

void ListenerErrorLog::Install() {
    net::schema::SetListenerErrorHandler(&LogListenerError);
}

void ListenerErrorLog::Uninstall() {
    net::schema::SetListenerErrorHandler(nullptr);
}

} // namespace Korvadel::Scripts::Networking
