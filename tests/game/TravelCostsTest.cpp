// The map's travel costs are the reference server's: its own rules code (rules.travelCost over the
// default rules), run by Node.js, prices every destination going and staying, and the scene's table
// must say the same, for the same five destinations.
#include "ChildProcess.h"
#include "game/scenes/MapPlaces.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

using namespace std::chrono_literals;
using Korvadel::Testing::ChildProcess;

TEST(TravelCosts, TheMapCostsWhatTheServerCharges) {
    const std::string server = std::string(KORVADEL_SOURCE_DIR) + "/server";
    // lastPlace in lower case: the server, like the client, compares place names without case.
    const std::string script = "const rules = require(process.argv[1] + '/src/rules.js');"
                               "const config = require(process.argv[1] + '/config.js');"
                               "const out = {};"
                               "for (const d of rules.DESTINATIONS) out[d] = {"
                               "  go: rules.travelCost(config.TRAVEL_COSTS, 'SOMEWHERE_ELSE', d),"
                               "  stay: rules.travelCost(config.TRAVEL_COSTS, d.toLowerCase(), d) };"
                               "console.log('costs ' + JSON.stringify(out));";
    ChildProcess node({"node", "-e", script, server});
    auto line = node.WaitForLine([](const std::string& text) { return text.rfind("costs ", 0) == 0; }, 30s);
    ASSERT_TRUE(line.has_value()) << "no costs from node";
    const auto costs = nlohmann::json::parse(line->text.substr(6));
    EXPECT_EQ(node.WaitForExit(30s), 0);

    ASSERT_EQ(costs.size(), Korvadel::MapPlaces.size());
    for (const Korvadel::MapPlace& place : Korvadel::MapPlaces) {
        const std::string location(place.location);
        SCOPED_TRACE(location);
        ASSERT_TRUE(costs.contains(location));
        EXPECT_EQ(costs[location]["go"].get<int>(), place.goCost);
        EXPECT_EQ(costs[location]["stay"].get<int>(), place.stayCost);
    }
}
