// Rule arithmetic: travel costs, sale pricing and the greedy best sale, the
// cheapest surplus, and the checks on configuration overrides.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const rules = require("../src/rules");
const { buildConfig } = require("../src/server");
const defaults = require("../config");

test("travel costs: go from elsewhere, stay when lastPlace matches in any case", () => {
  const cases = [
    ["", "DUMPSTER", 2],
    ["DUMPSTER", "DUMPSTER", 1],
    ["dumpster", "DUMPSTER", 1],
    ["BUYER", "SPECIALIST", 3],
    ["SPECIALIST", "SPECIALIST", 2],
    ["AUCTION", "AUCTION", 1],
    ["DUMPSTER", "GAS_STATION", 0],
  ];
  for (const [lastPlace, destination, cost] of cases) {
    assert.equal(rules.travelCost(defaults.TRAVEL_COSTS, lastPlace, destination), cost, `${lastPlace} -> ${destination}`);
  }
});

const catalogue = {
  items: {
    x: { price: 30, category: "A" },
    y: { price: 20.9, category: "A" },
    z: { price: 50, category: "A" },
    w: { price: 15.5, category: "B" },
    c: { price: 19.99, category: "C" },
  },
};
const buyer = { bonus: 10.5, categories: ["A", "A", "B"] };

test("sale price and the best sale: whole values times 1 + buffs, most valuable per category", () => {
  const items = { x: 1, y: 1, z: 1, w: 1 };
  const best = rules.bestSale(catalogue, buyer, items);
  assert.deepEqual(best, ["z", "x", "w"]);
  assert.equal(rules.salePrice(catalogue, buyer, best, { A: 1 }), 185);
  assert.equal(rules.bestSale(catalogue, buyer, { z: 1, w: 1 }), null);
  assert.deepEqual(rules.bestSale(catalogue, buyer, { x: 2, w: 1 }), ["x", "x", "w"], "two units serve two entries");
  assert.deepEqual(rules.bestSale(catalogue, { bonus: 0, categories: ["A", "B", "A"] }, { y: 1, w: 1, x: 1 }), ["x", "w", "y"]);
  assert.equal(rules.salePrice(catalogue, { bonus: 0, categories: ["C"] }, ["c"], { C: 2 }), 57);
});

test("sale checks: count, category order, ownership with multiplicity, unknown ids", () => {
  const items = { x: 1, z: 1, w: 1 };
  const cases = [
    [["z", "x", "w"], null],
    [["z", "x"], "buyer wants 3 items, got 2"],
    [["w", "x", "z"], "item w is not of category A"],
    [["z", "z", "w"], "item z not owned"],
    [["y", "x", "w"], "item y not owned"],
    [["toString", "x", "w"], 'unknown item "toString"'],
  ];
  for (const [ids, reason] of cases) assert.equal(rules.checkSale(catalogue, buyer, ids, items), reason, ids.join(","));
});

test("the cheapest surplus goes first, map order breaking ties", () => {
  assert.deepEqual(rules.cheapestUnits(catalogue, { x: 2, w: 1, c: 1, y: 1 }, 3), ["w", "c", "y"]);
  assert.deepEqual(rules.cheapestUnits(catalogue, { x: 2 }, 0), []);
});

test("configuration overrides are checked and durations divided by speed", () => {
  const config = buildConfig({ FINAL_TURN: 2, auctionTurns: [1], TRAVEL_COSTS: { DUMPSTER: { go: 5, stay: 4 } }, BOT_FILL_MS: 0 }, 2);
  assert.deepEqual([config.FINAL_TURN, config.auctionTurns, config.TRAVEL_COSTS.DUMPSTER.go, config.TRAVEL_COSTS.BUYER.go], [2, [1], 5, 2]);
  assert.deepEqual([config.DECISION_TIMEOUT, config.AUCTION_DURATION, config.BOT_FILL_MS, config.MINIMUM_BID], [7500, 5000, 0, 250]);
  assert.equal(buildConfig({}, 100000).BOT_MIN_DELAY_MS, 1, "a duration never rounds down to 0");
  const bad = [
    [{ NOPE: 1 }, /unknown config key NOPE/],
    [{ FINAL_TURN: -1 }, /FINAL_TURN must be a whole number/],
    [{ ITEM_LIMIT: 2.5 }, /ITEM_LIMIT must be a whole number/],
    [{ MINIMUM_BID: "250" }, /MINIMUM_BID must be a whole number/],
    [{ auctionTurns: [0] }, /auctionTurns/],
    [{ TRAVEL_COSTS: { MOON: { go: 1, stay: 1 } } }, /TRAVEL_COSTS.MOON/],
    [{ MAX_PLAYERS: 0 }, /MAX_PLAYERS/],
    [{ STARTING_LOCK_TOKENS: 3 }, /STARTING_LOCK_TOKENS/],
    [[], /must be a JSON object/],
  ];
  for (const [overrides, message] of bad) assert.throws(() => buildConfig(overrides), message, JSON.stringify(overrides));
  assert.throws(() => buildConfig({}, 0), /speed/);
});

test("--speed never shortens a wait the client must meet below what its fixed waits need", () => {
  // [key, value at --speed 20]: the client sends "ready" 1 s after loading,
  // ignores presses for the 3.4 s turn change, ends a locked action 4 s after
  // its popup opened 1 s into the phase, shows the bids 2 s before a tie round.
  const fast = buildConfig({}, 20);
  const expected = [
    ["READY_TIMEOUT", 5000],
    ["DECISION_TIMEOUT", 5000],
    ["LOCK_TIMEOUT", 3000],
    ["ACTION_TIMEOUT", 8000],
    ["AUCTION_DURATION", 4000],
    ["AUCTION_DURATION_ADDITIONAL", 4000],
    ["END_LINGER_MS", 10000],
    // The server's own pauses are divided freely.
    ["BOT_FILL_MS", 300],
    ["BOT_MIN_DELAY_MS", 75],
    ["BOT_MAX_DELAY_MS", 600],
    ["BOT_ACTION_MIN_DELAY_MS", 15],
    ["BOT_ACTION_MAX_DELAY_MS", 125],
  ];
  assert.deepEqual(
    expected.map(([key]) => [key, fast[key]]),
    expected,
  );
  // Above its floor a wait is divided as usual; a configured value already
  // below the floor is the configuration's own choice and stays as given.
  assert.equal(buildConfig({ DECISION_TIMEOUT: 200000 }, 20).DECISION_TIMEOUT, 10000);
  assert.equal(buildConfig({ LOCK_TIMEOUT: 100 }, 20).LOCK_TIMEOUT, 100);
});
