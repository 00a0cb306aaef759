// Runs index.js as a child process on a free loopback port and collects its
// log lines; for tests that need the server's own process (its memory, its
// exit, several processes sharing a presence).
"use strict";

const path = require("node:path");
const fs = require("node:fs");
const { spawn } = require("node:child_process");

const INDEX = path.join(__dirname, "..", "index.js");

function startServerProcess(args, { timeoutMs = 10000 } = {}) {
  const child = spawn(process.execPath, [INDEX, "--port", "0", ...args], { stdio: ["ignore", "pipe", "pipe"] });
  const lines = [];
  let stderr = "";
  let stdoutBytes = 0;
  let pending = "";
  child.stdout.on("data", (chunk) => {
    stdoutBytes += chunk.length;
    pending += chunk;
    const parts = pending.split("\n");
    pending = parts.pop();
    lines.push(...parts);
  });
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  const server = {
    child,
    lines,
    get stderr() {
      return stderr;
    },
    get stdoutBytes() {
      return stdoutBytes;
    },
    exited,
    port: 0,
    // Resident memory of the server process in bytes.
    rss() {
      const status = fs.readFileSync(`/proc/${child.pid}/status`, "utf8");
      return Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) * 1024;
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
  return new Promise((resolve, reject) => {
    const guard = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`server did not start: ${stderr}`));
    }, timeoutMs);
    const check = setInterval(() => {
      const first = lines.find((line) => line.startsWith("server listening "));
      if (first) {
        clearInterval(check);
        clearTimeout(guard);
        server.port = Number(/:(\d+) seed/.exec(first)[1]);
        resolve(server);
      }
    }, 5);
    exited.then(() => {
      clearInterval(check);
      clearTimeout(guard);
      if (!server.port) reject(new Error(`server exited before listening: ${stderr}`));
    });
  });
}

module.exports = { startServerProcess };
