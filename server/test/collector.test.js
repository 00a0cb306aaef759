// The analytics collector on the game server's own port: Measurement Protocol
// POSTs checked against the limits, the debug path's validation messages, the
// stored events, the JSONL file and the /analytics page.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { startServer } = require("../src/server");

const nowMicros = () => Date.now() * 1000;
const event = (name, params = {}, extra = {}) => ({ name, params, timestamp_micros: nowMicros(), ...extra });
const body = (events, extra = {}) => ({ client_id: "c1", user_id: "uber_user_510", events, ...extra });

async function withServer(options, run) {
  const lines = [];
  const server = await startServer({ host: "127.0.0.1", port: 0, seed: 1, log: (line) => lines.push(line), ...options });
  const base = `http://127.0.0.1:${server.port}`;
  try {
    await run({ base, server, lines });
  } finally {
    await server.close();
  }
}

const post = (url, data) =>
  fetch(url, { method: "POST", headers: { "Content-Type": "application/json" }, body: typeof data === "string" ? data : JSON.stringify(data) });

test("a valid request is stored in order and shown grouped by room", async () => {
  await withServer({}, async ({ base }) => {
    const first = await post(`${base}/mp/collect?measurement_id=G-1&api_secret=s`, body([
      event("match_started", { room_id: "R1", number_of_users: 1, auction_order: "[ 3 ,6 ,9]" }),
      event("turn_finished", { room_id: "R1", current_turn: 1, combo_bonus_value: 1.5 }),
    ], { user_properties: { sign_up_method: { value: "Google" } } }));
    assert.equal(first.status, 204);
    assert.equal((await post(`${base}/mp/collect`, body([event("unlock_achievement", { achievement_id: "OpenAppFirstTime" })]))).status, 204);
    assert.equal((await post(`${base}/mp/collect`, body([event("match_finished", { room_id: "R1", note: "<b>&" })]))).status, 204);

    const { events } = await (await fetch(`${base}/analytics.json`)).json();
    assert.deepEqual(events.map((e) => e.name), ["match_started", "turn_finished", "unlock_achievement", "match_finished"]);
    assert.deepEqual(Object.keys(events[0].params), ["room_id", "number_of_users", "auction_order"]);
    assert.equal(events[1].params.combo_bonus_value, 1.5);
    assert.equal(events[0].user_id, "uber_user_510");

    const page = await fetch(`${base}/analytics`);
    assert.match(page.headers.get("content-type"), /text\/html/);
    const html = await page.text();
    // Room R1 is the most recent group and lists its three events in order; the start-up event,
    // which carries no room, is grouped by its client.
    const room = html.indexOf("Room R1");
    const client = html.indexOf("Client c1 (no room)");
    assert.ok(room >= 0 && client > room, html);
    const inRoom = html.slice(room, client);
    assert.ok(inRoom.indexOf("match_started") < inRoom.indexOf("turn_finished"));
    assert.ok(inRoom.indexOf("turn_finished") < inRoom.indexOf("match_finished"));
    // Texts quoted, numbers plain; the room is the title, not repeated in every row.
    const shown = inRoom.replace(/<[^>]*>/g, "");
    assert.ok(shown.includes("auction_order = &quot;[ 3 ,6 ,9]&quot;"), shown);
    assert.ok(shown.includes("number_of_users = 1") && shown.includes("combo_bonus_value = 1.5"), shown);
    assert.ok(!shown.includes("room_id ="), shown);
    assert.ok(html.includes("Client c1 (no room)") && html.includes("user uber_user_510"));
    assert.ok(html.includes("&lt;b&gt;&amp;") && !html.includes("<b>&"), "texts are escaped");
  });
});

test("requests outside the limits are refused with validation messages and store nothing", async () => {
  const long = (n) => "a".repeat(n);
  const manyParams = Object.fromEntries(Array.from({ length: 26 }, (_, i) => [`p${i}`, i]));
  const cases = [
    ["26 events", body(Array.from({ length: 26 }, () => event("e"))), "events"],
    ["26 parameters", body([event("e", manyParams)]), "events[0].params"],
    ["a 41-character event name", body([event(long(41))]), "events[0].name"],
    ["a name not starting with a letter", body([event("1abc")]), "events[0].name"],
    ["a reserved prefix", body([event("firebase_x")]), "events[0].name"],
    ["a 41-character parameter name", body([event("e", { [long(41)]: 1 })]), `events[0].params.${long(41)}`],
    ["a 101-character string", body([event("e", { s: long(101) })]), "events[0].params.s"],
    ["a parameter that is neither string nor number", body([event("e", { s: true })]), "events[0].params.s"],
    ["an event 73 hours old", body([event("e", {}, { timestamp_micros: nowMicros() - 73 * 3600e6 })]), "events[0].timestamp_micros"],
    ["no client id", { events: [event("e")] }, "client_id"],
    ["no events", body([]), "events"],
    ["a 37-character user property", body([event("e")], { user_properties: { p: { value: long(37) } } }), "user_properties.p.value"],
  ];
  await withServer({}, async ({ base, lines }) => {
    for (const [what, data, fieldPath] of cases) {
      const debug = await post(`${base}/debug/mp/collect`, data);
      assert.equal(debug.status, 200, what);
      const { validationMessages } = await debug.json();
      assert.ok(validationMessages.some((m) => m.fieldPath === fieldPath), `${what}: ${JSON.stringify(validationMessages)}`);
      const real = await post(`${base}/mp/collect`, data);
      assert.equal(real.status, 400, what);
    }
    // Exactly at the limits: accepted.
    const edge = body(Array.from({ length: 25 }, () => event(long(40), { s: long(100) })));
    assert.deepEqual((await (await post(`${base}/debug/mp/collect`, edge)).json()).validationMessages, []);
    const huge = body([event("e", { s: long(100) })], { user_id: long(140 * 1024) });
    assert.equal((await post(`${base}/mp/collect`, huge)).status, 413);
    assert.equal((await post(`${base}/mp/collect`, "{not json")).status, 400);
    assert.equal((await fetch(`${base}/mp/collect`)).status, 405);
    // The debug path stores nothing, even for a valid request.
    assert.equal((await post(`${base}/debug/mp/collect`, body([event("valid")]))).status, 200);
    const { events } = await (await fetch(`${base}/analytics.json`)).json();
    assert.deepEqual(events, []);
    assert.ok(lines.some((line) => line.startsWith("analytics refused: events")));
  });
});

test("the game server still answers 404 elsewhere and events go to the JSONL file", async () => {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "collector-")), "events.jsonl");
  await withServer({ analyticsFile: file }, async ({ base }) => {
    assert.equal((await fetch(`${base}/other`)).status, 404);
    assert.equal((await post(`${base}/mp/collect`, body([event("a", { room_id: "R" }), event("b")]))).status, 204);
  });
  const lines = fs.readFileSync(file, "utf8").trim().split("\n").map((line) => JSON.parse(line));
  assert.deepEqual(lines.map((e) => [e.name, e.client_id]), [["a", "c1"], ["b", "c1"]]);
});

test("an event sent again with the same event_id by the same client is stored once and counted", async () => {
  await withServer({}, async ({ base }) => {
    const batch = body([event("turn_started", { room_id: "R1", event_id: "a-1" }), event("turn_finished", { room_id: "R1", event_id: "a-2" })]);
    assert.equal((await post(`${base}/mp/collect`, batch)).status, 204);
    assert.equal((await post(`${base}/mp/collect`, batch)).status, 204); // the answer to the first was lost
    // Another client's id, or an event without one, is not a copy.
    assert.equal((await post(`${base}/mp/collect`, body([event("turn_started", { event_id: "a-1" })], { client_id: "c2" }))).status, 204);
    assert.equal((await post(`${base}/mp/collect`, body([event("no_id"), event("no_id")]))).status, 204);
    const { events, duplicates } = await (await fetch(`${base}/analytics.json`)).json();
    assert.deepEqual(events.map((e) => `${e.client_id} ${e.name}`), ["c1 turn_started", "c1 turn_finished", "c2 turn_started", "c1 no_id", "c1 no_id"]);
    assert.equal(duplicates, 2);
    const html = await (await fetch(`${base}/analytics`)).text();
    assert.ok(html.includes("5 events stored, 2 copies of events stored already dropped"), html);
  });
});
