// Internal: the decoder's write access to records and maps (not for game code).
#pragma once

#include "Record.h"

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace net::schema::detail {

struct TreeAccess {
    using Entry = MapBase::Entry;
    using EntryEvent = MapBase::EntryEvent;

    static void RaiseEntryEvent(MapBase& map, EntryEvent event, const std::string& key,
                                const FieldValue& value, std::string& textScratch) {
        map.RaiseEntryEvent(event, key, value, textScratch);
    }

    static std::uint64_t& Assigned(Record& record) { return record._assigned; }
    using EntryList = std::vector<std::unique_ptr<Entry>>;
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
        std::erase_if(map._entries, [](const std::unique_ptr<Entry>& entry) { return entry == nullptr; });
        map.Reindex();
    }

    static std::size_t HashKey(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // Links `record` to its place in the tree, and every ref and map below it to it.
    static void LinkChild(Record& record, const Record* parent, const MapBase* parentMap,
                          std::string_view key);
    static void LinkTree(Record& root) { LinkChild(root, nullptr, nullptr, {}); }

    // Resets every field of `record` (and below) to empty values, unassigned. Listeners are kept;
    // maps are emptied without notifications.
    static void Reset(Record& record);
};

} // namespace net::schema::detail
