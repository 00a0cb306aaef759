// Guarded dispatch: reporting an exception that game code let escape.
#include "engine/Guard.h"

#include "engine/Log.h"

#include <exception>

namespace engine {

void LogCurrentException(std::string_view where) noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& e) {
            Log::Error("Exception in {0}: {1}", where, e.what());
        } catch (...) {
            Log::Error("Exception in {0}: unknown exception", where);
        }
    } catch (...) {
        // Logging itself failed (out of memory): nothing sensible is left to do.
    }
}

} // namespace engine
