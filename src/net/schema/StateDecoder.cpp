// The state decoder: checks a frame completely, then applies it and fires its notifications.
#include "StateDecoder.h"

#include "MemberValue.h"
#include "Reflection.h"
#include "TreeAccess.h"
#include "WireReader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace net::schema {

namespace {

using detail::Scalar;
using detail::TreeAccess;
using detail::WireReader;
using Entry = TreeAccess::Entry;

constexpr int MaxDepth = 64;
constexpr int MaxReadings = 64; // attempts at reading a frame with ambiguous c0 bytes

// Copies of text for notifications, in blocks that never move while a frame is applied and fired
// (views stay valid) and are kept for the next frames.
class TextArena {
public:
    std::string_view Copy(std::string_view text) {
        if (text.empty()) {
            return {};
        }
        while (_block < _blocks.size() && _blocks[_block].size - _used < text.size()) {
            ++_block;
            _used = 0;
        }
        if (_block == _blocks.size()) {
            const std::size_t size = std::max<std::size_t>(BlockSize, text.size());
            _blocks.push_back(Block{std::make_unique<char[]>(size), size});
            _used = 0;
        }
        char* at = _blocks[_block].data.get() + _used;
        std::memcpy(at, text.data(), text.size());
        _used += text.size();
        return {at, text.size()};
    }
    void Reset() {
        _block = 0;
        _used = 0;
    }
    // Allocates the first block ahead of use.
    void Reserve() {
        if (_blocks.empty()) {
            _blocks.push_back(Block{std::make_unique<char[]>(BlockSize), BlockSize});
        }
    }

private:
    static constexpr std::size_t BlockSize = 4096;
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
    };
    std::vector<Block> _blocks;
    std::size_t _block = 0;
    std::size_t _used = 0;
};

struct Event {
    Notification::Kind kind = Notification::Kind::Change;
    Record* record = nullptr;
    MapBase* map = nullptr;
    std::uint32_t changesDepth = 0; // the record's changes: changes[changesDepth][begin, end)
    std::uint32_t changesBegin = 0;
    std::uint32_t changesEnd = 0;
    std::uint32_t key = 0; // map notifications: the key's copy in keyCopies
    FieldValue value;
};

// A reading of an ambiguous c0 (removal or number) tried at one frame offset.
struct Reading {
    std::size_t offset = 0;
    bool removal = false;
    bool flipped = false;
};

// The keys of one map's new entries while the frame is checked, for duplicate detection. A few
// keys are compared one by one; past that an open-addressing table of their hashes takes over, so
// that a map of many new entries (a full state) is not checked in quadratic time. The storage is
// kept from frame to frame.
class NewKeySet {
public:
    void Clear() {
        _keys.clear();
        if (_hashed) {
            std::fill(_slots.begin(), _slots.end(), 0U);
            _hashed = false;
        }
    }
    // Adds the key; false when it was there already.
    bool Insert(std::size_t hash, std::string_view key) {
        if (!_hashed) {
            for (const auto& seen : _keys) {
                if (seen.first == hash && seen.second == key) {
                    return false;
                }
            }
            _keys.emplace_back(hash, key);
            if (_keys.size() > LinearLimit) {
                Rehash();
            }
            return true;
        }
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = _slots[at];
            if (slot == 0) {
                _keys.emplace_back(hash, key);
                _slots[at] = static_cast<std::uint32_t>(_keys.size());
                if (_keys.size() * 2 > _slots.size()) {
                    Rehash();
                }
                return true;
            }
            const auto& seen = _keys[slot - 1];
            if (seen.first == hash && seen.second == key) {
                return false;
            }
        }
    }

    void Reserve(std::size_t count) { _keys.reserve(count); }

private:
    static constexpr std::size_t LinearLimit = 8;

    void Rehash() {
        std::size_t size = 32;
        while (size < _keys.size() * 4) {
            size *= 2;
        }
        _slots.assign(size, 0U);
        _hashed = true;
        const std::size_t mask = size - 1;
        for (std::size_t i = 0; i < _keys.size(); ++i) {
            std::size_t at = _keys[i].first & mask;
            while (_slots[at] != 0) {
                at = (at + 1) & mask;
            }
            _slots[at] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<std::pair<std::size_t, std::string_view>> _keys;
    std::vector<std::uint32_t> _slots; // 1 + the key's index in _keys, 0 for a free slot
    bool _hashed = false;
};

// Duplicate detection for one map while the frame is checked.
struct MapScratch {
    static constexpr std::uint8_t KeySeen = 1;
    static constexpr std::uint8_t RecordDecoded = 2;
    std::vector<std::uint8_t> flags; // by key position
    NewKeySet newKeys;
};

const TreeAccess::EntryList NoEntries;

// Replaces the text of `target`, reusing its storage (cheaper than assign, which has to allow for
// the source lying inside the target; decoded text never does).
inline void SetText(std::string& target, std::string_view text) {
    target.clear();
    target.append(text.data(), text.size());
}

inline void StoreMember(WireType type, void* member, const Scalar& scalar) {
    switch (type) {
    case WireType::String:
        SetText(*static_cast<std::string*>(member), scalar.text);
        break;
    case WireType::Boolean:
        *static_cast<bool*>(member) = scalar.integer != 0;
        break;
    case WireType::Int8:
    case WireType::Uint8:
    case WireType::Int16:
    case WireType::Uint16:
    case WireType::Int32:
        *static_cast<std::int32_t*>(member) = static_cast<std::int32_t>(scalar.integer);
        break;
    case WireType::Uint32:
    case WireType::Int64:
        *static_cast<std::int64_t*>(member) = scalar.integer;
        break;
    case WireType::Uint64:
        *static_cast<std::uint64_t*>(member) = static_cast<std::uint64_t>(scalar.integer);
        break;
    case WireType::Float32:
        *static_cast<float*>(member) = static_cast<float>(scalar.real);
        break;
    case WireType::Float64:
    case WireType::Number:
        *static_cast<double*>(member) = scalar.real;
        break;
    default:
        break;
    }
}

void StoreEntry(WireType type, Entry& entry, const Scalar& scalar) {
    switch (type) {
    case WireType::String:
        SetText(entry.text, scalar.text);
        break;
    case WireType::Boolean:
        entry.integer = scalar.integer != 0 ? 1 : 0;
        break;
    case WireType::Int8:
    case WireType::Uint8:
    case WireType::Int16:
    case WireType::Uint16:
    case WireType::Int32:
        entry.integer = static_cast<std::int32_t>(scalar.integer);
        break;
    case WireType::Float32:
        entry.real = static_cast<float>(scalar.real);
        break;
    case WireType::Float64:
    case WireType::Number:
        entry.real = scalar.real;
        break;
    default:
        entry.integer = scalar.integer;
        break;
    }
}

FieldValue EntryValue(WireType type, const Entry& entry) {
    FieldValue value;
    switch (type) {
    case WireType::Ref:
        value.kind = FieldValue::Kind::Record;
        value.record = entry.record.get();
        break;
    case WireType::String:
        value.kind = FieldValue::Kind::Text;
        break; // text goes through the arena
    case WireType::Boolean:
        value.kind = FieldValue::Kind::Boolean;
        value.boolean = entry.integer != 0;
        break;
    case WireType::Uint64:
        value.kind = FieldValue::Kind::Unsigned;
        value.unsignedInteger = static_cast<std::uint64_t>(entry.integer);
        break;
    case WireType::Float32:
    case WireType::Float64:
    case WireType::Number:
        value.kind = FieldValue::Kind::Real;
        value.real = entry.real;
        break;
    default:
        value.kind = FieldValue::Kind::Integer;
        value.integer = entry.integer;
        break;
    }
    return value;
}

FieldValue RecordValue(const Record* record) {
    FieldValue value;
    value.kind = FieldValue::Kind::Record;
    value.record = record;
    return value;
}

std::string FailureText(const WireReader& in, std::string_view expected) {
    switch (in.Failure()) {
    case detail::ReadFailure::Truncated:
        return "the frame ends inside " + std::string(expected);
    case detail::ReadFailure::NotText:
        return "expected " + std::string(expected) + ", found byte " + std::to_string(in.Peek());
    case detail::ReadFailure::NotNumber:
        return "expected " + std::string(expected) + " as a number";
    default:
        return "bad " + std::string(expected);
    }
}

} // namespace

struct StateDecoder::Impl {
    Record& root;
    DecoderStats stats;
    StateObserver observer;

    std::string error; // the first failure of the current reading
    TextArena arena;   // text of the pending notifications
    // Changes by record depth: a record's own changes are contiguous in its depth's list, since
    // records of one depth are decoded one after the other (their children go one level deeper).
    std::vector<std::vector<Change>> changes = std::vector<std::vector<Change>>(MaxDepth + 2);
    std::size_t deepestChange = 0;
    std::vector<Event> events;
    std::vector<std::shared_ptr<Record>> graveyard; // removed records, alive until fired
    std::vector<Reading> readings;
    std::size_t readingCursor = 0;
    // Where each key sent as text was found by the check pass (-1: not in the map), in wire order,
    // so that the applying pass does not look keys up again.
    std::vector<std::ptrdiff_t> keyPositions;
    std::size_t keyCursor = 0;
    std::vector<MapScratch> mapScratch = std::vector<MapScratch>(MaxDepth + 2);
    // Copies of the keys of the pending map notifications, as the strings the map signals pass on.
    // Each string keeps its storage for the next frames.
    std::vector<std::string> keyCopies;
    std::size_t keyCopiesUsed = 0;
    std::string textScratch;
    bool formatErrors = false; // build every failure's message, speculative or not
    bool failed = false;
    bool firing = false;
    bool orphaned = false; // the decoder was destroyed by a listener: Fire frees this Impl

    // The working buffers get room for typical frames up front, so that patches after the first
    // state do not allocate while the decoder warms up.
    explicit Impl(Record& rootRecord) : root(rootRecord) {
        constexpr std::size_t TypicalDepth = 8;
        constexpr std::size_t TypicalItems = 64;
        for (std::size_t level = 0; level < TypicalDepth; ++level) {
            changes[level].reserve(TypicalItems);
            mapScratch[level].flags.reserve(TypicalItems);
            mapScratch[level].newKeys.Reserve(TypicalItems);
        }
        events.reserve(4 * TypicalItems);
        keyCopies.resize(TypicalItems);
        keyPositions.reserve(4 * TypicalItems);
        readings.reserve(MaxReadings + 1);
        graveyard.reserve(TypicalItems);
        arena.Reserve();
    }

    // Records the failure. While a later reading of an ambiguous c0 may still fix the frame the
    // message is not built (that would cost an allocation per speculative reading).
    template <class What>
    bool Fail(const WireReader& in, std::size_t offset, const RecordType& type, const FieldInfo* field,
              What what) {
        (void)in;
        if (error.empty() && (formatErrors || readings.empty())) {
            error = "byte " + std::to_string(offset) + ": " + std::string(type.Name());
            if (field != nullptr) {
                error += "." + std::string(field->name);
            }
            error += ": " + what();
        }
        failed = true;
        return false;
    }

    FieldValue Text(std::string_view text) {
        FieldValue value;
        value.kind = FieldValue::Kind::Text;
        value.text = arena.Copy(text);
        return value;
    }
    // The key is copied: an entry's own key string may move before the notification fires (the
    // map's entries shift when one is removed).
    void MapEvent(Notification::Kind kind, MapBase& map, std::string_view key, const FieldValue& value) {
        if (keyCopiesUsed == keyCopies.size()) {
            keyCopies.emplace_back();
        }
        SetText(keyCopies[keyCopiesUsed], key);
        Event& event = events.emplace_back();
        event.kind = kind;
        event.map = &map;
        event.key = static_cast<std::uint32_t>(keyCopiesUsed++);
        event.value = value;
    }
    FieldValue EntryPending(WireType type, const Entry& entry) {
        if (type == WireType::String) {
            return Text(entry.text);
        }
        return EntryValue(type, entry);
    }
    void PushChange(const FieldInfo& field, int depth, const FieldValue& value, const FieldValue& previous) {
        deepestChange = std::max(deepestChange, static_cast<std::size_t>(depth));
        changes[static_cast<std::size_t>(depth)].push_back(Change{field.name, field.index, value, previous});
    }

    // Whether the c0 at the reader's position is a removal (true) or a number (false).
    // Whether the c0 at the reader's position is a removal (true) or a number (false). The first
    // reading tried is the one after which the bytes look like what may follow the entry (another
    // entry, or the end of the map: a field index of the owner, c1 or the end of the frame).
    bool ChooseNilReading(const WireReader& in, WireType valueType, bool apply, bool moreEntries,
                          std::size_t ownerFields) {
        const std::size_t width = detail::FixedWidth(valueType);
        if (width < 2) {
            return true; // c0 cannot start a text, number or boolean; an int8 c0 reads as removal
        }
        if (readingCursor < readings.size()) {
            return readings[readingCursor++].removal;
        }
        if (apply) {
            return true; // unreachable: the check pass recorded every reading
        }
        auto follows = [&](std::size_t at) {
            if (at >= in.Size()) {
                return at == in.Size();
            }
            const std::uint8_t b = in.At(at);
            if (b == detail::EndOfStructure) {
                return true;
            }
            if (moreEntries) {
                return b == detail::IndexChange || WireReader::IsTextHeader(b) ||
                       WireReader::IsNumberHeader(b);
            }
            return b < ownerFields;
        };
        const bool removal = !follows(in.Position() + width) && follows(in.Position() + 1);
        readings.push_back(Reading{in.Position(), removal, false});
        ++readingCursor;
        return removal;
    }

    template <bool Apply>
    bool DecodeStruct(const RecordType& type, Record* record, WireReader& in, int depth, bool isRoot);
    template <bool Apply>
    bool DecodeMap(const RecordType& owner, const FieldInfo& field, MapBase* map, std::uint64_t count,
                   WireReader& in, int depth);

    SchemaError Apply(std::span<const std::uint8_t> bytes, std::string_view what);
    void Fire();
};

template <bool Apply>
bool StateDecoder::Impl::DecodeStruct(const RecordType& type, Record* record, WireReader& in, int depth,
                                      bool isRoot) {
    if (depth > MaxDepth) {
        return Fail(in, in.Position(), type, nullptr, [&] { return std::string("records nested too deep"); });
    }
    const auto fields = type.Fields();
    std::uint64_t seen = 0;
    std::vector<Change>& ownChanges = changes[static_cast<std::size_t>(depth)];
    const std::size_t changesBase = ownChanges.size();
    for (;;) {
        if (in.AtEnd()) {
            if (isRoot) {
                break;
            }
            return Fail(in, in.Position(), type, nullptr,
                        [&] { return std::string("the frame ends before the record's end (c1)"); });
        }
        const std::size_t fieldOffset = in.Position();
        const std::uint8_t index = in.Peek();
        in.Skip(1);
        if (index == detail::EndOfStructure) {
            if (isRoot && !in.AtEnd()) {
                return Fail(in, fieldOffset, type, nullptr,
                            [&] { return std::string("bytes follow the end of the state"); });
            }
            break;
        }
        if (index >= fields.size()) {
            return Fail(in, fieldOffset, type, nullptr, [&] {
                return std::string("unknown field index " + std::to_string(index) + " (the record has " +
                                   std::to_string(fields.size()) + " fields)");
            });
        }
        const FieldInfo& field = fields[index];
        if ((seen >> index & 1U) != 0) {
            return Fail(in, fieldOffset, type, &field,
                        [&] { return std::string("the field appears twice in one frame"); });
        }
        seen |= std::uint64_t{1} << index;
        // The check pass needs the member only to follow refs and maps into the current tree.
        const bool needMember = Apply || field.type == WireType::Ref || field.type == WireType::Map;
        void* member = record != nullptr && needMember ? field.access(*record) : nullptr;
        const bool wasAssigned = Apply && record->HasValue(index);

        if (field.type == WireType::Ref) {
            auto* child = static_cast<Record*>(member);
            if (!in.AtEnd() && in.Peek() == detail::Nil) {
                in.Skip(1);
                if constexpr (Apply) {
                    PushChange(field, depth, FieldValue{}, wasAssigned ? RecordValue(child) : FieldValue{});
                    TreeAccess::Reset(*child);
                    TreeAccess::Assigned(*record) &= ~(std::uint64_t{1} << index);
                }
                continue;
            }
            if (!in.AtEnd() && in.Peek() == detail::TypeId) {
                return Fail(in, in.Position(), type, &field,
                            [&] { return std::string("a child of another type (d5) is not supported"); });
            }
            if (!DecodeStruct<Apply>(field.childType(), child, in, depth + 1, false)) {
                return false;
            }
            if constexpr (Apply) {
                const FieldValue value = RecordValue(child);
                PushChange(field, depth, value, wasAssigned ? value : FieldValue{});
                TreeAccess::Assigned(*record) |= std::uint64_t{1} << index;
            }
        } else if (field.type == WireType::Map) {
            std::uint64_t count = 0;
            if (!in.ReadCount(count)) {
                return Fail(in, in.Position(), type, &field,
                            [&] { return std::string(FailureText(in, "a map's entry count")); });
            }
            auto* map = static_cast<MapBase*>(member);
            if (!DecodeMap<Apply>(type, field, map, count, in, depth)) {
                return false;
            }
            if constexpr (Apply) {
                if (count > 0) {
                    FieldValue value;
                    value.kind = FieldValue::Kind::Map;
                    value.map = map;
                    PushChange(field, depth, value, wasAssigned ? value : FieldValue{});
                }
                TreeAccess::Assigned(*record) |= std::uint64_t{1} << index;
            }
        } else {
            Scalar scalar;
            const std::size_t valueOffset = in.Position();
            if (!in.ReadPrimitive(field.type, scalar)) {
                return Fail(in, valueOffset, type, &field,
                            [&] { return std::string(FailureText(in, WireTypeName(field.type))); });
            }
            if constexpr (Apply) {
                if (field.type == WireType::String) {
                    auto* text = static_cast<std::string*>(member);
                    const FieldValue previous = wasAssigned ? Text(*text) : FieldValue{};
                    SetText(*text, scalar.text);
                    FieldValue value;
                    value.kind = FieldValue::Kind::Text;
                    value.text = scalar.text; // the frame outlives the notifications
                    PushChange(field, depth, value, previous);
                } else {
                    const FieldValue previous =
                        wasAssigned ? detail::ScalarMemberValue(field.type, member) : FieldValue{};
                    StoreMember(field.type, member, scalar);
                    PushChange(field, depth, detail::ScalarMemberValue(field.type, member), previous);
                }
                TreeAccess::Assigned(*record) |= std::uint64_t{1} << index;
            }
        }
    }
    if constexpr (Apply) {
        if (ownChanges.size() > changesBase) {
            Event& event = events.emplace_back();
            event.kind = Notification::Kind::Change;
            event.record = record;
            event.changesDepth = static_cast<std::uint32_t>(depth);
            event.changesBegin = static_cast<std::uint32_t>(changesBase);
            event.changesEnd = static_cast<std::uint32_t>(ownChanges.size());
        }
    }
    return true;
}

template <bool Apply>
bool StateDecoder::Impl::DecodeMap(const RecordType& owner, const FieldInfo& field, MapBase* map,
                                   std::uint64_t count, WireReader& in, int depth) {
    const bool recordValues = field.valueType == WireType::Ref;
    TreeAccess::EntryList* entries = map != nullptr ? &TreeAccess::Entries(*map) : nullptr;
    const TreeAccess::EntryList& before = entries != nullptr ? *entries : NoEntries;
    const std::size_t keyCount = before.size(); // indexes refer to the keys as they were before this map
    MapScratch& scratch = mapScratch[static_cast<std::size_t>(depth)];
    if constexpr (!Apply) {
        scratch.flags.assign(keyCount, 0);
        scratch.newKeys.Clear();
    }
    bool anyRemoved = false;

    for (std::uint64_t i = 0; i < count; ++i) {
        if (in.AtEnd() || in.Peek() == detail::EndOfStructure) {
            break; // a full state's count may exceed the entries written
        }
        const std::size_t entryOffset = in.Position();
        std::ptrdiff_t moveFrom = -1;
        if (in.Peek() == detail::IndexChange) {
            in.Skip(1);
            std::uint64_t from = 0;
            if (!in.ReadCount(from)) {
                return Fail(in, entryOffset, owner, &field, [&] {
                    return std::string(FailureText(in, "the index of an index change (d4)"));
                });
            }
            if (from >= keyCount) {
                return Fail(in, entryOffset, owner, &field, [&] {
                    return std::string("index change (d4) from index " + std::to_string(from) +
                                       ", but the map has " + std::to_string(keyCount) + " keys");
                });
            }
            moveFrom = static_cast<std::ptrdiff_t>(from);
        }

        std::string_view key;
        std::size_t hash = 0;
        std::ptrdiff_t position = -1;
        if (in.AtEnd()) {
            return Fail(in, in.Position(), owner, &field,
                        [&] { return std::string("the frame ends before a map key"); });
        }
        const std::size_t keyOffset = in.Position();
        if (WireReader::IsTextHeader(in.Peek())) {
            if (!in.ReadText(key)) {
                return Fail(in, keyOffset, owner, &field,
                            [&] { return std::string(FailureText(in, "a map key")); });
            }
            if constexpr (Apply) {
                // The check pass looked the key up already; new keys are hashed for their entry.
                position = keyPositions[keyCursor++];
                hash = position >= 0 ? before[static_cast<std::size_t>(position)]->hash
                                     : TreeAccess::HashKey(key);
            } else {
                hash = TreeAccess::HashKey(key);
                position = map != nullptr ? TreeAccess::Find(*map, key, hash) : -1;
                keyPositions.push_back(position);
            }
        } else if (WireReader::IsNumberHeader(in.Peek())) {
            std::uint64_t keyIndex = 0;
            if (!in.ReadCount(keyIndex)) {
                return Fail(in, keyOffset, owner, &field,
                            [&] { return std::string(FailureText(in, "a map key index")); });
            }
            if (keyIndex >= keyCount) {
                return Fail(in, keyOffset, owner, &field, [&] {
                    return std::string("key index " + std::to_string(keyIndex) + ", but the map has " +
                                       std::to_string(keyCount) + " keys");
                });
            }
            position = static_cast<std::ptrdiff_t>(keyIndex);
            key = before[static_cast<std::size_t>(keyIndex)]->key;
            hash = before[static_cast<std::size_t>(keyIndex)]->hash;
        } else {
            return Fail(in, keyOffset, owner, &field, [&] {
                return std::string("a map key must be text or an index, found byte " +
                                   std::to_string(in.Peek()));
            });
        }

        if constexpr (!Apply) {
            bool duplicate = false;
            if (position >= 0) {
                std::uint8_t& flags = scratch.flags[static_cast<std::size_t>(position)];
                duplicate = (flags & MapScratch::KeySeen) != 0;
                flags |= MapScratch::KeySeen;
            } else {
                duplicate = !scratch.newKeys.Insert(hash, key);
            }
            if (duplicate) {
                return Fail(in, keyOffset, owner, &field, [&] {
                    return std::string("the key \"" + std::string(key) + "\" appears twice in one frame");
                });
            }
        }

        if (in.AtEnd()) {
            return Fail(in, in.Position(), owner, &field, [&] {
                return std::string("the frame ends before the value of key \"" + std::string(key) + "\"");
            });
        }
        if (in.Peek() == detail::Nil &&
            ChooseNilReading(in, field.valueType, Apply, i + 1 < count, owner.Fields().size())) {
            in.Skip(1);
            if (position < 0) {
                continue; // a key added and removed within one patch interval: nothing to do
            }
            if constexpr (Apply) {
                Entry& entry = *(*entries)[static_cast<std::size_t>(position)];
                entry.removed = true;
                anyRemoved = true;
                if (recordValues) {
                    Event& removed = events.emplace_back();
                    removed.kind = Notification::Kind::Remove;
                    removed.record = entry.record.get();
                }
                MapEvent(Notification::Kind::MapRemove, *map, entry.key,
                         EntryPending(field.valueType, entry));
            }
            continue;
        }

        if (recordValues) {
            if (in.Peek() == detail::TypeId) {
                return Fail(in, in.Position(), owner, &field,
                            [&] { return std::string("a child of another type (d5) is not supported"); });
            }
            const std::ptrdiff_t target = moveFrom >= 0 ? moveFrom : position;
            if constexpr (!Apply) {
                if (target >= 0) {
                    std::uint8_t& flags = scratch.flags[static_cast<std::size_t>(target)];
                    if ((flags & MapScratch::RecordDecoded) != 0) {
                        return Fail(in, entryOffset, owner, &field, [&] {
                            return std::string("one record is updated twice in one frame (key \"" +
                                               std::string(key) + "\")");
                        });
                    }
                    flags |= MapScratch::RecordDecoded;
                }
                Record* existing =
                    target >= 0 ? before[static_cast<std::size_t>(target)]->record.get() : nullptr;
                if (!DecodeStruct<false>(field.childType(), existing, in, depth + 1, false)) {
                    return false;
                }
            } else {
                if (target < 0) {
                    std::shared_ptr<Record> created = field.childType().Create();
                    TreeAccess::LinkChild(*created, nullptr, map, key);
                    if (!DecodeStruct<true>(field.childType(), created.get(), in, depth + 1, false)) {
                        return false;
                    }
                    TreeAccess::Append(*map, key, hash).record = created;
                    MapEvent(Notification::Kind::MapAdd, *map, key, RecordValue(created.get()));
                } else {
                    std::shared_ptr<Record> moved = (*entries)[static_cast<std::size_t>(target)]->record;
                    if (!DecodeStruct<true>(field.childType(), moved.get(), in, depth + 1, false)) {
                        return false;
                    }
                    MapEvent(Notification::Kind::MapChange, *map, key, RecordValue(moved.get()));
                    if (moveFrom >= 0 && position != moveFrom) {
                        if (position >= 0) {
                            Entry& replaced = *(*entries)[static_cast<std::size_t>(position)];
                            graveyard.push_back(std::move(replaced.record));
                            replaced.record = std::move(moved);
                        } else {
                            TreeAccess::Append(*map, key, hash).record = std::move(moved);
                        }
                    }
                }
            }
        } else {
            Scalar scalar;
            const std::size_t valueOffset = in.Position();
            if (!in.ReadPrimitive(field.valueType, scalar)) {
                return Fail(in, valueOffset, owner, &field,
                            [&] { return std::string(FailureText(in, WireTypeName(field.valueType))); });
            }
            if constexpr (Apply) {
                // Text values are reported from the frame, which outlives the notifications.
                if (position >= 0) {
                    Entry& entry = *(*entries)[static_cast<std::size_t>(position)];
                    StoreEntry(field.valueType, entry, scalar);
                    FieldValue value = EntryValue(field.valueType, entry);
                    value.text = scalar.text;
                    MapEvent(Notification::Kind::MapChange, *map, key, value);
                } else {
                    Entry& entry = TreeAccess::Append(*map, key, hash);
                    StoreEntry(field.valueType, entry, scalar);
                    FieldValue value = EntryValue(field.valueType, entry);
                    value.text = scalar.text;
                    MapEvent(Notification::Kind::MapAdd, *map, key, value);
                }
            }
        }
    }

    if constexpr (Apply) {
        if (anyRemoved) {
            for (auto& entry : *entries) {
                if (entry->removed && entry->record) {
                    graveyard.push_back(std::move(entry->record));
                }
            }
            TreeAccess::EraseRemoved(*map);
        }
    }
    return true;
}

SchemaError StateDecoder::Impl::Apply(std::span<const std::uint8_t> bytes, std::string_view what) {
    if (firing) {
        return SchemaError(std::string(what) + ": refused, a frame's notifications are still being fired");
    }
    const RecordType& rootType = root.Type();

    // Check the frame against the tree without touching it. Each ambiguous c0 is read as a number
    // first; when the frame does not check, the last such reading is flipped and the frame checked
    // again (depth first over the readings).
    readings.clear();
    formatErrors = false;
    for (int attempt = 0;; ++attempt) {
        error.clear();
        failed = false;
        readingCursor = 0;
        keyPositions.clear();
        WireReader in(bytes);
        if (DecodeStruct<false>(rootType, &root, in, 0, true)) {
            break;
        }
        while (!readings.empty() && readings.back().flipped) {
            readings.pop_back();
        }
        if (readings.empty() || attempt >= MaxReadings) {
            if (error.empty()) { // the failure came after a c0 reading: say what the first reading found
                readings.clear();
                formatErrors = true;
                readingCursor = 0;
                WireReader again(bytes);
                (void)DecodeStruct<false>(rootType, &root, again, 0, true);
            }
            ++stats.framesRefused;
            return SchemaError(std::string(what) + " " + error);
        }
        readings.back().removal = !readings.back().removal;
        readings.back().flipped = true;
    }

    arena.Reset();
    for (std::size_t level = 0; level <= deepestChange; ++level) {
        changes[level].clear();
    }
    deepestChange = 0;
    events.clear();
    keyCopiesUsed = 0;
    readingCursor = 0;
    keyCursor = 0;
    error.clear();
    WireReader in(bytes);
    if (!DecodeStruct<true>(rootType, &root, in, 0, true)) {
        // Not reachable when the check pass is sound; the tree may now be partly updated.
        ++stats.framesRefused;
        return SchemaError(std::string(what) + " applied only in part: " + error);
    }
    ++stats.framesApplied;
    Fire();
    return {};
}

void StateDecoder::Impl::Fire() {
    // A listener may destroy the decoder (by leaving the room): then ~StateDecoder leaves this Impl
    // to be freed here, and nothing of the tree is touched any more.
    firing = true;
    for (const Event& event : events) {
        ++stats.notifications;
        const ChangeList changeList =
            event.kind == Notification::Kind::Change
                ? ChangeList(changes[event.changesDepth].data() + event.changesBegin,
                             event.changesEnd - event.changesBegin)
                : ChangeList();
        const bool isMapEvent = event.map != nullptr;
        if (observer) {
            Notification notification;
            notification.kind = event.kind;
            notification.record = event.record;
            notification.map = event.map;
            notification.value = event.value;
            notification.changes = changeList;
            notification.key = isMapEvent ? std::string_view(keyCopies[event.key]) : std::string_view();
            try {
                observer(notification);
            } catch (const std::exception& e) {
                ReportListenerError(e.what());
            } catch (...) {
                ReportListenerError("unknown exception");
            }
            if (orphaned) {
                break;
            }
        }
        switch (event.kind) {
        case Notification::Kind::Change:
            event.record->OnChange.Invoke(changeList);
            break;
        case Notification::Kind::Remove:
            event.record->OnRemove.Invoke();
            break;
        case Notification::Kind::MapAdd:
        case Notification::Kind::MapChange:
        case Notification::Kind::MapRemove: {
            const auto entryEvent = event.kind == Notification::Kind::MapAdd ? TreeAccess::EntryEvent::Add
                                    : event.kind == Notification::Kind::MapChange
                                        ? TreeAccess::EntryEvent::Change
                                        : TreeAccess::EntryEvent::Remove;
            TreeAccess::RaiseEntryEvent(*event.map, entryEvent, keyCopies[event.key], event.value,
                                        textScratch);
            break;
        }
        }
        if (orphaned) {
            break;
        }
    }
    firing = false;
    if (orphaned) {
        graveyard.clear(); // the rest of the tree is gone already
        delete this;
        return;
    }
    graveyard.clear(); // removed records go only after their notifications
}

StateDecoder::StateDecoder(Record& root) : _root(root), _impl(std::make_unique<Impl>(root)) {
    TreeAccess::LinkTree(root);
    for (const FieldInfo& field : root.Type().Fields()) {
        if (field.type == WireType::Ref || field.type == WireType::Map) {
            TreeAccess::Assigned(root) |= std::uint64_t{1} << field.index;
        }
    }
}

StateDecoder::~StateDecoder() {
    if (_impl->firing) {
        _impl->orphaned = true;
        (void)_impl.release(); // freed by the Fire that is running
    }
}

const DecoderStats& StateDecoder::Stats() const {
    return _impl->stats;
}

SchemaError StateDecoder::CheckHandshake(std::span<const std::uint8_t> bytes) const {
    Reflection reflection;
    if (std::string error = Reflection::Parse(bytes, reflection); !error.empty()) {
        return SchemaError(error);
    }
    if (std::string mismatch = CompareWithReflection(_root.Type(), reflection); !mismatch.empty()) {
        return SchemaError("the server's state schema differs from the client's: " + mismatch);
    }
    return {};
}

SchemaError StateDecoder::ApplyState(std::span<const std::uint8_t> bytes) {
    return _impl->Apply(bytes, "state");
}

SchemaError StateDecoder::ApplyPatch(std::span<const std::uint8_t> bytes) {
    return _impl->Apply(bytes, "patch");
}

void StateDecoder::SetObserver(StateObserver observer) {
    _impl->observer = std::move(observer);
}

} // namespace net::schema
