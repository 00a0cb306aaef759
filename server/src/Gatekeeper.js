// Hostile-input guard for the WebSocket side of the server: frames past the
// size cap never get buffered, a frame that is not a protocol message is
// refused in one log line (a socket that keeps sending them is closed), the
// matchmaking socket's requests are checked before the framework sees them,
// and join requests are rate-limited per connection.
"use strict";

const { isValidId } = require("colyseus");
const { Protocol, send } = require("colyseus/lib/Protocol");
const { MatchMakeError } = require("colyseus/lib/Errors");
const { retry } = require("colyseus/lib/Utils");
const notepack = require("notepack.io");
const { formatFrame, formatLobbyJoin } = require("./logFormat");
const { liveListName, listRunningMatches } = require("./spectating");

// Far above any real command (they are well under 1 KiB): ws refuses a
// larger frame from its header, before reading the payload.
const MAX_FRAME_BYTES = 64 * 1024;
// Refused frames a socket may send before it is closed.
const BAD_FRAME_BUDGET = 8;
// Join requests per matchmaking connection: a burst, then one per interval.
const JOIN_BURST = 4;
const JOIN_INTERVAL_MS = 2000;
const ROOM_NAME_MAX = 64;
// Close code for a socket closed for its input (policy violation).
const WS_CLOSE_POLICY = 1008;

function isPlainObject(value) {
  return typeof value === "object" && value !== null && !Array.isArray(value) && !Buffer.isBuffer(value);
}

function frameBytes(raw) {
  if (Buffer.isBuffer(raw)) return raw.length;
  if (Array.isArray(raw)) return raw.reduce((total, part) => total + part.length, 0);
  if (raw instanceof ArrayBuffer) return raw.byteLength;
  return Buffer.byteLength(String(raw));
}

// Decodes one frame; returns undefined when it is not msgpack.
function decodeFrame(raw) {
  try {
    const buffer = Buffer.isBuffer(raw) ? raw : Array.isArray(raw) ? Buffer.concat(raw) : Buffer.from(raw);
    return notepack.decode(buffer);
  } catch (error) {
    return undefined;
  }
}

class Gatekeeper {
  // logCommand(line) writes one command-log line (also to the server log).
  constructor(gameServer, logCommand) {
    this.gameServer = gameServer;
    this.logCommand = logCommand;
    this.friends = null; // FriendsCodes: routes the join requests of private matches
  }

  install() {
    const gameServer = this.gameServer;
    // Replaces the framework's per-socket error listener (it prints a stack
    // trace per error) and its matchmaking handler.
    gameServer.server.on("connection", (socket, req) => {
      socket.badFrames = 0;
      socket.joinTokens = JOIN_BURST;
      socket.joinStamp = Date.now();
      socket.roomIdOfSocket = req && req.roomId ? String(req.roomId) : null;
      socket.removeAllListeners("error");
      socket.on("error", (error) => {
        this.refuseFrame(socket, (error && error.message) || "socket error", false);
      });
    });
    gameServer.onMessageMatchMaking = (client, raw) => this.onLobbyMessage(client, raw);
  }

  // A room socket (/<processId>/<roomId>) is only for a room this process
  // holds: the proxy routes it here by its process id, and the framework
  // cannot seat it anywhere else.
  verifyUpgrade(info, next) {
    let pathname = "/";
    let query = "";
    try {
      const url = new URL(info.req.url, "http://localhost");
      pathname = url.pathname;
      query = url.searchParams.get("colyseusid") || "";
    } catch (error) {
      pathname = "";
    }
    const room = /^\/[a-zA-Z0-9_-]+\/([a-zA-Z0-9_-]+)$/.exec(pathname);
    if (pathname === "/" || (room && this.gameServer.matchMaker.localRooms[room[1]])) {
      next(true);
      return;
    }
    this.logCommand(formatFrame(null, query || "-", room ? `no room ${room[1]} on this process` : "not a game server path"));
    next(false, 404, "no such room");
  }

  // Logs one refused frame; past the budget (or when `close` is set) the
  // socket is closed.
  refuseFrame(socket, reason, close) {
    socket.badFrames = (socket.badFrames || 0) + 1;
    if (socket.badFrames > BAD_FRAME_BUDGET + 1) return; // already closed; stay quiet
    const over = socket.badFrames > BAD_FRAME_BUDGET;
    const where = socket.roomIdOfSocket;
    const who = where ? socket.sessionId || socket.id : socket.id;
    this.logCommand(formatFrame(where, who, over ? `${reason}; closing the socket after ${BAD_FRAME_BUDGET} refused frames` : reason));
    if (over || close) {
      try {
        socket.close(WS_CLOSE_POLICY);
      } catch (error) {
        socket.terminate();
      }
    }
  }

  // A room socket's frame: returns the decoded protocol message, or
  // undefined after refusing it.
  roomFrame(socket, raw) {
    const message = decodeFrame(raw);
    if (message === undefined) {
      this.refuseFrame(socket, `not msgpack (${frameBytes(raw)} bytes)`, false);
      return undefined;
    }
    return message;
  }

  takeJoinToken(socket) {
    const now = Date.now();
    const earned = Math.floor((now - socket.joinStamp) / JOIN_INTERVAL_MS);
    if (earned > 0) {
      socket.joinTokens = Math.min(JOIN_BURST, socket.joinTokens + earned);
      socket.joinStamp += earned * JOIN_INTERVAL_MS;
    }
    if (socket.joinTokens <= 0) return false;
    socket.joinTokens--;
    return true;
  }

  onLobbyMessage(client, raw) {
    const message = decodeFrame(raw);
    if (message === undefined) {
      this.refuseFrame(client, `not msgpack (${frameBytes(raw)} bytes)`, false);
      return;
    }
    if (!Array.isArray(message) || typeof message[0] !== "number") {
      this.refuseFrame(client, "not a protocol message", false);
      return;
    }
    if (message[0] === Protocol.JOIN_REQUEST) this.onJoinRequest(client, message[1], message[2]);
    else if (message[0] === Protocol.ROOM_LIST) this.onRoomList(client, message[1], message[2]);
    else this.refuseFrame(client, `unexpected message type ${message[0]} on the matchmaking socket`, false);
  }

  onJoinRequest(client, roomName, options) {
    const matchMaker = this.gameServer.matchMaker;
    const refuse = (reason) => {
      this.logCommand(formatLobbyJoin(client.id, roomName, `refused: ${reason}`));
      send[Protocol.JOIN_ERROR](client, reason);
    };
    if (typeof roomName !== "string" || roomName.length === 0 || roomName.length > ROOM_NAME_MAX) {
      refuse("room name is not a text");
      return;
    }
    if (options !== undefined && options !== null && !isPlainObject(options)) {
      refuse("join options are not a map");
      return;
    }
    const requestId = isPlainObject(options) && Object.prototype.hasOwnProperty.call(options, "requestId") ? options.requestId : 0;
    if (!Number.isInteger(requestId) || requestId < 0 || requestId > 255) {
      refuse("requestId is not a number 0..255");
      return;
    }
    if (!this.takeJoinToken(client)) {
      refuse("too many join requests");
      return;
    }
    const joinOptions = isPlainObject(options) ? options : {};
    joinOptions.clientId = client.id;
    if (!matchMaker.hasHandler(roomName) && !isValidId(roomName)) {
      refuse(`no available handler for "${roomName}"`);
      return;
    }
    // A private match by code goes to its room's id (FriendsCodes.route); a seat taken back (the
    // session id) is found by the framework, whatever else the options say.
    const own = (key) => Object.prototype.hasOwnProperty.call(joinOptions, key);
    const target =
      this.friends && own("friends") && !own("sessionId") && matchMaker.hasHandler(roomName)
        ? this.friends.route(matchMaker, roomName, joinOptions)
        : Promise.resolve(roomName);
    // A room may be disposed during matchmaking: the framework retries.
    target
      .then((roomToJoin) => retry(() => matchMaker.onJoinRoomRequest(client, roomToJoin, joinOptions), 3, 0, [MatchMakeError]))
      .then((response) => {
        this.logCommand(formatLobbyJoin(client.id, roomName, "accepted"));
        send[Protocol.JOIN_REQUEST](client, requestId, response.roomId, response.processId);
      })
      .catch((error) => refuse(String((error && error.message) || "join failed").split("\n")[0]));
  }

  onRoomList(client, requestId, roomName) {
    if (typeof roomName !== "string" || roomName.length > ROOM_NAME_MAX) {
      this.refuseFrame(client, "room list request without a room name", false);
      return;
    }
    const live = liveListName(roomName);
    const listing = live === null ? this.gameServer.matchMaker.getAvailableRooms(roomName) : listRunningMatches(this.gameServer.matchMaker, live);
    listing
      .then((rooms) => send[Protocol.ROOM_LIST](client, requestId, rooms))
      .catch((error) => this.refuseFrame(client, `room list failed: ${String((error && error.message) || error).split("\n")[0]}`, false));
  }
}

module.exports = { Gatekeeper, MAX_FRAME_BYTES, BAD_FRAME_BUDGET, JOIN_BURST, JOIN_INTERVAL_MS };
