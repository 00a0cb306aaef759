// Boost.Beast WebSocket client run on a private io_context thread.
#include "WebSocketTransport.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace net {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct WebSocketTransport::Impl {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
    tcp::resolver resolver{io};
    websocket::stream<beast::tcp_stream> ws{io};
    asio::steady_timer closeTimer{io};
    beast::flat_buffer buffer;
    websocket::response_type upgradeResponse;

    // Touched only on the I/O thread.
    std::string hostHeader;
    std::string target;
    std::deque<std::vector<std::uint8_t>> outgoing;
    bool open = false;
    bool writing = false;
    bool closing = false;
    bool finished = false;
    std::optional<std::uint16_t> closeRequest;

    // Shared with the caller's thread.
    std::mutex mutex;
    std::vector<TransportEvent> events;

    std::thread thread;
    std::promise<void> stopped;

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

    void FailBeforeOpen(const char* step, const beast::error_code& ec) {
        if (closeRequest || finished) {
            Finish(1006); // cancelled by Close or the destructor
            return;
        }
        PushError(std::string(step) + " " + hostHeader + " failed: " + ec.message());
        Finish(1006);
    }

    void Start(const Endpoint& endpoint) {
        if (finished || closeRequest) {
            Finish(1006); // closed before the connection was started
            return;
        }
        beast::error_code ec;
        const auto address = asio::ip::make_address(endpoint.host, ec);
        const auto port = static_cast<unsigned short>(std::stoi(endpoint.port));
        beast::get_lowest_layer(ws).expires_after(ConnectTimeout);
        if (!ec) {
            beast::get_lowest_layer(ws).async_connect(tcp::endpoint(address, port),
                                                      [this](beast::error_code e) { OnConnected(e); });
            return;
        }
        resolver.async_resolve(
            endpoint.host, endpoint.port, [this](beast::error_code e, tcp::resolver::results_type results) {
                if (e || finished || closeRequest) {
                    FailBeforeOpen("resolving", e ? e : asio::error::operation_aborted);
                    return;
                }
                beast::get_lowest_layer(ws).async_connect(
                    results, [this](beast::error_code e2, const tcp::endpoint&) { OnConnected(e2); });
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
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        ws.set_option(timeouts);
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::request_type& request) { request.set(http::field::user_agent, "korvadel-net"); }));
        ws.read_message_max(MaxFrameBytes);
        ws.auto_fragment(false);
        ws.binary(true);
        ws.async_handshake(upgradeResponse, hostHeader, target,
                           [this](beast::error_code e) { OnUpgraded(e); });
    }

    void OnUpgraded(beast::error_code ec) {
        if (ec || finished || closeRequest) {
            if (ec == websocket::error::upgrade_declined && !closeRequest) {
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
    }

    void ReadNext() {
        ws.async_read(buffer, [this](beast::error_code ec, std::size_t) {
            if (ec) {
                OnReadFailed(ec);
                return;
            }
            const auto data = buffer.cdata();
            const auto* begin = static_cast<const std::uint8_t*>(data.data());
            TransportEvent event;
            event.kind = TransportEvent::Kind::Frame;
            event.bytes.assign(begin, begin + data.size());
            buffer.consume(buffer.size());
            Push(std::move(event));
            ReadNext();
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
        Finish(1006, ec.message());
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
        ws.async_write(asio::buffer(outgoing.front()), [this](beast::error_code ec, std::size_t) {
            writing = false;
            if (ec) {
                if (!finished && !closing) {
                    PushError("sending to " + hostHeader + " failed: " + ec.message());
                    Finish(1006);
                }
                return;
            }
            outgoing.pop_front();
            WriteNext();
        });
    }

    void BeginClose() {
        closing = true;
        ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(*closeRequest)),
                       [this](beast::error_code) { Finish(*closeRequest); });
    }

    void RequestClose(std::uint16_t code) {
        if (finished || closeRequest) {
            return;
        }
        closeRequest = code;
        if (!open) {
            // Still resolving, connecting or upgrading: cancel; the pending step reports the close.
            resolver.cancel();
            beast::get_lowest_layer(ws).cancel();
            return;
        }
        WriteNext();
    }

    void Abort() {
        if (!closeRequest) {
            closeRequest = static_cast<std::uint16_t>(1006);
        }
        Finish(1006);
    }
};

WebSocketTransport::WebSocketTransport() : _impl(std::make_unique<Impl>()) {}

WebSocketTransport::~WebSocketTransport() {
    Impl* impl = _impl.get();
    if (impl->thread.joinable()) {
        asio::post(impl->io, [impl] { impl->Abort(); });
        impl->work.reset();
        // Aborting ends every operation at once; the stop below is only a guard against a peer or a
        // resolver that keeps the loop busy.
        auto stopped = impl->stopped.get_future();
        if (stopped.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            impl->io.stop();
        }
        impl->thread.join();
    }
}

void WebSocketTransport::Open(const Endpoint& endpoint, const std::string& target) {
    if (_started) {
        return;
    }
    _started = true;
    Impl* impl = _impl.get();
    impl->hostHeader = endpoint.HostAndPort();
    impl->target = target;
    asio::post(impl->io, [impl, endpoint] { impl->Start(endpoint); });
    impl->thread = std::thread([impl] {
        try {
            impl->io.run();
        } catch (const std::exception& e) {
            impl->PushError(std::string("socket thread failed: ") + e.what());
        }
        impl->stopped.set_value();
    });
}

void WebSocketTransport::Send(std::vector<std::uint8_t> frame) {
    Impl* impl = _impl.get();
    asio::post(impl->io, [impl, frame = std::move(frame)]() mutable {
        if (impl->finished || impl->closeRequest) {
            return;
        }
        impl->outgoing.push_back(std::move(frame));
        impl->WriteNext();
    });
}

void WebSocketTransport::Close(std::uint16_t code) {
    Impl* impl = _impl.get();
    asio::post(impl->io, [impl, code] { impl->RequestClose(code); });
}

void WebSocketTransport::CloseAfter(std::chrono::milliseconds delay, std::uint16_t code) {
    Impl* impl = _impl.get();
    asio::post(impl->io, [impl, delay, code] {
        if (impl->finished) {
            return;
        }
        impl->closeTimer.expires_after(delay);
        impl->closeTimer.async_wait([impl, code](beast::error_code ec) {
            if (!ec) {
                impl->RequestClose(code);
            }
        });
    });
}

std::vector<TransportEvent> WebSocketTransport::TakeEvents() {
    std::vector<TransportEvent> taken;
    std::lock_guard lock(_impl->mutex);
    taken.swap(_impl->events);
    return taken;
}

} // namespace net
