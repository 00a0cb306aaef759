#!/usr/bin/env node
// Writes vectors.jsonl: frames produced by the real @colyseus/schema 0.4.61 encoder (the server's)
// for every wire type and map operation, each with the encoder-side state after it as JSON.
//   node gen-vectors.js [output]   (default: vectors.jsonl beside this script)
"use strict";
const fs = require("fs");
const path = require("path");
const { createRequire } = require("module");

const serverRequire = createRequire(path.join(__dirname, "..", "..", "..", "server", "package.json"));
const { Schema, MapSchema, type } = serverRequire("@colyseus/schema");

class Item extends Schema {}
type("int32")(Item.prototype, "n");
type("string")(Item.prototype, "s");

// Field order here is the field index order of AllTypes in the C++ test records.
class AllTypes extends Schema {}
const fields = [
  ["str", "string"], ["num", "number"], ["flag", "boolean"],
  ["i8", "int8"], ["u8", "uint8"], ["i16", "int16"], ["u16", "uint16"],
  ["i32", "int32"], ["u32", "uint32"], ["i64", "int64"], ["u64", "uint64"],
  ["f32", "float32"], ["f64", "float64"],
  ["child", Item],
  ["mapI8", { map: "int8" }], ["mapI32", { map: "int32" }], ["mapStr", { map: "string" }],
  ["mapNum", { map: "number" }], ["mapBool", { map: "boolean" }], ["mapU16", { map: "uint16" }],
  ["mapF64", { map: "float64" }], ["items", { map: Item }], ["mapU8", { map: "uint8" }],
];
for (const [name, t] of fields) type(t)(AllTypes.prototype, name);

// 0.4.61's `delete` on a map of numbers throws before it records anything (it looks the value up in
// an index only maps of records have) unless the value is undefined: a server removes such a key by
// clearing it first, and the patch then carries the removal.
const removeKey = (map, key) => { map[key] = undefined; delete map[key]; };
// A step that replaces a record: the wire carries only the new record's set fields, so a client
// that merges in place (as the reference does) keeps the old record's other fields.
const merged = (step) => Object.assign(step, { merged: true });
const hex = (bytes) => Buffer.from(bytes).toString("hex");
const item = (n, s) => { const i = new Item(); if (n !== undefined) i.n = n; if (s !== undefined) i.s = s; return i; };

// Each scenario: a list of steps, the first encoded as a full state, the others as patches.
const scenarios = [
  ["primitives", [
    (st) => {
      st.str = "Zoë €🚀"; st.num = 300; st.flag = true; st.i8 = -128; st.u8 = 255; st.i16 = -32768;
      st.u16 = 65535; st.i32 = -250; st.u32 = 4294967295; st.i64 = -2; st.u64 = 9007199254740991;
      st.f32 = 1.5; st.f64 = 0.1;
    },
    (st) => { st.num = -33; st.i8 = 127; st.str = "x".repeat(300); st.flag = false; },
    (st) => { st.num = 65536; st.u32 = 0; st.i64 = 4294967296; st.str = ""; },
    (st) => { st.num = 1.25; st.num = 2.5; st.f64 = -1e300; },
    (st) => { st.num = -129; st.f32 = -0.5; st.u16 = 0; },
    (st) => { st.num = 2147483648; st.i32 = 2147483647; st.str = "y".repeat(40); },
  ]],
  ["child-record", [
    (st) => { st.child = item(1, "one"); },
    (st) => { st.child.n = 2; },
    merged((st) => { st.child = item(3); }), // replaced: the client merges in place, keeping s
    (st) => { st.child.s = "again"; st.str = "after"; },
  ]],
  ["primitive-maps", [
    (st) => {
      st.mapI8 = new MapSchema({ apple: 2, gem: 1 });
      st.mapI32 = new MapSchema({ p1: 300, p2: -250 });
      st.mapStr = new MapSchema({ "0": "a", "1": "b" });
      st.mapNum = new MapSchema({ x: 1.5 });
      st.mapBool = new MapSchema({ on: true, off: false });
      st.mapU16 = new MapSchema({ w: 513 });
      st.mapF64 = new MapSchema({ pi: 3.25 });
    },
    (st) => { st.mapI8.apple = 5; st.mapI8.pear = 3; st.mapStr["2"] = "c"; },
    (st) => { st.mapI32.p3 = 77; st.mapNum.x = -7; st.mapBool.off = true; st.mapU16.w = 4; },
    (st) => { st.mapStr["0"] = "z"; st.mapF64.e = 2.5; st.mapI32.p1 = 1; },
  ]],
  // int32 values whose low byte is c0 (removal marker) in maps: 4800 = c0 12 00 00, 448 = c0 01 00 00
  ["c0-values", [
    (st) => { st.mapI32 = new MapSchema({ a: 4800, b: 448 }); },
    (st) => { st.mapI32.a = 192; st.mapI32.c = 4800; },
    (st) => { st.mapI32.b = -64; st.mapU16 = new MapSchema({ k: 4800 }); },
    (st) => { st.mapI32.a = 4800; st.mapI32.b = 4800; st.str = "tail"; },
    (st) => { st.mapI32.c = 448; st.mapF64 = new MapSchema({ f: 2.2250738585072014e-308 }); },
  ]],
  ["record-maps", [
    (st) => { st.items = new MapSchema({ a: item(1, "x"), b: item(2) }); },
    (st) => { st.items.a.n = 10; st.items.c = item(3, "new"); },
    (st) => { delete st.items.b; },
    merged((st) => { st.items.a = item(11); }), // replaced: merged in place on the client
    (st) => { st.items.b = item(4, "back"); st.items.c.s = "changed"; },
    (st) => { delete st.items.a; delete st.items.c; },
    (st) => { st.items.d = item(5); delete st.items.d; st.items.e = item(6); },
  ]],
  // Removals from maps of one-byte numbers: the key's index (or its name, for a key the client never
  // saw) followed by c0, the byte that would also be -64.
  ["int8-removals", [
    (st) => { st.mapI8 = new MapSchema({ a: 1, b: 2, c: 3, d: 4 }); st.mapU8 = new MapSchema({ x: 200, y: 7, z: 9 }); },
    (st) => { removeKey(st.mapI8, "b"); st.mapI8.d = 5; removeKey(st.mapU8, "x"); },
    (st) => { st.mapI8.c = 6; st.mapI8.d = 7; st.mapU8.z = 10; }, // indexes after the removal
    (st) => { st.mapI8.e = 8; removeKey(st.mapI8, "e"); removeKey(st.mapI8, "a"); st.mapU8.x = 1; },
    (st) => { st.mapI8.d = 0; st.mapU8.x = 2; removeKey(st.mapU8, "y"); },
    (st) => { removeKey(st.mapI8, "c"); removeKey(st.mapI8, "d"); st.mapI8.f = 9; st.mapU8.z = 11; },
    (st) => { st.mapI8.f = 10; st.mapU8.x = 3; },
  ]],
  // A key deleted and added again in one patch goes to the end of the server's key order; the next
  // patch's indexes count it there.
  ["readd-key", [
    (st) => { st.items = new MapSchema({ a: item(1), b: item(2), c: item(3) }); },
    (st) => { delete st.items.a; st.items.a = item(9); },
    (st) => { st.items.b.n = 7; st.items.a.n = 4; },
    (st) => { st.items.e = item(5); delete st.items.b; st.items.b = item(8); },
    (st) => { st.items.c.n = 30; st.items.e.n = 50; st.items.b.n = 80; st.items.a.n = 40; },
  ]],
  ["many-keys", [
    (st) => { const m = {}; for (let i = 0; i < 40; i++) m["k" + i] = i; st.mapI8 = new MapSchema(m); },
    (st) => { for (let i = 0; i < 40; i += 3) st.mapI8["k" + i] = -i; },
    (st) => { for (let i = 40; i < 300; i++) st.mapI8["k" + i] = i % 100; },
    (st) => { st.mapI8.k299 = 1; st.mapI8.k0 = 7; st.mapI8.k150 = 9; },
  ]],
];

const lines = [];
for (const [name, steps] of scenarios) {
  const st = new AllTypes();
  let inherited = false; // once a step merged, later states carry the merged fields on the client too
  steps.forEach((step, i) => {
    step(st);
    const bytes = i === 0 ? st.encodeAll() : st.encode();
    if (i === 0) st.encode(); // flush the change lists, as a room does after its first patch
    inherited = inherited || step.merged === true;
    lines.push(JSON.stringify({ scenario: name, step: i, kind: i === 0 ? "state" : "patch", hex: hex(bytes),
                                merged: inherited, state: st.toJSON() }));
  });
}
const out = process.argv[2] || path.join(__dirname, "vectors.jsonl");
fs.writeFileSync(out, lines.join("\n") + "\n");
