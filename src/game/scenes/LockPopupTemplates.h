// LockPopupTemplates: the lock round's objects and popups (the lock offer, the locked-player popup) and
// the gas station popup, which shows the same player card.
#pragma once

#include "engine/Template.h"

namespace engine {
class GameObject;
}

namespace Korvadel {

struct GameAssets;

// Root "LockOfferPopup": BlockPopup on a dimmed backdrop; Panel with the header, the open padlock, the
// local player's card (LocalPlayer), the lock token count (Tokens/Count), the cards of the players after
// it (Opponent0, Opponent1) and the answers LockButton and PassButton. Built inactive: the lock round's
// controller sets it up before it shows.
engine::Template LockOfferPopupTemplate(GameAssets& assets);

// Root "BlockedPopup": BlockedPopup; Panel with the header, the locked picture, the locked players' cards
// (Locked0, Locked1) and the countdown to the end of the action (Countdown/Text).
engine::Template BlockedPopupTemplate(GameAssets& assets);

// Root "GasStationPopup": GasStationPopup; Panel with the header, the local player's card (Player), the
// lock token look (TokenOn or TokenOff, chosen by the BlockOn / BlockOff triggers) and
// GasStationConfirmButton.
engine::Template GasStationPopupTemplate(GameAssets& assets);

// The LockPopupsController on `blockGroup` (the lock round's group, inactive until the match loads),
// making its offers from LockOfferPopupTemplate under it.
void BuildLockRound(engine::GameObject* blockGroup, GameAssets& assets);

} // namespace Korvadel
