// StringKeyedDictionary: the editor-serializable table from text keys to values behind the artwork and
// sound tables; entries keep the order they were added in, which the category badges walk.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korvadel {

// A short list walked in order: the tables hold a handful of entries (one per category or per sound),
// so a flat vector beats a hash map and keeps the editor's order. Adding an existing key replaces its
// value where it stands.
template <class Value>
class StringKeyedDictionary {
public:
    using Entry = std::pair<std::string, Value>;

    StringKeyedDictionary() = default;
    StringKeyedDictionary(std::initializer_list<Entry> entries) {
        for (const Entry& entry : entries) {
            Set(entry.first, entry.second);
        }
    }

    void Set(std::string_view key, Value value) {
        for (Entry& entry : _entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        _entries.emplace_back(std::string(key), std::move(value));
    }

    // nullptr when the key is not in the table.
    const Value* Find(std::string_view key) const {
        for (const Entry& entry : _entries) {
            if (entry.first == key) {
                return &entry.second;
            }
        }
        return nullptr;
    }

    bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }

    // The value of `key`; a missing key throws std::out_of_range naming it (the tables are expected to
    // be complete, so the operation that asked ends there with an error in the log).
    const Value& at(std::string_view key) const {
        if (const Value* value = Find(key)) {
            return *value;
        }
        throw std::out_of_range("no entry \"" + std::string(key) + "\" in the table");
    }

    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }

private:
    std::vector<Entry> _entries;
};

} // namespace Korvadel
