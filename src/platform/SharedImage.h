// SharedImage: the pixels of an image file, decoded once for the whole process at each size they are drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

struct SDL_Surface;

namespace platform {

// A load run holds hundreds of backends, each loading the same two hundred pictures at the same sizes
// (rasterising an SVG costs more than a whole frame of a client). Every renderer of the process asks
// here instead: a file is read once while it stays as it is on disk (the same size, modification time
// and inode), what it is and its own size are kept for the life of the process (a few bytes and the
// file's own bytes), and its pixels at each raster factor are decoded once and shared, read-only, while
// any renderer holds them (as SharedFont shares faces). A file that cannot be decoded is not read again
// either: every renderer gets the same reason.
class SharedImage {
public:
    struct Facts {
        int width = 0, height = 0; // the image's own size, in pixels (an SVG's document size)
        bool svg = false;
    };
    // What the image file `path` is and its own size; false with the reason (naming the file) in `error`.
    static bool Measure(const std::string& path, Facts& facts, std::string& error);
    // Its pixels: an SVG rasterised at `factor` times its own size (whole factors of 1 and up), any other
    // image at its own size whatever `factor`. nullptr with the reason in `error`. `facts`, when given,
    // gets what Measure tells.
    static std::shared_ptr<const SharedImage> Load(const std::string& path, float factor, std::string& error,
                                                   Facts* facts = nullptr);
    // How many times the process has read an image file and decoded one (for tests and benchmarks).
    static std::uint64_t FileReads();
    static std::uint64_t Decodes();

    explicit SharedImage(SDL_Surface* surface);
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    // The pixels, which nobody may change. SDL keeps a blit mapping in the source surface of a conversion
    // (as SDL_CreateTextureFromSurface makes), so every use of surface() is made under Lock().
    [[nodiscard]] std::unique_lock<std::mutex> Lock() const { return std::unique_lock(_use); }
    SDL_Surface* surface() const { return _surface; }
    int width() const;
    int height() const;

private:
    SDL_Surface* _surface;
    mutable std::mutex _use;
};

} // namespace platform
