// Conversions of decoded values.
#include "FieldValue.h"

#include <cmath>
#include <limits>

namespace net::schema {

// Turns a decoded value into a plain number by switching on its kind, so only the union member
// that kind names is read; None, Text, Record and Map give 0.
std::int32_t FieldValue::AsInt32() const {
    switch (kind) {
    case Kind::Boolean:
        return boolean ? 1 : 0;
    case Kind::Integer:
        // Only the low 32 bits survive: 4294967295 becomes -1.
        return static_cast<std::int32_t>(integer);
    case Kind::Unsigned:
        return static_cast<std::int32_t>(unsignedInteger);
    case Kind::Real:
        // Checked first because casting an out-of-range double is undefined: 2147483647.5
        // truncates to 2147483647, while 2147483648.0 and NaN give 0.
        if (!std::isfinite(real) || real >= 2147483648.0 || real < -2147483648.0) {
            return 0;
        }
        return static_cast<std::int32_t>(real);
    default:
        return 0;
    }
}

double FieldValue::AsDouble() const {
    switch (kind) {
    case Kind::Boolean:
        return boolean ? 1.0 : 0.0;
    case Kind::Integer:
        return static_cast<double>(integer);
    case Kind::Unsigned:
        return static_cast<double>(unsignedInteger);
    case Kind::Real:
        return real;
    default:
        return 0.0;
    }
}

} // namespace net::schema
