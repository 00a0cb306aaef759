// Limits: what one Measurement Protocol request may carry; anything beyond is refused by the service.
#pragma once

#include <cstddef>
#include <cstdint>

namespace analytics::limits {

inline constexpr std::size_t EventsPerRequest = 25;
inline constexpr std::size_t ParametersPerEvent = 25;
inline constexpr std::size_t NameLength = 40;              // event and parameter names, characters
inline constexpr std::size_t StringValueLength = 100;      // string parameter values, characters
inline constexpr std::size_t UserPropertyNameLength = 24;  // characters
inline constexpr std::size_t UserPropertyValueLength = 36; // characters
inline constexpr std::size_t UserProperties = 25;
inline constexpr std::size_t UserIdLength = 256;                  // characters
inline constexpr std::size_t BodyBytes = std::size_t{130} * 1024; // one request body
inline constexpr std::int64_t MaxEventAgeMicros = 72LL * 3600 * 1000 * 1000;

} // namespace analytics::limits
