// AnalyticsController without a joined room: every call point logs one error naming itself and sends
// nothing, and the sale it keeps waits for the next "turn_finished".
#include "game/analytics/AnalyticsController.h"

#include "engine/LogCapture.h"
#include "game/protocol/RoomReference.h"

#include <gtest/gtest.h>

namespace Korvadel::Networking {
namespace {

// One controller goes through every call in turn, so anything a call wrongly sent or cleared still
// shows in the checks after the loop.
TEST(AnalyticsController, WithoutARoomEveryCallPointLogsOneErrorAndSendsNothing) {
    engine::LogCapture log;
    Scripts::Networking::RoomReference roomReference; // no room joined
    AnalyticsController controller;
    controller.roomReference = &roomReference;
    // Set once before the loop, so the sale has to outlast OnTurnFinished and the calls after it.
    // A joined room that lacks the local player is different: there OnTurnFinished empties
    // buyerUsed.
    controller.buyerUsed = "buyer_a";
    int sent = 0;
    controller.EventLogged.AddListener([&](const AnalyticsEvent&) { ++sent; });

    // Each name is paired with its member function because it becomes part of the expected text,
    // as in "AnalyticsController.OnTurnStarted: no room is joined". A new call point needs its own
    // row here to be covered.
    const std::vector<std::pair<const char*, void (AnalyticsController::*)()>> calls = {
        {"OnMatchStarted", &AnalyticsController::OnMatchStarted},
        {"OnTurnFinished", &AnalyticsController::OnTurnFinished},
        {"OnTurnStarted", &AnalyticsController::OnTurnStarted},
        {"OnAuctionStarted", &AnalyticsController::OnAuctionStarted},
        {"OnAuctionFinished", &AnalyticsController::OnAuctionFinished},
        {"OnAuctionIgnored", &AnalyticsController::OnAuctionIgnored},
        {"OnPlayerChooseLock", &AnalyticsController::OnPlayerChooseLock},
        {"OnPlayerChooseNoLock", &AnalyticsController::OnPlayerChooseNoLock},
        {"OnPlayerLocked", &AnalyticsController::OnPlayerLocked},
        {"OnMatchFinished", &AnalyticsController::OnMatchFinished},
    };
    for (const auto& [name, call] : calls) {
        // Emptied before each call, so the comparison with a one-element list also fails on a
        // second error.
        log.Clear();
        (controller.*call)();
        EXPECT_EQ(log.Errors(), (std::vector<std::string>{std::string("AnalyticsController.") + name +
                                                          ": no room is joined"}));
    }
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(controller.buyerUsed, "buyer_a") << "no turn_finished was sent, so the sale is still due";
    // With no auction turns the brackets stay empty; turns 2 and 4 would give "[ 2 ,4]".
    EXPECT_EQ(controller.GetAuctionTurnsString(), "[ ]");
}

TEST(AnalyticsController, SendHandsTheEventOnAndRaisesEventLogged) {
    AnalyticsController controller; // no client: the event goes nowhere but is still announced
    std::vector<std::string> names;
    controller.EventLogged.AddListener([&](const AnalyticsEvent& event) { names.push_back(event.name); });
    // Called directly with no roomReference set: the room is checked in the call points, not here.
    controller.Send({"player_locked", {{"room_id", std::string("R1")}}});
    EXPECT_EQ(names, (std::vector<std::string>{"player_locked"}));
}

} // namespace
} // namespace Korvadel::Networking
