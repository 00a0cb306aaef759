// Color: the RGBA colour that widgets, particles and the clear colour take.
#pragma once

#include "platform/Backend.h"

namespace engine {

// The backend's own colour type: a widget's colour reaches the renderer unchanged.
using Color = platform::Color;

} // namespace engine
