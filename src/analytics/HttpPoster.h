// HttpPoster: one JSON POST over libcurl, abortable, with the answer's status and body.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>

namespace analytics {

struct HttpAnswer {
    long status = 0;   // HTTP status; 0 when no answer arrived
    std::string body;  // the answer's body, cut after 4 KB
    std::string error; // transport error when status is 0
};

class HttpPoster {
public:
    HttpPoster();
    ~HttpPoster();
    HttpPoster(const HttpPoster&) = delete;
    HttpPoster& operator=(const HttpPoster&) = delete;

    // False when libcurl could not be set up.
    bool Ready() const { return _curl != nullptr; }

    // POSTs `body` as application/json. Gives up after `timeout`, or as soon as `abort` becomes true.
    HttpAnswer Post(const std::string& url, const std::string& body, std::chrono::milliseconds timeout,
                    const std::atomic<bool>& abort);

    // The URL with the value of every "api_secret" query parameter replaced by "REDACTED": the only
    // form of an endpoint that may reach a log.
    static std::string RedactUrl(std::string_view url);

    // True for http:// and https:// addresses with a host.
    static bool IsHttpUrl(std::string_view url);

private:
    void* _curl = nullptr; // CURL*
};

} // namespace analytics
