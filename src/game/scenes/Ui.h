// Ui: small builders the scene and template builders share: panels, labels, buttons and text inputs laid
// out in the 540 x 960 portrait layout (y down).
#pragma once

#include "engine/RectTransform.h"
#include "platform/Backend.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class GameObject;
class Image;
class InputField;
class Label;
} // namespace engine

namespace Korvadel::Ui {

inline constexpr platform::Color PanelColour{20, 28, 46, 235};
inline constexpr platform::Color ButtonColour{46, 134, 193, 255};
inline constexpr platform::Color TextColour{255, 255, 255, 255};

// A child rectangle centred at `position` (from the parent's top-left corner) with `size`.
engine::GameObject* Box(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                        engine::Vec2 size);
// A child that fills its parent.
engine::GameObject* Fill(engine::GameObject* parent, const std::string& name);
// A coloured rectangle (an Image without sprite).
engine::Image* Panel(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                     engine::Vec2 size, platform::Color colour = PanelColour);
// A picture from the resources ("Avatars/avatar_0").
engine::Image* Picture(engine::GameObject* parent, const std::string& name, const std::string& resource,
                       engine::Vec2 position, engine::Vec2 size);
engine::Label* Text(engine::GameObject* parent, const std::string& name, const std::string& text,
                    engine::Vec2 position, engine::Vec2 size, float fontSize = 28.0f, bool bold = false);
// A button with a caption; `onClick` is its response.
engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& caption,
                           engine::Vec2 position, engine::Vec2 size, std::function<void()> onClick);
engine::InputField* TextInput(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                              engine::Vec2 size);

} // namespace Korvadel::Ui
