// AnalyticsClient against the reference server's collector on a loopback port: batching, retries,
// refused batches, events outside the limits, a killed process, a corrupt queue, shutdown.
#include "analytics/AnalyticsClient.h"

#include "CollectorProcess.h"
#include "analytics/AnalyticsNames.h"
#include "analytics/EventQueue.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace analytics {
namespace {

using namespace std::chrono_literals;
using analyticstest::CollectorProcess;

// The client's log lines, taken from any thread.
struct Lines {
    // Mutable so that the const counting methods can lock it too.
    mutable std::mutex mutex;
    std::vector<std::pair<LogLevel, std::string>> lines;

    // The returned function points back at this object, which must outlive any client that holds
    // it. The line is copied because a string_view does not own its text.
    std::function<void(LogLevel, std::string_view)> Sink() {
        return [this](LogLevel level, std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(level, std::string(line));
        };
    }
    // Counts lines, not occurrences: a line holding the text twice adds one. The level must match
    // exactly.
    std::size_t Count(LogLevel level, const std::string& text) const {
        std::lock_guard lock(mutex);
        std::size_t n = 0;
        for (const auto& [l, line] : lines) {
            n += l == level && line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // Adds up the Info and Error lines, so a check that some text is absent speaks for these two
    // levels.
    bool Any(const std::string& text) const {
        return Count(LogLevel::Info, text) + Count(LogLevel::Error, text) > 0;
    }
};

// Gives each test an empty folder, settings with short retry waits and a captured log. The usual
// course is to start a collector, make a client on it, run Check, log events, and poll with
// WaitFor until Stats() shows the expected count; then the collector's own record is compared with
// what was logged. Some tests log before Check, so that their events are waiting together when it
// runs.
class AnalyticsClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test runs going on at the same time out of each
        // other's folders.
        _dir = std::filesystem::temp_directory_path() /
               ("analytics-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id may have left, since a leftover
        // queue would add events to this test.
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    AnalyticsSettings Settings(const std::string& endpoint) {
        AnalyticsSettings settings;
        settings.endpoint = endpoint;
        // The path is the same on every call within a test, so a second client opens the queue
        // that the first one left. The restart tests depend on this.
        settings.databasePath = (_dir / "queue.db").string();
        settings.clientId = "client-1";
        // Short waits let the tests with failing requests get through several retries well inside
        // WaitFor's 15 s.
        settings.retryBaseDelay = 40ms;
        settings.retryMaxDelay = 400ms;
        settings.requestTimeout = 2000ms;
        settings.log = _lines.Sink();
        return settings;
    }

    // Runs the check and Poll() until its continuation has run; returns its status.
    static DependencyStatus Check(AnalyticsClient& client) {
        std::optional<DependencyStatus> status;
        client.CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
        WaitFor(client, [&] { return status.has_value(); });
        // If the continuation never ran, this gives a status that no test here expects, so the
        // caller's comparison fails instead of reading an empty optional.
        return status.value_or(DependencyStatus::UnavailableOther);
    }

    // Polls the client until `done` holds; a hang guard of 15 s, never a timed assertion.
    template <class Predicate>
    static bool WaitFor(AnalyticsClient& client, Predicate done) {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        // The condition is tested before the deadline and before polling, so one that already
        // holds returns true without a Poll().
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            client.Poll();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    std::filesystem::path _dir;
    Lines _lines;
};

TEST_F(AnalyticsClientTest, DeliversInBatchesOfAtMost25WithOrderedTypedParameters) {
    CollectorProcess collector;
    AnalyticsClient client(Settings(collector.Endpoint()));
    client.SetUserId("uber_user_510");
    client.SetUserProperty(names::UserPropertySignUpMethod, "Google");
    // Taken before the first LogEvent, as the lower bound for the timestamps checked below.
    const auto before = std::chrono::system_clock::now();
    // Logged before the check: all 60 reach the queue in one commit, so the sender sees them at once.
    for (int i = 0; i < 60; ++i) {
        client.LogEvent(
            "turn_started",
            {{"room_id", std::string("R1")}, {"current_turn", std::int64_t{i}}, {"combo_bonus_value", 1.5}});
    }
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 60; }));

    const auto requests = collector.Requests();
    std::vector<int> sizes;
    for (const auto& request : requests) {
        EXPECT_EQ(request["status"], 204);
        sizes.push_back(request["events"]);
    }
    // 60 events at 25 a request make two full batches and a rest of 10.
    EXPECT_EQ(sizes, (std::vector<int>{25, 25, 10}));
    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 60U);
    const auto micros = [](auto time) {
        return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
    };
    for (int i = 0; i < 60; ++i) {
        const auto& event = events[static_cast<std::size_t>(i)];
        EXPECT_EQ(event["name"], "turn_started");
        EXPECT_EQ(event["client_id"], "client-1");
        EXPECT_EQ(event["user_id"], "uber_user_510");
        // The loop index is the number logged, so a lost, repeated or swapped event shows up as a
        // mismatch at its position.
        EXPECT_EQ(event["params"]["current_turn"], i); // in order, nothing twice
        EXPECT_TRUE(event["params"]["current_turn"].is_number_integer());
        EXPECT_EQ(event["params"]["combo_bonus_value"], 1.5);
        EXPECT_EQ(event["params"]["room_id"], "R1");
        EXPECT_GE(event["timestamp_micros"].get<std::int64_t>(), micros(before));
        EXPECT_LE(event["timestamp_micros"].get<std::int64_t>(), micros(std::chrono::system_clock::now()));
    }
    // The expected order is not alphabetical: the parameters stand as they were logged, followed
    // by the event_id that the test did not pass.
    std::vector<std::string> order;
    for (const auto& [name, value] : events[0]["params"].items()) {
        order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"room_id", "current_turn", "combo_bonus_value", "event_id"}));
}

// Without an answer the client cannot tell a stored batch from one that never arrived, so it must
// send again. The collector then sees the same three events twice, counts three duplicates and
// still holds three events.
TEST_F(AnalyticsClientTest, ABatchWhoseAnswerWasLostGoesAgainAndTheCollectorKeepsOneCopy) {
    CollectorProcess collector;
    collector.LoseAnswers(1);
    AnalyticsClient client(Settings(collector.Endpoint()));
    for (int i = 0; i < 3; ++i) {
        client.LogEvent("turn_started", {{"current_turn", std::int64_t{i}}});
    }
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 3; }));

    const auto requests = collector.Requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[0]["events"], 3) << "stored, but the answer never came";
    EXPECT_EQ(requests[1]["status"], 204);
    EXPECT_EQ(collector.Duplicates(), 3);
    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 3U);
    // A set drops repeats, so three entries prove three different ids.
    std::set<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[static_cast<std::size_t>(i)]["params"]["current_turn"], i);
        ids.insert(events[static_cast<std::size_t>(i)]["params"]["event_id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), 3U) << "one id per event";
}

TEST_F(AnalyticsClientTest, ADeletionThatFailsAfterA2xxWaitsAndNeverSendsTheBatchAgain) {
    CollectorProcess collector;
    // Failing answers keep the event in the queue until the lock below is held. With a working
    // collector the client could deliver and delete it before the lock was in place.
    collector.Fail(503, 1000000);
    AnalyticsClient client(Settings(collector.Endpoint()));
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    client.LogEvent("delivered_once");
    ASSERT_TRUE(client.WaitUntilDurable(5s));
    // Another connection holds the write lock: the client's deletion fails after its busy timeout.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((_dir / "queue.db").string().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The collector recovers only after the lock is taken, so the batch can be accepted while its
    // row cannot be deleted.
    collector.Fail(0, 0);
    // Counts the requests answered with 204. The 503 answers from before the lock do not matter
    // here.
    const auto answered = [&] {
        std::size_t n = 0;
        for (const auto& request : collector.Requests()) {
            n += request["status"] == 204 ? 1 : 0;
        }
        return n;
    };
    ASSERT_TRUE(WaitFor(client, [&] { return answered() == 1; }));
    ASSERT_TRUE(WaitFor(client, [&] { return _lines.Any("delivered events cannot be deleted"); }));
    std::this_thread::sleep_for(2500ms); // past a second deletion's busy timeout
    EXPECT_EQ(answered(), 1U) << "the delivered batch was sent again";
    // Releases the write lock, so the pending deletion can go through. The wait below needs both
    // numbers: the event counted as delivered and its row gone.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 1 && client.Stats().queued == 0; }));
    // A second event shows that the sender carries on after the trouble. Two accepted requests in
    // total means one for each event.
    client.LogEvent("after");
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 2; }));
    EXPECT_EQ(answered(), 2U);
    EXPECT_EQ(collector.Events().size(), 2U);
}

// These statuses are treated unlike the 400 further down: the events stay queued and are tried
// again, so they arrive once the endpoint accepts them.
TEST_F(AnalyticsClientTest, AnEndpointThatRefusesWith401Or404KeepsTheEventsAndSaysSoOnce) {
    for (const int status : {401, 403, 404}) {
        SCOPED_TRACE(status);
        CollectorProcess collector;
        // Three refusals and then normal service: the fourth request delivers both events, which
        // gives the 3 failed attempts expected below.
        collector.Fail(status, 3);
        AnalyticsSettings settings = Settings(collector.Endpoint());
        // A database for each status, so that no round starts with rows from the one before.
        settings.databasePath = (_dir / ("queue-" + std::to_string(status) + ".db")).string();
        AnalyticsClient client(settings);
        client.LogEvent("kept_one");
        client.LogEvent("kept_two");
        ASSERT_EQ(Check(client), DependencyStatus::Available);
        ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 2; }));
        EXPECT_EQ(client.Stats().refused, 0U);
        EXPECT_EQ(client.Stats().failedAttempts, 3U);
        EXPECT_EQ(collector.Events().size(), 2U);
        // Three refusals must give one line. The log is shared by the three rounds, and the status
        // in the text keeps their counts apart.
        EXPECT_EQ(_lines.Count(LogLevel::Error, "refuses the events with HTTP " + std::to_string(status)),
                  1U);
    }
    EXPECT_FALSE(_lines.Any("TOPSECRET"));
}

TEST_F(AnalyticsClientTest, SwitchingCollectionOffDeletesWhatIsQueuedAndStopsAtTheNextEvent) {
    CollectorProcess collector;
    // Nothing can be delivered while this lasts, so the three events are still queued when
    // collection is switched off.
    collector.Fail(503, 1000000);
    {
        AnalyticsClient client(Settings(collector.Endpoint()));
        ASSERT_EQ(Check(client), DependencyStatus::Available);
        for (int i = 0; i < 3; ++i) {
            client.LogEvent("queued");
        }
        ASSERT_TRUE(client.WaitUntilDurable(5s));
        ASSERT_EQ(client.Stats().queued, 3U);
        client.SetAnalyticsCollectionEnabled(false);
        client.LogEvent("after_opt_out");
        ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().queued == 0; }));
        // The event logged after the switch is not counted: 3 logged, and the same 3 deleted.
        EXPECT_EQ(client.Stats().logged, 3U);
        EXPECT_EQ(client.Stats().optOutDeleted, 3U);
        // A send of the three already under way when collection went off may still reach the collector:
        // it must meet the failing one, so the collector heals only once this client is down.
        client.Shutdown();
        collector.Fail(0, 0);
    }
    // The next start finds nothing to send; one made with collection off empties what an earlier run
    // left behind.
    {
        AnalyticsClient client(Settings(collector.Endpoint()));
        ASSERT_EQ(Check(client), DependencyStatus::Available);
        // Two events in this test carry this name. This one meets a working collector and is
        // delivered; the one logged below meets a failing collector, stays in the queue and is
        // deleted by the client made with collection off. That is why one event is expected at the
        // end.
        client.LogEvent("left_behind");
        client.Shutdown();
    }
    collector.Fail(503, 1000000);
    {
        AnalyticsClient client(Settings(collector.Endpoint()));
        ASSERT_EQ(Check(client), DependencyStatus::Available);
        client.LogEvent("left_behind");
        ASSERT_TRUE(client.WaitUntilDurable(5s));
    }
    // The collector works again before the last client starts, so rows that were wrongly sent
    // instead of deleted would show up in Events().
    collector.Fail(0, 0);
    AnalyticsSettings off = Settings(collector.Endpoint());
    off.collectionEnabled = false;
    AnalyticsClient client(off);
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().queued == 0; }));
    // Shut down before the collector is read, so this client cannot add an event after the count.
    client.Shutdown();
    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 1U) << "only the event logged while collection was on";
    EXPECT_EQ(events[0]["name"], "left_behind");
}

TEST_F(AnalyticsClientTest, RetriesAfter503WithGrowingWaitsThenDeliversOnce) {
    CollectorProcess collector;
    // Three failures and then success make the four requests checked below.
    collector.Fail(503, 3);
    AnalyticsSettings settings = Settings(collector.Endpoint());
    settings.retryBaseDelay = 100ms; // waits of 50-100, 100-200, 200-400 ms
    AnalyticsClient client(settings);
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    client.LogEvent("match_started", {{"room_id", std::string("R1")}});
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 1; }));

    const auto requests = collector.Requests();
    ASSERT_EQ(requests.size(), 4U);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[static_cast<std::size_t>(i)]["status"], 503);
    }
    EXPECT_EQ(requests[3]["status"], 204);
    // The time between request i and the one after it, as the collector stamped them.
    const auto gap = [&](std::size_t i) {
        return requests[i + 1]["at"].get<double>() - requests[i]["at"].get<double>();
    };
    // The first and third waits are compared because their ranges cannot touch: at most 100 ms
    // against at least 200 ms. Neighbouring ranges meet at 100 and at 200 ms, so comparing those
    // could fail by chance.
    EXPECT_GT(gap(2), gap(0)) << "the wait doubles after each failure";
    EXPECT_EQ(collector.Events().size(), 1U);
    EXPECT_EQ(client.Stats().failedAttempts, 3U);
    EXPECT_EQ(client.Stats().queued, 0U);
    EXPECT_EQ(_lines.Count(LogLevel::Info, "failed (HTTP 503)"), 3U);
}

TEST_F(AnalyticsClientTest, RetriesWhileNoCollectorListens) {
    // A port nobody listens on yet: connection refused is a network error, retried.
    std::optional<CollectorProcess> collector;
    // Started just to obtain an endpoint. It is stopped before the client is made, so connections
    // to that port are refused.
    collector.emplace();
    const std::string endpoint = collector->Endpoint();
    AnalyticsSettings settings = Settings(endpoint);
    collector.reset();
    AnalyticsClient client(settings);
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    client.LogEvent("match_started");
    // One failure would show no more than the first attempt; the second proves a retry.
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().failedAttempts >= 2; }));
    EXPECT_EQ(client.Stats().queued, 1U);
}

TEST_F(AnalyticsClientTest, A4xxDropsThatBatchWithOneErrorLineAndLaterEventsStillGo) {
    CollectorProcess collector;
    collector.Fail(400, 1);
    // A recognisable secret goes into the endpoint, so the end of the test can look for it in the
    // log.
    AnalyticsClient client(Settings(collector.Endpoint("TOPSECRET")));
    // Both events are logged before the check, so they go out as one batch and are refused
    // together, which gives the single line about 2 events.
    client.LogEvent("refused_one");
    client.LogEvent("refused_two");
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().refused == 2; }));
    // The collector fails one request only, so this event, logged after the refusal, is accepted.
    // It shows that a refused batch does not block the queue.
    client.LogEvent("accepted");
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 1; }));

    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0]["name"], "accepted");
    EXPECT_EQ(_lines.Count(LogLevel::Error, "refused 2 events with HTTP 400"), 1U);
    // The two checks belong together: the endpoint does appear in the log, and its secret is
    // replaced there.
    EXPECT_TRUE(_lines.Any("api_secret=REDACTED"));
    EXPECT_FALSE(_lines.Any("TOPSECRET"));
}

TEST_F(AnalyticsClientTest, EventsOutsideTheLimitsAreLoggedOnceAndNeverSent) {
    CollectorProcess collector;
    AnalyticsClient client(Settings(collector.Endpoint()));
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    client.LogEvent(std::string(41, 'n'));
    // 101 characters are turned down here and 100 are accepted below, which pins the text limit
    // from both sides.
    client.LogEvent("long_text", {{"s", std::string(101, 'x')}});
    client.LogEvent("not_a_number", {{"d", std::nan("")}});
    // Logged last on purpose: events go out in order, so once this one is delivered, any of the
    // earlier three that had been queued would have been sent too.
    client.LogEvent("valid", {{"s", std::string(100, 'x')}});
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 1; }));
    EXPECT_EQ(client.Stats().rejected, 3U);
    EXPECT_EQ(_lines.Count(LogLevel::Error, "not logged"), 3U);
    EXPECT_EQ(_lines.Count(LogLevel::Error, "\"long_text\" not logged"), 1U);
    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0]["name"], "valid");
    for (const auto& request : collector.Requests()) {
        EXPECT_EQ(request["status"], 204) << "nothing broken was sent";
    }
}

TEST_F(AnalyticsClientTest, AKilledProcessLosesNothingAndTheNextStartDelivers) {
    CollectorProcess collector;
    collector.Fail(503, 1000000); // the first process delivers nothing
    const std::string database = (_dir / "queue.db").string();
    {
        Korvadel::Testing::ChildProcess child({LOG_CHILD, database, collector.Endpoint(), "40"});
        ASSERT_TRUE(child.WaitForLine([](const std::string& l) { return l == "status Available"; }, 15s));
        // The kill must wait for this line. SIGKILL leaves no chance to write anything more, so
        // only events already on disk can be expected to survive.
        ASSERT_TRUE(child.WaitForLine([](const std::string& l) { return l.starts_with("durable "); }, 15s));
        child.Signal(SIGKILL);
        // A death by signal is reported as 128 plus its number, here 128 + 9 = 137. This also
        // proves that the child has let go of the database before the next client opens it.
        ASSERT_EQ(child.WaitForExit(5s), 128 + SIGKILL);
    }
    // Shows that the child delivered nothing, so the 40 events below can come only from its queue.
    EXPECT_TRUE(collector.Events().empty());
    collector.Fail(0, 0);

    // Settings() names the same queue.db that the child was given.
    AnalyticsClient next(Settings(collector.Endpoint()));
    ASSERT_EQ(Check(next), DependencyStatus::Available);
    ASSERT_TRUE(WaitFor(next, [&] { return next.Stats().delivered == 40; }));
    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 40U);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(events[static_cast<std::size_t>(i)]["params"]["current_turn"], i);
        EXPECT_EQ(events[static_cast<std::size_t>(i)]["client_id"], "client-1") << "the caller's id is used";
    }
    EXPECT_TRUE(_lines.Any("40 events queued from an earlier run"));
}

TEST_F(AnalyticsClientTest, ACorruptQueueIsMovedAsideAndANewOneWorks) {
    CollectorProcess collector;
    const auto database = _dir / "queue.db";
    {
        // 8192 bytes of 'x' have no SQLite header, so the file cannot be opened as a database. The
        // inner scope closes the stream, so the bytes are written before the client starts.
        std::ofstream garbage(database, std::ios::binary);
        garbage << std::string(8192, 'x');
    }
    AnalyticsClient client(Settings(collector.Endpoint()));
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    EXPECT_EQ(_lines.Count(LogLevel::Error, "moved aside to " + database.string() + ".corrupt-"), 1U);
    std::size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(_dir)) {
        // What follows "corrupt-" is not fixed by the test, so the file is found by its prefix.
        if (entry.path().filename().string().starts_with("queue.db.corrupt-")) {
            ++aside;
            EXPECT_EQ(std::filesystem::file_size(entry.path()), 8192U) << "the old file is kept as it was";
        }
    }
    EXPECT_EQ(aside, 1U);
    // Moving the bad file is half the promise; this shows that the new queue stores and delivers.
    client.LogEvent("after_repair");
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 1; }));
}

TEST_F(AnalyticsClientTest, StatusNamesWhatIsMissing) {
    // The temporary stream closes at the end of the statement. The plain file then stands where
    // the last case needs a folder, so that folder cannot be made.
    std::ofstream(_dir / "file") << "a file where a folder should be";
    struct Case {
        const char* what;
        std::string endpoint;
        std::string database;
        DependencyStatus status;
    };
    // Each case spoils one thing and leaves the other settings usable: an empty endpoint, a scheme
    // other than http, and a database below a plain file.
    const std::vector<Case> cases = {
        {"no endpoint", "", (_dir / "a.db").string(), DependencyStatus::UnavailableDisabled},
        {"not http", "ftp://127.0.0.1/mp/collect?api_secret=TOPSECRET", (_dir / "b.db").string(),
         DependencyStatus::UnavailableInvalid},
        {"no folder possible", "http://127.0.0.1:9/mp/collect", (_dir / "file" / "c.db").string(),
         DependencyStatus::UnavailableStorage},
    };
    for (const Case& c : cases) {
        AnalyticsSettings settings = Settings(c.endpoint);
        settings.databasePath = c.database;
        AnalyticsClient client(settings);
        // One event before the check and one after it: neither may be left waiting, which
        // WaitUntilDurable confirms below.
        client.LogEvent("dropped");
        EXPECT_EQ(Check(client), c.status) << c.what;
        EXPECT_EQ(client.Status(), c.status) << c.what;
        client.LogEvent("dropped");
        EXPECT_TRUE(client.WaitUntilDurable(1s)) << c.what << ": nothing is left waiting";
        // A second check reports the same outcome.
        EXPECT_EQ(Check(client), c.status) << c.what;
    }
    // The endpoint of the second case carries the secret, so the message about a bad endpoint must
    // not repeat it.
    EXPECT_FALSE(_lines.Any("TOPSECRET"));
    EXPECT_FALSE(std::filesystem::exists(_dir / "a.db")) << "analytics off stores nothing";
}

TEST_F(AnalyticsClientTest, ShutdownGivesUpWithinItsBudgetAndKeepsTheRest) {
    std::string database;
    std::string endpoint;
    {
        std::optional<CollectorProcess> gone;
        // Lives just long enough to give an endpoint; at the end of the scope its port has no
        // listener.
        gone.emplace();
        endpoint = gone->Endpoint();
    }
    {
        AnalyticsSettings settings = Settings(endpoint);
        settings.retryBaseDelay = 5000ms; // only the shutdown's own attempt comes after the first failure
        AnalyticsClient client(settings);
        ASSERT_EQ(Check(client), DependencyStatus::Available);
        // 30 is more than one batch of 25, so the count in the log and the later delivery cover
        // events beyond the first batch.
        for (int i = 0; i < 30; ++i) {
            client.LogEvent("kept", {{"n", std::int64_t{i}}});
        }
        // The events are on disk before the clock starts, so the time measured is the shutdown's.
        ASSERT_TRUE(client.WaitUntilDurable(5s));
        const auto start = std::chrono::steady_clock::now();
        client.Shutdown();
        // Far above the 1 s budget: a guard against a shutdown that waits for the network, not a timing test.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    }
    EXPECT_TRUE(_lines.Any("30 events kept for the next start"));
    CollectorProcess collector;
    // Opens the same queue.db, so the 30 events it delivers are those the first client kept.
    AnalyticsClient next(Settings(collector.Endpoint()));
    ASSERT_EQ(Check(next), DependencyStatus::Available);
    ASSERT_TRUE(WaitFor(next, [&] { return next.Stats().delivered == 30; }));
    EXPECT_EQ(collector.Events().size(), 30U);
}

TEST_F(AnalyticsClientTest, AFullQueueDropsTheOldestAndSaysHowMany) {
    CollectorProcess collector;
    AnalyticsSettings settings = Settings(collector.Endpoint());
    // With room for 10, logging 25 drops 15 and leaves the last ten.
    settings.maxQueuedEvents = 10;
    // Without failing answers the queue would drain between commits and never fill.
    collector.Fail(503, 1000000);
    AnalyticsClient client(settings);
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    for (int i = 0; i < 25; ++i) {
        client.LogEvent("e", {{"n", std::int64_t{i}}});
        ASSERT_TRUE(client.WaitUntilDurable(5s)); // one commit each: the queue itself trims
    }
    EXPECT_EQ(client.Stats().queued, 10U);
    EXPECT_EQ(client.Stats().overflowDropped, 15U);
    // Each commit after the tenth pushes out one event, so the last line reports 1 dropped and 15
    // in total.
    EXPECT_TRUE(_lines.Any("Analytics queue full: dropped the 1 oldest events (15 so far)"));
    collector.Fail(0, 0);
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 10; }));
    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 10U);
    // The oldest go first: n = 0 to 14 are gone, and 15 to 24 arrive in order.
    EXPECT_EQ(events.front()["params"]["n"], 15);
    EXPECT_EQ(events.back()["params"]["n"], 24);
}

TEST_F(AnalyticsClientTest, EventsPastThe72HourLimitAreDroppedNotSent) {
    CollectorProcess collector;
    {
        // LogEvent takes no time argument, so the old event is written straight into the queue.
        // The scope ends before the client opens the same file.
        EventQueue queue;
        std::string note;
        std::string error;
        ASSERT_TRUE(queue.Open((_dir / "queue.db").string(), note, error)) << error;
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        // 73 hours is one hour past the limit. In microseconds that is 262,800,000,000, more than
        // 32 bits hold, hence the LL.
        const std::int64_t old = now - 73LL * 3600 * 1000000;
        std::vector<QueuedEvent> rows(2);
        rows[0].loggedMicros = old;
        rows[0].json = R"({"name":"old","params":{},"timestamp_micros":)" + std::to_string(old) + "}";
        rows[1].loggedMicros = now;
        rows[1].json = R"({"name":"fresh","params":{},"timestamp_micros":)" + std::to_string(now) + "}";
        std::size_t dropped = 0;
        ASSERT_TRUE(queue.Append(rows, 100, dropped, error)) << error;
    }
    AnalyticsClient client(Settings(collector.Endpoint()));
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    // Both rows are waiting at the start; the fresh one being delivered shows that the old one did
    // not hold up the queue.
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 1; }));
    EXPECT_EQ(client.Stats().staleDropped, 1U);
    EXPECT_EQ(_lines.Count(LogLevel::Error, "past the 72 hour limit"), 1U);
    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0]["name"], "fresh");
}

TEST_F(AnalyticsClientTest, CollectionOffDropsEventsAndUserDataChangesSplitRequests) {
    CollectorProcess collector;
    AnalyticsClient client(Settings(collector.Endpoint()));
    client.SetAnalyticsCollectionEnabled(false);
    // Dropped when it is logged: switching collection on again before the check does not bring it
    // back.
    client.LogEvent("while_off");
    client.SetAnalyticsCollectionEnabled(true);
    client.LogEvent("anonymous");
    // Set between the two events. The first keeps the state it was logged with, so it has no user
    // id even though it is sent later.
    client.SetUserId("uber_user_510");
    client.LogEvent("identified");
    // The space makes the name invalid: one error line, and the two events still go out.
    client.SetUserProperty("bad name", "x");
    ASSERT_EQ(Check(client), DependencyStatus::Available);
    ASSERT_TRUE(WaitFor(client, [&] { return client.Stats().delivered == 2; }));
    const auto events = collector.Events();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0]["name"], "anonymous");
    EXPECT_TRUE(events[0]["user_id"].is_null());
    EXPECT_EQ(events[1]["user_id"], "uber_user_510");
    // Two events would fit in one batch of 25; the differing user ids are what splits them.
    EXPECT_EQ(collector.Requests().size(), 2U) << "one request per user id";
    EXPECT_EQ(_lines.Count(LogLevel::Error, "user property not set"), 1U);
}

TEST_F(AnalyticsClientTest, ContinuationsRunOnlyInsidePollOnTheCallersThread) {
    // The empty endpoint needs no collector: the check still finishes, with analytics off.
    AnalyticsClient client(Settings(""));
    std::thread::id ranOn;
    client.CheckAndFixDependenciesAsync([&](DependencyStatus) { ranOn = std::this_thread::get_id(); });
    // Gives a continuation run from another thread time to show itself. A default thread id stands
    // for no thread, so it means not run yet.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(ranOn, std::thread::id()) << "not before Poll()";
    ASSERT_TRUE(WaitFor(client, [&] { return ranOn != std::thread::id(); }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

} // namespace
} // namespace analytics
