// RoomReference: finding players by client id, with no room, no match, and two records sharing one id.
#include "game/protocol/RoomReference.h"

#include "ScriptedRoom.h"

#include <gtest/gtest.h>

namespace Korvadel::Testing {
namespace {

using Scripts::Networking::RoomReference;

TEST(RoomReference, FindsTheFirstRecordInKeyOrderWithTheClientId) {
    RoomReference reference;
    EXPECT_EQ(reference.GetPlayerFromClientId("a"), nullptr);
    EXPECT_EQ(reference.GetLocalPlayer(), nullptr);
    EXPECT_EQ(reference.ClientId(), "");

    ScriptedRoom room("shared");
    reference.room = &room;
    // Two records carry the same client id (one client joined twice): the first key wins, whatever
    // the keys' text order.
    room.Patch([&] {
        room.AddPlayer({.id = "zed", .name = "first", .clientId = "shared"});
        room.AddPlayer({.id = "amy", .name = "second", .clientId = "shared"});
        room.AddPlayer({.id = "bob", .name = "other", .clientId = "Shared"});
    });
    ASSERT_NE(reference.GetPlayerFromClientId("shared"), nullptr);
    EXPECT_EQ(reference.GetPlayerFromClientId("shared")->name, "first");
    EXPECT_EQ(reference.GetLocalPlayer(), reference.GetPlayerFromClientId("shared"));
    EXPECT_EQ(reference.GetPlayerFromClientId("Shared")->name, "other"); // exact comparison
    EXPECT_EQ(reference.GetPlayerFromClientId("shar"), nullptr);
    EXPECT_EQ(reference.GetPlayerFromClientId(""), nullptr);

    // Once the first goes, the second is the local player.
    room.RemovePlayer("zed");
    EXPECT_EQ(reference.GetLocalPlayer()->name, "second");
    room.SetClientId("nobody");
    EXPECT_EQ(reference.GetLocalPlayer(), nullptr);
    EXPECT_EQ(reference.ClientId(), "nobody");
}

} // namespace
} // namespace Korvadel::Testing
