// Synchronized room state of a "bidpvp" room. Field order is the wire's field
// index order and the client checks it field by field: never reorder, insert
// or retype a field. Records are created once and updated in place.
"use strict";

const { Schema, MapSchema, defineTypes } = require("@colyseus/schema");

class ServerGameState extends Schema {
  constructor() {
    super();
    this.gameStatus = "";
    this.winner = "";
  }
}
defineTypes(ServerGameState, { gameStatus: "string", winner: "string" });

class BuyerState extends Schema {
  constructor() {
    super();
    this.buyers = new MapSchema();
    this.playerOrder = new MapSchema();
    this.currentPlayerIndex = 0;
  }
}
defineTypes(BuyerState, { buyers: { map: "string" }, playerOrder: { map: "string" }, currentPlayerIndex: "int8" });

class AuctionState extends Schema {
  constructor() {
    super();
    this.items = new MapSchema();
    this.minimumBid = 0;
    this.duration = 0;
    this.round = 0;
    this.publicBids = new MapSchema();
  }
}
defineTypes(AuctionState, {
  items: { map: "string" },
  minimumBid: "int32",
  duration: "int32",
  status: "string",
  round: "int16",
  publicBids: { map: "int32" },
  winner: "string",
});

class LockState extends Schema {
  constructor() {
    super();
    this.playerOrder = new MapSchema();
    this.lockingIndex = 0;
  }
}
defineTypes(LockState, { playerOrder: { map: "string" }, lockingIndex: "int8", lockedBy: "string" });

class MatchState extends Schema {
  constructor() {
    super();
    this.turnNumber = 0;
    this.buyersState = new BuyerState();
    this.auction = new AuctionState();
    this.lockStates = new MapSchema();
  }
}
defineTypes(MatchState, {
  turnNumber: "int8",
  turnState: "string",
  specialist: "string",
  buyersState: BuyerState,
  auction: AuctionState,
  lockStates: { map: LockState },
});

class PlayerState extends Schema {
  constructor() {
    super();
    this.id = "";
    this.name = "";
    this.clientId = "";
    this.ready = false;
    this.money = 0;
    this.gas = 0;
    this.items = new MapSchema();
    this.buffs = new MapSchema();
    this.lastPlace = "";
    this.action = "";
    this.lockTokens = 0;
    this.locked = false;
    this.actionEnded = false;
    this.connected = false;
    this.avatar = 0;
    this.isBot = false;
  }
}
defineTypes(PlayerState, {
  id: "string",
  name: "string",
  clientId: "string",
  ready: "boolean",
  money: "int32",
  gas: "int8",
  items: { map: "int8" },
  buffs: { map: "int8" },
  lastPlace: "string",
  action: "string",
  lockTokens: "int8",
  locked: "boolean",
  lastDumpsterItem: "string",
  lastSpecialistBuff: "string",
  actionEnded: "boolean",
  connected: "boolean",
  avatar: "int8",
  isBot: "boolean",
});

class GlobalState extends Schema {
  constructor() {
    super();
    this.game = new ServerGameState();
    this.matchState = new MatchState();
    this.players = new MapSchema();
  }
}
defineTypes(GlobalState, { game: ServerGameState, matchState: MatchState, players: { map: PlayerState } });

module.exports = { GlobalState, ServerGameState, MatchState, PlayerState, AuctionState, BuyerState, LockState };
