// Test helper: a PNG file read back into pixels, to check what a backend actually drew.
#pragma once

#include "platform/Backend.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platformtest {

struct PngImage {
    int width = 0, height = 0;
    std::vector<platform::Color> pixels; // row by row

    // Reads `path`; width and height stay 0 when it cannot.
    static PngImage Read(const std::string& path);
    platform::Color At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // Pixels inside the rectangle that differ from `background` by more than a little on any channel.
    int CountDiffering(int x, int y, int w, int h, platform::Color background) const;
};

// Writes a mono 16-bit PCM WAV file of `seconds` of a quiet tone.
void WriteWav(const std::string& path, double seconds);

// A fresh empty directory under the system's temporary folder.
std::string MakeTempDir();

} // namespace platformtest
