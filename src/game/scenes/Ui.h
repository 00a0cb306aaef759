// Ui: small builders the scene and template builders share: panels, labels, buttons and text inputs laid
// out in the 540 x 960 portrait layout (y down).
#pragma once

#include "engine/Color.h"
#include "engine/RectTransform.h"
#include "engine/Selectable.h"

#include <functional>
#include <string>

namespace engine {
class Button;
class GameObject;
class Image;
class InputField;
class Label;
class Popup;
} // namespace engine

namespace Korvadel::Ui {

// One palette for every screen: dark navy cards on the scene art, blue controls, gold for what stands
// out (auction turns, the winner), red for the lock token.
inline constexpr engine::Color PanelColour{20, 28, 46, 235};
// What a popup over the map is laid on: opaque, so nothing of the scene under it shows through.
inline constexpr engine::Color BackdropColour{16, 22, 38, 255};
// What dims a scene behind a small popup: dark enough that nothing behind competes with its text.
inline constexpr engine::Color DimColour{8, 12, 22, 215};
// The card of a small popup: opaque, so nothing of the screen behind shows through its text.
inline constexpr engine::Color PopupCardColour{28, 38, 60, 255};
inline constexpr engine::Color CardColour{46, 64, 94, 255};
inline constexpr engine::Color ButtonColour{46, 134, 193, 255};
inline constexpr engine::Color TextColour{255, 255, 255, 255};
inline constexpr engine::Color MutedTextColour{160, 176, 204, 255};
inline constexpr engine::Color AccentColour{241, 196, 15, 255};
inline constexpr engine::Color LockColour{192, 57, 43, 255};
// Words on the cream cards and panels of the popup art: the art's outline plum.
inline constexpr engine::Color InkColour{45, 42, 62, 255};
// A button's face, and the tints of its states: at rest it shows ButtonColour.
inline constexpr engine::Color ButtonFaceColour{53, 155, 224, 255};
inline constexpr engine::ColorBlock ButtonStates{
    {220, 220, 220, 255}, {255, 255, 255, 255}, {165, 165, 165, 255}, {150, 150, 150, 140}};

// A child rectangle centred at `position` (from the parent's top-left corner) with `size`.
engine::GameObject* Box(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                        engine::Vec2 size);
// A child that fills its parent.
engine::GameObject* Fill(engine::GameObject* parent, const std::string& name);
// Makes `root` the root of a popup: it fills its parent, draws `backdrop` over everything behind it and
// takes every pointer press that reaches it, so nothing behind the popup can be clicked. Every popup is
// built on one of these.
void MakePopupRoot(engine::GameObject& root, engine::Color backdrop = DimColour);
// The buttons Return and Escape press on the popup root `root`. A null `confirm`: the popup's only button,
// if it shows one; a null `cancel`: Escape presses nothing. Returns the root's Popup.
engine::Popup* PopupKeys(engine::GameObject& root, engine::Button* confirm, engine::Button* cancel = nullptr);
// A new inactive-until-opened child of `parent` made a popup root (MakePopupRoot).
engine::GameObject* PopupRoot(engine::GameObject* parent, const std::string& name,
                              engine::Color backdrop = DimColour);
// A coloured rectangle (an Image without sprite).
engine::Image* Panel(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                     engine::Vec2 size, engine::Color colour = PanelColour);
// A picture from the resources ("Avatars/avatar_0").
engine::Image* Picture(engine::GameObject* parent, const std::string& name, const std::string& resource,
                       engine::Vec2 position, engine::Vec2 size);
engine::Label* Text(engine::GameObject* parent, const std::string& name, const std::string& text,
                    engine::Vec2 position, engine::Vec2 size, float fontSize = 28.0f, bool bold = false);
// A small muted caption over a value ("MONEY", "GAS").
engine::Label* Caption(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size);
// A button drawn with the game's button art ("green", "red", ...), its caption in white.
engine::Button* ArtButton(engine::GameObject* parent, const std::string& name, const std::string& colour,
                          const std::string& caption, engine::Vec2 position, engine::Vec2 size);
// A panel title on the orange header art, across a panel `width` wide.
void PanelHeader(engine::GameObject* panel, const std::string& text, float width);
// A button with a caption; `onClick` is its response (none: a component binds it later). Every screen's
// buttons share one shape, the game's button art: `art` "green" to confirm or go on, "red" for what
// cannot be undone, "blue" for the rest.
engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, const std::string& caption,
                           engine::Vec2 position, engine::Vec2 size, std::function<void()> onClick,
                           float fontSize = 28.0f, const std::string& art = "green");
// A popup's cream panel from the popup art, with `title` on its orange header (none: no header); words
// on it take InkColour.
engine::GameObject* CardPanel(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                              engine::Vec2 size, const std::string& title = {});
// Text in InkColour, for the cream panels.
engine::Label* InkText(engine::GameObject* parent, const std::string& name, const std::string& text,
                       engine::Vec2 position, engine::Vec2 size, float fontSize = 28.0f, bool bold = false);
engine::InputField* TextInput(engine::GameObject* parent, const std::string& name, engine::Vec2 position,
                              engine::Vec2 size);

} // namespace Korvadel::Ui
