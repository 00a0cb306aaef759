// HttpPoster: libcurl easy handle reused across requests (keeps the connection alive).
#include "analytics/HttpPoster.h"

#include <curl/curl.h>

#include <mutex>

namespace analytics {

namespace {

// Sends one JSON body per call through a libcurl easy handle that the object creates, reuses and
// finally cleans up. Post resets the handle, sets its options again and blocks in
// curl_easy_perform; meanwhile libcurl calls WriteAnswer to collect the answer and Progress to ask
// whether to stop. Calls to Post on one object share that handle and must not overlap. The URL
// helpers work on text alone and need no handle.
constexpr std::size_t MaxAnswerBytes = 4096;

// Reports the full byte count even when part of it is dropped, because libcurl treats a smaller
// count as a write error and fails the transfer. With 4000 bytes held and 500 arriving, 96 are
// kept and 500 reported.
std::size_t WriteAnswer(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const std::size_t bytes = size * count;
    if (body->size() < MaxAnswerBytes) {
        body->append(data, std::min(bytes, MaxAnswerBytes - body->size()));
    }
    return bytes;
}

// A non-zero result makes libcurl end the transfer with an error, so Post then returns status 0
// and an error text.
int Progress(void* user, curl_off_t /*dltotal*/, curl_off_t /*dlnow*/, curl_off_t /*ultotal*/,
             curl_off_t /*ulnow*/) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

bool GlobalInit() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

} // namespace

HttpPoster::HttpPoster() {
    if (GlobalInit()) {
        _curl = curl_easy_init();
    }
}

HttpPoster::~HttpPoster() {
    if (_curl != nullptr) {
        curl_easy_cleanup(static_cast<CURL*>(_curl));
    }
}

HttpAnswer HttpPoster::Post(const std::string& url, const std::string& body,
                            std::chrono::milliseconds timeout, const std::atomic<bool>& abort) {
    HttpAnswer answer;
    if (_curl == nullptr) {
        answer.error = "libcurl is not available";
        return answer;
    }
    auto* curl = static_cast<CURL*>(_curl);
    // Clears the options of the last call, whose pointers may be dangling by now, but keeps open
    // connections for reuse.
    curl_easy_reset(curl);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes, so `body` must stay unchanged until curl_easy_perform
    // returns.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteAnswer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    // The progress callback is called only when NOPROGRESS is 0; without this line `abort` would
    // have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    // libcurl reads 0 as its default timeout setting, not as "at once", so the least value passed
    // is 1 ms.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, timeout.count())));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, timeout.count())));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
        answer.error = curl_easy_strerror(code);
        answer.body.clear();
        return answer;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

std::string HttpPoster::RedactUrl(std::string_view url) {
    std::string out(url);
    const std::size_t query = out.find('?');
    if (query == std::string::npos) {
        return out;
    }
    std::size_t pos = query + 1;
    while (pos < out.size()) {
        std::size_t end = out.find_first_of("&#", pos);
        if (end == std::string::npos) {
            end = out.size();
        }
        constexpr std::string_view key = "api_secret=";
        if (std::string_view(out).substr(pos, end - pos).starts_with(key)) {
            out.replace(pos + key.size(), end - pos - key.size(), "REDACTED");
            // The 8 is the length of "REDACTED": the scan goes on behind the new text, at the next
            // '&', the '#' or the end.
            end = pos + key.size() + 8;
        }
        if (end >= out.size() || out[end] == '#') {
            break;
        }
        pos = end + 1;
    }
    return out;
}

bool HttpPoster::IsHttpUrl(std::string_view url) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.starts_with(scheme)) {
            const std::string_view rest = url.substr(scheme.size());
            return !rest.empty() && rest.front() != '/' &&
                   rest.find_first_of(" \t\r\n") == std::string_view::npos;
        }
    }
    return false;
}

} // namespace analytics
