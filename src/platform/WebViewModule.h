// WebViewModule: finds and opens the web view module (libkorvadel-webview.so, WebKitGTK inside) when the
// first page is made, and asks it for a host.
#pragma once

#include "platform/WebViewHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The module is looked for only where the game itself is: beside the executable (the build tree, and an
// install into one folder), then in ../lib/korvadel from it (an install into a prefix). Never in the
// current folder nor on a path from the environment, so no other file can pass for it. Once opened it
// stays for the rest of the process: GTK cannot be unloaded.
class WebViewModule {
public:
    static constexpr const char* FileName = "libkorvadel-webview.so";

    // The folder of the running executable, from /proc/self/exe; empty when it cannot be read.
    static std::string ExecutableFolder();
    // Where the module is looked for, first to last, for an executable in `folder`.
    static std::vector<std::string> Candidates(const std::string& folder);

    // Opens the module at `path` and looks up its entry point; nothing, with the reason in plain words
    // in `error`, when the file is missing, not safe to load (writable by others), not a library of this
    // build or lacks the entry.
    static WebViewModuleEntry Open(const std::string& path, std::string& error);

    // Opens the first of the candidates for `folder` that exists; nothing, with the reason in `error`,
    // when none does or that one cannot be opened (Open).
    static WebViewModuleEntry Find(const std::string& folder, std::string& error);

    // Finds the module beside this executable (the module opened first stands for the process) and
    // starts a host for the game window `parentWindow` (its X11 id). Nothing, with the reason in
    // `error`, when the module cannot be loaded or the web views cannot start.
    static std::unique_ptr<WebViewHost>
    StartHost(unsigned long parentWindow, std::function<void(const std::string&)> report, std::string& error);
};

} // namespace platform
