// HintBook: when each hint comes up, and showing it beside its widget.
#include "game/match/HintBook.h"

#include "game/profile/SettingsKeys.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"
#include "game/scenes/WidgetNames.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/StoredSettings.h"

#include <algorithm>

namespace Korvadel {

namespace {

constexpr std::string_view DecisionMoment = "@decision";        // the map, waiting for a choice
constexpr std::string_view AuctionTurnMoment = "@auction-turn"; // the same, in an auction turn

engine::GameObject* FindActive(std::string_view name, engine::GameObject* under = nullptr) {
    engine::GameObject* found = nullptr;
    engine::detail::ForEachActiveObject([&](engine::GameObject& object) {
        if (found != nullptr || object.name() != name) {
            return;
        }
        for (const engine::GameObject* up = &object; up != nullptr; up = up->parent()) {
            if (under == nullptr || up == under) {
                found = &object;
                return;
            }
        }
    });
    return found;
}

std::vector<std::string> SeenList() {
    std::vector<std::string> keys;
    const std::string stored = engine::StoredSettings::GetString(SettingsKeys::HintsSeen);
    std::size_t start = 0;
    while (start <= stored.size()) {
        const std::size_t comma = std::min(stored.find(',', start), stored.size());
        if (comma > start) {
            keys.push_back(stored.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return keys;
}

} // namespace

const std::vector<HintBook::Hint>& HintBook::Hints() {
    static const std::vector<Hint> hints = {
        {"MAP", DecisionMoment, "Place_DUMPSTER",
         "Tap a place to go there. Its badge shows the gas the trip costs."},
        {"AUCTION_TURN", AuctionTurnMoment, "Place_AUCTION",
         "Auction today! Go to the auction house to bid for a lot of items."},
        {"LOCK", WidgetNames::LockOfferPopup, WidgetNames::LockButton,
         "You got here first: LOCK takes the action from the players after you. It costs a lock token."},
        {"DUMPSTER", WidgetNames::DumpsterPopup, WidgetNames::DumpsterConfirmButton,
         "The dumpster hands you a random item. COLLECT puts it in your bag."},
        {"GAS_STATION", WidgetNames::GasStationPopup, WidgetNames::GasStationConfirmButton,
         "The gas station fills your tank and adds a lock token."},
        {"SPECIALIST", WidgetNames::SpecialistPopup, WidgetNames::SpecialistConfirmButton,
         "The specialist raises the price of one category of items for the rest of the match."},
        {"BUYER", WidgetNames::SellPopup, WidgetNames::SellButton,
         "Pick a buyer and the items it wants. SELL takes the total shown."},
        {"AUCTION", WidgetNames::AuctionSliderGroup, WidgetNames::AuctionBidButton,
         "Choose a secret bid on the slider, then BID. The highest bid takes the lot."},
        {"FULL_BAG", WidgetNames::DiscardView, "Tray",
         "Your bag is over its limit. Tap the items to throw away, then DISCARD."},
    };
    return hints;
}

bool HintBook::Seen(std::string_view key) {
    if (engine::StoredSettings::GetInt(SettingsKeys::HintsOff) == 1) {
        return true;
    }
    const std::vector<std::string> seen = SeenList();
    return std::find(seen.begin(), seen.end(), key) != seen.end();
}

void HintBook::MarkSeen(std::string_view key) {
    if (Seen(key)) {
        return;
    }
    std::string stored = engine::StoredSettings::GetString(SettingsKeys::HintsSeen);
    stored += stored.empty() ? std::string(key) : "," + std::string(key);
    engine::StoredSettings::SetString(SettingsKeys::HintsSeen, stored);
}

void HintBook::SkipAll() {
    engine::StoredSettings::SetInt(SettingsKeys::HintsOff, 1);
}

void HintBook::ShowAgain() {
    engine::StoredSettings::SetString(SettingsKeys::HintsSeen, "");
    engine::StoredSettings::SetInt(SettingsKeys::HintsOff, 0);
}

void HintBook::Start() {
    if (gotItButton != nullptr) {
        gotItButton->onClick.AddListener([this] { GotIt(); });
    }
    if (skipButton != nullptr) {
        skipButton->onClick.AddListener([this] { Skip(); });
    }
    Hide();
}

void HintBook::Update(float dt) {
    _sinceLook += dt;
    if (_sinceLook < lookEvery) {
        return;
    }
    _sinceLook = 0.0f;
    Look();
}

bool HintBook::MomentOf(const Hint& hint) const {
    if (roomReference != nullptr && roomReference->spectating) {
        return false; // a spectator is taught nothing it could do
    }
    if (hint.when == DecisionMoment || hint.when == AuctionTurnMoment) {
        const PlayerState* local = roomReference != nullptr ? roomReference->GetLocalPlayer() : nullptr;
        if (local == nullptr || roomReference->room->State().matchState.turnState != "DECISION" ||
            !local->action.empty() || FindActive(WidgetNames::MatchmakingPopup) != nullptr ||
            FindActive(WidgetNames::TurnEndPopup) != nullptr) {
            return false;
        }
        if (hint.when == DecisionMoment) {
            return true;
        }
        const auto& turns = roomReference->ServerGameConfig.gameParameters.auctionTurns;
        return std::find(turns.begin(), turns.end(), roomReference->room->State().matchState.turnNumber) !=
               turns.end();
    }
    return FindActive(hint.when) != nullptr;
}

void HintBook::Look() {
    if (!_showing.empty()) {
        // The hint leaves with its screen; it counts as shown.
        engine::GameObject* target = FindActive(_target);
        const auto hint =
            std::find_if(Hints().begin(), Hints().end(), [&](const Hint& h) { return h.key == _showing; });
        if (target == nullptr || hint == Hints().end() || !MomentOf(*hint)) {
            MarkSeen(_showing);
            Hide();
        } else {
            Show(*hint, *target); // the widget may have moved
        }
        return;
    }
    for (const Hint& hint : Hints()) {
        if (Seen(hint.key) || !MomentOf(hint)) {
            continue;
        }
        if (engine::GameObject* target = FindActive(hint.target)) {
            Show(hint, *target);
            return;
        }
    }
}

void HintBook::Show(const Hint& hint, engine::GameObject& target) {
    if (bubble == nullptr) {
        return;
    }
    _showing = std::string(hint.key);
    _target = std::string(hint.target);
    if (text != nullptr) {
        text->text = std::string(hint.text);
    }
    const engine::Rect rect = target.WorldRect();
    constexpr float Gap = 14.0f;
    const engine::Vec2 size = bubble->transform.sizeDelta;
    const float centreY = rect.y + rect.h / 2.0f;
    // Beside the widget, never over it: above a widget in the lower half, below one in the upper half.
    float y = centreY > 480.0f ? rect.y - Gap - size.y / 2.0f : rect.y + rect.h + Gap + size.y / 2.0f;
    y = std::clamp(y, size.y / 2.0f + 8.0f, 960.0f - size.y / 2.0f - 8.0f);
    bubble->transform.Place({0.0f, 0.0f}, {270.0f, y}, size);
    bubble->transform.pivot = {0.5f, 0.5f};
    bubble->SetActive(true);
    if (frame != nullptr) {
        frame->transform.Place({0.0f, 0.0f}, {rect.x + rect.w / 2.0f, centreY},
                               {rect.w + 14.0f, rect.h + 14.0f});
        frame->transform.pivot = {0.5f, 0.5f};
        frame->SetActive(true);
    }
}

void HintBook::Hide() {
    _showing.clear();
    _target.clear();
    if (bubble != nullptr) {
        bubble->SetActive(false);
    }
    if (frame != nullptr) {
        frame->SetActive(false);
    }
}

void HintBook::GotIt() {
    if (!_showing.empty()) {
        MarkSeen(_showing);
    }
    Hide();
}

void HintBook::Skip() {
    SkipAll();
    Hide();
}

} // namespace Korvadel
