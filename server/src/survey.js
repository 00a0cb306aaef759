// The players' survey on the game server's own port: the form the client's survey button opens (GET
// /survey), its answers taken (POST /survey, a form post) and kept (in memory with a cap, optionally
// appended to a JSONL file), and every answer listed at GET /survey/answers (JSON at
// /survey/answers.json).
"use strict";

const fs = require("fs");

const QUESTIONS = [
  { name: "fun", label: "How much did you enjoy the match?", kind: "scale" },
  { name: "clear", label: "Did the screens tell you what was happening?", kind: "choice", options: ["yes", "mostly", "no"] },
  { name: "again", label: "Would you play another match?", kind: "choice", options: ["yes", "maybe", "no"] },
  { name: "comment", label: "What confused you, or what would you change?", kind: "text" },
];
const MAX_BODY = 16 * 1024;
const MAX_TEXT = 1000;

const escapeHtml = (text) =>
  String(text).replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);

// The answer kept for a form body, or the reason it is refused.
function parseAnswer(formText) {
  const form = new URLSearchParams(formText);
  const answer = {};
  for (const question of QUESTIONS) {
    const value = (form.get(question.name) || "").trim();
    if (question.kind === "scale") {
      const n = Number(value);
      if (!Number.isInteger(n) || n < 1 || n > 5) return { error: `"${question.name}" must be a whole number from 1 to 5` };
      answer[question.name] = n;
    } else if (question.kind === "choice") {
      if (!question.options.includes(value)) return { error: `"${question.name}" must be one of ${question.options.join(", ")}` };
      answer[question.name] = value;
    } else {
      if ([...value].length > MAX_TEXT) return { error: `"${question.name}" is longer than ${MAX_TEXT} characters` };
      answer[question.name] = value;
    }
  }
  return { answer };
}

const STYLE = `body{font:17px/1.45 system-ui,sans-serif;margin:0;padding:1em;background:#fff4dc;color:#2d2a3e}
h1{font-size:1.4em;margin:.2em 0 .6em}fieldset{border:3px solid #2d2a3e;border-radius:14px;margin:0 0 1em;padding:.6em 1em;background:#fffaf0}
legend{font-weight:700;padding:0 .3em}label{margin-right:1em;white-space:nowrap}textarea{width:100%;min-height:5em;font:inherit;box-sizing:border-box}
button{font:700 1.1em system-ui,sans-serif;color:#fff;background:#52b86a;border:3px solid #2d2a3e;border-radius:14px;padding:.5em 1.6em}
.error{color:#c43a34;font-weight:700}table{border-collapse:collapse;width:100%;background:#fffaf0}td,th{border-bottom:1px solid #e4d8bd;padding:4px 8px;text-align:left;vertical-align:top}`;

function formPage(error = "") {
  const fields = QUESTIONS.map((question) => {
    let input;
    if (question.kind === "scale") {
      input = [1, 2, 3, 4, 5].map((n) => `<label><input type="radio" name="${question.name}" value="${n}" required> ${n}</label>`).join("");
    } else if (question.kind === "choice") {
      input = question.options.map((o) => `<label><input type="radio" name="${question.name}" value="${o}" required> ${o}</label>`).join("");
    } else {
      input = `<textarea name="${question.name}" maxlength="${MAX_TEXT}"></textarea>`;
    }
    return `<fieldset><legend>${escapeHtml(question.label)}</legend>${input}</fieldset>`;
  });
  return `<!doctype html><html><head><meta charset="utf-8"><title>Korvadel survey</title>
<meta name="viewport" content="width=device-width, initial-scale=1"><style>${STYLE}</style></head>
<body><h1>Tell us about your match</h1>${error ? `<p class="error">${escapeHtml(error)}</p>` : ""}
<form method="post" action="/survey">${fields.join("\n")}<button type="submit">Send</button></form></body></html>
`;
}

// options: { maxAnswers (default 10000), file (JSONL path or null), log (line => void) }.
function createSurvey(options = {}) {
  const maxAnswers = options.maxAnswers || 10000;
  const log = options.log || (() => {});
  const answers = [];
  const stream = options.file ? fs.createWriteStream(options.file, { flags: "a" }) : null;

  function keep(answer) {
    const entry = { at: new Date().toISOString(), ...answer };
    answers.push(entry);
    if (answers.length > maxAnswers) answers.shift();
    if (stream) stream.write(`${JSON.stringify(entry)}\n`);
    log(`survey answer ${answers.length}: fun ${answer.fun}, clear ${answer.clear}, again ${answer.again}`);
  }

  function answersPage() {
    const rows = answers
      .slice()
      .reverse()
      .map((a) => `<tr><td>${escapeHtml(a.at)}</td>${QUESTIONS.map((q) => `<td>${escapeHtml(a[q.name])}</td>`).join("")}</tr>`);
    return `<!doctype html><html><head><meta charset="utf-8"><title>Korvadel survey answers</title><style>${STYLE}</style></head>
<body><h1>Korvadel survey: ${answers.length} answer${answers.length === 1 ? "" : "s"}</h1>
<p>The most recent first. Raw answers: <a href="/survey/answers.json">/survey/answers.json</a>.</p>
${rows.length ? `<table><tr><th>when</th>${QUESTIONS.map((q) => `<th>${escapeHtml(q.name)}</th>`).join("")}</tr>${rows.join("\n")}</table>` : "<p>No answers yet.</p>"}
</body></html>
`;
  }

  function answer(res, status, body, type) {
    res.writeHead(status, { "Content-Type": type, "Cache-Control": "no-store" });
    res.end(body);
  }

  function take(req, res) {
    const chunks = [];
    let size = 0;
    req.on("data", (chunk) => {
      size += chunk.length;
      if (size <= MAX_BODY) chunks.push(chunk);
    });
    req.on("error", () => {});
    req.on("end", () => {
      const parsed = size > MAX_BODY ? { error: "the answer is too long" } : parseAnswer(Buffer.concat(chunks).toString("utf8"));
      if (parsed.error) {
        log(`survey refused: ${parsed.error}`);
        return answer(res, 400, formPage(parsed.error), "text/html; charset=utf-8");
      }
      keep(parsed.answer);
      answer(res, 200, `<!doctype html><html><head><meta charset="utf-8"><title>Thank you</title><style>${STYLE}</style></head>
<body><h1>Thank you!</h1><p>Your answers are in. You can close this page.</p></body></html>
`, "text/html; charset=utf-8");
    });
  }

  // Serves the request when it is one of the survey's; false otherwise.
  function handle(req, res) {
    const path = (req.url || "").split("?")[0];
    if (path === "/survey") {
      if (req.method === "GET") answer(res, 200, formPage(), "text/html; charset=utf-8");
      else if (req.method === "POST") take(req, res);
      else answer(res, 405, "GET or POST only", "text/plain");
      return true;
    }
    if (req.method === "GET" && path === "/survey/answers") {
      answer(res, 200, answersPage(), "text/html; charset=utf-8");
      return true;
    }
    if (req.method === "GET" && path === "/survey/answers.json") {
      answer(res, 200, JSON.stringify({ answers }), "application/json");
      return true;
    }
    return false;
  }

  function close() {
    return new Promise((resolve) => (stream ? stream.end(resolve) : resolve()));
  }

  return { handle, answers, close };
}

module.exports = { createSurvey, parseAnswer, QUESTIONS };
