// SharedFont: one face of a font file at one pixel size, opened once for the whole process.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font; // NOLINT(bugprone-reserved-identifier): SDL_ttf's own name

namespace platform {

// Every backend of a process that draws text at a size uses the same face for it (a load run holds
// hundreds of backends, each measuring its labels at the same few sizes, and more while they pop or
// shrink; a face with its glyph cache and shaping tables is about a hundred kilobytes). The face lives
// while any holder keeps it. A face keeps state between calls (its glyph cache, the wrapped alignment),
// so it is used by one thread at a time: every call into SDL_ttf with font() is made under Lock().
class SharedFont {
public:
    // The face of `file` (a whole font file, as read into memory) at `pixelSize`, with light hinting;
    // nullptr with SDL_ttf's reason in `error` when it cannot be opened.
    static std::shared_ptr<SharedFont> Open(const std::shared_ptr<const std::vector<char>>& file,
                                            int pixelSize, std::string& error);
    // How many faces the process holds open (for tests).
    static std::size_t OpenCount();

    SharedFont(std::shared_ptr<const std::vector<char>> file, TTF_Font* font);
    ~SharedFont();
    SharedFont(const SharedFont&) = delete;
    SharedFont& operator=(const SharedFont&) = delete;

    [[nodiscard]] std::unique_lock<std::mutex> Lock() { return std::unique_lock(_use); }
    TTF_Font* font() const { return _font; }

private:
    std::shared_ptr<const std::vector<char>> _file; // the face reads from it for as long as it is open
    TTF_Font* _font;
    std::mutex _use;
};

} // namespace platform
