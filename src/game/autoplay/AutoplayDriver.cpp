// AutoplayDriver: pressing the widgets on screen as a player would.
#include "game/autoplay/AutoplayDriver.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/InputField.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Slider.h"
#include "engine/Time.h"
#include "game/auction/AuctionScreenController.h"
#include "game/autoplay/AuctionBidPolicy.h"
#include "game/autoplay/MatchReporter.h"
#include "game/destinations/BuyerButton.h"
#include "game/destinations/BuyerOffer.h"
#include "game/destinations/BuyerPopup.h"
#include "game/destinations/LocationButton.h"
#include "game/destinations/SpecialistPopup.h"
#include "game/inventory/ItemCellButton.h"
#include "game/locks/BlockPopup.h"
#include "game/locks/LockPlayerCell.h"
#include "game/match/FriendsMatchPanel.h"
#include "game/match/GameController.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/RoomReference.h"
#include "game/scenes/WidgetNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Korvadel {

namespace {

// The amount in a price as a label shows it ("$12.5", "185"); nullopt when it holds no number.
std::optional<float> ShownAmount(const engine::Label* label) {
    const std::string text = label != nullptr ? label->text : "";
    const std::size_t digits = text.find_first_of("0123456789");
    if (digits == std::string::npos) {
        return std::nullopt;
    }
    // The search stops at the first digit, past any sign, so a minus directly before it is picked
    // up here: "$-3" gives -3.
    const bool negative = digits > 0 && text[digits - 1] == '-';
    const float amount = std::strtof(text.c_str() + digits, nullptr);
    return negative ? -amount : amount;
}

// The first active, interactable widget of type T on an object named `name`, or nullptr.
template <class T>
T* FindWidget(std::string_view name) {
    for (T* widget : engine::FindObjectsOfType<T>()) {
        if (widget->gameObject()->name() == name && widget->isActiveAndEnabled() &&
            widget->IsInteractable()) {
            return widget;
        }
    }
    return nullptr;
}

engine::GameObject* FindActiveObject(std::string_view name) {
    engine::GameObject* found = nullptr;
    engine::detail::ForEachActiveObject([&](engine::GameObject& object) {
        // The walk goes on after a match; the null test is what keeps the first one.
        if (found == nullptr && object.name() == name) {
            found = &object;
        }
    });
    return found;
}

// Some buyer offered this turn can be served from the bag: a trip to the buyers can end in a sale.
bool CanServeABuyer(const Scripts::Networking::RoomReference& reference, const PlayerState& local) {
    // The room is dereferenced unchecked: PickDestination calls this only after ChooseDestination
    // has found a room.
    const auto& config = reference.ServerGameConfig;
    const auto& offered = reference.room->State().matchState.buyersState.buyers;
    try {
        const BuyerOffer offer = BuyerOffer::FromPlayer(config, local);
        for (std::size_t i = 0; i < offered.Count(); ++i) {
            const auto* buyer = config.buyers.Find(offered.At(i));
            // A buyer id the configuration does not hold is skipped, and the search goes on with
            // the next one.
            if (buyer != nullptr && offer.HasItemsForAllCategories(*buyer)) {
                return true;
            }
        }
    } catch (const std::out_of_range&) {
        return false; // an item the configuration does not know: the popup would not offer it either
    }
    return false;
}

} // namespace

void AutoplayDriver::Awake() {
    // The retry counts, the turn last pressed and the lock and auction choices live in this
    // component, so its object has to outlast the scenes it plays through.
    engine::DontDestroyOnLoad(gameObject());
}

void AutoplayDriver::Update(float dt) {
    _time += dt;
    _sinceAction += dt;
    if (_sinceAction < actionInterval) {
        return;
    }
    // When nothing was answered the interval stays used up, so Act runs again in the next frame
    // and a new widget is answered as soon as it can be found.
    if (Act() || waitOnEveryScreen) {
        _sinceAction = 0.0f;
    }
}

bool AutoplayDriver::Act() {
    // The connection problem popup covers every other screen of the lobby (the nickname popup of a first
    // run among them, whose field a tap would then never reach): it is answered first.
    if (auto* tryAgain = FindWidget<engine::Button>(WidgetNames::TryAgainButton)) {
        if (!RetryDue(_connections)) {
            return false;
        }
        ++_connections.attempts;
        ClickAt(*tryAgain->gameObject());
        return true;
    }
    if (Press(WidgetNames::ErrorOkButton) || Press(WidgetNames::TutorialOkButton) || TypeNickname()) {
        return true;
    }
    // Nobody is there to wait for a stalled match: it is left, and counts as lost.
    if (Press(WidgetNames::StallLeaveButton)) {
        if (reporter != nullptr) {
            reporter->ReportFailure(
                "the match stalled: the server moved nothing on past the phase's deadline");
        }
        return true;
    }
    if (VisitSettingsOnce()) {
        return true;
    }
    // The press hides the lobby UI in the next frame; PLAY still there a second later means the lobby
    // came back (a refused join), so it is pressed again, once a retry is due.
    if (engine::Button* join = FindWidget<engine::Button>(WidgetNames::JoinButton);
        join != nullptr && (_pressedJoin.Get() != join || _time - _joinPressedAt >= 1.0)) {
        _connections = Retries{"connection"}; // PLAY is offered: the lobby is connected
        if (TooManyLostMatches() || !RetryDue(_joins)) {
            return false;
        }
        _pressedJoin = join;
        _joinPressedAt = _time;
        ++_joins.attempts;
        ClickAt(*join->gameObject());
        return true;
    }
    // The matchmaking popup covers the map's hints until the match plays: its start goes first.
    if (StartFriendsMatch()) {
        return true;
    }
    // A hint reads like any bubble: GOT IT, as a person would, before the screen under it.
    if (Press(WidgetNames::HintGotItButton)) {
        return true;
    }
    if (ChooseDestination()) {
        return true;
    }
    if (AnswerLockOffer()) {
        return true;
    }
    if (ConfirmGasStation()) {
        return true;
    }
    if (Press(WidgetNames::DumpsterConfirmButton) || DiscardCheapest()) {
        return true;
    }
    if (ConfirmSpecialist() || SellToBuyer() || PlayAuction()) {
        return true;
    }
    // The end-of-match popup waits for a touch on the ranking, from a moment on, then for the result
    // screen's Lobby button: touch it at every step while it is there, and press Lobby once it shows
    // (the next match, if any, is joined from the lobby as after the first).
    if (Press(WidgetNames::ResultLobbyButton)) {
        return true;
    }
    if (engine::GameObject* popup = FindActiveObject(WidgetNames::EndGamePopup)) {
        ClickAt(*popup);
        return true;
    }
    return false;
}

bool AutoplayDriver::TooManyLostMatches() {
    if (reporter == nullptr || reporter->matchesLostInARow() < maxLostMatches) {
        return false;
    }
    if (!_gaveUp) {
        _gaveUp = true;
        engine::Log::Error("Autoplay gives up after {0} matches lost in a row: {1}",
                           reporter->matchesLostInARow(), reporter->lastLoss());
        reporter->GiveUp(fmt::format("{0} (gave up after {1} matches lost in a row)", reporter->lastLoss(),
                                     reporter->matchesLostInARow()));
    }
    return true;
}

bool AutoplayDriver::RetryDue(Retries& retries) {
    // The flag is shared by both kinds of retry: once either has run out, neither button is
    // pressed again.
    if (_gaveUp) {
        return false;
    }
    // A changed match count means a join has worked, so the join failures start over. `retries`
    // may refer to `_joins` itself; its attempts are then 0 below and the press goes ahead without
    // a pause.
    if (reporter != nullptr && reporter->matchesStarted() != _matchesStartedSeen) {
        _matchesStartedSeen = reporter->matchesStarted();
        _joins = Retries{"join"};
    }
    if (retries.attempts == 0) {
        return true;
    }
    // Runs once for each failed press: `pausing` is set at the end of this block and stays set
    // until the pause is over, so the calls made during the pause do not count the same failure
    // again.
    if (!retries.pausing) {
        ++retries.failed;
        const std::string reason = reporter != nullptr && !reporter->lastFailure().empty()
                                       ? reporter->lastFailure()
                                       : fmt::format("the {0} came to nothing", retries.what);
        // Tested before a pause is set up, so the last failure ends the run at once: with a limit
        // of 4, the fourth failure gives up instead of waiting 8 s.
        if (retries.failed >= maxFailedAttempts) {
            _gaveUp = true;
            engine::Log::Error("Autoplay gives up after {0} failed {1}s: {2}", retries.failed, retries.what,
                               reason);
            if (reporter != nullptr) {
                reporter->GiveUp(fmt::format("{0} (gave up after {1} {2} attempts)", reason, retries.failed,
                                             retries.what));
            }
            return false;
        }
        // With a first delay of 1 s, the first failure waits 1 * 2^0 = 1 s and the third 1 * 2^2 =
        // 4 s.
        const double delay = firstRetryDelay * std::pow(2.0, retries.failed - 1);
        engine::Log::Info("Autoplay retries the {0} in {1} s after: {2}", retries.what, delay, reason);
        retries.pausing = true;
        retries.retryAt = _time + delay;
    }
    if (_time < retries.retryAt) {
        return false;
    }
    // After this true the caller has to press and count the attempt, since the next call that
    // finds `pausing` clear takes the press as failed.
    retries.pausing = false;
    return true;
}

bool AutoplayDriver::ChooseDestination() {
    auto* controller = engine::FindObjectOfType<GameController>();
    if (controller == nullptr || controller->isChangingTurn || controller->roomRef == nullptr ||
        controller->roomRef->room == nullptr) {
        return false;
    }
    const MatchState& match = controller->roomRef->room->State().matchState;
    const PlayerState* local = controller->roomRef->GetLocalPlayer();
    if (match.turnState != GameController::DecisionState || local == nullptr ||
        local->action.find_first_not_of(" \t\r\n") != std::string::npos) {
        return false;
    }
    // The verdict on the last press takes a round trip to show: a press repeated sooner would reach the
    // server after the first was taken, and, once everybody has chosen, after the phase has ended.
    const double verdictWait = retrySeconds + 1.5 * controller->roomRef->room->RoundTripSeconds();
    if (match.turnNumber == _pressedTurn && engine::Time::time() - _pressedAt < verdictWait) {
        return false; // the last press is on its way
    }
    std::vector<LocationButton*> choices;
    for (LocationButton* button : engine::FindObjectsOfType<LocationButton>()) {
        if (button->isActiveAndEnabled() && button->actionButton != nullptr &&
            button->actionButton->IsInteractable() && button->CanGoToLocation()) {
            choices.push_back(button);
        }
    }
    LocationButton* choice = PickDestination(choices);
    if (choice == nullptr) {
        return false;
    }
    _pressedTurn = match.turnNumber;
    _pressedAt = engine::Time::time();
    ClickAt(*choice->actionButton->gameObject());
    return true;
}

LocationButton* AutoplayDriver::PickDestination(const std::vector<LocationButton*>& choices) const {
    // Controller, room and local player are dereferenced without a test here. ChooseDestination
    // has checked all three just before, and any other caller would have to do the same.
    auto* controller = engine::FindObjectOfType<GameController>();
    const auto& reference = *controller->roomRef;
    const PlayerState& local = *reference.GetLocalPlayer();
    const std::int32_t turn = reference.room->State().matchState.turnNumber;
    const auto& parameters = reference.ServerGameConfig.gameParameters;
    auto find = [&](std::string_view location) -> LocationButton* {
        for (LocationButton* button : choices) {
            if (button->location == location) {
                return button;
            }
        }
        return nullptr;
    };
    const auto& auctionTurns = parameters.auctionTurns;
    // A configured auction turn comes before the need for gas. If the auction is not among the
    // choices, the code falls through to the gas test and then to the random pick.
    if (std::find(auctionTurns.begin(), auctionTurns.end(), turn) != auctionTurns.end() && local.money > 0) {
        if (LocationButton* auction = find("AUCTION")) {
            return auction;
        }
    }
    // The dearest trip is taken over all location buttons found, not just the ones that can be
    // pressed, so a place out of reach for now still counts. With 3 gas left and a dearest trip of
    // 4, the gas station is wanted.
    std::int32_t dearest = 0;
    for (LocationButton* button : engine::FindObjectsOfType<LocationButton>()) {
        dearest = std::max(dearest, button->goCost);
    }
    if (local.gas < dearest) {
        if (LocationButton* gas = find("GAS_STATION")) {
            return gas;
        }
    }
    // Each entry of the items is a number of units, so the bag's fill is their sum and not the
    // number of entries.
    std::int32_t held = 0;
    for (std::size_t i = 0; i < local.items.Count(); ++i) {
        held += local.items.At(i);
    }
    // A limit of 0 or less counts as no limit.
    const bool roomInBag = parameters.itemLimit <= 0 || held < parameters.itemLimit;
    const std::pair<std::string_view, int> weights[] = {
        // A full bag still digs now and then: the find may be worth more than the cheapest unit,
        // which the discard view then throws away.
        {"DUMPSTER", roomInBag ? 4 : 1},
        {"BUYER", CanServeABuyer(reference, local) ? 6 : 0},
        {"SPECIALIST", 1},
        {"GAS_STATION", 1},
    };
    std::vector<std::pair<LocationButton*, int>> weighted;
    int total = 0;
    for (const auto& [location, weight] : weights) {
        // Places that cannot be pressed, or that weigh 0, stay out of both the list and the total,
        // so the roll is spread over the remaining ones in proportion.
        if (LocationButton* button = find(location); button != nullptr && weight > 0) {
            weighted.emplace_back(button, weight);
            total += weight;
        }
    }
    // None of the weighted places is open, for instance when the buyers are the only choice and
    // none can be served: the first choice is taken rather than none.
    if (total == 0) {
        return choices.empty() ? nullptr : choices.front();
    }
    int roll = engine::Random::Range(0, total);
    for (const auto& [button, weight] : weighted) {
        // With all four places open at weights 4, 6, 1 and 1, a roll of 7 is not below 4 and
        // becomes 3, which is below 6: the buyers are picked.
        if (roll < weight) {
            return button;
        }
        roll -= weight;
    }
    // Reached only if the roll was not below the total. The list cannot be empty here, because the
    // total is above 0.
    return weighted.back().first;
}

bool AutoplayDriver::DiscardCheapest() {
    engine::GameObject* view = FindActiveObject(WidgetNames::DiscardView);
    if (view == nullptr) {
        return false;
    }
    // Press finds only an interactable button, so the confirmation goes through once the button is
    // enabled. Until then each call marks one more unit below.
    if (Press(WidgetNames::DiscardConfirmButton)) {
        return true;
    }
    // The price as the cell shows it ("$12.5"); a cell whose price does not read counts as dearest.
    const auto price = [](const ItemCellButton& cell) {
        const std::string text = cell.valueIndicator != nullptr ? cell.valueIndicator->text : "";
        const std::size_t digits = text.find_first_of("0123456789");
        if (digits == std::string::npos) {
            return std::numeric_limits<float>::max();
        }
        return std::strtof(text.c_str() + digits, nullptr);
    };
    ItemCellButton* cheapest = nullptr;
    for (ItemCellButton* cell : view->GetComponentsInChildren<ItemCellButton>()) {
        // Cells already selected are passed over, so that each call picks a further unit instead
        // of tapping the same one again.
        if (!cell->gameObject()->activeInHierarchy() || !cell->active || cell->selected ||
            !cell->inDiscardMode) {
            continue;
        }
        // The strict comparison keeps the first of equal prices: of "$4", "$2.5" and "$2.5" the
        // second cell is taken.
        if (cheapest == nullptr || price(*cell) < price(*cheapest)) {
            cheapest = cell;
        }
    }
    if (cheapest == nullptr) {
        return false;
    }
    ClickAt(*cheapest->gameObject());
    return true;
}

bool AutoplayDriver::ConfirmSpecialist() {
    auto* popup = engine::FindObjectOfType<SpecialistPopup>();
    // The popup can still be found while it hides. Stopping here keeps a second press off it and
    // lets Act go on to the later steps.
    if (popup == nullptr || popup->hiding()) {
        return false;
    }
    return Press(WidgetNames::SpecialistConfirmButton);
}

bool AutoplayDriver::SellToBuyer() {
    engine::GameObject* root = FindActiveObject(WidgetNames::SellPopup);
    BuyerPopup* popup = root != nullptr ? root->GetComponent<BuyerPopup>() : nullptr;
    if (popup == nullptr) {
        return false;
    }
    // The sale takes more than one call: with no buyer selected this one only picks a buyer or
    // closes the popup, and a later call, once the selection shows, sells or leaves.
    if (popup->SelectedBuyer() < 0) {
        std::vector<SellPolicy::Offer> offers;
        for (std::size_t i = 0; i < popup->buyerButtons.size(); ++i) {
            const BuyerButton* buyer = popup->buyerButtons[i];
            if (buyer->isActiveAndEnabled() && buyer->button != nullptr && buyer->button->IsInteractable()) {
                if (const auto price = ShownAmount(buyer->priceText)) {
                    // The offer carries the button's own index, because skipped buyers make
                    // positions in `offers` differ from those in `buyerButtons`. The cast drops
                    // the fraction: 12.5 is offered as 12.
                    offers.push_back({static_cast<int>(i), static_cast<std::int32_t>(*price)});
                }
            }
        }
        const int chosen = SellPolicy::ChooseBuyer(offers);
        // A negative result means no buyer was picked, so the popup is closed.
        if (chosen < 0) {
            return Press(WidgetNames::SellCloseButton);
        }
        ClickAt(*popup->buyerButtons[static_cast<std::size_t>(chosen)]->gameObject());
        return true;
    }
    // The buyer is chosen and its slots filled: what the placed items are worth, as their cells show it.
    float worth = 0.0f;
    for (const ItemCellButton* cell : popup->itemCells) {
        if (cell->active && cell->selected) {
            // A placed item whose price cannot be read counts as enormously valuable, which weighs
            // against the sale rather than for it.
            worth += ShownAmount(cell->valueIndicator).value_or(std::numeric_limits<float>::max());
        }
    }
    const auto total = ShownAmount(popup->totalValueText);
    // A sale needs a readable total, a sell button that can be pressed and the policy's consent;
    // if one of them fails, the popup is closed without selling.
    if (total && FindWidget<engine::Button>(WidgetNames::SellButton) != nullptr &&
        _sellPolicy.ShouldSell(static_cast<std::int32_t>(*total), worth)) {
        return Press(WidgetNames::SellButton);
    }
    return Press(WidgetNames::SellCloseButton);
}

bool AutoplayDriver::AnswerLockOffer() {
    auto* offer = engine::FindObjectOfType<BlockPopup>();
    if (offer == nullptr || offer->roomReference == nullptr || offer->roomReference->room == nullptr) {
        return false;
    }
    // The decision is kept together with the offer's game object. Later calls for the same offer
    // repeat the press with the same answer and do not ask the policy again.
    if (_lockOffer.Get() != offer->gameObject()) {
        // The players the offer shows as stopped by a lock.
        std::vector<std::string> stopped;
        for (LockPlayerCell* cell : offer->enemyPlayerCells) {
            if (cell->gameObject()->activeInHierarchy() && !cell->PlayerId().empty()) {
                stopped.emplace_back(cell->PlayerId());
            }
        }
        const PlayerState* local = offer->roomReference->GetLocalPlayer();
        _lockOffer = offer->gameObject();
        // Without a local player the choice is false, which means pass.
        _lockChoice = local != nullptr &&
                      _lockPolicy.ShouldLock(offer->roomReference->room->State(), local->id, stopped);
    }
    return Press(_lockChoice ? WidgetNames::LockButton : WidgetNames::PassButton);
}

bool AutoplayDriver::ConfirmGasStation() {
    return Press(WidgetNames::GasStationConfirmButton);
}

bool AutoplayDriver::PlayAuction() {
    engine::Button* pass = FindWidget<engine::Button>(WidgetNames::AuctionPassButton);
    auto* screen = engine::FindObjectOfType<AuctionScreenController>();
    // A pass button that can be pressed is required even for a bid, so nothing is decided before
    // the controls accept input.
    if (pass == nullptr || screen == nullptr || screen->roomReference == nullptr ||
        screen->roomReference->room == nullptr || !screen->BiddingOpen()) {
        return false;
    }
    const auto& reference = *screen->roomReference;
    const MatchState& match = reference.room->State().matchState;
    const PlayerState* local = reference.GetLocalPlayer();
    if (local == nullptr) {
        return false;
    }
    engine::Button* bid = FindWidget<engine::Button>(WidgetNames::AuctionBidButton);
    engine::Slider* slider = FindWidget<engine::Slider>(WidgetNames::AuctionBidSlider);
    // A change of turn or of round starts a new choice. The share is drawn and the bid fixed once
    // here, so the calls that follow in the round work towards the same amount.
    if (_auction.turn != match.turnNumber || _auction.round != match.auction.round) {
        const float share = engine::Random::Range(0.3f, 0.7f);
        const std::int32_t lowest = screen->CurrentBidValue();
        // Without a usable slider the range shrinks to the current bid, leaving only that bid or a
        // pass.
        const std::int32_t highest =
            slider != nullptr ? static_cast<std::int32_t>(slider->maxValue()) : lowest;
        const float worth = AuctionBidPolicy::LotWorth(reference.ServerGameConfig, match.auction, *local);
        // Replacing the whole record also sets the slider presses back to 0 and clears `answered`.
        _auction = {
            match.turnNumber, match.auction.round,
            AuctionBidPolicy::Choose(local->money, share, worth, lowest, highest, screen->bidIncrement), 0,
            false};
        engine::Log::Info("Autoplay at the auction: lot worth {0}, {1}", worth,
                          _auction.bid ? fmt::format("bids up to {0}", *_auction.bid)
                                       : std::string("passes"));
    }
    if (_auction.answered) {
        return false;
    }
    // A chosen bid also turns into a pass when the bid button cannot be pressed.
    if (!_auction.bid || bid == nullptr) {
        _auction.answered = true;
        ClickAt(*pass->gameObject());
        return true;
    }
    // The knob goes half a step under the bid: the screen rounds the slider up to the step.
    if (slider != nullptr && screen->CurrentBidValue() != *_auction.bid && _auction.sliderPresses < 2) {
        ++_auction.sliderPresses;
        const float span = slider->maxValue() - slider->minValue();
        // For a bid of 60 with an increment of 10 the aim is 55. On a slider from 0 to 100 that is
        // t = 0.55, and a tap landing slightly to either side still rounds up to 60.
        const float aim = static_cast<float>(*_auction.bid) - static_cast<float>(screen->bidIncrement) / 2.0f;
        // The span test avoids a division by zero on a slider with a single value, and the clamp
        // keeps the tap within the widget's width.
        const float t = span > 0.0f ? std::clamp((aim - slider->minValue()) / span, 0.0f, 1.0f) : 0.0f;
        const engine::Rect rect = slider->gameObject()->WorldRect();
        engine::Input::InjectTap({rect.x + t * rect.w, rect.y + rect.h / 2.0f});
        return true;
    }
    _auction.answered = true;
    ClickAt(*bid->gameObject());
    return true;
}

bool AutoplayDriver::VisitSettingsOnce() {
    if (!visitSettings || _settingsVisited) {
        return false;
    }
    // Opening and closing take separate calls. Each flag is set only when its button was found, so
    // a step that found nothing is tried again later.
    if (!_settingsOpened) {
        if (FindWidget<engine::Button>(WidgetNames::JoinButton) == nullptr) {
            return false; // not in the lobby yet
        }
        _settingsOpened = Press(WidgetNames::SettingsButton);
        return _settingsOpened;
    }
    _settingsVisited = Press(WidgetNames::SettingsCloseButton);
    return _settingsVisited;
}

bool AutoplayDriver::Press(const char* buttonName) {
    // True means only that a tap was injected, not that the game has reacted. A button that is
    // absent, inactive or not interactable gives false, which lets the caller try its next step.
    engine::Button* button = FindWidget<engine::Button>(buttonName);
    if (button == nullptr) {
        return false;
    }
    ClickAt(*button->gameObject());
    return true;
}

bool AutoplayDriver::StartFriendsMatch() {
    auto* panel = engine::FindObjectOfType<FriendsMatchPanel>();
    if (panel == nullptr || !panel->CanStart() || panel->HumansSeated() < 2) {
        return false;
    }
    return Press(WidgetNames::FriendsStartButton);
}

bool AutoplayDriver::TypeNickname() {
    engine::InputField* field = FindWidget<engine::InputField>(WidgetNames::NicknameInput);
    if (field == nullptr) {
        return false;
    }
    // The nickname is entered over several calls: one taps the field, a later one types, and once
    // the text matches this branch confirms. If the confirm button cannot be pressed yet, the
    // result is false and Act goes on.
    if (field->text() == nickname) {
        return Press(WidgetNames::ConfirmNicknameButton);
    }
    // Typing waits for a call in which the field reports focus, since the key and text events
    // below name no target.
    if (!field->isFocused()) {
        ClickAt(*field->gameObject());
        return true;
    }
    // Clear what is there, then type the nickname.
    platform::InputEvent backspace;
    backspace.kind = platform::InputEvent::Kind::KeyDown;
    backspace.key = platform::KeyBackspace;
    for (std::size_t i = 0; i < field->text().size(); ++i) {
        engine::Input::Inject(backspace);
    }
    platform::InputEvent typed;
    typed.kind = platform::InputEvent::Kind::TextInput;
    typed.text = nickname;
    engine::Input::Inject(typed);
    return true;
}

void AutoplayDriver::ClickAt(const engine::GameObject& object) {
    const engine::Rect rect = object.WorldRect();
    // The tap is aimed at a point and not at the object itself: a rect at x 100 with width 40 is
    // tapped at x 120.
    engine::Input::InjectTap({rect.x + rect.w / 2.0f, rect.y + rect.h / 2.0f});
}

} // namespace Korvadel
