// Frame parsing for the room protocol's server frames.
#include "FrameParser.h"

#include "ProtocolCode.h"

#include <cstdio>

namespace net {

namespace {

// Turns the raw frames of one socket into messages, keeping one piece of state between calls:
// whether the last frame was a lone code byte whose payload is still due. Parse() first settles
// such a pending payload, and otherwise decides by the first byte whether the frame is a whole
// message or a code. Malformed input comes back as an Error message with a readable text, never as
// an exception of its own. Since order carries meaning, each socket needs its own parser and must
// pass it every frame.
std::string Hex(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", byte);
    return text;
}

ServerMessage Error(std::string text) {
    ServerMessage message;
    message.kind = ServerMessage::Kind::Error;
    message.text = std::move(text);
    return message;
}

// Reads a protocol string: one length byte, then that many bytes.
bool ReadShortString(std::span<const std::uint8_t> frame, std::size_t& pos, std::string& out) {
    if (pos >= frame.size()) {
        return false;
    }
    const std::size_t length = frame[pos];
    // Written as a subtraction that cannot wrap, since pos is below the size here. In a 5-byte
    // frame with pos 1, a length of 3 just fits (5 - 1 - 1 = 3) and pos moves to 5; a length of 4
    // is refused. On failure pos and out stay as they were. A length of 0 succeeds with an empty
    // string, so callers that need text check for that.
    if (length > frame.size() - pos - 1) {
        return false;
    }
    out.assign(reinterpret_cast<const char*>(frame.data() + pos + 1), length);
    pos += 1 + length;
    return true;
}

// Only selects the error wording in Parse(): a known code with extra bytes is described
// differently from an unknown one.
bool IsTwoFrameKnown(std::uint8_t code) {
    switch (static_cast<ProtocolCode>(code)) {
    case ProtocolCode::RoomData:
    case ProtocolCode::RoomState:
    case ProtocolCode::RoomStatePatch:
    case ProtocolCode::RoomList:
        return true;
    default:
        return false;
    }
}

} // namespace

ServerMessage FrameParser::Parse(std::span<const std::uint8_t> frame) {
    if (_awaiting) {
        const std::uint8_t code = _pendingCode;
        // Cleared before the code is examined, so even an unknown code uses up just one payload
        // frame and the next frame is read afresh.
        _awaiting = false;
        ServerMessage message;
        // The payload is not inspected: it may be empty, or begin with a byte that would otherwise
        // be a protocol code.
        message.payload = frame;
        switch (static_cast<ProtocolCode>(code)) {
        case ProtocolCode::RoomData:
            message.kind = ServerMessage::Kind::RoomData;
            return message;
        case ProtocolCode::RoomState:
            message.kind = ServerMessage::Kind::RoomState;
            return message;
        case ProtocolCode::RoomStatePatch:
            message.kind = ServerMessage::Kind::RoomStatePatch;
            return message;
        case ProtocolCode::RoomList:
            message.kind = ServerMessage::Kind::RoomList;
            return message;
        default:
            return Error("unknown protocol code " + Hex(code) + " (its payload of " +
                         std::to_string(frame.size()) + " bytes was skipped)");
        }
    }

    if (frame.empty()) {
        return Error("empty frame");
    }
    const std::uint8_t code = frame[0];
    std::size_t pos = 1;
    ServerMessage message;
    switch (static_cast<ProtocolCode>(code)) {
    case ProtocolCode::UserId:
        message.kind = ServerMessage::Kind::UserId;
        if (!ReadShortString(frame, pos, message.text) || message.text.empty()) {
            return Error("truncated USER_ID frame of " + std::to_string(frame.size()) + " bytes");
        }
        return message;
    case ProtocolCode::JoinRequest: {
        message.kind = ServerMessage::Kind::JoinReply;
        if (frame.size() < 2) {
            return Error("truncated JOIN_REQUEST reply of " + std::to_string(frame.size()) + " bytes");
        }
        // A single byte, which is why the client's request counter stays within 0 to 254.
        message.requestId = frame[1];
        pos = 2;
        if (!ReadShortString(frame, pos, message.roomId) || message.roomId.empty()) {
            return Error("truncated JOIN_REQUEST reply of " + std::to_string(frame.size()) + " bytes");
        }
        // Servers before 0.10.4 send no process id.
        if (pos < frame.size() && !ReadShortString(frame, pos, message.processId)) {
            return Error("truncated process id in a JOIN_REQUEST reply of " + std::to_string(frame.size()) +
                         " bytes");
        }
        return message;
    }
    case ProtocolCode::JoinRoom:
        message.kind = ServerMessage::Kind::JoinRoom;
        // The two strings follow each other and share pos, so the order of these calls matters.
        // Either may be empty.
        if (!ReadShortString(frame, pos, message.text) ||
            !ReadShortString(frame, pos, message.serializerId)) {
            return Error("truncated JOIN_ROOM frame of " + std::to_string(frame.size()) + " bytes");
        }
        // Whatever follows the strings, possibly nothing.
        message.payload = frame.subspan(pos);
        return message;
    case ProtocolCode::JoinError:
        // The server writes the length byte modulo 256, so the rest of the frame is the message.
        message.kind = ServerMessage::Kind::JoinError;
        if (frame.size() >= 2) {
            // Skips the code and the length byte. A message of 300 bytes carries the length 300 -
            // 256 = 44, yet all 300 are kept. A frame with the code alone gives an empty message.
            message.text.assign(reinterpret_cast<const char*>(frame.data() + 2), frame.size() - 2);
        }
        return message;
    case ProtocolCode::LeaveRoom:
        message.kind = ServerMessage::Kind::LeaveRoom;
        return message;
    default:
        break;
    }

    // A code frame has no room for data, so extra bytes are an error and the parser does not start
    // waiting for a payload.
    if (frame.size() != 1) {
        if (IsTwoFrameKnown(code)) {
            return Error("code frame " + Hex(code) + " of " + std::to_string(frame.size()) +
                         " bytes (a code frame has one byte)");
        }
        return Error("unknown protocol code " + Hex(code) + " in a frame of " + std::to_string(frame.size()) +
                     " bytes");
    }
    // A code frame; an unknown code still takes the next frame as its payload, as the reference does.
    _awaiting = true;
    // Remembered because the payload frame does not repeat its code.
    _pendingCode = code;
    return message;
}

} // namespace net
