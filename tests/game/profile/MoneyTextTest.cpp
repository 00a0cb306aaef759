// MoneyText: every amount rounded to the cent, the cents written only when there are any.
#include "game/profile/MoneyText.h"

#include <gtest/gtest.h>

#include <limits>

namespace Korvadel::Testing {
namespace {

TEST(MoneyText, RoundsToTheCentAndWritesCentsOnlyWhenThereAreAny) {
    struct Row {
        double amount;
        const char* text;
    };
    const Row rows[] = {
        {1000, "$1000"},     {75.5, "$75.50"},
        {140.25, "$140.25"}, {632.97003, "$632.97"},
        {0.004, "$0"},       {0.005, "$0.01"},
        {19.999, "$20"},     {-12.5, "-$12.50"},
        {0, "$0"},           {std::numeric_limits<double>::quiet_NaN(), "$0"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MoneyText::Format(row.amount), row.text) << row.amount;
    }
    EXPECT_EQ(MoneyText::Plain(75.5), "75.50");
}

} // namespace
} // namespace Korvadel::Testing
