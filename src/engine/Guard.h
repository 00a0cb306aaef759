// Guarded dispatch: the one place where exceptions thrown by game code are caught, logged and dropped.
#pragma once

#include <string_view>
#include <utility>

namespace engine {

// Logs the exception being handled at error level as "Exception in <where>: <message>". Call it only
// inside a catch block.
void LogCurrentException(std::string_view where) noexcept;

// Runs `fn`; an exception of any type is logged with `where` and swallowed. Returns false when `fn`
// threw. Every call the engine makes into game code (hooks, sequence steps, listeners, callbacks)
// goes through this or through LogCurrentException.
template <class Fn>
bool Guard(std::string_view where, Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (...) {
        LogCurrentException(where);
        return false;
    }
}

} // namespace engine
