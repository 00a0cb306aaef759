// The players' survey on the game server's own port: the form, answers checked and kept (in memory and
// in the JSONL file), refused answers told in the form again, and the list of answers.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { startServer } = require("../src/server");

async function withServer(options, run) {
  const lines = [];
  const server = await startServer({ host: "127.0.0.1", port: 0, seed: 1, log: (line) => lines.push(line), ...options });
  try {
    await run({ base: `http://127.0.0.1:${server.port}`, lines });
  } finally {
    await server.close();
  }
}

const send = (base, fields) =>
  fetch(`${base}/survey`, {
    method: "POST",
    headers: { "Content-Type": "application/x-www-form-urlencoded" },
    body: new URLSearchParams(fields).toString(),
  });

test("the form is served, answers are kept and listed, and bad ones are refused with the reason", async () => {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "korvadel-survey-")), "answers.jsonl");
  await withServer({ surveyFile: file }, async ({ base }) => {
    const form = await fetch(`${base}/survey`);
    assert.equal(form.status, 200);
    const html = await form.text();
    for (const name of ["fun", "clear", "again", "comment"]) assert.match(html, new RegExp(`name="${name}"`));

    const cases = [
      { fields: { fun: "4", clear: "mostly", again: "yes", comment: "the <auction> was fun" }, status: 200 },
      { fields: { fun: "9", clear: "yes", again: "yes" }, status: 400, reason: /from 1 to 5/ },
      { fields: { fun: "3", clear: "perhaps", again: "no" }, status: 400, reason: /one of yes, mostly, no/ },
      { fields: { fun: "2", clear: "no", again: "maybe", comment: "x".repeat(1001) }, status: 400, reason: /longer than/ },
      { fields: { fun: "5", clear: "yes", again: "maybe" }, status: 200 },
    ];
    for (const c of cases) {
      const res = await send(base, c.fields);
      assert.equal(res.status, c.status, JSON.stringify(c.fields));
      if (c.reason) assert.match(await res.text(), c.reason);
    }
    const { answers } = await (await fetch(`${base}/survey/answers.json`)).json();
    assert.deepEqual(
      answers.map(({ fun, clear, again, comment }) => ({ fun, clear, again, comment })),
      [
        { fun: 4, clear: "mostly", again: "yes", comment: "the <auction> was fun" },
        { fun: 5, clear: "yes", again: "maybe", comment: "" },
      ],
    );
    const list = await (await fetch(`${base}/survey/answers`)).text();
    assert.match(list, /2 answers/);
    assert.match(list, /the &lt;auction&gt; was fun/); // escaped
    assert.equal((await fetch(`${base}/survey`, { method: "PUT" })).status, 405);
  });
  const kept = fs.readFileSync(file, "utf8").trim().split("\n").map((line) => JSON.parse(line));
  assert.deepEqual(kept.map((a) => a.fun), [4, 5]);
});
