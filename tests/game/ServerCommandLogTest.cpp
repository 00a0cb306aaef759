// The one reader of the server's command log that the end-to-end tests share: a command it dropped, or
// gave to the wrong player, would let their "every command accepted" pass over a refusal.
#include "ServerCommandLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace Korvadel::Testing {
namespace {

TEST(ServerCommandLog, TheClientIsThePlayerThatSentReadyAndItsCommandsComeInOrderRefusalsIncluded) {
    std::random_device random;
    const auto file = std::filesystem::temp_directory_path() /
                      ("korvadel-command-log-" + std::to_string(random()) + ".log");
    const std::vector<std::string> written = {
        "room r1 cmd bot-2 DUMPSTER null accepted",
        "room r1 cmd p7 ready null accepted",
        R"(room r1 event join {"player":"p7"})",
        R"(room r1 cmd p7 bid {"value": 300} refused: the round is over)",
        "room r1 cmd bot-2 no_lock null accepted",
        "room r1 cmd p7 end_action null accepted",
    };
    {
        std::ofstream out(file);
        for (std::size_t i = 0; i < written.size(); ++i) {
            out << written[i] << (i + 1 < written.size() ? "\n" : ""); // the last line unended
        }
    }
    const ServerCommandLog log(file);
    std::filesystem::remove(file);

    EXPECT_EQ(log.Lines(), written);
    EXPECT_EQ(log.Commands().size(), 5u);
    EXPECT_EQ(log.ReadyPlayer(), "p7");
    const std::vector<ServerCommandLog::Command> sent = log.SentBy("p7");
    std::vector<std::string> names;
    for (const ServerCommandLog::Command& command : sent) {
        names.push_back(command.command);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ready", "bid", "end_action"}));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].args, R"({"value": 300})");
    EXPECT_EQ(sent[1].outcome, "refused: the round is over");
    EXPECT_EQ(ServerCommandLog::Text(sent), written[1] + "\n" + written[3] + "\n" + written[5] + "\n");

    // No file (the server never wrote one): nothing, and no client.
    const ServerCommandLog missing(file);
    EXPECT_TRUE(missing.Lines().empty());
    EXPECT_TRUE(missing.Commands().empty());
    EXPECT_EQ(missing.ReadyPlayer(), "");
}

} // namespace
} // namespace Korvadel::Testing
