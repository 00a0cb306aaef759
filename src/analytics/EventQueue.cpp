// EventQueue: SQLite storage, repair of an unreadable file, appends and deletes in transactions.
#include "analytics/EventQueue.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <system_error>

namespace analytics {

namespace {

// Finalizes a statement on every path out of a method.
class Statement {
public:
    // A failed prepare leaves _stmt null, so callers test ok() before stepping; finalizing a null
    // statement in the destructor does nothing.
    Statement(sqlite3* db, const char* sql) {
        _ok = sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return _ok; }
    sqlite3_stmt* get() const { return _stmt; }

private:
    sqlite3_stmt* _stmt = nullptr;
    bool _ok = false;
};

// The text is fetched before its length because sqlite3_column_bytes then reports the size of that
// UTF-8 form. Passing the length keeps embedded zero bytes, and a NULL column reads as an empty
// string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                           : std::string();
}

// AUTOINCREMENT never hands out the id of a deleted row again. Ids that ReadOldest returned
// therefore cannot hit a newer event in a later Remove, even when Append or Clear deleted the rows
// in between.
constexpr const char* Schema = "CREATE TABLE IF NOT EXISTS events ("
                               " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " logged_micros INTEGER NOT NULL,"
                               " user_id TEXT NOT NULL,"
                               " user_properties TEXT NOT NULL,"
                               " event TEXT NOT NULL)";

} // namespace

// Takes no lock, so no other thread may still be using the queue when it is destroyed.
EventQueue::~EventQueue() {
    Close();
}

void EventQueue::Close() {
    if (_db != nullptr) {
        // OpenAndCheck calls Close while its Statement objects are still alive. The v2 form
        // accepts that and frees the connection once the last statement is finalized, where plain
        // sqlite3_close would refuse.
        sqlite3_close_v2(_db);
        _db = nullptr;
    }
}

std::string EventQueue::LastError() const {
    return _db != nullptr ? sqlite3_errmsg(_db) : "no database";
}

// Runs SQL that returns no needed rows. Like the other private helpers it takes no lock: the
// public methods already hold _mutex, which is not recursive, so locking here would deadlock.
bool EventQueue::Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message != nullptr ? message : LastError();
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool EventQueue::OpenAndCheck(const std::string& path, std::string& error) {
    Close();
    if (sqlite3_open_v2(path.c_str(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails, and the message lives in it,
        // so it must be read before Close.
        error = LastError();
        Close();
        return false;
    }
    // Lets a statement wait up to 2000 ms for a lock held by another connection before it fails as
    // busy.
    sqlite3_busy_timeout(_db, 2000);
    // journal_mode is the first read of the file: a file that is no database fails here.
    if (!Exec("PRAGMA journal_mode=WAL", error) || !Exec("PRAGMA synchronous=NORMAL", error) ||
        !Exec(Schema, error)) {
        Close();
        return false;
    }
    {
        Statement check(_db, "PRAGMA quick_check");
        // quick_check yields a single row "ok" for a sound file and rows describing the damage
        // otherwise, so the first row is enough to decide.
        if (!check.ok() || sqlite3_step(check.get()) != SQLITE_ROW || ColumnText(check.get(), 0) != "ok") {
            error = check.ok() ? "integrity check failed" : LastError();
            Close();
            return false;
        }
    }
    // CREATE TABLE IF NOT EXISTS leaves an existing events table with other columns untouched.
    // Naming the columns here makes the prepare fail for such a table; only the COUNT result is
    // used.
    Statement count(_db,
                    "SELECT COUNT(*), MIN(logged_micros), MAX(LENGTH(user_id) + LENGTH(user_properties) + "
                    "LENGTH(event)) FROM events");
    if (!count.ok() || sqlite3_step(count.get()) != SQLITE_ROW) {
        error = count.ok() ? LastError() : "the events table is not this queue's";
        Close();
        return false;
    }
    _count = static_cast<std::size_t>(sqlite3_column_int64(count.get(), 0));
    return true;
}

// Tries the file as it is, and on failure moves it aside and tries once more with a fresh one. A
// folder that cannot be created is not reported here but shows up as a failure to open.
bool EventQueue::Open(const std::string& path, std::string& repairNote, std::string& error) {
    std::lock_guard lock(_mutex);
    std::error_code ec;
    const std::filesystem::path file(path);
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
    }
    std::string firstError;
    if (OpenAndCheck(path, firstError)) {
        return true;
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string aside = fmt::format("{}.corrupt-{}", path, seconds);
    std::filesystem::rename(file, aside, ec);
    // A rename that failed because there is no file does not matter, as nothing blocks the second
    // attempt; only a file still in place ends it here.
    if (ec && std::filesystem::exists(file)) {
        error = fmt::format("{} ({}), and it cannot be moved aside: {}", firstError, path, ec.message());
        return false;
    }
    // SQLite finds the -wal and -shm files by the database's name. Left behind, they would sit
    // beside the new database, and the copy moved aside would lack commits still held in its log.
    // Often they do not exist, so errors are ignored.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::rename(path + suffix, aside + suffix, ignored);
    }
    repairNote =
        fmt::format("Analytics queue {} could not be read ({}): moved aside to {}, a new queue is created",
                    path, firstError, aside);
    if (!OpenAndCheck(path, error)) {
        error = fmt::format("{} ({})", error, path);
        return false;
    }
    return true;
}

// Inserting and trimming share one transaction, so a failure in either leaves the table as it was.
bool EventQueue::Append(std::span<const QueuedEvent> events, std::size_t maxEvents, std::size_t& dropped,
                        std::string& error) {
    std::lock_guard lock(_mutex);
    dropped = 0;
    if (_db == nullptr) {
        error = "the queue is not open";
        return false;
    }
    // IMMEDIATE takes the write lock now, so a busy database fails here and not halfway through
    // the inserts.
    if (!Exec("BEGIN IMMEDIATE", error)) {
        return false;
    }
    {
        Statement insert(
            _db, "INSERT INTO events (logged_micros, user_id, user_properties, event) VALUES (?, ?, ?, ?)");
        if (!insert.ok()) {
            // The message is saved before the ROLLBACK, which would replace the connection's last
            // error; its own outcome goes to a separate string for the same reason.
            error = LastError();
            std::string ignored;
            Exec("ROLLBACK", ignored);
            return false;
        }
        for (const QueuedEvent& event : events) {
            sqlite3_bind_int64(insert.get(), 1, event.loggedMicros);
            // SQLITE_STATIC means SQLite does not copy the text, which holds because the events
            // outlive each step. An empty string is stored as empty text and not NULL, as the
            // columns require, since data() is not null.
            sqlite3_bind_text(insert.get(), 2, event.userId.data(), static_cast<int>(event.userId.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(insert.get(), 3, event.userProperties.data(),
                              static_cast<int>(event.userProperties.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert.get(), 4, event.json.data(), static_cast<int>(event.json.size()),
                              SQLITE_STATIC);
            if (sqlite3_step(insert.get()) != SQLITE_DONE) {
                error = LastError();
                std::string ignored;
                Exec("ROLLBACK", ignored);
                return false;
            }
            // A stepped statement must be reset before it accepts new bindings for the next event.
            sqlite3_reset(insert.get());
        }
    }
    // With 9998 rows, 5 new events and a maximum of 10000, the count is 10003 and the 3 lowest ids
    // go. A batch larger than the maximum loses its own first events too.
    std::size_t count = _count + events.size();
    if (count > maxEvents) {
        Statement trim(_db, "DELETE FROM events WHERE id IN (SELECT id FROM events ORDER BY id LIMIT ?)");
        sqlite3_bind_int64(trim.get(), 1, static_cast<sqlite3_int64>(count - maxEvents));
        if (!trim.ok() || sqlite3_step(trim.get()) != SQLITE_DONE) {
            error = LastError();
            std::string ignored;
            Exec("ROLLBACK", ignored);
            return false;
        }
        dropped = static_cast<std::size_t>(sqlite3_changes(_db));
        count -= dropped;
    }
    if (!Exec("COMMIT", error)) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
        dropped = 0;
        return false;
    }
    // Updated only after the COMMIT, so a rolled-back append leaves the count matching the table.
    _count = count;
    return true;
}

// Reading deletes nothing: events stay queued until Remove is called with their ids. On a failure
// partway, rows already read remain in `events`, so the return value decides.
bool EventQueue::ReadOldest(std::size_t max, std::vector<QueuedEvent>& events, std::string& error) {
    std::lock_guard lock(_mutex);
    events.clear();
    if (_db == nullptr) {
        error = "the queue is not open";
        return false;
    }
    Statement select(
        _db, "SELECT id, logged_micros, user_id, user_properties, event FROM events ORDER BY id LIMIT ?");
    if (!select.ok()) {
        error = LastError();
        return false;
    }
    sqlite3_bind_int64(select.get(), 1, static_cast<sqlite3_int64>(max));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        QueuedEvent event;
        event.id = sqlite3_column_int64(select.get(), 0);
        event.loggedMicros = sqlite3_column_int64(select.get(), 1);
        event.userId = ColumnText(select.get(), 2);
        event.userProperties = ColumnText(select.get(), 3);
        event.json = ColumnText(select.get(), 4);
        events.push_back(std::move(event));
    }
    // The loop also ends on an error, and only SQLITE_DONE tells that the rows were read to the
    // end.
    if (rc != SQLITE_DONE) {
        error = LastError();
        return false;
    }
    return true;
}

bool EventQueue::Remove(std::span<const std::int64_t> ids, std::string& error) {
    std::lock_guard lock(_mutex);
    if (_db == nullptr) {
        error = "the queue is not open";
        return false;
    }
    if (!Exec("BEGIN IMMEDIATE", error)) {
        return false;
    }
    std::size_t removed = 0;
    {
        Statement remove(_db, "DELETE FROM events WHERE id = ?");
        if (!remove.ok()) {
            error = LastError();
            std::string ignored;
            Exec("ROLLBACK", ignored);
            return false;
        }
        for (std::int64_t id : ids) {
            sqlite3_bind_int64(remove.get(), 1, id);
            if (sqlite3_step(remove.get()) != SQLITE_DONE) {
                error = LastError();
                std::string ignored;
                Exec("ROLLBACK", ignored);
                return false;
            }
            // Counts rows really deleted: an id that Append has trimmed meanwhile, or one listed
            // twice, adds 0 and is no error.
            removed += static_cast<std::size_t>(sqlite3_changes(_db));
            sqlite3_reset(remove.get());
        }
    }
    if (!Exec("COMMIT", error)) {
        std::string ignored;
        Exec("ROLLBACK", ignored);
        return false;
    }
    // The min keeps the unsigned count from wrapping below zero.
    _count -= std::min(removed, _count);
    return true;
}

bool EventQueue::Clear(std::string& error) {
    std::lock_guard lock(_mutex);
    if (_db == nullptr) {
        error = "the queue is not open";
        return false;
    }
    // A single statement is its own transaction, so no BEGIN or ROLLBACK is needed.
    if (!Exec("DELETE FROM events", error)) {
        return false;
    }
    _count = 0;
    return true;
}

// Answers from memory without touching the database; the lock is needed because other threads
// change _count.
std::size_t EventQueue::Count() const {
    std::lock_guard lock(_mutex);
    return _count;
}

} // namespace analytics
