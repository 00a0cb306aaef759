// Decoding frames made by the real encoder (gen-vectors.js) for every wire type and map operation.
#include "net/schema/StateDecoder.h"

#include "SchemaTestSupport.h"
#include "TestRecords.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace schema_test {
namespace {

using net::schema::StateDecoder;
using nlohmann::json;

// The Item fields a client that merges replaced records in place keeps: ours added to the server's.
json MergedOver(json server, const json& ours) {
    for (auto& [key, value] : ours.items()) {
        if (!server.contains(key) && key == "s") {
            server[key] = value;
        } else if (value.is_object() && server[key].is_object()) {
            server[key] = MergedOver(server[key], value);
        }
    }
    return server;
}

TEST(GeneratedVectors, EveryStepEndsWithTheEncodersState) {
    std::map<std::string, std::pair<std::unique_ptr<AllTypes>, std::unique_ptr<StateDecoder>>> scenarios;
    for (const json& vector : ReadJsonLines(DataPath("vectors.jsonl"))) {
        const std::string scenario = vector["scenario"];
        SCOPED_TRACE(scenario + " step " + std::to_string(vector["step"].get<int>()));
        auto& [state, decoder] = scenarios[scenario];
        if (!state) {
            state = std::make_unique<AllTypes>();
            decoder = std::make_unique<StateDecoder>(*state);
        }
        const auto bytes = FromHex(vector["hex"]);
        auto error = vector["kind"] == "state" ? decoder->ApplyState(bytes) : decoder->ApplyPatch(bytes);
        ASSERT_FALSE(error) << error.Message();
        json ours = TreeToJson(*state);
        for (const auto& field : state->Type().Fields()) { // the root's refs and maps exist from the start
            const std::string name(field.name);
            if (!vector["state"].contains(name) && ours.contains(name) && ours[name] == json::object()) {
                ours.erase(name);
            }
        }
        json expected = vector["state"];
        if (vector["merged"]) {
            expected = MergedOver(expected, ours);
        }
        EXPECT_EQ(ours, expected) << vector["hex"];
    }
    ASSERT_EQ(scenarios.count("c0-values"), 1U);
    // The int32 map values 4800 and 448 start with c0, the removal marker, and still decode.
    const AllTypes& c0 = *scenarios["c0-values"].first;
    EXPECT_EQ(c0.mapI32.Get("a"), 4800);
    EXPECT_EQ(c0.mapI32.Get("c"), 448);
    EXPECT_EQ(c0.mapU16.Get("k"), 4800);
    // In maps of one-byte numbers c0 after a key is a removal, and the indexes after it count the
    // keys that are left.
    const AllTypes& removals = *scenarios["int8-removals"].first;
    EXPECT_EQ(removals.mapI8.Keys(), (std::vector<std::string>{"f"}));
    EXPECT_EQ(removals.mapU8.Keys(), (std::vector<std::string>{"z", "x"}));
    EXPECT_EQ(removals.mapU8.Get("x"), 3);
    // A key deleted and added again goes to the end of the order, as the server's indexes have it.
    const AllTypes& readd = *scenarios["readd-key"].first;
    ASSERT_EQ(readd.items.Keys(), (std::vector<std::string>{"c", "a", "e", "b"}));
    // Keys keep the server's insertion order.
    const AllTypes& many = *scenarios["many-keys"].first;
    ASSERT_EQ(many.mapI8.Count(), 300U);
    EXPECT_EQ(many.mapI8.KeyAt(0), "k0");
    EXPECT_EQ(many.mapI8.KeyAt(299), "k299");
}

TEST(GeneratedVectors, CommittedVectorsAreWhatTheScriptWrites) {
    if (std::system("node --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "node is not installed";
    }
    if (std::system(("test -d " + std::string(KORVADEL_SOURCE_DIR) + "/server/node_modules/@colyseus/schema")
                        .c_str()) != 0) {
        GTEST_SKIP() << "server/node_modules is not installed";
    }
    const std::string out = testing::TempDir() + "vectors-now.jsonl";
    const std::string command = "node " + DataPath("gen-vectors.js") + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(ReadFile(out), ReadFile(DataPath("vectors.jsonl")))
        << "run: node tests/net/schema/gen-vectors.js";
    std::remove(out.c_str());
}

} // namespace
} // namespace schema_test
