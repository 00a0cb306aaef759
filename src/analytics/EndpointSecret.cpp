// EndpointSecret: where the API secret comes from, and how it joins the URL's query.
#include "analytics/EndpointSecret.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string_view>

namespace analytics {

namespace {

// Matches "api_secret=" only at the start of an '&'-separated piece, so "?my_api_secret=x" does
// not count, while "?a=1&api_secret=" does even though its value is empty.
bool HasSecret(std::string_view url) {
    const std::size_t query = url.find('?');
    if (query == std::string_view::npos) {
        return false;
    }
    std::string_view rest = url.substr(query + 1);
    rest = rest.substr(0, rest.find('#'));
    while (!rest.empty()) {
        const std::size_t end = rest.find('&');
        if (rest.substr(0, end).starts_with("api_secret=")) {
            return true;
        }
        // The last piece has no '&' after it; without this case npos + 1 would wrap to 0 and the
        // same piece would be examined forever.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return false;
}

// Works byte by byte: '+' is 0x2B and becomes "%2B". The unsigned loop variable keeps c >> 4
// within 0 to 15 for bytes from 0x80 up.
std::string PercentEncoded(std::string_view text) {
    static const char* const Hex = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Hex[c >> 4U];
            out += Hex[c & 0xFU];
        }
    }
    return out;
}

} // namespace

bool EndpointSecret::Apply(std::string& endpoint, const std::string& secretFile, const char* environmentValue,
                           std::string& error) {
    if (endpoint.empty()) {
        return true;
    }
    const bool inUrl = HasSecret(endpoint);
    std::string secret;
    if (!secretFile.empty()) {
        if (inUrl) {
            error = "the analytics endpoint names an api_secret and a secret file is given too";
            return false;
        }
        std::ifstream file(secretFile);
        if (!file) {
            error = "cannot read the analytics secret file " + secretFile + ": " + std::strerror(errno);
            return false;
        }
        std::getline(file, secret);
        // getline removes only the '\n', so a file with Windows line ends would leave a '\r' in
        // the secret. Leading blanks are kept.
        while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ' || secret.back() == '\t')) {
            secret.pop_back();
        }
        if (secret.empty()) {
            error = "the analytics secret file " + secretFile + " holds no secret on its first line";
            return false;
        }
    } else if (!inUrl && environmentValue != nullptr) {
        // A secret already in the URL wins over the environment without an error, unlike one that
        // competes with a file.
        secret = environmentValue;
    }
    if (inUrl || secret.empty()) {
        return true;
    }
    // The fragment is set aside and put back last, because text appended after '#' would not
    // belong to the query.
    const std::size_t fragment = endpoint.find('#');
    const std::string tail = fragment == std::string::npos ? std::string() : endpoint.substr(fragment);
    std::string url = endpoint.substr(0, fragment);
    // "/collect" gets '?', "/collect?a=1" gets '&', and "/collect?" or "/collect?a=1&" needs
    // nothing, which '\0' stands for.
    const char joint =
        url.find('?') == std::string::npos ? '?' : (url.back() == '?' || url.back() == '&' ? '\0' : '&');
    if (joint != '\0') {
        url += joint;
    }
    endpoint = url + "api_secret=" + PercentEncoded(secret) + tail;
    return true;
}

} // namespace analytics
