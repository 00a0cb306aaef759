// AuctionScreenController: activation, the bid controls, the commands and the result sequences.
#include "game/auction/AuctionScreenController.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Slider.h"
#include "game/analytics/AnalyticsController.h"
#include "game/auction/AuctionSliderGroup.h"
#include "game/auction/CountdownTimer.h"
#include "game/auction/DiscardInterface.h"
#include "game/auction/PlayerBidFeedback.h"
#include "game/destinations/BuyerMapIndicator.h"
#include "game/destinations/LocationButton.h"
#include "game/inventory/ItemCellButton.h"
#include "game/inventory/ItemCellsGroup.h"
#include "game/match/PhaseClock.h"
#include "game/match/RefusalWatch.h"
#include "game/players/LocalPlayerController.h"
#include "game/profile/MoneyText.h"
#include "game/profile/SoundReference.h"
#include "game/protocol/AuctionState.h"
#include "game/protocol/BidAmountArgs.h"
#include "game/protocol/CommandMessage.h"
#include "game/protocol/GameRoom.h"
#include "game/protocol/GlobalState.h"
#include "game/protocol/MatchState.h"
#include "game/protocol/PlayerState.h"
#include "game/protocol/RoomReference.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <fmt/format.h>

namespace Korvadel {

namespace {

// The winner value that means nobody won. It is not empty, so it passes the empty check in
// OnWinner and ends the auction just as a player id does.
constexpr const char* NoWinner = "NONE";

// A display aid that fails (an id the configuration does not know) must not keep the player from
// bidding: its error is logged and the screen goes on.
template <class Fn>
void Guarded(const char* what, Fn&& fn) {
    // Only errors derived from std::exception are caught; anything else still leaves this
    // function. The caller goes on with the step after the guarded one, so a guarded body should
    // hold just the part that may be skipped.
    try {
        fn();
    } catch (const std::exception& error) {
        engine::Log::Error("AuctionScreenController: {0}: {1}", what, error.what());
    }
}

} // namespace

// Callers have to test the result for null: without a room reference there is no local player. The
// record is looked up anew on each call instead of being kept in a field.
PlayerState* AuctionScreenController::LocalPlayer() const {
    return roomReference != nullptr ? roomReference->GetPlayerFromClientId(roomReference->ClientId())
                                    : nullptr;
}

// Points into the live room state, so a caller reads the server's current values. It is null while
// no room is joined, which the callers treat as having no auction to show or bid in.
AuctionState* AuctionScreenController::Auction() const {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return nullptr;
    }
    return &roomReference->room->State().matchState.auction;
}

// Prepares one auction in a fixed order. The player controller has to be found before the bid
// controls can be borrowed from it, the cells are shuffled before the lot is laid out in them, and
// the subscriptions and the slider listener come after the first setup. OnDisable undoes the
// subscriptions and listeners made here.
void AuctionScreenController::OnEnable() {
    _closing = false;
    _finished = false;
    _inRound = true;
    _sentBid.reset();
    // 1. The analytics of the auction's start.
    Guarded("the auction's start could not be reported", [this] {
        analyticsController = &Networking::AnalyticsController::Get();
        analyticsController->OnAuctionStarted();
    });
    // 2. The inventory cells are emptied while the auction runs.
    auto* cells = engine::FindObjectOfType<ItemCellsGroup>();
    if (cells == nullptr) {
        cells = gameObject()->GetComponentInChildren<ItemCellsGroup>(true);
    }
    if (cells != nullptr) {
        cells->Reset();
        ownedItems = cells->Items;
    }
    // 3. The drawer stays shut until the turn cycle opens it again.
    playerController = engine::FindObjectOfType<LocalPlayerController>();
    if (playerController != nullptr) {
        playerController->isInventoryLocked = true;
    }
    // 4. The HUD's bid controls.
    BorrowSliderGroup();
    // 5.
    if (bidSlider != nullptr) {
        // No slider listener is attached yet, so this reset does not reach OnChangeSlider.
        bidSlider->SetValue(0.0f);
    }
    // 6. The buyers of this turn, where the popup shows them.
    if (roomReference != nullptr && roomReference->room != nullptr) {
        const auto& buyers = roomReference->room->State().matchState.buyersState.buyers;
        std::size_t i = 0;
        for (BuyerMapIndicator* indicator : gameObject()->GetComponentsInChildren<BuyerMapIndicator>(true)) {
            indicator->roomReference = roomReference;
            // The buyers are keyed by their position written as text: the first indicator takes
            // key "0", the second "1". The counter advances before the guarded call, so a buyer
            // that fails to show does not shift the ones after it.
            const std::string buyerId = buyers.Get(fmt::format("{0}", i++));
            Guarded("a buyer could not be shown", [&] { indicator->SetBuyerProfile(buyerId); });
        }
    }
    // 7, 8.
    if (animator != nullptr) {
        animator->SetTrigger(Show);
    }
    ScrambleItemList();
    SetupBidScreen();
    // 9. Listening starts only now, so the bounds set above are no choice of the player.
    if (roomReference != nullptr && roomReference->room != nullptr) {
        MatchState& match = roomReference->room->State().matchState;
        // The callbacks capture this object, so the subscriptions are kept in fields and ended in
        // OnDisable. One left running would call into the popup after its destruction.
        _auctionSubscription = match.auction.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { AuctionOnChange(changes); });
        _matchSubscription = match.OnChange.Subscribe(
            [this](net::schema::ChangeList changes) { MatchStateOnChange(changes); });
    }
    if (bidSlider != nullptr) {
        _sliderListener =
            bidSlider->onValueChanged.AddListener([this](float value) { OnChangeSlider(value); });
        _borrowedSlider = bidSlider;
    }
    // 10. The money, kept up to date: a won lot is paid while the screen is still open.
    ShowMoney();
    if (PlayerState* local = LocalPlayer()) {
        _moneySubscription = local->OnChange.Subscribe([this](net::schema::ChangeList changes) {
            for (const net::schema::Change& change : changes) {
                if (change.field == "money") {
                    ShowMoney();
                }
            }
        });
    }
    // The auction may have closed before the screen opened (a very short bidding time): the result
    // the server already published is shown at once, so the action still ends.
    if (const AuctionState* auction = Auction(); auction != nullptr && !auction->winner.empty()) {
        engine::Log::Info("AuctionScreenController: the auction closed before the screen opened");
        // This comes after the subscriptions and the bid setup, since OnWinner undoes what
        // SetupBidScreen has just opened: it puts the bid controls away, reveals the lot and
        // starts a result sequence. If the same winner arrives again as a change, the _finished
        // flag drops it.
        OnWinner(auction->winner);
    }
}

void AuctionScreenController::ShowMoney() {
    const PlayerState* local = LocalPlayer();
    if (moneyIndicator != nullptr && local != nullptr) {
        moneyIndicator->text = MoneyText::Format(local->money);
    }
}

// Called with false for each round's setup and with true once the winner is known. With 2 hidden
// items the caption ends in "2 ITEMS HIDDEN", with 1 it uses the singular, and with 0 or less it
// is the plain caption even before the reveal.
void AuctionScreenController::ShowLotCaption(bool revealed) {
    if (lotCaption == nullptr || roomReference == nullptr) {
        return;
    }
    const std::int32_t hidden = roomReference->ServerGameConfig.gameParameters.auctionHiddenItemsAmount;
    lotCaption->text = revealed || hidden <= 0 ? "THE LOT"
                       : hidden == 1           ? "THE LOT  -  1 ITEM HIDDEN"
                                               : fmt::format("THE LOT  -  {0} ITEMS HIDDEN", hidden);
}

void AuctionScreenController::PutAwayBidControls() {
    if (playerController != nullptr) {
        playerController->ShowCurrentActionState();
    }
}

// Releases everything in OnEnable that holds a callback into this object. The HUD controls and the
// room state can outlive the popup.
void AuctionScreenController::OnDisable() {
    _moneySubscription.Unsubscribe();
    _auctionSubscription.Unsubscribe();
    _matchSubscription.Unsubscribe();
    ReturnSliderGroup();
}

// Copies the HUD's controls into this component's fields and listens to the two buttons. The
// slider's listener is left to OnEnable, which adds it after the first setup. Without a slider
// group the fields keep their values, and the rest of the code tests each control for null.
void AuctionScreenController::BorrowSliderGroup() {
    AuctionSliderGroup* group =
        playerController != nullptr ? playerController->GetAuctionSliderGroup() : nullptr;
    if (group == nullptr) {
        engine::Log::Error("AuctionScreenController: the local player's HUD has no bid controls");
        return;
    }
    bidButton = group->BidButton;
    bidButtonText = group->BidButtonText;
    bidSlider = group->BidSlider;
    minBidValue = group->MinBidText;
    maxBidValue = group->MaxBidText;
    passButton = group->PassButton;
    aloneText = group->AloneText;
    if (bidButton != nullptr) {
        // The listener handle and the reference are stored together: ReturnSliderGroup needs both
        // to remove exactly this listener and leave the HUD's own in place.
        _bidListener = bidButton->onClick.AddListener([this] { OnClickBid(); });
        _borrowedBid = bidButton;
    }
    if (passButton != nullptr) {
        _passListener = passButton->onClick.AddListener([this] { OnClickPass(); });
        _borrowedPass = passButton;
    }
}

void AuctionScreenController::ReturnSliderGroup() {
    // The controls belong to the HUD and outlive the popup, unless the whole scene goes at once.
    if (engine::Button* button = _borrowedBid.Get()) {
        button->onClick.RemoveListener(_bidListener);
    }
    if (engine::Button* button = _borrowedPass.Get()) {
        button->onClick.RemoveListener(_passListener);
    }
    if (engine::Slider* slider = _borrowedSlider.Get()) {
        slider->onValueChanged.RemoveListener(_sliderListener);
    }
    // With the references cleared and the handles at 0, a second call finds nothing to remove.
    _borrowedBid.Reset();
    _borrowedPass.Reset();
    _borrowedSlider.Reset();
    _bidListener = _passListener = _sliderListener = 0;
}

// Moves the cells in random order to a second list and then back in another random order, so the
// list ends with the same cells, none lost or doubled. It runs once per activation, not per round:
// in a draw each lot item therefore stays in the cell where the player first saw it. An empty list
// passes through unchanged.
void AuctionScreenController::ScrambleItemList() {
    std::vector<ItemCellButton*> drawn;
    while (!auctionItems.empty()) {
        // The result is used directly as an index, so the upper bound has to be exclusive: for 5
        // cells j runs from 0 to 4.
        const int j = engine::Random::Range(0, static_cast<int>(auctionItems.size()));
        drawn.push_back(auctionItems[static_cast<std::size_t>(j)]);
        auctionItems.erase(auctionItems.begin() + j);
    }
    while (!drawn.empty()) {
        const int j = engine::Random::Range(0, static_cast<int>(drawn.size()));
        auctionItems.push_back(drawn[static_cast<std::size_t>(j)]);
        drawn.erase(drawn.begin() + j);
    }
}

// Sets the screen up for one round, both at the opening and after each draw the local player is
// still part of. It clears the answer of the previous round, lays out the lot, and starts the bid
// at the round's minimum. The flags are reset before the null check, so they are fresh even when
// the rest is skipped.
void AuctionScreenController::SetupBidScreen() {
    _animatingOut = false;
    _inRound = true;
    _sentBid.reset();
    _answered = false;
    const AuctionState* auction = Auction();
    const PlayerState* local = LocalPlayer();
    if (auction == nullptr || local == nullptr) {
        engine::Log::Error("AuctionScreenController: no auction or no local player to bid for");
        return;
    }
    // Ties the controls to this round. Once the server moves on to another round, BiddingOpen
    // turns false until this method runs again.
    _openRound = auction->round;
    // The lot: its last `auctionHiddenItemsAmount` positions are hidden, in shuffled places.
    const std::int32_t hidden = roomReference->ServerGameConfig.gameParameters.auctionHiddenItemsAmount;
    const auto count = static_cast<std::int32_t>(auction->items.Count());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string itemId = auction->items.Get(fmt::format("{0}", i));
        // A lot larger than the list of cells, or an empty slot in that list, is logged and
        // skipped, and the remaining items are still shown.
        if (static_cast<std::size_t>(i) >= auctionItems.size() ||
            auctionItems[static_cast<std::size_t>(i)] == nullptr) {
            engine::Log::Error("AuctionScreenController: no cell for lot item {0} \"{1}\"", i, itemId);
            continue;
        }
        ItemCellButton* cell = auctionItems[static_cast<std::size_t>(i)];
        Guarded("a lot item could not be shown", [&] { cell->SetupItem(itemId); });
        cell->HidePrice();
        // With 5 items and 2 hidden, i = 2 gives 2 >= 3 and stays visible, while i = 3 gives 2 >=
        // 2 and i = 4 gives 2 >= 1, so the last two are hidden. A count of 0 hides nothing, since
        // count - i is at least 1.
        if (hidden >= count - i) {
            cell->SetHidden(true);
        }
    }
    if (playerController != nullptr) {
        playerController->OpenBidSlider();
    }
    const std::int32_t money = local->money;
    // Money equal to the minimum is enough. Below it the bid button is disabled, but the pass
    // button is not touched, so the player can still leave the auction.
    const bool canBid = money >= auction->minimumBid;
    if (bidButton != nullptr) {
        bidButton->interactable = canBid;
    }
    // An increment of 0 or less counts as 1, which keeps the division by the step below valid.
    const auto step = static_cast<float>(std::max(1, bidIncrement));
    // The first bid is the minimum the popup names; the slider's steps above it are whole multiples of
    // the step.
    _currentBidValue = auction->minimumBid;
    if (bidButtonText != nullptr) {
        bidButtonText->text = MoneyText::Format(_currentBidValue);
    }
    ShowLotCaption(false);
    if (minimumBidText != nullptr) {
        minimumBidText->text = MoneyText::Format(auction->minimumBid);
    }
    // A lone bidder has nobody to outbid, so the slider and its two labels are hidden and the bid
    // stays at the minimum set above. The objects are switched in both directions because the
    // HUD's controls may still be in the state another round or auction left them in.
    const bool alone = GetPlayersInAuction().size() == 1;
    engine::GameObject* sliderObject = bidSlider != nullptr ? bidSlider->gameObject() : nullptr;
    for (engine::GameObject* object :
         {sliderObject, minBidValue != nullptr ? minBidValue->gameObject() : nullptr,
          maxBidValue != nullptr ? maxBidValue->gameObject() : nullptr}) {
        if (object != nullptr) {
            object->SetActive(!alone);
        }
    }
    if (aloneText != nullptr) {
        aloneText->gameObject()->SetActive(alone);
    }
    if (!alone && bidSlider != nullptr) {
        // The top is the money rounded down to a whole step: 1270 with a step of 100 gives 1200.
        // With money 270 and a minimum of 250 this gives 200, so the maximum below is lifted to
        // 250 and the slider has a single position.
        const auto top = static_cast<std::int32_t>(std::floor(static_cast<float>(money) / step) * step);
        const std::int32_t maximum = std::max(top, _currentBidValue);
        // Moving the bounds can change the slider's value and notify the listener, which is
        // attached from the second setup on. The flag makes OnChangeSlider ignore that, so the bid
        // stays at the minimum.
        _settingUp = true;
        // The maximum is first raised to the larger of the old and the new one, then the minimum
        // is set, then the final maximum. This keeps the minimum from passing the maximum on the
        // way: going from 0-400 to 600-1200, setting the minimum first would put 600 above 400.
        bidSlider->SetMaxValue(
            static_cast<float>(std::max(maximum, static_cast<std::int32_t>(bidSlider->maxValue()))));
        bidSlider->SetMinValue(static_cast<float>(_currentBidValue));
        bidSlider->SetMaxValue(static_cast<float>(maximum));
        // The knob starts at the bid the button shows, in every round.
        bidSlider->SetValueWithoutNotify(static_cast<float>(_currentBidValue));
        _settingUp = false;
        // The knob is locked when there is no choice to make, either because the minimum is out of
        // reach or because it is also the highest possible bid.
        bidSlider->interactable = canBid && maximum > _currentBidValue;
        if (minBidValue != nullptr) {
            minBidValue->text = MoneyText::Format(bidSlider->minValue());
        }
        if (maxBidValue != nullptr) {
            maxBidValue->text = MoneyText::Format(bidSlider->maxValue());
        }
    }
    StartRoundCountdown();
}

// Called when a round changes and again when its next view appears, so the timer is set more than
// once in a round. The float divisor keeps fractions: a duration of 7500 gives 7.5 seconds, not 7.
void AuctionScreenController::StartRoundCountdown() {
    const AuctionState* auction = Auction();
    if (countdownTimer != nullptr && auction != nullptr) {
        countdownTimer->SetTimer(PhaseClock::SecondsLeftOr(&PhaseClock::AuctionRound,
                                                           static_cast<float>(auction->duration) / 1000.0f));
    }
}

// Turns the raw slider position into a bid and shows it on the button. With a minimum of 250 and a
// step of 100, a position of 250 stays 250, 251 becomes 300 and 310 becomes 400. OnClickBid sends
// the value stored here, so the label and the command agree.
void AuctionScreenController::OnChangeSlider(float bidValue) {
    if (_settingUp) {
        return;
    }
    const auto step = static_cast<float>(std::max(1, bidIncrement));
    const AuctionState* auction = Auction();
    const std::int32_t minimum = auction != nullptr ? auction->minimumBid : 0;
    // The minimum, or a whole multiple of the step above it, never past the slider's top.
    _currentBidValue = static_cast<std::int32_t>(std::ceil(bidValue / step) * step);
    if (bidSlider != nullptr) {
        // Rounding up can pass the top when the top is not a multiple of the step: in a slider
        // fixed at 250, the position 250 rounds to 300 and is brought back to 250.
        _currentBidValue = std::min(_currentBidValue, static_cast<std::int32_t>(bidSlider->maxValue()));
    }
    // Without this case a minimum of 250 would be rounded up to 300, and the lowest bid could no
    // longer be chosen with the slider.
    if (bidValue <= static_cast<float>(minimum)) {
        _currentBidValue = minimum;
    }
    _currentBidValue = std::max(_currentBidValue, minimum);
    if (bidButtonText != nullptr) {
        bidButtonText->text = MoneyText::Format(_currentBidValue);
    }
}

// The round comparison covers the time after a draw: with controls set up for round 1 and the
// server already in round 2, this stays false until SetupBidScreen runs. For a player who is out
// of the draw it does not run, so bidding stays closed to that player.
bool AuctionScreenController::BiddingOpen() const {
    const AuctionState* auction = Auction();
    return !_finished && !_closing && !_answered && auction != nullptr && auction->round == _openRound;
}

void AuctionScreenController::OnClickBid() {
    // The controls take a moment to leave after a press, and a draw's new round is only set up once its
    // bids have shown: a press meanwhile would bid again in the closed round, or under the new minimum.
    if (!BiddingOpen()) {
        engine::Log::Info("AuctionScreenController: no round open for a bid; the press is ignored");
        return;
    }
    if (TooLate("bid")) {
        return;
    }
    // Set before the command goes out, so a second press on either button is ignored for the rest
    // of the round. A press that is too late returns before this point and does not count as an
    // answer.
    _answered = true;
    Send("bid", _currentBidValue);
    // Kept so that CheckBidTaken can compare it with the public bids when the round closes.
    _sentBid = _currentBidValue;
    if (animator != nullptr) {
        animator->SetTrigger(Bid);
    }
    // Shows the player's own amount at once, while the other bidders' rows stay without one until
    // the server publishes the bids.
    SetupResultScreen(false);
    if (playerController != nullptr) {
        playerController->ShowCurrentActionState();
    }
}

void AuctionScreenController::OnClickPass() {
    if (!BiddingOpen()) {
        engine::Log::Info("AuctionScreenController: no round open for a pass; the press is ignored");
        return;
    }
    if (TooLate("pass_auction")) {
        return;
    }
    _answered = true;
    if (playerController != nullptr) {
        playerController->ShowCurrentActionState();
    }
    Send("pass_auction");
    // A pass leaves no bid to look for, so CheckBidTaken has nothing to compare when the round
    // closes.
    _sentBid.reset();
    // With other bidders present the player waits for their result. Otherwise nothing is left to
    // wait for, and the popup closes and ends the action at once. Sending after ClosePopup works
    // because the object is only destroyed after exitTimeDuration.
    if (GetPlayersInAuction().size() > 1) {
        SetupResultScreen(false);
        if (animator != nullptr) {
            animator->SetTrigger(Bid);
        }
    } else {
        ClosePopup();
        SendEndAction();
    }
}

// Fills one row per bidder in the order of GetPlayersInAuction. With false it is the waiting view,
// which shows only the local player's bid; with true it shows the amounts from the server's public
// bids.
void AuctionScreenController::SetupResultScreen(bool displayResults) {
    const std::vector<std::string> players = GetPlayersInAuction();
    if (waitingForBidsText != nullptr) {
        waitingForBidsText->gameObject()->SetActive(!displayResults);
    }
    const AuctionState* auction = Auction();
    const PlayerState* local = LocalPlayer();
    // Declared outside the loop because the last loop goes on from it: with 3 bidders and 5 rows,
    // rows 0 to 2 are filled and rows 3 and 4 are switched off, so no row keeps a bidder from an
    // earlier view.
    std::size_t k = 0;
    for (; k < players.size() && k < playerBidFeedback.size(); ++k) {
        PlayerBidFeedback* row = playerBidFeedback[k];
        if (row == nullptr) {
            continue;
        }
        row->gameObject()->SetActive(true);
        const std::string& id = players[k];
        if (displayResults) {
            row->SetupPlayerBid(id, true, auction != nullptr ? auction->publicBids.Get(id) : 0);
        } else if (local != nullptr && id == local->id) {
            row->SetupPlayerBid(id, true, _currentBidValue);
        } else {
            row->SetupPlayerBid(id, false, 0);
        }
    }
    if (players.size() > playerBidFeedback.size()) {
        engine::Log::Error("AuctionScreenController: {0} bidders and only {1} rows", players.size(),
                           playerBidFeedback.size());
    }
    for (; k < playerBidFeedback.size(); ++k) {
        if (playerBidFeedback[k] != nullptr) {
            playerBidFeedback[k]->gameObject()->SetActive(false);
        }
    }
}

// The list is empty when no room is joined. The callers read that differently: SetupBidScreen
// takes only a size of exactly 1 as alone, while OnClickPass and OnWinner treat anything up to 1
// as having no other bidder.
std::vector<std::string> AuctionScreenController::GetPlayersInAuction() const {
    std::vector<std::string> ids;
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return ids;
    }
    const auto& players = roomReference->room->State().players;
    for (std::size_t i = 0; i < players.Count(); ++i) {
        const PlayerState* player = players.At(i);
        if (player != nullptr && player->action == "AUCTION" && !player->locked) {
            ids.push_back(player->id);
        }
    }
    return ids;
}

// Adds up the amounts held per item, not the number of different items: entries of 2 and 1 count
// as 3. Without a local player the result is 0.
std::int32_t AuctionScreenController::CountItems() const {
    std::int32_t count = 0;
    if (const PlayerState* local = LocalPlayer()) {
        for (std::size_t i = 0; i < local->items.Count(); ++i) {
            count += local->items.At(i);
        }
    }
    return count;
}

// Runs on any change of the match and looks at the current turn state instead of the changed
// field. A popup that is closing already is left alone, and so is one in WaitAndClosePopup, whose
// coroutine would be stopped here although it closes the popup by itself.
void AuctionScreenController::MatchStateOnChange(net::schema::ChangeList /*changes*/) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        return;
    }
    if (roomReference->room->State().matchState.turnState == "DECISION" && !_animatingOut && !_closing) {
        // Whatever was still to come belongs to the turn that ended: nothing more is sent.
        StopAllCoroutines();
        ClosePopup();
    }
}

// Handles the two events that end a round: a new round number means a draw, a winner means the
// result. The finished test sits inside the loop because an entry earlier in the same batch can
// end the auction.
void AuctionScreenController::AuctionOnChange(net::schema::ChangeList changes) {
    for (const net::schema::Change& change : changes) {
        // Once the auction has its result, what the server resets for the next auction turn is no
        // longer this screen's.
        if (_finished || _closing) {
            return;
        }
        if (change.field == "round") {
            // Comes first because it needs the bid sent in the round that just closed, which
            // SetupBidScreen clears for the next one.
            CheckBidTaken();
            PutAwayBidControls();
            SetupResultScreen(true);
            // Only the bidders tied at the top bid again (the server takes no bid from the others).
            const AuctionState* auction = Auction();
            const PlayerState* local = LocalPlayer();
            _inRound = false;
            if (auction != nullptr && local != nullptr) {
                std::int32_t top = 0;
                for (const std::string& id : GetPlayersInAuction()) {
                    top = std::max(top, auction->publicBids.Get(id));
                }
                const std::int32_t own = auction->publicBids.Get(local->id);
                // For bids of 500, 500 and 300 the top is 500, so the first two bid again and the
                // third is out. The test for more than 0 matters when nobody bid: otherwise 0
                // would equal the top of 0 and count as a tie.
                _inRound = own > 0 && own == top;
            }
            // The next round's time runs from now, on the server as here, while the bids show.
            StartRoundCountdown();
            // The handle is kept so that OnWinner can cancel the switch to the next round. Without
            // that, the bid screen could open again over the result.
            _draw = StartCoroutine(WaitAndChangeToDraw());
        } else if (change.field == "winner") {
            OnWinner(std::string(change.value.AsText()));
        }
    }
}

// Ends the auction once, whether the winner came as a change or was already there when the screen
// opened. An empty winner is no result and is ignored. Setting _finished closes bidding and makes
// AuctionOnChange drop everything that follows.
void AuctionScreenController::OnWinner(const std::string& winner) {
    if (_closing || _finished || winner.empty()) {
        return;
    }
    _finished = true;
    // A draw's next round is over before it began.
    StopCoroutine(_draw);
    // The last round ends without a new round number, so its bid is checked here.
    CheckBidTaken();
    if (countdownTimer != nullptr) {
        countdownTimer->Stop(winner == NoWinner ? "END" : "SOLD");
    }
    Guarded("the auction's end could not be reported", [this] {
        if (analyticsController != nullptr) {
            analyticsController->OnAuctionFinished();
        }
    });
    PutAwayBidControls();
    // The lot is public now: hidden items are uncovered, and the prices that SetupBidScreen
    // removed come back.
    for (ItemCellButton* cell : auctionItems) {
        if (cell != nullptr) {
            cell->SetHidden(false);
            cell->ShowPrice();
        }
    }
    ShowLotCaption(true);
    if (waitingForBidsText != nullptr) {
        waitingForBidsText->gameObject()->SetActive(false);
    }
    const PlayerState* local = LocalPlayer();
    // A spectator follows a player without being it: the lot goes to that player by name, and no win
    // screen or discard view opens for it.
    const bool spectating = roomReference != nullptr && roomReference->spectating;
    const bool won = !spectating && local != nullptr && winner == local->id;
    if (resultText != nullptr) {
        const PlayerState* player = roomReference != nullptr && roomReference->room != nullptr
                                        ? roomReference->room->State().players.Get(winner)
                                        : nullptr;
        // The order of the cases matters: the local win comes before the general name, and "NONE"
        // is handled before the player lookup counts. The last text covers a winner for whom no
        // player record was found.
        resultText->text = won                  ? "YOU WIN THE LOT!"
                           : winner == NoWinner ? "Nobody bid: the lot stays unsold"
                           : player != nullptr  ? fmt::format("{0} wins the lot", player->name)
                                                : "The lot is sold";
        resultText->gameObject()->SetActive(true);
    }
    if (won) {
        // With rivals, the final bids stay on screen for secondsInBidFeedback before the win
        // screen. A lone winner has no bids to compare and goes there directly.
        if (GetPlayersInAuction().size() > 1) {
            StartCoroutine(WaitAndChangeToWinScreen());
            SetupResultScreen(true);
        } else {
            StartCoroutine(ChangeToWinScreen());
        }
    } else {
        SetupResultScreen(true);
        StartCoroutine(WaitAndClosePopup());
    }
}

// Leaves the closed round's bids on screen before moving on. _inRound was decided by
// AuctionOnChange when the round changed: a tied player gets fresh controls with the new minimum,
// and anyone else gets the waiting text. The animator trigger fires in both cases.
engine::Coroutine AuctionScreenController::WaitAndChangeToDraw() {
    co_await engine::WaitForSeconds{secondsInBidFeedback};
    if (_inRound) {
        SetupBidScreen();
    } else {
        // Out of the draw: the others bid again; the result is still to come.
        _inRound = false;
        StartRoundCountdown();
        if (waitingForBidsText != nullptr) {
            waitingForBidsText->gameObject()->SetActive(true);
        }
    }
    if (animator != nullptr) {
        animator->SetTrigger(DrawAuction);
    }
}

engine::Coroutine AuctionScreenController::WaitAndChangeToWinScreen() {
    co_await engine::WaitForSeconds{secondsInBidFeedback};
    co_await ChangeToWinScreen();
}

// The last part of a won auction, shared by the direct path and the one that shows the bids first.
// The amount is this client's own _currentBidValue, so that field has to keep the winning bid
// until here.
engine::Coroutine AuctionScreenController::ChangeToWinScreen() {
    if (valuePayedByWinner != nullptr) {
        valuePayedByWinner->text = MoneyText::Format(_currentBidValue);
    }
    if (animator != nullptr) {
        animator->SetTrigger(WinStorage);
    }
    if (soundReference != nullptr) {
        soundReference->PlaySound("gameplay_result");
    }
    co_await engine::WaitForSeconds{1.0f};
    const std::int32_t limit =
        roomReference != nullptr ? roomReference->ServerGameConfig.gameParameters.itemLimit : 0;
    // The items are counted after the one second wait, so the count reflects what the state holds
    // by then. Exactly at the limit is still fine: with a limit of 10, 10 items end the action
    // normally and 11 lead to the discard view. Without a room reference both sides are 0 and no
    // discard opens.
    if (CountItems() > limit) {
        co_await engine::WaitForSeconds{secondsBeforeHaulFeedback};
        // No "end_action" goes out here when a discard view exists, since the player still has
        // items to drop.
        SetDiscard();
        ClosePopup();
    } else {
        co_await engine::WaitForSeconds{secondsInWinFeedback};
        SendEndAction();
        ClosePopup();
    }
}

// Used by everyone who did not win. If the decision phase begins during the wait, the flag lets
// this coroutine run to its end, and SendEndAction then sees that the action phase is over and
// sends nothing.
engine::Coroutine AuctionScreenController::WaitAndClosePopup() {
    _animatingOut = true;
    co_await engine::WaitForSeconds{secondsInBidFeedback};
    SendEndAction();
    ClosePopup();
}

void AuctionScreenController::SetDiscard() {
    if (auto* discard = engine::FindObjectOfType<DiscardInterface>()) {
        discard->SetupAuctionDiscard();
    } else {
        // Without a discard view the action still ends; the server drops the cheapest surplus.
        engine::Log::Error("AuctionScreenController: over the item limit and no discard view");
        SendEndAction();
    }
}

void AuctionScreenController::OnClosePopup() {
    SendEndAction();
    ClosePopup();
}

void AuctionScreenController::OnConfirmDiscardButton() {
    SendEndAction();
    ClosePopup();
}

// May be called from several paths, and only the first call has an effect. The delayed destruction
// gives the exit animation its time, and in that interval _closing keeps the change handlers and
// the bid buttons from acting.
void AuctionScreenController::ClosePopup() {
    if (_closing) {
        return;
    }
    _closing = true;
    if (animator != nullptr) {
        animator->SetTrigger(Exit);
    }
    engine::Destroy(gameObject(), exitTimeDuration);
}

// Compares the bid sent with what the server published for the closed round. If 600 was sent and
// the public bids hold another amount, the mismatch is logged and shown to the player. Clearing
// the bid at the end means each one is checked once.
void AuctionScreenController::CheckBidTaken() {
    if (!_sentBid) {
        return;
    }
    const AuctionState* auction = Auction();
    const PlayerState* local = LocalPlayer();
    if (auction != nullptr && local != nullptr && auction->publicBids.Get(local->id) != *_sentBid) {
        engine::Log::Error("The server did not take the bid of {0}: the round closed with {1}", *_sentBid,
                           auction->publicBids.Get(local->id));
        if (LocationButton* place = LocationButton::Find("AUCTION")) {
            place->ShowRefusal(LocationButton::NotTakenText);
        }
    }
    _sentBid.reset();
}

// The one place that ends the action, called from each closing path. It checks the server's state
// first, so a path that arrives after the phase ended or after the server closed this player's
// action stays silent.
void AuctionScreenController::SendEndAction() {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("Cannot send \"end_action\": no room is joined");
        return;
    }
    const PlayerState* local = LocalPlayer();
    if (roomReference->room->State().matchState.turnState != "ACTION" ||
        (local != nullptr && local->actionEnded)) {
        engine::Log::Info("AuctionScreenController: the action is over already; \"end_action\" is not sent");
        return;
    }
    if (RefusalWatch::TooLateToAct(roomReference, "end_action")) {
        return;
    }
    Send("end_action");
}

bool AuctionScreenController::TooLate(const char* command) const {
    // The round closes at its timeout with the bids in hand, and the whole auction at the action phase's
    // (the server then names the winner and refuses every later bid or pass): this one would come after.
    const auto* clock = engine::FindObjectOfType<PhaseClock>();
    // Both windows have to be reachable: a round that seems to have time left is no use if the
    // action phase ends first. Without a PhaseClock in the scene there is nothing to measure, and
    // the command counts as being in time.
    if (clock == nullptr || (clock->Reachable(PhaseClock::Window::AuctionRound) &&
                             clock->Reachable(PhaseClock::Window::Action))) {
        return false;
    }
    engine::Log::Info("AuctionScreenController: \"{0}\" is too late to reach the server in this round",
                      command);
    if (LocationButton* place = LocationButton::Find("AUCTION")) {
        place->ShowRefusal(LocationButton::TooLateText);
    }
    return true;
}

void AuctionScreenController::Send(const char* command, std::optional<std::int32_t> bid) {
    if (roomReference == nullptr || roomReference->room == nullptr) {
        engine::Log::Error("Cannot send \"{0}\": no room is joined", command);
        return;
    }
    // The controls can still be on screen for a frame after the action phase ended (at high speed the
    // round closes within a second); the server refuses a bid or pass then, so it stays here.
    if (roomReference->room->State().matchState.turnState != "ACTION") {
        engine::Log::Info("The action phase is over: \"{0}\" is not sent", command);
        return;
    }
    // Tests whether a bid was given, not its amount, so a bid of 0 would still go out with its
    // arguments. "pass_auction" and "end_action" carry none.
    if (bid) {
        roomReference->room->Submit(CommandMessage(command, BidAmountArgs{*bid}));
    } else {
        roomReference->room->Submit(CommandMessage(command));
    }
}

} // namespace Korvadel
