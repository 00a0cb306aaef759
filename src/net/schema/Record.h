// Records of a schema-synchronized state tree: field tables, change notifications, maps.
//
// A record type is a C++ class deriving from Record with one public member per field and a static
// field table (index, name, wire type, child type) built with Field<>. The decoder (StateDecoder)
// writes the members in place and raises the notifications; game code only reads and listens.
//
//     class LockState : public net::schema::Record {
//     public:
//         net::schema::MapSchema<std::string> playerOrder;
//         std::int32_t lockingIndex = 0;
//         std::string lockedBy;
//         static const net::schema::RecordType& StaticType();
//         const net::schema::RecordType& Type() const override { return StaticType(); }
//     };
//     const RecordType& LockState::StaticType() {
//         static const RecordType type = RecordType::Make<LockState>("LockState", {
//             Field<&LockState::playerOrder, WireType::Map, WireType::String>(0, "playerOrder"),
//             Field<&LockState::lockingIndex, WireType::Int8>(1, "lockingIndex"),
//             Field<&LockState::lockedBy, WireType::String>(2, "lockedBy")});
//         return type;
//     }
//
// Notifications (all on the decoding thread, only after a whole frame has been applied):
// - Record::OnChange(changes): once per frame that touched the record, with one Change per field
//   present in the frame, in wire order. A ref field is listed whenever anything below it changed; a
//   map field is listed when its entry count in the frame was above 0.
// - Record::OnRemove(): the record was removed from a map.
// - MapSchema<T>::OnAdd / OnChange / OnRemove(key, value): one per entry, in wire order. For
//   OnRemove the value is the removed one (for records: still readable during the notification).
// Children report before their parents: a record's entries in a map fire the record's OnChange,
// then the map's OnAdd/OnChange; the owner's OnChange comes after everything below it.
//
// Records are never replaced: references to a record or map stay valid for as long as the tree
// holds it (a child record or a map field: for the life of the tree; a map entry: until it is
// removed and the notifications of that frame have run).
#pragma once

#include "FieldValue.h"
#include "Recycler.h"
#include "Signal.h"
#include "WireType.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace net::schema {

class Record;
class RecordType;
class MapBase;
class StateDecoder;
template <class T>
class MapSchema;

namespace detail {
struct TreeAccess;
}

// One entry of a record's field table.
struct FieldInfo {
    std::uint8_t index = 0;                     // the field index on the wire (declaration order)
    std::string_view name;                      // the field name, as the server's schema spells it
    WireType type = WireType::None;             // a primitive, Ref or Map
    WireType valueType = WireType::None;        // Map: the value's primitive type, or Ref for records
    const RecordType& (*childType)() = nullptr; // Ref and map of records: the child's record type
    void* (*access)(Record& record) = nullptr;  // the member holding the value
    std::ptrdiff_t offset = 0; // where access() finds the member, from the Record base (set by Make)
};

// The field table and factory of one record class.
class RecordType {
public:
    RecordType(std::string_view name, std::vector<FieldInfo> fields, std::shared_ptr<Record> (*create)());

    // Builds the type of record class T. Fields must be listed by index, 0 to n-1 (at most 64).
    template <class T>
    static RecordType Make(std::string_view name, std::vector<FieldInfo> fields) {
        // Every T lays its members out alike: measured once on a probe, so that the decoder reaches
        // a member without calling access().
        {
            const auto probe = std::make_unique<T>();
            Record& base = *probe;
            for (FieldInfo& field : fields) {
                field.offset =
                    static_cast<std::byte*>(field.access(base)) - reinterpret_cast<std::byte*>(&base);
            }
        }
        return RecordType(name, std::move(fields), []() -> std::shared_ptr<Record> {
            return std::allocate_shared<T>(detail::RecyclingAllocator<T>{});
        });
    }

    std::string_view Name() const { return _name; }
    std::span<const FieldInfo> Fields() const { return _fields; }
    const FieldInfo* FindField(std::string_view name) const; // nullptr when there is none
    std::shared_ptr<Record> Create() const { return _create(); }
    // The record type of a ref field, or of a map of records, of this type: field.childType(), looked
    // up once (the decoder asks for it at every record it enters).
    const RecordType& ChildOf(const FieldInfo& field) const {
        if (!_childrenKnown.load(std::memory_order_acquire)) [[unlikely]] {
            ResolveChildren();
        }
        return *_children[field.index];
    }

private:
    void ResolveChildren() const;

    std::string_view _name;
    std::vector<FieldInfo> _fields;
    std::shared_ptr<Record> (*_create)();
    // Resolved at first use, not when the type is made: a type may hold itself, or types made later.
    mutable std::vector<const RecordType*> _children; // by field index; null for other fields
    mutable std::atomic<bool> _childrenKnown{false};
    mutable std::mutex _childrenMutex;
};

// One field change reported by Record::OnChange.
struct Change {
    std::string_view field;   // the field name
    std::uint8_t index = 0;   // the field index
    FieldValue value;         // the new value
    FieldValue previousValue; // None when the field had never been assigned
};
using ChangeList = std::span<const Change>;

// The base of every record type.
class Record {
public:
    Signal<ChangeList> OnChange;
    Signal<> OnRemove;

    virtual ~Record() = default;
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    virtual const RecordType& Type() const = 0;

    // True once the server has assigned the field (a ref set to null is unassigned again).
    bool HasValue(std::uint8_t index) const { return index < 64 && (_assigned >> index & 1U) != 0; }
    bool HasValue(std::string_view fieldName) const;

    // The current value of one of this record's fields (a Record or Map for refs and maps).
    FieldValue GetField(const FieldInfo& field) const;

    // Where the record sits in its tree: the owning record and field (a ref), or the map and key (a
    // map entry). Both are null for the root.
    const Record* Parent() const { return _parent; }
    const MapBase* ParentMap() const { return _parentMap; }
    std::string_view KeyInParent() const { return _key; } // the map key, or the field name of a ref

protected:
    Record() = default;

private:
    friend struct detail::TreeAccess;
    std::uint64_t _assigned = 0; // bit i: field i has been assigned
    const Record* _parent = nullptr;
    const MapBase* _parentMap = nullptr;
    std::string _key;
};

// What every map field shares, whatever its value type. Entries keep the order in which the server
// added them (a removed key leaves the order, a re-added key goes to the end).
class MapBase {
public:
    MapBase(const MapBase&) = delete;
    MapBase& operator=(const MapBase&) = delete;
    virtual ~MapBase() = default;

    std::size_t Count() const { return _entries.size(); }
    bool Contains(std::string_view key) const { return FindIndex(key) >= 0; }
    std::vector<std::string> Keys() const;
    std::string_view KeyAt(std::size_t position) const { return _entries.at(position)->key; }
    // The value at a position: a Record for maps of records, else the primitive.
    FieldValue ValueAt(std::size_t position) const;

    WireType ValueType() const { return _valueType; }
    const RecordType* RecordValueType() const { return _recordType ? &_recordType() : nullptr; }

    // The record owning this map field and the field's name (null and empty until the map is part
    // of a tree the decoder has seen).
    const Record* Owner() const { return _owner; }
    std::string_view FieldName() const { return _fieldName; }

protected:
    MapBase(WireType valueType, const RecordType& (*recordType)())
        : _valueType(valueType), _recordType(recordType) {}

    enum class EntryEvent : std::uint8_t { Add, Change, Remove };
    struct Entry;
    // Raises OnAdd, OnChange or OnRemove of the typed map (the decoder calls this once the frame is
    // applied) with the entry's own key and, in maps of text, its own text: a removed entry keeps
    // both in the map's spare storage until the notifications have fired, so raising copies nothing.
    virtual void RaiseEntryEvent(EntryEvent event, const Entry& entry, const FieldValue& value) = 0;

    struct Entry {
        std::string key;
        std::size_t hash = 0;
        std::int64_t integer = 0; // Boolean, integer types (uint64 bit-cast)
        double real = 0.0;        // float32, float64, number
        std::string text;         // string
        std::shared_ptr<Record> record;
        bool removed = false; // only while the decoder applies a frame
        // Only while the decoder applies a frame: a key the map held arrived by name (deleted and
        // re-added on the server), so it goes to the end of the key order, at `order` among the
        // keys that do.
        bool moved = false;
        std::uint32_t order = 0;
        // The decoder's marks of the frame reading that last named this key and last updated this
        // entry's record, for refusing a frame that names either twice.
        std::uint64_t keyStamp = 0;
        std::uint64_t recordStamp = 0;
    };
    using EntryPtr = std::unique_ptr<Entry, detail::RecycledDelete<Entry>>;
    using EntryVector = std::vector<EntryPtr, detail::RecyclingAllocator<EntryPtr>>;
    std::ptrdiff_t FindIndex(std::string_view key) const;
    const Entry& EntryAt(std::size_t position) const { return *_entries[position]; }

private:
    friend struct detail::TreeAccess;
    // Maps of up to this many entries are searched one entry after the other; larger ones through
    // `_slots`.
    static constexpr std::size_t LinearLimit = 8;

    std::ptrdiff_t FindHashed(std::string_view key, std::size_t hash) const;
    // Adds an empty entry at the end (reusing a removed one's storage) and indexes it.
    Entry& AppendEntry(std::string_view key, std::size_t hash);
    // Rebuilds the index after entries were removed or moved.
    void Reindex();

    // Each entry on its own, so that removing one shifts pointers rather than whole entries, and a
    // reference to an entry stays valid while others are added.
    EntryVector _entries;
    EntryVector _spare; // removed entries, for reuse
    // Open addressing over the entries' hashes (1 + the entry's position, 0 for a free slot), at
    // least twice as many slots as entries; empty while the map is small.
    std::vector<std::uint32_t, detail::RecyclingAllocator<std::uint32_t>> _slots;
    WireType _valueType;
    const RecordType& (*_recordType)();
    const Record* _owner = nullptr;
    std::string_view _fieldName;
};

namespace detail {
template <class T>
struct MapValueTraits {
    static constexpr bool IsRecord = std::is_base_of_v<Record, T>;
};
template <class T>
const RecordType& RecordTypeOf() {
    return T::StaticType();
}
} // namespace detail

// A map field with text keys. T is a record class, or the storage type of the map's primitive
// (std::string, bool, std::int32_t, std::int64_t, std::uint64_t, float, double).
//
//     Subscription s = player.items.OnChange.Subscribe([](const std::string& key, const std::int32_t& n)
//     {...}); std::int32_t held = player.items.Get("apple");   // 0 when there is no such key PlayerState* p
//     = state.players.Get(id);           // nullptr when there is no such key
template <class T>
class MapSchema : public MapBase {
public:
    static constexpr bool IsRecordMap = detail::MapValueTraits<T>::IsRecord;
    using Argument = std::conditional_t<IsRecordMap, T&, const T&>;
    using Lookup = std::conditional_t<IsRecordMap, T*, T>;

    Signal<const std::string&, Argument> OnAdd;
    Signal<const std::string&, Argument> OnChange;
    Signal<const std::string&, Argument> OnRemove;

    MapSchema() : MapBase(ValueWireType(), RecordFactory()) {}

    // The value for a key: for records nullptr, for text "", for numbers 0, for booleans false when
    // the key is missing.
    Lookup Get(std::string_view key) const {
        std::ptrdiff_t i = FindIndex(key);
        if (i < 0) {
            return Lookup{};
        }
        return At(static_cast<std::size_t>(i));
    }
    // The value at a position in insertion order (position < Count()).
    Lookup At(std::size_t position) const {
        const Entry& entry = EntryAt(position);
        if constexpr (IsRecordMap) {
            return static_cast<T*>(entry.record.get());
        } else if constexpr (std::is_same_v<T, std::string>) {
            return entry.text;
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            return static_cast<T>(entry.real);
        } else if constexpr (std::is_same_v<T, bool>) {
            return entry.integer != 0;
        } else {
            return static_cast<T>(entry.integer);
        }
    }
    std::vector<Lookup> Values() const {
        std::vector<Lookup> values;
        values.reserve(Count());
        for (std::size_t i = 0; i < Count(); ++i) {
            values.push_back(At(i));
        }
        return values;
    }

protected:
    void RaiseEntryEvent(EntryEvent event, const Entry& entry, const FieldValue& value) override {
        Signal<const std::string&, Argument>& signal =
            event == EntryEvent::Add ? OnAdd : (event == EntryEvent::Change ? OnChange : OnRemove);
        if (!signal.HasListeners()) {
            return;
        }
        const std::string& key = entry.key;
        if constexpr (IsRecordMap) {
            signal.Invoke(key, *static_cast<T*>(const_cast<Record*>(value.record)));
        } else if constexpr (std::is_same_v<T, std::string>) {
            signal.Invoke(key, entry.text);
        } else if constexpr (std::is_same_v<T, bool>) {
            signal.Invoke(key, value.boolean);
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            const T number = static_cast<T>(value.real);
            signal.Invoke(key, number);
        } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            signal.Invoke(key, value.unsignedInteger);
        } else {
            const T number = static_cast<T>(value.integer);
            signal.Invoke(key, number);
        }
    }

private:
    static constexpr WireType ValueWireType() {
        if constexpr (IsRecordMap) {
            return WireType::Ref;
        } else if constexpr (std::is_same_v<T, std::string>) {
            return WireType::String;
        } else if constexpr (std::is_same_v<T, bool>) {
            return WireType::Boolean;
        } else if constexpr (std::is_same_v<T, float>) {
            return WireType::Float32;
        } else if constexpr (std::is_same_v<T, double>) {
            return WireType::Float64;
        } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            return WireType::Uint64;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return WireType::Int64;
        } else {
            static_assert(std::is_same_v<T, std::int32_t>, "unsupported map value type");
            return WireType::Int32;
        }
    }
    static constexpr auto RecordFactory() -> const RecordType& (*)() {
        if constexpr (IsRecordMap) {
            return &detail::RecordTypeOf<T>;
        } else {
            return nullptr;
        }
    }
};

namespace detail {
template <class M>
struct MemberTraits;
template <class C, class V>
struct MemberTraits<V C::*> {
    using Class = C;
    using Value = V;
};
template <class M>
struct IsMapSchema : std::false_type {};
template <class E>
struct IsMapSchema<MapSchema<E>> : std::true_type {
    using Element = E;
};
} // namespace detail

// A field table entry for the member `Member` with wire type `Type` (and, for maps, the value wire
// type: a primitive, or Ref for a map of records). The member's C++ type is checked against the
// wire type at compile time (see StorageOf).
template <auto Member, WireType Type, WireType ValueType = WireType::None>
FieldInfo Field(std::uint8_t index, std::string_view name) {
    using Traits = detail::MemberTraits<decltype(Member)>;
    using Class = typename Traits::Class;
    using Value = typename Traits::Value;
    static_assert(std::is_base_of_v<Record, Class>, "fields belong to record classes");
    FieldInfo info;
    info.index = index;
    info.name = name;
    info.type = Type;
    info.valueType = ValueType;
    info.access = [](Record& record) -> void* { return &(static_cast<Class&>(record).*Member); };
    if constexpr (Type == WireType::Ref) {
        static_assert(std::is_base_of_v<Record, Value>, "a ref field holds a record");
        static_assert(ValueType == WireType::None, "a ref field has no value type");
        info.childType = &detail::RecordTypeOf<Value>;
    } else if constexpr (Type == WireType::Map) {
        static_assert(detail::IsMapSchema<Value>::value, "a map field is a MapSchema");
        using Element = typename detail::IsMapSchema<Value>::Element;
        if constexpr (ValueType == WireType::Ref) {
            static_assert(std::is_base_of_v<Record, Element>, "a map of records holds records");
            info.childType = &detail::RecordTypeOf<Element>;
        } else {
            static_assert(IsPrimitive(ValueType), "a map's value type is a primitive or Ref");
            static_assert(std::is_same_v<Element, typename StorageOf<ValueType>::Type>,
                          "the map's C++ value type does not hold this wire type");
        }
    } else {
        static_assert(IsPrimitive(Type), "a field has a wire type");
        static_assert(ValueType == WireType::None, "only maps have a value type");
        static_assert(std::is_same_v<Value, typename StorageOf<Type>::Type>,
                      "the member's C++ type does not hold this wire type");
    }
    return info;
}

// The path of a record or map from the root: field names and map keys ({} for the root).
std::vector<std::string> PathOf(const Record& record);
std::vector<std::string> PathOf(const MapBase& map);

// Receives a depth-first walk of a record tree (see WalkTree).
class TreeVisitor {
public:
    virtual ~TreeVisitor() = default;
    virtual void EnterRecord(const Record& record) { (void)record; }
    virtual void LeaveRecord(const Record& record) { (void)record; }
    // One field of the record entered last, in index order; `assigned` tells whether the server has
    // set it. For a ref the child record's walk follows at once, for a map the map's.
    virtual void VisitField(const FieldInfo& field, const FieldValue& value, bool assigned) = 0;
    virtual void EnterMap(const MapBase& map) { (void)map; }
    virtual void LeaveMap(const MapBase& map) { (void)map; }
    // One entry of the map entered last, in insertion order; a record entry's walk follows at once.
    virtual void VisitEntry(std::string_view key, const FieldValue& value) = 0;
};

// Walks `root` and everything below it: EnterRecord, VisitField for each field (with the child's
// walk after a ref or map field), LeaveRecord. Child records are always walked: they exist from the
// start, empty, and a ref the server set to null holds an empty, unassigned record.
void WalkTree(const Record& root, TreeVisitor& visitor);

} // namespace net::schema
