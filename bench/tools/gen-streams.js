#!/usr/bin/env node
// The decoder benchmark's streams: a deterministic match simulation encoded with the real
// @colyseus/schema 0.4.61 encoder, holding only what a 0.4.61 server can send, removals from the
// maps of int8 included.
//   NODE_PATH=server/node_modules node bench/tools/gen-streams.js
// Writes (in bench/streams):
//   handshake.bin                 Reflection.encode(state), as colyseus 0.10 sends on JOIN_ROOM
//   full.bin / full-heavy.bin     state.encodeAll() after players joined (ROOM_STATE payload)
//   patches.bin / patches-heavy.bin   every state.encode() (ROOM_STATE_PATCH payload) as
//                                 frames: uint32 little-endian length + bytes
//   final.json / final-heavy.json server state toJSON() after the last patch
//   streams.json                  sizes and hashes
// Every frame is checked on the spot: a client built from the handshake decodes it and
// its toJSON() must equal the server's (same keys, same order, same values).
"use strict";
const fs = require("fs");
const path = require("path");
const crypto = require("crypto");
const { Reflection } = require("@colyseus/schema");
const S = require("./schema");

const OUT = path.join(__dirname, "..", "streams");
const PLACES = ["market", "dumpster", "gas_station", "specialist", "buyers"];
const SPECIALISTS = ["mechanic", "hacker", "broker", "scavenger"];
const BUFFS = ["speed", "luck", "shield", "discount", "double_gas", "magnet"];
const ID_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";

const CONFIGS = {
  normal: { seed: 0x5eed0001, players: 3, turns: 12, itemPool: 24, startItems: 4, buyers: 4,
            buyerChurn: 2, auctionLots: 3, opsPerAction: 1, suffix: "" },
  heavy:  { seed: 0x5eed0002, players: 8, turns: 12, itemPool: 400, startItems: 200, buyers: 200,
            buyerChurn: 40, auctionLots: 200, opsPerAction: 10, suffix: "-heavy" },
};

function mulberry32(a) {
  return function () {
    a |= 0; a = (a + 0x6d2b79f5) | 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// 0.4.61's `delete` on a map of primitives throws before it records anything (ChangeTree.deleteIndex
// looks the value up in an index only maps of records have) unless the value is undefined: a server
// removes such a key by clearing it first, and the patch then carries the key's index (or its name,
// for a key the client never saw) followed by c0. Sold-out items and spent buffs leave their maps
// that way; bids are reset to 0 and auction lots are slots that the next auction overwrites. A key is
// never removed and set again within one patch: 0.4.61 would send the new value under its old index
// while moving the key to the end of its own order.
function mapDelete(map, key) {
  if (typeof map[key] !== "object") map[key] = undefined;
  delete map[key];
}

function simulate(name, cfg) {
  const rnd = mulberry32(cfg.seed);
  const ri = (n) => Math.floor(rnd() * n);
  const pick = (a) => a[ri(a.length)];
  const nid = () => { let s = ""; for (let i = 0; i < 9; i++) s += ID_CHARS[ri(64)]; return s; };
  const itemName = (i) => "item_" + String(i).padStart(3, "0");
  const clamp8 = (v, lo, hi) => Math.max(lo, Math.min(hi, v));
  let nilCollisionsAvoided = 0;

  const state = new S.GlobalState();
  const ms = state.matchState;
  const frames = [];
  let client;

  const check = (what) => {
    const a = JSON.stringify(client.toJSON()), b = JSON.stringify(state.toJSON());
    if (a !== b) throw new Error(`${name}: client/server state differ after ${what}\nclient ${a}\nserver ${b}`);
  };
  const emit = () => {
    if (!state.$changed) return;
    const buf = Buffer.from(state.encode()); // ws does Buffer.from(array): values are truncated to bytes
    frames.push(buf);
    client.decode(Array.from(buf));
    check(`patch #${frames.length}`);
  };

  // ---- players join -------------------------------------------------------------------
  const sids = [];
  for (let p = 0; p < cfg.players; p++) {
    const pl = new S.PlayerState();
    const sid = nid();
    pl.id = sid; pl.name = "Player " + (p + 1); pl.clientId = nid();
    pl.money = 100; pl.gas = 20; pl.lockTokens = 2; pl.avatar = p; pl.isBot = p === cfg.players - 1;
    const pool = Array.from({ length: cfg.itemPool }, (_, i) => i);
    for (let k = 0; k < cfg.startItems; k++) {
      const j = pool.splice(ri(pool.length), 1)[0];
      pl.items[itemName(j)] = 1 + ri(3);
    }
    pl.buffs[pick(BUFFS)] = 2;
    state.players[sid] = pl;
    sids.push(sid);
  }
  state.encode(); // earlier patches already broadcast; also builds the encoder's map indexes
  const handshake = Buffer.from(Reflection.encode(state));
  const full = Buffer.from(state.encodeAll());
  client = Reflection.decode(Array.from(handshake));
  client.decode(Array.from(full));
  check("full state");

  const P = (sid) => state.players[sid];
  const itemKeys = (pl) => Object.keys(pl.items);
  const takeItem = (pl, k) => { if (pl.items[k] > 1) pl.items[k] = pl.items[k] - 1; else mapDelete(pl.items, k); };

  // ---- lobby -> game start ---------------------------------------------------------------
  for (const sid of sids) { P(sid).ready = true; emit(); }
  state.game.gameStatus = "PLAYING";
  for (let b = 0; b < cfg.buyers; b++) ms.buyersState.buyers["buyer_" + String(b).padStart(3, "0")] = itemName(ri(cfg.itemPool));
  sids.forEach((sid, i) => { ms.buyersState.playerOrder[String(i)] = sid; });
  emit();

  for (let t = 1; t <= cfg.turns; t++) {
    // DECISION
    ms.turnNumber = t; ms.turnState = "DECISION"; ms.specialist = pick(SPECIALISTS);
    for (const sid of sids) { const pl = P(sid); pl.action = ""; pl.actionEnded = false; pl.locked = false; }
    const bkeys = Object.keys(ms.buyersState.buyers);
    for (let c = 0; c < cfg.buyerChurn; c++) ms.buyersState.buyers[pick(bkeys)] = itemName(ri(cfg.itemPool));
    if (t === 5) P(sids[0]).connected = false;
    if (t === 6) P(sids[0]).connected = true;
    emit();
    const order = sids.slice(t % sids.length).concat(sids.slice(0, t % sids.length));
    for (const sid of order) { P(sid).action = pick(PLACES); emit(); }

    // LOCK
    ms.turnState = "LOCK";
    const byPlace = {};
    for (const sid of order) (byPlace[P(sid).action] = byPlace[P(sid).action] || []).push(sid);
    for (const place of Object.keys(byPlace)) {
      const ls = new S.LockState();
      byPlace[place].forEach((sid, i) => { ls.playerOrder[String(i)] = sid; });
      ms.lockStates[place] = ls;
    }
    emit();
    for (const place of Object.keys(byPlace)) {
      byPlace[place].forEach((sid, i) => {
        const ls = ms.lockStates[place], pl = P(sid);
        ls.lockingIndex = i; ls.lockedBy = sid; pl.locked = true;
        if (pl.lockTokens > 0 && rnd() < 0.5) pl.lockTokens = pl.lockTokens - 1;
        emit();
      });
    }

    // ACTION
    ms.turnState = "ACTION";
    sids.forEach((_, i) => { ms.buyersState.playerOrder[String(i)] = order[i]; });
    ms.buyersState.currentPlayerIndex = 0;
    emit();
    order.forEach((sid, i) => {
      const pl = P(sid);
      ms.buyersState.currentPlayerIndex = i;
      for (let op = 0; op < cfg.opsPerAction; op++) {
        const keys = itemKeys(pl);
        switch (pl.action) {
          case "market": if (keys.length) {
            takeItem(pl, pick(keys));
            pl.money = pl.money + 10 + ri(20);
          } break;
          case "dumpster": {
            const k = itemName(ri(cfg.itemPool));
            pl.items[k] = clamp8((pl.items[k] || 0) + 1, 0, 127);
            pl.lastDumpsterItem = k;
          } break;
          case "gas_station": pl.gas = clamp8(pl.gas + 3, 0, 100); pl.money = pl.money - 5; break;
          case "specialist": {
            const b = pick(BUFFS);
            pl.buffs[b] = clamp8((pl.buffs[b] || 0) + 2, 0, 9);
            pl.lastSpecialistBuff = b; pl.money = pl.money - 20;
          } break;
          case "buyers": {
            const b = pick(Object.keys(ms.buyersState.buyers));
            const want = ms.buyersState.buyers[b];
            if (pl.items[want] > 0) {
              takeItem(pl, want);
              pl.money = pl.money + 50;
            } else if (keys.length) {
              takeItem(pl, pick(keys)); pl.money = pl.money + 15;
            }
            ms.buyersState.buyers[b] = itemName(ri(cfg.itemPool));
          } break;
        }
      }
      pl.gas = clamp8(pl.gas - 1 - ri(2), 0, 100);
      pl.lastPlace = pl.action; pl.actionEnded = true;
      emit();
    });

    // AUCTION every 3rd turn
    if (t % 3 === 0) {
      const au = ms.auction;
      au.status = "OPEN"; au.round = 1; au.minimumBid = 40 + ri(60); au.duration = 15000; au.winner = "";
      for (let k = 0; k < cfg.auctionLots; k++) au.items["lot_" + String(k).padStart(3, "0")] = itemName(ri(cfg.itemPool));
      emit();
      let best = au.minimumBid, bestSid = "";
      for (let r = 1; r <= 3; r++) {
        for (const sid of order) {
          if (rnd() < 0.25) continue; // passes
          let bid = best + 5 + ri(60) + (t === 12 && r === 3 ? 150 : 0);
          // 0.4.x NIL-collision (schema issue #44): a map<int32> value whose first byte is 0xc0
          // is read as a removal. Nudge the bid so the stream stays decodable.
          while ((bid & 0xff) === 0xc0) { bid++; nilCollisionsAvoided++; }
          au.publicBids[sid] = bid; best = bid; bestSid = sid;
          emit();
        }
        if (r < 3) { au.round = r + 1; emit(); }
      }
      au.status = "CLOSED"; au.winner = bestSid;
      if (bestSid) {
        const w = P(bestSid);
        w.money = w.money - best;
        for (const lot of Object.keys(au.items)) { const k = au.items[lot]; w.items[k] = clamp8((w.items[k] || 0) + 1, 0, 127); }
      }
      emit();
      // 0 reads as "no bid"; the lots stay until the next auction overwrites their slots.
      for (const k of Object.keys(au.publicBids)) au.publicBids[k] = 0;
      au.status = "IDLE"; au.round = 0;
      emit();
    }

    // END of turn
    for (const place of Object.keys(ms.lockStates)) mapDelete(ms.lockStates, place);
    ms.turnState = "END";
    for (const sid of sids) {
      const pl = P(sid);
      for (const b of Object.keys(pl.buffs)) if (pl.buffs[b] > 1) pl.buffs[b] = pl.buffs[b] - 1; else mapDelete(pl.buffs, b);
    }
    emit();
  }
  const richest = sids.reduce((a, b) => (P(b).money > P(a).money ? b : a));
  state.game.gameStatus = "FINISHED"; state.game.winner = richest; ms.turnState = "GAME_OVER";
  emit();

  const lp = Buffer.concat(frames.flatMap((f) => { const h = Buffer.alloc(4); h.writeUInt32LE(f.length); return [h, f]; }));
  fs.writeFileSync(path.join(OUT, `full${cfg.suffix}.bin`), full);
  fs.writeFileSync(path.join(OUT, `patches${cfg.suffix}.bin`), lp);
  fs.writeFileSync(path.join(OUT, `final${cfg.suffix}.json`), JSON.stringify(state.toJSON()));
  const sha = (b) => crypto.createHash("sha256").update(b).digest("hex").slice(0, 16);
  return { handshake, info: {
    players: cfg.players, turns: cfg.turns, fullBytes: full.length, frames: frames.length,
    patchPayloadBytes: frames.reduce((s, f) => s + f.length, 0), fileBytes: lp.length,
    maxFrame: Math.max(...frames.map((f) => f.length)), nilCollisionsAvoided,
    sha256: { full: sha(full), patches: sha(lp) },
  } };
}

const out = {};
let hs;
for (const [name, cfg] of Object.entries(CONFIGS)) {
  const r = simulate(name, cfg);
  if (hs && !hs.equals(r.handshake)) throw new Error("handshake differs between streams");
  hs = r.handshake;
  out[name] = r.info;
}
fs.writeFileSync(path.join(OUT, "handshake.bin"), hs);
out.handshakeBytes = hs.length;
fs.writeFileSync(path.join(OUT, "streams.json"), JSON.stringify(out, null, 2) + "\n");
console.log(JSON.stringify(out, null, 2));
console.log("OK: every frame decoded by a handshake-built client matches the server state");
