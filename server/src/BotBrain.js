// Plays the server-driven seats (bots, and humans who left) of one room. It
// only ever sends ordinary commands through the room's checks, each after a
// pause drawn from the room's generator (a person's pace for decisions, a
// short one for ending an action), so a bot can do nothing a client could not.
"use strict";

const rules = require("./rules");

class BotBrain {
  constructor(room) {
    this._room = room;
  }

  // A person's moment for a decision (a destination, a lock answer, a bid) in a window of `limitMs`:
  // between the configured bounds, the latest at 80% of the window, most near the middle.
  decisionPause(limitMs) {
    const room = this._room;
    const cfg = room.cfg;
    const latest = Math.min(cfg.BOT_MAX_DELAY_MS, Math.floor(limitMs * 0.8));
    const earliest = Math.min(cfg.BOT_MIN_DELAY_MS, latest);
    const share = (room.rng.next() + room.rng.next()) / 2;
    return earliest + Math.round((latest - earliest) * share);
  }

  // The pause before a bot ends its action (sells, discards, "end_action").
  actionPause(limitMs) {
    const room = this._room;
    const cfg = room.cfg;
    return Math.min(room.rng.int(cfg.BOT_ACTION_MIN_DELAY_MS, cfg.BOT_ACTION_MAX_DELAY_MS), Math.floor(limitMs * 0.6));
  }

  // Runs `fn` for a server-driven player after `pause` ms, unless the phase moved on meanwhile.
  _act(id, pause, fn) {
    const room = this._room;
    const seq = room.phaseSeq;
    room.later(pause, () => {
      if (room.phaseSeq !== seq || !room.player(id) || !room.isServerDriven(id)) return;
      fn();
    });
  }

  _send(id, command, args) {
    const message = { command, commandIndex: 0 };
    if (args !== undefined) message.args = args;
    this._room.handleCommand(id, message);
  }

  _drivenIds() {
    return this._room.playerIds().filter((id) => this._room.isServerDriven(id));
  }

  onDecision() {
    for (const id of this._drivenIds()) this._decide(id);
  }

  _decide(id) {
    const room = this._room;
    this._act(id, this.decisionPause(room.cfg.DECISION_TIMEOUT), () => {
      const player = room.player(id);
      if (player.action !== "") return;
      const choice = this.chooseDestination(player);
      if (choice) this._send(id, choice);
    });
  }

  // A weighted pick among the destinations the player can afford.
  chooseDestination(player) {
    const room = this._room;
    const weights = this.destinationWeights(player);
    const options = rules.DESTINATIONS.filter(
      (destination) =>
        weights[destination] > 0 && player.gas >= rules.travelCost(room.cfg.TRAVEL_COSTS, player.lastPlace, destination),
    );
    if (options.length === 0) return null;
    const total = options.reduce((sum, destination) => sum + weights[destination], 0);
    let roll = room.rng.next() * total;
    for (const destination of options) {
      roll -= weights[destination];
      if (roll < 0) return destination;
    }
    return options[options.length - 1];
  }

  // How a person who wants money at the end weighs the places, from what a client sees: a sale the bag
  // can make now, the auction's lot when the bag has room for it (the quickest way to a set a buyer
  // wants), the dumpster while the bag has room, the specialist when the bag holds two or more of its
  // category, and the gas station when the tank runs low.
  destinationWeights(player) {
    const room = this._room;
    const cfg = room.cfg;
    const match = room.state.matchState;
    const space = cfg.ITEM_LIMIT - rules.itemCount(player.items);
    const specialistUnits = Object.keys(player.items)
      .filter((itemId) => room.catalogue.items[itemId] && room.catalogue.items[itemId].category === match.specialist)
      .reduce((sum, itemId) => sum + player.items[itemId], 0);
    const biddable = room.isAuctionTurn() && player.money >= match.auction.minimumBid;
    return {
      DUMPSTER: space > 0 ? 4 : 0.2,
      // A trip elsewhere costs up to 3 gas: below that the tank is what decides.
      GAS_STATION: player.gas <= 3 ? 8 : player.lockTokens < cfg.MAX_LOCK_TOKENS ? 0.6 : 0.2,
      SPECIALIST: specialistUnits >= 2 ? specialistUnits * 0.5 : 0.2,
      BUYER: this.bestOffer(player) ? 9 : 0,
      AUCTION: biddable ? (space >= cfg.AUCTION_ITEM_AMOUNT ? 10 : 3) : 0,
    };
  }

  // The best-paying feasible sale to this turn's buyers, or null.
  bestOffer(player) {
    const room = this._room;
    const offered = room.state.matchState.buyersState.buyers;
    let best = null;
    for (const slot of Object.keys(offered)) {
      const buyer = room.catalogue.buyers[offered[slot]];
      if (!buyer) continue;
      const items = rules.bestSale(room.catalogue, buyer, player.items);
      if (!items) continue;
      const price = rules.salePrice(room.catalogue, buyer, items, player.buffs);
      if (!best || price > best.price) best = { buyerId: offered[slot], items, price };
    }
    return best;
  }

  onLockTurn(id) {
    const room = this._room;
    this._act(id, this.decisionPause(room.cfg.LOCK_TIMEOUT), () => {
      if (room.currentLocker() !== id) return;
      const player = room.player(id);
      const lock = player.lockTokens >= room.cfg.LOCK_COST && room.rng.next() < 0.4;
      this._send(id, lock ? "lock" : "no_lock");
    });
  }

  onAction() {
    for (const id of this._drivenIds()) this._playAction(id);
  }

  _playAction(id) {
    const room = this._room;
    const player = room.player(id);
    if (player.actionEnded) return;
    if (!player.locked && player.action === "AUCTION") {
      // Bidding is driven by onAuctionRound; the action ends once the auction closes.
      if (room._meta[id].inAuction) return;
    }
    this._act(id, this.actionPause(room.cfg.ACTION_TIMEOUT), () => {
      if (player.actionEnded || room._meta[id].inAuction) return;
      if (!player.locked && player.action === "BUYER" && !room._meta[id].sold) {
        const offer = this.bestOffer(player);
        if (offer) this._send(id, "sell_items", { buyerId: offer.buyerId, items: offer.items });
      }
      this._discardIfOver(id);
      this._send(id, "end_action");
    });
  }

  _discardIfOver(id) {
    const room = this._room;
    const player = room.player(id);
    const surplus = rules.itemCount(player.items) - room.cfg.ITEM_LIMIT;
    if (surplus > 0) this._send(id, "discard_items", { items: rules.cheapestUnits(room.catalogue, player.items, surplus) });
  }

  onAuctionRound(bidders) {
    const room = this._room;
    for (const id of this._drivenIds()) {
      if (bidders.includes(id)) this._bid(id);
      else if (room.player(id).action === "AUCTION") this._playAction(id);
    }
  }

  _bid(id) {
    const room = this._room;
    const auction = room.state.matchState.auction;
    const round = auction.round;
    this._act(id, this.decisionPause(auction.duration), () => {
      const run = room._auctionRun;
      if (!run || run.done || auction.round !== round || run.answers.has(id)) return;
      const player = room.player(id);
      const ceiling = Math.min(player.money, this.lotWorth());
      if (ceiling < auction.minimumBid) {
        this._send(id, "pass_auction");
      } else if (run.bidders.length === 1) {
        // Alone at the auction (the map shows who went there): the minimum takes the lot.
        this._send(id, "bid", { value: auction.minimumBid });
      } else {
        this._send(id, "bid", { value: room.rng.int(auction.minimumBid, ceiling) });
      }
    });
  }

  // What a bot is willing to pay for the lot: the shown items at their price,
  // the hidden ones at the catalogue's average (a bot sees no more than a player).
  lotWorth() {
    const room = this._room;
    const lot = room.state.matchState.auction.items;
    const keys = Object.keys(lot);
    const hidden = Math.min(room.cfg.AUCTION_HIDDEN_ITEMS_AMOUNT, keys.length);
    const prices = Object.keys(room.catalogue.items).map((itemId) => room.catalogue.items[itemId].price);
    const average = prices.reduce((sum, price) => sum + price, 0) / prices.length;
    let worth = hidden * average;
    for (const key of keys.slice(0, keys.length - hidden)) worth += room.catalogue.items[lot[key]].price;
    return Math.floor(worth * 0.9);
  }

  onAuctionClosed() {
    const room = this._room;
    for (const id of this._drivenIds()) {
      if (room.player(id).action === "AUCTION") this._playAction(id);
    }
  }

  // A human left: play the rest of the current phase for the seat.
  takeOver(id) {
    const room = this._room;
    switch (room.phase) {
      case "DECISION":
        this._decide(id);
        break;
      case "LOCK":
        if (room.currentLocker() === id) {
          if (room.player(id).lockTokens >= room.cfg.LOCK_COST) this.onLockTurn(id);
          else this._send(id, "no_lock");
        }
        break;
      case "ACTION": {
        const run = room._auctionRun;
        if (run && !run.done && run.bidders.includes(id) && !run.answers.has(id)) this._bid(id);
        else this._playAction(id);
        break;
      }
      default:
        break;
    }
  }
}

module.exports = { BotBrain };
