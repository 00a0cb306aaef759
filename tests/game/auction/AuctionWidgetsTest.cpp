// The auction's small pieces: the gate on the auction place (open only on auction turns and with
// money, with the reason shown when it refuses) in the real game scene, the countdown's whole-second
// text, and one row of the bid list.
#include "GameSceneFixture.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "game/auction/CountdownTimer.h"
#include "game/auction/PlayerBidFeedback.h"
#include "game/destinations/LocationButton.h"
#include "game/profile/AvatarList.h"

#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

class AuctionGateTest : public GameSceneFixture {
protected:
    LocationButton* AuctionPlace() {
        engine::GameObject* place = Active("Place_AUCTION");
        return place != nullptr ? place->GetComponent<LocationButton>() : nullptr;
    }
};

TEST_F(AuctionGateTest, TheAuctionOpensOnlyOnAuctionTurnsAndWithMoney) {
    struct Case {
        int turn;
        std::int32_t money;
        bool open;
        const char* feedback; // the refusal text the place holds after the refresh
    };
    // Auctions on turns 3 and 6; the place's own text is its gas refusal.
    const std::vector<Case> cases = {
        {1, 500, false, "AUCTION IS CLOSED"}, {3, 500, true, "NOT ENOUGH GAS"},
        {4, 500, false, "AUCTION IS CLOSED"}, {6, 0, false, "NO MONEY"},
        {6, 1, true, "NOT ENOUGH GAS"},       {7, 0, false, "AUCTION IS CLOSED"},
    };
    Load({.name = "Ana", .money = 500, .gas = 10});
    LocationButton* place = AuctionPlace();
    ASSERT_NE(place, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("turn " + std::to_string(c.turn) + " money " + std::to_string(c.money));
        room.SetPlayerField("p1", "money", c.money);
        Decide(c.turn);
        EXPECT_EQ(place->additionalCondition, c.open);
        EXPECT_EQ(place->notEnoighGasFeedback->text, c.feedback);
        // The map marks the auction turns, money or not.
        EXPECT_EQ(place->gameObject()->Find("AuctionToday")->activeSelf(), c.turn == 3 || c.turn == 6);
        place->actionButton->onClick.Invoke();
        if (c.open) {
            EXPECT_EQ(room.SentNames(), std::vector<std::string>{"AUCTION"});
        } else {
            EXPECT_TRUE(room.Sent().empty());
            // The refusal floats up with the reason, then goes.
            EXPECT_TRUE(place->notEnoighGasFeedback->gameObject()->activeSelf());
        }
        RunSeconds(1.2);
        EXPECT_FALSE(place->notEnoighGasFeedback->gameObject()->activeSelf());
    }
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(AuctionGateTest, AnOpenAuctionStillNeedsTheGas) {
    Load({.name = "Ana", .money = 500, .gas = 1}); // the trip costs 2
    Decide(3);
    LocationButton* place = AuctionPlace();
    ASSERT_NE(place, nullptr);
    EXPECT_TRUE(place->additionalCondition);
    place->OnPress();
    EXPECT_TRUE(room.Sent().empty());
    EXPECT_EQ(place->notEnoighGasFeedback->text, "NOT ENOUGH GAS");
}

// --- The countdown -----------------------------------------------------------------------------------

class CountdownTimerTest : public GameTestEngine {};

TEST_F(CountdownTimerTest, ShowsTheSecondsLeftRoundedUpAndStopsAtZero) {
    engine::GameObject* object = engine::GameObject::Create("Timer");
    auto* text = object->AddComponent<engine::Label>();
    auto* timer = object->AddComponent<CountdownTimer>();
    timer->timerText = text;
    timer->SetTimer(30.0f);
    EXPECT_EQ(text->text, "30");
    struct Step {
        int frames; // of 0.1 s since the set-up
        const char* shown;
    };
    const std::vector<Step> steps = {
        {1, "30"},  // 29.9 s left: rounded up, so a whole 30 s reads 30 for its first second
        {10, "29"}, // 29 s left
        {285, "2"}, // 1.5 s left
        {295, "1"}, // the last second reads 1: there is still time
        {300, "0"}, // nothing left
        {305, "0"}, // past zero: it stays there
        {400, "0"},
    };
    int run = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frames);
        engine->RunFrames(step.frames - run);
        run = step.frames;
        EXPECT_EQ(text->text, step.shown);
    }
}

// The ring pops at each of the last whole seconds (3, 2, 1, 0) and is back at its size in between; it
// keeps still before them and below zero.
TEST_F(CountdownTimerTest, TicksOnlyInItsLastSeconds) {
    engine::GameObject* object = engine::GameObject::Create("Timer");
    auto* timer = object->AddComponent<CountdownTimer>();
    timer->SetTimer(6.05f);
    std::vector<std::string> popped; // the text shown in each frame the ring is larger than its size
    auto* text = object->AddComponent<engine::Label>();
    timer->timerText = text;
    for (int frame = 0; frame < 90; ++frame) { // to 2.95 s below zero
        engine->RunFrame();
        if (object->transform.localScale.x > 1.001f && (popped.empty() || popped.back() != text->text)) {
            popped.push_back(text->text);
        }
        if (text->text == "2") {
            EXPECT_LE(object->transform.localScale.x, 1.25f);
        }
    }
    EXPECT_EQ(popped, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_FLOAT_EQ(object->transform.localScale.x, 1.0f);
    // Closed mid-tick, it opens again at its own size.
    timer->SetTimer(1.05f);
    engine->RunFrames(2);
    ASSERT_GT(object->transform.localScale.x, 1.001f);
    object->SetActive(false);
    EXPECT_FLOAT_EQ(object->transform.localScale.x, 1.0f);
}

// --- One row of the bid list ----------------------------------------------------------------------

class PlayerBidFeedbackTest : public GameTestEngine {
protected:
    PlayerBidFeedbackTest() {
        roomReference.room = &room;
        room.AddPlayer({.id = "p1", .name = "Ana", .clientId = room.ClientId(), .avatar = 2});
        engine::GameObject* object = engine::GameObject::Create("BidRow");
        row = object->AddComponent<PlayerBidFeedback>();
        row->roomReference = &roomReference;
        row->avatarList = &avatars;
        row->playerName = engine::GameObject::Create("Name", object)->AddComponent<engine::Label>();
        row->playerAvatar = engine::GameObject::Create("Avatar", object)->AddComponent<engine::Image>();
        row->bidAmountGroup = engine::GameObject::Create("Amount", object);
        row->bidAmount = row->bidAmountGroup->AddComponent<engine::Label>();
    }

    ScriptedRoom room;
    Scripts::Networking::RoomReference roomReference;
    Lobby::AvatarList avatars = Lobby::AvatarList::Default();
    PlayerBidFeedback* row = nullptr;
};

TEST_F(PlayerBidFeedbackTest, AHiddenBidShowsQuestionMarksAndAShownOneTheAmount) {
    row->SetupPlayerBid("p1", false, 120);
    EXPECT_EQ(row->bidAmount->text, "?????");
    EXPECT_FALSE(row->bidAmountGroup->activeSelf());
    EXPECT_EQ(row->playerName->text, "Ana");
    EXPECT_EQ(row->playerAvatar->sprite.path, avatars.GetAvatar(2).avatarImage);

    row->SetupPlayerBid("p1", true, 120);
    EXPECT_EQ(row->bidAmount->text, "$120");
    EXPECT_TRUE(row->bidAmountGroup->activeSelf());
    EXPECT_EQ(log.Errors().size(), 0u) << ErrorText();
}

TEST_F(PlayerBidFeedbackTest, ABidderWhoLeftKeepsTheAmountAndIsReported) {
    row->playerName->text = "before";
    row->SetupPlayerBid("gone", true, 75);
    EXPECT_EQ(row->bidAmount->text, "$75");
    EXPECT_EQ(row->playerName->text, "before");
    EXPECT_EQ(ErrorCount("no player \"gone\""), 1) << ErrorText();
}

} // namespace
} // namespace Korvadel::Testing
