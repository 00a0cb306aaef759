// MoneyText: how the game writes an amount of money, on every screen: rounded to the cent, the cents
// shown only when there are any ("$1000", "$75.50", "$632.97").
#pragma once

#include <string>

namespace Korvadel {

struct MoneyText {
    // "$" and the amount; a negative amount keeps its sign before the "$".
    static std::string Format(double amount);
    // The amount without the "$", for a label beside a money icon.
    static std::string Plain(double amount);
};

} // namespace Korvadel
