// Boost.Beast WebSocket client run on its client's I/O thread.
#include "WebSocketTransport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Everything but `mutex` and `events` is touched only on the I/O thread. Every pending operation
// holds a reference, so the object lives until the last one has completed.
struct WebSocketTransport::Impl : std::enable_shared_from_this<Impl> {
    explicit Impl(asio::io_context& io) : resolver(io), ws(io), closeTimer(io), pingTimer(io) {}

    tcp::resolver resolver;
    websocket::stream<beast::tcp_stream> ws;
    asio::steady_timer closeTimer;
    asio::steady_timer pingTimer;
    beast::flat_buffer buffer;
    // Filled in by the handshake and kept so that OnUpgraded can report the status and body of a
    // refusal.
    websocket::response_type upgradeResponse;

    std::string hostHeader;
    std::string target;
    std::chrono::milliseconds idleTimeout = DefaultIdleTimeout;
    std::deque<std::vector<std::uint8_t>> outgoing;
    bool open = false;
    bool writing = false;
    bool closing = false;
    bool finished = false;
    bool peerClosed = false; // the server's close frame arrived: the connection is ending normally
    std::optional<std::uint16_t> closeRequest;
    // The round-trip ping: its payload, when it went out, and a close that waits for it (the stream
    // takes no close while a ping of its caller is being written).
    std::uint32_t pingNumber = 0;
    bool pingInFlight = false;
    bool closeAfterPing = false;
    websocket::ping_data pingPayload;
    std::chrono::steady_clock::time_point pingSentAt;

    mutable std::mutex mutex;
    std::vector<TransportEvent> events;
    std::deque<std::chrono::microseconds> roundTrips; // the last RoundTripSamples, newest last

    void Push(TransportEvent event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
    }

    void PushError(std::string text) {
        TransportEvent event;
        event.kind = TransportEvent::Kind::Error;
        event.text = std::move(text);
        Push(std::move(event));
    }

    void Finish(int code, std::string reason = {}) {
        if (finished) {
            return;
        }
        finished = true;
        open = false;
        closeTimer.cancel();
        pingTimer.cancel();
        resolver.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws).close();
        TransportEvent event;
        event.kind = TransportEvent::Kind::Close;
        event.code = closeRequest ? *closeRequest : code;
        event.text = std::move(reason);
        Push(std::move(event));
    }

    // An attempt that ends because a close was asked for is not an error, so then only the Close
    // event is queued.
    void FailBeforeOpen(const char* step, const beast::error_code& ec) {
        if (!closeRequest && !finished) {
            PushError(std::string(step) + " " + hostHeader + " failed: " + ec.message());
        }
        Finish(1006);
    }

    void Start(const Endpoint& endpoint) {
        // A Close posted ahead of Open finds nothing pending to report it, so the event is
        // produced here.
        if (finished || closeRequest) {
            Finish(1006); // closed before the connection was started
            return;
        }
        beast::error_code ec;
        // A literal IP address parses without error and goes straight to connecting; a host name
        // sets `ec` and takes the resolver path below.
        const auto address = asio::ip::make_address(endpoint.host, ec);
        const auto port = static_cast<unsigned short>(std::stoi(endpoint.port));
        // The deadline is fixed now, so time spent resolving counts against the connect that
        // follows. It belongs to the TCP stream and does not stop the resolver itself.
        beast::get_lowest_layer(ws).expires_after(ConnectTimeout);
        auto self = shared_from_this();
        if (!ec) {
            beast::get_lowest_layer(ws).async_connect(tcp::endpoint(address, port),
                                                      [self](beast::error_code e) { self->OnConnected(e); });
            return;
        }
        resolver.async_resolve(
            endpoint.host, endpoint.port,
            [self](beast::error_code e, const tcp::resolver::results_type& results) {
                // The flags are checked even on success, since a result already queued for
                // delivery is not undone by a cancel. Without this a connect would start after the
                // close.
                if (e || self->finished || self->closeRequest) {
                    self->FailBeforeOpen("resolving", e ? e : asio::error::operation_aborted);
                    return;
                }
                beast::get_lowest_layer(self->ws).async_connect(
                    results, [self](beast::error_code e2, const tcp::endpoint&) { self->OnConnected(e2); });
            });
    }

    void OnConnected(beast::error_code ec) {
        if (ec || finished || closeRequest) {
            FailBeforeOpen("connecting to", ec ? ec : asio::error::operation_aborted);
            return;
        }
        beast::get_lowest_layer(ws).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = ConnectTimeout;
        timeouts.idle_timeout = idleTimeout;
        timeouts.keep_alive_pings = true;
        ws.set_option(timeouts);
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(http::field::user_agent, "korvadel-net"); }));
        // The server's close frame, seen before the stream answers it and waits for the end of the TCP
        // connection; and the pongs that time the round trip. (The stream keeps one control callback.)
        ws.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
            if (kind == websocket::frame_type::close) {
                peerClosed = true;
            } else if (kind == websocket::frame_type::pong) {
                OnPong(payload);
            }
        });
        ws.read_message_max(MaxFrameBytes);
        ws.auto_fragment(false);
        ws.binary(true);
        ws.async_handshake(upgradeResponse, hostHeader, target,
                           [self = shared_from_this()](beast::error_code e) { self->OnUpgraded(e); });
    }

    void OnUpgraded(beast::error_code ec) {
        if (ec || finished || closeRequest) {
            if (ec == websocket::error::upgrade_declined && !closeRequest && !finished) {
                PushError("the server refused the WebSocket upgrade of " + hostHeader + target + ": HTTP " +
                          std::to_string(upgradeResponse.result_int()) + " " +
                          std::string(upgradeResponse.reason()) +
                          (upgradeResponse.body().empty() ? "" : " (" + upgradeResponse.body() + ")"));
                Finish(1006);
                return;
            }
            FailBeforeOpen("upgrading", ec ? ec : asio::error::operation_aborted);
            return;
        }
        open = true;
        TransportEvent event;
        event.kind = TransportEvent::Kind::Open;
        Push(std::move(event));
        ReadNext();
        WriteNext();
        SchedulePing();
    }

    void SchedulePing() {
        pingTimer.expires_after(PingInterval);
        pingTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || !self->open || self->finished || self->closing || self->closeRequest ||
                self->pingInFlight) {
                return;
            }
            const std::string text = "rtt " + std::to_string(++self->pingNumber);
            self->pingPayload = websocket::ping_data(beast::string_view(text));
            self->pingInFlight = true;
            self->pingSentAt = std::chrono::steady_clock::now();
            self->ws.async_ping(self->pingPayload, [self](beast::error_code e) {
                self->pingInFlight = false;
                if (self->closeAfterPing && !self->finished) {
                    self->closeAfterPing = false;
                    self->BeginClose();
                    return;
                }
                if (!e) {
                    self->SchedulePing();
                }
            });
        });
    }

    // A pong that answers the last ping sent (the stream's own keep-alive pings carry no payload).
    void OnPong(beast::string_view payload) {
        if (pingNumber == 0 || payload != beast::string_view(pingPayload.data(), pingPayload.size())) {
            return;
        }
        const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - pingSentAt);
        std::lock_guard lock(mutex);
        roundTrips.push_back(took);
        if (roundTrips.size() > RoundTripSamples) {
            roundTrips.pop_front();
        }
    }

    void ReadNext() {
        ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                self->OnReadFailed(ec);
                return;
            }
            if (self->finished) {
                return; // the socket is closed already: no further read may be started on it
            }
            const auto data = self->buffer.cdata();
            const auto* begin = static_cast<const std::uint8_t*>(data.data());
            TransportEvent event;
            event.kind = TransportEvent::Kind::Frame;
            event.bytes.assign(begin, begin + data.size());
            self->buffer.consume(self->buffer.size());
            self->Push(std::move(event));
            self->ReadNext();
        });
    }

    void OnReadFailed(beast::error_code ec) {
        if (ec == websocket::error::closed) {
            const auto& reason = ws.reason();
            const int code = static_cast<int>(reason.code);
            Finish(code == 0 ? 1005 : code, std::string(reason.reason.c_str()));
            return;
        }
        if (ec == websocket::error::message_too_big && !closeRequest) {
            PushError("the server sent a frame larger than " + std::to_string(MaxFrameBytes) + " bytes");
            Finish(1009);
            return;
        }
        if (closing) {
            return; // the close operation reports
        }
        if (peerClosed) {
            // The server closed and its close was answered; only the end of the TCP connection was not seen
            // (a server that stops reading after its close, the stream's idle timer closing the socket in
            // the meantime). Nothing broke: the server's own close code stands.
            const int code = static_cast<int>(ws.reason().code);
            Finish(code == 0 ? 1005 : code, std::string(ws.reason().reason.c_str()));
            return;
        }
        if (!closeRequest && !finished) {
            PushError(LostText(ec));
        }
        Finish(1006, ec.message());
    }

    // Why an open connection ended without a close handshake, as the player's log should say it.
    std::string LostText(const beast::error_code& ec) const {
        if (ec == beast::error::timeout) {
            return "the server at " + hostHeader + " stopped answering (nothing received for " +
                   std::to_string(idleTimeout.count()) + " ms)";
        }
        if (ec == asio::error::eof || ec == asio::error::connection_reset ||
            ec == asio::error::connection_aborted || ec == asio::error::broken_pipe) {
            return "the connection to " + hostHeader + " was lost: " + ec.message();
        }
        return "the server at " + hostHeader + " broke the WebSocket protocol: " + ec.message();
    }

    void WriteNext() {
        if (!open || writing || finished || closing) {
            return;
        }
        if (outgoing.empty()) {
            if (closeRequest) {
                BeginClose();
            }
            return;
        }
        writing = true;
        ws.async_write(
            asio::buffer(outgoing.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
                self->writing = false;
                if (ec) {
                    if (!self->finished && !self->closing) {
                        // A peer that stops reading fills the socket until the idle timeout ends it.
                        self->PushError(ec == beast::error::timeout
                                            ? self->LostText(ec)
                                            : "sending to " + self->hostHeader + " failed: " + ec.message());
                        self->Finish(1006);
                    }
                    return;
                }
                self->outgoing.pop_front();
                self->WriteNext();
            });
    }

    void BeginClose() {
        if (pingInFlight) {
            closeAfterPing = true;
            return;
        }
        closing = true;
        ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(*closeRequest)),
                       [self = shared_from_this()](beast::error_code) { self->Finish(*self->closeRequest); });
    }

    // The first request wins and later codes are ignored. On an open connection the close may
    // begin later, when the write in progress and the queue behind it are done.
    void RequestClose(std::uint16_t code) {
        if (finished || closeRequest) {
            return;
        }
        closeRequest = code;
        if (!open) {
            // Still resolving, connecting or upgrading: the pending step reports the close. Close the
            // socket rather than cancel it: a cancel that lands between the upgrade's write and its
            // read is lost, and the read then waits for a server that may never answer.
            resolver.cancel();
            beast::get_lowest_layer(ws).close();
            return;
        }
        WriteNext();
    }

    // Ends without a closing handshake and drops queued frames. Setting `closeRequest` first keeps
    // the handlers still to come from reporting errors; a code requested earlier is kept.
    void Abort() {
        if (!closeRequest) {
            closeRequest = static_cast<std::uint16_t>(1006);
        }
        Finish(1006);
    }
};

WebSocketTransport::WebSocketTransport(IoThread& ioThread)
    : _impl(std::make_shared<Impl>(ioThread.Context())), _ioThread(ioThread) {}

// Does not wait for the I/O thread. The posted handler holds its own reference to the state, so it
// may run after this object is gone, but the context must still exist here.
WebSocketTransport::~WebSocketTransport() {
    // Ends every operation at once; the last one to complete frees the state.
    asio::post(_ioThread.Context(), [impl = _impl] { impl->Abort(); });
}

// Only the first call has an effect. The header and target are written on the caller's thread,
// which is sound because they are set before Start is posted and not read before it runs. The
// endpoint is copied into the handler.
void WebSocketTransport::Open(const Endpoint& endpoint, const std::string& target) {
    if (_started) {
        return;
    }
    _started = true;
    _impl->hostHeader = endpoint.HostAndPort();
    _impl->target = target;
    asio::post(_ioThread.Context(), [impl = _impl, endpoint] { impl->Start(endpoint); });
    _ioThread.Start();
}

void WebSocketTransport::SetIdleTimeout(std::chrono::milliseconds timeout) {
    asio::post(_ioThread.Context(), [impl = _impl, timeout] { impl->idleTimeout = timeout; });
}

// May be called before the connection opens: the frame then waits in the queue until OnUpgraded.
// After a close request it is dropped silently.
void WebSocketTransport::Send(std::vector<std::uint8_t> frame) {
    asio::post(_ioThread.Context(), [impl = _impl, frame = std::move(frame)]() mutable {
        if (impl->finished || impl->closeRequest) {
            return;
        }
        impl->outgoing.push_back(std::move(frame));
        impl->WriteNext();
    });
}

void WebSocketTransport::Close(std::uint16_t code) {
    asio::post(_ioThread.Context(), [impl = _impl, code] { impl->RequestClose(code); });
}

void WebSocketTransport::CloseAfter(std::chrono::milliseconds delay, std::uint16_t code) {
    asio::post(_ioThread.Context(), [impl = _impl, delay, code] {
        if (impl->finished) {
            return;
        }
        // Setting a new expiry cancels an earlier wait, whose handler then gets an error and does
        // nothing, so the latest delay and code count. Frames can still be sent until the timer
        // fires.
        impl->closeTimer.expires_after(delay);
        impl->closeTimer.async_wait([impl, code](beast::error_code ec) {
            if (!ec) {
                impl->RequestClose(code);
            }
        });
    });
}

std::optional<std::chrono::microseconds> WebSocketTransport::RoundTrip() const {
    std::lock_guard lock(_impl->mutex);
    if (_impl->roundTrips.empty()) {
        return std::nullopt;
    }
    return *std::max_element(_impl->roundTrips.begin(), _impl->roundTrips.end());
}

// Returns the queued events in order and leaves the queue empty, without waiting for new ones.
// Swapping keeps the lock short, so the I/O thread is hardly held up in Push.
std::vector<TransportEvent> WebSocketTransport::TakeEvents() {
    std::vector<TransportEvent> taken;
    std::lock_guard lock(_impl->mutex);
    taken.swap(_impl->events);
    return taken;
}

} // namespace net
