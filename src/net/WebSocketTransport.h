// One client WebSocket served by its client's I/O thread, which only moves raw frames in and out.
#pragma once

#include "Endpoint.h"
#include "IoThread.h"
#include "TransportEvent.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

// Open starts connecting; events (Open, Frame, Error, Close) queue up until the caller takes them
// with TakeEvents on its own thread. Frames sent before the socket is open wait and go out in
// order once it opens. Pings are answered by the socket thread. Close is always the last event,
// exactly once after Open was called. Destroying the transport aborts the connection without
// waiting for the peer; the I/O thread must outlive it.
//
// A connection that ends other than by a close handshake (an idle timeout, a protocol violation by
// the server, a reset, the TCP connection closed) reports one Error with the reason before its
// Close, unless the caller had asked to close. The socket pings the server when nothing arrived for
// half the idle timeout, and gives up when nothing arrived for the whole of it (a frozen server,
// a lost network): the WebSocket server answers pings even when the room has nothing to send.
//
// While open it also pings the server once every PingInterval (one ping in flight at a time) and
// times each pong: RoundTrip is the longest of the last RoundTripSamples round trips, a bound the
// game counts its deadlines down by.
class WebSocketTransport {
public:
    static constexpr std::size_t MaxFrameBytes = 4U << 20;    // 4 MiB; larger frames fail the socket (1009)
    static constexpr std::chrono::seconds ConnectTimeout{10}; // TCP connect plus upgrade
    static constexpr std::chrono::milliseconds DefaultIdleTimeout{10000};
    static constexpr std::chrono::milliseconds PingInterval{1000};
    static constexpr std::size_t RoundTripSamples = 8;

    explicit WebSocketTransport(IoThread& ioThread);
    ~WebSocketTransport();
    WebSocketTransport(const WebSocketTransport&) = delete;
    WebSocketTransport& operator=(const WebSocketTransport&) = delete;

    // Connects to the endpoint's host and port and upgrades with `target` ("/?colyseusid=...").
    // Calls after the first are ignored.
    void Open(const Endpoint& endpoint, const std::string& target);

    // How long the open socket may receive nothing (not even a pong) before it fails; takes
    // effect at the next Open.
    void SetIdleTimeout(std::chrono::milliseconds timeout);

    // Queues one binary frame.
    void Send(std::vector<std::uint8_t> frame);

    // Closes with the code once queued frames are out; before the socket is open it cancels the
    // connection attempt. Later calls are ignored.
    void Close(std::uint16_t code);

    // If the socket is still open after the delay, closes it with the code (a bound on waiting for
    // the server to end the connection itself).
    void CloseAfter(std::chrono::milliseconds delay, std::uint16_t code);

    // Every event queued since the last call, oldest first.
    std::vector<TransportEvent> TakeEvents();

    bool Started() const { return _started; }

    // The longest of the last RoundTripSamples ping round trips; nothing before the first pong.
    // Safe to call from any thread.
    std::optional<std::chrono::microseconds> RoundTrip() const;

private:
    struct Impl;
    std::shared_ptr<Impl> _impl; // also held by its pending operations
    IoThread& _ioThread;
    bool _started = false;
};

} // namespace net
