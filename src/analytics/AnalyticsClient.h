// AnalyticsClient: logs events with ordered parameters, keeps them in a durable queue and delivers
// them in Measurement Protocol batches from a background thread.
#pragma once

#include "analytics/AnalyticsSettings.h"
#include "analytics/DependencyStatus.h"
#include "analytics/EventQueue.h"
#include "analytics/Parameter.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace analytics {

// Counters since the client was made (and the queue's current length).
struct AnalyticsStats {
    std::uint64_t logged = 0;    // events accepted by LogEvent
    std::uint64_t rejected = 0;  // events outside the limits, never queued
    std::uint64_t durable = 0;   // events committed to the queue
    std::uint64_t delivered = 0; // events answered with a 2xx
    std::uint64_t refused = 0;   // events in batches answered with a 4xx other than 401, 403, 404 (dropped)
    std::uint64_t overflowDropped = 0; // oldest events dropped because the queue was full
    std::uint64_t staleDropped = 0;    // events past the 72 hour limit, dropped
    std::uint64_t failedAttempts = 0;  // deliveries that will be retried (network error, 5xx, 401, 403, 404)
    std::uint64_t optOutDeleted = 0;   // events deleted because collection was switched off
    std::size_t queued = 0;            // events in the queue now
};

// Use from one thread (the game's main thread); the client's threads never call back into the caller
// except through the log sink:
//
//     AnalyticsClient client(settings);
//     client.CheckAndFixDependenciesAsync([](DependencyStatus s) { ... });  // runs inside Poll()
//     ... every frame: client.Poll();
//     client.LogEvent("match_started", {{"room_id", roomId}, {"number_of_users", std::int64_t{2}}});
//
// Until the check has opened the queue, events wait in memory; if it fails they are discarded.
// The destructor delivers what it can within shutdownBudget and keeps the rest for the next start.
//
// Every event carries an id of its own (the parameter names::ParameterEventId), the same in every
// copy sent: a batch whose answer was lost, or whose POST was cut at shutdown, goes again, and the
// collector drops what it stored already. An endpoint that answers 401, 403 or 404 (a wrong address
// or API secret) keeps the events queued, within the age and size limits, and is said once in the
// log; other 4xx answers drop the batch they refuse.
class AnalyticsClient {
public:
    explicit AnalyticsClient(AnalyticsSettings settings);
    ~AnalyticsClient();
    AnalyticsClient(const AnalyticsClient&) = delete;
    AnalyticsClient& operator=(const AnalyticsClient&) = delete;

    // Checks the endpoint, opens the queue (moving an unreadable one aside and starting a new one)
    // and readies HTTP, on a thread of its own; then queues `continuation` with the status for the
    // next Poll(). A second call gets the first check's status without checking again.
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation);
    // Runs the continuations that are due, on the calling thread. Call it once a frame.
    void Poll();

    // Off: LogEvent drops events from the next one, what waits in memory or in the queue is deleted
    // and nothing more is sent. A client made with collectionEnabled false empties its queue too.
    void SetAnalyticsCollectionEnabled(bool enabled);
    // Applies to the events logged after it. An empty value removes the property; a name or value
    // outside the limits is logged and ignored.
    void SetUserProperty(std::string_view name, std::string_view value);
    void SetUserId(std::string_view userId); // empty: events carry no user id
    // Stamps the event with the current time and hands it to the writer thread; never waits on disk
    // or network. An event outside the limits is logged once and dropped.
    void LogEvent(std::string_view name, std::span<const Parameter> parameters = {});
    void LogEvent(std::string_view name, std::initializer_list<Parameter> parameters) {
        LogEvent(name, std::span<const Parameter>(parameters.begin(), parameters.size()));
    }

    // Waits until every event logged so far is committed to the queue (the writer commits as soon as
    // it wakes). False when that did not happen within `timeout`.
    bool WaitUntilDurable(std::chrono::milliseconds timeout);
    DependencyStatus Status() const { return _status.load(); }
    AnalyticsStats Stats() const;

    // Stops the threads: what is logged is committed, then delivery goes on until the queue is empty
    // or shutdownBudget has passed. Called by the destructor; later calls do nothing.
    void Shutdown();

private:
    void Log(LogLevel level, const std::string& line) const;
    void RunWriter();
    void RunSender();
    DependencyStatus Check();
    void Deliver(std::vector<QueuedEvent>& batch);
    std::chrono::milliseconds NextRetryDelay();

    const AnalyticsSettings _settings;
    const std::string _redactedEndpoint;

    // Caller's thread only.
    bool _collectionEnabled;
    std::string _eventIdPrefix; // random, one per client object
    std::uint64_t _eventCount = 0;
    std::string _userId;
    std::map<std::string, std::string, std::less<>> _userProperties;
    std::string _userPropertiesJson;

    // Continuations for Poll().
    std::mutex _continuationMutex;
    std::vector<std::function<void()>> _continuations;
    std::vector<std::function<void(DependencyStatus)>> _waitingForCheck; // under _continuationMutex
    bool _checkStarted = false;                                          // under _continuationMutex
    bool _checkDone = false;                                             // under _continuationMutex

    // Events handed to the writer.
    std::mutex _pendingMutex;
    std::condition_variable _pendingReady;
    std::condition_variable _durableChanged;
    std::vector<QueuedEvent> _pending;
    std::uint64_t _loggedSeq = 0;  // events handed over
    std::uint64_t _durableSeq = 0; // of those, committed (or discarded once storage is gone)
    bool _stopWriter = false;
    bool _purge = false; // the queue is to be emptied (collection was switched off)

    // Sender's wake-ups.
    std::mutex _senderMutex;
    std::condition_variable _senderWake;
    bool _stopSender = false;
    std::chrono::steady_clock::time_point _senderDeadline{};
    std::condition_variable _senderExited;
    bool _senderDone = false; // under _senderMutex
    std::atomic<bool> _abortRequest{false};
    std::atomic<bool> _accepting{false}; // false when off or when the check failed
    std::atomic<bool> _collecting;       // the sender's view of _collectionEnabled
    std::atomic<bool> _purging{false};   // a purge is asked for and not done: nothing is sent

    std::atomic<DependencyStatus> _status{DependencyStatus::UnavailableOther};
    EventQueue _queue;
    std::thread _writer;
    std::thread _sender;
    bool _shutDown = false;
    unsigned _attempt = 0;      // sender thread: failed deliveries in a row
    std::uint64_t _jitterState; // sender thread
    // Sender thread: rows delivered whose deletion from the queue failed; deleted before anything
    // else is sent, so that they never go twice from this run.
    std::vector<std::int64_t> _deliveredKept;
    bool _refusalLogged = false; // sender thread: the endpoint's 401/403/404 was said

    std::atomic<std::uint64_t> _logged{0}, _rejected{0}, _durable{0}, _delivered{0}, _refused{0},
        _overflowDropped{0}, _staleDropped{0}, _failedAttempts{0}, _optOutDeleted{0};
};

} // namespace analytics
