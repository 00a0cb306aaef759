// The listener list of every room-client callback (open, join, message, ...).
#pragma once

#include "schema/Signal.h"

namespace net {

// The same listener list the state notifications use, so game code adds, removes and subscribes
// to client and room callbacks exactly as to record changes:
//     auto id = room->OnJoin.AddListener([] { ... });   room->OnJoin.RemoveListener(id);
//     net::schema::Subscription s = client->OnError.Subscribe([](const std::string& m) { ... });
// Listeners run in order, may add or remove listeners while being called, and an exception a
// listener throws is caught and passed to net::schema::ReportListenerError (set the handler with
// net::schema::SetListenerErrorHandler) while the other listeners still run.
template <class... Args>
using CallbackList = schema::Signal<Args...>;

} // namespace net
