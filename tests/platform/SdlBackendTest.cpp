// The window backend on SDL's dummy video driver and dummy audio driver: letterboxed frames,
// screenshots at logical size, pointer mapping, and sound channels that stay apart.
#include "platform/SdlBackend.h"

#include "PngImage.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

using namespace platform;
using platformtest::PngImage;

namespace {

// Drives SdlBackend through its public calls and checks the outcome from saved screenshots,
// counters and polled events, so neither a display nor a sound card is needed. The driver
// variables are set before the first backend is built, because SDL reads them when it starts its
// subsystems. The tests build backends as locals, resize the window to choose a scale, then draw
// frames between BeginFrame and EndFrame or push raw SDL events and poll. SDL's event queue and
// the environment belong to the whole process, so tests drain the queue before counting events,
// and the one that changes a driver puts it back.
class SdlBackendTest : public testing::Test {
protected:
    // Runs once, before the suite's first test, and not again between tests. The final 1 replaces
    // a value inherited from the shell, which could otherwise select a real device.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override { dir = platformtest::MakeTempDir(); }
    // A backend is a local of the test body, so it is already destroyed when its files are removed
    // here.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string dir;
};

// Draws in logical units, 540 x 960, whatever the window size: a red band over the top 100 rows
// and yellow text inside the rectangle that the caller later searches for changed pixels.
void DrawMarkers(Backend& backend) {
    backend.BeginFrame({10, 10, 10, 255});
    backend.FillRect({0, 0, 540, 100}, {230, 20, 20, 255});
    TextStyle style;
    style.size = 48;
    style.color = {255, 255, 0, 255};
    backend.DrawText("Ready", style, {20, 500, 500, 100});
    backend.EndFrame();
}

TEST_F(SdlBackendTest, FramesAreLetterboxedAndScreenshotsKeepTheLogicalSize) {
    SdlBackend backend("test");
    EXPECT_FALSE(backend.IsHeadless());
    struct Size {
        int width, height;
        float scale, offsetX, offsetY;
    };
    // The scale is the smaller of width / 540 and height / 960, and the space left over is split
    // evenly. For 1080 x 960 that is min(2, 1) = 1 with (1080 - 540) / 2 = 270 on each side; for
    // 540 x 1360 it is 1 with (1360 - 960) / 2 = 200 above and below.
    for (Size size : {Size{1080, 960, 1.0f, 270.0f, 0.0f}, Size{1080, 1920, 2.0f, 0.0f, 0.0f},
                      Size{540, 1360, 1.0f, 0.0f, 200.0f}}) {
        backend.ResizeWindow(size.width, size.height);
        const Letterbox& box = backend.CurrentLetterbox();
        EXPECT_FLOAT_EQ(box.scale, size.scale);
        EXPECT_FLOAT_EQ(box.offsetX, size.offsetX);
        EXPECT_FLOAT_EQ(box.offsetY, size.offsetY);
        DrawMarkers(backend);
        std::string error, path = dir + "/shot.png";
        ASSERT_TRUE(backend.SaveScreenshot(path, error)) << error;
        PngImage image = PngImage::Read(path);
        // The sizes are asserted before any pixel is read: an image that could not be read is 0 x
        // 0 with no pixels, and At does not check its range.
        ASSERT_EQ(image.width, 540);
        ASSERT_EQ(image.height, 960);
        // The first two probes sit near opposite corners of the red band and the third just below
        // it. Bars left in the image, or a wrong scale, would move the band's edges away from
        // them.
        EXPECT_EQ(image.At(5, 5).r, 230) << size.width << "x" << size.height;
        EXPECT_EQ(image.At(535, 95).r, 230);
        EXPECT_EQ(image.At(5, 105).r, 10);
        // Glyph shapes depend on the font, so this asks only for a fair amount of ink: more than
        // 800 of the 50,000 pixels in the text's rectangle.
        EXPECT_GT(image.CountDiffering(20, 500, 500, 100, {10, 10, 10, 255}), 800);
    }
}

TEST_F(SdlBackendTest, SvgsAreRasterisedAgainWhenTheWindowOutgrowsThem) {
    SdlBackend backend("test");
    backend.ResizeWindow(540, 960);
    std::string path = dir + "/dot.svg";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadTexture opens it.
    std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                           "<circle cx='10' cy='10' r='8' fill='#fff'/></svg>";
    TextureId svg = backend.LoadTexture(path);
    ASSERT_NE(svg, 0) << backend.LastLoadError();
    EXPECT_EQ(backend.TexturePixelSize(svg).x, 40.0f);
    // The scale goes from 1 to 2, so the 40 x 20 picture needs 80 x 40 pixels to stay sharp. No
    // frame is drawn in between: the resize alone is enough to bring the new raster.
    backend.ResizeWindow(1080, 1920);
    EXPECT_EQ(backend.TexturePixelSize(svg).x, 80.0f);
    EXPECT_EQ(backend.TexturePixelSize(svg).y, 40.0f);
    EXPECT_EQ(backend.TextureSize(svg).x, 40.0f); // the image's own size does not change
    backend.ResizeWindow(540, 960);
    EXPECT_EQ(backend.TexturePixelSize(svg).x, 80.0f); // kept sharp, not redone on every resize
}

TEST_F(SdlBackendTest, PointerPositionsArriveInLogicalUnits) {
    SdlBackend backend("test");
    backend.ResizeWindow(1080, 960); // bars of 270 on each side
    std::vector<InputEvent> events;
    backend.PollEvents(events); // the resize's own window events
    events.clear();

    // Zeroing the event leaves its `which` at 0, an ordinary mouse, so the backend does not take
    // it for a touch.
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = SDL_BUTTON_LEFT;
    // Window pixels: less the bar of 270 and divided by the scale of 1, this is logical x 54.
    // There is no bar above, so y stays 96.
    mouse.button.x = 270 + 54;
    mouse.button.y = 96;
    SDL_PushEvent(&mouse);
    SDL_Event right = mouse;
    right.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&right);
    SDL_Event fromTouch = mouse;
    fromTouch.button.which = SDL_TOUCH_MOUSEID; // SDL's copy of a finger, which arrives on its own
    SDL_PushEvent(&fromTouch);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.touchId = 1;
    finger.tfinger.fingerId = 7;
    // SDL gives finger positions as fractions of the window, bars included: 0.5 * 1080 - 270 = 270
    // and 0.25 * 960 = 240 in logical units.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    SDL_PushEvent(&finger);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&key);
    SDL_Event other = key;
    other.key.keysym.sym = SDLK_a; // letters come as text input, not keys
    SDL_PushEvent(&other);

    backend.PollEvents(events);
    // Six events went in and three come out, in the order pushed: the left button, the finger and
    // Backspace. The right button, the mouse copy of the touch and the letter key are dropped.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
    EXPECT_FALSE(events[0].touch);
    EXPECT_FLOAT_EQ(events[0].position.x, 54.0f);
    EXPECT_FLOAT_EQ(events[0].position.y, 96.0f);
    EXPECT_TRUE(events[1].touch);
    EXPECT_EQ(events[1].pointer, 7);
    EXPECT_FLOAT_EQ(events[1].position.x, 270.0f);
    EXPECT_FLOAT_EQ(events[1].position.y, 240.0f);
    EXPECT_EQ(events[2].kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(events[2].key, KeyBackspace);
}

TEST_F(SdlBackendTest, ScreenSleepAndTextInputFollowTheSettings) {
    SdlBackend backend("test");
    backend.SetScreenSleepAllowed(false);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    backend.SetScreenSleepAllowed(true);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());

    EXPECT_FALSE(SDL_IsTextInputActive()); // off until a text field wants it
    backend.SetTextInputActive(true);
    EXPECT_TRUE(SDL_IsTextInputActive());
    std::vector<InputEvent> events;
    // Takes whatever switching text input on may have queued, so that the count below covers the
    // typed text alone.
    backend.PollEvents(events);
    events.clear();
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // SDL carries typed text as UTF-8 in a fixed array, where this letter takes two bytes; it must
    // arrive as one event with both.
    SDL_strlcpy(typed.text.text, "ñ", sizeof typed.text.text);
    SDL_PushEvent(&typed);
    backend.PollEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::TextInput);
    EXPECT_EQ(events[0].text, "ñ");
    backend.SetTextInputActive(false);
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// Polls until `done` holds; the timeout only guards against a hang.
template <typename Predicate>
bool Eventually(Predicate done) {
    // At most 2000 waits of 5 ms, about ten seconds. The condition is tried before the first wait,
    // so one that already holds costs no time.
    for (int i = 0; i < 2000 && !done(); ++i) {
        SDL_Delay(5);
    }
    // Asked once more, so a condition that comes true during the last wait still counts.
    return done();
}

TEST_F(SdlBackendTest, OverlappingSoundsGetTheirOwnChannelsAndStaleIdsStopNothing) {
    SdlBackend backend("test");
    ASSERT_FALSE(backend.AudioIsSilent());
    // The short file ends within the polling below, while three seconds leave the long one-shot
    // still playing when the last checks look at it.
    platformtest::WriteWav(dir + "/short.wav", 0.02);
    platformtest::WriteWav(dir + "/long.wav", 3.0);
    SoundId shortSound = backend.LoadSound(dir + "/short.wav");
    SoundId longSound = backend.LoadSound(dir + "/long.wav");
    ASSERT_NE(shortSound, 0) << backend.LastLoadError();
    ASSERT_NE(longSound, 0) << backend.LastLoadError();

    ChannelId first = backend.PlaySound(shortSound, false, 1.0f);
    ChannelId looping = backend.PlaySound(shortSound, true, 1.0f);
    // A negative id means that nothing was played, so the checks on playing channels would have no
    // meaning after it.
    ASSERT_GE(first, 0);
    ASSERT_GE(looping, 0);
    ASSERT_TRUE(Eventually([&] { return !backend.IsPlaying(first); }));
    EXPECT_TRUE(backend.IsPlaying(looping)); // the same sound, looped, outlives the one-shot
    backend.StopChannel(looping);
    EXPECT_FALSE(backend.IsPlaying(looping));

    // The finished effect's mixer channel is free again and is likely reused by the next sound.
    ChannelId music = backend.PlaySound(longSound, true, 0.5f);
    ChannelId effect = backend.PlaySound(longSound, false, 1.0f);
    ASSERT_GE(music, 0);
    ASSERT_GE(effect, 0);
    EXPECT_NE(music, first);
    EXPECT_NE(music, effect);
    // `first` has ended, and its mixer channel may now carry the music. A backend that took the id
    // for a bare mixer channel number would silence the music here.
    backend.StopChannel(first);
    EXPECT_TRUE(backend.IsPlaying(music));
    EXPECT_TRUE(backend.IsPlaying(effect));
    backend.StopChannel(music);
    EXPECT_FALSE(backend.IsPlaying(music));
    EXPECT_TRUE(backend.IsPlaying(effect));
}

TEST_F(SdlBackendTest, NoAudioDeviceFallsBackToSilence) {
    // The audio driver is chosen while the backend is constructed, so the bad name must be in
    // place before that, and stderr must be captured around it to catch the message.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    SdlBackend backend("test");
    std::string reported = testing::internal::GetCapturedStderr();
    // Restored at once, before any check, so that tests run later in this process get the dummy
    // driver again.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(backend.AudioIsSilent());
    EXPECT_NE(reported.find("sounds are silent"), std::string::npos) << reported;
    platformtest::WriteWav(dir + "/a.wav", 0.1);
    SoundId sound = backend.LoadSound(dir + "/a.wav");
    // Loading still gives a usable id in silence, so callers need no special path; only playing
    // answers -1.
    EXPECT_NE(sound, 0);
    EXPECT_EQ(backend.PlaySound(sound, false, 1.0f), -1);
}

} // namespace

// A still screen costs nothing: a frame the same as the one shown is neither rastered nor presented,
// and the screenshot still shows it; a changed frame, or a resized window, is drawn again.
// A frame that differs in a few places is drawn again only there, on the canvas that kept the one before,
// and comes out as a whole drawing of it does, in windows of any scale.
TEST_F(SdlBackendTest, AFrameDrawnAgainWhereItChangedEqualsTheWholeFrame) {
    const std::string sprite = dir + "/sprite.svg";
    std::ofstream(sprite) << "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                             "<rect width='20' height='20' fill='#3060f0'/><circle cx='10' cy='10' r='7' "
                             "fill='#f0f030' fill-opacity='0.6'/></svg>";
    // One scene with a parameter: from t = 0 to t = 1 the small sprite moves from x 40.3 to 48,
    // the text changes, the fill drops half a unit and one corner of the fan moves from 120 to
    // 135. Fractional positions put edges between pixels, and the translucent colours would show
    // any area blended twice or not cleared first.
    auto frame = [&](SdlBackend& to, TextureId texture, int t) {
        to.BeginFrame({10, 10, 10, 255});
        to.DrawTexture(texture, {0, 0, 1, 1}, {0, 0, 540, 960}, {255, 255, 255, 255});
        to.DrawTexture(texture, {0, 0, 1, 1}, {40.3f + 7.7f * static_cast<float>(t), 300.6f, 97, 61},
                       {255, 200, 200, 230});
        TextStyle style;
        style.align = TextAlign::Center;
        to.DrawText(t == 0 ? "Turn 1" : "Turn 22", style, {100, 600, 80, 30});
        to.FillRect({280, 90 + 0.5f * static_cast<float>(t), 200, 120}, {10, 200, 30, 160});
        const float end = 120 + 15 * static_cast<float>(t);
        const Vertex fan[] = {{{150, 700}, {0.5f, 0.5f}, {255, 255, 255, 210}},
                              {{30, 650}, {0, 0}, {255, 255, 255, 210}},
                              {{250, 655}, {1, 0}, {200, 255, 255, 210}},
                              {{end, 760}, {0.6f, 1}, {255, 255, 200, 210}}};
        // Two triangles share the edge from vertex 0 to vertex 2, and only the second one uses the
        // vertex that moves.
        const int indices[] = {0, 1, 2, 0, 2, 3};
        to.DrawGeometry(texture, fan, indices);
        to.EndFrame();
    };
    auto shot = [&](SdlBackend& of, const std::string& name) {
        std::string error, path = dir + "/" + name;
        EXPECT_TRUE(of.SaveScreenshot(path, error)) << error;
        return PngImage::Read(path).pixels;
    };
    // Scales 1, 531 / 540 = 0.983 and 2; the middle one puts the edges of whole logical units off
    // the pixel grid.
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{531, 944}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        SdlBackend changing("test"), fresh("test");
        changing.ResizeWindow(width, height);
        fresh.ResizeWindow(width, height);
        const TextureId a = changing.LoadTexture(sprite), b = fresh.LoadTexture(sprite);
        ASSERT_NE(a, 0) << changing.LastLoadError();
        frame(changing, a, 0);
        // Drawn over the canvas that holds frame 0, while `fresh` sees only frame 1 and must draw
        // all of it. The counters below prove that the two images really came from different
        // paths.
        frame(changing, a, 1);
        frame(fresh, b, 1);
        EXPECT_EQ(changing.FramesDrawnInPart(), 1u);
        EXPECT_EQ(fresh.FramesDrawnInPart(), 0u);
        const auto partial = shot(changing, "partial.png"), whole = shot(fresh, "whole.png");
        ASSERT_EQ(partial.size(), whole.size());
        int differing = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            const Color p = partial[i], w = whole[i];
            differing += (p.r != w.r || p.g != w.g || p.b != w.b) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

// A cap of one redraw in two seconds, so that no frame of the test comes after it: a frame changed in part
// waits, and nothing of it is lost; a screenshot, a touch and a resize draw at once.
TEST_F(SdlBackendTest, UnderTheRedrawCapAFrameChangedInPartWaitsAndNothingOfItIsLost) {
    SdlBackend backend("test");
    backend.ResizeWindow(540, 960);
    backend.SetRedrawCap(0.5);
    std::vector<InputEvent> events;
    backend.PollEvents(events); // the resize's own window events
    auto frame = [&](float x) {
        backend.BeginFrame({10, 10, 10, 255});
        backend.FillRect({x, 0, 10, 10}, {230, 20, 20, 255});
        backend.EndFrame();
    };
    // Saving the screenshot is itself part of the test, as it makes the backend draw a frame held
    // back. The probe at y 5 crosses the middle of the 10 x 10 square.
    auto redAt = [&](int x) {
        std::string error, path = dir + "/capped.png";
        EXPECT_TRUE(backend.SaveScreenshot(path, error)) << error;
        return PngImage::Read(path).At(x, 5).r == 230;
    };
    frame(0);
    EXPECT_EQ(backend.DrawnFrames(), 1u) << "the first frame is drawn whole, at once";
    frame(100);
    frame(100);
    EXPECT_EQ(backend.DrawnFrames(), 1u) << "the move waits, also in the still frame after it";
    EXPECT_TRUE(redAt(105)) << "the screenshot draws the frame held back";
    EXPECT_FALSE(redAt(5));
    // Two screenshots were taken but only the first had something to draw, so the count rose by
    // one.
    EXPECT_EQ(backend.DrawnFrames(), 2u);

    frame(200);
    EXPECT_EQ(backend.DrawnFrames(), 2u);
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEBUTTONDOWN;
    mouse.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&mouse);
    backend.PollEvents(events);
    // The square at 200 was still waiting when this frame came. The newer frame replaces it, so
    // the two together cost one redraw.
    frame(300);
    EXPECT_EQ(backend.DrawnFrames(), 3u) << "the frame after a touch is drawn at once";
    frame(400);
    EXPECT_EQ(backend.DrawnFrames(), 3u);
    backend.ResizeWindow(1080, 1920);
    // The same content as the frame held back, but the resize leaves nothing on the canvas to
    // reuse.
    frame(400);
    EXPECT_EQ(backend.DrawnFrames(), 4u) << "a whole redraw does not wait";
}

TEST_F(SdlBackendTest, OnlyAFrameThatDiffersFromTheOneShownIsDrawn) {
    SdlBackend backend("test");
    backend.ResizeWindow(540, 960);
    auto frame = [&](Color top) {
        backend.BeginFrame({10, 10, 10, 255});
        backend.FillRect({0, 0, 540, 100}, top);
        // The clip is part of what has to compare equal from one frame to the next, together with
        // the fill and the text.
        backend.PushClip({0, 100, 540, 100});
        backend.DrawText("still", TextStyle{}, {20, 100, 500, 100});
        backend.PopClip();
        backend.EndFrame();
    };
    frame({230, 20, 20, 255});
    frame({230, 20, 20, 255});
    frame({230, 20, 20, 255});
    // PresentedFrames counts the frames ended, also those found unchanged; DrawnFrames counts only
    // those rastered.
    EXPECT_EQ(backend.PresentedFrames(), 3u);
    EXPECT_EQ(backend.DrawnFrames(), 1u);
    std::string error, path = dir + "/still.png";
    ASSERT_TRUE(backend.SaveScreenshot(path, error)) << error;
    EXPECT_EQ(PngImage::Read(path).At(5, 5).r, 230);

    frame({20, 230, 20, 255});
    EXPECT_EQ(backend.DrawnFrames(), 2u);
    ASSERT_TRUE(backend.SaveScreenshot(path, error)) << error;
    EXPECT_EQ(PngImage::Read(path).At(5, 5).g, 230);

    backend.ResizeWindow(1080, 1920);
    frame({20, 230, 20, 255});
    EXPECT_EQ(backend.DrawnFrames(), 3u);

    // A text drawn where each of the two frames kept before held a fill of another colour: still the
    // same text frame after frame, drawn once.
    auto only = [&](const std::function<void()>& draw) {
        backend.BeginFrame({10, 10, 10, 255});
        draw();
        backend.EndFrame();
    };
    only([&] { backend.FillRect({0, 0, 10, 10}, {1, 2, 3, 255}); });
    only([&] { backend.FillRect({0, 0, 10, 10}, {4, 5, 6, 255}); });
    // Read after the two fills, so the check below depends only on what the text frames add: one
    // drawing for the first and none for the two repeats.
    const std::uint64_t drawn = backend.DrawnFrames();
    for (int i = 0; i < 3; ++i) {
        only([&] { backend.DrawText("still", TextStyle{}, {20, 100, 500, 100}); });
    }
    EXPECT_EQ(backend.DrawnFrames(), drawn + 1);
}
