// Reads PNG files back for the platform tests, and writes the small sound files they play.
#include "PngImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace platformtest {

// On failure the returned image has no pixels, and At does no bounds check, so callers must test
// width and height before they sample.
PngImage PngImage::Read(const std::string& path) {
    PngImage image;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return image;
    }
    // RGBA32 puts the bytes in red, green, blue, alpha order in memory on any host, which the copy
    // loop relies on whatever format the PNG had.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the conversion is checked, so the failure return below does not leak it.
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return image;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.pixels.resize(static_cast<std::size_t>(rgba->w * rgba->h));
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch because SDL may pad them beyond w * 4 bytes; the copy in
        // `pixels` is packed without padding.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            image.pixels[static_cast<std::size_t>(y * rgba->w + x)] =
                platform::Color{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
        }
    }
    SDL_FreeSurface(rgba);
    return image;
}

// The rectangle must lie inside the image, since it is not clipped. Alpha is not compared. Against
// a background channel of 10, a value of 18 does not count and 19 does.
int PngImage::CountDiffering(int x, int y, int w, int h, platform::Color background) const {
    auto far = [](int a, int b) { return std::abs(a - b) > 8; };
    int count = 0;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            platform::Color c = At(i, j);
            if (far(c.r, background.r) || far(c.g, background.g) || far(c.b, background.b)) {
                ++count;
            }
        }
    }
    return count;
}

void WriteWav(const std::string& path, double seconds) {
    const std::uint32_t rate = 22050;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size field counts what follows it: 4 bytes of WAVE, 24 of format chunk, 8 of data
    // header, then the samples. For 0.02 seconds that is 441 samples and 36 + 882 = 918.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three must change
    // together if the sample width or channel count does.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // Going through int16_t keeps the bit pattern of negative samples; converting a negative
        // double straight to an unsigned type is undefined.
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(1000.0 * std::sin(i * 0.1))));
    }
}

std::string MakeTempDir() {
    // mkdtemp replaces the six trailing X characters in place, so they must stay at the end and
    // the string must be writable. The caller removes the directory.
    std::string pattern = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
                          "/korvadel-platform-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    return pattern;
}

} // namespace platformtest
