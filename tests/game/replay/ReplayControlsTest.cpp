// The replay's controls: the same pause, speeds and skip from the keyboard, a mouse click and a tap on
// the bar, each moving the engine's clock as it says; the bar keeps out of the recorded view until it
// is wanted.
#include "GameTestEngine.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Label.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/replay/ReplayBar.h"
#include "game/replay/ReplayRunner.h"
#include "game/replay/ReplaySession.h"
#include "game/scenes/GameAssets.h"
#include "game/scenes/ReplayOverlay.h"
#include "game/scenes/Ui.h"
#include "game/scenes/WidgetNames.h"
#include "platform/HeadlessBackend.h"

#include <fstream>
#include <functional>
#include <memory>

namespace Korvadel::Testing {
namespace {

using Replay::ReplayBar;
using Replay::ReplaySession;

// Drives a real session, runner and overlay on a headless engine, with no match behind them. Input
// is injected as events and takes effect in the next frame, so the helpers that send it run that
// frame themselves and a test can check the result at once.
class ReplayControlsTest : public GameTestEngine {
public:
    ReplayControlsTest() {
        backend = std::make_unique<platform::HeadlessBackend>(Step);
        StartEngine(backend.get()); // the engine goes in TearDown, before the backend
        record = settingsDir / "session.rec";
        // A record that is still playing: its only event lies far ahead.
        std::ofstream(record) << R"({"format":"korvadel-traffic","version":1})"
                              << "\n"
                              << R"({"t":1000.0,"socket":"matchmaking","dir":"in","event":"open"})"
                              << "\n";
        // The temporary stream above is destroyed at the end of its statement, so the file is
        // flushed and closed before the session gets its path.
        session = std::make_unique<ReplaySession>(record.string());
        engine::GameObject* run = engine::GameObject::Create("ReplayRun");
        runner = run->AddComponent<Replay::ReplayRunner>();
        // The runner and the assets hold plain pointers to the session. The fixture owns it, and
        // as a member it outlives the engine, which is gone after TearDown.
        runner->session = session.get();
        runner->roomReference = &assets.roomReference;
        assets.replay = session.get();
        assets.replayRunner = runner;
        BuildReplayOverlay(assets);
        // The component sits on the overlay's root, not on the visible strip: "Bar", which is
        // shown and hidden, and "Message" are both found beneath it.
        overlay = engine::FindObjectOfType<ReplayBar>()->gameObject();
        engine->RunFrame();
    }

    engine::GameObject* Widget(const char* name) const { return overlay->Find(std::string("Bar/") + name); }
    // Presses the centre of the widget as laid out now: a rect at x 100 with width 40 is hit at x
    // 120. Down and up are both queued before the one frame runs, so a whole click arrives within
    // it. A tap differs only in its touch flag and a pointer id other than the mouse's 0.
    void Press(const char* name, bool touch) {
        const engine::Rect rect = Widget(name)->WorldRect();
        platform::InputEvent event;
        event.kind = platform::InputEvent::Kind::PointerDown;
        event.position = {rect.x + rect.w / 2, rect.y + rect.h / 2};
        event.touch = touch;
        event.pointer = touch ? 7 : 0;
        engine::Input::Inject(event);
        event.kind = platform::InputEvent::Kind::PointerUp;
        engine::Input::Inject(event);
        engine->RunFrame();
    }
    // Sends a KeyDown with no KeyUp after it, so pressing Space twice counts on each KeyDown being
    // taken as a new press.
    void Key(int key) {
        platform::InputEvent event;
        event.kind = platform::InputEvent::Kind::KeyDown;
        event.key = key;
        engine::Input::Inject(event);
        engine->RunFrame();
    }
    // Seconds of frame time one frame lasts now.
    double FrameLength() {
        // Measured on the engine's scaled clock: 0 while paused, 4 * Step at 4x. Measuring uses up
        // a frame, so the replay moves on by it.
        const double before = engine::Time::time();
        engine->RunFrame();
        return engine::Time::time() - before;
    }

    std::unique_ptr<platform::HeadlessBackend> backend;
    GameAssets assets;
    std::filesystem::path record;
    std::unique_ptr<ReplaySession> session;
    Replay::ReplayRunner* runner = nullptr;
    engine::GameObject* overlay = nullptr;
};

TEST_F(ReplayControlsTest, KeysClicksAndTapsPauseSpeedUpAndSkip) {
    struct Case {
        const char* what;
        std::function<void(ReplayControlsTest&)> input;
        // The speed chosen, which a pause or a skip leaves alone: it stays 8 after the tap on
        // pause and 2 during the skip, while frameLength shows how fast the clock really runs.
        double speed;
        bool paused;
        bool skipping;
        double frameLength; // of the next frame
    };
    // The rows run in order on one session, each starting from the state the row before left, so
    // moving one changes what others expect. "A click on 1x plays again", for example, needs the
    // pause of the row above it.
    const std::vector<Case> cases = {
        {"Space pauses", [](auto& t) { t.Key(platform::KeySpace); }, 1, true, false, 0.0},
        {"Space again resumes", [](auto& t) { t.Key(platform::KeySpace); }, 1, false, false, Step},
        {"4 plays four times as fast", [](auto& t) { t.Key(platform::KeyDigit4); }, 4, false, false,
         4 * Step},
        {"a click on 2x", [](auto& t) { t.Press("Speed2x", false); }, 2, false, false, 2 * Step},
        {"a tap on 8x", [](auto& t) { t.Press("Speed8x", true); }, 8, false, false, 8 * Step},
        {"a tap on pause", [](auto& t) { t.Press(WidgetNames::ReplayPauseButton, true); }, 8, true, false,
         0.0},
        {"a click on 1x plays again", [](auto& t) { t.Press("Speed1x", false); }, 1, false, false, Step},
        {"8 then 2", [](auto& t) { t.Key(platform::KeyDigit8), t.Key(platform::KeyDigit2); }, 2, false, false,
         2 * Step},
        {"the right arrow skips", [](auto& t) { t.Key(platform::KeyRight); }, 2, false, true,
         ReplaySession::SkipSpeed * Step},
        {"a click on next turn skips too", [](auto& t) { t.Press(WidgetNames::ReplayNextTurnButton, false); },
         2, false, true, ReplaySession::SkipSpeed * Step},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.input(*this);
        EXPECT_EQ(session->Speed(), c.speed);
        EXPECT_EQ(session->Paused(), c.paused);
        EXPECT_EQ(session->Skipping(), c.skipping);
        EXPECT_NEAR(FrameLength(), c.frameLength, 1e-9);
        // The highlight is checked only while the replay runs at a chosen speed. The cast to int
        // matters for the name: 4.0 becomes "Speed4x", where the double itself would print as
        // 4.000000.
        if (!c.skipping && !c.paused) {
            const auto name = "Speed" + std::to_string(static_cast<int>(c.speed)) + "x";
            const platform::Color colour = Widget(name.c_str())->GetComponent<engine::Image>()->color;
            EXPECT_EQ(colour.r, Ui::AccentColour.r);
            EXPECT_EQ(colour.g, Ui::AccentColour.g);
            EXPECT_EQ(colour.b, Ui::AccentColour.b);
        }
    }
    // The last row leaves the skip running, and the record's only event, at 1000 seconds, is still
    // far off.
    EXPECT_EQ(Widget("Status")->GetComponent<engine::Label>()->text, "REPLAY · SKIPPING");
}

TEST_F(ReplayControlsTest, TheBarHidesUntilAPressAKeyOrAPauseCallsItBack) {
    engine::GameObject* bar = overlay->Find("Bar");
    EXPECT_TRUE(bar->activeSelf()) << "shown at the start";
    // The constructor has already run one frame, which counts towards the time the bar is shown.
    engine->RunFrames(ReplayBar::ShowFrames);
    EXPECT_FALSE(bar->activeSelf()) << "then out of the recorded view";

    // The bar is hidden now, so this press lands on none of its buttons and still has to bring it
    // back.
    engine::Input::InjectClick({270, 400}); // anywhere
    engine->RunFrame();
    EXPECT_TRUE(bar->activeSelf());
    engine->RunFrames(ReplayBar::ShowFrames + 1);
    EXPECT_FALSE(bar->activeSelf());

    Key(platform::KeySpace);
    // The same number of frames hid the bar after the click, so here only the pause can be keeping
    // it up.
    engine->RunFrames(ReplayBar::ShowFrames + 1);
    EXPECT_TRUE(bar->activeSelf()) << "it stays while paused";
    EXPECT_EQ(Widget("Status")->GetComponent<engine::Label>()->text, "REPLAY · PAUSED");
    EXPECT_FALSE(overlay->Find("Message")->activeSelf()) << "nothing to tell while the record lasts";
}

} // namespace
} // namespace Korvadel::Testing
