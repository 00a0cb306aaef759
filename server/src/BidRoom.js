// The "bidpvp" room: seats, the turn cycle, the lock round, actions, the
// auction and the end of the match. The room is the only writer of the state;
// every command, from a client or a bot, goes through handleCommand and is
// checked there (phase, sender, arguments, money, gas, ownership).
"use strict";

const { Room } = require("colyseus");
const { Protocol, WS_CLOSE_CONSENTED } = require("colyseus/lib/Protocol");
const { GlobalState, PlayerState, LockState } = require("./schema");
const rules = require("./rules");
const { Random } = require("./Random");
const { BotBrain } = require("./BotBrain");
const { formatCommand, formatEvent } = require("./logFormat");
const { isSpectatorJoin, isRunningStatus, watchData } = require("./spectating");
const { NEW: FRIENDS_NEW } = require("./FriendsCodes");

const BOT_NAMES = ["Rusty", "Mabel", "Gizmo", "Otis", "Juniper", "Baxter", "Pippa", "Thaddeus", "Wren", "Clementine"];
const AVATAR_COUNT = 6;
const NAME_MAX_LENGTH = 24;
// While seats reserved for humans wait for their sockets, the bot fill looks again this often (ms).
const RESERVED_SEAT_RECHECK_MS = 100;
const SEAT_RESERVATION_SECONDS = 15;
// After the auction closes, its bidders' screens show the bids and the result
// for up to 5 s before they send "end_action": the action phase lasts at
// least this long past the close (never longer than ACTION_TIMEOUT itself).
const AUCTION_RESULTS_MS = 7000;

// A refused command: the reason goes to the log, nothing in the state changes.
class Refusal extends Error {}

function refuse(reason) {
  throw new Refusal(reason);
}

function isPlainObject(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value) && !Buffer.isBuffer(value);
}

function has(object, key) {
  return Object.prototype.hasOwnProperty.call(object, key);
}

// Reads only a payload's own members: a decoded "__proto__" key must not
// make inherited values look like arguments.
function own(object, key) {
  return isPlainObject(object) && has(object, key) ? object[key] : undefined;
}

function cleanName(raw) {
  if (!["string", "number", "boolean"].includes(typeof raw)) return "Player";
  const name = String(raw)
    .replace(/[\u0000-\u001f\u007f]/g, "")
    .trim()
    .slice(0, NAME_MAX_LENGTH);
  return name.length > 0 ? name : "Player";
}

function cleanAvatar(raw) {
  const value = Number(raw);
  return Number.isInteger(value) && value >= 0 && value < AVATAR_COUNT ? value : 0;
}

// Builds a room class bound to one server's settings:
// { config, catalogue, seed, log } (config already scaled by --speed).
function createRoomClass(settings) {
  let roomCounter = 0;

  return class BidRoom extends Room {
    onInit(options) {
      this.cfg = settings.config;
      this.catalogue = settings.catalogue;
      this.logLine = settings.log;
      this.logCommand = settings.logCommand || settings.log;
      this.gatekeeper = settings.gatekeeper || null;
      // Patches broadcast so far, and the count when turnState or gameStatus
      // last changed: a phase ends only once a patch has carried it.
      this._patches = 0;
      this._phaseShownAt = -1;
      this._afterPatch = [];
      this.rng = new Random((settings.seed + Math.imul(roomCounter++, 0x9e3779b1)) >>> 0);
      // Spectators are clients too, without a seat (see admitsSpectator).
      this.maxClients = this.cfg.MAX_PLAYERS + this.cfg.MAX_SPECTATORS;
      this._spectators = new Map(); // sessionId -> client, of those watching
      // A client opens its room socket at its next frame after the seat is reserved: a busy client (many
      // in one process, a slow phone) can take longer than the framework's 5 s. The bot fill keeps
      // reserved seats, so a client that never comes only delays the match by this much. Not scaled
      // by --speed: the client's pace is its own.
      this.setSeatReservationTime(SEAT_RESERVATION_SECONDS);
      this.phase = "WAITING";
      this.phaseSeq = 0;
      this._timers = new Set();
      this._phaseTimer = null;
      this._auctionTimer = null;
      this._botFillTimer = null;
      this._meta = {};
      this._chooseSeq = 0;
      this._lockQueue = [];
      this._activeLock = null;
      this._auctionRun = null;
      this._botCounter = 0;
      this._held = new Set(); // players whose seat waits for their client to come back
      this.bots = new BotBrain(this);
      this.setState(new GlobalState());
      this.state.game.gameStatus = "WAITING";
      // A private match (FriendsCodes): its code, and the player who may start it.
      this.friendsCode = null;
      this.friendsCreator = null;
      this._friendsWaitTimer = null;
      if (isPlainObject(options) && options.friends === FRIENDS_NEW && settings.friendsCodes) return this.initPrivate();
      this.event("created", {});
      return undefined;
    }

    // Claims the room's code before the matchmaker seats anyone in it.
    async initPrivate() {
      this.friendsCode = await settings.friendsCodes.claim(this.roomId);
      this.event("created", { friends: this.friendsCode });
      this._friendsWaitTimer = this.later(this.cfg.FRIENDS_WAIT_MS, () => {
        this.event("friends_wait_over", {});
        this.fillWithBots();
      });
    }

    isPrivate() {
      return this.friendsCode !== null;
    }

    seatsFree() {
      return this.phase === "WAITING" && this.playerIds().length < this.cfg.MAX_PLAYERS;
    }

    // A spectator joins a running match, public or private. The public queue never lands in a private
    // match, nor a friends' request in a public one.
    requestJoin(options, isNew) {
      if (isSpectatorJoin(options)) return this.admitsSpectator();
      const friends = isPlainObject(options) ? options.friends : undefined;
      if (this.isPrivate() ? !isNew && friends !== this.friendsCode : friends !== undefined) return false;
      return this.seatsFree() && this.playerIds().length + this.reservedSeats.size < this.cfg.MAX_PLAYERS;
    }

    // Why a friend with the code cannot join now: "started", "full", or "" when it can.
    friendsVerdict(code) {
      if (!this.isPrivate() || code !== this.friendsCode) return "unknown";
      if (this.phase !== "WAITING") return "started";
      if (this.playerIds().length + this.reservedSeats.size >= this.cfg.MAX_PLAYERS) return "full";
      return "";
    }

    // Tells a private match's player its code, and whether it is the one who starts the match.
    sendFriends(client, id) {
      if (client) this.send(client, { friends: { code: this.friendsCode, creator: id === this.friendsCreator } });
    }

    // A seat reserved before bots filled the room is refused at the upgrade; a
    // seat held for a client coming back is not.
    onAuth(options) {
      if (isPlainObject(options) && typeof options.sessionId === "string" && this.isHeld(options.sessionId)) return true;
      if (isSpectatorJoin(options)) return this.matchRunning();
      return this.seatsFree();
    }

    // ---- spectators -----------------------------------------------------

    matchRunning() {
      return this.phase !== "WAITING" && this.phase !== "ENDED" && isRunningStatus(this.state.game.gameStatus);
    }

    // Spectators watching, and seats reserved for spectators on their way (a
    // running match reserves no other seat but those held for players).
    spectatorCount() {
      let reserved = 0;
      for (const sessionId of this.reservedSeats) if (!this.isHeld(sessionId)) reserved++;
      return this._spectators.size + reserved;
    }

    // The framework refuses a room socket to a locked room before onAuth is
    // asked (a started match is locked: the public queue no longer finds it);
    // a running match lets the socket through, and onAuth admits spectators
    // and players coming back to a held seat only.
    get locked() {
      return this._locked && !this.matchRunning();
    }

    admitsSpectator() {
      return this.matchRunning() && this.spectatorCount() < this.cfg.MAX_SPECTATORS;
    }

    isSpectator(client) {
      return this._spectators.has(client.sessionId);
    }

    // Clients that hold a seat.
    playerClientCount() {
      return this.clients.filter((client) => !this.isSpectator(client)).length;
    }

    getWatchData() {
      return watchData(this);
    }

    // A spectator gets the full state and every patch like a player (the
    // framework sends them to every client), and the configuration the
    // players got when the match was loading; it never has a player record.
    addSpectator(client) {
      if (!this.matchRunning() || this._spectators.size >= this.cfg.MAX_SPECTATORS) {
        this.event("spectator_refused", { client: String(client.id || ""), spectators: this._spectators.size });
        client.close();
        return;
      }
      this._spectators.set(client.sessionId, client);
      this.send(client, this.configurationJson());
      this.event("spectator_joined", { spectator: client.sessionId, clientId: String(client.id || ""), spectators: this._spectators.size });
    }

    // The seat of `sessionId` waits for its client to come back.
    isHeld(sessionId) {
      return Object.prototype.hasOwnProperty.call(this.reconnections, sessionId) && this.reservedSeats.has(sessionId);
    }

    onJoin(client, options) {
      this.guard("join", () => {
        if (isSpectatorJoin(options)) {
          this.addSpectator(client);
          return;
        }
        if (!this.seatsFree()) {
          this.event("join_refused", { client: String(client.id || "") });
          client.close();
          return;
        }
        const opts = isPlainObject(options) ? options : {};
        const player = new PlayerState();
        player.id = client.sessionId;
        player.name = cleanName(opts.name);
        player.clientId = String(client.id || "");
        player.avatar = cleanAvatar(opts.avatar);
        player.connected = true;
        this.resetPlayer(player);
        this.state.players[player.id] = player;
        this._meta[player.id] = this.newMeta(client);
        this.event("join", { player: player.id, clientId: player.clientId, name: player.name, avatar: player.avatar });
        if (this.isPrivate()) {
          // Its creator starts it (start_match), or the friends' wait runs out.
          if (this.friendsCreator === null) this.friendsCreator = player.id;
          this.sendFriends(client, player.id);
          return;
        }
        if (this.humanCount() === 1 && this._botFillTimer === null) {
          this._botFillTimer = this.later(this.cfg.BOT_FILL_MS, () => this.fillWithBots());
        }
        if (this.playerIds().length >= this.cfg.MAX_PLAYERS) this.startLoading();
      });
    }

    onLeave(client, consented) {
      this.guard("leave", () => {
        const id = client.sessionId;
        if (this._spectators.delete(id)) {
          this.event("spectator_left", { spectator: id, spectators: this._spectators.size });
          // Players gone from an ended match: a spectator still watching does not keep the room.
          if (this.phase === "ENDED" && this.playerClientCount() === 0 && this._held.size === 0) this.shutdown();
          return;
        }
        const player = this.state.players[id];
        if (!player) return;
        this.event("leave", { player: id, consented: Boolean(consented) });
        if (this.phase === "WAITING") {
          delete this.state.players[id];
          delete this._meta[id];
          if (this.isPrivate() && this.friendsCreator === id) this.passCreatorOn();
          if (this.humanCount() === 0) {
            this.cancelTimer(this._botFillTimer);
            this._botFillTimer = null;
          }
          return;
        }
        player.connected = false;
        this._meta[id].client = null;
        if (this.phase === "ENDED") {
          if (this._spectators.size > 0 && this.playerClientCount() === 0 && this._held.size === 0) this.shutdown();
          return;
        }
        const hold = !consented && this.cfg.RECONNECT_HOLD_MS > 0;
        if (hold) this.holdSeat(client, id);
        if (this.connectedHumanCount() === 0 && this._held.size === 0) {
          this.event("no_human_left", {});
          this.shutdown();
          return;
        }
        // From now on the bot brain plays this seat (until its client comes back).
        if (this.phase === "LOADING") this.checkAllReady();
        else this.bots.takeOver(id);
      });
    }

    // The creator left before the start: the friend who came first may start it now.
    passCreatorOn() {
      const next = this.playerIds().find((other) => !this.player(other).isBot);
      this.friendsCreator = next === undefined ? null : next;
      if (next === undefined) return;
      this.event("friends_creator", { player: next });
      this.sendFriends(this._meta[next].client, next);
    }

    // A connection lost without consent: the seat waits RECONNECT_HOLD_MS for the
    // client to rejoin with its session id (the framework's reconnection); the
    // server plays it meanwhile and afterwards, as for a player who left.
    holdSeat(client, id) {
      const seconds = this.cfg.RECONNECT_HOLD_MS / 1000;
      this._held.add(id);
      this.event("seat_held", { player: id, seconds });
      this.allowReconnection(client, seconds).then(
        (back) =>
          this.guard("reconnect", () => {
            this._held.delete(id);
            const player = this.state.players[id];
            if (!player) return;
            player.connected = true;
            this._meta[id].client = back;
            // What the full state the client gets now says of the seat.
            this.event("reconnected", { player: id, money: player.money, itemsHeld: rules.itemCount(player.items) });
          }),
        () =>
          this.guard("hold expired", () => {
            this._held.delete(id);
            if (!this.state.players[id] || this.isDisconnecting) return;
            // The framework disposes a room left with no client and no held seat (see onDispose).
            this.event("hold_expired", { player: id });
          }),
      );
    }

    onMessage(client, message) {
      this.guard("message", () => {
        const id = client.sessionId;
        if (this.isSpectator(client)) {
          this.logCommand(formatCommand(this.roomId, id, commandName(message), commandArgs(message), "refused: a spectator sends no command"));
          return;
        }
        if (!this.state.players[id]) {
          this.logCommand(formatCommand(this.roomId, id, commandName(message), commandArgs(message), "refused: unknown player"));
          return;
        }
        this.handleCommand(id, message);
      });
    }

    // The framework's own decoder prints a stack trace per undecodable frame;
    // here such a frame is refused in one line (see Gatekeeper).
    _onMessage(client, raw) {
      let message;
      if (this.gatekeeper) {
        message = this.gatekeeper.roomFrame(client, raw);
        if (message === undefined) return;
      } else {
        return super._onMessage(client, raw);
      }
      if (Array.isArray(message) && message[0] === Protocol.ROOM_DATA) {
        this.onMessage(client, message[2]);
      } else if (Array.isArray(message) && message[0] === Protocol.LEAVE_ROOM) {
        client.removeAllListeners("message");
        this._onLeave(client, WS_CLOSE_CONSENTED).then(() => client.terminate());
      } else {
        this.onMessage(client, message);
      }
    }

    broadcastPatch() {
      const result = super.broadcastPatch();
      this._patches++;
      if (this._afterPatch.length > 0) {
        const queued = this._afterPatch;
        this._afterPatch = [];
        for (const fn of queued) this.guard("after patch", fn);
      }
      return result;
    }

    // Marks a change of turnState or gameStatus: it must reach the clients.
    phaseChanged() {
      this._phaseShownAt = this._patches;
    }

    // Runs fn once the last phase change has gone out in a patch: at once if
    // it has, otherwise right after the next patch.
    afterPhaseSeen(fn) {
      if (this._patches > this._phaseShownAt) fn();
      else this._afterPatch.push(fn);
    }

    // Ends `phase` with fn once every client has been sent the phase; an end
    // that another path has taken meanwhile is dropped.
    endPhaseWhenSeen(phase, fn) {
      if (this.phase !== phase) return;
      const seq = this.phaseSeq;
      this.afterPhaseSeen(() => {
        if (this.phase === phase && this.phaseSeq === seq) fn();
      });
    }

    onDispose() {
      // The last hold ran out with no human connected: the framework disposes the room itself.
      if (this.phase !== "ENDED" && this.phase !== "WAITING" && this.connectedHumanCount() === 0) {
        this.event("no_human_left", {});
      }
      this._afterPatch = [];
      this.stopTimers();
      if (this.isPrivate()) {
        const code = this.friendsCode;
        settings.friendsCodes.release(code).catch((error) => this.event("friends_release_failed", { code, error: String(error) }));
      }
      this.event("disposed", {});
    }

    // The server is going down: a match still running tells its clients so.
    closeForShutdown() {
      // No phase may start on the way down.
      this._afterPatch = [];
      if (this.state.game.gameStatus !== "ENDED") {
        this.state.game.gameStatus = "DISCONNECTED";
        this.broadcastPatch();
      }
      this.stopTimers();
    }

    stopTimers() {
      this.phase = "ENDED";
      this.phaseSeq++;
      for (const handle of this._timers) clearTimeout(handle);
      this._timers.clear();
    }

    // ---- infrastructure -------------------------------------------------

    // Runs fn so that nothing escapes a network callback or timer.
    guard(where, fn) {
      try {
        fn();
      } catch (error) {
        this.event("internal_error", { where, error: String((error && error.stack) || error) });
      }
    }

    later(ms, fn) {
      const handle = setTimeout(() => {
        this._timers.delete(handle);
        this.guard("timer", fn);
      }, Math.max(0, ms));
      this._timers.add(handle);
      return handle;
    }

    cancelTimer(handle) {
      if (handle) {
        clearTimeout(handle);
        this._timers.delete(handle);
      }
    }

    event(name, details) {
      this.logLine(formatEvent(this.roomId, name, details));
    }

    newMeta(client) {
      return { client, chooseSeq: 0, sold: false, inAuction: false };
    }

    resetPlayer(player) {
      player.money = this.cfg.STARTING_MONEY;
      player.gas = this.cfg.STARTING_GAS;
      player.lockTokens = this.cfg.STARTING_LOCK_TOKENS;
    }

    playerIds() {
      return Object.keys(this.state.players);
    }

    player(id) {
      return this.state.players[id];
    }

    humanCount() {
      return this.playerIds().filter((id) => !this.player(id).isBot).length;
    }

    connectedHumanCount() {
      return this.playerIds().filter((id) => !this.player(id).isBot && this.player(id).connected).length;
    }

    // Bots and humans who left are played by the server.
    isServerDriven(id) {
      const player = this.player(id);
      return player.isBot || !player.connected;
    }

    isAuctionTurn() {
      return this.cfg.auctionTurns.includes(this.state.matchState.turnNumber);
    }

    setPhase(phase) {
      this.phase = phase;
      this.phaseSeq++;
      this.cancelTimer(this._phaseTimer);
      this._phaseTimer = null;
    }

    // ---- seats and start ------------------------------------------------

    // A room of bots only, started without any client (index.js --bot-match).
    startBotMatch() {
      this.event("bot_match", {});
      this.fillWithBots(true);
    }

    fillWithBots(withoutHumans = false) {
      this._botFillTimer = null;
      if (this.phase !== "WAITING" || (this.humanCount() === 0 && !withoutHumans)) return;
      const used = new Set(this.playerIds().map((id) => this.player(id).name));
      // A seat the matchmaker reserved for a human whose room socket is on its way stays theirs: filling
      // it would refuse their upgrade. The rest is filled once they joined or their reservation lapsed.
      const reserved = this.reservedSeats.size;
      while (this.playerIds().length < this.cfg.MAX_PLAYERS - reserved) {
        const bot = new PlayerState();
        this._botCounter++;
        bot.id = `bot-${this._botCounter}`;
        bot.clientId = bot.id;
        const free = BOT_NAMES.filter((name) => !used.has(name));
        bot.name = free.length > 0 ? this.rng.pick(free) : `Bot ${this._botCounter}`;
        used.add(bot.name);
        bot.avatar = this.rng.int(0, AVATAR_COUNT - 1);
        bot.isBot = true;
        bot.connected = true;
        bot.ready = true;
        this.resetPlayer(bot);
        this.state.players[bot.id] = bot;
        this._meta[bot.id] = this.newMeta(null);
        this.event("bot_joined", { player: bot.id, name: bot.name, avatar: bot.avatar });
      }
      if (this.playerIds().length < this.cfg.MAX_PLAYERS) {
        this._botFillTimer = this.later(RESERVED_SEAT_RECHECK_MS, () => this.fillWithBots(withoutHumans));
        return;
      }
      this.startLoading();
    }

    configurationJson() {
      const c = this.cfg;
      const configs = {};
      for (const key of [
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
      ]) {
        configs[key] = c[key];
      }
      // Not scaled by --speed (the bidders' screens keep their own pace): the client counts the action
      // phase's extension after the auction's close from it.
      configs.AUCTION_RESULTS_MS = AUCTION_RESULTS_MS;
      return JSON.stringify({
        configs,
        auctionTurns: c.auctionTurns,
        buyers: this.catalogue.buyers,
        items: this.catalogue.items,
        categories: this.catalogue.categories,
      });
    }

    startLoading() {
      if (this.phase !== "WAITING") return;
      this.cancelTimer(this._botFillTimer);
      this._botFillTimer = null;
      this.cancelTimer(this._friendsWaitTimer);
      this._friendsWaitTimer = null;
      this.lock();
      this.setPhase("LOADING");
      // On the wire: a patch with turnState "LOADING", then the configuration,
      // then gameStatus "LOADING" in the following patch.
      this.state.matchState.turnState = "LOADING";
      this.broadcastPatch();
      this.broadcast(this.configurationJson());
      this.state.game.gameStatus = "LOADING";
      this.phaseChanged();
      this.event("loading", { players: this.playerIds() });
      this._phaseTimer = this.later(this.cfg.READY_TIMEOUT, () => {
        this.event("ready_timeout", {});
        this.startPlaying();
      });
      this.checkAllReady();
    }

    checkAllReady() {
      if (this.phase !== "LOADING") return;
      const waiting = this.playerIds().filter((id) => !this.isServerDriven(id) && !this.player(id).ready);
      if (waiting.length === 0) this.startPlaying();
    }

    startPlaying() {
      this.endPhaseWhenSeen("LOADING", () => this.beginPlaying());
    }

    beginPlaying() {
      this.state.game.gameStatus = "PLAYING";
      this.event("playing", {});
      this.startTurn(1);
    }

    // ---- turns ----------------------------------------------------------

    startTurn(turnNumber) {
      const match = this.state.matchState;
      this.setPhase("DECISION");
      match.turnNumber = turnNumber;
      for (const key of Object.keys(match.lockStates)) delete match.lockStates[key];
      this._lockQueue = [];
      this._activeLock = null;
      this._auctionRun = null;
      for (const id of this.playerIds()) {
        const player = this.player(id);
        player.action = "";
        player.locked = false;
        player.actionEnded = false;
        Object.assign(this._meta[id], { chooseSeq: 0, sold: false, inAuction: false });
      }
      match.specialist = this.rng.pick(Object.keys(this.catalogue.categories));
      const buyers = this.rng.sample(Object.keys(this.catalogue.buyers), this.cfg.BUYER_AMOUNT);
      buyers.forEach((buyerId, slot) => {
        match.buyersState.buyers[String(slot)] = buyerId;
      });
      if (this.isAuctionTurn()) this.prepareAuction();
      match.turnState = "DECISION";
      this.phaseChanged();
      this.event("turn", { turn: turnNumber, turnState: "DECISION", specialist: match.specialist, buyers, auction: this.isAuctionTurn() });
      this._phaseTimer = this.later(this.cfg.DECISION_TIMEOUT, () => this.endDecision());
      this.bots.onDecision();
    }

    prepareAuction() {
      const auction = this.state.matchState.auction;
      const lot = this.rng.sample(Object.keys(this.catalogue.items), this.cfg.AUCTION_ITEM_AMOUNT);
      lot.forEach((itemId, position) => {
        auction.items[String(position)] = itemId;
      });
      auction.minimumBid = this.cfg.MINIMUM_BID;
      auction.duration = this.cfg.AUCTION_DURATION;
      auction.round = 0;
      // A primitive map entry cannot be deleted with this schema version: 0 reads as "no bid".
      for (const key of Object.keys(auction.publicBids)) auction.publicBids[key] = 0;
      auction.winner = "";
      auction.status = "OPEN";
    }

    allChose() {
      return this.playerIds().every((id) => this.player(id).action !== "");
    }

    endDecision() {
      this.endPhaseWhenSeen("DECISION", () => this.beginLock());
    }

    beginLock() {
      this.setPhase("LOCK");
      const groups = new Map();
      const chosen = this.playerIds()
        .filter((id) => this.player(id).action !== "")
        .sort((a, b) => this._meta[a].chooseSeq - this._meta[b].chooseSeq);
      for (const id of chosen) {
        const player = this.player(id);
        player.gas -= rules.travelCost(this.cfg.TRAVEL_COSTS, player.lastPlace, player.action);
        if (!groups.has(player.action)) groups.set(player.action, []);
        groups.get(player.action).push(id);
      }
      this.state.matchState.turnState = "LOCK";
      this.phaseChanged();
      this._lockQueue = [...groups.entries()].filter(([, ids]) => ids.length >= 2);
      this.event("turn", { turn: this.state.matchState.turnNumber, turnState: "LOCK", locks: this._lockQueue.length });
      this.nextLockState();
    }

    // Lock states run one after another: the next is added when the previous is done.
    nextLockState() {
      const next = this._lockQueue.shift();
      if (!next) {
        this._activeLock = null;
        this.startAction();
        return;
      }
      const [destination, ids] = next;
      const lockState = new LockState();
      ids.forEach((id, position) => {
        lockState.playerOrder[String(position)] = id;
      });
      lockState.lockingIndex = 0;
      lockState.lockedBy = "";
      const key = `${this.state.matchState.turnNumber}:${destination}`;
      this.state.matchState.lockStates[key] = lockState;
      this._activeLock = { key, destination, ids, state: lockState, timer: null };
      this.event("lock_state", { key, order: ids });
      this.promptLocker();
    }

    currentLocker() {
      const lock = this._activeLock;
      if (!lock || lock.state.lockingIndex > lock.ids.length - 2) return null;
      return lock.ids[lock.state.lockingIndex];
    }

    promptLocker() {
      const lock = this._activeLock;
      this.cancelTimer(lock.timer);
      const id = this.currentLocker();
      if (id === null) {
        this.finishLockState();
        return;
      }
      const player = this.player(id);
      const canLock = player.lockTokens >= this.cfg.LOCK_COST;
      if (!canLock && this.isServerDriven(id)) {
        this.advanceLock();
        return;
      }
      const index = lock.state.lockingIndex;
      lock.timer = this.later(this.cfg.LOCK_TIMEOUT, () => {
        if (this._activeLock === lock && lock.state.lockingIndex === index) {
          this.event("lock_timeout", { player: id });
          this.advanceLock();
        }
      });
      if (this.isServerDriven(id)) this.bots.onLockTurn(id);
    }

    advanceLock() {
      this._activeLock.state.lockingIndex += 1;
      this.promptLocker();
    }

    finishLockState() {
      const lock = this._activeLock;
      this.cancelTimer(lock.timer);
      // Past the last position: nobody decides in a finished lock state.
      lock.state.lockingIndex = lock.ids.length;
      this.event("lock_done", { key: lock.key, lockedBy: lock.state.lockedBy || "" });
      this.nextLockState();
    }

    startAction() {
      this.endPhaseWhenSeen("LOCK", () => this.beginAction());
    }

    beginAction() {
      this.setPhase("ACTION");
      const match = this.state.matchState;
      match.turnState = "ACTION";
      this.phaseChanged();
      this.event("turn", { turn: match.turnNumber, turnState: "ACTION" });
      const bidders = [];
      for (const id of this.playerIds()) {
        const player = this.player(id);
        if (player.action === "") {
          player.actionEnded = true;
          continue;
        }
        if (player.locked) continue;
        this.applyAction(id, bidders);
      }
      this.armActionTimeout(this.cfg.ACTION_TIMEOUT);
      if (bidders.length > 0) this.startAuction(bidders);
      this.bots.onAction();
      this.checkActionsEnded();
    }

    applyAction(id, bidders) {
      const player = this.player(id);
      switch (player.action) {
        case "DUMPSTER": {
          const itemId = this.rng.pick(Object.keys(this.catalogue.items));
          player.items[itemId] = (player.items[itemId] || 0) + 1;
          player.lastDumpsterItem = itemId;
          this.event("dumpster", { player: id, item: itemId });
          break;
        }
        case "GAS_STATION":
          player.gas = this.cfg.STARTING_GAS;
          player.lockTokens = Math.min(this.cfg.MAX_LOCK_TOKENS, player.lockTokens + 1);
          this.event("gas_station", { player: id, gas: player.gas, lockTokens: player.lockTokens });
          break;
        case "SPECIALIST": {
          const category = this.state.matchState.specialist;
          player.buffs[category] = (player.buffs[category] || 0) + 1;
          player.lastSpecialistBuff = category;
          this.event("specialist", { player: id, category, buffs: player.buffs[category] });
          break;
        }
        case "AUCTION":
          bidders.push(id);
          break;
        default:
          break;
      }
    }

    // The bidders' screens need AUCTION_RESULTS_MS after the close before
    // they end their action; the action timeout is pushed back if it is due
    // sooner.
    keepActionForResults() {
      if (this.phase !== "ACTION" || !this._phaseTimer) return;
      const wanted = Math.min(AUCTION_RESULTS_MS, this.cfg.ACTION_TIMEOUT);
      if (this._actionDeadline - Date.now() >= wanted) return;
      this.cancelTimer(this._phaseTimer);
      this.armActionTimeout(wanted);
    }

    armActionTimeout(ms) {
      this._actionDeadline = Date.now() + ms;
      this._phaseTimer = this.later(ms, () => {
        this.event("action_timeout", {});
        if (this._auctionRun && !this._auctionRun.done) {
          // Settled from the bids in hand; its close gives the bidders
          // their results time before the phase ends.
          this.resolveAuctionRound(true);
          if (this.phase === "ACTION" && this._actionDeadline > Date.now()) return;
        }
        this.endAction();
      });
    }

    checkActionsEnded() {
      if (this.phase !== "ACTION") return;
      if (this.playerIds().every((id) => this.player(id).actionEnded)) this.endAction();
    }

    endAction() {
      this.endPhaseWhenSeen("ACTION", () => this.finishAction());
    }

    finishAction() {
      if (this._auctionRun && !this._auctionRun.done) this.resolveAuctionRound(true);
      this.setPhase("TURN_END");
      for (const id of this.playerIds()) {
        const player = this.player(id);
        this.discardSurplus(id);
        if (player.action !== "") player.lastPlace = player.action;
      }
      const turn = this.state.matchState.turnNumber;
      if (turn >= this.cfg.FINAL_TURN) this.endMatch();
      else this.startTurn(turn + 1);
    }

    discardSurplus(id) {
      const player = this.player(id);
      const surplus = rules.itemCount(player.items) - this.cfg.ITEM_LIMIT;
      if (surplus <= 0) return;
      const dropped = rules.cheapestUnits(this.catalogue, player.items, surplus);
      for (const itemId of dropped) player.items[itemId] -= 1;
      this.event("auto_discard", { player: id, items: dropped });
    }

    endMatch() {
      this.setPhase("ENDED");
      let best = null;
      for (const id of this.playerIds()) {
        if (best === null || this.player(id).money > this.player(best).money) best = id;
      }
      this.state.game.winner = best === null ? "" : this.player(best).clientId;
      this.state.game.gameStatus = "ENDED";
      this.phaseChanged();
      const money = {};
      const itemsHeld = {};
      for (const id of this.playerIds()) {
        money[id] = this.player(id).money;
        itemsHeld[id] = rules.itemCount(this.player(id).items);
      }
      this.event("ended", { winner: this.state.game.winner, player: best, money, itemsHeld });
      // The clients show the ranking and the winner's screen, then leave on a
      // touch; the room closes once the last has left (the framework disposes
      // an empty room), or at the cap for clients that never leave.
      this.afterPhaseSeen(() => {
        if (this.playerClientCount() === 0 && this._held.size === 0) this.shutdown();
      });
      this.later(this.cfg.END_LINGER_MS, () => {
        // A held seat with nobody else left: its client may still come back for the result; the hold
        // ends the room when it runs out.
        if (this.playerClientCount() === 0 && this._held.size > 0) return;
        this.event("end_linger_cap", { clients: this.clients.length });
        this.shutdown();
      });
    }

    shutdown() {
      if (this.phase !== "ENDED") this.setPhase("ENDED");
      this.disconnect().catch(() => {});
    }

    // ---- auction --------------------------------------------------------

    startAuction(bidders) {
      const auction = this.state.matchState.auction;
      auction.status = "BIDDING";
      this._auctionRun = { bidders, answers: new Map(), done: false };
      for (const id of bidders) this._meta[id].inAuction = true;
      this.event("auction_open", { bidders, lot: Object.keys(auction.items).map((k) => auction.items[k]) });
      this.startAuctionRound();
    }

    startAuctionRound() {
      const run = this._auctionRun;
      run.answers = new Map();
      const seq = this.phaseSeq;
      const round = this.state.matchState.auction.round;
      this.cancelTimer(this._auctionTimer);
      this._auctionTimer = this.later(this.state.matchState.auction.duration, () => {
        if (this.phaseSeq === seq && this._auctionRun === run && !run.done && this.state.matchState.auction.round === round) {
          this.resolveAuctionRound(false);
        }
      });
      this.bots.onAuctionRound(run.bidders);
    }

    answerAuction(id, bid) {
      const run = this._auctionRun;
      run.answers.set(id, bid);
      return () => {
        if (!run.done && run.bidders.every((bidder) => run.answers.has(bidder))) this.resolveAuctionRound(false);
      };
    }

    // Ends the round. `final` (the action phase is over) settles a tie at
    // random among the tied bidders instead of starting another round.
    resolveAuctionRound(final) {
      const run = this._auctionRun;
      const auction = this.state.matchState.auction;
      this.cancelTimer(this._auctionTimer);
      const bids = [];
      for (const id of run.bidders) {
        const bid = run.answers.get(id);
        if (typeof bid === "number") bids.push({ id, bid });
      }
      for (const key of Object.keys(auction.publicBids)) {
        if (!bids.some((entry) => entry.id === key)) auction.publicBids[key] = 0;
      }
      for (const { id, bid } of bids) auction.publicBids[id] = bid;
      if (bids.length === 0) {
        this.closeAuction("NONE", 0);
        return;
      }
      const top = Math.max(...bids.map((entry) => entry.bid));
      const tied = bids.filter((entry) => entry.bid === top).map((entry) => entry.id);
      if (tied.length === 1 || final) {
        this.closeAuction(tied.length === 1 ? tied[0] : this.rng.pick(tied), top);
        return;
      }
      for (const id of run.bidders) if (!tied.includes(id)) this._meta[id].inAuction = false;
      run.bidders = tied;
      auction.minimumBid = top + 100;
      auction.duration = this.cfg.AUCTION_DURATION_ADDITIONAL;
      auction.round += 1;
      this.event("auction_tie", { round: auction.round, tied, minimumBid: auction.minimumBid });
      this.startAuctionRound();
    }

    closeAuction(winner, price) {
      const run = this._auctionRun;
      const auction = this.state.matchState.auction;
      run.done = true;
      for (const id of Object.keys(this._meta)) this._meta[id].inAuction = false;
      if (winner !== "NONE") {
        const player = this.player(winner);
        player.money -= price;
        for (const key of Object.keys(auction.items)) {
          const itemId = auction.items[key];
          player.items[itemId] = (player.items[itemId] || 0) + 1;
        }
      }
      auction.winner = winner;
      auction.status = "CLOSED";
      this.event("auction_winner", { winner, price });
      this.keepActionForResults();
      this.bots.onAuctionClosed();
    }

    // ---- commands -------------------------------------------------------

    // Checks and applies one command of player `id`. Never throws: a refused
    // command is logged with its reason and changes nothing.
    handleCommand(id, message) {
      const name = commandName(message);
      const args = commandArgs(message);
      let then;
      try {
        then = this.applyCommand(id, message);
      } catch (error) {
        if (!(error instanceof Refusal)) throw error;
        this.logCommand(formatCommand(this.roomId, id, name, args, `refused: ${error.message}`));
        return;
      }
      this.logCommand(formatCommand(this.roomId, id, name, args, "accepted"));
      // What the command sets off (a phase change, a resolved round) comes after its log line.
      if (typeof then === "function") then();
    }

    // Refuses by throwing a Refusal before changing anything; may return a
    // follow-up to run once the command is logged.
    applyCommand(id, message) {
      if (!isPlainObject(message)) refuse("payload is not a map");
      const command = own(message, "command");
      if (typeof command !== "string") refuse("command is not a text");
      if (has(message, "commandIndex") && !Number.isInteger(message.commandIndex)) refuse("commandIndex is not an integer");
      const player = this.player(id);
      const args = own(message, "args");
      if (rules.DESTINATIONS.includes(command)) return this.cmdDestination(id, player, command);
      switch (command) {
        case "ready":
          return this.cmdReady(id, player);
        case "lock":
          return this.cmdLock(id, player, true);
        case "no_lock":
          return this.cmdLock(id, player, false);
        case "bid":
          return this.cmdBid(id, player, args);
        case "pass_auction":
          return this.cmdPass(id);
        case "discard_items":
          return this.cmdDiscard(id, player, args);
        case "sell_items":
          return this.cmdSell(id, player, args);
        case "end_action":
          return this.cmdEndAction(id, player);
        case "start_match":
          return this.cmdStartMatch(id);
        default:
          return refuse("unknown command");
      }
    }

    // A private match's creator starts it: bots take the seats no friend holds.
    cmdStartMatch(id) {
      if (!this.isPrivate()) refuse("not a private match");
      if (this.phase !== "WAITING") refuse("match already started");
      if (id !== this.friendsCreator) refuse("only the match's creator starts it");
      return () => this.fillWithBots();
    }

    cmdReady(id, player) {
      if (this.phase !== "LOADING") refuse("not loading");
      if (player.ready) refuse("already ready");
      player.ready = true;
      return () => this.checkAllReady();
    }

    cmdDestination(id, player, destination) {
      if (this.phase !== "DECISION") refuse("not in the decision phase");
      if (destination === "AUCTION") {
        if (!this.isAuctionTurn()) refuse("no auction this turn");
        if (player.money <= 0) refuse("no money");
      }
      const cost = rules.travelCost(this.cfg.TRAVEL_COSTS, player.lastPlace, destination);
      if (player.gas < cost) refuse(`not enough gas (${player.gas} < ${cost})`);
      if (player.action !== destination) {
        player.action = destination;
        this._meta[id].chooseSeq = ++this._chooseSeq;
      }
      return () => {
        if (this.allChose()) this.endDecision();
      };
    }

    cmdLock(id, player, locking) {
      if (this.phase !== "LOCK") refuse("not in the lock phase");
      if (this.currentLocker() !== id) refuse("not this player's lock decision");
      const lock = this._activeLock;
      if (!locking) return () => this.advanceLock();
      if (player.lockTokens < this.cfg.LOCK_COST) refuse("no lock token");
      player.lockTokens -= this.cfg.LOCK_COST;
      const locked = lock.ids.slice(lock.state.lockingIndex + 1);
      for (const other of locked) this.player(other).locked = true;
      lock.state.lockedBy = id;
      return () => {
        this.event("locked", { by: id, players: locked });
        this.finishLockState();
      };
    }

    biddingCheck(id) {
      if (this.phase !== "ACTION") refuse("not in the action phase");
      const run = this._auctionRun;
      if (!run || run.done) refuse("no auction running");
      if (!run.bidders.includes(id)) refuse("not a bidder");
      if (run.answers.has(id)) refuse("already answered this round");
    }

    cmdBid(id, player, args) {
      this.biddingCheck(id);
      if (!isPlainObject(args)) refuse("args is not a map");
      const value = own(args, "value");
      if (!Number.isInteger(value)) refuse("value is not an integer");
      const auction = this.state.matchState.auction;
      if (value < auction.minimumBid) refuse(`bid below the minimum ${auction.minimumBid}`);
      if (value > player.money) refuse("bid above the player's money");
      return this.answerAuction(id, value);
    }

    cmdPass(id) {
      this.biddingCheck(id);
      return this.answerAuction(id, null);
    }

    cmdDiscard(id, player, args) {
      if (this.phase !== "ACTION") refuse("not in the action phase");
      if (player.actionEnded) refuse("action already ended");
      const items = own(args, "items");
      if (!Array.isArray(items)) refuse("items is not a list");
      const surplus = rules.itemCount(player.items) - this.cfg.ITEM_LIMIT;
      if (surplus <= 0) refuse("not over the item limit");
      if (items.length !== surplus) refuse(`must discard exactly ${surplus} items`);
      const remaining = {};
      for (const itemId of items) {
        if (typeof itemId !== "string" || !has(player.items, itemId)) refuse("item not owned");
        if (remaining[itemId] === undefined) remaining[itemId] = player.items[itemId];
        if (remaining[itemId] <= 0) refuse("item not owned");
        remaining[itemId]--;
      }
      for (const itemId of items) player.items[itemId] -= 1;
    }

    cmdSell(id, player, args) {
      if (this.phase !== "ACTION") refuse("not in the action phase");
      if (player.action !== "BUYER") refuse("action is not BUYER");
      if (player.locked) refuse("player is locked");
      if (player.actionEnded) refuse("action already ended");
      if (this._meta[id].sold) refuse("already sold this turn");
      const buyerId = own(args, "buyerId");
      const items = own(args, "items");
      if (typeof buyerId !== "string" || !Array.isArray(items)) refuse("args must hold buyerId and items");
      const offered = this.state.matchState.buyersState.buyers;
      if (!Object.keys(offered).some((slot) => offered[slot] === buyerId)) refuse("buyer not offered this turn");
      const buyer = this.catalogue.buyers[buyerId];
      if (items.some((itemId) => typeof itemId !== "string")) refuse("items must be texts");
      const problem = rules.checkSale(this.catalogue, buyer, items, player.items);
      if (problem) refuse(problem);
      const price = rules.salePrice(this.catalogue, buyer, items, player.buffs);
      return () => {
        for (const itemId of items) player.items[itemId] -= 1;
        player.money += price;
        this._meta[id].sold = true;
        this.event("sale", { player: id, buyer: buyerId, items, price });
      };
    }

    cmdEndAction(id, player) {
      if (this.phase !== "ACTION") refuse("not in the action phase");
      if (player.actionEnded) refuse("action already ended");
      if (this._meta[id].inAuction) refuse("still bidding");
      return () => {
        this.discardSurplus(id);
        player.actionEnded = true;
        this.checkActionsEnded();
      };
    }
  };
}

function commandName(message) {
  return isPlainObject(message) && typeof message.command === "string" ? message.command : null;
}

function commandArgs(message) {
  return isPlainObject(message) ? message.args : message;
}

module.exports = { createRoomClass };
