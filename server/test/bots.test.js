// The bots against a person, at their default pace. A scripted human who
// looks at the map before pressing (2 s into every decision phase, in the
// server's own time) is the first of its place in at least half of the turns
// it shares that place; and the bots still play for money: they take items,
// sell sets to the buyers, win lots and end with money other than they began.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { startTestServer, join, waitFor, stopAll, logged, serverRoom, SLOW } = require("./helpers");
const { playLikeTheClient } = require("./playLikeTheClient");

// Every duration, the bots' pauses and the human's 2 s divided alike.
const SPEED = 10;
const ROOMS = 4;

// The details of every `name` event of room `roomId` in the server log.
function events(lines, roomId, name) {
  const marker = `room ${roomId} event ${name} `;
  return lines.filter((line) => line.startsWith(marker)).map((line) => JSON.parse(line.slice(marker.length)));
}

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

// The fastest speed at which every phase keeps its length against the bots' pauses (the decision
// phase's 5 s floor is 15 s / 3).
const PLAY_SPEED = 3;
// The phases and the bots' pauses of config.js (a key given as undefined takes its default); the bots
// fill the room at once and it closes soon after the end.
const DEFAULT_PACE = Object.fromEntries(
  Object.keys(SLOW)
    .filter((key) => key !== "BOT_FILL_MS" && key !== "END_LINGER_MS")
    .map((key) => [key, undefined]),
);

test("bots at their default pace sell, win lots and end with money changed", async () => {
  // The first seven turns of a default match, its first two auctions among them.
  const server = await startTestServer({ ...DEFAULT_PACE, FINAL_TURN: 7, auctionTurns: [3, 6] }, { seed: 21, speed: PLAY_SPEED });
  const seats = [];
  const drivers = [];
  try {
    for (let i = 0; i < ROOMS; i++) {
      const seat = await join(server, { name: `Human ${i}`, avatar: 1 });
      seats.push(seat);
      drivers.push(playLikeTheClient(seat, server.config, { decideAfterMs: 2000 / PLAY_SPEED }));
    }
    assert.equal(new Set(seats.map((seat) => seat.room.id)).size, ROOMS);
    await waitFor(() => seats.every((seat) => seat.state.game.gameStatus === "ENDED"), "the end of every match", 90000);

    const lines = server.lines;
    let lotsWon = 0;
    const report = [];
    for (const seat of seats) {
      const roomId = seat.room.id;
      const [ended] = events(lines, roomId, "ended");
      const botIds = Object.keys(ended.money).filter((id) => id.startsWith("bot-"));
      const sales = events(lines, roomId, "sale").filter((sale) => botIds.includes(sale.player));
      const taken = events(lines, roomId, "dumpster").filter((pick) => botIds.includes(pick.player));
      const won = events(lines, roomId, "auction_winner").filter((close) => botIds.includes(close.winner));
      report.push(
        `${roomId}: money ${JSON.stringify(ended.money)}, bot items ${taken.length}, bot sales ${sales.length}, lots won ${won.length}`,
      );
      lotsWon += won.length;
      // Each bot ends with its own amount: at most one of them kept the starting money.
      const amounts = new Set(botIds.map((id) => ended.money[id]));
      assert.ok(
        taken.length >= 3 && sales.length >= 1 && amounts.size === botIds.length,
        `the bots of ${roomId} did not play\n${report.join("\n")}`,
      );
    }
    assert.ok(lotsWon >= ROOMS / 2, `the bots won ${lotsWon} lots\n${report.join("\n")}`);
    const refused = lines.filter((line) => / cmd bot-\d+ /.test(line) && !line.endsWith(" accepted"));
    assert.deepEqual(refused, []);
  } finally {
    for (const driver of drivers) clearInterval(driver);
    await stopAll(server, ...seats);
  }
});

test("a bot alone at the auction bids the minimum: the map shows it has no rival", async () => {
  const server = await startTestServer({ MAX_PLAYERS: 2, FINAL_TURN: 1, auctionTurns: [1] }, { seed: 3 });
  const seat = await join(server, { name: "Human", avatar: 1 });
  try {
    await waitFor(() => seat.messages.length === 1, "configuration");
    serverRoom(server, seat).bots.chooseDestination = () => "AUCTION";
    seat.send("ready");
    await waitFor(() => seat.state.matchState.turnState === "DECISION", "turn 1");
    seat.send("DUMPSTER");
    const bid = await logged(server, / cmd bot-1 (bid|pass_auction) /, "the bot's answer");
    assert.match(bid, / cmd bot-1 bid \{"value":250\} accepted$/);
  } finally {
    await stopAll(server, seat);
  }
});
