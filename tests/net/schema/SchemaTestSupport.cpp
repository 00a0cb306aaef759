// Helpers of the decoder tests.
#include "SchemaTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace schema_test {

using net::schema::FieldValue;
using net::schema::MapBase;
using net::schema::Record;

// Loads frames and expected data from the test folder and turns decoded trees and notifications
// into JSON, so tests can compare whole results at once. Capture chains DataPath, ReadFile and
// FromHex. The tree functions share one recursive walk over a record's fields, while
// NotificationLog uses ValueToJson, which names records and maps by path instead of walking them.
// An unreadable file or malformed JSON throws, which fails the test that asked for it.
std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : hex) {
        // Spaces and line breaks are dropped, so "0100 c0" and "0100c0" give the same three bytes.
        // The cast is needed because isxdigit is undefined for negative char values.
        if (std::isxdigit(static_cast<unsigned char>(c)) != 0) {
            digits.push_back(c);
        }
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

std::string DataPath(const std::string& name) {
    return std::string(KORVADEL_SOURCE_DIR) + "/tests/net/schema/" + name;
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps line endings as they are, for callers that compare files exactly.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<nlohmann::json> ReadJsonLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(ReadFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(nlohmann::json::parse(line));
        }
    }
    return lines;
}

std::vector<std::uint8_t> Capture(const std::string& file) {
    return FromHex(ReadFile(DataPath("captures/" + file)));
}

std::vector<std::uint8_t> HandshakeOf(const std::vector<std::uint8_t>& joinRoom) {
    // Byte 0 is skipped, then each id is a length byte and that many characters. With lengths 3
    // and 2, pos goes from 1 to 5 to 8, and the handshake starts at 8.
    std::size_t pos = 1;
    pos += 1 + joinRoom.at(pos); // session id
    pos += 1 + joinRoom.at(pos); // serializer id
    return {joinRoom.begin() + static_cast<std::ptrdiff_t>(pos), joinRoom.end()};
}

namespace {

template <class Json>
Json Primitive(const FieldValue& value) {
    // Signed and unsigned numbers stay apart, so a large unsigned value does not turn negative. A
    // None value falls to the default and becomes null.
    switch (value.kind) {
    case FieldValue::Kind::Boolean:
        return value.boolean;
    case FieldValue::Kind::Integer:
        return value.integer;
    case FieldValue::Kind::Unsigned:
        return value.unsignedInteger;
    case FieldValue::Kind::Real:
        return value.real;
    case FieldValue::Kind::Text:
        return std::string(value.text);
    default:
        return nullptr;
    }
}

// Declared ahead because records can contain maps and maps can contain records, so the two
// functions call each other.
template <class Json>
Json RecordJson(const Record& record);

template <class Json>
Json MapJson(const MapBase& map) {
    Json object = Json::object();
    for (std::size_t i = 0; i < map.Count(); ++i) {
        FieldValue value = map.ValueAt(i);
        object[std::string(map.KeyAt(i))] =
            value.kind == FieldValue::Kind::Record ? RecordJson<Json>(*value.record) : Primitive<Json>(value);
    }
    return object;
}

template <class Json>
Json RecordJson(const Record& record) {
    Json object = Json::object();
    for (const auto& field : record.Type().Fields()) {
        // Unassigned fields are left out, so a ref set to null disappears instead of showing as an
        // empty object.
        if (!record.HasValue(field.index)) {
            continue;
        }
        FieldValue value = record.GetField(field);
        if (value.kind == FieldValue::Kind::Record) {
            object[std::string(field.name)] = RecordJson<Json>(*value.record);
        } else if (value.kind == FieldValue::Kind::Map) {
            object[std::string(field.name)] = MapJson<Json>(*value.map);
        } else {
            object[std::string(field.name)] = Primitive<Json>(value);
        }
    }
    return object;
}

} // namespace

nlohmann::json TreeToJson(const Record& root) {
    return RecordJson<nlohmann::json>(root);
}
// ordered_json keeps and compares fields and map keys in the order they were added, so a changed
// key order shows up here but not in TreeToJson, which sorts by key.
nlohmann::ordered_json TreeToOrderedJson(const Record& root) {
    return RecordJson<nlohmann::ordered_json>(root);
}

nlohmann::json ValueToJson(const FieldValue& value) {
    if (value.kind == FieldValue::Kind::Record) {
        return {{"$ref", net::schema::PathOf(*value.record)}};
    }
    if (value.kind == FieldValue::Kind::Map) {
        return {{"$map", net::schema::PathOf(*value.map)}};
    }
    return Primitive<nlohmann::json>(value);
}

NotificationLog::NotificationLog(net::schema::StateDecoder& decoder) {
    // The callback keeps this, so the log must stay at the same address while the decoder reports
    // to it. Each event becomes JSON at once, since the records it points to may be gone later.
    decoder.SetObserver([this](const net::schema::Notification& n) {
        using Kind = net::schema::Notification::Kind;
        nlohmann::json event;
        switch (n.kind) {
        case Kind::Change: {
            event["ev"] = "onChange";
            event["path"] = net::schema::PathOf(*n.record);
            nlohmann::json changes = nlohmann::json::array();
            for (const auto& change : n.changes) {
                nlohmann::json c = {{"field", std::string(change.field)},
                                    {"value", ValueToJson(change.value)}};
                // A None value is still written, as null, but a None previousValue is left out. An
                // auction set to null gives value null and a previousValue holding a $ref.
                if (!change.previousValue.IsNone()) {
                    c["previousValue"] = ValueToJson(change.previousValue);
                }
                changes.push_back(c);
            }
            event["changes"] = changes;
            break;
        }
        case Kind::Remove:
            event["ev"] = "onRemove";
            event["path"] = net::schema::PathOf(*n.record);
            break;
        default:
            event["ev"] = n.kind == Kind::MapAdd      ? "map.onAdd"
                          : n.kind == Kind::MapChange ? "map.onChange"
                                                      : "map.onRemove";
            event["path"] = net::schema::PathOf(*n.map);
            event["key"] = std::string(n.key);
            event["value"] = ValueToJson(n.value);
            break;
        }
        _events.push_back(event);
    });
}

nlohmann::json NotificationLog::Take() {
    nlohmann::json events = std::move(_events);
    // A moved-from json is null, so the array is put back; a second Take with nothing new gives an
    // empty array and not null.
    _events = nlohmann::json::array();
    return events;
}

} // namespace schema_test
