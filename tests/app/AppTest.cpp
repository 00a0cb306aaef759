// The korvadel program itself, run as a child process with no display: flags, errors and a screenshot of
// its demo scene (the game's own scenes need a server and are tested with one in tests/game).
#include "PngImage.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

struct Result {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

constexpr int HangGuardMs = 60000; // only reached when the program hangs

// A running korvadel whose stdout and stderr arrive on one pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
    bool stalled = false; // nothing came for the hang guard's time
    Result result;

    // Reads what is there; false at the end of the output or when nothing came for the hang guard.
    bool ReadMore() {
        pollfd ready{out, POLLIN, 0};
        if (poll(&ready, 1, HangGuardMs) <= 0) {
            stalled = true;
            return false;
        }
        char buffer[4096];
        ssize_t n = read(out, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        result.output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    bool ReadUntil(std::string_view text) {
        while (result.output.find(text) == std::string::npos) {
            if (!ReadMore()) {
                return false;
            }
        }
        return true;
    }
    Result Finish() {
        while (ReadMore()) {
        }
        close(out);
        int status = 0;
        if (stalled) {
            kill(pid, SIGKILL);
            result.output += "\n(killed: it hung)";
        }
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }
};

// Starts korvadel with `args` in an environment without any display (and without a video driver chosen
// by other tests in this process), so only the headless path can work.
Child StartApp(const std::vector<std::string>& args) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string_view entry(*e);
        if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=") &&
            !entry.starts_with("SDL_VIDEODRIVER=")) {
            env.emplace_back(entry);
        }
    }
    std::vector<char*> argv{const_cast<char*>(KORVADEL_APP_PATH)}, envp;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    Child child;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        child.result.output = "cannot make a pipe";
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    int spawned = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    child.out = pipeFds[0];
    if (spawned != 0) {
        child.result.output = std::string("cannot start: ") + std::strerror(spawned);
        child.pid = -1;
    }
    return child;
}

Result RunApp(const std::vector<std::string>& args) {
    Child child = StartApp(args);
    if (child.pid < 0) {
        close(child.out);
        return child.result;
    }
    return child.Finish();
}

class AppTest : public testing::Test {
protected:
    void SetUp() override { dir = platformtest::MakeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(AppTest, HeadlessRunSavesANonBlankScreenshot) {
    std::string shot = dir + "/out.png";
    Result run = RunApp(
        {"--demo", "--headless", "--frames", "30", "--screenshot", shot, "--settings", dir + "/settings"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    platformtest::PngImage image = platformtest::PngImage::Read(shot);
    ASSERT_EQ(image.width, 540) << run.output;
    ASSERT_EQ(image.height, 960);
    // Well beyond a cleared canvas: the demo's widgets and text cover a large part of the frame.
    int drawn = image.CountDiffering(0, 0, 540, 960, image.At(2, 2));
    EXPECT_GT(drawn, 540 * 960 / 20) << run.output;
}

struct FlagCase {
    std::vector<std::string> args;
    bool succeeds;
    std::string says; // part of the output
};

TEST_F(AppTest, FlagsAreCheckedBeforeAnythingRuns) {
    const FlagCase cases[] = {
        {{"--help"}, true, "--screenshot"},
        {{"--version"}, true, "korvadel " KORVADEL_VERSION},
        {{"--frames", "0", "--headless"}, false, "--frames"},
        {{"--frames", "ten", "--headless"}, false, "--frames"},
        {{"--server", "127.0.0.1", "--headless"}, false, "HOST:PORT"},
        {{"--server", "example.com:99999", "--headless"}, false, "port"},
        {{"--server", "evil.example/path?x=1:2567", "--headless"}, false, "host name"},
        {{"--server", "user@host:2567", "--headless"}, false, "host name"},
        {{"--bogus"}, false, "bogus"},
        {{"--friends", "K7MX4", "--headless"}, false, "a code of 6 letters or digits"},
        {{"--friends", "K7MX40", "--headless"}, false, "a code of 6 letters or digits"}, // 0: no code has it
        {{"--friends", "new", "--demo"}, false, "excludes"},
    };
    for (const FlagCase& c : cases) {
        Result run = RunApp(c.args);
        EXPECT_EQ(run.exitCode == 0, c.succeeds) << c.args.front() << ": " << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.args.front() << ": " << run.output;
    }
}

TEST_F(AppTest, WindowWithoutADisplayFailsWithAHint) {
    Result run = RunApp({"--frames", "1", "--settings", dir});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

TEST_F(AppTest, TerminatedRunStopsCleanlyAndStillSavesItsScreenshot) {
    std::string shot = dir + "/last.png";
    Child child = StartApp({"--demo", "--headless", "--screenshot", shot, "--settings", dir});
    ASSERT_GE(child.pid, 0) << child.result.output;
    ASSERT_TRUE(child.ReadUntil("Korvadel ")) << child.result.output; // running, with its signal handlers
    kill(child.pid, SIGTERM);
    Result run = child.Finish();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(platformtest::PngImage::Read(shot).width, 540) << run.output;
}

TEST_F(AppTest, UnwritableScreenshotIsAnError) {
    Result run = RunApp({"--demo", "--headless", "--frames", "2", "--screenshot", dir + "/no/such/dir/x.png",
                         "--settings", dir});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("no/such/dir/x.png"), std::string::npos) << run.output;
}

} // namespace
