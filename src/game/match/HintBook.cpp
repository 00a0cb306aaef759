// HintBook: when each hint comes up, and showing it beside its widget.
#include "game/match/HintBook.h"

#include "game/profile/SettingsKeys.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"
#include "game/scenes/WidgetNames.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/StoredSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Korvadel {

namespace {

// Not widget names: MomentOf compares a hint's `when` with these two first and takes every other
// value as the name of an object that must be on screen.
constexpr std::string_view DecisionMoment = "@decision";        // the map, waiting for a choice
constexpr std::string_view AuctionTurnMoment = "@auction-turn"; // the same, in an auction turn

// Keeps the first active object of that name that is `under` itself or sits below it; without
// `under` the name alone decides. The walk still visits the remaining objects after a match, so
// the first test turns them away. Null when nothing matches.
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

// The first of `names` ("A|B") on screen, under `under` when it is given.
engine::GameObject* FindFirstActive(std::string_view names, engine::GameObject* under) {
    std::size_t start = 0;
    while (start <= names.size()) {
        // The min turns "no more bars" into the list's length, so the last name is cut like the
        // others: in "Items|NoItems" bar is 5, then 13, and start ends at 14, past the length,
        // which stops the loop.
        const std::size_t bar = std::min(names.find('|', start), names.size());
        if (engine::GameObject* found = FindActive(names.substr(start, bar - start), under)) {
            return found;
        }
        start = bar + 1;
    }
    return nullptr;
}

// The widget `hint` points at: in its screen first (its names, "Items", are common ones), else anywhere.
engine::GameObject* TargetOf(const HintBook::Hint& hint) {
    if (engine::GameObject* area = hint.area.empty() ? nullptr : FindActive(hint.area)) {
        if (engine::GameObject* found = FindFirstActive(hint.target, area)) {
            return found;
        }
    }
    // Reached when the hint has no area, when its area is not on screen, or when the area holds
    // none of the names.
    return FindFirstActive(hint.target, nullptr);
}

// The shared area of two rectangles; touching edges count as none. With a = {0, 0, 10, 10} and b =
// {6, 8, 10, 10}, w is 4 and h is 2, giving 8. Both signs are tested because two negative sides
// would multiply to a positive area.
float OverlapArea(const engine::Rect& a, const engine::Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

// An object counts as under itself, so Show also leaves out the bubble and the target themselves,
// not just their children.
bool Under(const engine::GameObject& object, const engine::GameObject* root) {
    for (const engine::GameObject* up = &object; up != nullptr; up = up->parent()) {
        if (up == root) {
            return true;
        }
    }
    return false;
}

// Splits the stored comma-separated keys. Empty pieces are dropped, so an empty setting gives an
// empty list. A key must therefore contain no comma.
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

// Built once, on the first call. The order is a priority, since Look takes the first hint that
// fits: in an auction turn MAP and AUCTION_TURN both have their moment, and AUCTION_TURN waits
// until MAP has been seen. AUCTION and AUCTION_ALONE point at the same group and differ only in
// the object that triggers them.
const std::vector<HintBook::Hint>& HintBook::Hints() {
    static const std::vector<Hint> hints = {
        {"MAP", DecisionMoment, "Place_DUMPSTER", "",
         "Tap a place to go there. Its badge shows the gas the trip costs."},
        {"AUCTION_TURN", AuctionTurnMoment, "Place_AUCTION", "",
         "Auction today! Go to the auction house to bid for a lot of items."},
        {"LOCK", WidgetNames::LockOfferPopup, WidgetNames::LockButton, WidgetNames::LockOfferPopup,
         "You came first: LOCK shuts out the players after you, for one lock token."},
        {"DUMPSTER", WidgetNames::DumpsterPopup, "NewItem", WidgetNames::DumpsterPopup,
         "The dumpster hands you a random item. COLLECT puts it in your bag."},
        {"GAS_STATION", WidgetNames::GasStationPopup, WidgetNames::GasStationConfirmButton,
         WidgetNames::GasStationPopup, "The gas station fills your tank and adds a lock token."},
        {"SPECIALIST", WidgetNames::SpecialistPopup, "Items|NoItems", WidgetNames::SpecialistPopup,
         "Items of this category now sell for more, for the rest of the match."},
        {"BUYER", WidgetNames::SellPopup, "Buyers", WidgetNames::SellPopup,
         "Pick a buyer and the items it wants. SELL takes the total shown."},
        {"AUCTION", WidgetNames::AuctionBidSlider, WidgetNames::AuctionSliderGroup, WidgetNames::AuctionPopup,
         "Choose a secret bid on the slider, then BID. The highest bid takes the lot."},
        // A lone bidder's sheet has no slider: its one choice is to take the lot at the minimum or not.
        {"AUCTION_ALONE", "AloneText", WidgetNames::AuctionSliderGroup, WidgetNames::AuctionPopup,
         "Nobody else bids: BID pays the minimum for the whole lot, hidden items too."},
        {"FULL_BAG", WidgetNames::DiscardView, "Tray", WidgetNames::DiscardView,
         "Your bag holds {limit} items. The cheapest ones are the best to throw away."},
    };
    return hints;
}

// The off switch answers for every key before the list is read, so while it is set Look starts no
// hint and MarkSeen writes nothing.
bool HintBook::Seen(std::string_view key) {
    if (engine::StoredSettings::GetInt(SettingsKeys::HintsOff) == 1) {
        return true;
    }
    const std::vector<std::string> seen = SeenList();
    return std::find(seen.begin(), seen.end(), key) != seen.end();
}

// The check keeps a key from being stored twice. Marking "MAP" and then "LOCK" leaves "MAP,LOCK",
// the form SeenList splits.
void HintBook::MarkSeen(std::string_view key) {
    if (Seen(key)) {
        return;
    }
    std::string stored = engine::StoredSettings::GetString(SettingsKeys::HintsSeen);
    stored += stored.empty() ? std::string(key) : "," + std::string(key);
    engine::StoredSettings::SetString(SettingsKeys::HintsSeen, stored);
}

// Sets one switch and leaves the list of seen keys as it is.
void HintBook::SkipAll() {
    engine::StoredSettings::SetInt(SettingsKeys::HintsOff, 1);
}

// Both settings have to be reset: the switch alone would still hide the hints already listed, and
// the list alone would be overruled by the switch.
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

// A look walks the scene's active objects several times, so it is not done every frame. The count
// restarts from zero without carrying the excess: with frames of 0.1 s and lookEvery at 0.25, each
// look comes on the third frame.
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
        // The map counts as waiting only while the local player has no action yet and neither
        // popup lies over it. The null test comes first because the room is read right after it.
        if (local == nullptr || roomReference->room->State().matchState.turnState != "DECISION" ||
            !local->action.empty() || FindActive(WidgetNames::MatchmakingPopup) != nullptr ||
            FindActive(WidgetNames::TurnEndPopup) != nullptr) {
            return false;
        }
        if (hint.when == DecisionMoment) {
            return true;
        }
        const auto& turns = roomReference->ServerGameConfig.gameParameters.auctionTurns;
        // With auctionTurns {3, 6}, the auction moment comes in turns 3 and 6, while the plain
        // decision moment comes in every turn.
        return std::find(turns.begin(), turns.end(), roomReference->room->State().matchState.turnNumber) !=
               turns.end();
    }
    return FindActive(hint.when) != nullptr;
}

// Either tends the hint on screen or searches for a new one, never both in one look, which keeps
// the hints to one at a time.
void HintBook::Look() {
    if (!_showing.empty()) {
        // The hint leaves with its screen; it counts as shown.
        const auto hint =
            std::find_if(Hints().begin(), Hints().end(), [&](const Hint& h) { return h.key == _showing; });
        engine::GameObject* target = hint != Hints().end() ? TargetOf(*hint) : nullptr;
        // A null target also stands for a key not found in the list, so testing it first keeps
        // MomentOf from dereferencing the end iterator.
        if (target == nullptr || !MomentOf(*hint)) {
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
        // A hint whose widget is not on screen yet is passed over without being marked, so a later
        // look can still show it.
        if (engine::GameObject* target = TargetOf(hint)) {
            Show(hint, *target);
            return;
        }
    }
}

// Tries each height in steps of 2 on a screen 540 wide and 960 high, with the bubble centred
// across it, and keeps the best by two scores: the area covered of things it must keep off, then a
// cost that settles ties.
float HintBook::BubbleCentreY(const engine::Rect& target, engine::Vec2 size,
                              const std::vector<engine::Rect>& keepOff,
                              const std::vector<engine::Rect>& wordsOff) {
    constexpr float Margin = 8.0f; // from the screen's edges
    constexpr float Step = 2.0f;
    const float x = 270.0f - size.x / 2.0f;
    const float targetCentre = target.y + target.h / 2.0f;
    // The fallback, just above the widget; it is returned as is only when the bubble is too tall
    // for the loop to try any height.
    float best = target.y - PointerGap - size.y / 2.0f;
    float bestHard = std::numeric_limits<float>::max();
    float bestCost = std::numeric_limits<float>::max();
    for (float top = Margin; top + size.y <= 960.0f - Margin; top += Step) {
        const float centre = top + size.y / 2.0f;
        const bool above = centre < targetCentre;
        // The bubble with the gap its pointer fills, on the side of the widget.
        const engine::Rect reach{x, above ? top : top - PointerGap, size.x, size.y + PointerGap};
        float hard = OverlapArea(reach, target);
        for (const engine::Rect& rect : keepOff) {
            hard += OverlapArea(reach, rect);
        }
        float words = 0.0f;
        for (const engine::Rect& rect : wordsOff) {
            words += OverlapArea(reach, rect);
        }
        // Negative when the bubble overlaps the widget's height; the max below stops that from
        // lowering the cost.
        const float distance = above ? target.y - (top + size.y) : top - (target.y + target.h);
        // Words covered weigh most, then the distance; between equals, the side towards the screen's
        // middle.
        const float cost = words + 40.0f * std::max(0.0f, distance) + 0.01f * std::abs(centre - 480.0f);
        // The cost is compared only between equal hard scores, so sparing words never justifies
        // covering a button. On a full tie the height tried first, nearer the top, stays.
        if (hard < bestHard || (hard == bestHard && cost < bestCost)) {
            bestHard = hard;
            bestCost = cost;
            best = centre;
        }
    }
    return best;
}

// Also called at every look while the hint is up, so text, bubble, pointer and frame are all set
// afresh. Without a bubble it returns before _showing is set, and no hint counts as being on
// screen.
void HintBook::Show(const Hint& hint, engine::GameObject& target) {
    if (bubble == nullptr) {
        return;
    }
    _showing = std::string(hint.key);
    if (text != nullptr) {
        std::string words(hint.text);
        if (const std::size_t at = words.find("{limit}"); at != std::string::npos) {
            const std::int32_t limit =
                roomReference != nullptr ? roomReference->ServerGameConfig.gameParameters.itemLimit : 0;
            // 7 is the length of "{limit}"; only its first occurrence is replaced.
            words.replace(at, 7, std::to_string(limit));
        }
        text->text = words;
    }
    const engine::Rect rect = target.WorldRect();
    // What the bubble keeps off: the screen's buttons (the widget's own included), and as far as it can,
    // the screen's words.
    std::vector<engine::Rect> buttons;
    std::vector<engine::Rect> words;
    if (engine::GameObject* area = hint.area.empty() ? nullptr : FindActive(hint.area)) {
        engine::detail::ForEachActiveObject([&](engine::GameObject& object) {
            // The bubble has buttons and words of its own; counted here, they would push it away
            // from where it already stands.
            if (!Under(object, area) || Under(object, bubble)) {
                return;
            }
            if (object.GetComponent<engine::Button>() != nullptr) {
                buttons.push_back(object.WorldRect());
            } else if (const auto* label = object.GetComponent<engine::Label>();
                       label != nullptr && !label->text.empty() && !Under(object, &target)) {
                words.push_back(object.WorldRect());
            }
        });
    }
    const engine::Vec2 size = bubble->transform.sizeDelta;
    const float y = BubbleCentreY(rect, size, buttons, words);
    bubble->transform.Place({0.0f, 0.0f}, {270.0f, y}, size);
    // The 270 and y given above are the bubble's centre, hence the middle pivot.
    bubble->transform.pivot = {0.5f, 0.5f};
    bubble->SetActive(true);
    // The pointer on the edge that faces the widget, under its middle as far as the bubble reaches; none
    // when the bubble had to stand further off, where it would point at something else.
    const float centreY = rect.y + rect.h / 2.0f;
    const bool above = y < centreY;
    const float gap = above ? rect.y - (y + size.y / 2.0f) : y - size.y / 2.0f - (rect.y + rect.h);
    // The slack of 4 allows for the search's steps of 2: a target at y 401 leaves a gap of 21 and
    // keeps its pointer, while a gap of 30 shows none.
    engine::Image* pointer = gap > PointerGap + 4.0f ? nullptr : above ? pointerDown : pointerUp;
    for (engine::Image* each : {pointerUp, pointerDown}) {
        if (each != nullptr) {
            each->gameObject()->SetActive(each == pointer);
        }
    }
    if (pointer != nullptr) {
        const float left = 270.0f - size.x / 2.0f;
        // Measured from the bubble's left edge and kept 40 from either end: a bubble 400 wide
        // starts at 70, so a widget centred at 60 gives -10, raised to 40. The bubble must be at
        // least 80 wide for these bounds to be valid.
        const float px = std::clamp(rect.x + rect.w / 2.0f - left, 40.0f, size.x - 40.0f);
        // Lets the pointer overlap the bubble's edge by 2: under a bubble 120 high it is centred
        // at 128 and spans 118 to 138.
        const float py = above ? size.y + PointerGap / 2.0f - 2.0f : -PointerGap / 2.0f + 2.0f;
        pointer->gameObject()->transform.Place({0.0f, 0.0f}, {px, py}, {36.0f, PointerGap});
        pointer->gameObject()->transform.pivot = {0.5f, 0.5f};
    }
    if (frame != nullptr) {
        // The frame stands 7 out from the widget on each side.
        frame->transform.Place({0.0f, 0.0f}, {rect.x + rect.w / 2.0f, centreY},
                               {rect.w + 14.0f, rect.h + 14.0f});
        frame->transform.pivot = {0.5f, 0.5f};
        frame->SetActive(true);
    }
}

// Marks nothing as seen. Clearing _showing is what lets the next look search for another hint.
void HintBook::Hide() {
    _showing.clear();
    if (bubble != nullptr) {
        bubble->SetActive(false);
    }
    if (frame != nullptr) {
        frame->SetActive(false);
    }
}

void HintBook::GotIt() {
    if (!_showing.empty()) {
        // Has to come before Hide, which clears the key.
        MarkSeen(_showing);
    }
    Hide();
}

void HintBook::Skip() {
    SkipAll();
    Hide();
}

} // namespace Korvadel
