// AuctionScreenController: the auction popup: the lot with its hidden items, the bid controls borrowed
// from the local player's HUD, the "bid" and "pass_auction" commands, the view that waits for the other
// bids, and the answer to the server's result: the next round after a draw, the win screen, the close
// after a lost auction, and the hand-over to the discard view when the lot takes the player over the
// item limit.
#pragma once

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "net/schema/Record.h"
#include "net/schema/Signal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class PlayerState;
class AuctionState;

namespace engine {
class Button;
class Label;
class Slider;
} // namespace engine

namespace Korvadel::Scripts::Networking {
struct RoomReference;
} // namespace Korvadel::Scripts::Networking

namespace Korvadel::Networking {
class AnalyticsController;
} // namespace Korvadel::Networking

namespace Korvadel {

class PlayerBidFeedback;
class CountdownTimer;
class ItemCellButton;
class LocalPlayerController;
struct SoundReference;

// Lives for one auction: created active by the action popup dispatch, it ends with ClosePopup ("Exit",
// then destroyed after `exitTimeDuration`): at the next decision phase, after a lone bidder's pass, or at
// the end of a result sequence.
//
// The server answers no command; a bid it did not take shows when the round ends without it in the
// public bids, and that is logged. The client keeps the player from sending what the server would
// refuse: a bid above the money (a minimum just under the money is bid as it is, not rounded up past
// it), a bid in a round after a draw the player is no longer part of, and an "end_action" once the
// action phase is over.
class AuctionScreenController : public engine::Component {
public:
    static inline const int Show = engine::Animator::StringToHash("Show");
    static inline const int Bid = engine::Animator::StringToHash("Bid");
    static inline const int DrawAuction = engine::Animator::StringToHash("DrawAuction");
    static inline const int WinStorage = engine::Animator::StringToHash("WinStorage");
    static inline const int Exit = engine::Animator::StringToHash("Exit");

    engine::Animator* animator = nullptr;
    Scripts::Networking::RoomReference* roomReference = nullptr;
    std::vector<ItemCellButton*> auctionItems; // the lot's cells; shuffled on activation
    std::vector<ItemCellButton*> ownedItems;   // the cells of the item group reset on activation
    engine::Label* minBidValue = nullptr;      // from the HUD's slider group
    engine::Label* maxBidValue = nullptr;      // from the slider group
    engine::Label* bidButtonText = nullptr;    // from the slider group: the bid the button sends
    engine::Button* bidButton = nullptr;       // from the slider group
    engine::Button* passButton = nullptr;      // from the slider group
    engine::Slider* bidSlider = nullptr;       // from the slider group
    CountdownTimer* countdownTimer = nullptr;
    std::vector<PlayerBidFeedback*> playerBidFeedback; // one row per bidder
    engine::Label* valuePayedByWinner = nullptr;       // the win screen's amount
    engine::Button* confirmDiscadButton = nullptr;     // not read
    engine::Label* waitingForBidsText = nullptr;
    Networking::AnalyticsController* analyticsController = nullptr; // taken on activation
    SoundReference* soundReference = nullptr;
    float secondsInBidFeedback = 2.0f;       // the bids on screen before the next view
    float secondsInWinFeedback = 2.0f;       // the win screen before "end_action"
    float secondsBeforeHaulFeedback = 1.0f;  // the win screen before the discard view
    float exitTimeDuration = 0.4f;           // from "Exit" to the popup's destruction
    std::int32_t bidIncrement = 100;         // the bid step
    engine::Label* moneyIndicator = nullptr; // the money at activation, a plain number
    LocalPlayerController* playerController = nullptr;
    engine::Label* minimumBidText = nullptr; // optional: the round's minimum bid, "$250"
    engine::Label* resultText = nullptr;     // optional: who won, once the server named the winner
    engine::Label* lotCaption = nullptr;     // optional: the lot's caption, which counts the hidden items
    engine::Label* aloneText = nullptr;      // from the slider group, optional

    void ScrambleItemList();
    void SetupBidScreen();
    void OnChangeSlider(float bidValue);
    void OnClickBid();
    void OnClickPass();
    void SetupResultScreen(bool displayResults);
    // The ids of the players at the auction, in the players map's order: action "AUCTION", not locked
    // (a locked player never bids).
    std::vector<std::string> GetPlayersInAuction() const;
    std::int32_t CountItems() const;
    void MatchStateOnChange(net::schema::ChangeList changes);
    void AuctionOnChange(net::schema::ChangeList changes);
    void ClosePopup();
    void SetDiscard();
    // Bound to the win screen's button, if the scene has one.
    void OnClosePopup();
    void OnConfirmDiscardButton();

    std::int32_t CurrentBidValue() const { return _currentBidValue; }
    // The bid controls answer for the round being bid: set up for it, and no bid or pass sent in it.
    bool BiddingOpen() const;
    bool AnimatingOut() const { return _animatingOut; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // The countdown of the round under way, from when this client saw it begin.
    void StartRoundCountdown();
    // The bid controls leave once a round has its results, whether or not the player answered.
    void PutAwayBidControls();
    void ShowMoney();
    // The lot's caption: the number of hidden items while they are hidden.
    void ShowLotCaption(bool revealed);
    engine::Coroutine WaitAndChangeToDraw();
    engine::Coroutine WaitAndChangeToWinScreen();
    engine::Coroutine ChangeToWinScreen();
    engine::Coroutine WaitAndClosePopup();

    PlayerState* LocalPlayer() const;
    AuctionState* Auction() const;
    void OnWinner(const std::string& winner);
    // A bid or pass past the last moment it reaches the server in this round (PhaseClock): floats
    // "TOO LATE" over the auction house and sends nothing.
    bool TooLate(const char* command) const;
    void Send(const char* command, std::optional<std::int32_t> bid = std::nullopt);
    // "end_action", unless the action phase is over or the server already ended the action.
    void SendEndAction();
    // After the round ended: whether the server's public bids hold the bid this client sent; one they
    // do not hold floats "NOT ACCEPTED" over the auction house.
    void CheckBidTaken();
    void BorrowSliderGroup();
    void ReturnSliderGroup();

    std::int32_t _currentBidValue = 0;
    bool _animatingOut = false;
    bool _settingUp = false; // SetupBidScreen moves the slider's bounds; its own changes are not a choice
    bool _closing = false;   // ClosePopup ran
    bool _finished = false;  // the server named the winner (or "NONE")
    bool _inRound = true;    // the local player takes part in the round being bid
    std::optional<std::int32_t> _sentBid; // the bid sent in the current round, until it is checked
    std::int32_t _openRound = -1;         // the round the bid controls were set up for
    bool _answered = false;               // a bid or a pass went out in that round
    engine::CoroutineHandle _draw;
    engine::Ref<engine::Button> _borrowedBid;
    engine::Ref<engine::Button> _borrowedPass;
    engine::Ref<engine::Slider> _borrowedSlider;
    engine::ListenerHandle _bidListener = 0;
    engine::ListenerHandle _passListener = 0;
    engine::ListenerHandle _sliderListener = 0;
    net::schema::Subscription _auctionSubscription;
    net::schema::Subscription _moneySubscription; // the local player's money, shown as it changes
    net::schema::Subscription _matchSubscription;
};

} // namespace Korvadel
