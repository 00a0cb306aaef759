// Stored settings: round trip through the file, every change on disk at once, a corrupt file set aside,
// an unreadable file never written over, and one folder per running client.
#include "engine/SettingsFile.h"

#include "engine/Engine.h"
#include "engine/LogCapture.h"
#include "engine/StoredSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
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
    std::string FileText() const { return FileText(folder); }
    static std::string FileText(const fs::path& where) {
        std::ifstream in(where / "settings.json");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The values on disk, as another program would read them.
    static nlohmann::json OnDisk(const fs::path& where) {
        return nlohmann::json::parse(FileText(where), nullptr, false);
    }
    static std::vector<std::string> Temporaries(const fs::path& where) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(where)) {
            if (entry.path().extension() == ".tmp") {
                found.push_back(entry.path().filename().string());
            }
        }
        return found;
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
        // Read from the disk while the file is still open: nothing waits for a flush or a close.
        EXPECT_EQ(OnDisk(folder).value("PlayerNickName", ""), "Zoë \"the trader\"");
        settings.SetInt("AvatarIndex", 3);
        settings.SetInt("SoundMute", 1);
        settings.DeleteKey("SoundMute");
        EXPECT_EQ(OnDisk(folder).value("AvatarIndex", 0), 3);
        EXPECT_FALSE(OnDisk(folder).contains("SoundMute"));
    }
    SettingsFile reopened(folder.string());
    EXPECT_EQ(reopened.GetString("PlayerNickName"), "Zoë \"the trader\"");
    EXPECT_EQ(reopened.GetInt("AvatarIndex"), 3);
    EXPECT_FALSE(reopened.HasKey("SoundMute"));
    EXPECT_EQ(reopened.GetInt("PlayerNickName", -1), -1) << "the other type gives the default";
    EXPECT_EQ(reopened.GetString("AvatarIndex", "none"), "none");
    EXPECT_TRUE(Temporaries(folder).empty()) << "the temporary file is renamed, not left behind";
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
        EXPECT_EQ(OnDisk(folder).value("Tutorial", 0), 1);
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

namespace {
constexpr const char* PlayersFile = "{\"PlayerNickName\": \"Ann\", \"AvatarIndex\": 4}";

// Opens the settings in `folder`, where settings.json cannot be read, and changes them. Returns what went
// wrong, or nothing: one error at start-up, none later, the values kept in memory.
std::string OpenUnreadableAndChange(const fs::path& folder) {
    engine::LogCapture log;
    SettingsFile settings(folder.string());
    if (log.Errors().size() != 1 || log.Errors()[0].find("cannot read") == std::string::npos) {
        return "expected one \"cannot read\" error at start-up, got " + std::to_string(log.Errors().size());
    }
    if (settings.saving() || settings.HasKey("PlayerNickName")) {
        return "expected defaults in memory";
    }
    settings.SetInt("AvatarIndex", 0); // what the avatar picker stores on a first start
    settings.SetString("PlayerNickName", "Default");
    settings.DeleteKey("Tutorial");
    settings.DeleteAll();
    settings.SetInt("SoundMute", 1);
    if (log.Errors().size() != 1) {
        return "later changes must not report again, got " + std::to_string(log.Errors().size()) + " errors";
    }
    if (settings.GetInt("SoundMute") != 1) {
        return "a change must still hold in memory";
    }
    return {};
}
} // namespace

// The player's nickname and avatar are in a file this run cannot read: the run goes on with defaults
// in memory and never writes over the file, so a later run that can read it finds them again.
TEST_F(SettingsFolder, UnreadableFileIsNeverWrittenOver) {
    {
        SCOPED_TRACE("a folder where the file should be");
        fs::create_directories(folder / "settings.json" / "keep");
        EXPECT_EQ(OpenUnreadableAndChange(folder), "");
        EXPECT_TRUE(fs::is_directory(folder / "settings.json" / "keep")) << "not moved aside, not replaced";
        EXPECT_TRUE(Temporaries(folder).empty());
    }
    {
        SCOPED_TRACE("a file without read permission");
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "settings.json") << PlayersFile;
        ASSERT_EQ(::chmod((folder / "settings.json").c_str(), 0), 0);
        if (::geteuid() != 0) {
            EXPECT_EQ(OpenUnreadableAndChange(folder), "");
        } else {
            // Permissions do not stop root: read it as an unprivileged user, in a child process (the
            // folder is writable to it, so a replace would succeed if one were tried).
            ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                    ::_exit(2);
                }
                const std::string problem = OpenUnreadableAndChange(folder);
                if (!problem.empty()) {
                    std::fprintf(stderr, "%s\n", problem.c_str());
                }
                ::_exit(problem.empty() ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "1: see the child's message above; 2: cannot drop root";
        }
        ::chmod((folder / "settings.json").c_str(), 0600);
        EXPECT_EQ(FileText(), PlayersFile) << "the player's file is left as it was";
        EXPECT_TRUE(Temporaries(folder).empty());
        SettingsFile readable(folder.string());
        EXPECT_EQ(readable.GetString("PlayerNickName"), "Ann");
        EXPECT_EQ(readable.GetInt("AvatarIndex"), 4);
    }
}

// Two windows on one settings folder are two players: the second gets its own folder, starting from
// the first one's nickname and avatar but without its client id, and neither writes over the other.
TEST_F(SettingsFolder, EachRunningClientHasItsOwnFolderAndIdentity) {
    const std::vector<std::string> identity{"colyseusid"};
    fs::create_directories(folder);
    std::ofstream(folder / "settings.json.4242-0.tmp") << "{}"; // left by a client killed mid-write
    auto first = std::make_unique<SettingsFile>(folder.string(), identity);
    EXPECT_TRUE(Temporaries(folder).empty()) << "the owner clears what a dead writer left";
    first->SetString("PlayerNickName", "Ann");
    first->SetInt("AvatarIndex", 4);
    first->SetString("colyseusid", "first-id");

    {
        engine::LogCapture log;
        auto second = std::make_unique<SettingsFile>(folder.string(), identity);
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(fs::path(second->filePath()), folder / "instance-2" / "settings.json");
        EXPECT_FALSE(second->HasKey("colyseusid")) << "a distinct player: the server gives it its own id";
        EXPECT_EQ(second->GetString("PlayerNickName"), "Ann");
        EXPECT_EQ(second->GetInt("AvatarIndex"), 4);
        second->SetString("colyseusid", "second-id");
        second->SetString("PlayerNickName", "Bob");
        first->SetInt("SoundMute", 1); // the first window goes on writing in between

        SettingsFile third(folder.string(), identity);
        EXPECT_EQ(fs::path(third.filePath()), folder / "instance-3" / "settings.json");
        EXPECT_FALSE(third.HasKey("colyseusid"));

        const nlohmann::json owner = OnDisk(folder);
        EXPECT_EQ(owner.value("PlayerNickName", ""), "Ann");
        EXPECT_EQ(owner.value("colyseusid", ""), "first-id");
        EXPECT_EQ(owner.value("SoundMute", 0), 1);
        EXPECT_EQ(OnDisk(folder / "instance-2").value("colyseusid", ""), "second-id");
        EXPECT_TRUE(Temporaries(folder).empty());
        EXPECT_TRUE(Temporaries(folder / "instance-2").empty());
    }
    // The next second window is the same second player again.
    {
        SettingsFile second(folder.string(), identity);
        EXPECT_EQ(second.GetString("colyseusid"), "second-id");
        EXPECT_EQ(second.GetString("PlayerNickName"), "Bob");
    }
    // Once the first window is gone, the folder is the next client's, with its identity.
    first.reset();
    SettingsFile next(folder.string(), identity);
    EXPECT_EQ(fs::path(next.filePath()), folder / "settings.json");
    EXPECT_EQ(next.GetString("colyseusid"), "first-id");
    EXPECT_EQ(next.GetString("PlayerNickName"), "Ann");
}
