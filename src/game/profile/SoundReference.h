// SoundReference: the shared sound reference: plays sounds by key through the one live sound player and
// stores the player's mute choices.
#pragma once

#include "game/profile/StringAudioClipDictionary.h"

#include <array>
#include <string_view>

namespace Korvadel {

class SoundPlayer;

// An asset shared by every scene (GameAssets holds it). Components never hold clips: they name a key.
struct SoundReference {
    // The keys the game requests, each a clip "Sounds/<key>" of the assets; "music" is what the music
    // source plays.
    static constexpr std::array<std::string_view, 10> Keys{"ranking_item_collect",
                                                           "specialist_improve",
                                                           "gameplay_gas_full_tank",
                                                           "gameplay_earn_item",
                                                           "gameplay_discard_item",
                                                           "button_choose_destiny",
                                                           "gameplay_go_destiny",
                                                           "gameplay_result",
                                                           "block",
                                                           "music"};
    static constexpr std::string_view MusicKey = "music";

    StringAudioClipDictionary audioClips = DefaultClips(); // sound key -> clip
    SoundPlayer* soundPlayer = nullptr;                    // set by the live sound player; empty before

    // Plays the key's clip once on the effects. A key missing from audioClips is logged as
    // "Trying To Play Invalid sound Key: <key>" and plays nothing.
    void PlaySound(std::string_view sound) const;
    // Mutes or unmutes one channel and stores the choice ("SoundMute", "MusicMute": 1 or 0).
    void SetMuteSoundEffects(bool mute) const;
    void SetMuteMusic(bool mute) const;

    static StringAudioClipDictionary DefaultClips();
};

} // namespace Korvadel
