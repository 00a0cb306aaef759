// Strict parsing of "HOST:PORT": host names per RFC 1123, IPv4, bracketed IPv6, and a numeric port.
#include "app/ServerAddress.h"

#include <algorithm>
#include <cctype>

namespace app {

namespace {

// Checks the name label by label between dots. An IPv4 address passes as four labels made of
// digits, while "a..b" fails on its empty label.
bool IsHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) {
        return false;
    }
    std::size_t start = 0;
    // The `<=` lets a trailing dot be noticed: for "host." the second round starts at 5, equal to
    // the size, and finds an empty label. For "a.b" the start moves to 4, past the size of 3, and
    // the loop ends.
    while (start <= host.size()) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos) {
            end = host.size();
        }
        std::string_view label = host.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        for (char c : label) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '-') {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

// Looks at length and characters and requires a colon; a zone suffix such as "%eth0" is refused
// because '%' is not in the set.
bool IsIpv6(std::string_view host) {
    if (host.size() < 2 || host.size() > 45 || host.find(':') == std::string_view::npos) {
        return false;
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '.';
    });
}

} // namespace

std::string ServerAddress::ToString() const {
    std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return shown + ":" + std::to_string(port);
}

// `out` is written only after every check has passed, so a refused text leaves the caller's
// address as it was.
bool ServerAddress::Parse(std::string_view text, ServerAddress& out, std::string& error) {
    std::string_view host, port;
    if (!text.empty() && text.front() == '[') {
        std::size_t close = text.find(']');
        // The size test must come before the index: in "[::1]" the bracket is at 4 and nothing
        // follows it.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            error = "expected [IPV6]:PORT";
            return false;
        }
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        if (!IsIpv6(host)) {
            error = "not an IPv6 address: " + std::string(host);
            return false;
        }
    } else {
        // Splitting at the last colon leaves any earlier one in the host, so "a:b:80" is refused
        // by IsHostName.
        std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            error = "expected HOST:PORT";
            return false;
        }
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (!IsHostName(host)) {
            error = "not a host name or IPv4 address: \"" + std::string(host) + "\"";
            return false;
        }
    }
    // At most five digits reach std::stoul, so it cannot throw; values such as 0 and 70000 are
    // left to the range check below.
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        error = "the port must be a number from 1 to 65535";
        return false;
    }
    unsigned long number = std::stoul(std::string(port));
    if (number == 0 || number > 65535) {
        error = "the port must be a number from 1 to 65535";
        return false;
    }
    out.host = std::string(host);
    out.port = static_cast<std::uint16_t>(number);
    return true;
}

} // namespace app
