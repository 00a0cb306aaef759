// CollectorProcess: the reference server's analytics collector run by node on a free loopback port,
// with what it stored, what it was asked, and the fault switch of collector-harness.js.
#pragma once

#include "../game/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace analyticstest {

class CollectorProcess {
public:
    CollectorProcess(); // throws std::runtime_error when node or the harness cannot start

    int Port() const { return _port; }
    // The collect URL with a measurement id and an API secret in its query.
    std::string Endpoint(const std::string& secret = "TOPSECRET") const;

    nlohmann::ordered_json Events() const;   // the stored events, oldest first
    nlohmann::ordered_json Requests() const; // every collect request: {status, events}
    // The next `count` collect requests are answered with `status` and store nothing.
    void Fail(int status, int count) const;
    // The next `count` collect requests are stored, then their connection is cut before the answer.
    void LoseAnswers(int count) const;
    // Events the collector dropped as copies of events it had stored.
    int Duplicates() const;

private:
    std::string Get(const std::string& path) const;
    void SetFault(const std::string& fault) const;

    std::unique_ptr<Korvadel::Testing::ChildProcess> _process;
    int _port = 0;
};

// A blocking HTTP request for the tests; returns the body and sets `status`.
std::string HttpRequest(const std::string& method, const std::string& url, const std::string& body,
                        long& status);

} // namespace analyticstest
