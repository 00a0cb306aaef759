// The bots' pace against a person's: a scripted human who looks at the map
// before pressing (2 s into every decision phase, in the server's own time)
// plays seeded matches against two bots with their default pauses, and is
// the first of its place in at least half of the turns it shares that place.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { startTestServer, join, waitFor, stopAll } = require("./helpers");
const { playLikeTheClient } = require("./playLikeTheClient");

// Every duration, the bots' pauses and the human's 2 s divided alike.
const SPEED = 10;
const ROOMS = 4;

test("a human pressing 2 s into each decision phase is first at most of the places it shares", async () => {
  const server = await startTestServer(
    {
      FINAL_TURN: 6,
      auctionTurns: [],
      // The defaults of config.js: the phases and the bots' pauses as a person meets them.
      DECISION_TIMEOUT: undefined,
      LOCK_TIMEOUT: undefined,
      ACTION_TIMEOUT: undefined,
      BOT_MIN_DELAY_MS: undefined,
      BOT_MAX_DELAY_MS: undefined,
      BOT_ACTION_MIN_DELAY_MS: undefined,
      BOT_ACTION_MAX_DELAY_MS: undefined,
    },
    { seed: 21, speed: SPEED },
  );
  // One room each: the bots fill a room as soon as its human is in.
  const seats = [];
  const drivers = [];
  try {
    for (let i = 0; i < ROOMS; i++) {
      const seat = await join(server, { name: `Human ${i}`, avatar: 1 });
      seats.push(seat);
      // The bots' favourite place, so that most turns are shared.
      drivers.push(playLikeTheClient(seat, server.config, { decideAfterMs: 2000 / SPEED, destination: () => "DUMPSTER" }));
    }
    assert.equal(new Set(seats.map((seat) => seat.room.id)).size, ROOMS);
    await waitFor(() => seats.every((seat) => seat.state.game.gameStatus === "ENDED"), "the end of every match", 60000);

    const humans = new Set(seats.map((seat) => seat.id));
    let contested = 0;
    let first = 0;
    const orders = [];
    for (const line of server.lines) {
      const match = / event lock_state (\{.*\})$/.exec(line);
      if (!match) continue;
      const { key, order } = JSON.parse(match[1]);
      const human = order.find((id) => humans.has(id));
      if (human === undefined) continue;
      contested++;
      first += order[0] === human ? 1 : 0;
      orders.push(`${key} ${order.join(",")}`);
    }
    assert.ok(contested >= 8, `too few shared places to judge: ${contested}\n${orders.join("\n")}`);
    assert.ok(first * 2 >= contested, `first at ${first} of ${contested} shared places\n${orders.join("\n")}`);
    for (const seat of seats) {
      const refused = server.lines.filter((line) => line.includes(` cmd ${seat.id} `) && !line.endsWith(" accepted"));
      assert.deepEqual(refused, []);
    }
  } finally {
    for (const driver of drivers) clearInterval(driver);
    await stopAll(server, ...seats);
  }
});
