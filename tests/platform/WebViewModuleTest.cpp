// The web view module as the window backend finds it: beside the executable or in ../lib/korvadel from it,
// and refused, with the reason in plain words, when missing, unsafe, not a library or not the module.
#include "platform/WebViewModule.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The module built for this program (the build puts it beside the test executable).
fs::path BuiltModule() {
    return fs::path(WebViewModule::ExecutableFolder()) / WebViewModule::FileName;
}

// A shared library that is not the module: the one holding the C library's printf.
fs::path SomeOtherLibrary() {
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&std::printf), &info),
              0); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    return fs::canonical(info.dli_fname);
}

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "korvadel-module-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    fs::path path;
};

} // namespace

TEST(WebViewModuleTest, IsFoundBesideTheExecutableOrInItsLibFolderAndRefusedSayingWhyOtherwise) {
    ASSERT_TRUE(fs::exists(BuiltModule())) << BuiltModule();
    struct Case {
        const char* name;
        std::function<void(const fs::path& bin)> lay; // puts files around the executable's folder `bin`
        const char* error;                            // empty: the module is found
    };
    const Case cases[] = {
        {"nothing there", [](const fs::path&) {}, "the web view module is missing: there is no "},
        {"beside the executable",
         [](const fs::path& bin) { fs::create_symlink(BuiltModule(), bin / WebViewModule::FileName); }, ""},
        {"installed into a prefix",
         [](const fs::path& bin) {
             fs::create_directories(bin / "../lib/korvadel");
             fs::copy_file(BuiltModule(), bin / "../lib/korvadel" / WebViewModule::FileName);
         },
         ""},
        {"a text file under its name",
         [](const fs::path& bin) { std::ofstream(bin / WebViewModule::FileName) << "not a library\n"; },
         "the web view module could not be loaded: "},
        {"a folder under its name",
         [](const fs::path& bin) { fs::create_directory(bin / WebViewModule::FileName); }, "is not a file"},
        {"writable by other users",
         [](const fs::path& bin) {
             fs::copy_file(BuiltModule(), bin / WebViewModule::FileName);
             fs::permissions(bin / WebViewModule::FileName, fs::perms::group_write, fs::perm_options::add);
         },
         "is writable by other users, so it is not loaded"},
        {"another library under its name",
         [](const fs::path& bin) { fs::create_symlink(SomeOtherLibrary(), bin / WebViewModule::FileName); },
         "is not the web view module (it has no korvadel_web_view_start_host_v1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const fs::path bin = scratch.path / "bin";
        fs::create_directory(bin);
        c.lay(bin);
        std::string error;
        WebViewModuleEntry entry = WebViewModule::Find(bin.string(), error);
        if (*c.error == '\0') {
            EXPECT_NE(entry, nullptr) << error;
        } else {
            EXPECT_EQ(entry, nullptr);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find(bin.string()), std::string::npos) << "names where it looked: " << error;
        }
    }
}

TEST(WebViewModuleTest, AModuleOfAnotherBuildIsRefused) {
    std::string error;
    WebViewModuleEntry entry = WebViewModule::Open(BuiltModule().string(), error);
    ASSERT_NE(entry, nullptr) << error;
    WebViewHostRequest request;
    request.version = "0.0.0-elsewhere";
    entry(request);
    EXPECT_EQ(request.host, nullptr);
    EXPECT_NE(request.error.find("from another build"), std::string::npos) << request.error;
}
