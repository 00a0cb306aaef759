// CollectedEvents: the analytics events the reference server's collector holds (GET /analytics.json).
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace Korvadel::Testing {

// The events of the collector at `endpoint` (host:port), oldest first, each as the collector stored it
// (client_id, name, params, ...); null when it did not answer.
nlohmann::ordered_json CollectedEvents(const std::string& endpoint);

} // namespace Korvadel::Testing
