// The state decoder: applies a frame in one pass with an undo log, then fires its notifications.
#include "StateDecoder.h"

#include "MemberValue.h"
#include "Reflection.h"
#include "TreeAccess.h"
#include "WireReader.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace net::schema {

namespace {

using detail::Scalar;
using detail::SetText;
using detail::StoreScalarMember;
using detail::TreeAccess;
using detail::WireReader;
using Entry = TreeAccess::Entry;

constexpr int MaxDepth = 64;
constexpr int MaxReadings = 64; // attempts at reading a frame with ambiguous c0 bytes
constexpr std::size_t ReservedTreeBytes = std::size_t{64} * 1024;

// Copies of text for notifications, in blocks that never move while a frame is applied and fired
// (views stay valid) and are kept for the next frames.
class TextArena {
public:
    // Inline while the current block has room (nearly always: a frame's text is a few dozen bytes).
    std::string_view Copy(std::string_view text) {
        if (text.empty()) {
            return {};
        }
        if (text.size() > static_cast<std::size_t>(_end - _at)) [[unlikely]] {
            return CopyToNextBlock(text);
        }
        char* at = _at;
        std::memcpy(at, text.data(), text.size());
        _at += text.size();
        return {at, text.size()};
    }
    void Reset() {
        _block = 0;
        Enter(0);
    }
    // Allocates the first block ahead of use.
    void Reserve() {
        if (_blocks.empty()) {
            _blocks.push_back(Block{std::make_unique<char[]>(BlockSize), BlockSize});
            Enter(0);
        }
    }

private:
    static constexpr std::size_t BlockSize = 4096;
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
    };

    // Makes block `index` (if there is one) the one copies go to, empty.
    void Enter(std::size_t index) {
        if (index < _blocks.size()) {
            _at = _blocks[index].data.get();
            _end = _at + _blocks[index].size;
        } else {
            _at = nullptr;
            _end = nullptr;
        }
    }
    [[gnu::noinline]] std::string_view CopyToNextBlock(std::string_view text) {
        do {
            ++_block;
        } while (_block < _blocks.size() && _blocks[_block].size < text.size());
        if (_block >= _blocks.size()) {
            const std::size_t size = std::max<std::size_t>(BlockSize, text.size());
            _blocks.push_back(Block{std::make_unique<char[]>(size), size});
            _block = _blocks.size() - 1;
        }
        Enter(_block);
        char* at = _at;
        std::memcpy(at, text.data(), text.size());
        _at += text.size();
        return {at, text.size()};
    }

    std::vector<Block> _blocks;
    std::size_t _block = 0; // the block copies go to
    char* _at = nullptr;    // where the next copy goes in it
    char* _end = nullptr;
};

// A list whose elements are kept from frame to frame: Push hands out the next element as it was
// last left (the caller sets every member it uses), so a push is a bounds check and an increment.
template <class T>
class ReusableList {
public:
    explicit ReusableList(std::size_t capacity) : _items(capacity), _capacity(capacity) {}
    [[gnu::always_inline]] T& Push() {
        if (_used == _capacity) [[unlikely]] {
            Grow();
        }
        return _items[_used++];
    }
    void Clear() { _used = 0; }
    std::size_t Size() const { return _used; }
    T& operator[](std::size_t i) { return _items[i]; }
    const T* begin() const { return _items.data(); }
    const T* end() const { return _items.data() + _used; }

private:
    [[gnu::noinline, gnu::cold]] void Grow() {
        _items.emplace_back();
        _capacity = _items.size();
    }

    std::vector<T> _items;
    std::size_t _capacity = 0; // _items.size()
    std::size_t _used = 0;
};

struct Event {
    Notification::Kind kind = Notification::Kind::Change;
    Record* record = nullptr;
    MapBase* map = nullptr;
    std::uint32_t changesDepth = 0; // the record's changes: changes[changesDepth][begin, end)
    std::uint32_t changesBegin = 0;
    std::uint32_t changesEnd = 0;
    const Entry* entry = nullptr; // map notifications: the entry (its own key and text)
    FieldValue value;
};

// A reading of an ambiguous c0 (removal or number) tried at one frame offset.
struct Reading {
    std::size_t offset = 0;
    bool removal = false;
    bool flipped = false;
};

// One change the decoder made to the tree while applying a frame, with what it replaced: a frame
// that turns out bad is taken back by undoing these in reverse order.
struct Undo {
    enum class Kind : std::uint8_t {
        Assigned,    // a record's assigned bits: `bits`
        Bytes,       // a number or boolean member of `width` bytes: `bits`
        Text,        // a text member: `text`
        EntryNumber, // a map entry's number: `bits` (integer) and `real`
        EntryText,   // a map entry's text: `text`
        EntryRecord, // a map entry's record (d4): records[`bits`]
        MapSize,     // a map's entry count before entries were added: `bits`
    };
    Kind kind = Kind::Assigned;
    std::uint8_t width = 0;
    void* target = nullptr;
    std::uint64_t bits = 0;
    double real = 0.0;
    std::string_view text; // a copy in the decoder's arena
};

// New keys a map removed in this frame without holding them (added and removed within one patch
// interval), for refusing a frame that names such a key twice. A few keys are compared one by
// one; past that an open-addressing table of their hashes takes over, so that a long frame is not
// checked in quadratic time. The storage is kept from frame to frame.
class NewKeySet {
public:
    bool Empty() const { return _keys.empty(); }
    void Clear() {
        _keys.clear();
        if (_hashed) {
            std::fill(_slots.begin(), _slots.end(), 0U);
            _hashed = false;
        }
    }
    bool Contains(std::size_t hash, std::string_view key) const {
        if (!_hashed) {
            for (const auto& seen : _keys) {
                if (seen.first == hash && seen.second == key) {
                    return true;
                }
            }
            return false;
        }
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t slot = _slots[at];
            if (slot == 0) {
                return false;
            }
            const auto& seen = _keys[slot - 1];
            if (seen.first == hash && seen.second == key) {
                return true;
            }
        }
    }
    // Adds a key that is not in the set.
    void Insert(std::size_t hash, std::string_view key) {
        _keys.emplace_back(hash, key);
        if (!_hashed) {
            if (_keys.size() > LinearLimit) {
                Rehash();
            }
            return;
        }
        if (_keys.size() * 2 > _slots.size()) {
            Rehash();
            return;
        }
        Place(_keys.size() - 1);
    }

private:
    static constexpr std::size_t LinearLimit = 8;

    void Rehash() {
        std::size_t size = 32;
        while (size < _keys.size() * 4) {
            size *= 2;
        }
        _slots.assign(size, 0U);
        _hashed = true;
        for (std::size_t i = 0; i < _keys.size(); ++i) {
            Place(i);
        }
    }
    void Place(std::size_t i) {
        const std::size_t mask = _slots.size() - 1;
        std::size_t at = _keys[i].first & mask;
        while (_slots[at] != 0) {
            at = (at + 1) & mask;
        }
        _slots[at] = static_cast<std::uint32_t>(i + 1);
    }

    std::vector<std::pair<std::size_t, std::string_view>> _keys;
    std::vector<std::uint32_t> _slots; // 1 + the key's index in _keys, 0 for a free slot
    bool _hashed = false;
};

// A fresh mark for every reading of every frame, unique across decoders and threads (a tree may
// be decoded by a second decoder after the first), so that marks left in map entries never need
// clearing. Each thread takes its marks from a range of 2^32 of its own, so that a frame costs no
// atomic operation.
std::uint64_t NextStamp() {
    constexpr std::uint64_t Range = std::uint64_t{1} << 32;
    static std::atomic<std::uint64_t> ranges{0};
    thread_local std::uint64_t next = 0;
    thread_local std::uint64_t end = 0;
    if (next == end) [[unlikely]] {
        next = ranges.fetch_add(1, std::memory_order_relaxed) * Range + 1;
        end = next + Range - 1;
    }
    return next++;
}

void StoreEntry(WireType type, Entry& entry, const Scalar& scalar) {
    using detail::Storage;
    switch (detail::StorageFor(type)) {
    case Storage::Text:
        SetText(entry.text, scalar.text);
        break;
    case Storage::Boolean:
        entry.integer = scalar.integer != 0 ? 1 : 0;
        break;
    case Storage::Int32:
        entry.integer = static_cast<std::int32_t>(scalar.integer);
        break;
    case Storage::Float:
        entry.real = static_cast<float>(scalar.real);
        break;
    case Storage::Double:
        entry.real = scalar.real;
        break;
    default:
        entry.integer = scalar.integer;
        break;
    }
}

// Values are written member by member where they are kept (a change, an event): a FieldValue
// made on the stack and copied costs a stalled load for every copy, the store of its kind byte
// not being forwarded to the wide load that moves it.
void SetNone(FieldValue& value) {
    value.kind = FieldValue::Kind::None;
    value.integer = 0;
    value.text = {};
}
void SetRecord(FieldValue& value, const Record* record) {
    value.kind = FieldValue::Kind::Record;
    value.record = record;
    value.text = {};
}
void SetMap(FieldValue& value, const MapBase* map) {
    value.kind = FieldValue::Kind::Map;
    value.map = map;
    value.text = {};
}
void SetTextValue(FieldValue& value, std::string_view text) {
    value.kind = FieldValue::Kind::Text;
    value.integer = 0;
    value.text = text;
}

// The map event of a map notification (MapAdd, MapChange, MapRemove), in the same order.
TreeAccess::EntryEvent EntryEventOf(Notification::Kind kind) {
    static_assert(
        static_cast<int>(Notification::Kind::MapChange) - static_cast<int>(Notification::Kind::MapAdd) ==
            static_cast<int>(TreeAccess::EntryEvent::Change) &&
        static_cast<int>(Notification::Kind::MapRemove) - static_cast<int>(Notification::Kind::MapAdd) ==
            static_cast<int>(TreeAccess::EntryEvent::Remove) &&
        static_cast<int>(TreeAccess::EntryEvent::Add) == 0);
    return static_cast<TreeAccess::EntryEvent>(static_cast<int>(kind) -
                                               static_cast<int>(Notification::Kind::MapAdd));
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
    const RecordType& rootType; // root.Type(), asked once
    DecoderStats stats;
    StateObserver observer;

    std::string error; // the first failure of the current reading
    TextArena arena;   // text of the pending notifications and of the undo log
    // Changes by record depth: a record's own changes are contiguous in its depth's list, since
    // records of one depth are decoded one after the other (their children go one level deeper).
    std::vector<ReusableList<Change>> changes;
    std::size_t deepestChange = 0;
    ReusableList<Event> events{64};
    ReusableList<Undo> undo{64};
    std::vector<std::shared_ptr<Record>> undoRecords;    // records replaced through d4
    std::vector<MapBase*> removals;                      // maps with entries marked removed
    std::vector<std::pair<MapBase*, std::size_t>> moves; // maps with entries marked moved, key count before
    std::vector<Record*> resets;                         // refs set to null: emptied once the frame is whole
    std::vector<std::shared_ptr<Record>> graveyard;      // removed records, alive until fired
    std::vector<Reading> readings;
    std::size_t readingCursor = 0;
    std::vector<NewKeySet> newKeys = std::vector<NewKeySet>(MaxDepth + 2); // by map depth
    std::uint64_t stamp = 0;   // this reading's mark (see NextStamp)
    bool formatErrors = false; // build every failure's message, speculative or not
    bool failed = false;
    bool firing = false;
    bool orphaned = false; // the decoder was destroyed by a listener: Fire frees this Impl

    // The working buffers get room for typical frames up front, so that patches after the first
    // state do not allocate while the decoder warms up.
    explicit Impl(Record& rootRecord) : root(rootRecord), rootType(rootRecord.Type()) {
        constexpr std::size_t TypicalDepth = 8;
        constexpr std::size_t TypicalItems = 16;
        changes.reserve(MaxDepth + 2);
        for (std::size_t level = 0; level < MaxDepth + 2; ++level) {
            changes.emplace_back(level < TypicalDepth ? TypicalItems : 0);
        }
        readings.reserve(MaxReadings + 1);
        graveyard.reserve(TypicalItems);
        removals.reserve(TypicalItems);
        moves.reserve(TypicalItems);
        resets.reserve(TypicalItems);
        arena.Reserve();
    }

    // Records the failure. While a later reading of an ambiguous c0 may still fix the frame the
    // message is not built (that would cost an allocation per speculative reading).
    template <class What>
    [[gnu::noinline, gnu::cold]] bool Fail(std::size_t offset, const RecordType& type, const FieldInfo* field,
                                           What what) {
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

    // Entries keep their key strings in place until the notifications have fired (removed ones
    // wait in the map's spare storage), so map notifications refer to them.
    Event& PushEvent(Notification::Kind kind) {
        Event& event = events.Push();
        event.kind = kind;
        event.record = nullptr;
        event.map = nullptr;
        event.entry = nullptr;
        SetNone(event.value);
        return event;
    }
    // The caller sets the event's value.
    Event& MapEvent(Notification::Kind kind, MapBase& map, const Entry& entry) {
        Event& event = events.Push();
        event.kind = kind;
        event.record = nullptr;
        event.map = &map;
        event.entry = &entry;
        return event;
    }
    // Onto the changes of the record's depth (DecodeStruct has marked it as used); the caller sets
    // the change's value and previous value.
    [[gnu::always_inline]] static Change& PushChange(ReusableList<Change>& list, const FieldInfo& field) {
        Change& change = list.Push();
        change.field = field.name;
        change.index = field.index;
        return change;
    }
    [[gnu::always_inline]] Undo& Log(Undo::Kind kind, void* target) {
        Undo& entry = undo.Push();
        entry.kind = kind;
        entry.target = target;
        return entry;
    }

    // Whether the c0 at the reader's position is a removal (true) or a number (false), by the rule
    // of detail::NilInMap. When either may be meant, the first reading tried is the one after which
    // the bytes look like what may follow the entry (another entry, or the end of the map: a field
    // index of the owner, c1 or the end of the frame).
    bool ChooseNilReading(const WireReader& in, WireType valueType, bool moreEntries,
                          std::size_t ownerFields) {
        switch (detail::NilInMap(valueType)) {
        case detail::NilMeaning::Removal:
            return true;
        case detail::NilMeaning::Either:
            break;
        }
        const std::size_t width = detail::FixedWidth(valueType);
        if (readingCursor < readings.size()) {
            return readings[readingCursor++].removal;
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

    template <WireType Type>
    bool DecodeScalar(const RecordType& type, const FieldInfo& field, void* member, WireReader& in,
                      ReusableList<Change>& ownChanges, bool fresh, bool wasAssigned);
    // `fresh`: the record was made by this frame, so nothing it holds needs undoing.
    bool DecodeStruct(const RecordType& type, Record& record, WireReader& in, int depth, bool isRoot,
                      bool fresh);
    bool DecodeMap(const RecordType& owner, const FieldInfo& field, MapBase& map, std::uint64_t count,
                   WireReader& in, int depth, bool fresh);

    SchemaError Apply(std::span<const std::uint8_t> bytes, std::string_view what);
    bool Read(std::span<const std::uint8_t> bytes);
    void Rollback();
    void Commit();
    void Fire();
    void Observe(const Event& event);
    ChangeList ChangesOf(const Event& event) {
        return {changes[event.changesDepth].begin() + event.changesBegin,
                event.changesEnd - event.changesBegin};
    }
};

// One primitive field of a record: read, logged for undo, stored and reported. The wire type is a
// template argument, so that the read, the store and the reports of the value need no switch of
// their own (DecodeStruct switches once); WireType::None reads nothing and fails.
template <WireType Type>
[[gnu::always_inline]] inline bool
StateDecoder::Impl::DecodeScalar(const RecordType& type, const FieldInfo& field, void* member, WireReader& in,
                                 ReusableList<Change>& ownChanges, bool fresh, bool wasAssigned) {
    Scalar scalar;
    const std::size_t valueOffset = in.Position();
    if (!in.ReadPrimitiveOf<Type>(scalar)) {
        return Fail(valueOffset, type, &field,
                    [&] { return std::string(FailureText(in, WireTypeName(field.type))); });
    }
    if constexpr (Type == WireType::String) {
        auto* text = static_cast<std::string*>(member);
        Change& change = PushChange(ownChanges, field);
        SetNone(change.previousValue);
        if (!fresh) {
            const std::string_view old = arena.Copy(*text);
            Log(Undo::Kind::Text, text).text = old;
            if (wasAssigned) {
                SetTextValue(change.previousValue, old);
            }
        }
        SetText(*text, scalar.text);
        SetTextValue(change.value, scalar.text); // the frame outlives the firing
    } else {
        Change& change = PushChange(ownChanges, field);
        SetNone(change.previousValue);
        if (!fresh) {
            Undo& entry = Log(Undo::Kind::Bytes, member);
            constexpr std::size_t width = detail::MemberWidth(Type);
            entry.width = static_cast<std::uint8_t>(width);
            std::memcpy(&entry.bits, member, width);
            if (wasAssigned) {
                detail::ReadScalarMember(Type, member, change.previousValue);
            }
        }
        StoreScalarMember(Type, member, scalar);
        change.value.text = {};
        detail::ReadScalarMember(Type, member, change.value);
    }
    return true;
}

bool StateDecoder::Impl::DecodeStruct(const RecordType& type, Record& record, WireReader& in, int depth,
                                      bool isRoot, bool fresh) {
    if (depth > MaxDepth) {
        return Fail(in.Position(), type, nullptr, [&] { return std::string("records nested too deep"); });
    }
    const auto fields = type.Fields();
    std::uint64_t& assigned = TreeAccess::Assigned(record);
    // The assigned bits are logged before their first change only: in play most frames change
    // fields that are set already.
    bool assignedLogged = fresh;
    auto setAssigned = [&](std::uint64_t bits) __attribute__((always_inline)) {
        if (bits != assigned) {
            if (!assignedLogged) {
                Log(Undo::Kind::Assigned, &record).bits = assigned;
                assignedLogged = true;
            }
            assigned = bits;
        }
    };
    std::uint64_t seen = 0;
    deepestChange = std::max(deepestChange, static_cast<std::size_t>(depth));
    ReusableList<Change>& ownChanges = changes[static_cast<std::size_t>(depth)];
    const std::size_t changesBase = ownChanges.Size();
    for (;;) {
        if (in.AtEnd()) {
            if (isRoot) {
                break;
            }
            return Fail(in.Position(), type, nullptr,
                        [&] { return std::string("the frame ends before the record's end (c1)"); });
        }
        const std::size_t fieldOffset = in.Position();
        const std::uint8_t index = in.Peek();
        in.Skip(1);
        if (index == detail::EndOfStructure) {
            if (isRoot && !in.AtEnd()) {
                return Fail(fieldOffset, type, nullptr,
                            [&] { return std::string("bytes follow the end of the state"); });
            }
            break;
        }
        if (index >= fields.size()) {
            return Fail(fieldOffset, type, nullptr, [&] {
                return std::string("unknown field index " + std::to_string(index) + " (the record has " +
                                   std::to_string(fields.size()) + " fields)");
            });
        }
        const FieldInfo& field = fields[index];
        const std::uint64_t bit = std::uint64_t{1} << index;
        if ((seen & bit) != 0) {
            return Fail(fieldOffset, type, &field,
                        [&] { return std::string("the field appears twice in one frame"); });
        }
        seen |= bit;
        void* member = reinterpret_cast<std::byte*>(&record) + field.offset; // field.access(record)
        const bool wasAssigned = (assigned & bit) != 0;

        if (field.type == WireType::Ref) {
            auto* child = static_cast<Record*>(member);
            if (!in.AtEnd() && in.Peek() == detail::Nil) {
                in.Skip(1);
                Change& change = PushChange(ownChanges, field);
                SetNone(change.value);
                if (wasAssigned) {
                    SetRecord(change.previousValue, child);
                } else {
                    SetNone(change.previousValue);
                }
                resets.push_back(child); // nothing else in this frame can reach the child
                setAssigned(assigned & ~bit);
                continue;
            }
            if (!in.AtEnd() && in.Peek() == detail::TypeId) {
                return Fail(in.Position(), type, &field,
                            [&] { return std::string("a child of another type (d5) is not supported"); });
            }
            if (!DecodeStruct(type.ChildOf(field), *child, in, depth + 1, false, fresh)) {
                return false;
            }
            Change& change = PushChange(ownChanges, field);
            SetRecord(change.value, child);
            if (wasAssigned) {
                SetRecord(change.previousValue, child);
            } else {
                SetNone(change.previousValue);
            }
            setAssigned(assigned | bit);
        } else if (field.type == WireType::Map) {
            std::uint64_t count = 0;
            if (!in.ReadCount(count)) {
                return Fail(in.Position(), type, &field,
                            [&] { return std::string(FailureText(in, "a map's entry count")); });
            }
            auto* map = static_cast<MapBase*>(member);
            if (!DecodeMap(type, field, *map, count, in, depth, fresh)) {
                return false;
            }
            if (count > 0) {
                Change& change = PushChange(ownChanges, field);
                SetMap(change.value, map);
                if (wasAssigned) {
                    SetMap(change.previousValue, map);
                } else {
                    SetNone(change.previousValue);
                }
            }
            setAssigned(assigned | bit);
        } else {
            bool decoded = false;
            switch (field.type) {
            case WireType::String:
                decoded =
                    DecodeScalar<WireType::String>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Number:
                decoded =
                    DecodeScalar<WireType::Number>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Boolean:
                decoded =
                    DecodeScalar<WireType::Boolean>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Int8:
                decoded =
                    DecodeScalar<WireType::Int8>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Uint8:
                decoded =
                    DecodeScalar<WireType::Uint8>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Int16:
                decoded =
                    DecodeScalar<WireType::Int16>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Uint16:
                decoded =
                    DecodeScalar<WireType::Uint16>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Int32:
                decoded =
                    DecodeScalar<WireType::Int32>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Uint32:
                decoded =
                    DecodeScalar<WireType::Uint32>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Int64:
                decoded =
                    DecodeScalar<WireType::Int64>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Uint64:
                decoded =
                    DecodeScalar<WireType::Uint64>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Float32:
                decoded =
                    DecodeScalar<WireType::Float32>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            case WireType::Float64:
                decoded =
                    DecodeScalar<WireType::Float64>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            default:
                decoded =
                    DecodeScalar<WireType::None>(type, field, member, in, ownChanges, fresh, wasAssigned);
                break;
            }
            if (!decoded) {
                return false;
            }
            setAssigned(assigned | bit);
        }
    }
    if (ownChanges.Size() > changesBase) {
        Event& event = PushEvent(Notification::Kind::Change);
        event.record = &record;
        event.changesDepth = static_cast<std::uint32_t>(depth);
        event.changesBegin = static_cast<std::uint32_t>(changesBase);
        event.changesEnd = static_cast<std::uint32_t>(ownChanges.Size());
    }
    return true;
}

bool StateDecoder::Impl::DecodeMap(const RecordType& owner, const FieldInfo& field, MapBase& map,
                                   std::uint64_t count, WireReader& in, int depth, bool fresh) {
    const bool recordValues = field.valueType == WireType::Ref;
    TreeAccess::EntryList& entries = TreeAccess::Entries(map);
    // Key indexes and d4 refer to the keys as they were before this map; new keys go to the end and
    // removed ones stay in place until the frame is whole, so those positions hold throughout.
    const std::size_t keyCount = entries.size();
    NewKeySet& unknownRemoved = newKeys[static_cast<std::size_t>(depth)];
    unknownRemoved.Clear();
    bool sizeLogged = fresh;
    bool removalLogged = false;
    bool moveLogged = false;
    std::uint32_t named = 0; // keys added or moved to the end so far, in frame order
    auto append = [&](std::string_view key, std::size_t hash) -> Entry& {
        if (!sizeLogged) {
            Log(Undo::Kind::MapSize, &map).bits = keyCount;
            sizeLogged = true;
        }
        Entry& added = TreeAccess::Append(map, key, hash);
        added.keyStamp = stamp;
        added.order = named++;
        return added;
    };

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
                return Fail(entryOffset, owner, &field, [&] {
                    return std::string(FailureText(in, "the index of an index change (d4)"));
                });
            }
            if (from >= keyCount) {
                return Fail(entryOffset, owner, &field, [&] {
                    return std::string("index change (d4) from index " + std::to_string(from) +
                                       ", but the map has " + std::to_string(keyCount) + " keys");
                });
            }
            moveFrom = static_cast<std::ptrdiff_t>(from);
        }

        std::string_view key;
        std::size_t hash = 0;
        Entry* entry = nullptr;
        bool keyByName = false; // a key the map holds, named rather than indexed
        if (in.AtEnd()) {
            return Fail(in.Position(), owner, &field,
                        [&] { return std::string("the frame ends before a map key"); });
        }
        const std::size_t keyOffset = in.Position();
        if (WireReader::IsTextHeader(in.Peek())) {
            if (!in.ReadText(key)) {
                return Fail(keyOffset, owner, &field,
                            [&] { return std::string(FailureText(in, "a map key")); });
            }
            hash = TreeAccess::HashKey(key);
            const std::ptrdiff_t position = TreeAccess::Find(map, key, hash);
            if (position >= 0) {
                entry = entries[static_cast<std::size_t>(position)].get();
                keyByName = static_cast<std::size_t>(position) < keyCount && moveFrom < 0;
            }
        } else if (WireReader::IsNumberHeader(in.Peek())) {
            std::uint64_t keyIndex = 0;
            if (!in.ReadCount(keyIndex)) {
                return Fail(keyOffset, owner, &field,
                            [&] { return std::string(FailureText(in, "a map key index")); });
            }
            if (keyIndex >= keyCount) {
                return Fail(keyOffset, owner, &field, [&] {
                    return std::string("key index " + std::to_string(keyIndex) + ", but the map has " +
                                       std::to_string(keyCount) + " keys");
                });
            }
            entry = entries[static_cast<std::size_t>(keyIndex)].get();
            key = entry->key;
            hash = entry->hash;
        } else {
            return Fail(keyOffset, owner, &field, [&] {
                return std::string("a map key must be text or an index, found byte " +
                                   std::to_string(in.Peek()));
            });
        }

        // A key this frame added already is found in the map, with this reading's mark.
        const bool duplicate = entry != nullptr
                                   ? entry->keyStamp == stamp
                                   : !unknownRemoved.Empty() && unknownRemoved.Contains(hash, key);
        if (duplicate) {
            return Fail(keyOffset, owner, &field, [&] {
                return std::string("the key \"" + std::string(key) + "\" appears twice in one frame");
            });
        }
        if (entry != nullptr) {
            entry->keyStamp = stamp;
        }

        if (in.AtEnd()) {
            return Fail(in.Position(), owner, &field, [&] {
                return std::string("the frame ends before the value of key \"" + std::string(key) + "\"");
            });
        }
        if (in.Peek() == detail::Nil &&
            ChooseNilReading(in, field.valueType, i + 1 < count, owner.Fields().size())) {
            in.Skip(1);
            if (entry == nullptr) {
                unknownRemoved.Insert(hash, key); // added and removed within one patch interval
                continue;
            }
            entry->removed = true;
            if (!removalLogged) {
                removals.push_back(&map);
                removalLogged = true;
            }
            if (recordValues) {
                PushEvent(Notification::Kind::Remove).record = entry->record.get();
            }
            TreeAccess::ReadEntryValue(field.valueType, *entry,
                                       MapEvent(Notification::Kind::MapRemove, map, *entry).value);
            continue;
        }

        // A 0.4.58+ server names a key it holds only when it was deleted and added again (its
        // index list then has it last), or when it repeats the whole map in order (no change of
        // order): either way the key goes to the end. Indexes in this frame still refer to the
        // order before it, so the move is made once the frame is whole.
        if (keyByName) {
            entry->moved = true;
            entry->order = named++;
            if (!moveLogged) {
                moves.emplace_back(&map, keyCount);
                moveLogged = true;
            }
        }

        if (recordValues) {
            if (in.Peek() == detail::TypeId) {
                return Fail(in.Position(), owner, &field,
                            [&] { return std::string("a child of another type (d5) is not supported"); });
            }
            Entry* source = moveFrom >= 0 ? entries[static_cast<std::size_t>(moveFrom)].get() : entry;
            if (source == nullptr) {
                const RecordType& childType = owner.ChildOf(field);
                std::shared_ptr<Record> created = childType.Create();
                TreeAccess::LinkChild(*created, nullptr, &map, key);
                if (!DecodeStruct(childType, *created, in, depth + 1, false, true)) {
                    return false;
                }
                Entry& added = append(key, hash);
                added.record = std::move(created);
                SetRecord(MapEvent(Notification::Kind::MapAdd, map, added).value, added.record.get());
                continue;
            }
            if (source->recordStamp == stamp) {
                return Fail(entryOffset, owner, &field, [&] {
                    return std::string("one record is updated twice in one frame (key \"" + std::string(key) +
                                       "\")");
                });
            }
            source->recordStamp = stamp;
            Record* record = source->record.get();
            if (!DecodeStruct(owner.ChildOf(field), *record, in, depth + 1, false, false)) {
                return false;
            }
            if (source == entry) {
                SetRecord(MapEvent(Notification::Kind::MapChange, map, *entry).value, record);
            } else if (entry != nullptr) { // d4 onto a key the map holds: the old record leaves
                Log(Undo::Kind::EntryRecord, entry).bits = undoRecords.size();
                undoRecords.push_back(std::move(entry->record));
                entry->record = source->record;
                SetRecord(MapEvent(Notification::Kind::MapChange, map, *entry).value, record);
            } else {
                Entry& added = append(key, hash);
                added.record = source->record;
                SetRecord(MapEvent(Notification::Kind::MapChange, map, added).value, record);
            }
        } else {
            Scalar scalar;
            const std::size_t valueOffset = in.Position();
            if (!in.ReadPrimitive(field.valueType, scalar)) {
                return Fail(valueOffset, owner, &field,
                            [&] { return std::string(FailureText(in, WireTypeName(field.valueType))); });
            }
            Notification::Kind kind = Notification::Kind::MapChange;
            if (entry != nullptr) {
                if (field.valueType == WireType::String) {
                    Log(Undo::Kind::EntryText, entry).text = arena.Copy(entry->text);
                } else {
                    Undo& old = Log(Undo::Kind::EntryNumber, entry);
                    old.bits = static_cast<std::uint64_t>(entry->integer);
                    old.real = entry->real;
                }
            } else {
                entry = &append(key, hash);
                kind = Notification::Kind::MapAdd;
            }
            StoreEntry(field.valueType, *entry, scalar);
            FieldValue& value = MapEvent(kind, map, *entry).value;
            TreeAccess::ReadEntryValue(field.valueType, *entry, value);
            value.text = scalar.text; // the frame outlives the firing
        }
    }
    return true;
}

// One reading of the frame, applied to the tree as it goes; false (with `error` set when the
// message is wanted) when the frame does not decode.
bool StateDecoder::Impl::Read(std::span<const std::uint8_t> bytes) {
    arena.Reset();
    for (std::size_t level = 0; level <= deepestChange; ++level) {
        changes[level].Clear();
    }
    deepestChange = 0;
    events.Clear();
    undo.Clear();
    undoRecords.clear();
    removals.clear();
    moves.clear();
    resets.clear();
    error.clear();
    failed = false;
    readingCursor = 0;
    stamp = NextStamp();
    WireReader in(bytes);
    if (DecodeStruct(rootType, root, in, 0, true, false)) {
        return true;
    }
    Rollback();
    return false;
}

void StateDecoder::Impl::Rollback() {
    for (std::size_t i = undo.Size(); i-- > 0;) {
        Undo* it = &undo[i];
        switch (it->kind) {
        case Undo::Kind::Assigned:
            TreeAccess::Assigned(*static_cast<Record*>(it->target)) = it->bits;
            break;
        case Undo::Kind::Bytes:
            std::memcpy(it->target, &it->bits, it->width);
            break;
        case Undo::Kind::Text:
            SetText(*static_cast<std::string*>(it->target), it->text);
            break;
        case Undo::Kind::EntryNumber: {
            auto* entry = static_cast<Entry*>(it->target);
            entry->integer = static_cast<std::int64_t>(it->bits);
            entry->real = it->real;
            break;
        }
        case Undo::Kind::EntryText:
            SetText(static_cast<Entry*>(it->target)->text, it->text);
            break;
        case Undo::Kind::EntryRecord:
            static_cast<Entry*>(it->target)->record = std::move(undoRecords[it->bits]);
            break;
        case Undo::Kind::MapSize:
            TreeAccess::Truncate(*static_cast<MapBase*>(it->target), it->bits);
            break;
        }
    }
    for (MapBase* map : removals) {
        TreeAccess::ClearRemoved(*map);
    }
    for (const auto& moved : moves) {
        TreeAccess::ClearRemoved(*moved.first);
    }
    moves.clear();
    undo.Clear();
    undoRecords.clear();
    removals.clear();
    resets.clear();
}

// The frame decoded: removed entries leave their maps, nulled refs are emptied, and every record
// leaving the tree waits in the graveyard until its notifications have fired.
void StateDecoder::Impl::Commit() {
    for (const auto& [map, count] : moves) {
        TreeAccess::MoveToEnd(*map, count);
    }
    for (MapBase* map : removals) {
        for (auto& entry : TreeAccess::Entries(*map)) {
            if (entry->removed && entry->record) {
                graveyard.push_back(std::move(entry->record));
            }
        }
        TreeAccess::EraseRemoved(*map);
    }
    for (Record* record : resets) {
        TreeAccess::Reset(*record);
    }
    for (auto& record : undoRecords) {
        graveyard.push_back(std::move(record));
    }
}

SchemaError StateDecoder::Impl::Apply(std::span<const std::uint8_t> bytes, std::string_view what) {
    if (firing) {
        return SchemaError(std::string(what) + ": refused, a frame's notifications are still being fired");
    }
    // Each ambiguous c0 is read as its likelier reading first; when the frame does not decode, the
    // last such reading is flipped and the frame read again (depth first over the readings).
    readings.clear();
    formatErrors = false;
    for (int attempt = 0;; ++attempt) {
        if (Read(bytes)) {
            break;
        }
        while (!readings.empty() && readings.back().flipped) {
            readings.pop_back();
        }
        if (readings.empty() || attempt >= MaxReadings) {
            if (error.empty()) { // the failure came after a c0 reading: say what the first reading found
                readings.clear();
                formatErrors = true;
                if (Read(bytes)) { // cannot happen: the first reading failed already
                    Rollback();
                }
            }
            ++stats.framesRefused;
            return SchemaError(std::string(what) + " " + error);
        }
        readings.back().removal = !readings.back().removal;
        readings.back().flipped = true;
    }
    Commit();
    ++stats.framesApplied;
    Fire();
    return {};
}

// Shows one notification to the observer (out of the loop: most trees have none).
void StateDecoder::Impl::Observe(const Event& event) {
    Notification notification;
    notification.kind = event.kind;
    notification.record = event.record;
    notification.map = event.map;
    notification.value = event.value;
    if (event.kind == Notification::Kind::Change) {
        notification.changes = ChangesOf(event);
    }
    if (event.entry != nullptr) {
        notification.key = event.entry->key;
    }
    try {
        observer(notification);
    } catch (const std::exception& e) {
        ReportListenerError(e.what());
    } catch (...) {
        ReportListenerError("unknown exception");
    }
}

void StateDecoder::Impl::Fire() {
    // A listener may destroy the decoder (by leaving the room): then ~StateDecoder leaves this Impl
    // to be freed here, and nothing of the tree is touched any more.
    firing = true;
    for (const Event& event : events) {
        ++stats.notifications;
        if (observer) [[unlikely]] {
            Observe(event);
            if (orphaned) {
                break;
            }
        }
        // Two tests rather than a jump over five kinds: the kinds of a frame's notifications follow
        // no pattern a jump table's prediction learns, and the three map kinds take one path.
        if (event.kind >= Notification::Kind::MapAdd) {
            TreeAccess::RaiseEntryEvent(*event.map, EntryEventOf(event.kind), *event.entry, event.value);
        } else if (event.kind == Notification::Kind::Change) {
            event.record->OnChange.Invoke(ChangesOf(event));
        } else {
            event.record->OnRemove.Invoke();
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
    // Room for the records, entries and listener lists a room's first patches add (a few turns'
    // worth in a typical match), so that they do not wait on the system allocator.
    detail::RecycledReserve(ReservedTreeBytes);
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
