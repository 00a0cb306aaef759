// The server's log line format (documented at the top of index.js). Lines are
// single-line and machine-readable; hostile text is JSON-escaped so a client
// can never forge or split a line.
"use strict";

const MAX_JSON = 300;
const PLAIN = /^[A-Za-z0-9_:-]{1,40}$/;

function safeJson(value) {
  let text;
  try {
    text = JSON.stringify(value === undefined ? null : value, (key, v) => (typeof v === "bigint" ? String(v) : v));
  } catch (error) {
    text = JSON.stringify(String(value));
  }
  if (text === undefined) text = "null";
  return text.length > MAX_JSON ? `${text.slice(0, MAX_JSON)}...` : text;
}

function token(text) {
  if (typeof text === "string" && PLAIN.test(text)) return text;
  return safeJson(text === null || text === undefined ? "" : String(text));
}

function reasonText(verdict) {
  return String(verdict).replace(/[\u0000-\u001f\u007f]/g, " ").slice(0, MAX_JSON);
}

// room <roomId> cmd <playerId> <command> <argsJSON> accepted|refused: <reason>
function formatCommand(roomId, playerId, command, args, verdict) {
  return `room ${token(roomId)} cmd ${token(playerId)} ${token(command)} ${safeJson(args)} ${reasonText(verdict)}`;
}

// room <roomId> frame <playerId> refused: <reason>   (a room socket's frame that is no command)
// lobby frame <clientId> refused: <reason>           (the matchmaking socket)
function formatFrame(roomId, who, reason) {
  const where = roomId ? `room ${token(roomId)}` : "lobby";
  return `${where} frame ${token(who)} refused: ${reasonText(reason)}`;
}

// lobby join <clientId> <roomName> accepted|refused: <reason>
function formatLobbyJoin(clientId, roomName, verdict) {
  return `lobby join ${token(clientId)} ${token(roomName)} ${reasonText(verdict)}`;
}

// room <roomId> event <name> <detailsJSON>
function formatEvent(roomId, name, details) {
  return `room ${token(roomId)} event ${name} ${safeJson(details)}`;
}

module.exports = { formatCommand, formatFrame, formatLobbyJoin, formatEvent, safeJson };
