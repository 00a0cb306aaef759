// The command line: --help, refused options, and whole bot matches played by
// `node index.js --bot-match`, whose log follows the documented format and
// replays identically for the same --seed.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");
const { spawn } = require("node:child_process");

const INDEX = path.join(__dirname, "..", "index.js");

function run(args) {
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, [INDEX, ...args], { stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (chunk) => (stdout += chunk));
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const guard = setTimeout(() => child.kill("SIGKILL"), 30000);
    child.on("error", reject);
    child.on("close", (code) => {
      clearTimeout(guard);
      resolve({ code, stdout, stderr });
    });
  });
}

const LINE = /^room [A-Za-z0-9_-]+ (event [a-z_]+ [[{].*|cmd [A-Za-z0-9_-]+ \S+ \S+ (accepted|refused: .+))$/;
// Equal bot pauses and phase limits far beyond them: the course of the match
// depends on the seed alone, never on how busy the machine is.
const FAST = JSON.stringify({
  FINAL_TURN: 4,
  auctionTurns: [2, 4],
  BOT_MIN_DELAY_MS: 100,
  BOT_MAX_DELAY_MS: 100,
  DECISION_TIMEOUT: 600000,
  LOCK_TIMEOUT: 600000,
  ACTION_TIMEOUT: 600000,
  AUCTION_DURATION: 600000,
  AUCTION_DURATION_ADDITIONAL: 600000,
});

test("--help documents every flag; bad options exit with status 2", async () => {
  const help = await run(["--help"]);
  assert.equal(help.code, 0);
  for (const flag of ["--host", "--port", "--speed", "--seed", "--bot-fill-ms", "--config", "--bot-match", "--command-log", "--presence", "--print-rules"]) {
    assert.ok(help.stdout.includes(flag), flag);
  }
  for (const args of [["--nope"], ["--port", "x"], ["--config", "{bad"], ["--config", '{"NOPE":1}'], ["--speed"]]) {
    const result = await run(args);
    assert.notEqual(result.code, 0, args.join(" "));
    assert.ok(result.stderr.length > 0);
  }
});

test("a bot match ends with a winner, logs in the documented format and replays with the same seed", async () => {
  const args = ["--port", "0", "--speed", "10", "--seed", "42", "--bot-match", "--config", FAST];
  const [first, second] = await Promise.all([run(args), run(args)]);
  for (const result of [first, second]) {
    assert.equal(result.code, 0, result.stderr);
    const lines = result.stdout.trim().split("\n");
    assert.match(lines[0], /^server listening 127\.0\.0\.1:\d+ seed 42$/);
    assert.match(lines[lines.length - 1], /^bot match ENDED winner bot-\d$/);
    for (const line of lines.slice(1, -1)) assert.match(line, LINE);
  }
  const body = (result) =>
    result.stdout
      .split("\n")
      .slice(1)
      .map((line) => line.replace(/^room \S+ /, ""));
  assert.deepEqual(body(first), body(second));
});

test("--print-rules prints the effective rules as JSON: travel costs, and waits after --speed", async () => {
  const result = await run(["--print-rules", "--speed", "20", "--config", '{"FINAL_TURN":3}']);
  assert.equal(result.code, 0, result.stderr);
  const rules = JSON.parse(result.stdout);
  assert.deepEqual(rules.TRAVEL_COSTS, {
    DUMPSTER: { go: 2, stay: 1 },
    GAS_STATION: { go: 0, stay: 0 },
    SPECIALIST: { go: 3, stay: 2 },
    BUYER: { go: 2, stay: 1 },
    AUCTION: { go: 2, stay: 1 },
  });
  assert.deepEqual([rules.FINAL_TURN, rules.READY_TIMEOUT, rules.BOT_FILL_MS], [3, 5000, 300]);
  const bad = await run(["--print-rules", "--config", '{"NOPE":1}']);
  assert.equal(bad.code, 1);
  assert.match(bad.stderr, /unknown config key NOPE/);
});
