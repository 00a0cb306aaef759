#!/usr/bin/env node
// A TCP proxy that delays what it forwards, both ways, as a slow network would: every chunk read from
// one side is written to the other after a delay drawn uniformly from DELAY - JITTER .. DELAY + JITTER
// milliseconds (never below 0), and never before the chunk read before it on the same side, so the
// order of the bytes is kept. A side that closes is closed on the other once what it sent is through.
//
//   node tools/delayproxy/delay-proxy.js --target HOST:PORT --delay MS [--jitter MS] [--port P] [--seed S]
//
// Listens on 127.0.0.1 (port 0, the default, picks a free one) and prints
// "proxy listening 127.0.0.1:<port> -> <target>" once ready. The same --seed draws the same delays.
"use strict";

const net = require("net");

function parseArgs(argv) {
  const options = { port: 0, delay: undefined, jitter: 0, seed: 1, target: undefined };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const value = argv[i + 1];
    const number = () => {
      const parsed = Number(value);
      if (value === undefined || !Number.isInteger(parsed) || parsed < 0) throw new Error(`bad value for ${arg}: ${value}`);
      i++;
      return parsed;
    };
    switch (arg) {
      case "--target": {
        const match = /^([^:\s]+):(\d{1,5})$/.exec(String(value));
        if (!match) throw new Error(`--target must be HOST:PORT, got ${value}`);
        options.target = { host: match[1], port: Number(match[2]) };
        i++;
        break;
      }
      case "--delay":
        options.delay = number();
        break;
      case "--jitter":
        options.jitter = number();
        break;
      case "--port":
        options.port = number();
        break;
      case "--seed":
        options.seed = number();
        break;
      default:
        throw new Error(`unknown option ${arg}`);
    }
  }
  if (!options.target || options.delay === undefined) throw new Error("--target and --delay are needed");
  return options;
}

// mulberry32: a seeded uniform draw in [0, 1).
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Forwards `from` to `to`, each chunk after its own delay and in order: one queue per direction,
// emptied by a single timer (timers of different lengths due at the same moment may fire in any order).
function pipeDelayed(from, to, draw, options) {
  const queue = []; // { at, chunk }; chunk null: the end
  let lastRelease = 0;
  let timer = null;
  const flush = () => {
    timer = null;
    const now = Date.now();
    while (queue.length > 0 && queue[0].at <= now) {
      const { chunk } = queue.shift();
      if (to.destroyed) continue;
      if (chunk === null) to.end();
      else to.write(chunk);
    }
    schedule();
  };
  const schedule = () => {
    if (timer === null && queue.length > 0) timer = setTimeout(flush, Math.max(0, queue[0].at - Date.now()));
  };
  const push = (chunk) => {
    const wanted = Date.now() + Math.max(0, options.delay + (draw() * 2 - 1) * options.jitter);
    lastRelease = Math.max(lastRelease, wanted);
    queue.push({ at: lastRelease, chunk });
    schedule();
  };
  from.on("data", (chunk) => push(chunk));
  from.on("end", () => push(null));
}

function main() {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (error) {
    process.stderr.write(`delay-proxy: ${error.message}\n`);
    process.exit(2);
  }
  const draw = generator(options.seed);
  const server = net.createServer((client) => {
    const upstream = net.connect(options.target.port, options.target.host);
    client.setNoDelay(true);
    upstream.setNoDelay(true);
    const both = [client, upstream];
    for (const socket of both) {
      socket.on("error", () => both.forEach((s) => s.destroy()));
      socket.on("close", () => setTimeout(() => both.forEach((s) => s.destroy()), options.delay + options.jitter + 100));
    }
    pipeDelayed(client, upstream, draw, options);
    pipeDelayed(upstream, client, draw, options);
  });
  server.listen(options.port, "127.0.0.1", () => {
    const address = server.address();
    process.stdout.write(`proxy listening 127.0.0.1:${address.port} -> ${options.target.host}:${options.target.port}\n`);
  });
  const stop = () => {
    server.close();
    process.exit(0);
  };
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}

main();
