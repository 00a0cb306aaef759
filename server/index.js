#!/usr/bin/env node
// Korvadel reference game server: the "bidpvp" room on Colyseus 0.10.9.
//
// Usage: node server/index.js [--host H] [--port P] [--speed N] [--seed S]
//                             [--bot-fill-ms MS] [--config JSON] [--bot-match]
//                             [--command-log FILE] [--presence redis://HOST:PORT]
//                             [--analytics-file FILE] [--survey-file FILE] [--print-rules] [--help]
//
// Log format (stdout, one line each, stable; fields separated by one space):
//   server listening <host>:<port> seed <seed>
//   server process <processId> presence <url>     (with --presence)
//   presence error <messageJSON>                   (Redis unreachable; it reconnects)
//   room <roomId> event <name> <detailsJSON>
//   room <roomId> cmd <playerId> <command> <argsJSON> accepted
//   room <roomId> cmd <playerId> <command> <argsJSON> refused: <reason>
//   analytics refused: <fieldPath> <description>   (a POST to /mp/collect failed validation)
//   room <roomId> frame <playerId> refused: <reason>
//   lobby frame <clientId> refused: <reason>
//   lobby join <clientId> <roomName> accepted
//   lobby join <clientId> <roomName> refused: <reason>
// <playerId> is the player's id in the state (the client's session id, or
// "bot-N"); the join event maps it to the client's id. <clientId> is the
// client's id (its "colyseusid").
// "frame" lines are frames refused before they became a command (not msgpack,
// over the size cap, not a protocol message); "join" lines are matchmaking
// requests. These cmd, frame and join lines are the command log, which
// --command-log FILE also writes to FILE (and nothing else).
// <command> is the command text as sent, JSON-quoted when it is not a plain
// word (a missing or non-text command shows as ""). <argsJSON> is the
// command's args as JSON ("null" when absent), cut after 300 characters.
// Bots' commands are logged the same way as clients'. <reason> is one line.
// Event names: created, join, leave, bot_joined, loading, ready_timeout,
// playing, turn ({turn, turnState, ...}), lock_state, lock_timeout, locked,
// lock_done, dumpster, gas_station, specialist, sale, auction_open,
// auction_tie, auction_winner, auto_discard, action_timeout, ended
// ({winner, player, money}), end_linger_cap ({clients}), no_human_left,
// internal_error, disposed.
"use strict";

const { startServer, buildConfig } = require("./src/server");

const HELP = `Korvadel reference game server (room "bidpvp").

Options:
  --host H          address to listen on (default 127.0.0.1, loopback only)
  --port P          port to listen on (default 2567; 0 picks a free port)
  --speed N         divide every duration (phases, bots, auction, bot fill) by N (default 1);
                    the waits a client must meet keep a floor (see server/README.md)
  --seed S          integer seed: the same seed replays the same match (default random)
  --bot-fill-ms MS  bots fill the empty seats MS after the first human joined
                    (default 6000, before --speed; 0 fills at once)
  --config JSON     JSON object merged over server/config.js, e.g.
                    '{"FINAL_TURN":2,"auctionTurns":[1]}'
  --analytics-file FILE  also append every collected analytics event to FILE (JSON lines)
  --survey-file FILE     also append every survey answer to FILE (JSON lines)
  --bot-match       play one match of bots only, log it, then exit (0 when it ended)
  --command-log FILE  also write every command's verdict (the "cmd", "frame" and
                    "join" log lines) to FILE, one line each
  --presence redis://HOST:PORT
                    share matchmaking and rooms with other server processes through
                    Redis (the framework's Redis presence; run them behind the proxy)
  --print-rules     print the effective rules (after --config and --speed) as JSON
                    and exit
  --help            show this text

The first log line is "server listening <host>:<port> seed <seed>".
The log line format is documented at the top of server/index.js.`;

function parseArgs(argv) {
  const options = { host: "127.0.0.1", port: 2567, speed: 1, config: {} };
  const value = (i, name) => {
    if (i + 1 >= argv.length) throw new Error(`${name} needs a value`);
    return argv[i + 1];
  };
  const number = (text, name, test) => {
    const parsed = Number(text);
    if (text.trim() === "" || !test(parsed)) throw new Error(`bad value for ${name}: ${text}`);
    return parsed;
  };
  let botFill;
  for (let i = 0; i < argv.length; i++) {
    let arg = argv[i];
    let inline;
    const eq = arg.indexOf("=");
    if (arg.startsWith("--") && eq > 0) {
      inline = arg.slice(eq + 1);
      arg = arg.slice(0, eq);
    }
    const take = () => {
      if (inline !== undefined) return inline;
      const text = value(i, arg);
      i++;
      return text;
    };
    switch (arg) {
      case "--help":
      case "-h":
        options.help = true;
        break;
      case "--bot-match":
        options.botMatch = true;
        break;
      case "--print-rules":
        options.printRules = true;
        break;
      case "--command-log":
        options.commandLog = take();
        if (options.commandLog === "") throw new Error("--command-log needs a file");
        break;
      case "--presence":
        options.presence = take();
        break;
      case "--host":
        options.host = take();
        break;
      case "--port":
        options.port = number(take(), arg, (n) => Number.isInteger(n) && n >= 0 && n <= 65535);
        break;
      case "--speed":
        options.speed = number(take(), arg, (n) => Number.isFinite(n) && n > 0);
        break;
      case "--seed":
        options.seed = number(take(), arg, (n) => Number.isInteger(n));
        break;
      case "--bot-fill-ms":
        botFill = number(take(), arg, (n) => Number.isInteger(n) && n >= 0);
        break;
      case "--analytics-file":
        options.analyticsFile = take();
        break;
      case "--survey-file":
        options.surveyFile = take();
        break;
      case "--config": {
        const text = take();
        let parsed;
        try {
          parsed = JSON.parse(text);
        } catch (error) {
          throw new Error(`--config is not valid JSON: ${error.message}`);
        }
        if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) {
          throw new Error("--config must be a JSON object");
        }
        Object.assign(options.config, parsed);
        break;
      }
      default:
        throw new Error(`unknown option ${arg}`);
    }
  }
  if (botFill !== undefined) options.config.BOT_FILL_MS = botFill;
  return options;
}

async function main() {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (error) {
    process.stderr.write(`${error.message}\n\n${HELP}\n`);
    process.exit(2);
  }
  if (options.help) {
    process.stdout.write(`${HELP}\n`);
    return;
  }
  if (options.printRules) {
    try {
      process.stdout.write(`${JSON.stringify(buildConfig(options.config, options.speed), null, 2)}\n`);
    } catch (error) {
      process.stderr.write(`${error.message}\n`);
      process.exit(1);
    }
    return;
  }
  let server;
  try {
    server = await startServer(options);
  } catch (error) {
    process.stderr.write(`cannot start: ${error.message}\n`);
    process.exit(1);
  }
  if (options.botMatch) {
    const result = await server.runBotMatch();
    await server.close();
    process.stdout.write(`bot match ${result.gameStatus} winner ${result.winner}\n`);
    process.exit(result.gameStatus === "ENDED" ? 0 : 1);
  }
  const stop = () => {
    server.close().finally(() => process.exit(0));
    setTimeout(() => process.exit(0), 2000).unref();
  };
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}

if (require.main === module) main();

module.exports = { parseArgs };
