// Catalogue<T>: an id-keyed table of the configuration (buyers, items, categories) that keeps the order
// in which the configuration message listed its entries.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvadel::Scripts::Networking {

template <class T>
class Catalogue {
public:
    using Entry = std::pair<std::string, T>;

    // Adds an entry, or replaces the value of an existing id in place (its position is kept).
    void Set(std::string id, T value) {
        if (auto it = _index.find(id); it != _index.end()) {
            _entries[it->second].second = std::move(value);
            return;
        }
        _index.emplace(id, _entries.size());
        _entries.emplace_back(std::move(id), std::move(value));
    }

    // The entry of `id`. A missing id throws std::out_of_range naming it: lookups by id are not
    // guarded, so the operation in progress ends there with that error in the log.
    const T& at(std::string_view id) const {
        if (const T* found = Find(id)) {
            return *found;
        }
        throw std::out_of_range("no configuration entry with id \"" + std::string(id) + "\"");
    }
    // The entry of `id`, or nullptr.
    const T* Find(std::string_view id) const {
        auto it = _index.find(std::string(id));
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }
    bool Contains(std::string_view id) const { return Find(id) != nullptr; }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    // Entries in document order.
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
    std::unordered_map<std::string, std::size_t> _index;
};

} // namespace Korvadel::Scripts::Networking
