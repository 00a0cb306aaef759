// CollectedEvents: one GET of the collector's events with libcurl.
#include "CollectedEvents.h"

#include <curl/curl.h>

namespace Korvadel::Testing {

namespace {

// libcurl may hand over the body in several pieces, so each is appended; returning less than the
// size received would abort the transfer.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

} // namespace

nlohmann::ordered_json CollectedEvents(const std::string& endpoint) {
    std::string body;
    CURL* curl = curl_easy_init();
    const std::string url = "http://" + endpoint + "/analytics.json";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // Limits the whole transfer to ten seconds, so a stalled server cannot hang the test.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // An object without "events" also gives null, because operator[] on a non-const object inserts
    // the missing key.
    return code == CURLE_OK ? nlohmann::ordered_json::parse(body, nullptr, false)["events"]
                            : nlohmann::ordered_json();
}

} // namespace Korvadel::Testing
