// Registers a server process where the framework's proxy looks for it: the
// "colyseus:nodes" set of the shared presence and its discovery channel,
// entries "<processId>/<address>:<port>" (what Server.listen() would do; this
// server listens on its own HTTP server).
"use strict";

const frameworkDiscovery = require("colyseus/lib/discovery");

function node(gameServer, httpServer) {
  return { addressInfo: httpServer.address(), processId: gameServer.processId };
}

const discovery = {
  register(gameServer, httpServer) {
    frameworkDiscovery.registerNode(gameServer.presence, node(gameServer, httpServer));
  },
  unregister(gameServer, httpServer) {
    if (httpServer.address()) frameworkDiscovery.unregisterNode(gameServer.presence, node(gameServer, httpServer));
  },
};

module.exports = { discovery };
