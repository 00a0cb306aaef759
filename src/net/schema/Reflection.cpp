// Parsing the reflection handshake and comparing it with the client's record types.
#include "Reflection.h"

#include "WireReader.h"

#include <set>
#include <utility>

namespace net::schema {

namespace {

using detail::WireReader;

// Both limits are checked against the announced length before a vector grows, and an index must be
// below that length, so they cap the vectors themselves.
constexpr std::size_t MaxReflectedTypes = 4096;
constexpr std::size_t MaxReflectedFields = 256;

// The position is read when the message is built. Callers that have already skipped an index byte
// therefore report the place after it.
std::string Where(const WireReader& in, const std::string& what) {
    return "handshake byte " + std::to_string(in.Position()) + ": " + what;
}

// Reads `<length> <nChanges> (<index> [d4 <from>] <struct>)*` calling readItem(position) for each.
template <class Items, class ReadItem>
std::string ReadArray(WireReader& in, Items& items, std::size_t maxLength, ReadItem readItem) {
    std::uint64_t length = 0;
    std::uint64_t changes = 0;
    if (!in.ReadCount(length) || !in.ReadCount(changes)) {
        return Where(in, "bad array length");
    }
    if (length > maxLength) {
        return Where(in, "array of " + std::to_string(length) + " entries is too long");
    }
    // Only shrinks, which matters when the same array is sent twice and the later one is shorter.
    // Growth waits for the indexes that really arrive: length 3 with a change only at index 0
    // leaves one item.
    if (items.size() > length) {
        items.resize(static_cast<std::size_t>(length));
    }
    for (std::uint64_t i = 0; i < changes; ++i) {
        std::uint64_t index = 0;
        if (!in.ReadCount(index) || index >= length) {
            return Where(in, "bad array index");
        }
        // The old index is read to get past it and is not used. What follows is read into the item
        // at `index`.
        if (!in.AtEnd() && in.Peek() == detail::IndexChange) {
            in.Skip(1);
            std::uint64_t from = 0;
            if (!in.ReadCount(from)) {
                return Where(in, "bad array index change");
            }
        }
        // Indexes may come in any order. Index 2 on an empty vector makes three items, and the
        // first two keep their defaults until their own change is read. A repeated index is read
        // over the same item, so parts not sent again stay.
        if (items.size() <= index) {
            items.resize(static_cast<std::size_t>(index) + 1);
        }
        if (std::string error = readItem(items[static_cast<std::size_t>(index)]); !error.empty()) {
            return error;
        }
    }
    return {};
}

// Widens one byte to an int, so sent values are 0 to 255 and the default of -1 still means "not
// sent". On failure `out` is left as it was.
std::string ReadUint8(WireReader& in, int& out) {
    std::uint8_t value = 0;
    if (!in.ReadLittle(value)) {
        return Where(in, "truncated");
    }
    out = value;
    return {};
}

// Reads index and value pairs until the end marker. Pairs may come in any order or be left out,
// and a repeated one overwrites the earlier value.
std::string ReadField(WireReader& in, ReflectionField& field) {
    for (;;) {
        if (in.AtEnd()) {
            return Where(in, "field description ends without c1");
        }
        const std::uint8_t index = in.Peek();
        in.Skip(1);
        if (index == detail::EndOfStructure) {
            return {};
        }
        std::string_view text;
        switch (index) {
        case 0:
            if (!in.ReadText(text)) {
                return Where(in, "bad field name");
            }
            field.name.assign(text);
            break;
        case 1:
            if (!in.ReadText(text)) {
                return Where(in, "bad field type");
            }
            field.type.assign(text);
            break;
        case 2:
            if (std::string error = ReadUint8(in, field.referencedType); !error.empty()) {
                return error;
            }
            break;
        // The size of an unknown value can't be told, so there is no way to step over it and
        // parsing has to stop.
        default:
            return Where(in, "unknown field index " + std::to_string(index) + " in a field description");
        }
    }
}

std::string ReadType(WireReader& in, ReflectionType& type) {
    for (;;) {
        if (in.AtEnd()) {
            return Where(in, "type description ends without c1");
        }
        const std::uint8_t index = in.Peek();
        in.Skip(1);
        if (index == detail::EndOfStructure) {
            return {};
        }
        if (index == 0) {
            if (std::string error = ReadUint8(in, type.id); !error.empty()) {
                return error;
            }
        } else if (index == 1) {
            // An item's place in `fields` is its field index, which Compare relies on when it
            // pairs the two sides.
            std::string error = ReadArray(in, type.fields, MaxReflectedFields,
                                          [&in](ReflectionField& field) { return ReadField(in, field); });
            if (!error.empty()) {
                return error;
            }
        } else {
            return Where(in, "unknown field index " + std::to_string(index) + " in a type description");
        }
    }
}

struct Comparison {
    const Reflection& reflection;
    // Keyed by the pair, because one client type may be met against several server ids and each
    // meeting needs its own check.
    std::set<std::pair<const RecordType*, int>> visited;

    std::string Compare(const RecordType& client, int serverId) {
        // The pair is recorded before descending, so a type that contains itself ends the
        // recursion. An empty result here is no verdict: the call that first entered the pair
        // reports its mismatches.
        if (!visited.insert({&client, serverId}).second) {
            return {};
        }
        const ReflectionType* server = reflection.FindType(serverId);
        if (server == nullptr) {
            return std::string(client.Name()) + ": the server's type " + std::to_string(serverId) +
                   " is missing from the handshake";
        }
        const auto fields = client.Fields();
        // Runs to the longer list so that an extra field on either side is found. With three
        // client fields and two server fields, i = 2 takes the first branch below. Both size
        // checks must come before the indexing they guard.
        const std::size_t count = std::max(fields.size(), server->fields.size());
        for (std::size_t i = 0; i < count; ++i) {
            const std::string prefix = std::string(client.Name()) + ".";
            if (i >= server->fields.size()) {
                return prefix + std::string(fields[i].name) + ": the client has " +
                       ReflectedTypeName(fields[i]) + " at index " + std::to_string(i) +
                       ", the server has no such field";
            }
            const ReflectionField& theirs = server->fields[i];
            if (i >= fields.size()) {
                return prefix + theirs.name + ": the client has no such field, the server has " +
                       theirs.type + " at index " + std::to_string(i);
            }
            const FieldInfo& ours = fields[i];
            if (theirs.name != ours.name) {
                return prefix + std::string(ours.name) + ": the client has it at index " + std::to_string(i) +
                       ", the server has " + theirs.name + " (" + theirs.type + ") there";
            }
            const std::string ourType = ReflectedTypeName(ours);
            if (theirs.type != ourType) {
                std::string message = prefix;
                message.append(ours.name).append(": the client has ").append(ourType);
                return message.append(", the server has ").append(theirs.type);
            }
            // Reached only when name and type agree. The walk is depth first, so a mismatch inside
            // this child is reported before one in a later field.
            if (ours.childType != nullptr) {
                if (std::string error = Compare(ours.childType(), theirs.referencedType); !error.empty()) {
                    return error;
                }
            }
        }
        return {};
    }
};

} // namespace

// Searches by the id sent, which need not equal the position in `types`. The first match wins, and
// the pointer lasts only while the vector is unchanged.
const ReflectionType* Reflection::FindType(int id) const {
    for (const ReflectionType& type : types) {
        if (type.id == id) {
            return &type;
        }
    }
    return nullptr;
}

std::string Reflection::Parse(std::span<const std::uint8_t> bytes, Reflection& out) {
    out = Reflection{};
    WireReader in(bytes);
    // Unlike the nested descriptions, the outer one may simply run out of bytes. Anything after an
    // end marker is left unread.
    while (!in.AtEnd()) {
        const std::uint8_t index = in.Peek();
        in.Skip(1);
        if (index == detail::EndOfStructure) {
            break;
        }
        if (index == 0) {
            std::string error = ReadArray(in, out.types, MaxReflectedTypes,
                                          [&in](ReflectionType& type) { return ReadType(in, type); });
            if (!error.empty()) {
                return error;
            }
        } else if (index == 1) {
            if (std::string error = ReadUint8(in, out.rootType); !error.empty()) {
                return error;
            }
        } else {
            return Where(in, "unknown field index " + std::to_string(index));
        }
    }
    // Negative only if no root was sent. Whether that id has a description is found out later, in
    // Compare.
    if (out.rootType < 0) {
        return "handshake: no root type";
    }
    return {};
}

// The result is compared as exact text with the server's. A map of records gives plain "map",
// since its child type is checked through the referenced id.
std::string ReflectedTypeName(const FieldInfo& field) {
    if (field.type == WireType::Map) {
        if (field.valueType == WireType::Ref) {
            return "map";
        }
        return "map:" + std::string(WireTypeName(field.valueType));
    }
    return std::string(WireTypeName(field.type));
}

// Starts with an empty visited set on each call. Types are paired by id and structure, so a
// record's own name appears only in messages.
std::string CompareWithReflection(const RecordType& root, const Reflection& reflection) {
    Comparison comparison{reflection, {}};
    return comparison.Compare(root, reflection.rootType);
}

} // namespace net::schema
