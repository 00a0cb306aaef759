// MoneyText: rounding to the cent and writing.
#include "game/profile/MoneyText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fmt/format.h>

namespace Korvadel {

std::string MoneyText::Plain(double amount) {
    if (!std::isfinite(amount)) {
        return "0";
    }
    // Rounding to whole cents first lets the carry reach the units: 1.999 becomes 200 cents and
    // gives "2", and -0.001 becomes 0 cents, so no minus appears.
    const auto cents = static_cast<std::int64_t>(std::llround(amount * 100.0));
    const std::int64_t whole = std::llabs(cents) / 100;
    const std::int64_t rest = std::llabs(cents) % 100;
    // Kept apart from the units, which lose it below one: -50 cents gives "-0.50".
    const char* sign = cents < 0 ? "-" : "";
    return rest == 0 ? fmt::format("{0}{1}", sign, whole) : fmt::format("{0}{1}.{2:02}", sign, whole, rest);
}

std::string MoneyText::Format(double amount) {
    // Plain never returns an empty text, so front() is valid.
    std::string plain = Plain(amount);
    return plain.front() == '-' ? "-$" + plain.substr(1) : "$" + plain;
}

} // namespace Korvadel
