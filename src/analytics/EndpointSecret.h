// EndpointSecret: the Measurement Protocol API secret taken from a file or the environment and put
// into the collect URL, so that it need not stand on a command line every local user can read.
#pragma once

#include <string>

namespace analytics {

class EndpointSecret {
public:
    // The environment variable read when no file is named.
    static constexpr const char* EnvironmentVariable = "KORVADEL_ANALYTICS_API_SECRET";

    // Adds "api_secret=<secret>" (percent-encoded) to the query of `endpoint` when the URL has no
    // api_secret of its own: the secret is the first line of `secretFile` when one is named, else
    // `environmentValue` when it is set and not empty; otherwise the endpoint stays as it is. An empty
    // endpoint (analytics off) stays empty. False, with `error` (which never holds the secret), when
    // the file cannot be read or its first line is empty, or when the URL names a secret and a file
    // is named too.
    static bool Apply(std::string& endpoint, const std::string& secretFile, const char* environmentValue,
                      std::string& error);
};

} // namespace analytics
