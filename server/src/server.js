// Starts a Colyseus server with the "bidpvp" room on a host and port, with the
// rules of config.js merged with overrides and every duration divided by speed.
"use strict";

const fs = require("fs");
const http = require("http");
const { Server, RedisPresence } = require("colyseus");
const { discovery } = require("./discovery");
const { Gatekeeper, MAX_FRAME_BYTES } = require("./Gatekeeper");
const defaults = require("../config");
const catalogue = require("../catalogue.json");
const { createRoomClass } = require("./BidRoom");
const { createCollector } = require("./collector");
const { createSurvey } = require("./survey");
const { createMatchesRoute } = require("./spectating");
const { FriendsCodes } = require("./FriendsCodes");

const SCALED_KEYS = [
  "BOT_FILL_MS",
  "FRIENDS_WAIT_MS",
  "READY_TIMEOUT",
  "LOCK_TIMEOUT",
  "DECISION_TIMEOUT",
  "ACTION_TIMEOUT",
  "AUCTION_DURATION",
  "AUCTION_DURATION_ADDITIONAL",
  "END_LINGER_MS",
  "RECONNECT_HOLD_MS",
  "BOT_MIN_DELAY_MS",
  "BOT_MAX_DELAY_MS",
  "BOT_ACTION_MIN_DELAY_MS",
  "BOT_ACTION_MAX_DELAY_MS",
];
const INT32_MAX = 2147483647;

// The shortest each wait may get under --speed: the client's own waits are
// fixed (it sends "ready" 1 s after loading, ignores presses during the 3.4 s
// turn change, opens its action popup 1 s into the action, ends a locked
// action 4 s later, shows the auction bids 2 s before a tie round), so a
// faster server would refuse commands the client rightly sent. A value below
// its floor in the configuration itself is kept: that is a deliberate choice.
const SPEED_FLOORS = {
  READY_TIMEOUT: 5000,
  DECISION_TIMEOUT: 5000,
  LOCK_TIMEOUT: 3000,
  ACTION_TIMEOUT: 8000,
  AUCTION_DURATION: 4000,
  AUCTION_DURATION_ADDITIONAL: 4000,
  END_LINGER_MS: 10000,
  // A client notices a dead connection within its idle timeout and tries again
  // with growing pauses: a shorter hold would refuse it before its second try.
  RECONNECT_HOLD_MS: 15000,
};

function isCount(value) {
  return Number.isInteger(value) && value >= 0 && value <= INT32_MAX;
}

// Merges overrides over the defaults and checks every value; throws an Error
// naming the first bad key.
function buildConfig(overrides = {}, speed = 1) {
  if (typeof overrides !== "object" || overrides === null || Array.isArray(overrides)) {
    throw new Error("config overrides must be a JSON object");
  }
  if (!(typeof speed === "number" && Number.isFinite(speed) && speed > 0)) throw new Error("speed must be a positive number");
  const config = JSON.parse(JSON.stringify(defaults));
  for (const key of Object.keys(overrides)) {
    if (!Object.prototype.hasOwnProperty.call(defaults, key)) throw new Error(`unknown config key ${key}`);
    const value = overrides[key];
    if (key === "auctionTurns") {
      if (!Array.isArray(value) || !value.every((turn) => Number.isInteger(turn) && turn >= 1 && turn <= 127)) {
        throw new Error("auctionTurns must be a list of turn numbers 1..127");
      }
      config.auctionTurns = value.slice();
    } else if (key === "TRAVEL_COSTS") {
      if (typeof value !== "object" || value === null) throw new Error("TRAVEL_COSTS must be an object");
      for (const destination of Object.keys(value)) {
        const cost = value[destination];
        if (!config.TRAVEL_COSTS[destination] || !cost || !isCount(cost.go) || !isCount(cost.stay)) {
          throw new Error(`TRAVEL_COSTS.${destination} must be { go, stay } gas amounts`);
        }
        config.TRAVEL_COSTS[destination] = { go: cost.go, stay: cost.stay };
      }
    } else {
      if (!isCount(value)) throw new Error(`${key} must be a whole number from 0`);
      config[key] = value;
    }
  }
  if (config.MAX_PLAYERS < 1 || config.MAX_PLAYERS > 16) throw new Error("MAX_PLAYERS must be 1..16");
  if (config.MAX_SPECTATORS > 64) throw new Error("MAX_SPECTATORS must be 0..64");
  if (config.FINAL_TURN < 1 || config.FINAL_TURN > 127) throw new Error("FINAL_TURN must be 1..127");
  if (config.STARTING_GAS > 127 || config.MAX_LOCK_TOKENS > 127 || config.ITEM_LIMIT > 100) {
    throw new Error("STARTING_GAS, MAX_LOCK_TOKENS must fit in 127 and ITEM_LIMIT in 100");
  }
  if (config.STARTING_LOCK_TOKENS > config.MAX_LOCK_TOKENS) throw new Error("STARTING_LOCK_TOKENS above MAX_LOCK_TOKENS");
  if (config.BUYER_AMOUNT < 1 || config.AUCTION_ITEM_AMOUNT < 1) throw new Error("BUYER_AMOUNT and AUCTION_ITEM_AMOUNT must be at least 1");
  if (config.BOT_MIN_DELAY_MS > config.BOT_MAX_DELAY_MS) throw new Error("BOT_MIN_DELAY_MS above BOT_MAX_DELAY_MS");
  if (config.BOT_ACTION_MIN_DELAY_MS > config.BOT_ACTION_MAX_DELAY_MS) {
    throw new Error("BOT_ACTION_MIN_DELAY_MS above BOT_ACTION_MAX_DELAY_MS");
  }
  for (const key of SCALED_KEYS) {
    const given = config[key];
    let value = given / speed;
    value = value === 0 ? 0 : Math.max(1, Math.round(value));
    const floor = SPEED_FLOORS[key];
    if (floor !== undefined && value < floor) value = Math.min(given, floor);
    config[key] = value;
  }
  return config;
}

// Opens the command log: one line per command, refused frame and join
// request (the "cmd", "frame" and "join" lines of the server log). Written
// synchronously so that a reader never sees half a line.
function openCommandLog(file) {
  if (!file) return null;
  const fd = fs.openSync(file, "w");
  return {
    write(line) {
      fs.writeSync(fd, `${line}\n`);
    },
    close() {
      fs.closeSync(fd);
    },
  };
}

// "redis://HOST:PORT" for the framework's Redis presence, or undefined for
// its in-process one.
function createPresence(url, log) {
  if (!url) return undefined;
  const match = /^redis:\/\/([^:/\s]+):(\d{1,5})\/?$/.exec(String(url));
  if (!match) throw new Error(`--presence must be redis://HOST:PORT, got ${url}`);
  const presence = new RedisPresence({ host: match[1], port: Number(match[2]) });
  // The client reconnects by itself; an unheard error event would end the process.
  for (const connection of [presence.pub, presence.sub]) {
    let last = "";
    connection.on("error", (error) => {
      const text = String((error && error.message) || error);
      if (text !== last) log(`presence error ${JSON.stringify(text)}`);
      last = text;
    });
  }
  return presence;
}

// Resolves once both Redis connections are up; rejects after `ms` (the
// client would otherwise queue every command while it retries forever).
function presenceReady(presence, ms) {
  return Promise.race([
    Promise.all([presence.pub, presence.sub].map((connection) => (connection.ready ? null : new Promise((resolve) => connection.once("ready", resolve))))),
    new Promise((resolve, reject) => setTimeout(() => reject(new Error(`no answer in ${ms} ms`)), ms).unref()),
  ]);
}

function closePresence(presence) {
  if (!(presence instanceof RedisPresence)) return Promise.resolve();
  return Promise.all(
    [presence.pub, presence.sub].map(
      (connection) =>
        new Promise((resolve) => {
          const done = setTimeout(() => {
            connection.end(false);
            resolve();
          }, 500);
          connection.quit(() => {
            clearTimeout(done);
            resolve();
          });
        }),
    ),
  );
}

// options: { host, port (0 for any free port), config (overrides), speed, seed,
// log (line => void), commandLog (file path), presence ("redis://HOST:PORT"),
// analyticsFile (JSONL path for the collector), surveyFile (JSONL path for the survey's answers) }.
// Resolves to { host, port, seed, config, processId, httpServer, addHttpRoute(),
// close(), runBotMatch(), collector }.
async function startServer(options = {}) {
  const host = options.host || "127.0.0.1";
  const config = buildConfig(options.config || {}, options.speed || 1);
  const seed = Number.isInteger(options.seed) ? options.seed : Math.floor(Math.random() * 2 ** 31);
  const log = options.log || ((line) => console.log(line));
  const presence = createPresence(options.presence, log);
  if (presence) {
    try {
      await presenceReady(presence, 5000);
    } catch (error) {
      await closePresence(presence);
      throw new Error(`cannot reach the presence at ${options.presence}: ${error.message}`);
    }
  }
  const commandLog = openCommandLog(options.commandLog);
  // The file first: whoever sees the line in the server log finds it there too.
  const logCommand = (line) => {
    if (commandLog) commandLog.write(line);
    log(line);
  };
  const rooms = new Set();
  const everyRoom = [];
  let gatekeeper = null;
  let friendsCodes = null;
  const RoomClass = createRoomClass({
    config,
    catalogue,
    seed,
    log,
    logCommand,
    get gatekeeper() {
      return gatekeeper;
    },
    get friendsCodes() {
      return friendsCodes;
    },
  });
  class TrackedRoom extends RoomClass {
    onInit(opts) {
      rooms.add(this);
      everyRoom.push(this);
      return super.onInit(opts);
    }
    onDispose() {
      rooms.delete(this);
      super.onDispose();
    }
  }

  // Plain HTTP requests go through the routes in order (a route returns true
  // when it has answered); the WebSocket upgrades belong to the game server.
  const routes = [];
  const httpServer = http.createServer((req, res) => {
    for (const route of routes) {
      try {
        if (route(req, res)) return;
      } catch (error) {
        log(`http error ${JSON.stringify(String((error && error.message) || error))}`);
        if (!res.headersSent) res.writeHead(500);
        res.end();
        return;
      }
    }
    res.writeHead(404);
    res.end();
  });
  const addHttpRoute = (route) => routes.push(route);
  const collector = createCollector({ file: options.analyticsFile, log });
  addHttpRoute((req, res) => collector.handle(req, res));
  const survey = createSurvey({ file: options.surveyFile, log });
  addHttpRoute((req, res) => survey.handle(req, res));
  const serverOptions = {
    server: httpServer,
    gracefullyShutdown: false,
    maxPayload: MAX_FRAME_BYTES,
    // Runs before the framework's own check, which waits seconds on a room it
    // does not hold and then prints a stack trace.
    verifyClient: (info, next) => gatekeeper.verifyUpgrade(info, next),
  };
  if (presence) serverOptions.presence = presence;
  const gameServer = new Server(serverOptions);
  gatekeeper = new Gatekeeper(gameServer, logCommand);
  gatekeeper.install();
  friendsCodes = new FriendsCodes(gameServer.presence);
  gatekeeper.friends = friendsCodes;
  await gameServer.register("bidpvp", TrackedRoom);
  addHttpRoute(createMatchesRoute(gameServer.matchMaker, "bidpvp", log));
  await new Promise((resolve, reject) => {
    httpServer.once("error", reject);
    httpServer.listen(options.port === undefined ? 2567 : options.port, host, () => {
      httpServer.off("error", reject);
      resolve();
    });
  });
  const port = httpServer.address().port;
  // The proxy finds this process (and routes its rooms' sockets here) by it.
  if (presence) discovery.register(gameServer, httpServer);
  log(`server listening ${host}:${port} seed ${seed}`);
  if (presence) log(`server process ${gameServer.processId} presence ${options.presence}`);

  async function close() {
    if (presence) discovery.unregister(gameServer, httpServer);
    // Room.disconnect() of this Colyseus version may never settle once the room
    // is already disposing, so the wait is bounded; the room's timers stop anyway.
    await Promise.all(
      [...rooms].map((room) => {
        room.closeForShutdown();
        return Promise.race([room.disconnect().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 300))]);
      }),
    );
    clearInterval(gameServer.pingInterval);
    // The framework's seat and presence expiry timers would keep the process
    // alive for seconds after a close.
    for (const room of everyRoom) {
      clearTimeout(room._autoDisposeTimeout);
      for (const handle of Object.values(room.reservedSeatTimeouts || {})) clearTimeout(handle);
    }
    const presenceTimers = gameServer.presence.timeouts || {};
    for (const key of Object.keys(presenceTimers)) clearTimeout(presenceTimers[key]);
    for (const socket of gameServer.server.clients) socket.terminate();
    await new Promise((resolve) => gameServer.server.close(() => resolve()));
    await new Promise((resolve) => httpServer.close(() => resolve()));
    await collector.close();
    await survey.close();
    await closePresence(presence);
    if (commandLog) commandLog.close();
  }

  // Plays one match of bots only; resolves with the final game status and
  // winner once the room has closed.
  async function runBotMatch() {
    const roomId = await gameServer.matchMaker.create("bidpvp", {});
    const room = gameServer.matchMaker.getRoomById(roomId);
    const finished = new Promise((resolve) => {
      room.once("dispose", () => resolve({ roomId, gameStatus: room.state.game.gameStatus, winner: room.state.game.winner }));
    });
    room.startBotMatch();
    return finished;
  }

  return { host, port, seed, config, processId: gameServer.processId, httpServer, addHttpRoute, close, rooms, runBotMatch, collector };
}

module.exports = { startServer, buildConfig };
