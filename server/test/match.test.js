// A whole match of one human against two bots, the human played by a client
// that behaves as the game client does: ready after loading, a destination
// each turn, lock answers when due, "end_action" after each action (with the
// sale, bids or discard where they apply). None of its commands may be refused.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { startTestServer, join, waitFor, stopAll } = require("./helpers");
const { playLikeTheClient } = require("./playLikeTheClient");

test("one human and two bots play a whole match with no refused command from the human", async () => {
  const server = await startTestServer(
    {
      FINAL_TURN: 6,
      auctionTurns: [2, 5],
      ITEM_LIMIT: 2,
      DECISION_TIMEOUT: 60000,
      LOCK_TIMEOUT: 60000,
      ACTION_TIMEOUT: 60000,
      AUCTION_DURATION: 60000,
      AUCTION_DURATION_ADDITIONAL: 60000,
      BOT_MIN_DELAY_MS: 0,
      BOT_MAX_DELAY_MS: 40,
    },
    { seed: 5 },
  );
  const seat = await join(server, { name: "Human", avatar: 4 });
  const driver = playLikeTheClient(seat, server.config);
  try {
    await waitFor(() => seat.state.game.gameStatus === "ENDED", "the end of the match", 30000);
    const mine = server.lines.filter((line) => line.includes(` cmd ${seat.id} `));
    assert.deepEqual(mine.filter((line) => !line.endsWith(" accepted")), []);
    for (const command of ["ready", "end_action", "bid"]) {
      assert.ok(mine.some((line) => line.includes(` ${command} `)), `the human sent ${command}`);
    }
    const players = seat.state.players;
    const richest = Object.keys(players).reduce((best, id) => (players[id].money > players[best].money ? id : best));
    assert.equal(seat.state.game.winner, players[richest].clientId);
    assert.ok(!server.lines.some((line) => line.includes("internal_error")));
  } finally {
    clearInterval(driver);
    await stopAll(server, seat);
  }
});
