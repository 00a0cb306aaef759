// Conversion of decoded state and room messages to JSON.
#include "StateJson.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace roomdump {

namespace schema = net::schema;

namespace {

// The parts stay separate elements, so a map key that contains a slash or a dot cannot be mistaken
// for two steps.
Json PathJson(const std::vector<std::string>& path) {
    Json out = Json::array();
    for (const auto& part : path) {
        out.push_back(part);
    }
    return out;
}

// Two lowercase digits per byte, leading zero included: the bytes 10 and 255 give "0aff". The
// buffer holds the two digits and the terminator.
std::string HexOf(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    char digits[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", b);
        out += digits;
    }
    return out;
}

// Builds nested objects from a flat series of visitor calls. A visit stores the key, and the Enter
// that follows creates the child under it and makes it the top of _stack. The walk must enter the
// root before visiting fields, since the visits write to _stack.back(). The stack holds pointers
// into result: ordered_json keeps members in a vector, so adding a member may move its siblings.
// That does no harm here because only the top object grows, and none of its members is on the
// stack.
class JsonBuilder : public schema::TreeVisitor {
public:
    Json result = Json::object();

    void EnterRecord(const schema::Record&) override { Enter(); }
    void LeaveRecord(const schema::Record&) override { Leave(); }
    void EnterMap(const schema::MapBase&) override { Enter(); }
    void LeaveMap(const schema::MapBase&) override { Leave(); }

    void VisitField(const schema::FieldInfo& field, const schema::FieldValue& value, bool assigned) override {
        if (_skipped > 0) {
            return;
        }
        _pendingKey = std::string(field.name);
        if (value.kind == schema::FieldValue::Kind::Record || value.kind == schema::FieldValue::Kind::Map) {
            // The child's walk follows and makes the entry; a ref set to null still holds an
            // empty record, which the state does not have.
            _skipNext = value.kind == schema::FieldValue::Kind::Record && !assigned;
            return;
        }
        // A plain field that was never assigned, or holds no value, gets no key at all rather than
        // null.
        if (assigned && !value.IsNone()) {
            (*_stack.back())[_pendingKey] = FieldValueToJson(value);
        }
    }

    void VisitEntry(std::string_view key, const schema::FieldValue& value) override {
        if (_skipped > 0) {
            return;
        }
        _pendingKey = std::string(key);
        // A record entry is created by the Enter that follows, under the key just stored; other
        // values have no walk of their own and are written here.
        if (value.kind != schema::FieldValue::Kind::Record) {
            (*_stack.back())[_pendingKey] = FieldValueToJson(value);
        }
    }

private:
    // While a null ref is walked, _skipped counts the open levels and _stack is left alone. For a
    // null ref holding one nested record the count goes 1, 2 on the way in and 1, 0 on the way
    // out, after which the parent's next field is written as usual.
    void Enter() {
        if (_skipped > 0 || _skipNext) {
            _skipNext = false;
            ++_skipped;
            return;
        }
        // The first Enter is the root, which has no key and uses result itself.
        if (_stack.empty()) {
            _stack.push_back(&result);
            return;
        }
        Json& child = (*_stack.back())[_pendingKey];
        // Created before its fields are visited, so an empty record or map still appears as {}.
        child = Json::object();
        _stack.push_back(&child);
    }

    void Leave() {
        if (_skipped > 0) {
            --_skipped;
        } else {
            _stack.pop_back();
        }
    }

    std::vector<Json*> _stack;
    std::string _pendingKey;
    bool _skipNext = false;
    int _skipped = 0; // depth inside the walk of a null ref
};

} // namespace

// Records and maps are given as references by path, not with their contents; the full contents are
// in the frame's "state". A missing record becomes {"$ref": null}, while a missing map becomes
// plain null.
Json FieldValueToJson(const schema::FieldValue& value) {
    using Kind = schema::FieldValue::Kind;
    switch (value.kind) {
    case Kind::None:
        return nullptr;
    case Kind::Boolean:
        return value.boolean;
    case Kind::Integer:
        return value.integer;
    case Kind::Unsigned:
        return value.unsignedInteger;
    case Kind::Real:
        // JSON has no NaN or infinity, so these become null.
        return std::isfinite(value.real) ? Json(value.real) : Json(nullptr);
    case Kind::Text:
        return std::string(value.text);
    case Kind::Record:
        return Json{{"$ref", value.record ? PathJson(schema::PathOf(*value.record)) : Json(nullptr)}};
    case Kind::Map: {
        if (!value.map) {
            return nullptr;
        }
        Json keys = Json::array();
        for (const auto& key : value.map->Keys()) {
            keys.push_back(key);
        }
        return Json{{"$map", PathJson(schema::PathOf(*value.map))}, {"keys", keys}};
    }
    }
    return nullptr;
}

Json StateToJson(const schema::Record& root) {
    JsonBuilder builder;
    schema::WalkTree(root, builder);
    return builder.result;
}

// Call this once per notification and in order: it adds to and removes from context.nulledRefs, so
// a second call for the same change could print a different previous value.
Json NotificationToJson(const schema::Notification& n, FrameContext& context) {
    using Kind = schema::Notification::Kind;
    Json out = Json::object();
    switch (n.kind) {
    case Kind::Change: {
        out["ev"] = "onChange";
        const auto path = schema::PathOf(*n.record);
        out["path"] = PathJson(path);
        // The record's object in the state before the frame (null when it had none).
        const Json* before = &context.before;
        // Follows the path one key at a time: ["players", "k1"] goes from the root to "players"
        // and then to "k1". A missing step gives null, as for a record that first appears in this
        // frame. An empty path leaves the root.
        for (const auto& part : path) {
            before = before->is_object() && before->contains(part) ? &(*before)[part] : nullptr;
            if (before == nullptr) {
                break;
            }
        }
        Json changes = Json::array();
        for (const auto& change : n.changes) {
            const std::string field(change.field);
            Json item = {{"field", field}, {"value", FieldValueToJson(change.value)}};
            auto fieldPath = PathJson(path);
            fieldPath.push_back(field);
            // The dumped array serves as the set key: field "target" of that record gives
            // ["players","k1","target"]. Quoting keeps the parts from running together.
            const std::string fieldKey = fieldPath.dump();
            if (change.value.IsNone()) {
                context.nulledRefs.insert(fieldKey); // only a ref becomes null
            }
            if (change.previousValue.kind == schema::FieldValue::Kind::Map) {
                // The map is the same object before and after: its keys before come from the state
                // as it was printed before this frame.
                Json keys = Json::array();
                if (before != nullptr && before->contains(field) && (*before)[field].is_object()) {
                    for (const auto& entry : (*before)[field].items()) {
                        keys.push_back(entry.key());
                    }
                }
                item["previousValue"] = Json{{"$map", PathJson(schema::PathOf(*change.previousValue.map))},
                                             {"keys", std::move(keys)}};
            } else if (!change.previousValue.IsNone()) {
                item["previousValue"] = FieldValueToJson(change.previousValue);
            } else if (change.value.kind == schema::FieldValue::Kind::Record &&
                       context.nulledRefs.erase(fieldKey) > 0) {
                item["previousValue"] = nullptr;
            }
            changes.push_back(std::move(item));
        }
        out["changes"] = std::move(changes);
        return out;
    }
    case Kind::Remove:
        out["ev"] = "onRemove";
        out["path"] = PathJson(schema::PathOf(*n.record));
        return out;
    case Kind::MapAdd:
    case Kind::MapChange:
    case Kind::MapRemove:
        out["ev"] = n.kind == Kind::MapAdd      ? "map.onAdd"
                    : n.kind == Kind::MapChange ? "map.onChange"
                                                : "map.onRemove";
        out["path"] = PathJson(schema::PathOf(*n.map));
        out["key"] = std::string(n.key);
        out["value"] = FieldValueToJson(n.value);
        return out;
    }
    return out;
}

// Arrays and maps are converted recursively, so nested values follow the same rules at each depth.
Json ValueToJson(const net::Value& value) {
    using Type = net::Value::Type;
    switch (value.GetType()) {
    case Type::Nil:
        return nullptr;
    case Type::Bool:
        return value.AsBool();
    case Type::Int:
        return value.AsInt();
    case Type::Double:
        return std::isfinite(value.AsDouble()) ? Json(value.AsDouble()) : Json(nullptr);
    case Type::String:
        return value.AsString();
    case Type::Binary:
        return Json{{"$binary", HexOf(value.AsBinary())}};
    case Type::Array: {
        Json out = Json::array();
        for (std::size_t i = 0; i < value.Size(); ++i) {
            out.push_back(ValueToJson(value.At(i)));
        }
        return out;
    }
    case Type::Map: {
        // JSON object keys must be text, so a single other key turns the whole map into pairs: 1
        // -> "a", "b" -> 2 becomes [[1,"a"],["b",2]]. Writing 1 as "1" could collide with a text
        // key "1". An empty map stays an object.
        bool textKeys = true;
        for (std::size_t i = 0; i < value.Size(); ++i) {
            textKeys = textKeys && value.KeyAt(i).IsString();
        }
        Json out = textKeys ? Json::object() : Json::array();
        for (std::size_t i = 0; i < value.Size(); ++i) {
            if (textKeys) {
                out[value.KeyAt(i).AsString()] = ValueToJson(value.ValueAt(i));
            } else {
                // Json::array is spelled out because a plain brace list whose items are all
                // two-element arrays starting with text would be taken for an object.
                out.push_back(Json::array({ValueToJson(value.KeyAt(i)), ValueToJson(value.ValueAt(i))}));
            }
        }
        return out;
    }
    }
    return nullptr;
}

std::string Line(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace roomdump
