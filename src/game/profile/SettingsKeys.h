// SettingsKeys: the one table of stored-settings keys the game uses, with their types and defaults.
#pragma once

#include <string>
#include <vector>

namespace Korvadel {

struct SettingsKeys {
    static constexpr const char* PlayerNickName = "PlayerNickName";   // text; absent until first accepted
    static constexpr const char* Tutorial = "Tutorial";               // int 1 once the tutorial was shown
    static constexpr const char* SurveyAvailable = "SurveyAvailable"; // int: room joins so far, default 0
    static constexpr const char* AvatarIndex = "AvatarIndex";         // int: chosen avatar, default 0
    static constexpr const char* PlayerCharacter = "PlayerCharacter"; // int: own character, default 0
    static constexpr const char* SoundMute = "SoundMute";             // int: effects muted, default 0
    static constexpr const char* MusicMute = "MusicMute";             // int: music muted, default 0
    static constexpr const char* HintsSeen =
        "HintsSeen";                                    // text: the hints shown, comma-separated; default ""
    static constexpr const char* HintsOff = "HintsOff"; // int: 1 once the player skipped them all, default 0
    static constexpr const char* ClientId =
        "colyseusid"; // text: the id the game server assigned, absent at first
    static constexpr const char* AnalyticsClientId =
        "AnalyticsClientId"; // text: random analytics client_id of this client, made on its first start
    static constexpr const char* AnalyticsOff = "AnalyticsOff"; // int 1: the player stopped analytics

    // What identifies one running client: a second client on a folder in use starts its instance
    // folder from the owner's settings without these.
    static std::vector<std::string> InstanceKeys() { return {ClientId, AnalyticsClientId}; }
};

} // namespace Korvadel
