// DescribeEvent: an analytics event as one line of text, every parameter in order with its kind, so a
// test compares whole events: "name(param:kind=value, ...)", kinds s (string), i (64-bit integer),
// d (64-bit float).
#pragma once

#include "game/analytics/AnalyticsEvent.h"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Korvadel::Testing {

using Networking::AnalyticsEvent;

inline std::string Describe(const AnalyticsEvent& event) {
    std::string text = event.name + "(";
    for (std::size_t i = 0; i < event.parameters.size(); ++i) {
        const auto& p = event.parameters[i];
        text += i > 0 ? ", " : "";
        if (const auto* s = std::get_if<std::string>(&p.value)) {
            text += fmt::format("{}:s={}", p.name, *s);
        } else if (const auto* n = std::get_if<std::int64_t>(&p.value)) {
            text += fmt::format("{}:i={}", p.name, *n);
        } else {
            text += fmt::format("{}:d={}", p.name, std::get<double>(p.value));
        }
    }
    return text + ")";
}

inline std::string Describe(const std::optional<AnalyticsEvent>& event) {
    return event ? Describe(*event) : "none";
}

inline std::string Describe(const std::vector<AnalyticsEvent>& events) {
    std::string text;
    for (const auto& event : events) {
        text += (text.empty() ? "" : " ") + Describe(event);
    }
    return text;
}

} // namespace Korvadel::Testing
