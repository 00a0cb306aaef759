// SettingsFile: claiming the folder, reading, atomic writing and setting aside a corrupt settings file.
#include "engine/SettingsFile.h"

#include "engine/Log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

// Keeps a JSON object in memory and mirrors it to disk, with a file lock deciding which folder
// this object may use. The constructor fixes the order: claim a folder, derive the path from it,
// clear leftovers, read, then seed a new instance folder. After that, getters look only at the
// memory copy, and setters change it and call Write. The _saving flag links the steps: once
// claiming or reading clears it, Write returns at once and changes live in memory only.
std::string SettingsFile::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return (fs::path(xdg) / "korvadel").string();
    }
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr && home[0] != '\0' ? home : ".") / ".config" / "korvadel").string();
}

namespace {

// Reads a whole regular file. Returns 0, or the errno of what failed (EISDIR and friends for a path that
// is not a regular file).
int ReadWholeFile(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : (errno != 0 ? errno : EINVAL);
        ::close(fd);
        return error;
    }
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            // A signal interrupted the call before any data arrived; nothing is lost, so read
            // again.
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            return error;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}

// Unique within the process too: two files on one folder (when it cannot be locked) never share one.
std::atomic<unsigned> temporaryCounter{0};

constexpr const char* LockName = "settings.lock";

} // namespace

SettingsFile::SettingsFile(std::string folder, const std::vector<std::string>& instanceKeys)
    : _folder(std::move(folder)) {
    if (_folder.empty()) {
        _folder = DefaultFolder();
    }
    std::error_code error;
    fs::create_directories(_folder, error);
    if (error) {
        Log::Error("Stored settings: cannot create folder {0}: {1}", _folder, error.message());
    }
    // May change _folder to an instance folder, so _path has to be built after it.
    ClaimFolder(instanceKeys);
    _path = (fs::path(_folder) / "settings.json").string();
    // No folder was claimed, so the shared file is not even read: _values stays empty, although
    // _path still names that file.
    if (!_saving) {
        return;
    }
    RemoveStaleTemporaries();
    Read();
    // _seed is an object only when an instance folder was claimed and the owner's file parsed.
    // _saving is tested again because Read may have cleared it. An instance folder with a readable
    // file keeps its own values; one whose corrupt file was just moved aside is seeded afresh.
    if (_saving && _seed.is_object() && !fs::exists(_path, error)) {
        _values = std::move(_seed);
        Write();
    }
    _seed = nlohmann::json();
}

// Closing the descriptor gives up the lock, so the folder is free for the next client. The lock
// file itself stays.
SettingsFile::~SettingsFile() {
    if (_lockFd >= 0) {
        ::close(_lockFd);
    }
}

SettingsFile::Claimed SettingsFile::Claim(const std::string& folder) {
    const std::string lockPath = (fs::path(folder) / LockName).string();
    // O_CLOEXEC keeps the descriptor out of programs this process executes, which could otherwise
    // hold the lock after it has ended.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Claimed::Unavailable;
    }
    // LOCK_NB makes a held lock fail at once instead of blocking start-up. The lock belongs to
    // this open descriptor, so a second SettingsFile in the same process also finds the folder
    // busy.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Claimed::Busy : Claimed::Unavailable;
    }
    // Stored only on success; a value of -1 therefore means the folder is used without a lock.
    _lockFd = fd;
    return Claimed::Yes;
}

void SettingsFile::ClaimFolder(const std::vector<std::string>& instanceKeys) {
    const std::string shared = _folder;
    // A folder that cannot hold a lock (read-only) is no other client's either: use it as it is.
    if (Claim(shared) != Claimed::Busy) {
        return;
    }
    // Runs from 2 to MaxInstances, so 16 gives 15 extra folders, instance-2 to instance-16.
    for (int n = 2; n <= MaxInstances; ++n) {
        const std::string folder = (fs::path(shared) / ("instance-" + std::to_string(n))).string();
        std::error_code error;
        fs::create_directories(folder, error);
        // Stricter than for the shared folder: here a folder that cannot be locked is skipped as
        // well, not used without a lock.
        if (error || Claim(folder) != Claimed::Yes) {
            continue;
        }
        _folder = folder;
        std::string text;
        if (ReadWholeFile((fs::path(shared) / "settings.json").string(), text) == 0) {
            // The false argument turns parse exceptions off; bad text comes back as a discarded
            // value, and the instance then starts without a seed.
            nlohmann::json owner = nlohmann::json::parse(text, nullptr, false);
            if (!owner.is_discarded() && owner.is_object()) {
                for (const std::string& key : instanceKeys) {
                    owner.erase(key);
                }
                _seed = std::move(owner);
            }
        }
        Log::Info("Stored settings: {0} is in use by another running client; this one keeps its own in {1}",
                  shared, folder);
        return;
    }
    _saving = false;
    Log::Error("Stored settings: {0} and all {1} instance folders are in use by running clients; this one "
               "runs on defaults in memory",
               shared, MaxInstances - 1);
}

void SettingsFile::RemoveStaleTemporaries() const {
    // Only the owner of the folder writes in it, so a temporary file found now was left by a client that
    // ended mid-write.
    if (_lockFd < 0) {
        // Without the lock, a temporary file here could belong to another client that is writing
        // now.
        return;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(_folder, error)) {
        const std::string name = entry.path().filename().string();
        // Matches the names Write makes, such as settings.json.1234-0.tmp. Files set aside as
        // corrupt do not end in .tmp and are kept.
        if (name.starts_with("settings.json.") && name.ends_with(".tmp")) {
            std::error_code ignored;
            fs::remove(entry.path(), ignored);
        }
    }
}

void SettingsFile::Read() {
    std::string text;
    if (const int error = ReadWholeFile(_path, text); error != 0) {
        // A file that does not exist is the normal first run: the values stay empty and saving
        // stays on.
        if (error != ENOENT) {
            // Unreadable is not corrupt, and the values in it are still the player's: never write over it.
            _saving = false;
            Log::Error("Stored settings: cannot read {0}: {1}; running on defaults in memory, nothing is "
                       "saved this run",
                       _path, std::strerror(error));
        }
        return;
    }
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        _values = std::move(parsed);
        return;
    }
    // Keep the damaged file for whoever wants to look at it, and start from defaults.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string aside = _path + ".corrupt-" + stamp;
    std::error_code error;
    // If the stamped name is taken, as when two files are set aside within one second, tries the
    // suffix -1, then -2 and so on, so an earlier copy is not replaced.
    for (int n = 1; fs::exists(aside, error); ++n) {
        aside = _path + ".corrupt-" + stamp + "-" + std::to_string(n);
    }
    fs::rename(_path, aside, error);
    if (error) {
        // The damaged file is still at _path, and the next Write would replace it.
        _saving = false;
        Log::Error("Stored settings file {0} is corrupt and could not be moved aside: {1}; running on "
                   "defaults in memory, nothing is saved this run",
                   _path, error.message());
    } else {
        Log::Error("Stored settings file {0} is corrupt; moved aside to {1}; starting with defaults", _path,
                   aside);
    }
    _values = nlohmann::json::object();
}

void SettingsFile::Write() const {
    if (!_saving) {
        return;
    }
    // Placed beside the target, because a rename replaces a file in one step only within one
    // filesystem.
    const std::string temp =
        _path + "." + std::to_string(::getpid()) + "-" + std::to_string(temporaryCounter++) + ".tmp";
    const std::string text = _values.dump(2) + "\n";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error("Stored settings: cannot write {0}: {1}", temp, std::strerror(errno));
        return;
    }
    std::size_t written = 0;
    bool ok = true;
    // One call may take only part of the text: if 4096 of 5000 bytes are accepted, the next pass
    // starts at offset 4096.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    const int writeErrno = errno;
    // The data must reach the disk before the rename; otherwise a power cut could leave the final
    // name on an incomplete file.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        Log::Error("Stored settings: cannot write {0}: {1}", temp, std::strerror(writeErrno));
        ::unlink(temp.c_str());
        return;
    }
    // Until this succeeds the previous file is untouched, so a failure costs only the new change
    // on disk.
    if (std::rename(temp.c_str(), _path.c_str()) != 0) {
        Log::Error("Stored settings: cannot replace {0}: {1}", _path, std::strerror(errno));
        ::unlink(temp.c_str());
    }
}

int SettingsFile::GetInt(std::string_view key, int defaultValue) const {
    auto found = _values.find(key);
    if (found == _values.end() || !found->is_number_integer()) {
        return defaultValue;
    }
    const auto value = found->get<std::int64_t>();
    // Checked before the narrowing cast: a stored 3000000000 is above INT32_MAX and yields the
    // default, not a wrapped number.
    if (value < INT32_MIN || value > INT32_MAX) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

std::string SettingsFile::GetString(std::string_view key, std::string_view defaultValue) const {
    auto found = _values.find(key);
    if (found == _values.end() || !found->is_string()) {
        return std::string(defaultValue);
    }
    return found->get<std::string>();
}

// Relies on _values being a JSON object, since indexing another kind by key throws. Read and the
// constructor keep to this by checking is_object before they assign.
void SettingsFile::SetInt(std::string_view key, int value) {
    _values[std::string(key)] = value;
    Write();
}

void SettingsFile::SetString(std::string_view key, std::string_view value) {
    _values[std::string(key)] = std::string(value);
    Write();
}

bool SettingsFile::HasKey(std::string_view key) const {
    return _values.contains(key);
}

void SettingsFile::DeleteKey(std::string_view key) {
    // erase returns the number of entries removed, so a missing key causes no disk write.
    if (_values.erase(std::string(key)) > 0) {
        Write();
    }
}

void SettingsFile::DeleteAll() {
    // Writes an empty object and leaves the file in place, so an instance folder is not seeded
    // again from the owner's values on the next start.
    _values = nlohmann::json::object();
    Write();
}

} // namespace engine
