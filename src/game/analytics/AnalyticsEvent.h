// AnalyticsEvent: a match event as the analytics client takes it: a name and ordered parameters.
#pragma once

#include "analytics/Parameter.h"

#include <string>
#include <vector>

namespace Korvadel::Networking {

struct AnalyticsEvent {
    std::string name;
    std::vector<analytics::Parameter> parameters; // in the order they are added
};

} // namespace Korvadel::Networking
