// Watching a running match: who counts as a spectator, what a room says about
// itself to someone choosing a match to watch, and the list of running matches
// (GET /matches, and the lobby's room list request for "live:<room name>").
// The list goes through the matchmaker's presence, so every process behind the
// proxy answers with every process's rooms.
"use strict";

const LIVE_PREFIX = "live:";
// A room that does not answer within this time is left out of the list.
const LIST_TIMEOUT_MS = 2000;

// A join asks to watch when its options carry spectate: true.
function isSpectatorJoin(options) {
  return typeof options === "object" && options !== null && !Array.isArray(options) && options.spectate === true;
}

// A match that has started and not ended: the only kind a spectator may join.
function isRunningStatus(gameStatus) {
  return gameStatus === "LOADING" || gameStatus === "PLAYING";
}

// What a room tells about itself: its id, status, turn and players.
function watchData(room) {
  const players = Object.keys(room.state.players).map((id) => {
    const player = room.state.players[id];
    return { name: player.name, isBot: Boolean(player.isBot), money: player.money };
  });
  return {
    roomId: room.roomId,
    status: room.state.game.gameStatus,
    turn: room.state.matchState.turnNumber,
    finalTurn: room.cfg.FINAL_TURN,
    players,
    spectators: room.spectatorCount(),
    maxSpectators: room.cfg.MAX_SPECTATORS,
  };
}

// Resolves to the running matches of `roomName` on every process, oldest turn
// last: [{ roomId, status, turn, finalTurn, players, spectators, maxSpectators }].
async function listRunningMatches(matchMaker, roomName) {
  const listed = await Promise.race([
    matchMaker.getAllRooms(roomName, "getWatchData"),
    new Promise((resolve) => setTimeout(() => resolve([]), LIST_TIMEOUT_MS).unref()),
  ]);
  return listed
    .filter((entry) => entry && isRunningStatus(entry.status))
    .sort((a, b) => b.turn - a.turn || String(a.roomId).localeCompare(String(b.roomId)));
}

// The HTTP route GET /matches: the running matches as JSON.
function createMatchesRoute(matchMaker, roomName, log) {
  return (req, res) => {
    const url = new URL(req.url, "http://localhost");
    if (url.pathname !== "/matches") return false;
    if (req.method !== "GET") {
      res.writeHead(405, { Allow: "GET" });
      res.end();
      return true;
    }
    listRunningMatches(matchMaker, roomName).then(
      (matches) => {
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ matches }));
      },
      (error) => {
        log(`matches list failed ${JSON.stringify(String((error && error.message) || error))}`);
        res.writeHead(500);
        res.end();
      },
    );
    return true;
  };
}

// "live:bidpvp" names the running matches of "bidpvp" in a room list request;
// null for any other name.
function liveListName(requested) {
  return typeof requested === "string" && requested.startsWith(LIVE_PREFIX) ? requested.slice(LIVE_PREFIX.length) : null;
}

module.exports = { isSpectatorJoin, isRunningStatus, watchData, listRunningMatches, createMatchesRoute, liveListName };
