// SellPopupTemplate: the sell-to-buyer popup the dispatch opens at the buyers.
#pragma once

#include "engine/Template.h"

namespace Korvadel {

struct GameAssets;

// Root "SellPopup": BuyerPopup and its Animator on a dimmed backdrop.
//   Panel                       header "SELL TO A BUYER"
//   Panel/Buyers/SellBuyer0..2  BuyerButton: Selected (the gold frame), Art, Character, Badge0..2, Price
//   Panel/NoOffer               shown when nobody can be served
//   Panel/Prompt                until a buyer is picked
//   Panel/Slots/SellSlot0..2    BuyerUIButton: Background, Item, Badge
//   Panel/Total                 the running total; Panel/Countdown the action's time left
//   Panel/SellCloseButton, Panel/SellButton
//   Tray/Inventory/Cell0..9     the player's items, tapped to put them in or take them out
engine::Template SellPopupTemplate(GameAssets& assets);

} // namespace Korvadel
