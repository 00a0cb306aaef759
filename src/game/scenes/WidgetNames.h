// WidgetNames: the object names of the widgets that code outside the scene builders finds by name (the
// autoplay driver presses them, tests look them up). The builders name them from here, so a rename
// cannot leave the driver pressing nothing.
#pragma once

namespace Korvadel::WidgetNames {

inline constexpr const char* NicknameInput = "NicknameInput";
inline constexpr const char* ConfirmNicknameButton = "ConfirmNicknameButton";
inline constexpr const char* ErrorPopup = "ErrorPopup";
inline constexpr const char* ErrorOkButton = "ErrorOkButton";
inline constexpr const char* ConnectionErrorPopup = "ConnectionErrorPopup";
inline constexpr const char* ConnectionErrorText = "ConnectionErrorText";
inline constexpr const char* TryAgainButton = "TryAgainButton";
inline constexpr const char* TutorialPopup = "TutorialPopup";
inline constexpr const char* TutorialOkButton = "TutorialOkButton";
inline constexpr const char* LobbyUi = "LobbyUi";
inline constexpr const char* LobbyMessage = "LobbyMessage";
inline constexpr const char* JoinButton = "JoinButton";
inline constexpr const char* EndGamePopup = "EndGamePopup";
inline constexpr const char* PlayAgainButton = "PlayAgainButton"; // on the end-of-match result screen
inline constexpr const char* ResultLobbyButton = "ResultLobbyButton";
inline constexpr const char* SettingsButton = "SettingsButton";
inline constexpr const char* SettingsPopup = "SettingsPopup";
inline constexpr const char* SoundToggle = "SoundToggle";
inline constexpr const char* MusicToggle = "MusicToggle";
inline constexpr const char* SettingsCloseButton = "SettingsCloseButton";
inline constexpr const char* AnalyticsToggle = "AnalyticsToggle";
inline constexpr const char* ShowHintsButton = "ShowHintsButton";
inline constexpr const char* HintBubble = "HintBubble";
inline constexpr const char* HintGotItButton = "HintGotItButton";
inline constexpr const char* HintSkipButton = "HintSkipButton";
inline constexpr const char* MatchmakingPopup = "MatchmakingPopup";
inline constexpr const char* TurnEndPopup = "TurnEndPopup";
inline constexpr const char* WaitPlayersScreen = "WaitPlayersScreen";
inline constexpr const char* ActionPopups = "ActionPopups";
inline constexpr const char* DumpsterPopup = "DumpsterPopup";
inline constexpr const char* DumpsterConfirmButton = "DumpsterConfirmButton";
inline constexpr const char* DiscardView = "DiscardView";
inline constexpr const char* DiscardConfirmButton = "DiscardConfirmButton";
// The bottom HUD and the specialist.
inline constexpr const char* InventoryTab = "InventoryTab";
inline constexpr const char* SpecialistPopup = "SpecialistPopup";
inline constexpr const char* SpecialistConfirmButton = "SpecialistConfirmButton";

// The sell popup (its buyers are SellBuyer0.., its slots SellSlot0..).
inline constexpr const char* SellPopup = "SellPopup";
inline constexpr const char* SellBuyer = "SellBuyer";
inline constexpr const char* SellSlot = "SellSlot";
inline constexpr const char* SellButton = "SellButton";
inline constexpr const char* SellCloseButton = "SellCloseButton";
// The lock round and the gas station.
inline constexpr const char* LockOfferPopup = "LockOfferPopup";
inline constexpr const char* LockButton = "LockButton";
inline constexpr const char* PassButton = "PassButton";
inline constexpr const char* BlockedPopup = "BlockedPopup";
inline constexpr const char* StallPopup = "StallPopup";
inline constexpr const char* StallWaitButton = "StallWaitButton";
inline constexpr const char* StallLeaveButton = "StallLeaveButton";
inline constexpr const char* GasStationPopup = "GasStationPopup";
inline constexpr const char* GasStationConfirmButton = "GasStationConfirmButton";
// The auction screen and the HUD's bid controls.
inline constexpr const char* AuctionPopup = "AuctionPopup";
inline constexpr const char* AuctionSliderGroup = "AuctionSliderGroup";
inline constexpr const char* AuctionBidSlider = "AuctionBidSlider";
inline constexpr const char* AuctionBidButton = "AuctionBidButton";
inline constexpr const char* AuctionPassButton = "AuctionPassButton";

// The replay's control bar (ReplayOverlay.h).
inline constexpr const char* ReplayOverlay = "ReplayOverlay";
inline constexpr const char* ReplayPauseButton = "ReplayPauseButton";
inline constexpr const char* ReplayNextTurnButton = "ReplayNextTurnButton";
// Playing with friends: the lobby's popup, and the private match's panel on the matchmaking popup.
inline constexpr const char* FriendsButton = "FriendsButton";
inline constexpr const char* FriendsPopup = "FriendsPopup";
inline constexpr const char* FriendsCreateButton = "FriendsCreateButton";
inline constexpr const char* FriendsCodeInput = "FriendsCodeInput";
inline constexpr const char* FriendsPasteButton = "FriendsPasteButton";
inline constexpr const char* FriendsJoinButton = "FriendsJoinButton";
inline constexpr const char* FriendsCloseButton = "FriendsCloseButton";
inline constexpr const char* FriendsErrorText = "FriendsErrorText";
inline constexpr const char* FriendsMatchPanel = "FriendsMatchPanel";
inline constexpr const char* FriendsCodeText = "FriendsCodeText";
inline constexpr const char* FriendsCopyButton = "FriendsCopyButton";
inline constexpr const char* FriendsStartButton = "FriendsStartButton";

} // namespace Korvadel::WidgetNames
