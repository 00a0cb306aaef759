#!/usr/bin/env node
// A TCP proxy between a client and the game server that breaks the road on command, as a phone's
// network does: cut every connection, black-hole the traffic, delay it, restart, or spoil the next
// state patch the server sends.
//
//   node tests/tools/faultproxy.js --target HOST:PORT [--port P]
//
// Listens on 127.0.0.1 (port P, default any free one) and prints "faultproxy listening 127.0.0.1:<port>".
// Commands come on stdin, one a line; each is answered on stdout with "faultproxy <command> ..." once it
// took effect, and a fault that lasts prints "faultproxy restored" when it is over:
//   cut MS        closes every connection at once and closes new ones at once for MS ms
//   blackhole MS  forwards nothing either way for MS ms (connections stay open; what was held back
//                 then goes through, as TCP does once the path is back)
//   delay MS      from now on each chunk goes through MS ms late (0: none)
//   restart MS    stops listening and closes every connection, listens again on the same port MS ms later
//   corrupt [N]   the next N state patches (ROOM_STATE_PATCH, default 1) the server sends go through
//                 with their bytes replaced, so the client cannot apply them
// The proxy exits when stdin ends.
"use strict";

const net = require("node:net");
const readline = require("node:readline");

const ROOM_STATE_PATCH = 15;

function parseArgs(argv) {
  const options = { port: 0, target: null };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === "--port") options.port = Number(argv[++i]);
    else if (argv[i] === "--target") {
      const match = /^([^:]+):(\d+)$/.exec(argv[++i] || "");
      if (!match) throw new Error("--target must be HOST:PORT");
      options.target = { host: match[1], port: Number(match[2]) };
    } else throw new Error(`unknown argument ${argv[i]}`);
  }
  if (!options.target) throw new Error("--target HOST:PORT is required");
  return options;
}

const options = parseArgs(process.argv.slice(2));
const connections = new Set();
let refuseUntil = 0; // cut: new connections are closed at once until then
let holdUntil = 0; // black hole: nothing moves until then
let delayMs = 0;
let corruptNext = 0; // patches still to spoil
let listener = null;
let port = options.port;

function say(text) {
  process.stdout.write(`faultproxy ${text}\n`);
}

// Reads the server's side of a WebSocket connection frame by frame (after its upgrade answer), so the
// corrupt command can spoil one whole patch. Yields the bytes to send on, in order.
class ServerStream {
  constructor() {
    this.buffer = Buffer.alloc(0);
    this.upgraded = false;
    this.patchNext = false; // the last frame was a patch's protocol code
  }

  push(chunk) {
    this.buffer = Buffer.concat([this.buffer, chunk]);
    const out = [];
    if (!this.upgraded) {
      const end = this.buffer.indexOf("\r\n\r\n");
      if (end < 0) return out;
      out.push(this.buffer.subarray(0, end + 4));
      this.buffer = this.buffer.subarray(end + 4);
      this.upgraded = true;
    }
    for (;;) {
      const frame = this.nextFrame();
      if (!frame) break;
      out.push(frame);
    }
    return out;
  }

  nextFrame() {
    const b = this.buffer;
    if (b.length < 2) return null;
    let length = b[1] & 0x7f;
    let offset = 2;
    if (length === 126) {
      if (b.length < 4) return null;
      length = b.readUInt16BE(2);
      offset = 4;
    } else if (length === 127) {
      if (b.length < 10) return null;
      length = Number(b.readBigUInt64BE(2));
      offset = 10;
    }
    if (b[1] & 0x80) offset += 4; // a server never masks, but pass it on whole anyway
    if (b.length < offset + length) return null;
    const frame = Buffer.from(b.subarray(0, offset + length));
    this.buffer = b.subarray(offset + length);
    const opcode = frame[0] & 0x0f;
    if (opcode !== 2) return frame;
    // The framework sends the protocol code alone, then the patch's bytes in a frame of their own.
    if (this.patchNext && corruptNext > 0) {
      corruptNext--;
      // Bytes the decoder cannot read where the patch's changes stood.
      frame.fill(0xc1, offset, offset + length);
      say("corrupted a patch");
    }
    this.patchNext = length === 1 && frame[offset] === ROOM_STATE_PATCH;
    return frame;
  }
}

function pipe(from, to, transform) {
  const queue = [];
  let flushing = false;
  const flush = () => {
    if (flushing) return;
    flushing = true;
    const step = () => {
      const now = Date.now();
      if (queue.length === 0) {
        flushing = false;
        return;
      }
      const wait = Math.max(holdUntil - now, queue[0].at - now);
      if (wait > 0) {
        setTimeout(step, Math.min(wait, 50));
        return;
      }
      const { bytes } = queue.shift();
      if (!to.destroyed) to.write(bytes);
      step();
    };
    step();
  };
  from.on("data", (chunk) => {
    for (const bytes of transform ? transform(chunk) : [chunk]) queue.push({ bytes, at: Date.now() + delayMs });
    flush();
  });
}

function accept(client) {
  if (Date.now() < refuseUntil) {
    client.destroy();
    return;
  }
  const server = net.connect(options.target.port, options.target.host);
  const pair = { client, server };
  connections.add(pair);
  const close = () => {
    connections.delete(pair);
    client.destroy();
    server.destroy();
  };
  for (const socket of [client, server]) {
    socket.on("error", close);
    socket.on("close", close);
  }
  pipe(client, server);
  const stream = new ServerStream();
  pipe(server, client, (chunk) => stream.push(chunk));
}

function closeAll() {
  for (const { client, server } of connections) {
    client.destroy();
    server.destroy();
  }
  connections.clear();
}

function listen(then) {
  listener = net.createServer(accept);
  listener.on("error", (error) => {
    say(`error ${error.message}`);
    process.exit(1);
  });
  listener.listen(port, "127.0.0.1", () => {
    port = listener.address().port;
    then();
  });
}

function restoredAfter(ms) {
  setTimeout(() => say("restored"), ms);
}

function run(line) {
  const [command, argument] = line.trim().split(/\s+/);
  const ms = Number(argument || 0);
  switch (command) {
    case "cut":
      refuseUntil = Date.now() + ms;
      closeAll();
      say(`cut ${ms}`);
      restoredAfter(ms);
      break;
    case "blackhole":
      holdUntil = Date.now() + ms;
      say(`blackhole ${ms}`);
      restoredAfter(ms);
      break;
    case "delay":
      delayMs = ms;
      say(`delay ${ms}`);
      break;
    case "restart":
      listener.close();
      closeAll();
      say(`restart ${ms}`);
      setTimeout(() => listen(() => say("restored")), ms);
      break;
    case "corrupt":
      corruptNext = argument === undefined ? 1 : ms;
      say(`corrupt armed ${corruptNext}`);
      break;
    case "":
      break;
    default:
      say(`unknown command ${command}`);
  }
}

listen(() => say(`listening 127.0.0.1:${port}`));
const input = readline.createInterface({ input: process.stdin });
input.on("line", run);
input.on("close", () => {
  closeAll();
  process.exit(0);
});
