// CollectorProcess: node running collector-harness.js, asked over HTTP with libcurl.
#include "CollectorProcess.h"

#include <curl/curl.h>

#include <stdexcept>

namespace analyticstest {

namespace {

// Runs a collector as a node child process and talks to it over blocking HTTP. The constructor has
// to learn the port from the child's output before a URL can be built, so every other member
// relies on `_port` being set there. Reads go through Get and fault orders through SetFault, and
// both turn an unexpected status into an exception. Both use HttpRequest, where libcurl hands the
// answer over in pieces that are appended to one string.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

} // namespace

std::string HttpRequest(const std::string& method, const std::string& url, const std::string& body,
                        long& status) {
    CURL* curl = curl_easy_init();
    std::string answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "POST") {
        // libcurl keeps only this pointer, so `body` must stay alive until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Stays 0 when no transfer succeeds, which callers see as a status that is neither 200 nor
    // 204.
    status = 0;
    // An HTTP error such as 500 still counts as CURLE_OK here, so its code reaches the caller.
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    }
    curl_easy_cleanup(curl);
    return answer;
}

CollectorProcess::CollectorProcess() {
    const std::string script = std::string(KORVADEL_SOURCE_DIR) + "/tests/analytics/collector-harness.js";
    _process = std::make_unique<Korvadel::Testing::ChildProcess>(std::vector<std::string>{"node", script});
    const auto line = _process->WaitForLine(
        [](const std::string& text) { return text.starts_with("LISTENING "); }, std::chrono::seconds(20));
    if (!line) {
        throw std::runtime_error("the collector harness printed no LISTENING line (is node installed?)");
    }
    // "LISTENING " is 10 characters long, so "LISTENING 4321" gives port 4321.
    _port = std::stoi(line->text.substr(10));
}

std::string CollectorProcess::Endpoint(const std::string& secret) const {
    return "http://127.0.0.1:" + std::to_string(_port) +
           "/mp/collect?measurement_id=G-TEST&api_secret=" + secret;
}

std::string CollectorProcess::Get(const std::string& path) const {
    long status = 0;
    std::string body = HttpRequest("GET", "http://127.0.0.1:" + std::to_string(_port) + path, "", status);
    if (status != 200) {
        throw std::runtime_error("GET " + path + " answered " + std::to_string(status));
    }
    return body;
}

nlohmann::ordered_json CollectorProcess::Events() const {
    // An answer without "events" yields a null value, not an exception.
    return nlohmann::ordered_json::parse(Get("/analytics.json"))["events"];
}

nlohmann::ordered_json CollectorProcess::Requests() const {
    return nlohmann::ordered_json::parse(Get("/requests.json"));
}

int CollectorProcess::Duplicates() const {
    return nlohmann::json::parse(Get("/analytics.json"))["duplicates"].get<int>();
}

void CollectorProcess::Fail(int status, int count) const {
    // Fail(503, 2) posts {"count":2,"status":503}.
    SetFault(nlohmann::json{{"status", status}, {"count", count}}.dump());
}

void CollectorProcess::LoseAnswers(int count) const {
    SetFault(nlohmann::json{{"lose", count}}.dump());
}

void CollectorProcess::SetFault(const std::string& fault) const {
    long answer = 0;
    HttpRequest("POST", "http://127.0.0.1:" + std::to_string(_port) + "/fault", fault, answer);
    if (answer != 204) {
        throw std::runtime_error("POST /fault answered " + std::to_string(answer));
    }
}

} // namespace analyticstest
