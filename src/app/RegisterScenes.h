// The scenes this program can load: the game's lobby and game scenes, or the engine demo with --demo.
#pragma once

#include "app/AppOptions.h"

#include <string>

namespace app {

// Registers every scene with engine::SceneManager (a current Engine exists) and returns the name of
// the scene to load first.
std::string RegisterScenes(const AppOptions& options);

// How the run ended for the game: 0, or non-zero when an unattended run (--autoplay, --matches) could not
// reach its end (the reason has been printed).
int GameExitCode();

// Ctrl+C: the game leaves its room with consent (GameLeftRoom() tells when that is done).
void LeaveGame();
bool GameLeftRoom();

// The match's turn phase for the screen tour; empty outside a match (and in the demo).
std::string GameMatchPhase();

// Ends the game's session (its shared assets); call after the engine is gone.
void EndGame();

} // namespace app
