// GameParameters: reading the "configs" object.
#include "game/protocol/GameParameters.h"

namespace Korvadel::Scripts::Networking {

// A missing or non-object `configs` is not an error: each lookup then yields null, so the result
// equals a default-constructed GameParameters.
GameParameters::GameParameters(const Json& configs) {
    // Two steps per key: Member finds the node or null, AsInt converts it, so 2.9 gives 2 and the
    // text "30" gives 30. A misspelt key fails silently as 0.
    auto read = [&configs](const char* key) { return JsonReader::AsInt(JsonReader::Member(configs, key)); };
    maxPlayers = read("MAX_PLAYERS");
    startingMoney = read("STARTING_MONEY");
    itemLimit = read("ITEM_LIMIT");
    startingGas = read("STARTING_GAS");
    decisionTimeout = read("DECISION_TIMEOUT");
    lockTimeout = read("LOCK_TIMEOUT");
    lockCost = read("LOCK_COST");
    actionTimeout = read("ACTION_TIMEOUT");
    buyerAmount = read("BUYER_AMOUNT");
    buffValue = read("BUFF_VALUE");
    auctionDuration = read("AUCTION_DURATION");
    auctionDurationAdditional = read("AUCTION_DURATION_ADDITIONAL");
    minimumBid = read("MINIMUM_BID");
    auctionItemAmount = read("AUCTION_ITEM_AMOUNT");
    finalTurn = read("FINAL_TURN");
    startingLockTokens = read("STARTING_LOCK_TOKENS");
    maxLockTokens = read("MAX_LOCK_TOKENS");
    auctionHiddenItemsAmount = read("AUCTION_HIDDEN_ITEMS_AMOUNT");
    // NetworkHandler::BeginRejoin uses this only when above 0 (20000 gives a 20 s countdown);
    // otherwise it falls back to DefaultReconnectHoldSeconds.
    reconnectHold = read("RECONNECT_HOLD_MS");
    auctionResults = read("AUCTION_RESULTS_MS");
}

} // namespace Korvadel::Scripts::Networking
