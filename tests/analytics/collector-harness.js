// The reference server's analytics collector on its own HTTP server for the client's tests, with a
// switch that makes the next collect requests fail: POST /fault {"status":503,"count":3}, or that
// lets them be stored and then cuts the connection before the answer: POST /fault {"lose":1}.
// GET /requests.json lists every collect request as {status, events, at (ms)}. Prints "LISTENING <port>".
"use strict";

const http = require("http");
const path = require("path");
const { createCollector } = require(path.join(__dirname, "..", "..", "server", "src", "collector"));

const collector = createCollector({ log: (line) => console.log(line) });
const requests = [];
let fault = { status: 0, count: 0, lose: 0 };

const server = http.createServer((req, res) => {
  const url = (req.url || "").split("?")[0];
  if (req.method === "POST" && url === "/fault") {
    let text = "";
    req.on("data", (chunk) => (text += chunk));
    req.on("end", () => {
      fault = Object.assign({ status: 0, count: 0, lose: 0 }, JSON.parse(text));
      res.writeHead(204);
      res.end();
    });
    return;
  }
  if (req.method === "GET" && url === "/requests.json") {
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(JSON.stringify(requests));
    return;
  }
  if (url === "/mp/collect" && fault.count > 0) {
    fault.count--;
    req.resume();
    req.on("end", () => {
      requests.push({ status: fault.status, events: null, at: Date.now() });
      res.writeHead(fault.status, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ error: `fault ${fault.status}` }));
    });
    return;
  }
  if (url === "/mp/collect" && fault.lose > 0) {
    fault.lose--;
    const before = collector.events.length;
    res.writeHead = () => res;
    res.end = () => {
      requests.push({ status: 0, events: collector.events.length - before, at: Date.now() });
      req.socket.destroy();
    };
  } else if (url === "/mp/collect") {
    const before = collector.events.length;
    res.on("finish", () => requests.push({ status: res.statusCode, events: collector.events.length - before, at: Date.now() }));
  }
  if (!collector.handle(req, res)) {
    res.writeHead(404);
    res.end();
  }
});

server.listen(0, "127.0.0.1", () => console.log(`LISTENING ${server.address().port}`));
