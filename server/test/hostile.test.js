// Hostile input on the wire, against the server's own process: junk frames,
// an oversized command, a flood of join requests, malformed matchmaking
// messages. Each is refused in a line or a few, never a stack trace; the
// process keeps serving and its memory stays flat.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const os = require("node:os");
const path = require("node:path");
const fs = require("node:fs");
const WebSocket = require("ws");
const notepack = require("notepack.io");
const Colyseus = require("colyseus.js");
const { startServerProcess } = require("./serverProcess");
const { waitFor } = require("./helpers");

const JOIN_REQUEST = 9;
const JOIN_ERROR = 11;
const ROOM_DATA = 13;
const MB = 1024 * 1024;

function lobbySocket(port) {
  const socket = new WebSocket(`ws://127.0.0.1:${port}/`);
  socket.received = [];
  socket.on("message", (data) => socket.received.push(Buffer.from(data)));
  socket.on("error", () => {});
  socket.closed = new Promise((resolve) => socket.on("close", (code) => resolve(code)));
  return new Promise((resolve, reject) => {
    socket.once("open", () => resolve(socket));
    socket.once("error", reject);
  });
}

function joinErrors(socket) {
  // [JOIN_ERROR, length, utf8 text]
  return socket.received.filter((data) => data[0] === JOIN_ERROR).map((data) => data.slice(2).toString());
}

const clients = [];

// A seat in a room of the spawned server, joined by the JS client; its raw socket.
async function roomSeat(port) {
  const client = new Colyseus.Client(`ws://127.0.0.1:${port}`);
  clients.push(client);
  const room = client.join("bidpvp", { name: "Mallory", avatar: 1 });
  await new Promise((resolve, reject) => {
    room.onJoin.add(resolve);
    room.onError.add(reject);
  });
  const socket = room.connection.ws;
  const closed = new Promise((resolve) => socket.addEventListener("close", (event) => resolve(event.code)));
  return { client, room, socket, closed };
}

function send(socket, data) {
  try {
    socket.send(data);
  } catch (error) {
    // the server may close first
  }
}

test("hostile input is refused in a line each, the process keeps serving, memory stays flat", async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "korvadel-hostile-"));
  const commandLog = path.join(dir, "commands.log");
  // Two seats per room and no bots: the rooms the flood creates stay waiting.
  const server = await startServerProcess(["--command-log", commandLog, "--config", JSON.stringify({ MAX_PLAYERS: 2, BOT_FILL_MS: 600000 })]);
  t.after(async () => {
    for (const client of clients) client.close();
    await server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });
  const port = server.port;
  // Warm up: one ordinary join, so the baseline holds a live room.
  const warm = await roomSeat(port);
  const baseline = server.rss();

  const cases = [
    {
      name: "1,000 two-byte junk frames on the matchmaking socket",
      async run() {
        const socket = await lobbySocket(port);
        for (let i = 0; i < 1000; i++) send(socket, Buffer.from([0xc1, 0xc1]));
        return { closed: await socket.closed };
      },
      expect: { closed: 1008, lines: /^lobby frame [\w-]+ refused: not msgpack \(2 bytes\)/, most: 9 },
    },
    {
      name: "1,000 two-byte junk frames on a room socket",
      async run() {
        const seat = await roomSeat(port);
        for (let i = 0; i < 1000; i++) send(seat.socket, Buffer.from([0xc1, 0xc1]));
        return { closed: await seat.closed };
      },
      expect: { closed: 1008, lines: /^room [\w-]+ frame [\w-]+ refused: not msgpack \(2 bytes\)/, most: 9 },
    },
    {
      name: "a 50 MB command",
      async run() {
        const seat = await roomSeat(port);
        send(seat.socket, notepack.encode([ROOM_DATA, { command: "x".repeat(50 * MB), commandIndex: 0 }]));
        return { closed: await seat.closed };
      },
      expect: { closed: 1009, lines: /^room [\w-]+ frame [\w-]+ refused: Max payload size exceeded$/, most: 1 },
    },
    {
      name: "300 join requests on one socket in one go",
      async run() {
        const socket = await lobbySocket(port);
        for (let i = 0; i < 300; i++) send(socket, notepack.encode([JOIN_REQUEST, "bidpvp", { requestId: i % 256 }]));
        await waitFor(() => socket.received.filter((data) => data[0] === JOIN_ERROR || data[0] === JOIN_REQUEST).length === 300, "300 answers");
        const errors = joinErrors(socket);
        socket.close();
        return { refused: errors.filter((text) => text === "too many join requests").length, answered: 300 - errors.length };
      },
      // A burst of four is served (two rooms of two seats); the rest are refused.
      expect: { refused: 296, answered: 4, lines: /^lobby join [\w-]+ bidpvp (accepted|refused: too many join requests)$/, most: 300 },
    },
    {
      name: "a room socket to a room this process does not hold",
      async run() {
        const socket = new WebSocket(`ws://127.0.0.1:${port}/abcdefghi/nosuchroom?colyseusid=Mallory`);
        const status = await new Promise((resolve) => {
          socket.on("unexpected-response", (request, response) => resolve(response.statusCode));
          socket.on("error", () => {});
        });
        return { status };
      },
      expect: { status: 404, lines: /^lobby frame Mallory refused: no room nosuchroom on this process$/, most: 1 },
    },
    {
      name: "malformed matchmaking messages",
      async run() {
        const socket = await lobbySocket(port);
        const messages = [
          [JOIN_REQUEST],
          [JOIN_REQUEST, "bidpvp"],
          [JOIN_REQUEST, "bidpvp", 5],
          [JOIN_REQUEST, "bidpvp", { requestId: "7" }],
          [JOIN_REQUEST, "bidpvp", { requestId: 999 }],
          [JOIN_REQUEST, { room: 1 }, {}],
          [JOIN_REQUEST, "nosuchroom", { requestId: 1 }],
          [99, 1],
          { type: 9 },
        ];
        for (const message of messages) send(socket, notepack.encode(message));
        await waitFor(() => joinErrors(socket).length === 6, "six join errors");
        socket.close();
        return { errors: joinErrors(socket) };
      },
      expect: {
        // [JOIN_REQUEST, "bidpvp"] without options is served (an empty map).
        errors: [
          "room name is not a text",
          "join options are not a map",
          "requestId is not a number 0..255",
          "requestId is not a number 0..255",
          "room name is not a text",
          'no available handler for "nosuchroom"',
        ],
        lines: /^lobby (join|frame) /,
        most: 9,
      },
    },
  ];

  // The table runs four times. The first round may leave the allocator its
  // pools and one later round may still reach a new high-water mark when the
  // collector runs late; a leak shows as growth every round.
  const ROUNDS = 4;
  const rss = [];
  for (let round = 1; round <= ROUNDS; round++) {
    for (const { name, run, expect } of cases) {
      const before = server.lines.length;
      const bytesBefore = server.stdoutBytes;
      const outcome = await run();
      // Let the server write what it has to say about it.
      await new Promise((resolve) => setTimeout(resolve, 200));
      const added = server.lines.slice(before).filter((line) => expect.lines.test(line));
      const { lines, most, ...rest } = expect;
      assert.deepEqual(outcome, rest, name);
      assert.ok(added.length >= 1 && added.length <= most, `${name}: ${added.length} refusal lines`);
      assert.ok(server.stdoutBytes - bytesBefore < most * 200 + 4096, `${name}: ${server.stdoutBytes - bytesBefore} bytes of log`);
    }
    rss.push(server.rss());
  }
  assert.equal(server.stderr, "", "no stack trace, no error print");
  assert.ok(server.lines.every((line) => !/^\s+at /.test(line)));
  // A 50 MB command once left about 210 MB in use; the frame is now refused from its header.
  const grown = rss.map((value) => (value - baseline) / MB);
  t.diagnostic(`server resident memory ${(baseline / MB).toFixed(1)} MB; after rounds 1..${ROUNDS} ${grown.map((value) => `+${value.toFixed(1)}`).join(" ")} MB`);
  assert.ok(grown[0] < 60, `round 1 grew the resident memory by ${grown[0].toFixed(1)} MB`);
  // Rounds 2..4 replay what round 1 did. The first two rounds bring the
  // resident memory to its plateau, sooner or later as the collector runs on a
  // busy machine (seen: +27 then +40 MB, or +35 then +39 MB); rounds 3 and 4
  // stay on it. A 50 MB command kept each round would add 100 MB there.
  const later = grown[ROUNDS - 1] - Math.max(grown[0], grown[1]);
  assert.ok(later < 40, `rounds 3..${ROUNDS} grew it by ${later.toFixed(1)} MB more`);

  // Still serving: the warm seat's room answers a command, and every refusal is in the command log.
  warm.room.send({ command: "fly", commandIndex: 0 });
  await waitFor(() => server.lines.some((line) => / cmd \S+ fly null refused: unknown command$/.test(line)), "the warm seat's command");
  const logged = fs.readFileSync(commandLog, "utf8").trim().split("\n");
  const expected = server.lines.filter((line) => / (cmd|frame|join) /.test(line) && !/ event /.test(line));
  assert.deepEqual(logged, expected, "the command log holds exactly the command, frame and join lines");
  warm.room.leave();
});
