// SharedImage: the process's image files by path, each read once, with their pixels by raster factor.
#include "platform/SharedImage.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// What tells a file from the one read before under the same path.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const struct stat& st) {
    return Stamp{st.st_dev, st.st_ino, st.st_size,
                 static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

struct File {
    Stamp stamp;
    std::vector<unsigned char> bytes;
    std::string error; // not empty: the file cannot be used, for this reason
    SharedImage::Facts facts;
    std::map<float, std::weak_ptr<const SharedImage>> pixels; // by raster factor (1 for non-SVGs)
};

struct Registry {
    std::mutex mutex; // held while a file is read and decoded, so two threads asking for it do it once
    std::map<std::string, File> files;
    std::atomic<std::uint64_t> reads{0};
    std::atomic<std::uint64_t> decodes{0};
};

Registry& Images() {
    static Registry registry;
    return registry;
}

bool ReadWhole(int fd, std::size_t size, std::vector<unsigned char>& out) {
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, out.data() + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// The pixels of `file` at `factor`; nullptr with SDL_image's reason in `error`.
SDL_Surface* Decode(const std::string& path, const File& file, float factor, std::string& error) {
    ++Images().decodes;
    SDL_RWops* rw = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()));
    if (rw == nullptr) {
        error = "cannot load image \"" + path + "\": " + SDL_GetError();
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    if (!file.facts.svg) {
        surface = IMG_Load_RW(rw, 0);
    } else if (factor > 1.0f) {
        surface = IMG_LoadSizedSVG_RW(
            rw, static_cast<int>(std::lround(static_cast<float>(file.facts.width) * factor)),
            static_cast<int>(std::lround(static_cast<float>(file.facts.height) * factor)));
    } else {
        surface = IMG_LoadSVG_RW(rw);
    }
    SDL_RWclose(rw);
    if (surface == nullptr) {
        error = "cannot load image \"" + path + "\": " + IMG_GetError();
    }
    return surface;
}

// The entry of `path` as the file is now, read (and measured) when it is new or has changed; nullptr
// with the reason in `error`. Measuring decodes the image at its own size: those pixels go to `own`.
// Called under the registry's lock.
File* Current(Registry& registry, const std::string& path, std::shared_ptr<const SharedImage>& own,
              std::string& error) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot open image \"" + path + "\": " + std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot open image \"" + path + "\": not a regular file";
        return nullptr;
    }
    File& file = registry.files[path];
    if (file.stamp == StampOf(st) && (!file.bytes.empty() || !file.error.empty())) {
        if (!file.error.empty()) {
            error = file.error;
            return nullptr;
        }
        return &file;
    }
    file = File{};
    ++registry.reads;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat opened {};
    if (fd < 0 || fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        error = "cannot open image \"" + path + "\": " + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        registry.files.erase(path);
        return nullptr;
    }
    file.stamp = StampOf(opened);
    const bool read = ReadWhole(fd, static_cast<std::size_t>(opened.st_size), file.bytes);
    close(fd);
    if (!read || file.bytes.empty()) {
        file.bytes.clear();
        file.error = "cannot load image \"" + path + "\": " + (read ? "the file is empty" : "cannot read it");
        error = file.error;
        return nullptr;
    }
    // What it is and its own size: an SVG's is that of its document, rasterised at one to one.
    SDL_RWops* rw = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()));
    file.facts.svg = rw != nullptr && IMG_isSVG(rw) != 0;
    if (rw != nullptr) {
        SDL_RWclose(rw);
    }
    SDL_Surface* decoded = Decode(path, file, 1.0f, file.error);
    if (decoded == nullptr) {
        file.bytes.clear();
        error = file.error;
        return nullptr;
    }
    file.facts.width = decoded->w;
    file.facts.height = decoded->h;
    own = std::make_shared<const SharedImage>(decoded);
    file.pixels[1.0f] = own;
    return &file;
}

} // namespace

SharedImage::SharedImage(SDL_Surface* surface) : _surface(surface) {}

SharedImage::~SharedImage() {
    SDL_FreeSurface(_surface);
}

int SharedImage::width() const {
    return _surface->w;
}

int SharedImage::height() const {
    return _surface->h;
}

bool SharedImage::Measure(const std::string& path, Facts& facts, std::string& error) {
    Registry& registry = Images();
    std::shared_ptr<const SharedImage> own; // nobody holds these pixels yet: they go at once
    std::lock_guard lock(registry.mutex);
    const File* file = Current(registry, path, own, error);
    if (file == nullptr) {
        return false;
    }
    facts = file->facts;
    return true;
}

std::shared_ptr<const SharedImage> SharedImage::Load(const std::string& path, float factor,
                                                     std::string& error, Facts* facts) {
    Registry& registry = Images();
    std::shared_ptr<const SharedImage> own;
    std::lock_guard lock(registry.mutex);
    File* file = Current(registry, path, own, error);
    if (file == nullptr) {
        return nullptr;
    }
    if (facts != nullptr) {
        *facts = file->facts;
    }
    const float key = file->facts.svg ? std::max(1.0f, factor) : 1.0f;
    if (auto held = file->pixels[key].lock()) {
        return held;
    }
    std::erase_if(file->pixels, [](const auto& entry) { return entry.second.expired(); });
    SDL_Surface* surface = Decode(path, *file, key, error);
    if (surface == nullptr && key > 1.0f) {
        // Too large to rasterise so sharply: the image at its own size, as sharp as it gets.
        surface = Decode(path, *file, 1.0f, error);
    }
    if (surface == nullptr) {
        return nullptr;
    }
    auto image = std::make_shared<const SharedImage>(surface);
    file->pixels[key] = image;
    return image;
}

std::uint64_t SharedImage::FileReads() {
    return Images().reads.load();
}

std::uint64_t SharedImage::Decodes() {
    return Images().decodes.load();
}

} // namespace platform
