// A small Colyseus 0.10.9 server for the room client's integration tests.
//
// Run with NODE_PATH pointing at server/node_modules:
//   node test-server.js [--host 127.0.0.1] [--port 0]
// It prints "LISTENING <port>" once it accepts connections and one line per event the tests look
// for ("JOIN <sessionId> <clientId> <options>", "LEAVE <sessionId> consented=<bool>").
//
// Rooms:
//   "echo"     state TestState; answers the commands below.
//   "mismatch" state whose `counter` is int16 where the client's TestState has int32.
//   "refuse"   refuses every socket in onAuth (the upgrade gets HTTP 401).
'use strict';

const http = require('http');
const colyseus = require('colyseus');
const { Schema, MapSchema, defineTypes } = require('@colyseus/schema');

class TestItem extends Schema {}
defineTypes(TestItem, { label: 'string', count: 'int32' });

class TestState extends Schema {}
defineTypes(TestState, {
  status: 'string',
  counter: 'int32',
  item: TestItem,
  items: { map: TestItem },
  scores: { map: 'int32' },
  lastName: 'string',
});

class MismatchState extends Schema {}
defineTypes(MismatchState, {
  status: 'string',
  counter: 'int16',
  item: TestItem,
  items: { map: TestItem },
  scores: { map: 'int32' },
  lastName: 'string',
});

function print(line) {
  process.stdout.write(line + '\n');
}

class EchoRoom extends colyseus.Room {
  onInit() {
    const state = new TestState();
    state.status = 'waiting';
    state.counter = 0;
    state.item = new TestItem();
    state.item.label = 'first';
    state.item.count = 1;
    state.items = new MapSchema();
    state.scores = new MapSchema();
    this.setState(state);
  }

  onJoin(client, options) {
    this.state.lastName = typeof options.name === 'string' ? options.name : JSON.stringify(options.name);
    const types = {};
    for (const key of Object.keys(options)) {
      types[key] = typeof options[key];
    }
    print(`JOIN ${client.sessionId} ${client.id} ${JSON.stringify(options)}`);
    // What onJoin received, with the JavaScript type of every option.
    this.send(client, { joined: options, types });
  }

  onMessage(client, message) {
    const command = message && message.command;
    switch (command) {
      case 'echo':
        this.send(client, { echo: message });
        break;
      case 'text':
        this.send(client, 'a text message');
        break;
      case 'counter':
        this.state.counter = message.value;
        break;
      case 'add':
        this.state.items[message.key] = Object.assign(new TestItem(), { label: message.label, count: message.count });
        break;
      case 'change':
        this.state.items[message.key].count = message.count;
        break;
      case 'remove':
        delete this.state.items[message.key];
        break;
      case 'score':
        this.state.scores[message.key] = message.value;
        break;
      case 'disconnect':
        this.disconnect();
        break;
      case 'raw':
        // Frames sent as they are, to see how the client copes with malformed input.
        for (const hex of message.frames) {
          client.send(Buffer.from(hex, 'hex'), { binary: true });
        }
        break;
      default:
        this.send(client, { unknown: message });
    }
  }

  onLeave(client, consented) {
    print(`LEAVE ${client.sessionId} consented=${consented}`);
  }
}

class MismatchRoom extends colyseus.Room {
  onInit() {
    const state = new MismatchState();
    state.status = 'waiting';
    state.counter = 7;
    state.item = new TestItem();
    state.items = new MapSchema();
    state.scores = new MapSchema();
    this.setState(state);
  }
  onLeave(client, consented) {
    print(`LEAVE ${client.sessionId} consented=${consented}`);
  }
}

class RefuseRoom extends colyseus.Room {
  onInit() {
    this.setState(new TestState());
  }
  onAuth() {
    return false;
  }
}

function argument(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const host = argument('--host', '127.0.0.1');
const port = Number(argument('--port', '0'));
const httpServer = http.createServer();
const gameServer = new colyseus.Server({ server: httpServer, gracefullyShutdown: false });
gameServer.register('echo', EchoRoom);
gameServer.register('mismatch', MismatchRoom);
gameServer.register('refuse', RefuseRoom);
httpServer.listen(port, host, () => {
  gameServer.registerProcessForDiscovery(httpServer);
  print(`LISTENING ${httpServer.address().port}`);
});
