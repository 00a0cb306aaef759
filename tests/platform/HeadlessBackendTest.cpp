// The headless backend: its fixed clock, queued input, off-screen drawing saved as PNG, and load errors.
#include "platform/HeadlessBackend.h"

#include "platform/SharedFont.h"

#include "PngImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace platform;
using platformtest::PngImage;

namespace {

// Drives a HeadlessBackend as a game would and checks what comes out. Drawing goes between
// BeginFrame and EndFrame, the finished frame is saved as a PNG, and that file is read back so
// that single pixels or counts of pixels can be compared. The fixture gives each test a new
// backend, a temporary directory and a list that collects reported errors; tests of the clock's
// step, fonts and threads build backends of their own. The tests of partial rastering and of
// skipped calls take a second backend's frame as the reference, which works only if both load the
// same images in the same order and so get the same texture ids.
const Color Background{20, 30, 60, 255};

// GoogleTest builds a new fixture for each test, so the clock, the texture ids, the text cache and
// the raster counts all start afresh. A test may therefore rely on its first loaded texture having
// id 1.
class HeadlessBackendTest : public testing::Test {
protected:
    void SetUp() override {
        dir = platformtest::MakeTempDir();
        // Errors are collected rather than failed on at once, because some tests provoke them on
        // purpose. Tests that expect none check that the list is empty at their end.
        backend.SetErrorHandler([this](const std::string& message) { errors.push_back(message); });
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const std::string& name) const { return dir + "/" + name; }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be loaded by the next line. Binary mode keeps bytes such as the \r\n in a PNG signature as
    // they are on every platform.
    void WriteFile(const std::string& name, const std::string& content) const {
        std::ofstream(Path(name), std::ios::binary) << content;
    }
    // Needs a finished, rastered frame. Each call overwrites shot.png, so a test that wants to
    // keep the picture must rename it first. EXPECT is used because the ASSERT macros return
    // without a value and cannot be used in a function that returns one.
    PngImage Shoot() {
        std::string error;
        EXPECT_TRUE(backend.SaveScreenshot(Path("shot.png"), error)) << error;
        return PngImage::Read(Path("shot.png"));
    }

    // The frame `backend` holds, rastered in part after the frames before it, against the same frame
    // drawn by a fresh backend, rastered whole: the same pixels. `images` are loaded in the same order
    // as `backend` loaded them, so that they get the same ids.
    void ExpectSameAsAWholeRaster(const std::vector<std::string>& images,
                                  const std::function<void(HeadlessBackend&)>& draw) {
        // Taken before the reference is drawn, from the frame that `backend` finished last; the
        // caller must have drawn that same frame with `draw`.
        const PngImage partial = Shoot();
        HeadlessBackend fresh(0.25);
        // Ids are expected to count up from 1 in load order. If one differed, `draw` would use the
        // wrong image and the comparison would mean nothing. A failed ASSERT here leaves only this
        // helper, not the test that called it.
        for (TextureId id = 1; const std::string& image : images) {
            ASSERT_EQ(fresh.LoadTexture(image), id++) << fresh.LastLoadError();
        }
        draw(fresh);
        std::string error;
        ASSERT_TRUE(fresh.SaveScreenshot(Path("whole.png"), error)) << error;
        const PngImage whole = PngImage::Read(Path("whole.png"));
        // Must stop the helper on a mismatch, since the loop indexes both vectors with the same
        // `i`.
        ASSERT_EQ(partial.pixels.size(), whole.pixels.size());
        int differing = 0;
        for (std::size_t i = 0; i < whole.pixels.size(); ++i) {
            const Color a = partial.pixels[i], b = whole.pixels[i];
            // Alpha is left out of the comparison; only the visible colour has to match.
            differing += (a.r != b.r || a.g != b.g || a.b != b.b) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
        // Proves that the reference itself came from one whole raster and not from the partial
        // path under test.
        EXPECT_EQ(fresh.rasterCounts().whole, 1u);
    }

    std::string dir;
    // A quarter of a second is exact in binary, so multiples of it stay exact: 400 steps give
    // 100.0.
    HeadlessBackend backend{0.25};
    std::vector<std::string> errors;
};

TEST_F(HeadlessBackendTest, ClockAdvancesOneFixedStepPerEndFrameOnly) {
    EXPECT_TRUE(backend.IsHeadless());
    EXPECT_DOUBLE_EQ(backend.Now(), 0.0);
    backend.BeginFrame(Background);
    EXPECT_DOUBLE_EQ(backend.Now(), 0.0); // drawing does not move time
    backend.EndFrame();
    EXPECT_DOUBLE_EQ(backend.Now(), 0.25);
    // One frame has ended already, so 399 more make 400, and 400 * 0.25 is the 100.0 expected
    // below. EndFrame moves the clock here even without a BeginFrame before it.
    for (int i = 0; i < 399; ++i) {
        backend.EndFrame();
    }
    // Multiplied, not summed: no drift after many frames.
    EXPECT_DOUBLE_EQ(backend.Now(), 100.0);
    EXPECT_EQ(backend.FrameCount(), 400u);
}

// NaN and infinity are in the list because a plain `step <= 0` test would let both through: any
// ordered comparison with NaN is false, and infinity is greater than zero.
TEST(HeadlessBackendClock, RejectsAStepThatIsNotPositive) {
    for (double step :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(HeadlessBackend{step}, std::invalid_argument) << step;
    }
}

TEST_F(HeadlessBackendTest, QueuedEventsArriveOnceInOrder) {
    InputEvent down;
    down.kind = InputEvent::Kind::PointerDown;
    down.position = {100, 200};
    InputEvent text;
    text.kind = InputEvent::Kind::TextInput;
    text.text = "é!";
    backend.QueueEvent(down);
    backend.QueueEvent(text);
    std::vector<InputEvent> events;
    backend.PollEvents(events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
    EXPECT_FLOAT_EQ(events[0].position.y, 200.0f);
    EXPECT_EQ(events[1].text, "é!");
    // Emptied first, so that anything found after the second poll must have come from the queue.
    // The first poll has to have drained it.
    events.clear();
    backend.PollEvents(events);
    EXPECT_TRUE(events.empty());
}

// The sample points lie well inside their areas: the rectangle spans 40 to 140 across and 40 to 90
// down, so (90, 65) is its centre, away from any edge, and (5, 950) is touched by no draw call.
TEST_F(HeadlessBackendTest, ScreenshotShowsTheDrawnFrameWithText) {
    backend.BeginFrame(Background);
    backend.FillRect({40, 40, 100, 50}, {220, 40, 40, 255});
    TextStyle style;
    style.size = 40;
    style.bold = true;
    style.color = {255, 255, 255, 255};
    style.align = TextAlign::Center;
    backend.DrawText("Korvadel", style, {0, 400, 540, 80});
    backend.EndFrame();

    PngImage image = Shoot();
    ASSERT_EQ(image.width, 540);
    ASSERT_EQ(image.height, 960);
    Color corner = image.At(5, 950);
    EXPECT_EQ(corner.r, Background.r);
    EXPECT_EQ(corner.b, Background.b);
    Color rect = image.At(90, 65);
    EXPECT_EQ(rect.r, 220);
    EXPECT_EQ(rect.g, 40);
    // Glyphs cover a good part of the text line, and nothing spills far above or below it.
    int inked = image.CountDiffering(0, 400, 540, 80, Background);
    // The text box holds 540 * 80 = 43200 pixels, so 1500 is about 3.5 percent of it: enough to
    // show that glyphs were drawn, yet loose enough not to depend on the exact shapes of the font.
    EXPECT_GT(inked, 1500);
    // Looks at rows 300 to 389, which end ten rows above the text box.
    EXPECT_EQ(image.CountDiffering(0, 300, 540, 90, Background), 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(HeadlessBackendTest, NestedClipsIntersectAndADisjointPairDrawsNothing) {
    backend.BeginFrame(Background);
    backend.PushClip({0, 0, 100, 100});
    // The outer clip spans 0 to 100 and this one 50 to 150, so what remains is 50 to 100 on both
    // axes: the 50 * 50 white pixels counted at the end.
    backend.PushClip({50, 50, 100, 100});
    backend.FillRect({0, 0, 540, 960}, {255, 255, 255, 255});
    // Popping brings back the outer clip, not an unclipped frame, so the next push is again
    // intersected with 0 to 100.
    backend.PopClip();
    backend.PushClip({300, 300, 50, 50}); // no overlap with the outer clip: SDL would read empty as "none"
    backend.FillRect({0, 0, 540, 960}, {0, 255, 0, 255});
    backend.PopClip();
    backend.PopClip();
    backend.EndFrame();

    PngImage image = Shoot();
    // Counting over the whole frame also catches the green fill: had the empty intersection been
    // taken as no clip, it would have covered all 540 * 960 pixels.
    EXPECT_EQ(image.CountDiffering(0, 0, 540, 960, Background), 50 * 50);
    EXPECT_EQ(image.At(75, 75).r, 255);
    EXPECT_EQ(image.CountDiffering(300, 300, 50, 50, Background), 0);
}

// Each refusal must give its own reason, so that a caller can tell a frame that was never drawn
// from one still open and from a path that cannot be written.
TEST_F(HeadlessBackendTest, ScreenshotRefusedBeforeAFrameDuringOneAndToAnUnwritablePath) {
    std::string error;
    EXPECT_FALSE(backend.SaveScreenshot(Path("a.png"), error));
    EXPECT_NE(error.find("no frame"), std::string::npos);
    backend.BeginFrame(Background);
    EXPECT_FALSE(backend.SaveScreenshot(Path("a.png"), error));
    EXPECT_NE(error.find("being drawn"), std::string::npos);
    backend.EndFrame();
    EXPECT_FALSE(backend.SaveScreenshot(Path("missing/dir/a.png"), error));
    EXPECT_NE(error.find("missing/dir/a.png"), std::string::npos);
    // The two refused attempts at this path must not leave a file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(Path("a.png")));
}

TEST_F(HeadlessBackendTest, SameLabelEveryFrameRendersOnceAndUnusedTextsAreReleased) {
    TextStyle style;
    for (int frame = 0; frame < 100; ++frame) {
        backend.BeginFrame(Background);
        backend.DrawText("Score: 10", style, {0, 0, 540, 40});
        backend.EndFrame();
    }
    // All 100 frames ask for the same text in the same style, so they must share one cache entry.
    EXPECT_EQ(backend.CachedTextCount(), 1u);
    for (int frame = 0; frame < 400; ++frame) {
        backend.BeginFrame(Background);
        // Every frame has a text of its own, 400 in all. A cache that never dropped anything would
        // hold at least 400 entries, so a count below that shows that old ones are released.
        backend.DrawText("Time " + std::to_string(frame), style, {0, 0, 540, 40});
        backend.EndFrame();
    }
    // A ticking label must not keep every old value alive.
    EXPECT_LT(backend.CachedTextCount(), 400u);

    // Nor when nothing is rastered: a wrapped text is measured by rendering it, and cached.
    backend.SetRasterEnabled(false);
    style.wrap = true;
    for (int frame = 0; frame < 1500; ++frame) {
        backend.BeginFrame(Background);
        // Nothing is drawn in these frames; the entries come from measuring alone. Releasing must
        // therefore not depend on a frame being rastered.
        backend.MeasureText("Paid " + std::to_string(frame) + " for the lot", style, 200);
        backend.EndFrame();
    }
    EXPECT_LT(backend.CachedTextCount(), 400u);
}

TEST_F(HeadlessBackendTest, MeasuresTextWrappedAndEmpty) {
    TextStyle style;
    style.size = 24;
    Vec2 one = backend.MeasureText("a fairly long line of words", style);
    EXPECT_GT(one.x, 150.0f);
    EXPECT_GT(one.y, 20.0f);
    Vec2 wrapped = backend.MeasureText("a fairly long line of words", style, 120.0f);
    EXPECT_LE(wrapped.x, 120.0f);
    // Unwrapped, the text is more than 150 wide, so a limit of 120 must break it. More than 2.5
    // line heights means at least three lines, as words are moved down whole.
    EXPECT_GT(wrapped.y, one.y * 2.5f);
    Vec2 lines = backend.MeasureText("one\ntwo", style);
    EXPECT_GT(lines.y, one.y * 1.5f);
    Vec2 empty = backend.MeasureText("", style);
    EXPECT_EQ(empty.x, 0.0f);
    EXPECT_FLOAT_EQ(empty.y, one.y); // an empty label still takes a line
    // Checked before the bad input below, so errors reported for that input do not count against
    // this test.
    EXPECT_TRUE(errors.empty());

    // Text from the network or a player: broken UTF-8, absurd sizes, a line wider than any texture.
    backend.BeginFrame(Background);
    // No result is checked in this part; the test passes if the calls return. The bytes FF and FE
    // never occur in UTF-8, and C3 opens a two-byte character whose second byte is absent. NaN is
    // listed because clamping by comparison can let it through.
    for (float size : {24.0f, 0.0f, -5.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        style.size = size;
        backend.MeasureText("\xff\xfe broken \xc3", style);
        backend.DrawText("\xff\xfe broken \xc3", style, {0, 0, 540, 100});
    }
    style.size = 24;
    backend.DrawText(std::string(20000, 'W'), style, {0, 0, 540, 100});
    backend.EndFrame();
}

TEST(HeadlessBackendFonts, MissingFontIsReportedAndTextIsSkipped) {
    std::vector<std::string> errors;
    FontFiles fonts{"/nonexistent/Regular.ttf", "/nonexistent/Bold.ttf"};
    // Reported during construction, before any handler is set: those go to stderr.
    testing::internal::CaptureStderr();
    // The capture has to be running before this line, as the constructor itself tries to open the
    // fonts. After the failure the backend must remain usable: frames still begin and end, and
    // text measures as zero wide.
    HeadlessBackend backend(1.0 / 60.0, fonts);
    std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_NE(stderrText.find("/nonexistent/Regular.ttf"), std::string::npos);
    backend.BeginFrame(Background);
    backend.DrawText("hello", TextStyle{}, {0, 0, 100, 100});
    backend.EndFrame();
    EXPECT_EQ(backend.MeasureText("hello", TextStyle{}).x, 0.0f);
}

TEST(HeadlessBackendFonts, BackendsShareAFaceWhileAnyOfThemStillUsesIt) {
    // The count covers the whole process, not one backend, so faces held elsewhere may already be
    // in it. Every check below is relative to this start.
    const std::size_t before = SharedFont::OpenCount();
    TextStyle regular, bold;
    regular.size = 23;
    bold.size = 23;
    bold.bold = true;
    auto first = std::make_unique<HeadlessBackend>(0.1);
    first->MeasureText("price", regular);
    first->MeasureText("price", bold);
    // Regular and bold at size 23 are two faces: a face belongs to one weight at one size.
    EXPECT_EQ(SharedFont::OpenCount(), before + 2);

    HeadlessBackend second(0.1);
    second.MeasureText("another price", regular);
    second.MeasureText("another price", bold);
    EXPECT_EQ(SharedFont::OpenCount(), before + 2) << "the second backend opened faces of its own";
    TextStyle large = regular;
    large.size = 31;
    // A third size-and-weight pair, used by the second backend only and just this once. It is the
    // one that has to go after the idle frames below.
    second.MeasureText("popped", large);
    EXPECT_EQ(SharedFont::OpenCount(), before + 3);

    // The second backend still uses both faces at size 23, so destroying the first may not close
    // them; the count stays at three above the start.
    first.reset();
    EXPECT_EQ(SharedFont::OpenCount(), before + 3) << "a face in use went with the first backend";
    // The size only used once is let go once unused for a while; the others stay in use.
    for (int frame = 0; frame < 400; ++frame) {
        second.BeginFrame(Background);
        second.MeasureText("another price", regular);
        second.MeasureText("another price", bold);
        second.EndFrame();
    }
    EXPECT_EQ(SharedFont::OpenCount(), before + 2);
}

// Each thread's backend draws with the faces the others use at the same time, on sizes opened and
// released as they go, as the clients of a load run do: every frame comes out as one backend alone
// draws it.
TEST(HeadlessBackendFonts, BackendsOnSeveralThreadsDrawTextAsOneAloneDoes) {
    const std::string dir = platformtest::MakeTempDir();
    // The picture depends on the frame number alone, so any backend on any thread must produce the
    // same pixels for the same number. Adding state here that outlives a call would break the
    // comparison.
    auto draw = [](HeadlessBackend& backend, int frame) {
        backend.BeginFrame(Background);
        TextStyle style;
        style.color = {255, 255, 255, 255};
        for (int line = 0; line < 8; ++line) {
            style.size = static_cast<float>(14 + (frame + line * 5) % 40);
            style.bold = line % 2 == 1;
            style.wrap = line % 3 == 0;
            style.align = static_cast<TextAlign>(line % 3);
            // The number differs for every line of every frame (frame 12 has lots 96 to 103), so
            // no rendered text can be reused from an earlier frame.
            const std::string text = "Lot " + std::to_string(frame * 8 + line) + " sold to the highest bid";
            backend.MeasureText(text, style, style.wrap ? 200.0f : 0.0f);
            backend.DrawText(text, style, {10, 10 + 110.0f * static_cast<float>(line), 300, 100});
        }
        backend.EndFrame();
    };
    // All threads write into the same directory, so the caller must pass a name no other thread
    // uses; hence the thread number in it.
    auto shoot = [&dir](HeadlessBackend& backend, const std::string& name) {
        std::string error;
        EXPECT_TRUE(backend.SaveScreenshot(dir + "/" + name, error)) << error;
        return PngImage::Read(dir + "/" + name).pixels;
    };
    constexpr int Frames = 60;
    std::vector<std::vector<Color>> alone;
    {
        HeadlessBackend backend(0.1);
        // Takes frames 0, 12, 24, 36 and 48 as references, before any thread starts, while no
        // other backend of this test is alive.
        for (int frame = 0; frame < Frames; frame += 12) {
            draw(backend, frame);
            alone.push_back(shoot(backend, "alone-" + std::to_string(frame) + ".png"));
        }
    }
    constexpr int Threads = 4;
    // Each thread writes only its own element and the vector is never resized while they run, so
    // no lock is needed.
    std::vector<int> differing(Threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // `t` is captured by value because the loop changes it while threads are starting. The
        // rest is captured by reference and outlives the threads, which are joined before the
        // function ends.
        threads.emplace_back([&, t] {
            auto backend = std::make_unique<HeadlessBackend>(0.1);
            for (int frame = 0; frame < Frames; ++frame) {
                draw(*backend, frame);
                if (frame % 12 != 0) {
                    continue;
                }
                const std::vector<Color> pixels =
                    shoot(*backend, std::to_string(t) + "-" + std::to_string(frame) + ".png");
                // The references were stored every twelfth frame, so frame 36 is compared with
                // alone[3].
                const std::vector<Color>& expected = alone[static_cast<std::size_t>(frame / 12)];
                // The form with both end iterators also returns false when the lengths differ,
                // instead of reading past the shorter vector.
                if (!std::equal(pixels.begin(), pixels.end(), expected.begin(), expected.end(),
                                [](Color x, Color y) {
                                    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
                                })) {
                    ++differing[static_cast<std::size_t>(t)];
                }
            }
            // The backend must be destroyed before the thread's SDL state is released. That is why
            // it sits in a unique_ptr: a local object would live until after the call below.
            backend.reset();
            ReleaseThreadResources(); // SDL's per-thread state, before the thread ends
        });
    }
    // Joining also makes the threads' writes to `differing` visible here, so the counts may be
    // read only after this loop.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < Threads; ++t) {
        EXPECT_EQ(differing[static_cast<std::size_t>(t)], 0) << "thread " << t;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(HeadlessBackendTest, BrokenImagesGiveAReasonNotACrash) {
    WriteFile("corrupt.png", "\x89PNG\r\n\x1a\n this is not image data");
    WriteFile("notes.txt", "plain words");
    std::filesystem::create_directory(Path("folder.png"));
    // Four ways to fail: no such file, a PNG signature followed by rubbish, a file that is no
    // image, and a directory with an image's name. Each gives id 0 and a reason that names the
    // file.
    for (std::string name : {"missing.png", "corrupt.png", "notes.txt", "folder.png"}) {
        EXPECT_EQ(backend.LoadTexture(Path(name)), 0) << name;
        EXPECT_NE(backend.LastLoadError().find(name), std::string::npos) << backend.LastLoadError();
    }
    Vec2 none = backend.TextureSize(12345);
    EXPECT_EQ(none.x, 0.0f);
    backend.BeginFrame(Background);
    backend.DrawTexture(12345, {0, 0, 1, 1}, {0, 0, 10, 10}, {});
    Vertex triangle[3] = {{{0, 0}, {}, {}}, {{10, 0}, {}, {}}, {{0, 10}, {}, {}}};
    // Three vertices allow the indices 0 to 2, so 7 points past the array and must be reported,
    // not read.
    int outOfRange[3] = {0, 1, 7};
    backend.DrawGeometry(0, triangle, outOfRange);
    backend.EndFrame();
    // The four failed loads are not among these: they are told through LastLoadError, not through
    // the error handler.
    EXPECT_EQ(errors.size(), 2u); // the unknown id and the bad index, once each
}

TEST_F(HeadlessBackendTest, LoadsPngAndSvgOnceAndDrawsThemTinted) {
    WriteFile("box.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32'>"
                         "<rect width='64' height='32' fill='#ffffff'/></svg>");
    TextureId svg = backend.LoadTexture(Path("box.svg"));
    ASSERT_NE(svg, 0) << backend.LastLoadError();
    // A second load of the same path gives the id already handed out, not a second texture.
    EXPECT_EQ(backend.LoadTexture(Path("box.svg")), svg);
    Vec2 size = backend.TextureSize(svg);
    EXPECT_EQ(size.x, 64.0f);
    EXPECT_EQ(size.y, 32.0f);

    // A frame saved as PNG is itself a PNG to load.
    backend.BeginFrame({0, 200, 0, 255});
    backend.EndFrame();
    Shoot();
    TextureId png = backend.LoadTexture(Path("shot.png"));
    ASSERT_NE(png, 0) << backend.LastLoadError();
    EXPECT_EQ(backend.TextureSize(png).y, 960.0f);

    backend.BeginFrame(Background);
    // The tint multiplies the image's colours: white times (0, 0, 255) gives pure blue. The 64 x
    // 32 image is stretched to cover 10 to 138 across and 10 to 74 down, so (70, 40) is well
    // inside.
    backend.DrawTexture(svg, {0, 0, 1, 1}, {10, 10, 128, 64}, {0, 0, 255, 255});
    // The source rectangle is in fractions of the image, not pixels: this draws the upper left
    // quarter of the saved frame into a 50 x 50 square whose centre is (225, 35).
    backend.DrawTexture(png, {0, 0, 0.5f, 0.5f}, {200, 10, 50, 50}, {255, 255, 255, 255});
    backend.EndFrame();
    PngImage image = Shoot();
    Color tinted = image.At(70, 40);
    EXPECT_EQ(tinted.r, 0);
    EXPECT_EQ(tinted.b, 255);
    EXPECT_EQ(image.At(225, 35).g, 200);
}

TEST_F(HeadlessBackendTest, SoundsAreCheckedThenRecordedInsteadOfHeard) {
    platformtest::WriteWav(Path("beep.wav"), 0.1);
    WriteFile("fake.wav", "not a sound at all");
    SoundId beep = backend.LoadSound(Path("beep.wav"));
    EXPECT_NE(beep, 0);
    EXPECT_EQ(backend.LoadSound(Path("fake.wav")), 0);
    EXPECT_NE(backend.LastLoadError().find("fake.wav"), std::string::npos);
    EXPECT_EQ(backend.LoadSound(Path("none.ogg")), 0);
    // Neither id 0, which a failed load returns, nor an id never handed out starts a channel.
    // Nothing is recorded for them either, as the count of four events below shows.
    EXPECT_EQ(backend.PlaySound(0, false, 1.0f), -1);
    EXPECT_EQ(backend.PlaySound(99, false, 1.0f), -1);

    std::vector<std::string> lines;
    backend.soundRecord().SetObserver([&](const SoundEvent& event) { lines.push_back(event.ToLine()); });
    ChannelId music = backend.PlaySound(beep, true, 0.5f);
    // The step puts the second sound at 0.25, so that the recorded times can be told apart.
    backend.EndFrame(); // the clock moves on one step
    ChannelId effect = backend.PlaySound(beep, false, 2.0f);
    EXPECT_NE(music, effect);
    EXPECT_GT(music, 0);
    backend.SetChannelVolume(music, 0.0f);
    backend.StopChannel(effect);
    backend.StopChannel(effect); // stopped already: not recorded again
    backend.StopChannel(-1);
    backend.SetChannelVolume(42, 0.5f); // never started

    const auto& events = backend.soundRecord().Events();
    // Two plays, one volume change and one stop. The second stop, the stop of channel -1 and the
    // volume for a channel never started leave no trace.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, SoundEvent::Kind::Play);
    EXPECT_EQ(events[0].file, Path("beep.wav"));
    EXPECT_TRUE(events[0].loop);
    EXPECT_FLOAT_EQ(events[0].volume, 0.5f);
    EXPECT_DOUBLE_EQ(events[0].time, 0.0);
    EXPECT_DOUBLE_EQ(events[1].time, backend.FixedStep());
    EXPECT_FALSE(events[1].loop);
    EXPECT_FLOAT_EQ(events[1].volume, 1.0f); // clamped
    EXPECT_EQ(events[2].kind, SoundEvent::Kind::Volume);
    EXPECT_EQ(events[2].channel, music);
    EXPECT_FLOAT_EQ(events[2].volume, 0.0f);
    EXPECT_EQ(events[3].kind, SoundEvent::Kind::Stop);
    EXPECT_EQ(events[3].channel, effect);
    ASSERT_EQ(lines.size(), 4u);
    // The observer's line gives the time and the volume with three decimals and the loop flag as 0
    // or 1.
    EXPECT_EQ(lines[0],
              "0.000 play channel=" + std::to_string(music) + " volume=0.500 loop=1 " + Path("beep.wav"));
}

} // namespace

// With rastering off nothing is drawn and no screenshot can be taken of such a frame; images loaded
// meanwhile are measured at once and get their pixels at their first drawn frame.
TEST_F(HeadlessBackendTest, FramesWithRasteringOffDrawNothingAndImagesWaitForTheirFirstDraw) {
    WriteFile("box.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32'>"
                         "<rect width='64' height='32' fill='#ffffff'/></svg>");
    backend.SetRasterEnabled(false);
    TextureId svg = backend.LoadTexture(Path("box.svg"));
    ASSERT_NE(svg, 0) << backend.LastLoadError();
    // The size must be known although the pixels are not there yet, since layout may need it while
    // rastering is off.
    EXPECT_EQ(backend.TextureSize(svg).x, 64.0f);
    EXPECT_EQ(backend.LoadTexture(Path("missing.svg")), 0); // still checked at load
    backend.BeginFrame({0, 200, 0, 255});
    backend.DrawTexture(svg, {0, 0, 1, 1}, {10, 10, 128, 64}, {0, 0, 255, 255});
    backend.EndFrame();
    EXPECT_DOUBLE_EQ(backend.Now(), 0.25); // the clock goes on
    std::string error;
    // The frame has ended, so the refusal comes from its not being rastered; the reason must say
    // so, and differ from those for no frame or an open one.
    EXPECT_FALSE(backend.SaveScreenshot(Path("shot.png"), error));
    EXPECT_NE(error.find("not rastered"), std::string::npos) << error;

    backend.SetRasterEnabled(true);
    backend.BeginFrame(Background);
    // The same draw call as in the frame that was not rastered. It must give the image its pixels
    // now, and not count as unchanged because the calls are alike.
    backend.DrawTexture(svg, {0, 0, 1, 1}, {10, 10, 128, 64}, {0, 0, 255, 255});
    backend.EndFrame();
    PngImage image = Shoot();
    EXPECT_EQ(image.At(70, 40).b, 255);
    EXPECT_EQ(image.At(70, 40).r, 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Frame after frame the surface is rastered again only where the draw calls changed (in part, or not
// at all); every frame must still come out pixel for pixel as a whole raster of it does, with scaled
// sprites, text, clips, triangles and draw calls that come and go.
TEST_F(HeadlessBackendTest, FramesRasteredOnlyWhereTheyChangedEqualWholeRasters) {
    // A picture with detail in every pixel, so that a sprite sampled from another start would show.
    backend.BeginFrame(Background);
    for (int i = 0; i < 54; ++i) {
        backend.FillRect({static_cast<float>(i * 10), 0, 5, 960},
                         {static_cast<std::uint8_t>(i * 4), 90, static_cast<std::uint8_t>(250 - i * 4), 255});
        backend.FillRect({0, static_cast<float>(i * 18), 540, 7}, {240, 240, 240, 120});
    }
    backend.EndFrame();
    Shoot();
    const std::string picture = Path("picture.png");
    // Later screenshots overwrite shot.png, and each fresh backend loads the picture from disk
    // again, so it needs a name of its own.
    std::filesystem::rename(Path("shot.png"), picture);

    // Everything that changes is worked out from `t`, so a fresh backend can draw any step
    // directly without the steps before it.
    auto draw = [&](HeadlessBackend& to, TextureId sprite, int t) {
        to.BeginFrame(Background);
        to.DrawTexture(sprite, {0, 0, 0.37f, 0.41f}, {0, 0, 540, 960}, {255, 255, 255, 255}); // scaled up
        // Moves by 7.7 pixels a step, so the sprite keeps landing on different fractions of a
        // pixel. If a partial raster started sampling elsewhere than a whole one, the detailed
        // picture would show it.
        to.DrawTexture(sprite, {0.1f, 0.2f, 0.3f, 0.1f},
                       {40.3f + 7.7f * static_cast<float>(t), 300.6f, 97, 61}, {255, 200, 200, 230});
        TextStyle style;
        style.align = TextAlign::Center;
        to.DrawText(t < 2 ? "Turn 1" : "Turn 22", style, {100, 600, 80, 30});
        to.PushClip({300, 100, 120, 80});
        // The fill moves down a row on odd steps but spans the clip either way, so this draw call
        // changes while the pixels inside the clip should not.
        to.FillRect({280, 90 + static_cast<float>(t % 2), 200, 120}, {10, 200, 30, 160});
        to.PopClip();
        const float x = 60 + 3.3f * static_cast<float>(t);
        const Vertex corners[] = {{{x, 800}, {0, 0}, {250, 20, 20, 255}},
                                  {{x + 90, 820}, {1, 0}, {20, 250, 20, 255}},
                                  {{x + 30, 900}, {0, 1}, {20, 20, 250, 200}}};
        to.DrawGeometry(0, corners, {});
        // A textured fan whose last triangle grows, across the sliding sprite's path: the areas rastered
        // again cut the fan's other triangles.
        const float end = 120 + 15 * static_cast<float>(t);
        const Vertex fan[] = {{{150, 330}, {0.5f, 0.5f}, {255, 255, 255, 210}},
                              {{30, 280}, {0, 0}, {255, 255, 255, 210}},
                              {{250, 285}, {1, 0}, {200, 255, 255, 210}},
                              {{end, 390}, {0.6f, 1}, {255, 255, 200, 210}}};
        // Two triangles share vertices 0 and 2. Only the second uses vertex 3, the one that moves
        // with `t`, so the first stays the same while the area rastered again may cut through it.
        const int fanIndices[] = {0, 1, 2, 0, 2, 3};
        to.DrawGeometry(sprite, fan, fanIndices);
        if (t >= 3) {
            to.FillRect({400, 700, 50.5f, 40.2f}, {255, 255, 0, 200});
        }
        to.EndFrame();
    };
    const TextureId sprite = backend.LoadTexture(picture);
    ASSERT_NE(sprite, 0) << backend.LastLoadError();
    // The fresh backends get ids from 1 as well, and `draw` passes this same id to both.
    ASSERT_EQ(sprite, 1u);
    // Step 3 comes twice to give a frame equal to the one before it. With the picture's frame this
    // makes seven, matching the 3 whole, 3 partial and 1 unchanged counted below.
    for (int t : {0, 1, 2, 3, 3, 4}) {
        SCOPED_TRACE(t);
        draw(backend, sprite, t);
        ExpectSameAsAWholeRaster({picture}, [&](HeadlessBackend& fresh) { draw(fresh, sprite, t); });
    }
    // Whole: the picture's frame, the first, and the one where a call came within a clip's calls; the
    // rest in part, and the repeated one not at all.
    EXPECT_EQ(backend.rasterCounts().whole, 3u);
    EXPECT_EQ(backend.rasterCounts().partial, 3u);
    EXPECT_EQ(backend.rasterCounts().unchanged, 1u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A draw call whose every pixel a later opaque fill paints over is not rastered; the frame comes out
// pixel for pixel as when every call is rastered, whole or in part, and a call that shows through by a
// single pixel or a little alpha is rastered.
TEST_F(HeadlessBackendTest, CallsUnderALaterOpaqueFillAreSkippedWithoutChangingAPixel) {
    const std::string sprite = Path("sprite.svg");
    WriteFile("sprite.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                            "<rect width='20' height='20' fill='#3060f0'/><circle cx='10' cy='10' r='7' "
                            "fill='#f0f030' fill-opacity='0.6'/></svg>");
    const Color red{200, 30, 30, 255}, glass{40, 200, 90, 128};
    using Draw = std::function<void(HeadlessBackend&)>;
    struct Case {
        const char* name;
        Draw draw;
        std::uint64_t skipped;
    };
    const Rect all{0, 0, 1, 1};
    const Vertex triangle[] = {{{110, 110}, {}, {250, 20, 20, 255}},
                               {{190, 120}, {}, {20, 250, 20, 255}},
                               {{130, 190}, {}, {20, 20, 250, 200}}};
    const std::vector<Case> cases = {
        {"a sprite, a translucent fill, a text and triangles under the cover",
         [&](HeadlessBackend& to) {
             // The cover spans 0 to 300 on both axes and everything before it lies inside: the
             // sprite ends at 150, the fill at 140, the text box at 240 and the triangle at 190.
             // All four calls are skipped.
             to.DrawTexture(1, all, {50, 50, 100, 100}, {255, 255, 255, 255});
             to.FillRect({60, 60, 80, 80}, glass);
             to.DrawText("hidden", TextStyle{}, {40, 200, 200, 40});
             to.DrawGeometry(0, triangle, {});
             to.FillRect({0, 0, 300, 300}, red);
         },
         4},
        {"a sprite one pixel past the cover",
         [&](HeadlessBackend& to) {
             to.DrawTexture(1, all, {10, 10, 100, 100}, {255, 255, 255, 255});
             to.FillRect({12, 12, 200, 200}, red);
         },
         0},
        {"a fill one column past the cover, each cut to whole pixels",
         [&](HeadlessBackend& to) {
             to.FillRect({100, 100, 50, 50}, glass);
             // Position and size are cut separately: 100.9 becomes 100 and 49.2 becomes 49, so the
             // cover reaches columns 100 to 148. The fill below it reaches 149, and that one
             // column keeps it from being skipped.
             to.FillRect({100.9f, 100, 49.2f, 50}, red);
         },
         0},
        {"a fill at fractions within the whole pixels of the cover",
         [&](HeadlessBackend& to) {
             to.FillRect({100.5f, 100.5f, 50, 50}, glass);
             // Cut the same way, both fills become 50 x 50 at (100, 100), so the first is fully
             // hidden although their exact edges differ.
             to.FillRect({100.7f, 100.2f, 50.2f, 50.9f}, red);
         },
         1},
        {"a cover cut by its clip",
         [&](HeadlessBackend& to) {
             to.FillRect({50, 50, 100, 100}, glass);
             to.PushClip({0, 0, 120, 960});
             // The clip leaves only columns 0 to 119 of this cover, while the fill below it runs
             // to 150 and still shows.
             to.FillRect({0, 0, 300, 300}, red);
             to.PopClip();
         },
         0},
        {"a large sprite clipped to within the cover",
         [&](HeadlessBackend& to) {
             to.PushClip({20, 20, 50, 50});
             // What counts is the part the clip lets through: 20 to 70, inside the cover's 10 to
             // 110, even though the sprite itself runs to 300.
             to.DrawTexture(1, all, {0, 0, 300, 300}, {255, 255, 255, 255});
             to.PopClip();
             to.FillRect({10, 10, 100, 100}, red);
         },
         1},
        {"a cover that lets a little through",
         [&](HeadlessBackend& to) {
             to.DrawTexture(1, all, {50, 50, 100, 100}, {255, 255, 255, 255});
             // One step short of opaque is enough to let the sprite show, so nothing may be
             // skipped.
             to.FillRect({0, 0, 300, 300}, {200, 30, 30, 254});
         },
         0},
        {"an opaque fill under another, a sprite over both, and an image without a sprite as the cover",
         [&](HeadlessBackend& to) {
             to.FillRect({30, 30, 40, 40}, {10, 10, 10, 255});
             to.FillRect({20, 20, 60, 60}, red);
             to.DrawTexture(1, all, {50, 50, 100, 100}, {255, 255, 255, 200});
             to.DrawTexture(1, all, {300, 300, 50, 50}, {255, 255, 255, 255});
             // Texture id 0 draws a plain rectangle of the given colour, so an opaque one can be a
             // cover too: it hides the sprite at 300 to 350. With the first small fill under the
             // red one that makes two; the translucent sprite at 50 is under no later cover.
             to.DrawTexture(0, all, {290, 290, 70, 70}, {0, 90, 200, 255});
         },
         2},
    };
    // The calls before the case are never fully hidden by it: no cover used in the cases spans the
    // frame's width. So the skipped count belongs to the case alone.
    auto frame = [](HeadlessBackend& to, const Draw& draw, bool marked) {
        to.BeginFrame(Background);
        to.FillRect({0, 0, 540, 960}, {70, 60, 50, 255}); // a screen's background: covers the clear
        to.DrawTexture(1, {0, 0, 1, 1}, {0, 400, 540, 300}, {255, 255, 255, 255});
        draw(to);
        if (marked) {
            to.FillRect({5, 5, 400, 400}, {255, 255, 255, 90}); // over the case: rastered again in part
        }
        to.EndFrame();
    };
    auto pixels = [&](HeadlessBackend& of) {
        std::string error;
        EXPECT_TRUE(of.SaveScreenshot(Path("shot.png"), error)) << error;
        return PngImage::Read(Path("shot.png")).pixels;
    };
    ASSERT_EQ(backend.LoadTexture(sprite), 1) << backend.LastLoadError();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessBackend every(0.25), skipping(0.25);
        // This backend rasters every call and is the reference for the other two.
        every.SetSkipCovered(false);
        for (HeadlessBackend* fresh : {&every, &skipping}) {
            ASSERT_EQ(fresh->LoadTexture(sprite), 1) << fresh->LastLoadError();
            frame(*fresh, c.draw, false);
        }
        // `backend` is kept through all cases. Drawing with the mark and then without it makes the
        // mark's rectangle the only change, so the case beneath is rastered again in part, with
        // skipping at work inside that area.
        frame(backend, c.draw, true);
        const std::uint64_t before = backend.rasterCounts().partial;
        frame(backend, c.draw, false);
        EXPECT_EQ(backend.rasterCounts().partial, before + 1); // the mark's area only
        EXPECT_EQ(every.rasterCounts().coveredCalls, 0u);
        EXPECT_EQ(skipping.rasterCounts().coveredCalls, c.skipped);
        // All three save to the same shot.png. That works because each is read into memory before
        // the next is written.
        const auto expected = pixels(every), whole = pixels(skipping), partial = pixels(backend);
        ASSERT_EQ(whole.size(), expected.size());
        ASSERT_EQ(partial.size(), expected.size());
        int wholeDiffers = 0, partialDiffers = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Color e = expected[i], w = whole[i], p = partial[i];
            wholeDiffers += (e.r != w.r || e.g != w.g || e.b != w.b) ? 1 : 0;
            partialDiffers += (e.r != p.r || e.g != p.g || e.b != p.b) ? 1 : 0;
        }
        EXPECT_EQ(wholeDiffers, 0);
        EXPECT_EQ(partialDiffers, 0);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A figure changing pose draws another sprite over the same rectangle: only the pixels where the two
// poses differ are rastered again, and the frame still comes out as a whole raster of it does.
TEST_F(HeadlessBackendTest, ASpriteSwappedForAnotherRastersOnlyWhereTheyDiffer) {
    // Draws a striped frame, with or without a small yellow mark, and keeps it under its own name.
    // The two pictures differ only in the mark, so any difference between the poses comes from
    // there.
    auto picture = [&](const std::string& name, bool marked) {
        backend.BeginFrame(Background);
        for (int i = 0; i < 27; ++i) {
            backend.FillRect(
                {static_cast<float>(i * 20), 0, 9, 960},
                {static_cast<std::uint8_t>(i * 9), 120, 60, static_cast<std::uint8_t>(100 + i * 5)});
        }
        if (marked) {
            backend.FillRect({100, 200, 30, 20}, {250, 250, 0, 255});
        }
        backend.EndFrame();
        Shoot();
        std::filesystem::rename(Path("shot.png"), Path(name));
        return Path(name);
    };
    const std::string plain = picture("plain.png", false), marked = picture("marked.png", true);
    auto draw = [&](HeadlessBackend& to, TextureId pose) {
        to.BeginFrame(Background);
        to.FillRect({0, 0, 540, 960}, {90, 90, 90, 255});
        to.DrawTexture(pose, {0, 0, 0.5f, 0.5f}, {20.4f, 40, 300, 500}, {255, 255, 255, 220}); // scaled
        to.FillRect({0, 0, 540, 960}, {0, 0, 0, 100}); // a dimmed screen over it
        to.EndFrame();
    };
    // Loaded in the same order as the list given to ExpectSameAsAWholeRaster, so that pose 2 is
    // the marked picture in the fresh backends too.
    const TextureId a = backend.LoadTexture(plain), b = backend.LoadTexture(marked);
    ASSERT_EQ(a, 1u) << backend.LastLoadError();
    ASSERT_EQ(b, 2u) << backend.LastLoadError();
    draw(backend, a);
    const std::uint64_t partialBefore = backend.rasterCounts().partial;
    // Each pose differs from the one drawn just before it, starting after `a`, so every turn must
    // cause exactly one partial raster: three in all.
    for (TextureId pose : {b, a, b}) {
        const std::uint64_t before = backend.rasterCounts().partialPixels;
        draw(backend, pose);
        // The mark is 30 x 20 of the picture's pixels, drawn at 300 / 270 across and 500 / 480 down.
        const std::uint64_t rastered = backend.rasterCounts().partialPixels - before;
        EXPECT_GT(rastered, 0u);
        // Scaled, the mark is about 33.3 x 20.8 pixels, near 700. The limit of 1200 leaves room
        // for a margin at its edges but is far below the 300 x 500 = 150000 pixels of the whole
        // sprite.
        EXPECT_LT(rastered, 40u * 30u);
        ExpectSameAsAWholeRaster({plain, marked}, [&](HeadlessBackend& fresh) { draw(fresh, pose); });
    }
    EXPECT_EQ(backend.rasterCounts().partial - partialBefore, 3u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}
