// Field tables, generic field reads, tree paths and the tree walk.
#include "Record.h"

#include "MemberValue.h"
#include "TreeAccess.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace net::schema {

// Gives generic access to a tree of records: field tables describe the members, GetField and
// ValueAt turn them into tagged values, and WalkTree uses both to descend. Maps keep their entries
// in an ordered vector, with a hash index of positions beside it once they outgrow linear search,
// so a change that shifts positions has to be followed by Reindex. LinkChild sets the back
// pointers and keys that PathOf later follows upwards, so a path is complete only for linked
// records.
void RecordType::ResolveChildren() const {
    std::lock_guard lock(_childrenMutex);
    // Another thread may have filled the table while this one waited; the mutex already orders
    // that write, so a relaxed load is enough here.
    if (_childrenKnown.load(std::memory_order_relaxed)) {
        return;
    }
    _children.assign(_fields.size(), nullptr);
    for (const FieldInfo& field : _fields) {
        if (field.childType != nullptr) {
            _children[field.index] = &field.childType();
        }
    }
    // Stored last, with release, to pair with the acquire load in ChildOf: a thread that sees true
    // reads _children without the lock and must find it filled.
    _childrenKnown.store(true, std::memory_order_release);
}

RecordType::RecordType(std::string_view name, std::vector<FieldInfo> fields,
                       std::shared_ptr<Record> (*create)())
    : _name(name), _fields(std::move(fields)), _create(create) {
    // Record::_assigned holds one bit per field in 64 bits, so a 65th field could not be tracked.
    if (_fields.size() > 64) {
        throw std::logic_error("record type " + std::string(name) + " has more than 64 fields");
    }
    // ChildOf and ResolveChildren use a field's index directly as a position in _children, which
    // is sized by the field count; gaps, duplicates or a different order would break that.
    for (std::size_t i = 0; i < _fields.size(); ++i) {
        if (_fields[i].index != i) {
            throw std::logic_error("record type " + std::string(name) + ": field " +
                                   std::string(_fields[i].name) + " is not listed at its index");
        }
    }
}

const FieldInfo* RecordType::FindField(std::string_view name) const {
    for (const FieldInfo& field : _fields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

bool Record::HasValue(std::string_view fieldName) const {
    // An unknown name gives false, the same answer as a known field that is unassigned.
    const FieldInfo* field = Type().FindField(fieldName);
    return field != nullptr && HasValue(field->index);
}

namespace {

FieldValue PrimitiveValue(WireType type, const void* member) {
    if (type == WireType::String) {
        FieldValue value;
        value.kind = FieldValue::Kind::Text;
        // A view into the member's own string, not a copy: it lasts only until that string is
        // changed or destroyed.
        value.text = *static_cast<const std::string*>(member);
        return value;
    }
    return detail::ScalarMemberValue(type, member);
}

} // namespace

// Reports the member whether or not it was assigned: a ref set to null still yields its empty
// record, so callers need HasValue to tell the difference.
FieldValue Record::GetField(const FieldInfo& field) const {
    void* member = field.access(const_cast<Record&>(*this));
    FieldValue value;
    if (field.type == WireType::Ref) {
        value.kind = FieldValue::Kind::Record;
        value.record = static_cast<const Record*>(member);
        return value;
    }
    if (field.type == WireType::Map) {
        value.kind = FieldValue::Kind::Map;
        value.map = static_cast<const MapBase*>(member);
        return value;
    }
    return PrimitiveValue(field.type, member);
}

std::vector<std::string> MapBase::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_entries.size());
    for (const auto& entry : _entries) {
        keys.push_back(entry->key);
    }
    return keys;
}

FieldValue MapBase::ValueAt(std::size_t position) const {
    return detail::TreeAccess::EntryValue(_valueType, *_entries.at(position));
}

std::ptrdiff_t MapBase::FindIndex(std::string_view key) const {
    return FindHashed(key, detail::TreeAccess::HashKey(key));
}

std::ptrdiff_t MapBase::FindHashed(std::string_view key, std::size_t hash) const {
    if (_slots.empty()) {
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (_entries[i]->hash == hash && _entries[i]->key == key) {
                return static_cast<std::ptrdiff_t>(i);
            }
        }
        return -1;
    }
    // The slot count is a power of two, so the mask acts as a modulo and the probe wraps from the
    // last slot to the first.
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const std::uint32_t slot = _slots[at];
        // A free slot ends the search. One exists because the table is at most half full, and for
        // the same reason a removal cannot simply blank a slot: keys further along the run would
        // be lost.
        if (slot == 0) {
            return -1;
        }
        const Entry& entry = *_entries[slot - 1];
        if (entry.hash == hash && entry.key == key) {
            return static_cast<std::ptrdiff_t>(slot - 1);
        }
    }
}

// Does not look for the key first, so the caller must know it is absent. The returned reference
// survives later appends because the vector holds pointers.
MapBase::Entry& MapBase::AppendEntry(std::string_view key, std::size_t hash) {
    if (_spare.empty()) {
        _entries.push_back(EntryPtr(detail::MakeRecycled<Entry>()));
    } else {
        _entries.push_back(std::move(_spare.back()));
        _spare.pop_back();
    }
    Entry& entry = *_entries.back();
    entry.key.clear();
    entry.key.append(key.data(), key.size());
    entry.hash = hash;
    entry.integer = 0;
    entry.real = 0.0;
    entry.text.clear();
    entry.record.reset();
    entry.removed = false;
    if (_entries.size() <= LinearLimit) {
        return entry;
    }
    // The ninth entry finds no slots and builds 64; these serve up to 32 entries, and the 33rd (66
    // > 64) triggers a rebuild with 256.
    if (_entries.size() * 2 > _slots.size()) {
        Reindex();
        return entry;
    }
    const std::size_t mask = _slots.size() - 1;
    std::size_t at = _entries.back()->hash & mask;
    while (_slots[at] != 0) {
        at = (at + 1) & mask;
    }
    // The new entry is last, so the size equals its position plus one, leaving 0 to mean a free
    // slot.
    _slots[at] = static_cast<std::uint32_t>(_entries.size());
    return entry;
}

void MapBase::Reindex() {
    // Empty slots are what sends FindHashed to the linear search, so a map that shrank to 8
    // entries or fewer must drop its old index.
    if (_entries.size() <= LinearLimit) {
        _slots.clear();
        return;
    }
    std::size_t size = 32;
    while (size < _entries.size() * 4) {
        size *= 2;
    }
    _slots.assign(size, 0U);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        std::size_t at = _entries[i]->hash & mask;
        while (_slots[at] != 0) {
            at = (at + 1) & mask;
        }
        _slots[at] = static_cast<std::uint32_t>(i + 1);
    }
}

namespace detail {

// A map entry is linked with parentMap and its key, a ref with parent and its field name; the
// other pointer is null. The recursion relinks the whole subtree.
void TreeAccess::LinkChild(Record& record, const Record* parent, const MapBase* parentMap,
                           std::string_view key) {
    record._parent = parent;
    record._parentMap = parentMap;
    record._key.assign(key);
    for (const FieldInfo& field : record.Type().Fields()) {
        void* member = field.access(record);
        if (field.type == WireType::Ref) {
            LinkChild(*static_cast<Record*>(member), &record, nullptr, field.name);
        } else if (field.type == WireType::Map) {
            auto* map = static_cast<MapBase*>(member);
            map->_owner = &record;
            map->_fieldName = field.name;
            for (auto& entry : map->_entries) {
                // Entries of primitive maps hold no record and need no link.
                if (entry->record) {
                    LinkChild(*entry->record, nullptr, map, entry->key);
                }
            }
        }
    }
}

// Empties the record in place and raises no notifications. Child records and their links stay, so
// pointers to them remain valid, but records held by maps are released.
void TreeAccess::Reset(Record& record) {
    record._assigned = 0;
    for (const FieldInfo& field : record.Type().Fields()) {
        void* member = field.access(record);
        switch (field.type) {
        case WireType::Ref:
            Reset(*static_cast<Record*>(member));
            break;
        case WireType::Map:
            static_cast<MapBase*>(member)->_entries.clear();
            // Cleared together with the entries, since leftover slots would point at positions
            // that no longer exist.
            static_cast<MapBase*>(member)->_slots.clear();
            break;
        default:
            StoreScalarMember(field.type, member, Scalar{});
            break;
        }
    }
}

} // namespace detail

// Climbs from the record to the root, collecting names innermost first: a record under key "a" of
// the root's map "players" gathers "a", "players", and the reversal gives {"players", "a"}.
std::vector<std::string> PathOf(const Record& record) {
    std::vector<std::string> path;
    const Record* current = &record;
    while (current != nullptr) {
        if (current->ParentMap() != nullptr) {
            path.emplace_back(current->KeyInParent());
            path.emplace_back(current->ParentMap()->FieldName());
            current = current->ParentMap()->Owner();
        } else if (current->Parent() != nullptr) {
            path.emplace_back(current->KeyInParent());
            current = current->Parent();
        } else {
            current = nullptr;
        }
    }
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<std::string> PathOf(const MapBase& map) {
    std::vector<std::string> path;
    if (map.Owner() != nullptr) {
        path = PathOf(*map.Owner());
    }
    // A map not yet linked has no owner and an empty name, so its path is one empty string.
    path.emplace_back(map.FieldName());
    return path;
}

namespace {

void WalkRecord(const Record& record, TreeVisitor& visitor) {
    visitor.EnterRecord(record);
    for (const FieldInfo& field : record.Type().Fields()) {
        FieldValue value = record.GetField(field);
        // The field is reported before its content is walked, so a visitor knows which field the
        // following EnterRecord or EnterMap belongs to.
        visitor.VisitField(field, value, record.HasValue(field.index));
        if (field.type == WireType::Ref) {
            WalkRecord(*value.record, visitor);
        } else if (field.type == WireType::Map) {
            const MapBase& map = *value.map;
            visitor.EnterMap(map);
            for (std::size_t i = 0; i < map.Count(); ++i) {
                FieldValue entry = map.ValueAt(i);
                visitor.VisitEntry(map.KeyAt(i), entry);
                if (entry.kind == FieldValue::Kind::Record) {
                    WalkRecord(*entry.record, visitor);
                }
            }
            visitor.LeaveMap(map);
        }
    }
    visitor.LeaveRecord(record);
}

} // namespace

void WalkTree(const Record& root, TreeVisitor& visitor) {
    WalkRecord(root, visitor);
}

} // namespace net::schema
