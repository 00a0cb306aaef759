// The client in a real window under Xvfb (started here), driven with real X input events (xdotool)
// against the reference server on a free loopback port: the first-run nickname, the tutorial, the avatar
// choice, the settings toggles, PLAY and one destination press. The window's own pixels (xwd) are
// compared with the headless render of the same lobby.
#include "../game/ChildProcess.h"
#include "../game/LogLines.h"
#include "PngImage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using Korvadel::Testing::ChildProcess;
using Korvadel::Testing::Dump;
using namespace std::chrono_literals;

namespace {

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a command to its end; its stdout, and false when it failed.
bool RunCommand(const std::string& command, std::string& out) {
    out.clear();
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An X window dump (xwd's format, 32 bits per pixel TrueColor, as Xvfb at depth 24 writes it).
struct XwdImage {
    int width = 0, height = 0;
    std::vector<platform::Color> pixels;

    static XwdImage Read(const std::string& path) {
        XwdImage image;
        const std::string data = ReadFile(path);
        auto field = [&](std::size_t index) {
            const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + index * 4;
            return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                   static_cast<std::uint32_t>(p[2]) << 8 | p[3];
        };
        if (data.size() < 100) {
            return image;
        }
        const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7),
                            bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
        const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
        if (bitsPerPixel != 32 || data.size() < start + static_cast<std::size_t>(bytesPerLine) * height) {
            return image;
        }
        image.width = static_cast<int>(width);
        image.height = static_cast<int>(height);
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const auto* p =
                    reinterpret_cast<const unsigned char*>(data.data()) + start + y * bytesPerLine + x * 4;
                const std::uint32_t pixel = byteOrder == 0 ? (p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0])
                                                           : (p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
                image.pixels.push_back({static_cast<std::uint8_t>(pixel >> 16),
                                        static_cast<std::uint8_t>(pixel >> 8),
                                        static_cast<std::uint8_t>(pixel), 255});
            }
        }
        return image;
    }
};

class RealWindowTest : public testing::Test {
protected:
    void SetUp() override {
        std::string out;
        for (const char* tool : {"Xvfb", "xdotool", "xwd"}) {
            ASSERT_TRUE(RunCommand(std::string("command -v ") + tool, out))
                << tool << " is missing (./run setup installs xvfb, xdotool and x11-apps)";
        }
        dir = platformtest::MakeTempDir();
        // -displayfd: Xvfb takes the first free display number and writes it to our pipe once ready.
        xvfb = std::make_unique<ChildProcess>(std::vector<std::string>{
            "Xvfb", "-displayfd", "1", "-screen", "0", "720x1200x24", "-nolisten", "tcp"});
        auto number = xvfb->WaitForLine(
            [](const std::string& text) {
                return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            },
            20s);
        ASSERT_TRUE(number) << Dump(xvfb->Lines());
        display = ":" + number->text;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        client.reset();
        server.reset();
        xvfb.reset();
        std::filesystem::remove_all(dir);
    }

    // xdotool with the window's logical coordinates mapped into its pixels (the layout is letterboxed).
    void Xdo(const std::string& arguments) {
        std::string out;
        ASSERT_TRUE(RunCommand("xdotool " + arguments, out)) << "xdotool " << arguments << ": " << out;
    }
    void Click(float x, float y) {
        Xdo("mousemove --window " + window + " " + std::to_string(static_cast<int>(offsetX + x * scale)) +
            " " + std::to_string(static_cast<int>(offsetY + y * scale)) + " click 1");
        std::this_thread::sleep_for(400ms); // the press lands and the screen answers
    }
    void Key(const std::string& key) {
        Xdo("key --window " + window + " " + key);
        std::this_thread::sleep_for(400ms);
    }
    // Reads the window's size and the letterbox the client fits its 540 x 960 layout into.
    void Measure() {
        std::string out;
        ASSERT_TRUE(RunCommand("xdotool getwindowgeometry --shell " + window, out)) << out;
        const auto shellWidth = Korvadel::Testing::NumberAfter(out, "WIDTH=");
        const auto shellHeight = Korvadel::Testing::NumberAfter(out, "HEIGHT=");
        ASSERT_TRUE(shellWidth && shellHeight) << out;
        width = static_cast<float>(*shellWidth);
        height = static_cast<float>(*shellHeight);
        scale = std::min(width / 540.0f, height / 960.0f);
        offsetX = (width - 540.0f * scale) / 2.0f;
        offsetY = (height - 960.0f * scale) / 2.0f;
    }
    bool LogHas(const std::string& text) { return Contains(ReadFile(dir + "/client.log"), text); }
    bool WaitForLog(const std::string& text, std::chrono::seconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (LogHas(text)) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    std::string dir, display, window;
    float width = 0.0f, height = 0.0f, scale = 1.0f, offsetX = 0.0f, offsetY = 0.0f;
    std::unique_ptr<ChildProcess> xvfb, server, client;
};

TEST_F(RealWindowTest, APersonPlaysThroughTheWindowAndItLooksAsTheHeadlessRender) {
    const std::string commandLog = dir + "/commands.log";
    const std::string config = nlohmann::json{
        {"DECISION_TIMEOUT", 120000},
        {"BOT_MIN_DELAY_MS", 300},
        {"BOT_MAX_DELAY_MS", 2500}}.dump();
    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"node", std::string(KORVADEL_SOURCE_DIR) + "/server/index.js", "--host",
                                 "127.0.0.1", "--port", "0", "--speed", "2", "--bot-fill-ms", "0", "--seed",
                                 "3", "--config", config, "--command-log", commandLog});
    auto listening =
        server->WaitForLine([](const std::string& line) { return Contains(line, "server listening "); }, 30s);
    ASSERT_TRUE(listening) << Dump(server->Lines());
    const std::string endpoint = Korvadel::Testing::ListeningEndpoint(listening->text);
    ASSERT_FALSE(endpoint.empty()) << listening->text;
    const std::string settings = dir + "/settings";

    // Under the sanitizers: the X and GL drivers the window loads keep memory for the life of the process
    // (some from modules unloaded before the leak check, which no suppression can name); the window run
    // is not leak-checked, the headless run below is, with the system libraries' own keepings suppressed.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanBefore = asan != nullptr ? asan : "";
    setenv("ASAN_OPTIONS", (asanBefore + (asanBefore.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    setenv("LSAN_OPTIONS", "suppressions=" KORVADEL_SOURCE_DIR "/tests/platform/lsan-gtk.supp", 1);
    client = std::make_unique<ChildProcess>(std::vector<std::string>{KORVADEL_APP_PATH, "--server", endpoint,
                                                                     "--settings", settings, "--seed", "11",
                                                                     "--log", dir + "/client.log"});
    std::string out;
    ASSERT_TRUE(RunCommand("xdotool search --sync --onlyvisible --name '^Korvadel$' | head -1", out)) << out;
    window = out.substr(0, out.find('\n'));
    ASSERT_FALSE(window.empty());
    Measure();
    const float shotWidth = width, shotHeight = height, shotX = offsetX, shotY = offsetY, shotScale = scale;
    ASSERT_TRUE(WaitForLog("Connecting to", 20s)) << ReadFile(dir + "/client.log");
    std::this_thread::sleep_for(2000ms); // connected: the nickname popup has faded in

    // First run: the nickname popup. Click into the field, type, Return sends it; Return closes the
    // tutorial ("Got it", its only button).
    Click(270, 470);
    Xdo("type --window " + window + " --delay 40 Ana");
    Key("Return");
    std::this_thread::sleep_for(500ms);
    Key("Return");
    // The avatar choice: the next one.
    Click(435, 405);
    // The settings: both toggles on (muted), then Escape closes the popup.
    Click(44, 50);
    Click(408, 374);
    Click(408, 484);
    Key("Escape");
    Xdo("mousemove --window " + window + " " + std::to_string(static_cast<int>(offsetX + 270 * scale)) + " " +
        std::to_string(static_cast<int>(offsetY + 610 * scale))); // on the lobby's art: nothing hovers
    std::this_thread::sleep_for(1000ms);
    const std::string windowShot = dir + "/window.xwd";
    ASSERT_TRUE(RunCommand("xwd -silent -id " + window + " -out " + windowShot, out)) << out;

    const nlohmann::json stored =
        nlohmann::json::parse(ReadFile(settings + "/settings.json"), nullptr, false);
    ASSERT_FALSE(stored.is_discarded()) << ReadFile(settings + "/settings.json");
    EXPECT_EQ(stored.value("PlayerNickName", ""), "Ana");
    EXPECT_EQ(stored.value("AvatarIndex", 0), 1) << "the next avatar";
    EXPECT_EQ(stored.value("Tutorial", 0), 1) << "seen";
    EXPECT_EQ(stored.value("SoundMute", 0), 1) << "the sound toggle on";
    EXPECT_EQ(stored.value("MusicMute", 0), 1) << "the music toggle on";

    // The window made wider and taller than the layout: bars left and right, and the presses below land
    // where the letterbox has moved the buttons.
    Xdo("windowsize " + window + " 700 1100");
    std::this_thread::sleep_for(800ms);
    Measure();
    ASSERT_GT(offsetX, 20.0f) << "letterboxed";
    ASSERT_GT(scale, 1.05f);

    // PLAY, and one destination press on the map (the dumpster), once the match runs. Presses during the
    // turn change are ignored, so it presses again until the server has taken one.
    Click(270, 830);
    ASSERT_TRUE(WaitForLog("SetState Playing", 60s)) << ReadFile(dir + "/client.log");
    bool accepted = false;
    for (int attempt = 0; attempt < 30 && !accepted; ++attempt) {
        std::this_thread::sleep_for(1000ms);
        Click(135, 300);
        std::istringstream commands(ReadFile(commandLog));
        for (std::string line; std::getline(commands, line) && !accepted;) {
            const auto command = Korvadel::Testing::ParseCommandLine(line);
            accepted = command && !command->player.starts_with("bot-") && command->command == "DUMPSTER" &&
                       command->outcome == "accepted";
        }
    }
    EXPECT_TRUE(accepted) << ReadFile(commandLog);
    client->Signal(SIGINT);
    EXPECT_EQ(client->WaitForExit(15s), 130) << Dump(client->Lines());

    // The same lobby drawn headless from the settings the window run stored: the screen tour saves it
    // once it has settled.
    setenv("ASAN_OPTIONS", asanBefore.c_str(), 1);
    const std::string tour = dir + "/tour";
    ChildProcess headless({KORVADEL_APP_PATH, "--headless", "--server", endpoint, "--settings", settings,
                           "--seed", "11", "--screenshot-dir", tour, "--log", dir + "/headless.log"});
    std::string headlessShot;
    for (int wait = 0; wait < 300 && headlessShot.empty(); ++wait) {
        std::this_thread::sleep_for(100ms);
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(tour, error)) {
            if (entry.path().filename().string().ends_with("-LobbyScene.png")) {
                headlessShot = entry.path().string();
            }
        }
    }
    ASSERT_FALSE(headlessShot.empty()) << ReadFile(dir + "/headless.log");
    std::this_thread::sleep_for(200ms); // written whole
    headless.Signal(SIGINT);
    EXPECT_EQ(headless.WaitForExit(15s), 130) << Dump(headless.Lines());

    const XwdImage shown = XwdImage::Read(windowShot);
    const platformtest::PngImage drawn = platformtest::PngImage::Read(headlessShot);
    ASSERT_EQ(drawn.width, 540);
    ASSERT_EQ(shown.width, static_cast<int>(shotWidth));
    ASSERT_EQ(shown.height, static_cast<int>(shotHeight));
    ASSERT_EQ(shotScale, 1.0f) << "the window is expected at the layout's own size on this screen";
    int differing = 0;
    for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 540; ++x) {
            const platform::Color a = shown.pixels[static_cast<std::size_t>(
                (y + static_cast<int>(shotY)) * shown.width + x + static_cast<int>(shotX))];
            const platform::Color b = drawn.At(x, y);
            const int delta = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            differing += delta > 40 ? 1 : 0;
        }
    }
    std::printf("pixels differing between the window and the headless render: %d of %d\n", differing,
                540 * 960);
    // Edges of scaled pictures and glyphs may round a little differently on the two renderers.
    EXPECT_LT(differing, 540 * 960 / 100) << "window " << windowShot << " and headless " << headlessShot;
    if (HasFailure() || std::getenv("KORVADEL_KEEP_WINDOW_TEST") != nullptr) {
        std::filesystem::path keep = std::filesystem::temp_directory_path() / "korvadel-real-window-failure";
        std::filesystem::remove_all(keep);
        std::filesystem::copy(dir, keep, std::filesystem::copy_options::recursive);
        std::printf("kept for a look: %s\n", keep.c_str());
    }
}

} // namespace
