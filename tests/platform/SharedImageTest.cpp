// SharedImage: every backend of a process reads an image file once and rasterises it once per size.
#include "platform/SharedImage.h"

#include "platform/HeadlessBackend.h"

#include "PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace platform;

namespace {

class SharedImageTest : public testing::Test {
protected:
    void SetUp() override { dir = platformtest::MakeTempDir(); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& content) const {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        return path;
    }
    static std::string Box(int width, int height) {
        return "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) + "' height='" +
               std::to_string(height) + "'><rect width='100%' height='100%' fill='#ff0000'/></svg>";
    }

    std::string dir;
};

// Backends that draw (their pixels uploaded) and backends that only lay out (a load run's clients, which
// only measure): the file is read and rasterised once either way, and each backend gets the right size.
TEST_F(SharedImageTest, ManyBackendsReadAndRasteriseAPictureOnce) {
    for (const bool raster : {true, false}) {
        SCOPED_TRACE(raster ? "rastering backends" : "backends that only lay out");
        const std::string path = Write(raster ? "drawn.svg" : "measured.svg", Box(40, 24));
        const std::uint64_t reads = SharedImage::FileReads(), decodes = SharedImage::Decodes();
        std::vector<std::unique_ptr<HeadlessBackend>> backends;
        for (int i = 0; i < 5; ++i) {
            auto backend = std::make_unique<HeadlessBackend>(0.25);
            backend->SetRasterEnabled(raster);
            const TextureId id = backend->LoadTexture(path);
            ASSERT_NE(id, 0) << backend->LastLoadError();
            EXPECT_EQ(backend->TextureSize(id).x, 40.0f);
            EXPECT_EQ(backend->TextureSize(id).y, 24.0f);
            backends.push_back(std::move(backend));
        }
        EXPECT_EQ(SharedImage::FileReads() - reads, 1u);
        EXPECT_EQ(SharedImage::Decodes() - decodes, 1u);
    }
}

TEST_F(SharedImageTest, EachRasterFactorIsDecodedOnceAndAPngAlwaysAtItsOwnSize) {
    const std::string svg = Write("box.svg", Box(10, 6));
    std::string error;
    auto once = SharedImage::Load(svg, 1.0f, error);
    ASSERT_NE(once, nullptr) << error;
    const std::uint64_t decodes = SharedImage::Decodes();
    auto twice = SharedImage::Load(svg, 2.0f, error);
    ASSERT_NE(twice, nullptr) << error;
    EXPECT_EQ(twice->width(), 20);
    EXPECT_EQ(twice->height(), 12);
    EXPECT_EQ(SharedImage::Load(svg, 2.0f, error), twice);
    EXPECT_EQ(SharedImage::Load(svg, 1.0f, error), once);
    EXPECT_EQ(SharedImage::Decodes() - decodes, 1u);

    HeadlessBackend backend(0.25);
    backend.BeginFrame({0, 0, 0, 255});
    backend.EndFrame();
    ASSERT_TRUE(backend.SaveScreenshot(dir + "/shot.png", error)) << error;
    auto png = SharedImage::Load(dir + "/shot.png", 3.0f, error);
    ASSERT_NE(png, nullptr) << error;
    EXPECT_EQ(png->width(), 540);
    EXPECT_EQ(SharedImage::Load(dir + "/shot.png", 1.0f, error), png);
}

// A file written again (another picture, another size) is read again; one that cannot be decoded gives
// every backend the same reason and is not read again while it stays as it is.
TEST_F(SharedImageTest, AChangedFileIsReadAgainAndABrokenOneOnce) {
    const std::string path = Write("changing.svg", Box(10, 10));
    SharedImage::Facts facts;
    std::string error;
    ASSERT_TRUE(SharedImage::Measure(path, facts, error)) << error;
    EXPECT_EQ(facts.width, 10);
    EXPECT_TRUE(facts.svg);
    Write("changing.svg", Box(300, 20));
    ASSERT_TRUE(SharedImage::Measure(path, facts, error)) << error;
    EXPECT_EQ(facts.width, 300);

    const std::string broken = Write("broken.png", "\x89PNG\r\n\x1a\n this is not image data");
    const std::uint64_t reads = SharedImage::FileReads();
    for (int i = 0; i < 3; ++i) {
        HeadlessBackend backend(0.25);
        EXPECT_EQ(backend.LoadTexture(broken), 0);
        EXPECT_NE(backend.LastLoadError().find("broken.png"), std::string::npos) << backend.LastLoadError();
    }
    EXPECT_EQ(SharedImage::FileReads() - reads, 1u);
}

} // namespace
