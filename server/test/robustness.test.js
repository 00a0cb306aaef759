// Hostile input and departures: malformed payloads are refused and change
// nothing; a player who leaves is played by the server; the room ends when
// no human is left.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { startDuel, startTestServer, join, waitFor, phase, logged, stopAll } = require("./helpers");

test("malformed payloads and unknown commands are refused, logged on one line, and change nothing", async () => {
  const { server, a, stop } = await startDuel({ auctionTurns: [] });
  try {
    const cases = [
      [42, '""', "payload is not a map"],
      ["DUMPSTER", '""', "payload is not a map"],
      [["DUMPSTER", 0], '""', "payload is not a map"],
      [null, '""', "payload is not a map"],
      [{}, '""', "command is not a text"],
      [{ command: 5 }, '""', "command is not a text"],
      [{ command: "DUMPSTER", commandIndex: "0" }, "DUMPSTER", "commandIndex is not an integer"],
      [{ command: "fly", commandIndex: 0 }, "fly", "unknown command"],
      [{ command: "dumpster", commandIndex: 0 }, "dumpster", "unknown command"],
      [{ command: "x\n".repeat(3000), commandIndex: 0 }, JSON.stringify("x\n".repeat(3000)).slice(0, 300) + "...", "unknown command"],
      [{ command: "bid", args: { value: Infinity } }, "bid", "not in the action phase"],
      [{ command: "sell_items", args: "zz" }, "sell_items", "not in the action phase"],
      [{ command: "discard_items", args: { items: { length: 1 } } }, "discard_items", "not in the action phase"],
      [{ command: "lock", args: [1, 2, 3] }, "lock", "not in the lock phase"],
    ];
    for (const [payload, token, reason] of cases) {
      assert.equal(await a.raw(payload, token), `refused: ${reason}`, JSON.stringify(payload).slice(0, 80));
    }
    // Bytes that are not msgpack at all.
    a.room.connection.ws.send(Buffer.from([0xc1, 0xff, 0x00]));
    assert.ok(server.lines.every((line) => !line.includes("\n")));
    assert.ok(server.lines.every((line) => !line.includes("internal_error")));
    assert.deepEqual([a.me.action, a.me.gas, a.me.money], ["", 10, 1000]);
    assert.equal(await a.do("DUMPSTER"), "accepted", "the seat still plays");
  } finally {
    await stop();
  }
});

test("a player leaving while seats are open is removed", async () => {
  const server = await startTestServer({ MAX_PLAYERS: 3, BOT_FILL_MS: 600000 });
  const a = await join(server, { name: "Ann", avatar: 0 });
  const b = await join(server, { name: "Bob", avatar: 0 });
  try {
    await waitFor(() => Object.keys(a.state.players).length === 2, "both seated");
    b.close();
    await waitFor(() => Object.keys(a.state.players).length === 1, "Bob removed");
    assert.equal(a.state.game.gameStatus, "WAITING");
  } finally {
    await stopAll(server, a);
  }
});

test("a human leaving mid-match stays as disconnected and is played by the server; the last one ends the room", async () => {
  const { server, a, b, stop } = await startDuel({ auctionTurns: [] });
  try {
    const bobId = b.id;
    b.close();
    const bob = await waitFor(() => !a.state.players[bobId].connected && a.state.players[bobId], "Bob disconnected");
    assert.equal(bob.isBot, false);
    await a.do("GAS_STATION");
    // The server chooses for Bob, then ends his action after Ann's.
    await phase(a, "ACTION", 1);
    assert.notEqual(bob.action, "");
    await a.do("end_action");
    await phase(a, "DECISION", 2);
    assert.equal(bob.lastPlace, a.state.players[bobId].lastPlace);
    assert.notEqual(bob.lastPlace, "");
    a.close();
    await logged(server, / event no_human_left /);
    await logged(server, / event disposed /);
  } finally {
    await stop();
  }
});

test("a connection lost mid-match holds the seat: the server plays it, the framework's rejoin takes it back, and after the hold it stays with the server", async () => {
  const { server, a, b, stop } = await startDuel({ auctionTurns: [], RECONNECT_HOLD_MS: 1000 });
  try {
    const bobId = b.id;
    b.room.leave(false);
    await logged(server, new RegExp(` event seat_held \\{"player":"${bobId}","seconds":1\\}`));
    await waitFor(() => !a.state.players[bobId].connected, "Bob shown disconnected");
    // The server plays the held seat.
    await a.do("GAS_STATION");
    await phase(a, "ACTION", 1);
    assert.notEqual(a.state.players[bobId].action, "");
    // colyseus.js's rejoin: a join request carrying the session id, from the same client id.
    const back = b.client.rejoin("bidpvp", { sessionId: bobId });
    await new Promise((resolve, reject) => {
      back.onJoin.add(resolve);
      back.onError.add(reject);
    });
    assert.equal(back.sessionId, bobId);
    await waitFor(() => back.state.players && back.state.players[bobId] && back.state.players[bobId].connected, "Bob back");
    assert.equal(back.state.matchState.turnState, a.state.matchState.turnState, "the full state of the phase under way");
    await waitFor(() => a.state.players[bobId].connected, "Ann sees Bob back");
    await logged(server, new RegExp(` event reconnected \\{"player":"${bobId}","money":\\d+,"itemsHeld":\\d+\\}`));
    // Lost again, and not back within the hold: the seat stays with the server and the rejoin is refused.
    back.leave(false);
    await logged(server, new RegExp(` event hold_expired \\{"player":"${bobId}"\\}`));
    // (colyseus.js reports a JOIN_ERROR on the client, not on the room.)
    const refusal = await new Promise((resolve) => {
      b.client.onError.addOnce((error) => resolve(String(error)));
      b.client.rejoin("bidpvp", { sessionId: bobId }).onJoin.add(() => resolve("joined"));
    });
    assert.match(refusal, /rejoin has been expired/);
    assert.equal(a.state.players[bobId].connected, false);
    // Ann's own loss with no other human connected: the room plays on for her hold, then ends.
    a.room.leave(false);
    await logged(server, new RegExp(` event hold_expired \\{"player":"${a.id}"\\}`));
    await logged(server, / event no_human_left /);
    await logged(server, / event disposed /);
  } finally {
    await stop();
  }
});

test("timeouts move the match on: a silent lock decision passes, an unended action ends and drops the surplus", async () => {
  const { server, a, b, stop } = await startDuel({ auctionTurns: [], LOCK_TIMEOUT: 100, ACTION_TIMEOUT: 200, ITEM_LIMIT: 0 });
  try {
    await a.do("DUMPSTER");
    await b.do("DUMPSTER");
    await logged(server, / event lock_timeout /);
    await logged(server, / event action_timeout /);
    assert.ok(!server.lines.some((line) => line.includes(" event locked ")), "a timeout locks nobody");
    await phase(a, "DECISION", 2);
    const found = a.me.lastDumpsterItem;
    assert.deepEqual([a.me.items[found], a.me.lastPlace], [0, "DUMPSTER"]);
    assert.ok(server.lines.some((line) => line.includes(` event auto_discard {"player":"${a.id}","items":["${found}"]}`)));
  } finally {
    await stop();
  }
});

test("with nobody choosing, decision timeouts alone play the match to its end", async () => {
  const server = await startTestServer({ MAX_PLAYERS: 1, READY_TIMEOUT: 50, DECISION_TIMEOUT: 50, FINAL_TURN: 2 });
  const seat = await join(server);
  try {
    await waitFor(() => seat.state.game.gameStatus === "ENDED", "ended");
    assert.deepEqual([seat.state.matchState.turnNumber, seat.state.game.winner, seat.me.action, seat.me.actionEnded], [2, seat.me.clientId, "", true]);
  } finally {
    await stopAll(server, seat);
  }
});

test("a server shutting down tells the clients of a running match DISCONNECTED", async () => {
  const { server, a, b } = await startDuel();
  let seen = "";
  a.room.state.game.onChange = (changes) => {
    for (const change of changes) if (change.field === "gameStatus") seen = change.value;
  };
  await server.close();
  await waitFor(() => seen === "DISCONNECTED", "DISCONNECTED");
  a.close();
  b.close();
});
