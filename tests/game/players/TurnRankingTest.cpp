// The turn ranking: the stable money order with distinct positions for equal money, the last place's
// labels, and what a cell shows; the panel fills itself on every activation and only then.
#include "game/players/TurnRankingController.h"

#include "GameTestEngine.h"
#include "ScriptedRoom.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "game/players/CarTurnRankingIndicator.h"
#include "game/protocol/RoomReference.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

// Tests the turn ranking at three levels: the ordering on its own, the text shown for a last
// place, and the panel that writes both into its cells. The ordering runs from a table of money
// lists, where each player's letter comes from its index, so a result reads as a short string. The
// panel tests wire an inactive panel to a scripted room and add the players first, because
// activation is the moment when the cells are filled. A whole cell is then compared as one line of
// text.
struct OrderCase {
    // Serves as both the failure message and the test's name, so it has to stay unique after
    // CaseName has replaced its spaces.
    const char* what;
    std::vector<std::int32_t> money; // players A, B, C, ... in map order
    // One letter per player: money {500, 900, 900} makes A 500 and B and C 900, so B and C come
    // first in map order and the result is "BCA".
    std::string expected;            // names from #1 down
};

// Names the case after its description: "two tied above one" runs as Cases/.../two_tied_above_one.
std::string CaseName(const ::testing::TestParamInfo<OrderCase>& info) {
    std::string name = info.param.what;
    for (char& c : name) {
        // GoogleTest accepts only ASCII letters, digits and underscores in the name of a
        // parameterised case.
        c = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
    }
    return name;
}

// Needs no engine or room: Rank is called without a controller object and works on the player
// states it is given.
class TurnRankingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TurnRankingOrder, HighestMoneyFirstEqualMoneyInMapOrder) {
    const OrderCase& c = GetParam();
    // Sized once, before any address is taken. Growing this vector later would move the players
    // and leave the pointers in inMapOrder dangling.
    std::vector<PlayerState> players(c.money.size());
    std::vector<const PlayerState*> inMapOrder;
    for (std::size_t i = 0; i < players.size(); ++i) {
        players[i].name = std::string(1, static_cast<char>('A' + i));
        players[i].money = c.money[i];
        inMapOrder.push_back(&players[i]);
    }
    const std::vector<PlayerInfos> ranking = TurnRankingController::Rank(inMapOrder);
    std::string names;
    for (std::size_t i = 0; i < ranking.size(); ++i) {
        names += ranking[i].name;
        // Tied players still get consecutive positions: 900, 900, 500 gives 1, 2, 3 and not 1, 1,
        // 3.
        EXPECT_EQ(ranking[i].position, static_cast<std::int32_t>(i + 1)) << c.what;
    }
    EXPECT_EQ(names, c.expected) << c.what;
}

// Ties stand at the top, at the bottom and across the whole list, because an unstable sort could
// pass some of these and fail others. "nobody" checks that an empty list gives an empty ranking.
INSTANTIATE_TEST_SUITE_P(Cases, TurnRankingOrder,
                         ::testing::Values(OrderCase{"two tied above one", {500, 900, 900}, "BCA"},
                                           OrderCase{"all tied", {300, 300, 300}, "ABC"},
                                           OrderCase{"tie below the leader", {800, 1200, 800}, "BAC"},
                                           OrderCase{"negative money last", {-50, 0, 10}, "CBA"},
                                           OrderCase{"already ordered", {30, 20, 10}, "ABC"},
                                           OrderCase{"one player", {0}, "A"}, OrderCase{"nobody", {}, ""}),
                         CaseName);

// The match is exact: "BUYER" becomes "BUYERS", while lower-case "buyer" comes back unchanged.
TEST(TurnRankingLabels, EveryPlaceHasItsLabelAndAnyOtherIsShownAsItIs) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        // The map's names of the places: one name per place.
        {"GAS_STATION", "GAS STATION"},
        {"DUMPSTER", "DUMPSTER"},
        {"BUYER", "BUYERS"},
        {"SPECIALIST", "SPECIALIST"},
        {"AUCTION", "AUCTION"},
        {"", ""},
        {"buyer", "buyer"},
        {" ", " "},
        {"HARBOUR", "HARBOUR"}};
    for (const auto& [place, label] : cases) {
        PlayerState player;
        player.lastPlace = place;
        // The quotes in the message keep the empty place and the single space apart.
        EXPECT_EQ(TurnRankingController::GetLocalizationString(player), label) << '"' << place << '"';
    }
}

class TurnRankingPanelTest : public GameTestEngine {
protected:
    TurnRankingPanelTest() {
        roomReference.room = &room;
        panel = engine::GameObject::Create("TurnRanking");
        // Inactive before the controller is added, so nothing is ranked until the room and the
        // cells are wired and a test activates the panel.
        panel->SetActive(false);
        controller = panel->AddComponent<TurnRankingController>();
        controller->roomRef = &roomReference;
        for (int i = 1; i <= 4; ++i) {
            engine::GameObject* cell = panel->AddChild(fmt::format("Cell{0}", i));
            auto* indicator = cell->AddComponent<CarTurnRankingIndicator>();
            auto label = [&](const char* name) {
                // The dash marks a label nobody has written yet, which lets a test see that a cell
                // was left alone.
                return cell->AddChild(name)->AddComponent<engine::Label>("-");
            };
            indicator->playerName = label("Name");
            indicator->playerMoney = label("Money");
            indicator->playerGas = label("Gas");
            indicator->playerPosition = label("Position");
            indicator->lastLocalization = label("LastPlace");
            indicator->playerHasBlock = cell->AddChild("Lock");
            indicator->playerHasBlock->SetActive(false);
            controller->ListCarTurnRankingIndicator.push_back(indicator);
        }
    }

    // An empty last place leaves two spaces in a row, as in "#2 C  $900 gas 0".
    std::string Row(std::size_t i) const {
        const CarTurnRankingIndicator* c = controller->ListCarTurnRankingIndicator[i];
        return fmt::format("{0} {1} {2} {3} gas {4}{5}", c->playerPosition->text, c->playerName->text,
                           c->lastLocalization->text, c->playerMoney->text, c->playerGas->text,
                           c->playerHasBlock->activeSelf() ? " LOCK" : "");
    }

    ScriptedRoom room;
    Scripts::Networking::RoomReference roomReference;
    engine::GameObject* panel = nullptr;
    TurnRankingController* controller = nullptr;
};

TEST_F(TurnRankingPanelTest, FillsOnEveryActivationAsASnapshot) {
    room.AddPlayer({.id = "a", .name = "A", .clientId = "x", .money = 500, .gas = 3, .lastPlace = "BUYER"});
    room.AddPlayer({.id = "b",
                    .name = "B",
                    .clientId = room.ClientId(),
                    .money = 900,
                    .gas = 7,
                    .lastPlace = "GAS_STATION",
                    .lockTokens = 1});
    // Has the same money as B but was added later, so it takes #2. It has no last place, which
    // gives an empty label.
    room.AddPlayer({.id = "c", .name = "C", .clientId = "y", .money = 900, .gas = 0});
    panel->SetActive(true);
    EXPECT_EQ(Row(0), "#1 B GAS STATION $900 gas 7 LOCK");
    EXPECT_EQ(Row(1), "#2 C  $900 gas 0");
    EXPECT_EQ(Row(2), "#3 A BUYERS $500 gas 3");
    EXPECT_EQ(Row(3), "- - - - gas -"); // past the players: left as laid out

    // Not followed while active; the next activation ranks anew.
    room.SetPlayerField("a", "money", 2000);
    EXPECT_EQ(Row(0), "#1 B GAS STATION $900 gas 7 LOCK");
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(Row(0), "#1 A BUYERS $2000 gas 3");
    EXPECT_EQ(Row(1), "#2 B GAS STATION $900 gas 7 LOCK");
}

TEST_F(TurnRankingPanelTest, APlayerPastTheLastCellIsLoggedNotWrittenAnywhere) {
    // One cell for two players: B with 2 takes it, and A with 1 is left over at #2. After this
    // only Row(0) may be read.
    controller->ListCarTurnRankingIndicator.resize(1);
    room.AddPlayer({.id = "a", .name = "A", .clientId = "x", .money = 1});
    room.AddPlayer({.id = "b", .name = "B", .clientId = "y", .money = 2});
    panel->SetActive(true);
    EXPECT_EQ(Row(0), "#1 B  $2 gas 0");
    EXPECT_TRUE(log.Contains("TurnRankingController: no cell for \"A\" at #2"));
}

} // namespace
} // namespace Korvadel::Testing
