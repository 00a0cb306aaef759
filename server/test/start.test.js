// Seats and match start: joining, bots filling the room, the configuration
// message, loading and "ready", and a whole match played by bots alone.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { startTestServer, join, waitFor, stopAll, logged } = require("./helpers");
const catalogue = require("../catalogue.json");

const GAME_PARAMETER_KEYS = [
  "MAX_PLAYERS",
  "STARTING_MONEY",
  "ITEM_LIMIT",
  "STARTING_GAS",
  "DECISION_TIMEOUT",
  "LOCK_TIMEOUT",
  "LOCK_COST",
  "ACTION_TIMEOUT",
  "BUYER_AMOUNT",
  "BUFF_VALUE",
  "AUCTION_DURATION",
  "AUCTION_DURATION_ADDITIONAL",
  "MINIMUM_BID",
  "AUCTION_ITEM_AMOUNT",
  "FINAL_TURN",
  "STARTING_LOCK_TOKENS",
  "MAX_LOCK_TOKENS",
  "AUCTION_HIDDEN_ITEMS_AMOUNT",
  "RECONNECT_HOLD_MS",
  "AUCTION_RESULTS_MS",
];

test("a human joins, bots fill the seats, the configuration arrives and ready starts turn 1", async () => {
  const server = await startTestServer({ DECISION_TIMEOUT: 40000 }, { speed: 2 });
  const seat = await join(server, { name: "Zoë €🚀", avatar: 3 });
  try {
    await waitFor(() => seat.state.game.gameStatus === "LOADING", "loading");
    const players = seat.state.players;
    assert.equal(Object.keys(players).length, 3);
    const me = seat.me;
    assert.deepEqual(
      [me.id, me.name, me.clientId, me.avatar, me.isBot, me.connected, me.money, me.gas, me.lockTokens],
      [seat.id, "Zoë €🚀", seat.client.id, 3, false, true, 1000, 10, 1],
    );
    const bots = Object.keys(players).filter((id) => id !== seat.id).map((id) => players[id]);
    for (const bot of bots) {
      assert.equal(bot.isBot, true);
      assert.equal(bot.id, bot.clientId);
      assert.ok(bot.avatar >= 0 && bot.avatar <= 5);
      assert.ok(bot.name.length > 0);
    }
    assert.notEqual(bots[0].name, bots[1].name);
    assert.equal(seat.state.matchState.turnState, "LOADING");

    assert.equal(seat.messages.length, 1);
    assert.deepEqual(seat.messages.seenWith, ["LOADING", "WAITING"], "turnState, configuration, gameStatus in this order");
    assert.equal(typeof seat.messages[0], "string");
    const config = JSON.parse(seat.messages[0]);
    assert.deepEqual(Object.keys(config.configs).sort(), GAME_PARAMETER_KEYS.slice().sort());
    // Durations reach the client divided by --speed, the rules unchanged.
    assert.equal(config.configs.DECISION_TIMEOUT, 20000);
    assert.equal(config.configs.ITEM_LIMIT, 8);
    // The action phase's least time after the auction's close: the client's pace, not scaled.
    assert.equal(config.configs.AUCTION_RESULTS_MS, 7000);
    assert.deepEqual(config.auctionTurns, [3, 6, 9]);
    assert.deepEqual(config.items, catalogue.items);
    assert.deepEqual(config.buyers, catalogue.buyers);
    assert.deepEqual(config.categories, catalogue.categories);

    assert.equal(await seat.do("DUMPSTER"), "refused: not in the decision phase");
    assert.equal(await seat.do("ready"), "accepted");
    await waitFor(() => seat.state.matchState.turnState === "DECISION", "decision");
    assert.equal(seat.state.game.gameStatus, "PLAYING");
    const match = seat.state.matchState;
    assert.equal(match.turnNumber, 1);
    assert.ok(Object.keys(catalogue.categories).includes(match.specialist));
    assert.deepEqual(Object.keys(match.buyersState.buyers), ["0", "1", "2"]);
    for (const slot of ["0", "1", "2"]) assert.ok(catalogue.buyers[match.buyersState.buyers[slot]]);
    assert.equal(await seat.do("ready"), "refused: not loading");
  } finally {
    await stopAll(server, seat);
  }
});

test("join options are cleaned: non-text names, long names, avatars out of range", async () => {
  const server = await startTestServer({ MAX_PLAYERS: 3, BOT_FILL_MS: 600000 });
  const seats = [];
  try {
    // The room URL query is JSON-parsed by the framework: 123 arrives as a number.
    seats.push(await join(server, { name: 123, avatar: 99 }));
    seats.push(await join(server, { name: "x".repeat(80), avatar: -1 }));
    seats.push(await join(server, { avatar: "2" }));
    await waitFor(() => Object.keys(seats[0].state.players).length === 3, "three players seen");
    const [numeric, long, nameless] = seats.map((seat) => seats[0].state.players[seat.id]);
    assert.deepEqual([numeric.name, numeric.avatar], ["123", 0]);
    assert.deepEqual([long.name.length, long.avatar], [24, 0]);
    assert.deepEqual([nameless.name, nameless.avatar], ["Player", 2]);
    // The room is full: a fourth player gets a new room of its own.
    const fourth = await join(server, { name: "Late", avatar: 1 });
    seats.push(fourth);
    assert.notEqual(fourth.room.id, seats[0].room.id);
    assert.equal(Object.keys(fourth.state.players).length, 1);
  } finally {
    await stopAll(server, ...seats);
  }
});

test("loading goes on without a missing ready after the ready timeout", async () => {
  const server = await startTestServer({ READY_TIMEOUT: 200 });
  const seat = await join(server);
  try {
    await waitFor(() => seat.state.game.gameStatus === "PLAYING", "playing without ready");
    await logged(server, / event ready_timeout /);
    assert.equal(seat.state.matchState.turnState, "DECISION");
  } finally {
    await stopAll(server, seat);
  }
});

test("three bots play a whole match to ENDED with the richest player as winner", async () => {
  const server = await startTestServer({ DECISION_TIMEOUT: 15000, LOCK_TIMEOUT: 5000, ACTION_TIMEOUT: 20000, AUCTION_DURATION: 10000, AUCTION_DURATION_ADDITIONAL: 5000, BOT_MIN_DELAY_MS: 300, BOT_MAX_DELAY_MS: 2500 }, { speed: 200, seed: 11 });
  try {
    const result = await server.runBotMatch();
    assert.equal(result.gameStatus, "ENDED");
    const ended = JSON.parse(server.lines.find((line) => line.includes(" event ended ")).split(" event ended ")[1]);
    const money = ended.money;
    const richest = Object.keys(money).reduce((best, id) => (money[id] > money[best] ? id : best));
    assert.equal(result.winner, richest);
    const turns = server.lines.filter((line) => / event turn \{"turn":\d+,"turnState":"DECISION"/.test(line));
    assert.equal(turns.length, 10);
    assert.ok(server.lines.some((line) => line.includes(" event auction_open ")), "bots went to an auction");
    assert.deepEqual(
      server.lines.filter((line) => line.includes(" refused: ") || line.includes("internal_error")),
      [],
    );
  } finally {
    await server.close();
  }
});

test("the state schema handshake lists every record's fields in order with their wire types", () => {
  const { Reflection } = require("@colyseus/schema");
  const { GlobalState } = require("../src/schema");
  const reflection = new Reflection();
  reflection.decode(Reflection.encode(new GlobalState()));
  const byId = new Map(reflection.types.map((type) => [type.id, type]));
  // Resolve references by walking from the root, so type ids do not matter.
  const seen = {};
  const describe = (typeId, name) => {
    if (seen[name]) return;
    seen[name] = Array.from(byId.get(typeId).fields).map((field) => {
      if (field.type === "ref" || field.type === "map") {
        const child = field.name === "players" ? "PlayerState" : CHILDREN[field.name];
        if (field.referencedType !== 255) describe(field.referencedType, child);
        return `${field.name}:${field.type} ${child}`;
      }
      return `${field.name}:${field.type}`;
    });
  };
  const CHILDREN = { game: "ServerGameState", matchState: "MatchState", buyersState: "BuyerState", auction: "AuctionState", lockStates: "LockState" };
  describe(reflection.rootType, "GlobalState");
  assert.deepEqual(seen, {
    GlobalState: ["game:ref ServerGameState", "matchState:ref MatchState", "players:map PlayerState"],
    ServerGameState: ["gameStatus:string", "winner:string"],
    MatchState: ["turnNumber:int8", "turnState:string", "specialist:string", "buyersState:ref BuyerState", "auction:ref AuctionState", "lockStates:map LockState"],
    BuyerState: ["buyers:map:string", "playerOrder:map:string", "currentPlayerIndex:int8"],
    AuctionState: ["items:map:string", "minimumBid:int32", "duration:int32", "status:string", "round:int16", "publicBids:map:int32", "winner:string"],
    LockState: ["playerOrder:map:string", "lockingIndex:int8", "lockedBy:string"],
    PlayerState: [
      "id:string", "name:string", "clientId:string", "ready:boolean", "money:int32", "gas:int8", "items:map:int8", "buffs:map:int8",
      "lastPlace:string", "action:string", "lockTokens:int8", "locked:boolean", "lastDumpsterItem:string", "lastSpecialistBuff:string",
      "actionEnded:boolean", "connected:boolean", "avatar:int8", "isBot:boolean",
    ],
  });
});

test("at --speed 20 the client's ready, sent 1 s after loading as the client does, is still accepted", async () => {
  // 15 s divided by 20 once ended the loading after 750 ms.
  const server = await startTestServer({ READY_TIMEOUT: undefined }, { speed: 20 });
  const seat = await join(server);
  try {
    await waitFor(() => seat.messages.length === 1, "the configuration");
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await seat.do("ready"), "accepted");
    await waitFor(() => seat.state.matchState.turnState === "DECISION", "turn 1");
  } finally {
    await stopAll(server, seat);
  }
});
