// A private match's code as a player types or pastes it: spaces, dashes and case do not matter; a wrong
// length or a look-alike character (which the server never hands out) is no code.
#include "game/match/FriendsCode.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

using Korvadel::FriendsCode;

TEST(FriendsCode, TypedLooselyItIsTheSameCodeAndAnythingElseIsNone) {
    const struct {
        const char* typed;
        std::optional<std::string> code;
    } cases[] = {
        {"K7MX4P", "K7MX4P"},     {"k7mx4p", "K7MX4P"},      {" k7m x4p\n", "K7MX4P"},  {"K7M-X4P", "K7MX4P"},
        {"K7MX4", std::nullopt},  {"K7MX4PP", std::nullopt}, {"K7MX40", std::nullopt}, // 0: like O
        {"K7MXIP", std::nullopt}, {"", std::nullopt},        {"K7MX4P!", std::nullopt}, {"new", std::nullopt},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(FriendsCode::Normalise(row.typed), row.code) << '"' << row.typed << '"';
    }
}

TEST(FriendsCode, TheAlphabetHasNoLookAlikesAndNoRepeats) {
    const std::string alphabet(FriendsCode::Alphabet);
    EXPECT_EQ(std::set<char>(alphabet.begin(), alphabet.end()).size(), alphabet.size());
    for (const char lookAlike : std::string("0O1IL2Z5S8BDQ")) {
        EXPECT_EQ(alphabet.find(lookAlike), std::string::npos) << lookAlike;
    }
}
