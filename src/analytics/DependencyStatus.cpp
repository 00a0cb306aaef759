// DependencyStatus: names of the check's outcomes.
#include "analytics/DependencyStatus.h"

namespace analytics {

// Turns each check outcome into fixed text that outlives the call, so callers may keep the view.
std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavailableStorage:
        return "UnavailableStorage";
    case DependencyStatus::UnavailableHttp:
        return "UnavailableHttp";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; without it, control
    // would run off the end.
    return "UnavailableOther";
}

} // namespace analytics
