// JSON forms of decoded state, notifications and room messages, as korvadel-roomdump prints them.
#pragma once

#include "net/Value.h"
#include "net/schema/StateDecoder.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace roomdump {

using Json = nlohmann::ordered_json;

// Unassigned fields are left out (a ref set to null too, as the state holds it); child records
// appear as objects, maps as objects in insertion order (as the reference client's toJSON shows
// them).
Json StateToJson(const net::schema::Record& root);

// What the notifications of one frame are printed against: the state before the frame (as
// StateToJson printed it), and the refs the server has set to null so far (a ref assigned again
// then reports null as its previous value). The dumper keeps one for the whole session.
struct FrameContext {
    Json before = Json::object();
    std::set<std::string> nulledRefs; // field paths, as dumped JSON arrays
};

// {"ev": "onChange", "path": [...], "changes": [{"field", "value", "previousValue"?}]},
// {"ev": "onRemove", "path": [...]}, {"ev": "map.onAdd" | "map.onChange" | "map.onRemove",
// "path": [map path], "key", "value"}. A record value is {"$ref": path}, a map {"$map": path,
// "keys": [...]}; a map's previous value lists its keys before the frame. A ref that was null
// reports null as previous value; a previous value that never existed is left out.
Json NotificationToJson(const net::schema::Notification& notification, FrameContext& context);

Json FieldValueToJson(const net::schema::FieldValue& value);

// Maps with only text keys become objects, other maps arrays of [key, value]; binary is
// {"$binary": hex}.
Json ValueToJson(const net::Value& value);

// One output line: compact, invalid UTF-8 replaced rather than refused.
std::string Line(const Json& json);

} // namespace roomdump
