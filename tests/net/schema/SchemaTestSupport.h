// Helpers of the decoder tests: hex and capture files, the tree as JSON, notifications as JSON.
#pragma once

#include "net/schema/StateDecoder.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace schema_test {

std::vector<std::uint8_t> FromHex(const std::string& hex);
std::string ToHex(const std::vector<std::uint8_t>& bytes);

// A file beside the tests (tests/net/schema/<name>).
std::string DataPath(const std::string& name);
std::string ReadFile(const std::string& path);
std::vector<nlohmann::json> ReadJsonLines(const std::string& path);
// The bytes of one capture, e.g. "006-s2c-room-state.hex".
std::vector<std::uint8_t> Capture(const std::string& file);
// The schema handshake of a JOIN_ROOM frame (after code, session id and serializer id).
std::vector<std::uint8_t> HandshakeOf(const std::vector<std::uint8_t>& joinRoom);

// The tree as the reference client's toJSON shows it: unassigned fields left out, maps as objects.
nlohmann::json TreeToJson(const net::schema::Record& root);
// The same, keeping map keys in the tree's order.
nlohmann::ordered_json TreeToOrderedJson(const net::schema::Record& root);

// A value as captures/expected.jsonl writes it: {"$ref": path}, {"$map": path}, null for None.
nlohmann::json ValueToJson(const net::schema::FieldValue& value);

// Records every notification of a decoder in the form of captures/expected.jsonl.
class NotificationLog {
public:
    explicit NotificationLog(net::schema::StateDecoder& decoder);
    nlohmann::json Take(); // the notifications since the last Take, as a JSON array
    std::size_t Count() const { return _events.size(); }

private:
    nlohmann::json _events = nlohmann::json::array();
};

} // namespace schema_test
