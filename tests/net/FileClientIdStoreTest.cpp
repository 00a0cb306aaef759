// The file-kept client id: round trip, and files that must not be trusted.
#include "net/FileClientIdStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Saves ids below a directory that does not exist yet and reads them back through a new store
// object, so the value has to come from the file. It then overwrites that file with unacceptable
// contents, each of which Load must answer with no id. The process id in the directory name keeps
// parallel runs apart.
TEST(FileClientIdStore, KeepsTheIdAndIgnoresFilesItCannotTrust) {
    const auto dir = std::filesystem::temp_directory_path() / ("korvadel-id-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const auto path = dir / "nested" / "client-id";
    net::FileClientIdStore store(path);
    EXPECT_FALSE(store.Load()) << "no file yet";
    store.Save("xqyW2Up4l");
    EXPECT_EQ(net::FileClientIdStore(path).Load(), "xqyW2Up4l");
    store.Save("second-save");
    EXPECT_EQ(net::FileClientIdStore(path).Load(), "second-save");
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        EXPECT_EQ(entry.path().filename(), "client-id") << "the temporary file is renamed, not left behind";
    }

    using namespace std::string_literals;
    // The s suffix keeps the zero byte inside "x\0y"; a plain literal would end at x.
    for (const std::string& content :
         {""s, "a b"s, "../../etc"s, "id?x=1"s, "\n"s, "x\0y"s, std::string(65, 'a')}) {
        std::ofstream(path, std::ios::trunc | std::ios::binary) << content;
        EXPECT_FALSE(store.Load()) << content;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
