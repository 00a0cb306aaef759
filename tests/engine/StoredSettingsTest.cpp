// Stored settings: round trip through the file, every change on disk at once, a corrupt file set aside.
#include "engine/SettingsFile.h"

#include "engine/Engine.h"
#include "engine/LogCapture.h"
#include "engine/StoredSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;
using engine::SettingsFile;

namespace {
class SettingsFolder : public ::testing::Test {
protected:
    SettingsFolder() {
        folder = fs::temp_directory_path() /
                 ("korvadel-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    ~SettingsFolder() override { fs::remove_all(folder); }
    std::string FileText() const {
        std::ifstream in(folder / "settings.json");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path folder;
};
} // namespace

TEST_F(SettingsFolder, ValuesSurviveAReopenAndEveryChangeIsOnDiskAtOnce) {
    {
        SettingsFile settings(folder.string());
        EXPECT_FALSE(settings.HasKey("PlayerNickName"));
        EXPECT_EQ(settings.GetInt("SoundMute", 7), 7);
        settings.SetString("PlayerNickName", "Zoë \"the trader\"");
        // Read by a second reader while the first is still open: nothing waits for a flush or a close.
        EXPECT_EQ(SettingsFile(folder.string()).GetString("PlayerNickName"), "Zoë \"the trader\"");
        settings.SetInt("AvatarIndex", 3);
        settings.SetInt("SoundMute", 1);
        settings.DeleteKey("SoundMute");
        EXPECT_EQ(SettingsFile(folder.string()).GetInt("AvatarIndex"), 3);
    }
    SettingsFile reopened(folder.string());
    EXPECT_EQ(reopened.GetString("PlayerNickName"), "Zoë \"the trader\"");
    EXPECT_EQ(reopened.GetInt("AvatarIndex"), 3);
    EXPECT_FALSE(reopened.HasKey("SoundMute"));
    EXPECT_EQ(reopened.GetInt("PlayerNickName", -1), -1) << "the other type gives the default";
    EXPECT_EQ(reopened.GetString("AvatarIndex", "none"), "none");
    EXPECT_FALSE(fs::exists(folder / "settings.json.tmp"))
        << "the temporary file is renamed, not left behind";
}

TEST_F(SettingsFolder, CorruptFileIsReportedMovedAsideAndDefaultsApply) {
    const char* const damaged[] = {"{\"PlayerNickName\": \"Ann\"", "[1, 2, 3]", "\x01\x02garbage"};
    for (const char* text : damaged) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "settings.json") << text;
        engine::LogCapture log;
        SettingsFile settings(folder.string());
        EXPECT_FALSE(settings.HasKey("PlayerNickName")) << text;
        ASSERT_EQ(log.Errors().size(), 1u) << text;
        EXPECT_NE(log.Errors()[0].find("corrupt"), std::string::npos);
        int asideCount = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with("settings.json.corrupt-")) {
                ++asideCount;
                std::ifstream in(entry.path());
                std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                EXPECT_EQ(kept, text) << "the damaged file is kept as it was";
            }
        }
        EXPECT_EQ(asideCount, 1);
        settings.SetInt("Tutorial", 1); // and the game goes on writing a good file
        EXPECT_EQ(SettingsFile(folder.string()).GetInt("Tutorial"), 1);
    }
}

TEST_F(SettingsFolder, StoredSettingsUsesTheEngineFolder) {
    engine::EngineConfig config;
    config.settingsDir = folder.string();
    engine::Engine engine(config);
    engine::StoredSettings::SetInt("MusicMute", 1);
    EXPECT_TRUE(engine::StoredSettings::HasKey("MusicMute"));
    EXPECT_NE(FileText().find("\"MusicMute\": 1"), std::string::npos);
}
