// AnalyticsClient: the caller's side (log, user data, continuations), the writer thread that commits
// events to the queue, and the sender thread that delivers them.
#include "analytics/AnalyticsClient.h"

#include "analytics/HttpPoster.h"
#include "analytics/Limits.h"
#include "analytics/WireFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <random>
#include <utility>

namespace analytics {

namespace {

// Turns logged events into HTTP requests through two hand-overs. LogEvent encodes an event and
// puts it in a memory list; the writer thread checks the settings, opens the queue and appends
// that list to it in batches; the sender thread reads the oldest rows, posts them and removes them
// once they are answered for. _continuationMutex guards the callbacks run by Poll, _pendingMutex
// the memory list and its sequence numbers, and _senderMutex the sender's sleep and stop flags.
// The writer starts the sender, so Shutdown has to finish the writer before it touches the sender.
std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Names in log lines are cut: a hostile name must not flood the log.
std::string Shown(std::string_view text) {
    // Counted in bytes: a text of 60 bytes is shown whole, one of 61 becomes its first 60 and
    // three dots.
    constexpr std::size_t Max = 60;
    return text.size() <= Max ? std::string(text) : std::string(text.substr(0, Max)) + "...";
}

} // namespace

// The parameter is moved from first, so every later initialiser reads _settings. The lowest bit of
// the jitter state is forced to 1 because xorshift never leaves a state of zero.
AnalyticsClient::AnalyticsClient(AnalyticsSettings settings)
    : _settings(std::move(settings)), _redactedEndpoint(HttpPoster::RedactUrl(_settings.endpoint)),
      _collectionEnabled(_settings.collectionEnabled), _collecting(_settings.collectionEnabled),
      _jitterState(std::random_device{}() | 1ULL) {
    // Without an endpoint the check can only end as disabled, so events are turned away from the
    // start instead of being collected and then discarded.
    _accepting = !_settings.endpoint.empty();
    // Asks the writer's first pass to empty what an earlier run left in the queue. _purging holds
    // the sender back until then, even if collection is switched on in the meantime.
    _purge = !_settings.collectionEnabled;
    _purging = _purge;
    std::random_device random;
    // Sixteen hex digits, drawn anew for each client, keep event ids of different runs apart
    // although _eventCount starts again at zero. Draws of 42 and 7 give 0000002a00000007, so the
    // first event is 0000002a00000007-1.
    _eventIdPrefix = fmt::format("{:08x}{:08x}", random(), random());
}

AnalyticsClient::~AnalyticsClient() {
    // Both threads use this object's members, and destroying a joinable std::thread ends the
    // process, so they are joined before any member goes away.
    Shutdown();
}

void AnalyticsClient::Log(LogLevel level, const std::string& line) const {
    // Called from the caller's, the writer's and the sender's thread without a lock, so a sink
    // must cope with overlapping calls.
    if (_settings.log) {
        _settings.log(level, line);
    }
}

// --- the caller's thread ---

void AnalyticsClient::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> continuation) {
    std::lock_guard lock(_continuationMutex);
    // The lock makes this an either-or: the continuation finds the check done and is queued here,
    // or joins _waitingForCheck before RunWriter hands that list over. It cannot fall between the
    // two.
    if (_checkDone) {
        const DependencyStatus status = _status.load();
        _continuations.emplace_back(
            [continuation = std::move(continuation), status] { continuation(status); });
        return;
    }
    _waitingForCheck.push_back(std::move(continuation));
    // _shutDown is read under the mutex Shutdown sets it under, so no writer can start once
    // Shutdown has gone on to join it.
    if (!_checkStarted && !_shutDown) {
        _checkStarted = true;
        _writer = std::thread(&AnalyticsClient::RunWriter, this);
    }
}

void AnalyticsClient::Poll() {
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(_continuationMutex);
        // Swapped out so that the continuations run without the lock: one may itself call
        // CheckAndFixDependenciesAsync, which takes the same mutex. What it queues then runs on
        // the next Poll.
        due.swap(_continuations);
    }
    for (std::size_t i = 0; i < due.size(); ++i) {
        try {
            due[i]();
        } catch (...) {
            // The rest still run, on the next Poll().
            std::lock_guard lock(_continuationMutex);
            // The remainder goes in front of anything queued meanwhile, which keeps the order. The
            // continuation that threw is not put back: if the second of four throws, the third and
            // fourth are kept.
            _continuations.insert(_continuations.begin(),
                                  std::make_move_iterator(due.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                                  std::make_move_iterator(due.end()));
            throw;
        }
    }
}

void AnalyticsClient::SetAnalyticsCollectionEnabled(bool enabled) {
    _collectionEnabled = enabled;
    _collecting = enabled;
    if (!enabled) {
        std::size_t waiting = 0;
        {
            std::lock_guard lock(_pendingMutex);
            waiting = _pending.size();
            _pending.clear();
            // The cleared events will never be committed, so they count as settled; otherwise
            // WaitUntilDurable would wait for them.
            _durableSeq = _loggedSeq;
            _purge = true;
            _purging = true;
        }
        _optOutDeleted.fetch_add(waiting);
        _pendingReady.notify_one();
        _durableChanged.notify_all();
    }
    { std::lock_guard lock(_senderMutex); }
    // The sender tests its flags while holding _senderMutex. Passing through that mutex after
    // changing them means it has either not tested them yet or is already asleep, so this wake-up
    // is not missed.
    _senderWake.notify_all();
}

void AnalyticsClient::SetUserProperty(std::string_view name, std::string_view value) {
    std::string error;
    if (!WireFormat::CheckUserProperty(name, value, error)) {
        Log(LogLevel::Error, fmt::format("Analytics user property not set: {}", error));
        return;
    }
    // An empty value means removal, and removing a name that was never set does nothing.
    if (value.empty()) {
        if (auto found = _userProperties.find(name); found != _userProperties.end()) {
            _userProperties.erase(found);
        }
    } else if (auto found = _userProperties.find(name); found != _userProperties.end()) {
        // Replacing comes before the count test, so a known property can still be changed when the
        // limit is reached; only a new name is turned away.
        found->second = value;
    } else if (_userProperties.size() >= limits::UserProperties) {
        Log(LogLevel::Error, fmt::format("Analytics user property \"{}\" not set: at most {} properties",
                                         name, limits::UserProperties));
        return;
    } else {
        _userProperties.emplace(std::string(name), std::string(value));
    }
    // Encoded once per change, so that LogEvent only has to copy a finished string.
    _userPropertiesJson = WireFormat::EncodeUserProperties(_userProperties);
}

void AnalyticsClient::SetUserId(std::string_view userId) {
    std::string error;
    // A user id that fails the check leaves the earlier one in force.
    if (!WireFormat::CheckUserId(userId, error)) {
        Log(LogLevel::Error, fmt::format("Analytics user id not set: {}", error));
        return;
    }
    _userId = userId;
}

void AnalyticsClient::LogEvent(std::string_view name, std::span<const Parameter> parameters) {
    if (!_collectionEnabled || !_accepting.load(std::memory_order_relaxed)) {
        return;
    }
    QueuedEvent event;
    event.loggedMicros = NowMicros();
    // Counted before encoding can fail, so a rejected event uses up a number: ids may have gaps
    // but do not repeat within a client.
    const std::string eventId = fmt::format("{}-{}", _eventIdPrefix, ++_eventCount);
    std::string error;
    if (!WireFormat::EncodeEvent(name, parameters, event.loggedMicros, eventId, event.json, error)) {
        _rejected.fetch_add(1, std::memory_order_relaxed);
        Log(LogLevel::Error, fmt::format("Analytics event \"{}\" not logged: {}", Shown(name), Shown(error)));
        return;
    }
    // Copied into the event, so a later change of user id or properties does not alter events
    // already logged.
    event.userId = _userId;
    event.userProperties = _userPropertiesJson;
    bool overflow = false;
    {
        std::lock_guard lock(_pendingMutex);
        // RunWriter clears _accepting and empties _pending under this same lock, so this second
        // look keeps an event from being added to a list nobody will empty again.
        if (!_accepting.load(std::memory_order_relaxed)) {
            return; // the check failed while this event was being made
        }
        // Before the queue is open (or while the writer is far behind) memory holds the same bound.
        if (_pending.size() >= _settings.maxQueuedEvents && !_pending.empty()) {
            // The emptiness test guards the erase when maxQueuedEvents is 0; memory then holds one
            // event, the latest. A dropped event keeps its place in _loggedSeq, which the writer's
            // next batch covers.
            _pending.erase(_pending.begin());
            overflow = true;
        }
        _pending.push_back(std::move(event));
        ++_loggedSeq;
    }
    _pendingReady.notify_one();
    _logged.fetch_add(1, std::memory_order_relaxed);
    if (overflow) {
        const auto total = _overflowDropped.fetch_add(1) + 1;
        Log(LogLevel::Error,
            fmt::format("Analytics queue full: dropped the oldest event ({} so far)", total));
    }
}

bool AnalyticsClient::WaitUntilDurable(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_pendingMutex);
    // Fixed on entry, so the wait has a definite end. With nothing outstanding it returns true at
    // once; before a check has started there is no writer, so outstanding events make it run to
    // the timeout.
    const std::uint64_t target = _loggedSeq;
    return _durableChanged.wait_for(lock, timeout, [&] { return _durableSeq >= target; });
}

AnalyticsStats AnalyticsClient::Stats() const {
    AnalyticsStats stats;
    // The counters are read one after another while the threads go on, so they are not one
    // consistent moment: durable may briefly run ahead of logged, which LogEvent raises only after
    // the hand-over.
    stats.logged = _logged.load();
    stats.rejected = _rejected.load();
    stats.durable = _durable.load();
    stats.delivered = _delivered.load();
    stats.refused = _refused.load();
    stats.overflowDropped = _overflowDropped.load();
    stats.staleDropped = _staleDropped.load();
    stats.failedAttempts = _failedAttempts.load();
    stats.optOutDeleted = _optOutDeleted.load();
    stats.queued = _queue.Count();
    return stats;
}

void AnalyticsClient::Shutdown() {
    {
        std::lock_guard lock(_continuationMutex);
        if (_shutDown) {
            return;
        }
        _shutDown = true;
    }
    // Taken before the writer is joined, so the time of the last commit comes out of the same
    // budget as the delivery.
    const auto deadline = std::chrono::steady_clock::now() + _settings.shutdownBudget;
    {
        std::lock_guard lock(_pendingMutex);
        _stopWriter = true;
    }
    _pendingReady.notify_all();
    if (_writer.joinable()) {
        // Joined first for two reasons: its last batch has to be in the queue before the sender is
        // told to finish, and _sender is assigned on the writer thread, so only after this join
        // can it be read here.
        _writer.join(); // commits what was logged: milliseconds
    }
    {
        std::lock_guard lock(_senderMutex);
        _stopSender = true;
        _senderDeadline = deadline;
    }
    _senderWake.notify_all();
    if (_sender.joinable()) {
        {
            std::unique_lock lock(_senderMutex);
            // Ends early when the sender reports that it is done. The join below has no time limit
            // of its own, which is why the abort flag is set before it.
            _senderExited.wait_until(lock, deadline, [&] { return _senderDone; });
        }
        _abortRequest = true; // ends a POST in flight; its events stay queued
        _sender.join();
    }
    const std::size_t left = _queue.Count();
    if (left > 0) {
        Log(LogLevel::Info, fmt::format("Analytics: {} events kept for the next start", left));
    }
}

// --- the writer thread ---

DependencyStatus AnalyticsClient::Check() {
    // Told apart from a bad address and not logged: an empty endpoint is how analytics is switched
    // off.
    if (_settings.endpoint.empty()) {
        return DependencyStatus::UnavailableDisabled;
    }
    if (!HttpPoster::IsHttpUrl(_settings.endpoint)) {
        Log(LogLevel::Error, fmt::format("Analytics endpoint is not an http:// or https:// address: {}",
                                         Shown(_redactedEndpoint)));
        return DependencyStatus::UnavailableInvalid;
    }
    if (_settings.clientId.empty()) {
        Log(LogLevel::Error, "Analytics: no client id was given");
        return DependencyStatus::UnavailableInvalid;
    }
    std::string repairNote;
    std::string error;
    const bool opened = _queue.Open(_settings.databasePath, repairNote, error);
    // Logged before the result is looked at, so the note about a repair is not lost when opening
    // fails after all.
    if (!repairNote.empty()) {
        Log(LogLevel::Error, repairNote);
    }
    if (!opened) {
        Log(LogLevel::Error, fmt::format("Analytics queue cannot be opened: {}", error));
        return DependencyStatus::UnavailableStorage;
    }
    if (!HttpPoster().Ready()) {
        Log(LogLevel::Error, "Analytics: libcurl cannot be initialised");
        return DependencyStatus::UnavailableHttp;
    }
    return DependencyStatus::Available;
}

void AnalyticsClient::RunWriter() {
    const DependencyStatus status = Check();
    // Stored before _checkDone is set, so a caller that sees _checkDone under the lock reads the
    // final status.
    _status = status;
    {
        std::lock_guard lock(_continuationMutex);
        _checkDone = true;
        for (auto& waiting : _waitingForCheck) {
            _continuations.emplace_back(
                [continuation = std::move(waiting), status] { continuation(status); });
        }
        _waitingForCheck.clear();
    }
    if (status != DependencyStatus::Available) {
        std::lock_guard lock(_pendingMutex);
        // Changed together with the clearing, under the lock LogEvent takes to add an event, so
        // nothing can slip in afterwards. The notification releases a caller in WaitUntilDurable.
        _accepting = false;
        _pending.clear();
        _durableSeq = _loggedSeq; // nothing more will be stored
        _durableChanged.notify_all();
        return;
    }
    if (_queue.Count() > 0) {
        Log(LogLevel::Info, fmt::format("Analytics: {} events queued from an earlier run", _queue.Count()));
    }
    // Started only once the queue is open and HTTP is ready; after a failed check there is no
    // sender, and Shutdown finds _sender not joinable.
    _sender = std::thread(&AnalyticsClient::RunSender, this);

    std::vector<QueuedEvent> batch;
    for (;;) {
        std::uint64_t seq = 0;
        bool purge = false;
        {
            std::unique_lock lock(_pendingMutex);
            _pendingReady.wait(lock, [&] { return !_pending.empty() || _stopWriter || _purge; });
            // Takes the request but leaves _purging set, so the sender stays held back until the
            // queue has been dealt with below.
            purge = std::exchange(_purge, false);
            // A stop request alone does not end the loop: events still pending are taken as one
            // more batch, and only the pass that finds neither events nor a purge returns.
            if (_pending.empty() && !purge) {
                return; // stopping, and everything is committed
            }
            // Batch is empty here, so the swap empties _pending in one short step and the disk
            // work runs without blocking LogEvent. The sequence number read under the same lock
            // covers exactly the events handed over up to now.
            batch.swap(_pending);
            seq = _loggedSeq;
        }
        std::size_t dropped = 0;
        std::string error;
        // Before the batch: its events were logged after collection was switched off (and on again).
        if (purge) {
            // Read before clearing, since the count is gone afterwards.
            const std::size_t queued = _queue.Count();
            if (_queue.Clear(error)) {
                _optOutDeleted.fetch_add(queued);
                if (queued > 0) {
                    Log(LogLevel::Info,
                        fmt::format("Analytics collection is off: {} queued events deleted", queued));
                }
            } else {
                Log(LogLevel::Error, fmt::format("Analytics queue cannot be emptied: {}", error));
            }
            std::lock_guard lock(_pendingMutex);
            _purging = _purge; // another purge may have been asked for meanwhile
        }
        if (!batch.empty()) {
            if (_queue.Append(batch, _settings.maxQueuedEvents, dropped, error)) {
                _durable.fetch_add(batch.size());
            } else {
                Log(LogLevel::Error,
                    fmt::format("Analytics: {} events could not be stored: {}", batch.size(), error));
            }
        }
        if (dropped > 0) {
            const auto total = _overflowDropped.fetch_add(dropped) + dropped;
            Log(LogLevel::Error, fmt::format("Analytics queue full: dropped the {} oldest events ({} so far)",
                                             dropped, total));
        }
        // The swap at the top of the loop hands this vector back as _pending, so it must be empty
        // or stored events would be queued twice.
        batch.clear();
        {
            std::lock_guard lock(_pendingMutex);
            _durableSeq = seq;
        }
        _durableChanged.notify_all();
        {
            std::lock_guard lock(_senderMutex); // no lost wake-up between the sender's check and its wait
        }
        _senderWake.notify_all();
    }
}

// --- the sender thread ---

std::chrono::milliseconds AnalyticsClient::NextRetryDelay() {
    // The cap keeps the shift within 64 bits however long an outage lasts. With a base of 1000 ms
    // and a maximum of 60000 ms, the waits before jitter are 1000, 2000, 4000 and so on, then
    // 60000 from the seventh failure.
    const unsigned shift = std::min(_attempt, 20U);
    ++_attempt;
    const auto full = std::min<std::int64_t>(_settings.retryMaxDelay.count(),
                                             _settings.retryBaseDelay.count() * (std::int64_t{1} << shift));
    // xorshift64: jitter spreads the retries of many clients after a shared outage.
    _jitterState ^= _jitterState << 13;
    _jitterState ^= _jitterState >> 7;
    _jitterState ^= _jitterState << 17;
    // The remainder runs from 0 to 1000000, so the fraction lies between 0.5 and 1.0: a full wait
    // of 8000 ms becomes 4000 to 8000 ms.
    const double fraction = 0.5 + 0.5 * static_cast<double>(_jitterState % 1000001) / 1000000.0;
    return std::chrono::milliseconds(static_cast<std::int64_t>(static_cast<double>(full) * fraction));
}

void AnalyticsClient::RunSender() {
    HttpPoster poster;
    std::vector<QueuedEvent> rows;
    auto nextAttempt = std::chrono::steady_clock::now();
    // Lets shutdown make one attempt during a back-off. If that fails, nextAttempt lies ahead and
    // the loop ends; after a success nextAttempt is now, so further batches go out until the queue
    // is empty or the deadline passes.
    bool triedSinceStop = false;
    for (;;) {
        bool stopping = false;
        {
            std::unique_lock lock(_senderMutex);
            for (;;) {
                const auto now = std::chrono::steady_clock::now();
                stopping = _stopSender;
                // Rows in _deliveredKept are still in the queue and counted here, so their
                // deletion is retried even when no new event arrives.
                const bool due = _collecting.load() && !_purging.load() && _queue.Count() > 0;
                if (stopping) {
                    // One attempt at shutdown even while backing off; after a failure the rest waits.
                    if (!due || now >= _senderDeadline || (triedSinceStop && now < nextAttempt)) {
                        _senderDone = true;
                        _senderExited.notify_all();
                        return;
                    }
                    break;
                }
                if (due && now >= nextAttempt) {
                    break;
                }
                if (due) {
                    // A wake-up before nextAttempt only repeats the tests, so newly stored events
                    // do not shorten a back-off.
                    _senderWake.wait_until(lock, nextAttempt);
                } else {
                    // No time limit is needed: the writer after each pass, a change of the
                    // collection setting and Shutdown all notify.
                    _senderWake.wait(lock);
                }
            }
        }
        if (stopping) {
            triedSinceStop = true;
        }
        std::string error;
        // Comes before reading, because ReadOldest could return these rows again. They are counted
        // as delivered only once they are deleted.
        if (!_deliveredKept.empty()) {
            if (_queue.Remove(_deliveredKept, error)) {
                _delivered.fetch_add(_deliveredKept.size());
                _deliveredKept.clear();
                _attempt = 0;
            } else {
                const auto delay = NextRetryDelay();
                nextAttempt = std::chrono::steady_clock::now() + delay;
                Log(LogLevel::Error, fmt::format("Analytics queue cannot be written: {}: next try in {} ms",
                                                 error, delay.count()));
            }
            continue;
        }
        if (!_queue.ReadOldest(limits::EventsPerRequest, rows, error)) {
            Log(LogLevel::Error, fmt::format("Analytics queue cannot be read: {}", error));
            nextAttempt = std::chrono::steady_clock::now() + NextRetryDelay();
            continue;
        }

        // Events past the age limit would be refused: drop them, one line each.
        const std::int64_t now = NowMicros();
        std::vector<std::int64_t> stale;
        std::erase_if(rows, [&](const QueuedEvent& row) {
            // An event stamped later than the present clock, as after the clock was set back, has
            // a negative age and is kept.
            if (now - row.loggedMicros <= limits::MaxEventAgeMicros) {
                return false;
            }
            stale.push_back(row.id);
            // The division turns microseconds into whole hours, rounded down: 73.5 hours is shown
            // as 73.
            Log(LogLevel::Error,
                fmt::format("Analytics event {} dropped: logged {} hours ago, past the 72 hour limit", row.id,
                            (now - row.loggedMicros) / 3600000000LL));
            return true;
        });
        if (!stale.empty()) {
            if (_queue.Remove(stale, error)) {
                _staleDropped.fetch_add(stale.size());
            } else {
                Log(LogLevel::Error, fmt::format("Analytics queue cannot be written: {}", error));
            }
        }
        // Every row read was too old; newer ones may follow, so the loop looks again.
        if (rows.empty()) {
            continue;
        }

        // One request carries one user id and one set of user properties, and stays under the size limit.
        std::vector<std::string> events;
        std::vector<std::int64_t> ids;
        std::size_t bytes =
            200 + rows.front().userId.size() + rows.front().userProperties.size() + _settings.clientId.size();
        for (QueuedEvent& row : rows) {
            // The batch ends at the first row that differs, which keeps the order: users A, A, B,
            // A make three requests. The first row is taken whatever its size, as it would
            // otherwise block the queue for good.
            if (row.userId != rows.front().userId || row.userProperties != rows.front().userProperties ||
                (!events.empty() && bytes + row.json.size() + 1 > limits::BodyBytes)) {
                break;
            }
            bytes += row.json.size() + 1;
            ids.push_back(row.id);
            // Only the JSON is moved out; the first row's user id and properties are still needed
            // for the comparisons and the request body.
            events.push_back(std::move(row.json));
        }
        const std::string body = WireFormat::RequestBody(_settings.clientId, rows.front().userId,
                                                         rows.front().userProperties, events);

        auto timeout = _settings.requestTimeout;
        if (stopping) {
            timeout = std::min(timeout, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            _senderDeadline - std::chrono::steady_clock::now()));
        }
        const HttpAnswer answer = poster.Post(_settings.endpoint, body, timeout, _abortRequest);
        if (answer.status >= 200 && answer.status < 300) {
            _attempt = 0;
            // A refusal after this success is news again and gets its own log line.
            _refusalLogged = false;
            // The next batch may go at once, so a backlog drains without pauses.
            nextAttempt = std::chrono::steady_clock::now();
            if (_queue.Remove(ids, error)) {
                _delivered.fetch_add(ids.size());
            } else {
                // Kept out of every later batch until they are deleted: a delivered event is not sent
                // again from this run, and the queue is not hammered while it fails.
                _deliveredKept = std::move(ids);
                const auto delay = NextRetryDelay();
                nextAttempt += delay;
                Log(LogLevel::Error, fmt::format("Analytics: {} delivered events cannot be deleted from the "
                                                 "queue ({}): next try in {} ms, none is sent again",
                                                 _deliveredKept.size(), error, delay.count()));
            }
        } else if (answer.status == 401 || answer.status == 403 || answer.status == 404) {
            // A wrong address or API secret: the events are kept for when the endpoint is fixed.
            _failedAttempts.fetch_add(1);
            const auto delay = NextRetryDelay();
            nextAttempt = std::chrono::steady_clock::now() + delay;
            // Said once until a 2xx answer resets it; the attempts themselves go on with growing
            // waits.
            if (!_refusalLogged) {
                _refusalLogged = true;
                Log(LogLevel::Error,
                    fmt::format(
                        "Analytics collector {} refuses the events with HTTP {} (check the address and "
                        "its api_secret): they stay queued and are tried again with growing waits",
                        _redactedEndpoint, answer.status));
            }
        } else if (answer.status >= 400 && answer.status < 500 && answer.status != 408 &&
                   answer.status != 429) {
            // The collector will never take this batch: keeping it would block every later event.
            Log(LogLevel::Error,
                fmt::format("Analytics collector {} refused {} events with HTTP {}: {}", _redactedEndpoint,
                            ids.size(), answer.status, Shown(answer.body)));
            if (_queue.Remove(ids, error)) {
                _refused.fetch_add(ids.size());
            }
            // The endpoint did answer, so a later failure starts again from the shortest wait.
            _attempt = 0;
        } else {
            // Whatever is left is taken as passing: no answer at all (status 0), 5xx, 408, 429,
            // and also redirects. The rows stay in the queue and are read again for the next
            // attempt.
            _failedAttempts.fetch_add(1);
            const auto delay = NextRetryDelay();
            nextAttempt = std::chrono::steady_clock::now() + delay;
            const std::string reason =
                answer.status != 0 ? fmt::format("HTTP {}", answer.status) : fmt::format("{}", answer.error);
            Log(LogLevel::Info,
                fmt::format("Analytics delivery of {} events to {} failed ({}): next try in {} ms",
                            ids.size(), _redactedEndpoint, reason, delay.count()));
        }
    }
}

} // namespace analytics
