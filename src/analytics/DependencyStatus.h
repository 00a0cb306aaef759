// DependencyStatus: the outcome of the analytics client's dependency check.
#pragma once

#include <string_view>

namespace analytics {

enum class DependencyStatus {
    Available,           // endpoint set, queue database open, HTTP layer ready
    UnavailableDisabled, // no endpoint was given: analytics are off
    UnavailableInvalid,  // the endpoint is not an http:// or https:// address
    UnavailableStorage,  // the queue database could neither be opened nor recreated
    UnavailableHttp,     // the HTTP layer (libcurl) could not be initialised
    UnavailableOther,    // no check has finished yet
};

// "Available", "UnavailableDisabled", ...: the name that goes into log lines.
std::string_view DependencyStatusName(DependencyStatus status);

} // namespace analytics
