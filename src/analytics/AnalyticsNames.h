// AnalyticsNames: the names this client predefines, as the hosted service spells them.
#pragma once

#include <string_view>

namespace analytics::names {

inline constexpr std::string_view UserPropertySignUpMethod = "sign_up_method"; // user property
inline constexpr std::string_view EventUnlockAchievement = "unlock_achievement";
inline constexpr std::string_view ParameterAchievementId = "achievement_id"; // of "unlock_achievement"
// Of every event: its id, the same in every copy sent, so that a collector can drop a copy it stored.
inline constexpr std::string_view ParameterEventId = "event_id";

} // namespace analytics::names
