// Parameter: one named value of an analytics event (a text, a 64-bit integer or a 64-bit float).
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace analytics {

using ParameterValue = std::variant<std::string, std::int64_t, double>;

// Events carry their parameters as an ordered list: the order is kept on the wire.
struct Parameter {
    std::string name;
    ParameterValue value;
};

} // namespace analytics
