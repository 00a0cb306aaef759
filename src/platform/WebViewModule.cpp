// WebViewModule: looking for the web view module beside the executable, opening it with dlopen, and
// calling its entry point.
#include "platform/WebViewModule.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {

// Locates the web view library relative to the running executable, opens it and asks it for a
// host. StartHost drives the rest: ExecutableFolder gives the folder, Find goes through the
// Candidates and hands the first that exists to Open, and the entry point found is kept in a
// static for later calls. A failure reaches the caller of StartHost as a null host with a sentence
// in `error`.
std::string WebViewModule::ExecutableFolder() {
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) {
        return "";
    }
    // readlink writes no terminating zero, so the returned length marks the end of the path.
    std::string executable(path.data(), static_cast<std::size_t>(length));
    const std::size_t slash = executable.rfind('/');
    // A slash at position 0 is kept: "/game" gives "/", while "/opt/game/bin" gives "/opt/game".
    return slash == std::string::npos ? "" : executable.substr(0, slash == 0 ? 1 : slash);
}

std::vector<std::string> WebViewModule::Candidates(const std::string& folder) {
    if (folder.empty()) {
        return {};
    }
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    return {base + FileName, base + "../lib/korvadel/" + FileName};
}

WebViewModuleEntry WebViewModule::Open(const std::string& path, std::string& error) {
    struct stat info {};
    // stat follows symbolic links, so the type and permissions tested below are those of the
    // link's target.
    if (stat(path.c_str(), &info) != 0) {
        error = path + " cannot be read: " + std::strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + " is not a file";
        return nullptr;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = path + " is writable by other users, so it is not loaded";
        return nullptr;
    }
    // RTLD_NODELETE: GTK and WebKit keep threads and global state that cannot be unloaded.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        error = why != nullptr ? std::string(why) : path + " cannot be loaded";
        return nullptr;
    }
    void* entry = dlsym(library, WebViewModuleEntryName);
    if (entry == nullptr) {
        error = path + " is not the web view module (it has no " + WebViewModuleEntryName + ")";
        dlclose(library);
        return nullptr;
    }
    return reinterpret_cast<WebViewModuleEntry>(entry); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

WebViewModuleEntry WebViewModule::Find(const std::string& folder, std::string& error) {
    const std::vector<std::string> candidates = Candidates(folder);
    if (candidates.empty()) {
        error = "the web view module cannot be looked for: the game's own folder is unknown";
        return nullptr;
    }
    std::string looked;
    for (const std::string& candidate : candidates) {
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0) {
            std::string why;
            // A candidate that exists ends the search even when it cannot be opened: the error
            // then names the real trouble instead of reporting a missing module.
            WebViewModuleEntry entry = Open(candidate, why);
            if (entry == nullptr) {
                error = "the web view module could not be loaded: " + why;
            }
            return entry;
        }
        looked += (looked.empty() ? "" : " nor ") + candidate;
    }
    error = "the web view module is missing: there is no " + looked;
    return nullptr;
}

std::unique_ptr<WebViewHost> WebViewModule::StartHost(unsigned long parentWindow,
                                                      std::function<void(const std::string&)> report,
                                                      std::string& error) {
    static std::mutex mutex;
    static WebViewModuleEntry opened = nullptr;
    WebViewModuleEntry entry = nullptr;
    {
        // Held through Find, so two callers cannot both open the module. A failure leaves `opened`
        // null, and the next call looks again.
        std::lock_guard lock(mutex);
        if (opened == nullptr) {
            opened = Find(ExecutableFolder(), error);
        }
        entry = opened;
    }
    if (entry == nullptr) {
        return nullptr;
    }
    WebViewHostRequest request;
    request.version = KORVADEL_VERSION;
    request.parentWindow = parentWindow;
    request.report = std::move(report);
    // Run outside the lock and on every call that has an entry point: the entry point is shared,
    // the host is new each time.
    entry(request);
    if (!request.host) {
        error =
            request.error.empty() ? std::string("the web view module started no web views") : request.error;
    }
    return std::move(request.host);
}

} // namespace platform
