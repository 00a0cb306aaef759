#!/usr/bin/env node
// Reference client-side decode benchmark: @colyseus/schema 0.4.61 as colyseus.js 0.10.8 uses it, on
// the streams in bench/streams (or the folder given with --dir).
//   NODE_PATH=server/node_modules node bench/tools/bench-js.js [normal|heavy|all] [seconds-per-run=1]
//   NODE_PATH=server/node_modules node bench/tools/bench-js.js --serve [--dir DIR]
// The state types come from the Reflection handshake once (SchemaSerializer.handshake); every
// iteration decodes full.bin into a fresh root of those types, then every patch in order.
// Listeners are attached where a game client attaches them; each one only increments a counter.
// Mode "colyseus.js": per patch Array.from(new Uint8Array(data)) + decode, as Room.onMessageCallback.
// Mode "decode":      decode only, on arrays prepared beforehand.
//
// --serve lets another benchmark alternate its own runs with these on one core: it reads one
// request per line on stdin, "STREAM MODE SECONDS" (or "info STREAM"), and answers each with one
// JSON line. Every stream is checked (final state, stable callback counts) and warmed up (JIT)
// before the first answer.
"use strict";
const fs = require("fs");
const path = require("path");
const readline = require("readline");
const { Reflection, MapSchema, ArraySchema } = require("@colyseus/schema");

const args = process.argv.slice(2);
const dirAt = args.indexOf("--dir");
const DIR = dirAt >= 0 ? args.splice(dirAt, 2)[1] : path.join(__dirname, "..", "streams");
const serve = args[0] === "--serve";
const which = serve ? "all" : args[0] || "all";
const SECONDS = Number(args[1] || 1);
const RUNS = 5;
const MODES = ["colyseus.js", "decode"];

function readFrames(file) {
  const buf = fs.readFileSync(file), frames = [];
  for (let o = 0; o < buf.length;) {
    const len = buf.readUInt32LE(o);
    const ab = new ArrayBuffer(len); new Uint8Array(ab).set(buf.subarray(o + 4, o + 4 + len));
    frames.push(ab); o += 4 + len;
  }
  return frames;
}

// SchemaSerializer.handshake(): reflected types, once per room.
const reflected = Reflection.decode(Array.from(fs.readFileSync(path.join(DIR, "handshake.bin"))));
const RootType = reflected.constructor;
function freshRoot() { // same auto-initialisation Reflection.decode() does for the root
  const root = new RootType();
  for (const f in RootType._schema) {
    const t = RootType._schema[f];
    if (typeof t === "string") continue;
    root[f] = Array.isArray(t) ? new ArraySchema() : t.map ? new MapSchema() : new t();
  }
  return root;
}

const KINDS = ["schemaOnChange", "fieldChanges", "schemaOnRemove", "mapOnAdd", "mapOnChange", "mapOnRemove"];
function counters() { const c = {}; for (const k of KINDS) c[k] = 0; return c; }
const callbacks = (c) => c.schemaOnChange + c.schemaOnRemove + c.mapOnAdd + c.mapOnChange + c.mapOnRemove;

function onChange(obj, c) { obj.onChange = (changes) => { c.schemaOnChange++; c.fieldChanges += changes.length; }; }
function onMap(map, c, onAdd) {
  map.onAdd = (v, k) => { c.mapOnAdd++; if (onAdd) onAdd(v, k); };
  map.onChange = (v, k) => { c.mapOnChange++; };
  map.onRemove = (v, k) => { c.mapOnRemove++; };
}
function attachPlayer(p, c) { onChange(p, c); p.onRemove = () => { c.schemaOnRemove++; }; onMap(p.items, c); onMap(p.buffs, c); }
function attachLock(l, c) { onChange(l, c); l.onRemove = () => { c.schemaOnRemove++; }; onMap(l.playerOrder, c); }
// right after join, before ROOM_STATE arrives
function attachOnJoin(st, c) {
  onChange(st, c); onChange(st.game, c); onChange(st.matchState, c);
  onMap(st.players, c, (p) => attachPlayer(p, c));
}
// in the first onStateChange, once matchState's children exist
function attachOnFirstState(st, c) {
  const m = st.matchState;
  onChange(m.buyersState, c); onMap(m.buyersState.buyers, c); onMap(m.buyersState.playerOrder, c);
  onChange(m.auction, c); onMap(m.auction.items, c); onMap(m.auction.publicBids, c);
  onMap(m.lockStates, c, (l) => attachLock(l, c));
  for (const k in m.lockStates) attachLock(m.lockStates[k], c);
}

// One stream, loaded and checked: iteration(mode) decodes it once; run(mode, iters) times that.
function loadStream(name, sfx) {
  const fullAB = fs.readFileSync(path.join(DIR, `full${sfx}.bin`));
  const frames = readFrames(path.join(DIR, `patches${sfx}.bin`));
  const arrays = frames.map((ab) => Array.from(new Uint8Array(ab)));
  const bytes = frames.reduce((s, ab) => s + ab.byteLength, 0);
  const finalJSON = fs.readFileSync(path.join(DIR, `final${sfx}.json`), "utf8");
  const s = { name, frames: frames.length, patchBytes: bytes, fullBytes: fullAB.length };

  function iteration(mode) { // returns [ns full decode, ns patches]
    const c = counters(), st = freshRoot();
    attachOnJoin(st, c);
    let t0 = process.hrtime.bigint();
    st.decode(Array.from(fullAB));
    const tFull = process.hrtime.bigint() - t0;
    attachOnFirstState(st, c);
    const afterFull = JSON.stringify(c);
    t0 = process.hrtime.bigint();
    if (mode === "colyseus.js") for (let i = 0; i < frames.length; i++) st.decode(Array.from(new Uint8Array(frames[i])));
    else for (let i = 0; i < arrays.length; i++) st.decode(arrays[i]);
    const tPatch = process.hrtime.bigint() - t0;
    const patchC = counters(); const fc = JSON.parse(afterFull);
    for (const k of KINDS) patchC[k] = c[k] - fc[k];
    if (s.expFull === undefined) {
      if (JSON.stringify(st.toJSON()) !== finalJSON) throw new Error(`${name}: final client state != server final state`);
      s.expFull = fc; s.expPatch = patchC;
    } else if (JSON.stringify(fc) !== JSON.stringify(s.expFull) || JSON.stringify(patchC) !== JSON.stringify(s.expPatch)) {
      throw new Error(`${name}: callback counts changed between iterations`);
    }
    return [Number(tFull), Number(tPatch)];
  }
  s.run = (mode, iters) => {
    let full = 0, patch = 0;
    for (let i = 0; i < iters; i++) { const [f, p] = iteration(mode); full += f; patch += p; }
    return { iters, nsPerPatch: patch / (iters * frames.length), usFull: full / iters / 1e3 };
  };
  // Iterations of `mode` that take about `seconds` of patch decoding, after >= 0.5 s of warm-up.
  s.calibrate = (mode, seconds) => {
    let iters = 1, t = 0;
    while (t < 0.5e9) { const st = process.hrtime.bigint(); s.run(mode, iters); t = Number(process.hrtime.bigint() - st); if (t < 0.5e9) iters *= 2; }
    return Math.max(1, Math.round(iters * seconds * 1e9 / t));
  };
  s.callbacks = () => ({ fullState: { total: callbacks(s.expFull), ...s.expFull }, patches: { total: callbacks(s.expPatch), ...s.expPatch } });
  return s;
}

const STREAMS = { normal: "", heavy: "-heavy" };

if (serve) {
  const loaded = {};
  for (const [n, sfx] of Object.entries(STREAMS)) {
    loaded[n] = loadStream(n, sfx);
    loaded[n].iters = {};
    for (const mode of MODES) loaded[n].iters[mode] = loaded[n].calibrate(mode, 1); // iterations per second
  }
  console.log(JSON.stringify({ ready: true, node: process.version }));
  const rl = readline.createInterface({ input: process.stdin });
  rl.on("line", (line) => {
    const [name, mode, secs] = line.trim().split(/\s+/);
    try {
      if (name === "info") {
        const t = loaded[mode];
        console.log(JSON.stringify({ stream: mode, frames: t.frames, patchBytes: t.patchBytes, callbacks: t.callbacks() }));
        return;
      }
      if (!loaded[name] || !MODES.includes(mode)) throw new Error(`bad request: ${line}`);
      const t = loaded[name];
      const r = t.run(mode, Math.max(1, Math.round(t.iters[mode] * Number(secs || 0.5))));
      console.log(JSON.stringify({ stream: name, mode, iters: r.iters, nsPerPatch: r.nsPerPatch, usFull: r.usFull }));
    } catch (e) {
      console.log(JSON.stringify({ error: String(e && e.message) }));
    }
  });
} else {
  const bench = (name, sfx) => {
    const s = loadStream(name, sfx);
    const result = { stream: name, frames: s.frames, patchBytes: s.patchBytes, fullBytes: s.fullBytes, modes: {} };
    for (const mode of MODES) {
      const iters = s.calibrate(mode, SECONDS);
      const runs = [];
      for (let r = 0; r < RUNS; r++) runs.push(s.run(mode, iters));
      const med = (f) => runs.map(f).sort((a, b) => a - b)[RUNS >> 1];
      const ns = med((r) => r.nsPerPatch);
      result.modes[mode] = {
        itersPerRun: iters, nsPerPatch: +ns.toFixed(1), patchesPerSec: Math.round(1e9 / ns),
        MBps: +(s.patchBytes / (ns * s.frames) * 1e3).toFixed(2), usFullState: +med((r) => r.usFull).toFixed(1),
        runsNsPerPatch: runs.map((r) => +r.nsPerPatch.toFixed(1)),
      };
    }
    result.callbacks = s.callbacks();
    return result;
  };
  const streams = which === "all" ? Object.entries(STREAMS) : [[which, STREAMS[which]]];
  const results = { node: process.version, runs: RUNS, secondsPerRun: SECONDS, streams: streams.map(([n, s]) => bench(n, s)) };
  for (const r of results.streams) {
    console.log(`${r.stream}: ${r.frames} patches, ${r.patchBytes} B (+${r.fullBytes} B full state)`);
    for (const [m, v] of Object.entries(r.modes))
      console.log(`  ${m.padEnd(12)} median of ${RUNS}: ${v.nsPerPatch} ns/patch  ${v.patchesPerSec} patches/s  ${v.MBps} MB/s  (full state ${v.usFullState} us; runs ${v.runsNsPerPatch.join(" ")})`);
    console.log(`  callbacks: full state ${JSON.stringify(r.callbacks.fullState)}`);
    console.log(`             patches    ${JSON.stringify(r.callbacks.patches)}`);
  }
}
