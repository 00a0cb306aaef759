// The server scaled out the framework's way: Redis (Debian's redis-server) as
// the shared presence, two server processes started with --presence, and
// @colyseus/proxy in front routing each room socket to the process that holds
// the room. Twelve clients play through the proxy; rooms must be created on
// both processes and every match must end. Through the same proxy the running
// matches are listed (by whichever process answers) and watched: each
// spectator sees its match to the end the players see, and sends nothing.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const net = require("node:net");
const http = require("node:http");
const path = require("node:path");
const { spawn, spawnSync } = require("node:child_process");
const { startServerProcess } = require("./serverProcess");
const { join, spectate, getJson, waitFor } = require("./helpers");
const { playLikeTheClient } = require("./playLikeTheClient");
const { buildConfig } = require("../src/server");

const CLIENTS = 12;
const PROXY = path.join(__dirname, "..", "node_modules", "@colyseus", "proxy", "bin", "proxy");
const HAVE_REDIS = spawnSync("redis-server", ["--version"], { stdio: "ignore" }).status === 0;
const SPEED = 20;
// Seats filled by humans where they can be, by bots after 1 s; short matches.
const CONFIG = { FINAL_TURN: 3, auctionTurns: [2], BOT_FILL_MS: 20000 };

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// Spawns a long-running child; resolves once `ready(output)` holds.
function startChild(command, args, env, ready, what) {
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, ...env } });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.on("exit", resolve));
  const handle = {
    child,
    get output() {
      return output;
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        const guard = setTimeout(() => child.kill("SIGKILL"), 3000);
        await exited;
        clearTimeout(guard);
      }
    },
  };
  return waitFor(() => ready(output) || child.exitCode !== null, what, 10000).then(() => {
    if (child.exitCode !== null) throw new Error(`${what}: exited: ${output}`);
    return handle;
  });
}

// Resolves true when a GET through the proxy is answered with 404.
function answeredThrough(port) {
  return new Promise((resolve) => {
    const request = http.get({ host: "127.0.0.1", port, path: "/", timeout: 500, agent: false }, (response) => {
      response.resume();
      resolve(response.statusCode === 404);
    });
    request.on("timeout", () => request.destroy());
    request.on("error", () => resolve(false));
  });
}

test(
  "two server processes share matchmaking and rooms through Redis behind the proxy; twelve clients finish their matches",
  { skip: HAVE_REDIS ? false : "redis-server is not installed (apt-get install redis-server; ./run test installs it)", timeout: 90000 },
  async (t) => {
    const started = [];
    let stopped = false;
    const seats = [];
    const drivers = [];
    const watchers = [];
    t.after(async () => {
      stopped = true;
      for (const driver of drivers) clearInterval(driver);
      for (const seat of seats) seat.close();
      for (const watcher of watchers) watcher.close();
      for (const handle of started.reverse()) await handle.stop();
    });

    const redisPort = await freePort();
    const redis = await startChild(
      "redis-server",
      ["--port", String(redisPort), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no", "--protected-mode", "yes"],
      {},
      (output) => /Ready to accept connections/.test(output),
      "redis-server",
    );
    started.push(redis);
    const presence = `redis://127.0.0.1:${redisPort}`;
    const args = ["--presence", presence, "--speed", String(SPEED), "--config", JSON.stringify(CONFIG)];
    const servers = [];
    for (let k = 0; k < 2; k++) {
      const server = await startServerProcess(args);
      started.push(server);
      servers.push(server);
    }
    // Each registers itself for the proxy under its process id.
    await waitFor(() => servers.every((server) => server.lines.some((line) => line.startsWith("server process "))), "the processes registered");

    const proxyPort = await freePort();
    let proxied = false;
    const poll = async () => {
      while (!proxied && !stopped) {
        proxied = await answeredThrough(proxyPort);
        if (!proxied) await new Promise((resolve) => setTimeout(resolve, 100));
      }
    };
    const proxy = await startChild(
      process.execPath,
      [PROXY],
      { PORT: String(proxyPort), IP: "127.0.0.1", REDIS_URL: presence },
      (output) => /listening/.test(output),
      "the proxy",
    );
    started.push(proxy);
    poll();
    // The proxy reads the node set as it starts: a plain request is answered
    // by a game server (404) once it has.
    await waitFor(() => proxied, "the proxy to know the servers").catch((error) => {
      throw new Error(`${error.message}: ${proxy.output}`);
    });

    const config = buildConfig(CONFIG, SPEED);
    const through = { port: proxyPort };
    for (let k = 0; k < CLIENTS; k++) {
      const seat = await join(through, { name: `Player ${k + 1}`, avatar: k % 6 });
      seats.push(seat);
      drivers.push(playLikeTheClient(seat, config));
    }
    // Every room's match runs: the list names them all, on both processes, and a spectator watches each.
    const rooms = new Set(seats.map((seat) => seat.room.id));
    await waitFor(() => seats.every((seat) => seat.state.game.gameStatus === "PLAYING"), "every match playing", 30000);
    const listed = await getJson(proxyPort, "/matches");
    assert.equal(listed.status, 200);
    assert.deepEqual(new Set(listed.body.matches.map((match) => match.roomId)), rooms);
    for (const roomId of rooms) watchers.push(await spectate(through, roomId));
    await waitFor(() => seats.every((seat) => seat.state.game.gameStatus === "ENDED"), "every match ended", 60000);
    await waitFor(() => watchers.every((watcher) => watcher.room.state.game.gameStatus === "ENDED"), "every spectator saw the end");
    for (const watcher of watchers) {
      const seat = seats.find((candidate) => candidate.room.id === watcher.room.id);
      const money = (state) => Object.keys(state.players).map((id) => [id, state.players[id].money]);
      assert.equal(watcher.room.state.game.winner, seat.state.game.winner);
      assert.deepEqual(money(watcher.room.state), money(seat.state));
    }

    const created = servers.map((server) => server.lines.filter((line) => / event created /.test(line)).length);
    const ended = servers.map((server) => server.lines.filter((line) => / event ended /.test(line)).length);
    t.diagnostic(`rooms created per process: ${created.join(", ")}; matches ended per process: ${ended.join(", ")}`);
    assert.ok(
      created.every((count) => count >= 1),
      `rooms on both processes (${created.join(", ")})`,
    );
    // Every room that was created played to its end (a room of the flood of
    // joins would not: there is none here).
    assert.deepEqual(ended, created);
    assert.equal(
      ended.reduce((a, b) => a + b, 0),
      rooms.size,
      "one match per room the clients sat in",
    );
    for (const server of servers) {
      const mine = server.lines.filter((line) => / cmd /.test(line) && !/ cmd bot-/.test(line));
      for (const watcher of watchers) assert.ok(!mine.some((line) => line.includes(` cmd ${watcher.room.sessionId} `)), "no command from a spectator");
      assert.deepEqual(
        mine.filter((line) => !line.endsWith(" accepted")),
        [],
        "no client command refused",
      );
      assert.equal(server.stderr, "");
    }
  },
);
