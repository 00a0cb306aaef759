// EndpointSecret: the API secret from a file or the environment joins the collect URL's query, and
// a file that cannot give one is an error that never shows a secret.
#include "analytics/EndpointSecret.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace analytics {
namespace {

// Checks how EndpointSecret::Apply changes a collect URL in place, using real files in a temporary
// directory. The first table holds calls that must succeed and the URL each must leave behind. The
// second holds calls that must fail, leave the URL as it was and give an error without the secret.
// The directory name carries the process id, so test processes running at once do not share files.
TEST(EndpointSecret, TheSecretComesFromTheFileElseTheEnvironment) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("endpoint-secret-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "secret").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before Apply
    // reads it. The carriage return and the second line must not reach the URL.
    std::ofstream(file) << "fromfile s3cr/t&=\r\nsecond line\n";
    const std::string base = "http://127.0.0.1:2567/mp/collect?measurement_id=G-1";
    struct Case {
        const char* what;
        std::string endpoint;
        std::string file;
        const char* environment;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"from the file, its first line percent-encoded", base, file, "fromenv",
         base + "&api_secret=fromfile%20s3cr%2Ft%26%3D"},
        {"from the environment", base, "", "fromenv", base + "&api_secret=fromenv"},
        {"a URL without a query", "http://h/mp/collect", "", "e", "http://h/mp/collect?api_secret=e"},
        {"the URL's own secret is kept", base + "&api_secret=inurl", "", "fromenv",
         base + "&api_secret=inurl"},
        {"no secret anywhere", base, "", nullptr, base},
        {"an empty variable", base, "", "", base},
        {"analytics off", "", file, "fromenv", ""},
    };
    for (const Case& c : cases) {
        std::string endpoint = c.endpoint;
        std::string error;
        EXPECT_TRUE(EndpointSecret::Apply(endpoint, c.file, c.environment, error)) << c.what << ": " << error;
        EXPECT_EQ(endpoint, c.expected) << c.what;
    }

    // The file exists but its first line is empty, which must be refused like a missing file.
    std::ofstream(dir / "empty") << "\n";
    // The last pair has a readable secret but a URL that already carries one. With a file this is
    // an error, while a secret from the environment gives way to the URL's own.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {(dir / "missing").string(), base},
        {(dir / "empty").string(), base},
        {file, base + "&api_secret=inurl"},
    };
    for (const auto& [secretFile, url] : refused) {
        std::string endpoint = url;
        std::string error;
        // The environment value is offered too, so a bad file must fail and not fall back to it.
        EXPECT_FALSE(EndpointSecret::Apply(endpoint, secretFile, "fromenv", error)) << secretFile;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("fromfile"), std::string::npos) << error;
        EXPECT_EQ(endpoint, url);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace analytics
