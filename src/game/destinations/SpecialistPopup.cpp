// SpecialistPopup: presentation, confirmation and the end of the action phase.
#include "game/destinations/SpecialistPopup.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "game/inventory/ItemCellButton.h"
#include "game/match/RefusalWatch.h"
#include "game/profile/ArtworkReference.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>
#include <stdexcept>

namespace Korvadel {

// Shows the result of one specialist visit and reports when the player is done with it. Start runs
// Present, which reads the category from the player's lastSpecialistBuff, lists the matching
// items, and fills either the empty-handed widgets or a grid of cells laid out by PlaceCell. Awake
// has subscribed to the match state by then, so a presentation that stops early can still be
// closed by the phase ending. That path and the confirm click meet in Hide, where _hiding lets
// only the first through.
void SpecialistPopup::Awake() {
    if (roomReference != nullptr && roomReference->room != nullptr) {
        _matchSubscription = roomReference->room->State().matchState.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { OnChangeMatchState(changes); });
    }
}

void SpecialistPopup::OnDestroy() {
    _matchSubscription.Unsubscribe();
}

void SpecialistPopup::Start() {
    Present();
}

std::vector<std::string> SpecialistPopup::GetItemsOfCategory(const PlayerState& playerState,
                                                             std::string_view category) const {
    std::vector<std::string> ids;
    if (roomReference == nullptr) {
        return ids;
    }
    const auto& items = roomReference->ServerGameConfig.items;
    for (std::size_t i = 0; i < playerState.items.Count(); ++i) {
        const std::string_view key = playerState.items.KeyAt(i);
        // An id missing from the configuration is not skipped: the failed lookup leaves through
        // Present before _listed is assigned, so no partial list is kept.
        if (items.at(key).category != category) {
            continue;
        }
        const std::int32_t count = playerState.items.At(i);
        // A key whose count is 0 adds nothing: counts of 2 for one item and 0 for another list the
        // first twice and the second not at all.
        for (std::int32_t n = 0; n < count; ++n) {
            ids.emplace_back(key);
        }
    }
    return ids;
}

void SpecialistPopup::Present() {
    if (soundReference != nullptr) {
        soundReference->PlaySound("specialist_improve");
    }
    const PlayerState* player = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
    if (player == nullptr) {
        // Nothing to show; the confirmation still ends the action.
        engine::Log::Error("SpecialistPopup: the local player is not in the room");
        return;
    }
    const std::string category = player->lastSpecialistBuff;
    _listed = GetItemsOfCategory(*player, category);
    if (categoryNameText != nullptr) {
        // Only this copy is put in capitals; category keeps its spelling because it is the key for
        // the icon, colour and buff lookups below.
        std::string name = category;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        categoryNameText->text = name;
    }
    // Lookups that fail end the presentation here, with the error in the log; the popup stays
    // confirmable.
    const std::string& icon =
        artworkReference != nullptr ? artworkReference->icons.at(category) : std::string();
    if (specialistCategoryBadge != nullptr && !icon.empty()) {
        specialistCategoryBadge->sprite = engine::Resources::LoadSprite(icon);
    }
    if (animator != nullptr) {
        animator->SetTrigger(Show);
        animator->SetTrigger(ItemsCategory);
    }
    // Checked before either bonus text is written, so a missing buff ends the presentation with
    // the category named in the error and no multiplier shown.
    if (!player->buffs.Contains(category)) {
        throw std::out_of_range("no buff for the category \"" + category + "\"");
    }
    // The stored buff counts the steps above the base price, so a buff of 2 shows "X 3" without
    // items and "3" with them.
    const std::int32_t multiplier = player->buffs.Get(category) + 1;
    if (_listed.empty()) {
        if (noItemBadge != nullptr && !icon.empty()) {
            noItemBadge->sprite = engine::Resources::LoadSprite(icon);
        }
        if (noItemBackground != nullptr && artworkReference != nullptr) {
            noItemBackground->color = artworkReference->iconColors.at(category);
        }
        if (noItemBonusText != nullptr) {
            noItemBonusText->text = fmt::format("X {0}", multiplier);
        }
        return;
    }
    if (haveItemBonusText != nullptr) {
        haveItemBonusText->text = fmt::format("{0}", multiplier);
    }
    if (itemGroup == nullptr || !itemCellTemplate.build) {
        return;
    }
    for (std::size_t i = 0; i < itemGroup->childCount(); ++i) {
        engine::Destroy(itemGroup->GetChild(i));
    }
    for (std::size_t i = 0; i < _listed.size(); ++i) {
        engine::GameObject* cell = engine::Instantiate(itemCellTemplate, itemGroup);
        if (cell == nullptr) {
            // Skipping a failed cell leaves a gap, since the others are placed by their index in
            // the whole list.
            continue;
        }
        PlaceCell(*cell, i, _listed.size());
        if (auto* button = cell->GetComponentInChildren<ItemCellButton>(true)) {
            button->SetupItem(_listed[i]);
        }
    }
}

void SpecialistPopup::PlaceCell(engine::GameObject& cell, std::size_t index, std::size_t count) const {
    // Besides honouring a zero pitch, this keeps a cellsPerRow of 0 out of the divisions below.
    if (cellPitch <= 0.0f || cellsPerRow <= 0) {
        return;
    }
    const auto perRow = static_cast<std::size_t>(cellsPerRow);
    // Rounds up so that a partly filled row counts: 7 cells at 5 per row give (7 + 4) / 5 = 2
    // rows.
    const std::size_t rows = (count + perRow - 1) / perRow;
    const std::size_t row = index / perRow;
    // Full rows hold perRow cells and the last holds the remainder, 7 - 5 = 2 in that example, so
    // that it is centred by its own length.
    const std::size_t inRow = row + 1 < rows ? perRow : count - row * perRow;
    // One row has the room to show them larger; more than two rows are all made smaller, so they stay
    // inside the group.
    const float shrink = rows > 2 ? 2.0f / static_cast<float>(rows) : (rows == 1 ? 1.2f : 1.0f);
    const float pitch = cellPitch * shrink;
    const engine::Vec2 size = itemGroup->transform.sizeDelta;
    // Offsets are symmetric about the group's middle: five cells sit at -2 to +2 pitches, two at
    // -0.5 and +0.5.
    const float x =
        size.x / 2 + (static_cast<float>(index % perRow) - (static_cast<float>(inRow) - 1) / 2) * pitch;
    // Rows are 1.25 pitches apart unless the group is too low for that: with a pitch of 100, a
    // height of 200 and 2 rows, min(125, 100) gives 100.
    const float rowPitch =
        std::min(pitch * 1.25f, size.y / static_cast<float>(std::max<std::size_t>(rows, 1)));
    const float y = size.y / 2 + (static_cast<float>(row) - (static_cast<float>(rows) - 1) / 2) * rowPitch;
    // Scales the cell's width to 92% of the pitch, leaving a gap between neighbours: a width of 80
    // at a pitch of 100 gives 1.15.
    const float scale = pitch / cell.transform.sizeDelta.x * 0.92f;
    cell.transform.Place({0, 0}, {x, y}, cell.transform.sizeDelta);
    cell.transform.pivot = {0.5f, 0.5f};
    cell.transform.localScale = {scale, scale};
}

void SpecialistPopup::OnConfirmButton() {
    if (_hiding) {
        return; // a second press sends nothing more
    }
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("Cannot send \"end_action\": no room is joined");
    } else if (!RefusalWatch::TooLateToAct(roomReference, "end_action")) {
        roomReference->room->Submit(CommandMessage("end_action"));
    }
    // Runs whether or not the command was sent, so a late press or a missing room still closes the
    // popup.
    Hide();
}

void SpecialistPopup::Hide() {
    if (_hiding) {
        return;
    }
    _hiding = true;
    if (animator != nullptr) {
        animator->SetTrigger(Exit);
    }
    engine::Destroy(gameObject(), destroyDelay);
}

void SpecialistPopup::OnChangeMatchState(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        // Other fields are ignored, and a value of ACTION keeps the popup open. Should one list
        // bring several matching changes, Hide ignores the repeats.
        if (change.field == "turnState" && change.value.AsText() != "ACTION") {
            Hide();
        }
    }
}

} // namespace Korvadel
