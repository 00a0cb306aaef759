// Test harness: a real server on a free loopback port and real colyseus.js
// clients. Waits poll the synchronized state with a generous hang guard.
"use strict";

const assert = require("node:assert/strict");
const http = require("node:http");
const Colyseus = require("colyseus.js");
const { startServer } = require("../src/server");

// Long phases so that human-driven tests never race a timeout.
const SLOW = {
  BOT_FILL_MS: 0,
  READY_TIMEOUT: 600000,
  DECISION_TIMEOUT: 600000,
  LOCK_TIMEOUT: 600000,
  ACTION_TIMEOUT: 600000,
  AUCTION_DURATION: 600000,
  AUCTION_DURATION_ADDITIONAL: 600000,
  END_LINGER_MS: 100,
  BOT_MIN_DELAY_MS: 0,
  BOT_MAX_DELAY_MS: 0,
  BOT_ACTION_MIN_DELAY_MS: 0,
  BOT_ACTION_MAX_DELAY_MS: 0,
};

async function startTestServer(config = {}, options = {}) {
  const lines = [];
  const server = await startServer({
    host: "127.0.0.1",
    port: 0,
    seed: options.seed === undefined ? 1 : options.seed,
    speed: options.speed || 1,
    // A key given as undefined takes the default of config.js.
    config: Object.fromEntries(Object.entries({ ...SLOW, ...config }).filter(([, value]) => value !== undefined)),
    log: (line) => lines.push(line),
  });
  server.lines = lines;
  return server;
}

async function waitFor(predicate, what = "condition", timeoutMs = 10000) {
  const start = Date.now();
  for (;;) {
    let value;
    try {
      value = predicate();
    } catch (error) {
      value = undefined;
    }
    if (value) return value;
    if (Date.now() - start > timeoutMs) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 5));
  }
}

// Joins "bidpvp" and resolves once joined; `messages` collects room messages.
async function join(server, options = { name: "Tester", avatar: 1 }) {
  const client = new Colyseus.Client(`ws://127.0.0.1:${server.port}`);
  const room = client.join("bidpvp", options);
  const messages = [];
  room.onMessage.add((message) => {
    messages.push(message);
    // What the client's copy of the state said when the message arrived.
    messages.seenWith = [room.state.matchState.turnState, room.state.game.gameStatus];
  });
  await new Promise((resolve, reject) => {
    room.onJoin.add(resolve);
    room.onError.add(reject);
  });
  await waitFor(() => room.state.players && room.state.players[room.sessionId], "own player record");
  const seat = {
    client,
    room,
    messages,
    get id() {
      return room.sessionId;
    },
    get me() {
      return room.state.players[room.sessionId];
    },
    get state() {
      return room.state;
    },
    send(command, args) {
      const message = { command, commandIndex: 0 };
      if (args !== undefined) message.args = args;
      room.send(message);
    },
    // Sends any payload; resolves with "accepted" or "refused: <reason>" from the log.
    async raw(payload, token) {
      const prefix = ` cmd ${room.sessionId} ${token} `;
      const before = server.lines.filter((line) => line.includes(prefix)).length;
      room.send(payload);
      const line = await waitFor(
        () => server.lines.filter((entry) => entry.includes(prefix))[before],
        `verdict of ${token}`,
      );
      return line.endsWith(" accepted") ? "accepted" : line.slice(line.indexOf(" refused: ") + 1);
    },
    do(command, args) {
      const message = { command, commandIndex: 0 };
      if (args !== undefined) message.args = args;
      return seat.raw(message, command);
    },
    close() {
      try {
        room.leave();
      } catch (error) {
        // already closed
      }
      client.close();
    },
  };
  return seat;
}

// Two humans in a two-seat room, both ready, turn 1 in "DECISION".
async function startDuel(config = {}, options = {}) {
  const server = await startTestServer({ MAX_PLAYERS: 2, BOT_FILL_MS: 600000, ...config }, options);
  const a = await join(server, { name: "Ann", avatar: 1 });
  const b = await join(server, { name: "Bob", avatar: 2 });
  await waitFor(() => a.messages.length === 1 && b.messages.length === 1, "configuration");
  a.send("ready");
  b.send("ready");
  await waitFor(() => a.state.matchState.turnState === "DECISION" && b.state.matchState.turnState === "DECISION", "turn 1");
  assert.equal(a.room.id, b.room.id);
  return { server, a, b, stop: () => stopAll(server, a, b) };
}

async function stopAll(server, ...seats) {
  for (const seat of seats) seat.close();
  await server.close();
}

// Resolves once the server has logged a line matching `pattern`.
function logged(server, pattern, what = String(pattern)) {
  return waitFor(() => server.lines.find((line) => pattern.test(line)), what);
}

// The server-side room a seat plays in, for setting up fixtures.
function serverRoom(server, seat) {
  return [...server.rooms].find((room) => room.roomId === seat.room.id);
}

const phase = (seat, turnState, turnNumber) =>
  waitFor(
    () => seat.state.matchState.turnState === turnState && (turnNumber === undefined || seat.state.matchState.turnNumber === turnNumber),
    `${turnState}${turnNumber === undefined ? "" : ` of turn ${turnNumber}`}`,
  );

// Joins room `roomId` as a spectator; resolves to { client, room, messages }
// once joined with the full state, or rejects with the server's words.
async function spectate(server, roomId) {
  const client = new Colyseus.Client(`ws://127.0.0.1:${server.port}`);
  const room = client.join(roomId, { spectate: true, name: "Watcher" });
  const messages = [];
  room.onMessage.add((message) => messages.push(message));
  const left = new Promise((resolve) => room.onLeave.add(resolve));
  try {
    await new Promise((resolve, reject) => {
      room.onJoin.add(resolve);
      room.onError.add((error) => reject(new Error(String(error))));
      // A refused matchmaking request is said on the client, not the room.
      client.onError.add((error) => reject(new Error(String(error))));
    });
    await waitFor(() => room.state.players && Object.keys(room.state.players).length > 0, "the full state");
  } catch (error) {
    client.close();
    throw error;
  }
  return {
    client,
    room,
    messages,
    left,
    close() {
      try {
        room.leave();
      } catch (error) {
        // already closed
      }
      client.close();
    },
  };
}

function getJson(port, path) {
  return new Promise((resolve, reject) => {
    http
      .get({ host: "127.0.0.1", port, path, agent: false }, (response) => {
        let body = "";
        response.on("data", (chunk) => (body += chunk));
        response.on("end", () => resolve({ status: response.statusCode, body: body ? JSON.parse(body) : null }));
      })
      .on("error", reject);
  });
}

module.exports = { startTestServer, join, spectate, getJson, startDuel, stopAll, waitFor, logged, serverRoom, phase, SLOW };
