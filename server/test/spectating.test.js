// Watching a running match: a spectator joins by room id without a seat, sees
// the state as the players do, sends nothing that counts, is never a player,
// and the room caps how many watch.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const Colyseus = require("colyseus.js");
const { startDuel, startTestServer, join, spectate, getJson, waitFor, phase, logged, serverRoom } = require("./helpers");

test("a spectator of a running match: no seat, the same state and patches, every command refused on one line, listed with the match", async () => {
  const { server, a, b, stop } = await startDuel({ auctionTurns: [] });
  let watcher = null;
  try {
    watcher = await spectate(server, a.room.id);
    assert.deepEqual(Object.keys(watcher.room.state.players).sort(), [a.id, b.id].sort());
    assert.equal(watcher.room.state.players[watcher.room.sessionId], undefined);
    // The configuration the players got while loading.
    await waitFor(() => watcher.messages.length === 1, "the configuration");
    assert.equal(JSON.parse(watcher.messages[0]).configs.MAX_PLAYERS, 2);
    await logged(server, / event spectator_joined /);

    const listed = await getJson(server.port, "/matches");
    assert.equal(listed.status, 200);
    assert.equal(listed.body.matches.length, 1);
    assert.equal(listed.body.matches[0].roomId, a.room.id);
    assert.equal(listed.body.matches[0].turn, 1);
    assert.deepEqual(listed.body.matches[0].players.map((player) => player.name).sort(), ["Ann", "Bob"]);
    assert.equal(listed.body.matches[0].spectators, 1);

    const before = JSON.stringify(serverRoom(server, a).state.toJSON());
    const commands = [
      { command: "GAS_STATION", commandIndex: 0 },
      { command: "ready", commandIndex: 0 },
      { command: "bid", commandIndex: 0, args: { value: 300 } },
      { command: "end_action", commandIndex: 0 },
    ];
    for (const command of commands) watcher.room.send(command);
    const refused = await waitFor(() => {
      const lines = server.lines.filter((line) => line.includes(` cmd ${watcher.room.sessionId} `));
      return lines.length === commands.length ? lines : null;
    }, "a refusal for each command");
    for (const [index, line] of refused.entries()) {
      assert.match(line, new RegExp(` ${commands[index].command} .* refused: a spectator sends no command$`));
    }
    assert.equal(JSON.stringify(serverRoom(server, a).state.toJSON()), before);

    // Patches reach it like a player: the next turn shows.
    await a.do("GAS_STATION");
    await b.do("DUMPSTER");
    await phase(a, "ACTION", 1);
    await a.do("end_action");
    await b.do("end_action");
    await waitFor(() => watcher.room.state.matchState.turnNumber === 2, "turn 2 at the spectator");

    // It keeps nobody playing: the last human leaving ends the room, and the spectator with it.
    a.close();
    b.close();
    await logged(server, / event no_human_left /);
    await watcher.left;
    await logged(server, / event disposed /);
  } finally {
    if (watcher) watcher.close();
    await stop();
  }
});

test("spectators join only a running match, at most MAX_SPECTATORS at a time", async () => {
  const server = await startTestServer({ MAX_PLAYERS: 2, BOT_FILL_MS: 600000, MAX_SPECTATORS: 1 });
  const seats = [];
  const watchers = [];
  try {
    const ann = await join(server, { name: "Ann", avatar: 1 });
    seats.push(ann);
    // A waiting room has no match to watch, and a spectator never creates one.
    await assert.rejects(spectate(server, ann.room.id), /Failed to join/);
    await assert.rejects(spectate(server, "bidpvp"), /Failed to/);
    assert.equal(server.rooms.size, 1);
    // Nor does a spectator of the waiting room take the free seat.
    const bob = await join(server, { name: "Bob", avatar: 2 });
    seats.push(bob);
    await waitFor(() => ann.messages.length === 1, "loading");

    watchers.push(await spectate(server, ann.room.id));
    await assert.rejects(spectate(server, ann.room.id), /Failed to join/);
    watchers.shift().close();
    await logged(server, / event spectator_left /);
    watchers.push(await spectate(server, ann.room.id));
    assert.equal(serverRoom(server, ann).spectatorCount(), 1);
    assert.equal(Object.keys(serverRoom(server, ann).state.players).length, 2);

    // The lobby's room list of running matches, through the matchmaking socket.
    const lister = new Colyseus.Client(`ws://127.0.0.1:${server.port}`);
    try {
      const rooms = await new Promise((resolve, reject) => {
        lister.getAvailableRooms("live:bidpvp", (list, error) => (error ? reject(error) : resolve(list)));
      });
      assert.deepEqual(
        rooms.map((room) => [room.roomId, room.status, room.spectators, room.maxSpectators]),
        [[ann.room.id, "LOADING", 1, 1]],
      );
    } finally {
      lister.close();
    }
  } finally {
    for (const watcher of watchers) watcher.close();
    for (const seat of seats) seat.close();
    await server.close();
  }
});

test("a match of one human and bots starts and fills while a spectator watches, and ends in the spectator's view too", async () => {
  const server = await startTestServer({ MAX_PLAYERS: 3, BOT_FILL_MS: 0, FINAL_TURN: 1, auctionTurns: [], DECISION_TIMEOUT: 300, ACTION_TIMEOUT: 300 });
  let watcher = null;
  const ann = await join(server, { name: "Ann", avatar: 1 });
  try {
    await waitFor(() => ann.messages.length === 1, "loading with bots");
    watcher = await spectate(server, ann.room.id);
    ann.send("ready");
    await waitFor(() => watcher.room.state.game.gameStatus === "ENDED", "the end at the spectator");
    assert.equal(watcher.room.state.game.winner, ann.state.game.winner);
    assert.equal(Object.keys(watcher.room.state.players).length, 3);
    // The player leaving the ended match closes it, though the spectator stays.
    ann.close();
    await watcher.left;
    await logged(server, / event disposed /);
  } finally {
    if (watcher) watcher.close();
    ann.close();
    await server.close();
  }
});
