// A client that behaves as the game client does: ready after loading, a
// destination each turn, lock answers when due, "end_action" after each
// action (with the sale, bids or discard where they apply). Polls its seat's
// state every 5 ms; returns the interval to clear. `options.decideAfterMs`
// holds the destination back that long after the client saw the decision
// phase begin, as a person looking at the map first would;
// `options.destination(turn)` names the place it wants instead of its own
// round of places.
"use strict";

const rules = require("../src/rules");
const catalogue = require("../catalogue.json");

const catalogueForRules = { items: catalogue.items };

function playLikeTheClient(seat, config, options = {}) {
  const decideAfterMs = options.decideAfterMs || 0;
  const done = { turnDecided: 0, decisionSeen: 0, decisionSeenAt: 0, actionTurn: 0, lockSeen: new Set(), auctionRound: -1, auctionEnded: false, ready: false };
  return setInterval(() => {
    const state = seat.state;
    const me = seat.me;
    if (!state || !me) return;
    const match = state.matchState;
    if (!done.ready && seat.messages.length > 0 && match.turnState === "LOADING") {
      done.ready = true;
      seat.send("ready");
    }
    if (state.game.gameStatus !== "PLAYING") return;
    const turn = match.turnNumber;
    if (match.turnState === "DECISION" && done.decisionSeen !== turn) {
      done.decisionSeen = turn;
      done.decisionSeenAt = Date.now();
    }
    if (match.turnState === "DECISION" && done.turnDecided !== turn && Date.now() - done.decisionSeenAt >= decideAfterMs) {
      done.turnDecided = turn;
      const wanted = options.destination
        ? options.destination(turn)
        : config.auctionTurns.includes(turn) && me.money > 0
          ? "AUCTION"
          : ["DUMPSTER", "BUYER", "SPECIALIST", "GAS_STATION"][turn % 4];
      const cost = rules.travelCost(config.TRAVEL_COSTS, me.lastPlace, wanted);
      seat.send(me.gas >= cost ? wanted : "GAS_STATION");
    }
    if (match.turnState === "LOCK") {
      for (const key of Object.keys(match.lockStates)) {
        const lock = match.lockStates[key];
        const mark = `${key}@${lock.lockingIndex}`;
        if (lock.playerOrder[String(lock.lockingIndex)] === me.id && !done.lockSeen.has(mark)) {
          done.lockSeen.add(mark);
          seat.send(me.lockTokens > 0 && turn % 2 === 0 ? "lock" : "no_lock");
        }
      }
    }
    if (match.turnState === "ACTION" && done.actionTurn !== turn && !me.actionEnded) {
      const auction = match.auction;
      if (me.action === "AUCTION" && !me.locked) {
        if (done.auctionTurn !== turn) {
          done.auctionTurn = turn;
          done.auctionRound = -1;
        }
        if (auction.winner === "" && done.auctionRound !== auction.round) {
          done.auctionRound = auction.round;
          if (me.money >= auction.minimumBid) seat.send("bid", { value: auction.minimumBid });
          else seat.send("pass_auction");
          return;
        }
        if (auction.winner === "") return;
      }
      done.actionTurn = turn;
      if (me.action === "BUYER" && !me.locked) {
        const buyers = match.buyersState.buyers;
        for (const slot of Object.keys(buyers)) {
          const items = rules.bestSale(catalogueForRules, catalogue.buyers[buyers[slot]], me.items);
          if (items) {
            seat.send("sell_items", { buyerId: buyers[slot], items });
            break;
          }
        }
      }
      const surplus = rules.itemCount(me.items) - config.ITEM_LIMIT;
      if (surplus > 0) seat.send("discard_items", { items: rules.cheapestUnits(catalogueForRules, me.items, surplus) });
      seat.send("end_action");
    }
  }, 5);
}

module.exports = { playLikeTheClient };
