// SchemaPatchWriter: collecting one interval's changes and writing them in the 0.4 patch format.
#include "SchemaPatchWriter.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Korvadel::Testing {

using net::schema::FieldInfo;
using net::schema::MapBase;
using net::schema::Record;
using net::schema::RecordType;
using net::schema::WireType;

namespace {

// Stands in the place of a value: a field set to null, or a map entry removed.
constexpr std::uint8_t Nil = 0xc0;
// Closes a nested record. It cannot be taken for the next field's index, because PutNumber writes
// an index below 128 as that one byte and starts larger ones with 0xcc or above.
constexpr std::uint8_t EndOfStructure = 0xc1;

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first: 300 in 2 bytes gives 2c 01. Negative values arrive converted to unsigned, and
// their low bytes are the two's complement form, so -200 in 2 bytes gives 38 ff. At most 8 bytes
// may be asked for, since a shift by 64 is undefined.
void PutLittleEndian(Bytes& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void PutFloat64(Bytes& out, double value) {
    PutLittleEndian(out, std::bit_cast<std::uint64_t>(value), 8);
}

// The variable-length "number" of the schema format.
void PutNumber(Bytes& out, double value) {
    // NaN and the infinities must be dealt with before the cast to an integer below, which is
    // undefined for them. NaN becomes 0, and an infinity becomes the largest integer a double
    // holds exactly with its neighbours, with the sign kept.
    if (std::isnan(value)) {
        out.push_back(0);
        return;
    }
    if (std::isinf(value)) {
        out.push_back(0xcb);
        PutFloat64(out, value > 0 ? 9007199254740991.0 : -9007199254740991.0);
        return;
    }
    // Fractions and whole numbers outside the signed 32-bit range go out as a float64 behind 0xcb.
    // So 3000000000 takes nine bytes although it would fit an unsigned 32-bit form. What passes
    // this test is whole and can be cast without loss.
    if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0) {
        out.push_back(0xcb);
        PutFloat64(out, value);
        return;
    }
    const auto n = static_cast<std::int64_t>(value);
    // The shortest form that fits is chosen: 5 is the single byte 05, 200 is cc c8, and 300 is cd
    // 2c 01.
    if (n >= 0) {
        if (n < 128) {
            out.push_back(static_cast<std::uint8_t>(n));
        } else if (n < 256) {
            out.push_back(0xcc);
            PutLittleEndian(out, static_cast<std::uint64_t>(n), 1);
        } else if (n < 65536) {
            out.push_back(0xcd);
            PutLittleEndian(out, static_cast<std::uint64_t>(n), 2);
        } else {
            out.push_back(0xce);
            PutLittleEndian(out, static_cast<std::uint64_t>(n), 4);
        }
    } else if (n >= -32) {
        // The low byte of -1 to -32 is ff down to e0, which is at once the marker and the value.
        out.push_back(static_cast<std::uint8_t>(n));
    } else if (n >= -128) {
        out.push_back(0xd0);
        PutLittleEndian(out, static_cast<std::uint64_t>(n), 1);
    } else if (n >= -32768) {
        out.push_back(0xd1);
        PutLittleEndian(out, static_cast<std::uint64_t>(n), 2);
    } else {
        out.push_back(0xd2);
        PutLittleEndian(out, static_cast<std::uint64_t>(n), 4);
    }
}

// The length counts bytes, not characters. Up to 31 it is folded into the marker, so "ab" is a2 61
// 62; a text of 40 bytes starts with d9 28.
void PutText(Bytes& out, std::string_view text) {
    const std::size_t n = text.size();
    if (n < 32) {
        out.push_back(static_cast<std::uint8_t>(0xa0 + n));
    } else if (n < 256) {
        out.push_back(0xd9);
        PutLittleEndian(out, n, 1);
    } else if (n < 65536) {
        out.push_back(0xda);
        PutLittleEndian(out, n, 2);
    } else {
        out.push_back(0xdb);
        PutLittleEndian(out, n, 4);
    }
    out.insert(out.end(), text.begin(), text.end());
}

// Callers rely on this not returning: Apply uses the field pointer right after its null check, and
// Primitive goes on to read the value.
[[noreturn]] void Refuse(std::string_view path, const std::string& why) {
    throw std::invalid_argument("SchemaPatchWriter: " + std::string(path) + ": " + why);
}

// Encodes a value at once, when the change is recorded, so a value of the wrong kind is refused at
// the call that gave it and not later in Take. An integer is accepted for the number and float
// types, but a real is not accepted for an integer type, even when it is whole.
Bytes Primitive(WireType type, const ScriptValue& value, std::string_view path) {
    using Kind = ScriptValue::Kind;
    Bytes out;
    const bool integer = value.kind == Kind::Integer;
    const bool numeric = integer || value.kind == Kind::Real;
    // Beyond 2^53 this conversion can round. The 64-bit integer cases therefore write
    // value.integer directly.
    const double number = integer ? static_cast<double>(value.integer) : value.real;
    auto needInteger = [&] {
        if (!integer) {
            Refuse(path, "needs an integer");
        }
    };
    switch (type) {
    case WireType::String:
        if (value.kind != Kind::Text) {
            Refuse(path, "needs text");
        }
        PutText(out, value.text);
        break;
    case WireType::Boolean:
        if (value.kind != Kind::Boolean) {
            Refuse(path, "needs a boolean");
        }
        out.push_back(value.boolean ? 1 : 0);
        break;
    case WireType::Number:
        if (!numeric) {
            Refuse(path, "needs a number");
        }
        PutNumber(out, number);
        break;
    case WireType::Int8:
    // Signed and unsigned types share a case because the bytes are the same: -1 as Int8 and 255 as
    // Uint8 are both ff.
    case WireType::Uint8:
        needInteger();
        PutLittleEndian(out, static_cast<std::uint64_t>(value.integer), 1);
        break;
    case WireType::Int16:
    case WireType::Uint16:
        needInteger();
        PutLittleEndian(out, static_cast<std::uint64_t>(value.integer), 2);
        break;
    case WireType::Int32:
    case WireType::Uint32:
        needInteger();
        PutLittleEndian(out, static_cast<std::uint64_t>(value.integer), 4);
        break;
    case WireType::Int64:
    case WireType::Uint64:
        needInteger();
        PutLittleEndian(out, static_cast<std::uint64_t>(value.integer), 8);
        break;
    case WireType::Float32:
        if (!numeric) {
            Refuse(path, "needs a number");
        }
        // Narrowed to float first, because the four bytes must be those of the float and not half
        // of a double.
        PutLittleEndian(out, std::bit_cast<std::uint32_t>(static_cast<float>(number)), 4);
        break;
    case WireType::Float64:
        if (!numeric) {
            Refuse(path, "needs a number");
        }
        PutFloat64(out, number);
        break;
    default:
        Refuse(path, "is not a primitive");
    }
    return out;
}

// "a.b.c" gives three parts. They are views into the path, so its text must outlive them. An empty
// path gives one empty part and is refused like "a..b" or a trailing dot. A map key that itself
// holds a dot cannot be named this way.
std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        parts.push_back(
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    for (std::string_view part : parts) {
        if (part.empty()) {
            Refuse(path, "has an empty component");
        }
    }
    return parts;
}

// The position in the client's own map, which is how the patch names a key already held there; -1
// when the key is absent.
std::ptrdiff_t IndexOf(const MapBase& map, std::string_view key) {
    for (std::size_t i = 0; i < map.Count(); ++i) {
        if (map.KeyAt(i) == key) {
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}

} // namespace

// One record's changes in the interval. `current` is the client's record (null for a new one).
struct SchemaPatchWriter::Node {
    struct MapChanges;

    // Write takes the first that applies of null, child, map and primitive, so a nulled field must
    // also drop its child.
    struct FieldChange {
        const FieldInfo* info = nullptr;
        bool null = false;
        Bytes primitive;
        std::unique_ptr<Node> child;
        std::unique_ptr<MapChanges> map;
    };

    struct Entry {
        std::string key;
        bool heldBefore = false; // the client holds the key: written as its index
        bool removed = false;
        bool readded = false; // removed and added again: written as text
        Bytes primitive;
        std::unique_ptr<Node> record;
    };

    struct MapChanges {
        const MapBase* current = nullptr;
        std::vector<Entry> entries;

        // One entry for each key, so repeated changes in an interval merge into one. The returned
        // reference holds only until the next entry is added, as the vector may move.
        Entry& EntryFor(std::string_view key) {
            for (Entry& entry : entries) {
                if (entry.key == key) {
                    return entry;
                }
            }
            Entry& entry = entries.emplace_back();
            entry.key = std::string(key);
            entry.heldBefore = current != nullptr && IndexOf(*current, key) >= 0;
            return entry;
        }
        // The entry as a live record or value again (after a removal in this interval it is new).
        Entry& Revive(std::string_view key) {
            Entry& entry = EntryFor(key);
            if (entry.removed) {
                entry.removed = false;
                // A held key that was removed and is set again must go out as text, since its
                // index would mean the old entry. A key the client never held is written as text
                // anyway.
                entry.readded = entry.heldBefore;
                entry.record.reset();
            }
            return entry;
        }
    };

    const RecordType* type = nullptr;
    Record* current = nullptr;
    std::vector<FieldChange> fields;

    // Fields keep the order of their first change, which is also the order in which they are
    // written.
    FieldChange& FieldFor(const FieldInfo& info) {
        for (FieldChange& change : fields) {
            if (change.info == &info) {
                return change;
            }
        }
        FieldChange& change = fields.emplace_back();
        change.info = &info;
        return change;
    }

    // For a Ref field. The child lives on the heap, so the pointer stays good while the fields
    // vector grows. After a SetNull in the same interval the child starts without a client record,
    // so keys in its maps count as not held and are written as text.
    Node* Child(const FieldInfo& info) {
        FieldChange& change = FieldFor(info);
        if (change.null || !change.child) {
            const bool fresh = change.null;
            change.null = false;
            change.child = std::make_unique<Node>();
            change.child->type = &info.childType();
            change.child->current =
                (current != nullptr && !fresh) ? static_cast<Record*>(info.access(*current)) : nullptr;
        }
        return change.child.get();
    }

    MapChanges* Map(const FieldInfo& info) {
        FieldChange& change = FieldFor(info);
        if (!change.map) {
            change.map = std::make_unique<MapChanges>();
            // Without a client record the map has no current one either, and no key counts as
            // held.
            change.map->current = current != nullptr ? static_cast<MapBase*>(info.access(*current)) : nullptr;
        }
        return change.map.get();
    }

    static Node* RecordEntry(MapChanges& map, const FieldInfo& info, std::string_view key) {
        Entry& entry = map.Revive(key);
        if (!entry.record) {
            entry.record = std::make_unique<Node>();
            entry.record->type = &info.childType();
            // Only a record that is still the client's own is linked to it; this lets maps deeper
            // inside it use indices. A new or readded one keeps a null current.
            if (entry.heldBefore && !entry.readded) {
                const std::ptrdiff_t at = IndexOf(*map.current, key);
                entry.record->current =
                    const_cast<Record*>(map.current->ValueAt(static_cast<std::size_t>(at)).record);
            }
        }
        return entry.record.get();
    }

    // Each field is its index followed by its value. The root gets no end mark because its patch
    // ends with the buffer. A nested record without changes still writes its mark: touching a
    // record field of index 3 gives 03 c1.
    void Write(Bytes& out, bool root) const {
        for (const FieldChange& change : fields) {
            PutNumber(out, change.info->index);
            if (change.null) {
                out.push_back(Nil);
            } else if (change.child) {
                change.child->Write(out, false);
            } else if (change.map) {
                WriteMap(out, *change.map);
            } else {
                out.insert(out.end(), change.primitive.begin(), change.primitive.end());
            }
        }
        if (!root) {
            out.push_back(EndOfStructure);
        }
    }

    // The count comes first, so no end mark follows. Setting the number 5 at the key the client
    // holds at index 2 gives 01 02 05; for a new key "ab" it gives 01 a2 61 62 05.
    static void WriteMap(Bytes& out, const MapChanges& map) {
        PutNumber(out, static_cast<double>(map.entries.size()));
        for (const Entry& entry : map.entries) {
            if (entry.heldBefore && !entry.readded) {
                // The index is looked up here, at writing, although heldBefore was settled when
                // the entry was made. The client's tree must therefore stay unchanged from the
                // first recorded change until Take.
                PutNumber(out, static_cast<double>(IndexOf(*map.current, entry.key)));
            } else {
                PutText(out, entry.key);
            }
            if (entry.removed) {
                out.push_back(Nil);
            } else if (entry.record) {
                entry.record->Write(out, false);
            } else {
                out.insert(out.end(), entry.primitive.begin(), entry.primitive.end());
            }
        }
    }
};

SchemaPatchWriter::SchemaPatchWriter(Record& root) : _tree(root) {
    // With no root yet this writes nothing and only sets up the first empty one.
    Take();
}

// Defined here because destroying the root needs the full definition of Node.
SchemaPatchWriter::~SchemaPatchWriter() = default;

// A touch counts as a change too, since it records the field it passes through.
bool SchemaPatchWriter::Empty() const {
    return _root->fields.empty();
}

// Starts the next interval with an empty node on the client's root, so a change is written once.
// What is held is then judged against the tree as it stands at later calls, so the patch has to be
// applied before more changes are recorded.
std::vector<std::uint8_t> SchemaPatchWriter::Take() {
    Bytes out;
    if (_root) {
        _root->Write(out, true);
    }
    _root = std::make_unique<Node>();
    _root->type = &_tree.Type();
    _root->current = &_tree;
    return out;
}

void SchemaPatchWriter::Set(std::string_view path, const ScriptValue& value) {
    Apply(path, Operation::Set, &value);
}

// Only entries of maps can be removed; for other paths Apply refuses.
void SchemaPatchWriter::Remove(std::string_view path) {
    Apply(path, Operation::Remove, nullptr);
}

// Only record fields can be nulled.
void SchemaPatchWriter::SetNull(std::string_view path) {
    Apply(path, Operation::SetNull, nullptr);
}

// Names a record without setting a field, for example to add an empty one to a map.
void SchemaPatchWriter::Touch(std::string_view path) {
    Apply(path, Operation::Touch, nullptr);
}

// Walks the path from the root, creating the nodes it passes. A record takes one part and a map
// takes two, the field and the key, so "a.b.c" with a map at a handles b as its key and c as a
// field of that entry. The last part returns or throws in each branch, so the index stays within
// the parts.
void SchemaPatchWriter::Apply(std::string_view path, Operation operation, const ScriptValue* value) {
    const std::vector<std::string_view> parts = Split(path);
    Node* node = _root.get();
    std::size_t i = 0;
    while (true) {
        const FieldInfo* field = node->type->FindField(parts[i]);
        if (field == nullptr) {
            Refuse(path, std::string(node->type->Name()) + " has no field " + std::string(parts[i]));
        }
        const bool last = i + 1 == parts.size();
        if (field->type == WireType::Ref) {
            if (last && operation == Operation::SetNull) {
                Node::FieldChange& change = node->FieldFor(*field);
                change.null = true;
                // Changes collected inside the record so far are dropped, as null replaces it
                // whole.
                change.child.reset();
                return;
            }
            Node* child = node->Child(*field);
            if (last) {
                if (operation != Operation::Touch) {
                    Refuse(path, "is a record: set its fields, null it or touch it");
                }
                return;
            }
            node = child;
            ++i;
            continue;
        }
        if (field->type == WireType::Map) {
            if (last) {
                Refuse(path, "is a map: name an entry");
            }
            Node::MapChanges* map = node->Map(*field);
            const std::string_view key = parts[i + 1];
            const bool entryIsLast = i + 2 == parts.size();
            // Checked before the value type, so it serves maps of records and of primitives alike.
            // EntryFor is used because Revive would bring the entry back to life.
            if (entryIsLast && operation == Operation::Remove) {
                Node::Entry& entry = map->EntryFor(key);
                entry.removed = true;
                entry.record.reset();
                entry.primitive.clear();
                return;
            }
            if (field->valueType != WireType::Ref) {
                if (!entryIsLast || operation != Operation::Set) {
                    Refuse(path, "is an entry of a map of primitives: set or remove it");
                }
                // The right side of an assignment is evaluated first, so a refused value adds no
                // entry to the map.
                map->Revive(key).primitive = Primitive(field->valueType, *value, path);
                return;
            }
            // Going through a key the client does not hold adds a new record under it.
            Node* record = Node::RecordEntry(*map, *field, key);
            if (entryIsLast) {
                if (operation != Operation::Touch) {
                    Refuse(path, "is a record: set its fields, remove it or touch it");
                }
                return;
            }
            node = record;
            i += 2;
            continue;
        }
        if (!last || operation != Operation::Set) {
            Refuse(path, "is a primitive field: set it");
        }
        node->FieldFor(*field).primitive = Primitive(field->type, *value, path);
        return;
    }
}

} // namespace Korvadel::Testing
