// The auction through two human seats (rounds, ties, winners, refusals) and
// the item limit (discarding, and the server's discard of the cheapest).
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { startDuel, waitFor, phase, serverRoom } = require("./helpers");

const lotOf = (state) => Object.keys(state.matchState.auction.items).map((key) => state.matchState.auction.items[key]);
const count = (items) => Object.keys(items).reduce((sum, id) => sum + items[id], 0);

test("bids, a tie and a new round, the winner pays and gets the lot, the item limit", async () => {
  const { server, a, b, stop } = await startDuel(
    { auctionTurns: [1, 2, 3], ITEM_LIMIT: 3, AUCTION_DURATION_ADDITIONAL: 500000 },
    { speed: 1 },
  );
  try {
    const auction = a.state.matchState.auction;
    const bob = () => a.state.players[b.id];
    assert.deepEqual([Object.keys(auction.items), auction.minimumBid, auction.round, auction.winner], [["0", "1", "2", "3", "4"], 250, 0, ""]);
    await a.do("AUCTION");
    await b.do("AUCTION");
    await a.do("no_lock");
    await phase(a, "ACTION", 1);

    const refusals = [
      [{ value: 100 }, "bid below the minimum 250"],
      [{ value: 5000 }, "bid above the player's money"],
      [{ value: "300" }, "value is not an integer"],
      [{ value: 300.5 }, "value is not an integer"],
      [undefined, "args is not a map"],
    ];
    for (const [args, reason] of refusals) assert.equal(await b.do("bid", args), `refused: ${reason}`);
    assert.equal(await a.do("bid", { value: 300 }), "accepted");
    assert.equal(await a.do("bid", { value: 350 }), "refused: already answered this round");
    assert.equal(await b.do("bid", { value: 300 }), "accepted");

    // A tie: both stay in, the minimum rises by 100 over the tied bid.
    await waitFor(() => auction.round === 1, "second round");
    assert.deepEqual([auction.publicBids[a.id], auction.publicBids[b.id], auction.minimumBid, auction.duration, auction.winner], [300, 300, 400, 500000, ""]);
    assert.equal(await a.do("end_action"), "refused: still bidding");
    assert.equal(await a.do("bid", { value: 300 }), "refused: bid below the minimum 400");
    assert.equal(await a.do("bid", { value: 450 }), "accepted");
    assert.equal(await b.do("pass_auction"), "accepted");
    await waitFor(() => auction.winner === a.id, "winner");
    assert.deepEqual([auction.publicBids[a.id], auction.publicBids[b.id]], [450, 0]);
    await waitFor(() => a.me.money === 550 && count(a.me.items) === 5, "lot paid and delivered");
    for (const itemId of lotOf(a.state)) assert.ok(a.me.items[itemId] >= 1);
    assert.equal(bob().money, 1000);
    assert.equal(await a.do("bid", { value: 500 }), "refused: no auction running");

    // Over the limit: the discard must name exactly the surplus, owned.
    const lot = lotOf(a.state);
    assert.equal(await a.do("discard_items", { items: [lot[0]] }), "refused: must discard exactly 2 items");
    assert.equal(await a.do("discard_items", { items: ["bracelet-x", lot[1]] }), "refused: item not owned");
    assert.equal(await a.do("discard_items", { items: "all" }), "refused: items is not a list");
    assert.equal(await b.do("discard_items", { items: [] }), "refused: not over the item limit");
    assert.equal(await a.do("discard_items", { items: [lot[0], lot[1]] }), "accepted");
    await waitFor(() => count(a.me.items) === 3, "discarded");
    await a.do("end_action");
    await b.do("end_action");

    // Turn 2: nobody bids.
    await phase(a, "DECISION", 2);
    assert.deepEqual([auction.minimumBid, auction.round, auction.winner, auction.publicBids[a.id]], [250, 0, "", 0]);
    await b.do("AUCTION");
    await a.do("AUCTION");
    await b.do("no_lock");
    await phase(a, "ACTION", 2);
    await a.do("pass_auction");
    await b.do("pass_auction");
    await waitFor(() => auction.winner === "NONE", "no winner");
    assert.equal(a.me.money, 550);
    await a.do("end_action");
    await b.do("end_action");

    // Turn 3: a lone bidder wins with its bid; going over the limit without
    // discarding loses the cheapest units when the action ends.
    await phase(a, "DECISION", 3);
    await a.do("AUCTION");
    await b.do("DUMPSTER");
    await phase(a, "ACTION", 3);
    assert.equal(await a.do("bid", { value: 250 }), "accepted");
    await waitFor(() => auction.winner === a.id && count(a.me.items) === 8, "lone winner");
    const room = serverRoom(server, a);
    const catalogue = room.catalogue;
    const held = [];
    for (const id of Object.keys(a.me.items)) for (let n = 0; n < a.me.items[id]; n++) held.push(catalogue.items[id].price);
    const keptPrices = held.sort((x, y) => y - x).slice(0, 3);
    assert.equal(await a.do("end_action"), "accepted");
    await waitFor(() => count(a.me.items) === 3, "surplus discarded");
    const kept = [];
    for (const id of Object.keys(a.me.items)) for (let n = 0; n < a.me.items[id]; n++) kept.push(catalogue.items[id].price);
    assert.deepEqual(kept.sort((x, y) => y - x), keptPrices);
    assert.equal(a.me.money, 300);
  } finally {
    await stop();
  }
});

test("the auction needs an auction turn and money; a round that runs out counts silence as a pass", async () => {
  const { server, a, b, stop } = await startDuel({ auctionTurns: [1], AUCTION_DURATION: 150 });
  try {
    serverRoom(server, a).state.players[a.id].money = 0;
    await waitFor(() => a.me.money === 0, "fixture");
    assert.equal(await a.do("AUCTION"), "refused: no money");
    await a.do("DUMPSTER");
    await b.do("AUCTION");
    await phase(a, "ACTION", 1);
    assert.equal(await a.do("bid", { value: 250 }), "refused: not a bidder");
    // Bob never answers: the round closes with nobody bidding.
    await waitFor(() => a.state.matchState.auction.winner === "NONE", "round ran out");
    assert.equal(await b.do("end_action"), "accepted");
  } finally {
    await stop();
  }
});

test("the action phase outlasts a late auction close by the time the bidders' result screens need", async () => {
  // The close comes 1 s before the action timeout; the bidders' screens send
  // "end_action" seconds after it, which a phase ended at the timeout refused.
  const { a, b, stop } = await startDuel({ auctionTurns: [1], ACTION_TIMEOUT: 2000 });
  try {
    await a.do("AUCTION");
    await b.do("AUCTION");
    await a.do("no_lock");
    await phase(a, "ACTION", 1);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await a.do("bid", { value: 300 }), "accepted");
    assert.equal(await b.do("pass_auction"), "accepted");
    await waitFor(() => a.state.matchState.auction.winner === a.id, "the winner");
    // Past the original timeout, as a result screen would answer.
    await new Promise((resolve) => setTimeout(resolve, 1400));
    assert.equal(await a.do("end_action"), "accepted");
    assert.equal(await b.do("end_action"), "accepted");
    await phase(a, "DECISION", 2);
  } finally {
    await stop();
  }
});
