// The scenes this program can load. The game replaces RegisterScenes.cpp with its own scenes.
#pragma once

#include "app/AppOptions.h"

#include <string>

namespace app {

// Registers every scene with engine::SceneManager (a current Engine exists) and returns the name of
// the scene to load first.
std::string RegisterScenes(const AppOptions& options);

} // namespace app
