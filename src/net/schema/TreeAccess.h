// Internal: the decoder's write access to records and maps (not for game code).
#pragma once

#include "Record.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace net::schema::detail {

struct TreeAccess {
    using Entry = MapBase::Entry;
    using EntryEvent = MapBase::EntryEvent;

    static void RaiseEntryEvent(MapBase& map, EntryEvent event, const MapBase::Entry& entry,
                                const FieldValue& value) {
        map.RaiseEntryEvent(event, entry, value);
    }

    static std::uint64_t& Assigned(Record& record) { return record._assigned; }
    using EntryList = MapBase::EntryVector;
    static EntryList& Entries(MapBase& map) { return map._entries; }
    static const EntryList& Entries(const MapBase& map) { return map._entries; }

    static std::ptrdiff_t Find(const MapBase& map, std::string_view key, std::size_t hash) {
        return map.FindHashed(key, hash);
    }
    // Adds an empty entry for `key` at the end; the caller sets its value.
    static Entry& Append(MapBase& map, std::string_view key, std::size_t hash) {
        return map.AppendEntry(key, hash);
    }
    // Drops the entries marked removed, keeping the order of the others. Their storage is kept for
    // the entries added later.
    static void EraseRemoved(MapBase& map) {
        for (auto& entry : map._entries) {
            if (entry->removed) {
                map._spare.push_back(std::move(entry));
            }
        }
        std::erase_if(map._entries, [](const MapBase::EntryPtr& entry) { return entry == nullptr; });
        map.Reindex();
    }

    // Puts the entries added after the first `count` back into the map's spare storage (their
    // records are released) and rebuilds the index: how a refused frame takes its new keys back.
    static void Truncate(MapBase& map, std::size_t count) {
        while (map._entries.size() > count) {
            map._entries.back()->record.reset();
            map._spare.push_back(std::move(map._entries.back()));
            map._entries.pop_back();
        }
        map.Reindex();
    }
    static void ClearRemoved(MapBase& map) {
        for (auto& entry : map._entries) {
            entry->removed = false;
            entry->moved = false;
        }
    }

    // Puts the entries marked moved after the others, together with the entries added after the
    // first `count`, in the order the frame named them: where a server that indexes keys in
    // insertion order has a key it deleted and added again.
    static void MoveToEnd(MapBase& map, std::size_t count) {
        auto& entries = map._entries;
        const auto added = entries.begin() + static_cast<std::ptrdiff_t>(count);
        const auto tail = std::stable_partition(entries.begin(), added,
                                                [](const MapBase::EntryPtr& e) { return !e->moved; });
        std::stable_sort(tail, entries.end(), [](const MapBase::EntryPtr& a, const MapBase::EntryPtr& b) {
            return a->order < b->order;
        });
        for (auto it = tail; it != entries.end(); ++it) {
            (*it)->moved = false;
        }
        map.Reindex();
    }

    // The entry's value as the map's value type reads it (text as a view of the entry's own text).
    static FieldValue EntryValue(WireType valueType, const Entry& entry) {
        FieldValue value;
        ReadEntryValue(valueType, entry, value);
        return value;
    }
    // The same, written into `value` member by member.
    static void ReadEntryValue(WireType valueType, const Entry& entry, FieldValue& value) {
        value.text = {};
        switch (valueType) {
        case WireType::Ref:
            value.kind = FieldValue::Kind::Record;
            value.record = entry.record.get();
            break;
        case WireType::String:
            value.kind = FieldValue::Kind::Text;
            value.text = entry.text;
            break;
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
    }

    // Map keys are short (session ids, item names): eight bytes at a time through a multiply-xor
    // mix and a 64-bit finalizer (every input bit reaches the low bits the tables index with),
    // inline, is several times cheaper than the library's byte hash for them.
    static std::size_t HashKey(std::string_view key) {
        constexpr std::uint64_t Mix = 0x9E3779B97F4A7C15ULL;
        std::uint64_t hash = Mix ^ key.size();
        const char* at = key.data();
        std::size_t left = key.size();
        for (; left >= 8; at += 8, left -= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, 8);
            hash = (hash ^ word) * Mix;
            hash ^= hash >> 32;
        }
        std::uint64_t tail = 0;
        for (std::size_t i = 0; i < left; ++i) {
            tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
        }
        hash ^= tail;
        hash ^= hash >> 33;
        hash *= 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 33;
        hash *= 0xC4CEB9FE1A85EC53ULL;
        hash ^= hash >> 33;
        return static_cast<std::size_t>(hash);
    }

    // Links `record` to its place in the tree, and every ref and map below it to it.
    static void LinkChild(Record& record, const Record* parent, const MapBase* parentMap,
                          std::string_view key);
    static void LinkTree(Record& root) { LinkChild(root, nullptr, nullptr, {}); }

    // Resets every field of `record` (and below) to empty values, unassigned. Listeners are kept;
    // maps are emptied without notifications.
    static void Reset(Record& record);
};

} // namespace net::schema::detail
