// The turn end popup's list of turns: rows reversed once, auction turns marked (the last turn
// included), turns without a row reported; and the scroll to the current turn.
#include "game/players/TurnEndPopup.h"

#include "GameTestEngine.h"
#include "engine/GameObject.h"
#include "game/players/TurnItem.h"
#include "game/protocol/RoomReference.h"

#include <fmt/format.h>

#include <vector>

using namespace Korvadel;

namespace {

class TurnEndPopupTest : public Testing::GameTestEngine {
protected:
    // Ten rows laid out last turn first, as the popup's template does. The popup's object stays inactive
    // so that its own start does not run: the tests call its steps one by one.
    TurnEndPopupTest() {
        engine::GameObject* root = engine::GameObject::Create("TurnEndPopup");
        root->SetActive(false);
        popup = root->AddComponent<TurnEndPopup>();
        popup->roomReference = &roomReference;
        for (int turn = 10; turn >= 1; --turn) {
            engine::GameObject* row = root->AddChild(fmt::format("Turn{0}", turn));
            auto* item = row->AddComponent<TurnItem>();
            item->auctionIcon = row->AddChild("AuctionIcon");
            item->auctionText = row->AddChild("AuctionText");
            popup->turnItems.push_back(item);
        }
    }

    std::vector<int> MarkedTurns() const {
        std::vector<int> marked;
        for (std::size_t place = 0; place < popup->turnItems.size(); ++place) {
            const TurnItem* item = popup->turnItems[place];
            EXPECT_EQ(item->auctionIcon->activeSelf(), item->auctionText->activeSelf());
            if (item->auctionIcon->activeSelf()) {
                EXPECT_EQ(item->gameObject()->name(), fmt::format("Turn{0}", place + 1)); // reversed
                marked.push_back(static_cast<int>(place) + 1);
            }
        }
        return marked;
    }

    Scripts::Networking::RoomReference roomReference;
    TurnEndPopup* popup = nullptr;
};

} // namespace

TEST_F(TurnEndPopupTest, MarksEveryAuctionTurnThatHasARow) {
    roomReference.ServerGameConfig.gameParameters.auctionTurns = {3, 6, 10};
    popup->SetupAuctionItems();
    EXPECT_EQ(MarkedTurns(), (std::vector<int>{3, 6, 10})); // the final turn's row too
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(TurnEndPopupTest, TurnsWithoutARowAreReportedAndSkipped) {
    roomReference.ServerGameConfig.gameParameters.auctionTurns = {11, 0, 2, -4};
    popup->SetupAuctionItems();
    EXPECT_EQ(MarkedTurns(), (std::vector<int>{2}));
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"Invalid auction turn number 11", "Invalid auction turn number 0",
                                        "Invalid auction turn number -4"}));
}

TEST_F(TurnEndPopupTest, ListJumpsToThePreviousTurnThenSlidesOneRow) {
    engine::GameObject* list = engine::GameObject::Create("TurnList");
    list->transform.anchoredPosition = {10.0f, 400.0f};
    popup->turnScrollRoot = list;
    popup->SetupScroll(5); // three rows (330 units) at once, then one more row
    EXPECT_FLOAT_EQ(list->transform.anchoredPosition.y, 70.0f);
    EXPECT_TRUE(log.Contains("Original Position: (10.00, 400.00)"));
    EXPECT_TRUE(log.Contains("Target Position: (10.00, -40.00)"));
    RunSeconds(0.4); // still in the 0.5 s interval
    EXPECT_FLOAT_EQ(list->transform.anchoredPosition.y, 70.0f);
    RunSeconds(1.3);
    EXPECT_FLOAT_EQ(list->transform.anchoredPosition.y, -40.0f);
    EXPECT_FLOAT_EQ(list->transform.anchoredPosition.x, 10.0f);
}
