// The turn cycle through two human seats: travel costs and refusals, the
// action results, locks, selling to a buyer and the end of the match.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { startDuel, waitFor, phase, serverRoom } = require("./helpers");

test("travel costs, replaced destinations, actions and the end of the match", async () => {
  const { a, b, stop } = await startDuel({ STARTING_GAS: 4, auctionTurns: [], FINAL_TURN: 3 });
  try {
    // Turn 1: the last choice counts and only its cost is taken.
    assert.equal(await a.do("AUCTION"), "refused: no auction this turn");
    for (const destination of ["DUMPSTER", "SPECIALIST", "BUYER"]) assert.equal(await a.do(destination), "accepted");
    assert.equal(await b.do("SPECIALIST"), "accepted");
    await phase(a, "ACTION", 1);
    const specialist = a.state.matchState.specialist;
    await waitFor(() => a.me.gas === 2 && a.state.players[b.id].gas === 1, "gas after travel");
    const bob = a.state.players[b.id];
    assert.deepEqual([bob.buffs[specialist], bob.lastSpecialistBuff], [1, specialist]);
    assert.equal(await a.do("DUMPSTER"), "refused: not in the decision phase");
    assert.equal(await a.do("sell_items", { buyerId: a.state.matchState.buyersState.buyers["0"], items: [] }), "refused: buyer wants 3 items, got 0");
    assert.equal(await b.do("end_action"), "accepted");
    assert.equal(await b.do("end_action"), "refused: action already ended");
    assert.equal(await a.do("end_action"), "accepted");

    // Turn 2: staying costs less; a tank too low is refused.
    await phase(a, "DECISION", 2);
    assert.deepEqual([a.me.action, a.me.lastPlace, a.me.actionEnded, bob.lastPlace], ["", "BUYER", false, "SPECIALIST"]);
    assert.equal(await b.do("SPECIALIST"), "refused: not enough gas (1 < 2)");
    assert.equal(await b.do("GAS_STATION"), "accepted");
    assert.equal(await a.do("DUMPSTER"), "accepted");
    await phase(a, "ACTION", 2);
    await waitFor(() => bob.gas === 4 && bob.lockTokens === 2, "refuelled with a token");
    const found = a.me.lastDumpsterItem;
    assert.equal(a.me.items[found], 1);
    assert.equal(a.me.gas, 0);
    await a.do("end_action");
    await b.do("end_action");

    // Turn 3, the last: the richest wins, the first in map order on a tie.
    // Back at the dumpster the stay cost applies.
    await phase(a, "DECISION", 3);
    assert.equal(await a.do("DUMPSTER"), "refused: not enough gas (0 < 1)");
    await a.do("GAS_STATION");
    await b.do("DUMPSTER");
    await phase(a, "ACTION", 3);
    await waitFor(() => bob.lockTokens === 2 && a.me.gas === 4, "token capped at the maximum");
    await a.do("end_action");
    await b.do("end_action");
    await waitFor(() => a.state.game.gameStatus === "ENDED", "ended");
    assert.equal(a.state.game.winner, a.me.clientId);
  } finally {
    await stop();
  }
});

test("lock states: order of choice, who may decide, tokens, locked players skip their action", async () => {
  const { a, b, stop } = await startDuel({ auctionTurns: [] });
  try {
    const bob = () => a.state.players[b.id];
    // Turn 1: Ann chose first, so she decides; locking spends her token.
    await a.do("DUMPSTER");
    await b.do("DUMPSTER");
    await phase(a, "LOCK", 1);
    const lockState = await waitFor(() => a.state.matchState.lockStates["1:DUMPSTER"], "lock state");
    assert.deepEqual(
      [lockState.playerOrder["0"], lockState.playerOrder["1"], lockState.lockingIndex],
      [a.id, b.id, 0],
    );
    assert.equal(await b.do("lock"), "refused: not this player's lock decision");
    assert.equal(await a.do("lock"), "accepted");
    await phase(a, "ACTION", 1);
    assert.deepEqual([a.me.lockTokens, bob().locked, a.me.locked, lockState.lockedBy, lockState.lockingIndex], [0, true, false, a.id, 2]);
    assert.equal(Object.keys(a.me.items).length, 1);
    assert.equal(Object.keys(bob().items).length, 0, "a locked player gets no dumpster item");
    assert.equal(await b.do("end_action"), "accepted");
    await a.do("end_action");

    // Turn 2: Bob chose first; passing moves the index past the last decider.
    await phase(a, "DECISION", 2);
    assert.deepEqual(Object.keys(a.state.matchState.lockStates), []);
    assert.equal(bob().locked, false);
    await b.do("BUYER");
    await a.do("BUYER");
    const second = await waitFor(() => a.state.matchState.lockStates["2:BUYER"], "second lock state");
    assert.equal(second.playerOrder["0"], b.id);
    assert.equal(await b.do("no_lock"), "accepted");
    await phase(a, "ACTION", 2);
    assert.deepEqual([a.me.locked, bob().locked, second.lockingIndex], [false, false, 2]);
    await a.do("end_action");
    await b.do("end_action");

    // Turn 3: without a token Ann can only pass, and the round waits for her.
    await phase(a, "DECISION", 3);
    await a.do("SPECIALIST");
    await b.do("SPECIALIST");
    await phase(a, "LOCK", 3);
    assert.equal(await a.do("lock"), "refused: no lock token");
    assert.equal(a.state.matchState.turnState, "LOCK");
    assert.equal(await a.do("no_lock"), "accepted");
    await phase(a, "ACTION", 3);
    assert.equal(await a.do("no_lock"), "refused: not in the lock phase");
  } finally {
    await stop();
  }
});

test("selling: only an offered buyer, one owned item per wanted category in order, paid with buffs", async () => {
  const { server, a, b, stop } = await startDuel({ auctionTurns: [] });
  try {
    const room = serverRoom(server, a);
    const buyers = room.state.matchState.buyersState.buyers;
    buyers["0"] = "collector"; // antiques, antiques, jewelry; bonus 25.5
    buyers["1"] = "duchess";
    buyers["2"] = "kid";
    const ann = room.state.players[a.id];
    Object.assign(ann.items, { clock: 1, vase: 1, ring: 1, robot: 1 });
    ann.buffs.antiques = 1;
    await a.do("BUYER");
    await b.do("DUMPSTER");
    await phase(a, "ACTION", 1);

    const refusals = [
      [{ buyerId: "geek", items: ["clock", "vase", "ring"] }, "buyer not offered this turn"],
      [{ buyerId: "collector", items: ["ring", "clock", "vase"] }, "item ring is not of category antiques"],
      [{ buyerId: "collector", items: ["clock", "vase"] }, "buyer wants 3 items, got 2"],
      [{ buyerId: "collector", items: ["clock", "clock", "ring"] }, "item clock not owned"],
      [{ buyerId: "collector", items: ["nope", "vase", "ring"] }, 'unknown item "nope"'],
      [{ buyerId: "collector", items: [1, 2, 3] }, "items must be texts"],
      [{ buyerId: 7, items: ["clock", "vase", "ring"] }, "args must hold buyerId and items"],
      [undefined, "args must hold buyerId and items"],
    ];
    for (const [args, reason] of refusals) assert.equal(await a.do("sell_items", args), `refused: ${reason}`, JSON.stringify(args));
    assert.equal(await b.do("sell_items", { buyerId: "collector", items: ["clock", "vase", "ring"] }), "refused: action is not BUYER");
    assert.deepEqual([ann.money, ann.items.clock, ann.items.vase, ann.items.ring], [1000, 1, 1, 1]);

    // 25 + 120 * 2 + 95 * 2 + 150: values and bonus are cut to whole numbers first.
    assert.equal(await a.do("sell_items", { buyerId: "collector", items: ["clock", "vase", "ring"] }), "accepted");
    await waitFor(() => a.me.money === 1605, "paid");
    assert.deepEqual([a.me.items.clock, a.me.items.vase, a.me.items.ring, a.me.items.robot], [0, 0, 0, 1]);
    assert.equal(await a.do("sell_items", { buyerId: "kid", items: ["robot", "robot", "radio"] }), "refused: already sold this turn");
  } finally {
    await stop();
  }
});
