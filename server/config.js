// Default rules of a match. Every value can be overridden per server run
// (index.js --config JSON) or per test (startServer({ config })).
// Durations are in milliseconds; --speed divides them at run time.
"use strict";

module.exports = {
  MAX_PLAYERS: 3,
  // Clients watching a running match without a seat, at most, per room.
  MAX_SPECTATORS: 8,
  BOT_FILL_MS: 6000,
  // A private match (played with friends, by code) waits this long from its creation for the friends
  // and for its creator's start; then bots take the empty seats and it starts.
  FRIENDS_WAIT_MS: 180000,
  READY_TIMEOUT: 15000,
  STARTING_MONEY: 1000,
  STARTING_GAS: 10,
  STARTING_LOCK_TOKENS: 1,
  MAX_LOCK_TOKENS: 2,
  LOCK_COST: 1,
  LOCK_TIMEOUT: 5000,
  ITEM_LIMIT: 8,
  DECISION_TIMEOUT: 15000,
  ACTION_TIMEOUT: 20000,
  BUYER_AMOUNT: 3,
  BUFF_VALUE: 1,
  AUCTION_DURATION: 10000,
  AUCTION_DURATION_ADDITIONAL: 5000,
  MINIMUM_BID: 250,
  AUCTION_ITEM_AMOUNT: 5,
  AUCTION_HIDDEN_ITEMS_AMOUNT: 2,
  FINAL_TURN: 10,
  // Turn numbers (counted from 1) that hold an auction.
  auctionTurns: [3, 6, 9],
  // Longest time a room stays after "ENDED" while clients are still in it (the
  // final ranking and the winner's screen wait for touches); it closes as soon
  // as the last client has left.
  END_LINGER_MS: 120000,
  // How long the seat of a player whose connection dropped during a match is
  // held for its client to come back (the server plays it meanwhile); 0 gives
  // the seat to the server at once.
  RECONNECT_HOLD_MS: 30000,
  // Bots choose their destination, answer the lock offer and bid as a person would: each pause is
  // drawn from the room's generator between these bounds, most near the middle, fewer early and late
  // (the mean of two uniform draws), and never past 80% of the phase's own window (a lock offer, an
  // auction round). Load runs that want the old quick bots pass
  // --config '{"BOT_MIN_DELAY_MS":300,"BOT_MAX_DELAY_MS":2500}'.
  BOT_MIN_DELAY_MS: 1500,
  BOT_MAX_DELAY_MS: 12000,
  // Bots end their action (a sale, a discard, "end_action") after a uniform pause between these bounds.
  BOT_ACTION_MIN_DELAY_MS: 300,
  BOT_ACTION_MAX_DELAY_MS: 2500,
  // Travel costs in gas: go when coming from elsewhere, stay when lastPlace is the same.
  TRAVEL_COSTS: {
    DUMPSTER: { go: 2, stay: 1 },
    GAS_STATION: { go: 0, stay: 0 },
    SPECIALIST: { go: 3, stay: 2 },
    BUYER: { go: 2, stay: 1 },
    AUCTION: { go: 2, stay: 1 },
  },
};
