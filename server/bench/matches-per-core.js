#!/usr/bin/env node
// How many matches one server process carries per core: runs M concurrent
// matches of three clients each against `node index.js` (a child process, at
// --speed 1), restarting each match as it ends, for a fixed window, and reads
// the server's CPU time from /proc. Clients answer at once by default (the
// heaviest pace a match can go: every phase as short as the server allows),
// or after --think-ms like a person would.
//
// Usage: node server/bench/matches-per-core.js [--matches M] [--seconds S] [--think-ms T]
// Prints one line: matches, window, server CPU, matches per core, matches finished.
"use strict";

const fs = require("node:fs");
const { startServerProcess } = require("../test/serverProcess");
const { join, waitFor } = require("../test/helpers");
const { playLikeTheClient } = require("../test/playLikeTheClient");
const { buildConfig } = require("../src/server");

function option(name, fallback) {
  const k = process.argv.indexOf(name);
  return k > 0 && k + 1 < process.argv.length ? Number(process.argv[k + 1]) : fallback;
}

const MATCHES = option("--matches", 20);
const SECONDS = option("--seconds", 15);
const THINK_MS = option("--think-ms", 0);
const CONFIG = { BOT_FILL_MS: 600000 };
const TICK = 100; // USER_HZ: the unit of utime and stime in /proc/<pid>/stat on Linux

function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  // utime and stime are fields 14 and 15 of the whole line (11 and 12 after the name).
  return (Number(fields[11]) + Number(fields[12])) / TICK;
}

async function main() {
  const server = await startServerProcess(["--config", JSON.stringify(CONFIG)]);
  const config = buildConfig(CONFIG, 1);
  let finished = 0;
  let running = true;
  const live = new Set();

  async function playOne() {
    const seats = [];
    for (let k = 0; k < 3; k++) {
      const seat = await join(server, { name: `P${k}`, avatar: k });
      if (THINK_MS > 0) {
        const send = seat.send.bind(seat);
        seat.send = (...args) => setTimeout(() => send(...args), THINK_MS);
      }
      seats.push(seat);
    }
    const drivers = seats.map((seat) => playLikeTheClient(seat, config));
    const entry = { seats, drivers };
    live.add(entry);
    try {
      await waitFor(() => !running || seats.every((seat) => seat.state.game.gameStatus === "ENDED"), "the end", 10 * 60 * 1000);
      if (running) finished++;
    } finally {
      for (const driver of drivers) clearInterval(driver);
      for (const seat of seats) seat.close();
      live.delete(entry);
    }
  }

  async function slot() {
    while (running) await playOne();
  }

  // Matches start one after another so that each gets its own room.
  const slots = [];
  for (let m = 0; m < MATCHES; m++) {
    slots.push(slot());
    await waitFor(() => live.size === m + 1, "the match to fill", 30000);
  }
  const cpu0 = cpuSeconds(server.child.pid);
  const wall0 = Date.now();
  const finished0 = finished;
  await new Promise((resolve) => setTimeout(resolve, SECONDS * 1000));
  const cpu = cpuSeconds(server.child.pid) - cpu0;
  const wall = (Date.now() - wall0) / 1000;
  const done = finished - finished0;
  running = false;
  await Promise.all(slots);
  await server.stop();
  const cores = cpu / wall;
  process.stdout.write(
    `server matches-per-core: ${MATCHES} concurrent matches (3 clients each, think ${THINK_MS} ms), ` +
      `${wall.toFixed(1)} s window, server CPU ${cores.toFixed(3)} cores, ` +
      `${(MATCHES / Math.max(cores, 1e-6)).toFixed(0)} concurrent matches per core, ${done} matches finished in the window\n`,
  );
  process.exit(0);
}

main().catch((error) => {
  process.stderr.write(`${error.stack || error}\n`);
  process.exit(1);
});
