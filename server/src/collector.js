// Analytics collector: takes Measurement Protocol POSTs at /mp/collect (and the
// validating /debug/mp/collect), checks them against the service's limits,
// keeps the events (in memory with a cap, optionally appended to a JSONL file)
// and shows the last matches at GET /analytics (JSON at /analytics.json).
// An event whose event_id parameter this client id sent before is a copy (a batch
// sent again after its answer was lost): it is dropped and counted, not stored.
"use strict";

const fs = require("fs");

const LIMITS = {
  eventsPerRequest: 25,
  paramsPerEvent: 25,
  nameLength: 40,
  stringValueLength: 100,
  userPropertyNameLength: 24,
  userPropertyValueLength: 36,
  userProperties: 25,
  userIdLength: 256,
  bodyBytes: 130 * 1024,
  maxAgeMicros: 72 * 3600 * 1e6,
};
const NAME = /^[A-Za-z][A-Za-z0-9_]*$/;
const RESERVED = /^(google_|ga_|firebase_)/;

const chars = (text) => [...text].length;
const isObject = (value) => typeof value === "object" && value !== null && !Array.isArray(value);

function nameProblem(name, max) {
  if (typeof name !== "string" || !NAME.test(name)) return "must start with a letter and hold only letters, digits and _";
  if (name.length > max) return `is longer than ${max} characters`;
  if (RESERVED.test(name)) return "uses a reserved prefix";
  return null;
}

// The validation messages for one request body (already parsed), in the
// service's shape; an empty list means the request is valid.
function validate(body, nowMicros = Date.now() * 1000) {
  const messages = [];
  const add = (fieldPath, description, validationCode = "VALUE_INVALID") =>
    messages.push({ fieldPath, description, validationCode });
  if (!isObject(body)) {
    add("", "the body must be a JSON object");
    return messages;
  }
  if (typeof body.client_id !== "string" || body.client_id === "") add("client_id", "client_id must be a non-empty string", "VALUE_REQUIRED");
  if (body.user_id !== undefined && (typeof body.user_id !== "string" || chars(body.user_id) > LIMITS.userIdLength)) {
    add("user_id", `user_id must be a string of at most ${LIMITS.userIdLength} characters`);
  }
  if (body.user_properties !== undefined) {
    if (!isObject(body.user_properties)) {
      add("user_properties", "user_properties must be an object");
    } else {
      const names = Object.keys(body.user_properties);
      if (names.length > LIMITS.userProperties) add("user_properties", `at most ${LIMITS.userProperties} user properties`, "VALUE_OUT_OF_BOUNDS");
      for (const name of names) {
        const problem = nameProblem(name, LIMITS.userPropertyNameLength);
        if (problem) add(`user_properties.${name}`, `user property name ${problem}`, "NAME_INVALID");
        const entry = body.user_properties[name];
        const value = isObject(entry) ? entry.value : undefined;
        if (!(typeof value === "string" || typeof value === "number")) {
          add(`user_properties.${name}.value`, "a user property needs a string or number value", "VALUE_REQUIRED");
        } else if (chars(String(value)) > LIMITS.userPropertyValueLength) {
          add(`user_properties.${name}.value`, `user property value is longer than ${LIMITS.userPropertyValueLength} characters`, "VALUE_OUT_OF_BOUNDS");
        }
      }
    }
  }
  if (!Array.isArray(body.events) || body.events.length === 0) {
    add("events", "events must be a non-empty list", "VALUE_REQUIRED");
    return messages;
  }
  if (body.events.length > LIMITS.eventsPerRequest) add("events", `at most ${LIMITS.eventsPerRequest} events per request`, "VALUE_OUT_OF_BOUNDS");
  body.events.forEach((event, i) => {
    const at = `events[${i}]`;
    if (!isObject(event)) {
      add(at, "an event must be an object");
      return;
    }
    const problem = nameProblem(event.name, LIMITS.nameLength);
    if (problem) add(`${at}.name`, `event name ${problem}`, "NAME_INVALID");
    if (event.params !== undefined) {
      if (!isObject(event.params)) {
        add(`${at}.params`, "params must be an object");
      } else {
        const names = Object.keys(event.params);
        if (names.length > LIMITS.paramsPerEvent) add(`${at}.params`, `at most ${LIMITS.paramsPerEvent} parameters per event`, "VALUE_OUT_OF_BOUNDS");
        for (const name of names) {
          const paramProblem = nameProblem(name, LIMITS.nameLength);
          if (paramProblem) add(`${at}.params.${name}`, `parameter name ${paramProblem}`, "NAME_INVALID");
          const value = event.params[name];
          if (typeof value === "string") {
            if (chars(value) > LIMITS.stringValueLength) add(`${at}.params.${name}`, `string value is longer than ${LIMITS.stringValueLength} characters`, "VALUE_OUT_OF_BOUNDS");
          } else if (typeof value !== "number" || !Number.isFinite(value)) {
            add(`${at}.params.${name}`, "a parameter value must be a string or a number");
          }
        }
      }
    }
    if (event.timestamp_micros !== undefined) {
      const t = event.timestamp_micros;
      if (!Number.isInteger(t)) add(`${at}.timestamp_micros`, "timestamp_micros must be an integer");
      else if (nowMicros - t > LIMITS.maxAgeMicros) add(`${at}.timestamp_micros`, "the event is more than 72 hours old", "VALUE_OUT_OF_BOUNDS");
    }
  });
  return messages;
}

const escapeHtml = (text) =>
  String(text).replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);

// options: { maxEvents (default 10000), file (JSONL path or null), log (line => void) }.
function createCollector(options = {}) {
  const maxEvents = options.maxEvents || 10000;
  const log = options.log || (() => {});
  const events = [];
  // The ids of the events kept (client id and event_id), oldest first, bounded
  // like the events; `duplicates` counts the copies dropped.
  const seen = new Set();
  const seenOrder = [];
  let duplicates = 0;
  let stream = null;
  if (options.file) {
    stream = fs.createWriteStream(options.file, { flags: "a" });
    stream.on("error", (error) => log(`analytics file ${options.file}: ${error.message}`));
  }

  function store(body) {
    const received = new Date().toISOString();
    for (const event of body.events) {
      const id = event.params && typeof event.params.event_id === "string" ? `${body.client_id} ${event.params.event_id}` : null;
      if (id !== null) {
        if (seen.has(id)) {
          duplicates++;
          continue;
        }
        seen.add(id);
        seenOrder.push(id);
        if (seenOrder.length > maxEvents * 10) seen.delete(seenOrder.shift());
      }
      const record = {
        received,
        client_id: body.client_id,
        user_id: body.user_id === undefined ? null : body.user_id,
        user_properties: body.user_properties || {},
        name: event.name,
        params: event.params || {},
        timestamp_micros: event.timestamp_micros === undefined ? null : event.timestamp_micros,
      };
      events.push(record);
      if (stream) stream.write(`${JSON.stringify(record)}\n`);
    }
    if (events.length > maxEvents) events.splice(0, events.length - maxEvents);
  }

  // The last `count` matches: events grouped by their room_id parameter, or
  // by client id for events without one; groups in order of their last event.
  function matches(count = 20) {
    const groups = new Map();
    for (const event of events) {
      const room = event.params && typeof event.params.room_id === "string" && event.params.room_id !== "" ? event.params.room_id : null;
      const key = room ? `room ${room}` : `client ${event.client_id}`;
      if (!groups.has(key)) groups.set(key, { room, clientId: event.client_id, events: [] });
      const group = groups.get(key);
      groups.delete(key);
      groups.set(key, group); // most recent last
      group.events.push(event);
    }
    return [...groups.values()].slice(-count).reverse();
  }

  // One parameter as "name = value": texts quoted (so "" and " " show), numbers plain.
  function parameter(name, value) {
    const kind = typeof value === "string" ? "s" : "n";
    const shown = typeof value === "string" ? JSON.stringify(value) : String(value);
    return `<span class="p"><span class="k">${escapeHtml(name)}</span> = <span class="${kind}">${escapeHtml(shown)}</span></span>`;
  }

  const clock = (micros) => (Number.isInteger(micros) ? new Date(micros / 1000).toISOString().slice(11, 23) : "");
  const day = (micros) => (Number.isInteger(micros) ? new Date(micros / 1000).toISOString().slice(0, 10) : "");

  function section(group) {
    const title = group.room ? `Room ${escapeHtml(group.room)}` : `Client ${escapeHtml(group.clientId)} (no room)`;
    const first = group.events[0];
    const last = group.events[group.events.length - 1];
    const facts = [
      `${group.events.length} event${group.events.length === 1 ? "" : "s"}`,
      `client ${escapeHtml(first.client_id)}`,
      first.user_id === null ? "no user id" : `user ${escapeHtml(first.user_id)}`,
    ];
    if (Number.isInteger(first.timestamp_micros)) {
      facts.push(`${day(first.timestamp_micros)} ${clock(first.timestamp_micros)} to ${clock(last.timestamp_micros)} UTC`);
    }
    const rows = group.events
      .map((event, i) => {
        // The room is the section's title: its parameter is left out of the rows.
        const params = Object.entries(event.params)
          .filter(([name]) => !(group.room && name === "room_id"))
          .map(([name, value]) => parameter(name, value))
          .join(" ");
        const kind = event.name.split("_")[0].replace(/[^a-z]/g, "");
        return `<tr class="${escapeHtml(event.name)} ${escapeHtml(kind)}"><td class="i">${i + 1}</td><td class="t">${escapeHtml(clock(event.timestamp_micros))}</td><td class="e">${escapeHtml(event.name)}</td><td>${params}</td></tr>`;
      })
      .join("\n");
    return `<section><h2>${title}</h2>
<p class="facts">${facts.join(" · ")}</p>
<table><thead><tr><th>#</th><th>logged (UTC)</th><th>event</th><th>parameters</th></tr></thead>
<tbody>
${rows}
</tbody></table></section>`;
  }

  function page() {
    const sections = matches().map(section);
    return `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Korvadel analytics</title>
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
body{font:14px/1.4 system-ui,sans-serif;margin:1em 2em;color:#222;background:#fafafa}
h1{font-size:1.5em;margin:.2em 0}h2{font-size:1.15em;margin:0 0 .1em}
.summary,.facts{color:#555;margin:.2em 0 .6em}
section{background:#fff;border:1px solid #ddd;border-radius:6px;padding:.8em 1em;margin-bottom:1.2em}
table{border-collapse:collapse;width:100%}
th{background:#eee;text-align:left;font-weight:600;position:sticky;top:0}
td,th{border-bottom:1px solid #e4e4e4;padding:3px 8px;vertical-align:top}
td.i{color:#888;text-align:right;width:2.5em}td.t{font-family:monospace;white-space:nowrap;color:#555;width:8em}
td.e{font-weight:600;white-space:nowrap;width:12em}
tr.turn_finished td{border-top:2px solid #bbb}
tr.match td.e{color:#0a5}tr.auction td.e{color:#a50}tr.player td.e{color:#a05}tr.turn td.e{color:#246}
.p{display:inline-block;margin:1px 10px 1px 0;white-space:nowrap}
.k{color:#555}.s{color:#a31515;font-family:monospace}.n{color:#164;font-family:monospace}
</style></head>
<body><h1>Korvadel analytics: last matches</h1>
<p class="summary">${events.length} event${events.length === 1 ? "" : "s"} stored, ${duplicates} cop${duplicates === 1 ? "y" : "ies"} of events stored already dropped; the most recent match first, its events in the order they were logged. Raw events: <a href="/analytics.json">/analytics.json</a>.</p>
${sections.length ? sections.join("\n") : "<p>No events yet.</p>"}
</body></html>
`;
  }

  function answer(res, status, body, type = "application/json") {
    res.writeHead(status, { "Content-Type": type, "Cache-Control": "no-store" });
    res.end(typeof body === "string" ? body : JSON.stringify(body));
  }

  function collect(req, res, debug) {
    const chunks = [];
    let size = 0;
    let tooLarge = false;
    req.on("data", (chunk) => {
      size += chunk.length;
      if (size > LIMITS.bodyBytes) tooLarge = true;
      else chunks.push(chunk);
    });
    req.on("error", () => {});
    req.on("end", () => {
      let messages;
      let body;
      if (tooLarge) {
        messages = [{ fieldPath: "", description: `the body is larger than ${LIMITS.bodyBytes} bytes`, validationCode: "VALUE_OUT_OF_BOUNDS" }];
      } else {
        try {
          body = JSON.parse(Buffer.concat(chunks).toString("utf8"));
          messages = validate(body);
        } catch (error) {
          messages = [{ fieldPath: "", description: `the body is not JSON: ${error.message}`, validationCode: "VALUE_INVALID" }];
        }
      }
      if (debug) return answer(res, 200, { validationMessages: messages });
      if (messages.length > 0) {
        log(`analytics refused: ${messages[0].fieldPath} ${messages[0].description}`);
        return answer(res, tooLarge ? 413 : 400, { validationMessages: messages });
      }
      store(body);
      res.writeHead(204);
      res.end();
    });
  }

  // Serves the request when it is one of the collector's; false otherwise.
  function handle(req, res) {
    const path = (req.url || "").split("?")[0];
    if (path === "/mp/collect" || path === "/debug/mp/collect") {
      if (req.method !== "POST") {
        answer(res, 405, { error: "POST only" });
        return true;
      }
      collect(req, res, path === "/debug/mp/collect");
      return true;
    }
    if (req.method === "GET" && path === "/analytics") {
      answer(res, 200, page(), "text/html; charset=utf-8");
      return true;
    }
    if (req.method === "GET" && path === "/analytics.json") {
      answer(res, 200, { events, duplicates });
      return true;
    }
    return false;
  }

  // Resolves once the JSONL file has every event.
  function close() {
    return new Promise((resolve) => (stream ? stream.end(resolve) : resolve()));
  }

  return { handle, events, matches, close, duplicates: () => duplicates };
}

module.exports = { createCollector, validate, LIMITS };
