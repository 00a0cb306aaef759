// GameParameters: the numeric rules of a match, from the "configs" object of the configuration message.
#pragma once

#include "game/protocol/JsonReader.h"

#include <cstdint>
#include <vector>

namespace Korvadel::Scripts::Networking {

// Every field is read with JsonReader::AsInt from the "configs" key named beside it; an absent key
// reads as 0. Durations are milliseconds.
struct GameParameters {
    GameParameters() = default;
    // Reads the "configs" object (`auctionTurns` is not part of it: ServerGameConfig fills it).
    explicit GameParameters(const Json& configs);

    std::int32_t maxPlayers = 0;                // "MAX_PLAYERS"
    std::int32_t startingMoney = 0;             // "STARTING_MONEY"
    std::int32_t itemLimit = 0;                 // "ITEM_LIMIT"
    std::int32_t startingGas = 0;               // "STARTING_GAS"
    std::int32_t decisionTimeout = 0;           // "DECISION_TIMEOUT", ms
    std::int32_t lockTimeout = 0;               // "LOCK_TIMEOUT", ms
    std::int32_t lockCost = 0;                  // "LOCK_COST"
    std::int32_t actionTimeout = 0;             // "ACTION_TIMEOUT", ms
    std::int32_t buyerAmount = 0;               // "BUYER_AMOUNT"
    std::int32_t buffValue = 0;                 // "BUFF_VALUE"
    std::int32_t auctionDuration = 0;           // "AUCTION_DURATION", ms
    std::int32_t auctionDurationAdditional = 0; // "AUCTION_DURATION_ADDITIONAL", ms
    std::int32_t minimumBid = 0;                // "MINIMUM_BID"
    std::int32_t auctionItemAmount = 0;         // "AUCTION_ITEM_AMOUNT"
    std::int32_t finalTurn = 0;                 // "FINAL_TURN"
    std::vector<std::int32_t> auctionTurns;     // top-level "auctionTurns": turn numbers from 1, in order
    std::int32_t startingLockTokens = 0;        // "STARTING_LOCK_TOKENS"
    std::int32_t maxLockTokens = 0;             // "MAX_LOCK_TOKENS"
    std::int32_t auctionHiddenItemsAmount = 0;  // "AUCTION_HIDDEN_ITEMS_AMOUNT"
    std::int32_t reconnectHold = 0; // "RECONNECT_HOLD_MS", ms the server holds a lost seat; 0: not said
    // "AUCTION_RESULTS_MS": after the auction closes, the action phase lasts at least this long (within
    // ACTION_TIMEOUT), for the bidders' results and discards; 0: not said, the action keeps its timeout.
    std::int32_t auctionResults = 0;
};

} // namespace Korvadel::Scripts::Networking
