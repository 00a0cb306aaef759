// Web views of both backends: a WebKitGTK page over a real window under Xvfb (started here, on a display
// number it picks itself) loading from a small HTTP server on a loopback port, a refused address, and the
// views that cannot show pages (headless, and a window with no X11 display) saying why.
#include "platform/WebView.h"

#include "../game/ChildProcess.h"
#include "platform/HeadlessBackend.h"
#include "platform/SdlBackend.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
using Korvadel::Testing::ChildProcess;

namespace {

// One X server for the whole test program: GTK joins the first display it is given for the rest of the
// process, so the server must outlive every test that uses it. It ends with the program.
class XvfbDisplay {
public:
    // The display name (":12"), or nothing with the reason in `why` when Xvfb cannot start here.
    static std::optional<std::string> Get(std::string& why) {
        static XvfbDisplay display;
        why = display._why;
        return display._name;
    }

private:
    XvfbDisplay() {
        try {
            // -displayfd: Xvfb takes the first free display number and writes it to our pipe once ready.
            _process = std::make_unique<ChildProcess>(std::vector<std::string>{
                "Xvfb", "-displayfd", "1", "-screen", "0", "720x1000x24", "-nolisten", "tcp"});
        } catch (const std::exception& e) {
            _why = std::string("Xvfb cannot start: ") + e.what();
            return;
        }
        auto line = _process->WaitForLine(
            [](const std::string& text) {
                return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            },
            std::chrono::seconds(20));
        if (!line) {
            std::string output;
            for (const auto& l : _process->Lines()) {
                output += l.text + "\n";
            }
            _why = "Xvfb did not start (is the xvfb package installed?):\n" + output;
            return;
        }
        _name = ":" + line->text;
    }

    std::unique_ptr<ChildProcess> _process;
    std::optional<std::string> _name;
    std::string _why;
};

// Serves one small HTML page for every GET on a loopback port it picked, until destroyed.
class PageServer {
public:
    PageServer() {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        int yes = 1;
        setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(_socket, 16) != 0) {
            throw std::runtime_error("cannot listen on a loopback port");
        }
        socklen_t length = sizeof address;
        getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    ~PageServer() {
        _stop = true;
        _thread.join();
        close(_socket);
    }

    int port = 0;
    std::atomic<int> requests{0};

private:
    void Serve() {
        while (!_stop) {
            pollfd waiting{_socket, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            int client = accept(_socket, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            std::string request;
            char buffer[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd readable{client, POLLIN, 0};
                if (poll(&readable, 1, 2000) <= 0) {
                    break;
                }
                ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(n));
            }
            ++requests;
            const std::string body = "<!doctype html><html><head><title>Feedback</title></head>"
                                     "<body><h1>How was your match?</h1></body></html>";
            const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                         "Content-Length: " +
                                         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            send(client, response.data(), response.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int _socket = -1;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// A loopback port that nothing listens on: bound, then let go.
int RefusingPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot bind a loopback port");
    }
    close(s);
    return ntohs(address.sin_port);
}

struct Recorded {
    std::vector<std::string> kinds; // "started", "loaded", "error", in order
    std::vector<std::string> urls;
    std::string reason;
    std::thread::id thread;
};

WebViewEvents Record(Recorded& recorded) {
    WebViewEvents events;
    auto note = [&recorded](const char* kind, const std::string& url) {
        recorded.kinds.emplace_back(kind);
        recorded.urls.push_back(url);
        recorded.thread = std::this_thread::get_id();
    };
    events.started = [note](const std::string& url) { note("started", url); };
    events.loaded = [note](const std::string& url) { note("loaded", url); };
    events.error = [note, &recorded](const std::string& url, const std::string& reason) {
        note("error", url);
        recorded.reason = reason;
    };
    return events;
}

// Runs frames (events, then a drawn frame) until `done` or a generous bound passes (a slow machine starts
// WebKit's page process slowly; this bounds a hang, it measures nothing).
template <class Done>
void RunFramesUntil(Backend& backend, Done done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<InputEvent> events;
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        events.clear();
        backend.PollEvents(events);
        backend.BeginFrame({30, 40, 60, 255});
        backend.EndFrame();
    }
}

// Runs a command to its end; its output, and false when it failed.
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

// Where a top-level X window is on the screen and how big: xdotool's "X=", "Y=", "WIDTH=", "HEIGHT=".
struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
    bool operator==(const Geometry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}
Geometry WindowGeometry(const std::string& window) {
    std::string out;
    Geometry g;
    if (!RunCommand("xdotool getwindowgeometry --shell " + window, out)) {
        return g;
    }
    auto number = [&](const std::string& key) {
        const std::size_t at = out.find("\n" + key + "=");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + key.size() + 2);
    };
    g = {number("X"), number("Y"), number("WIDTH"), number("HEIGHT")};
    return g;
}

bool WebKitIsMapped() {
    void* webkit = dlopen("libwebkit2gtk-4.1.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (webkit != nullptr) {
        dlclose(webkit);
    }
    return webkit != nullptr;
}

class WebKitViewTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        std::optional<std::string> display = XvfbDisplay::Get(why);
        if (!display) {
            GTEST_SKIP() << "no web view test without an X server: " << why;
        }
        setenv("DISPLAY", display->c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend = std::make_unique<SdlBackend>("web view test");
        backend->SetErrorHandler([this](const std::string& message) { problems.push_back(message); });
    }
    void TearDown() override { backend.reset(); }

    std::unique_ptr<SdlBackend> backend;
    std::vector<std::string> problems;
};

} // namespace

TEST_F(WebKitViewTest, ALocalPageReportsStartedThenLoadedOnTheMainThread) {
    PageServer server;
    const std::string url =
        "http://127.0.0.1:" + std::to_string(server.port) + "/to/kvd-feedback-2?source=prototype_v2_300919";
    Recorded recorded;
    // WebKit comes in with the first page, not with the window (the sanitizer build links it at start-up).
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_FALSE(WebKitIsMapped());
#endif
    std::unique_ptr<WebView> view = backend->CreateWebView(Record(recorded), {});
    EXPECT_TRUE(WebKitIsMapped());
    view->SetMargins(0, 60, 0, 0);
    view->SetVisible(true);
    view->LoadUrl(url);
    EXPECT_TRUE(recorded.kinds.empty()) << "nothing is reported from inside LoadUrl";
    RunFramesUntil(*backend, [&] { return recorded.kinds.size() >= 2; });

    ASSERT_EQ(recorded.kinds, (std::vector<std::string>{"started", "loaded"})) << recorded.reason;
    EXPECT_EQ(recorded.urls, (std::vector<std::string>{url, url}));
    EXPECT_EQ(recorded.thread, std::this_thread::get_id());
    EXPECT_GE(server.requests.load(), 1);
    EXPECT_TRUE(problems.empty()) << problems.front();

    // A destroyed view calls nothing back, even with a load of its own under way.
    view->LoadUrl(url);
    view.reset();
    RunFramesUntil(*backend, [n = 0]() mutable { return ++n > 30; });
    EXPECT_EQ(recorded.kinds.size(), 2u);
}

TEST_F(WebKitViewTest, ARefusedAddressReportsTheErrorOnceAndNoLoaded) {
    const std::string url = "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/to/form";
    Recorded recorded;
    std::unique_ptr<WebView> view = backend->CreateWebView(Record(recorded), {});
    view->SetVisible(true);
    view->LoadUrl(url);
    RunFramesUntil(*backend, [&] {
        return std::find(recorded.kinds.begin(), recorded.kinds.end(), "error") != recorded.kinds.end();
    });
    // WebKit then shows its own error page for the address; that load is not reported as ours.
    RunFramesUntil(*backend, [n = 0]() mutable { return ++n > 60; });

    EXPECT_EQ(recorded.kinds, (std::vector<std::string>{"started", "error"}));
    EXPECT_EQ(recorded.urls, (std::vector<std::string>{url, url}));
    EXPECT_NE(recorded.reason.find("refused"), std::string::npos) << recorded.reason;
}

TEST(UnavailableWebViewTest, WithNoDisplayEveryLoadEndsInAnErrorSayingWhyAtTheNextPoll) {
    HeadlessBackend backend;
    Recorded recorded;
    std::unique_ptr<WebView> view = backend.CreateWebView(Record(recorded), {});
    ASSERT_NE(view, nullptr);
    view->SetMargins(0, 90, 0, 0);
    view->SetVisible(true);
    view->LoadUrl("https://forms.korvadel.example/to/x?source=prototype_v2_300919");
    EXPECT_TRUE(recorded.kinds.empty());
    std::vector<InputEvent> events;
    backend.PollEvents(events);
    EXPECT_EQ(recorded.kinds, (std::vector<std::string>{"error"}));
    EXPECT_EQ(recorded.urls.front(), "https://forms.korvadel.example/to/x?source=prototype_v2_300919");
    EXPECT_NE(recorded.reason.find("no display"), std::string::npos) << recorded.reason;

    // An answer still waiting when its view goes is dropped.
    view->LoadUrl("https://forms.korvadel.example/to/y");
    view.reset();
    backend.PollEvents(events);
    EXPECT_EQ(recorded.kinds.size(), 1u);
}

TEST(UnavailableWebViewTest, AWindowWithoutX11SaysSoAndKeepsDrawing) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlBackend backend("web view test");
    std::vector<std::string> problems;
    backend.SetErrorHandler([&](const std::string& message) { problems.push_back(message); });
    Recorded recorded;
    std::unique_ptr<WebView> view = backend.CreateWebView(Record(recorded), {});
    view->LoadUrl("http://127.0.0.1:9/");
    RunFramesUntil(backend, [&] { return !recorded.kinds.empty(); });
    EXPECT_EQ(recorded.kinds, (std::vector<std::string>{"error"}));
    EXPECT_NE(recorded.reason.find("X11"), std::string::npos) << recorded.reason;
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("web pages cannot be shown"), std::string::npos) << problems[0];
    std::string error;
    EXPECT_TRUE(backend.SaveScreenshot("/dev/null", error)) << error;
}

TEST_F(WebKitViewTest, ThePageStaysBelowTheHeaderOverTheWindowAsItMovesAndResizes) {
    std::string out;
    if (!RunCommand("command -v xdotool", out)) {
        GTEST_SKIP() << "xdotool is missing (./run setup installs it)";
    }
    PageServer server;
    Recorded recorded;
    std::unique_ptr<WebView> view = backend->CreateWebView(Record(recorded), {});
    view->SetMargins(0, 120, 0, 0);
    view->SetVisible(true);
    view->LoadUrl("http://127.0.0.1:" + std::to_string(server.port) + "/");
    RunFramesUntil(*backend, [&] { return recorded.kinds.size() >= 2; });
    ASSERT_TRUE(RunCommand("xdotool search --sync --onlyvisible --name '^web view test$' | head -1", out))
        << out;
    const std::string game = out.substr(0, out.find('\n'));
    ASSERT_TRUE(RunCommand("xdotool search --sync --onlyvisible --name '^Korvadel$' | head -1", out)) << out;
    const std::string page = out.substr(0, out.find('\n'));
    ASSERT_FALSE(game.empty());
    ASSERT_FALSE(page.empty());

    // Where the page belongs: the game window's letterboxed 540 x 960 layout, less the header on top.
    const auto expected = [&] {
        const Geometry window = WindowGeometry(game);
        const float scale =
            std::min(static_cast<float>(window.width) / 540.0f, static_cast<float>(window.height) / 960.0f);
        const int left = window.x + static_cast<int>((static_cast<float>(window.width) - 540.0f * scale) / 2);
        const int top = window.y + static_cast<int>((static_cast<float>(window.height) - 960.0f * scale) / 2);
        return Geometry{left, top + static_cast<int>(std::lround(120 * scale)),
                        static_cast<int>(std::lround(540 * scale)),
                        static_cast<int>(std::lround(840 * scale))};
    };
    // The X server answers a move or resize at once; the page follows within a few frames.
    const auto settle = [&] {
        RunFramesUntil(*backend,
                       [&, n = 0]() mutable { return ++n > 20 && WindowGeometry(page) == expected(); });
    };
    struct Step {
        const char* what;
        std::string command; // xdotool's arguments
    };
    for (const Step& step : {Step{"where it opened", ""}, Step{"moved", "windowmove " + game + " 20 10"},
                             Step{"moved again", "windowmove " + game + " 150 30"},
                             Step{"resized wider than the layout", "windowsize " + game + " 700 960"},
                             Step{"resized smaller", "windowsize " + game + " 405 720"}}) {
        if (!step.command.empty()) {
            ASSERT_TRUE(RunCommand("xdotool " + step.command, out)) << out;
        }
        settle();
        EXPECT_EQ(WindowGeometry(page), expected())
            << step.what << " (window " << WindowGeometry(game) << ")";
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}
