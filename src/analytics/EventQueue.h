// EventQueue: the persistent queue of logged events, one SQLite database in WAL mode.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

struct sqlite3;

namespace analytics {

// An event as it waits for delivery: the request context it was logged under and its JSON.
struct QueuedEvent {
    std::int64_t id = 0;           // row id: delivery order
    std::int64_t loggedMicros = 0; // when it was logged, microseconds since the Unix epoch
    std::string userId;            // empty: none
    std::string userProperties;    // JSON object text, empty: none
    std::string json;              // the event object
};

// Every method is one transaction under the queue's own lock, so the writer and the sender thread
// may share one queue. A commit survives a killed process (WAL with synchronous=NORMAL); only a
// power loss may take the last commits.
class EventQueue {
public:
    EventQueue() = default;
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Opens the database at `path`, creating it and its folder when missing. A file that cannot be
    // read as this queue (not a database, corrupt, another schema) is moved aside to
    // "<path>.corrupt-<seconds>" and a new queue is created; `repairNote` then says so. False, with
    // `error`, when no queue can be opened at all.
    bool Open(const std::string& path, std::string& repairNote, std::string& error);

    // Appends events in order, then drops the oldest ones beyond `maxEvents`; `dropped` counts them.
    bool Append(std::span<const QueuedEvent> events, std::size_t maxEvents, std::size_t& dropped,
                std::string& error);
    // Up to `max` of the oldest events, oldest first.
    bool ReadOldest(std::size_t max, std::vector<QueuedEvent>& events, std::string& error);
    // Deletes events by row id.
    bool Remove(std::span<const std::int64_t> ids, std::string& error);
    // Deletes every event.
    bool Clear(std::string& error);
    std::size_t Count() const;

private:
    bool OpenAndCheck(const std::string& path, std::string& error);
    void Close();
    bool Exec(const char* sql, std::string& error);
    std::string LastError() const;

    mutable std::mutex _mutex;
    sqlite3* _db = nullptr;
    std::size_t _count = 0; // rows in the table
};

} // namespace analytics
