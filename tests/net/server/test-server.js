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
//   "game"     state with the game's GlobalState layout; plays a short fixed script after each
//              join (one change per patch), then disconnects the room. With the option
//              "silent": true it sends the state only, then stops reading its socket (pings
//              unanswered), as a frozen server does. "script": "refs" sets a ref to null and back
//              and adds map keys; "script": "bad-patch" sends a patch that does not decode. Both
//              then disconnect the room. With "mute": true it sends the state only and goes on answering
//              pings, as a server whose match has stalled.
//
// A second, hostile server (its port printed as "HOSTILE <port>" before LISTENING) speaks the
// matchmaking protocol wrongly; the first path segment of the socket URL picks the fault:
//   /bad-id               USER_ID with a client id the client must refuse
//   /wrong-request        answers a join with another requestId
//   /no-answer            never answers a join
//   /truncated-join-room  reserves a seat; the room socket then sends a JOIN_ROOM cut short
//   /close-after-seat     reserves a seat; the room socket then closes the TCP connection at once
//   /truncated-id         a USER_ID frame whose length byte runs past its end
//   /unknown-code         a frame of an unknown protocol code instead of USER_ID
//   /close-after-open     closes the socket (code 1000) as soon as it is open
//   /oversized            a WebSocket frame header announcing 1 TiB
//   /late-answer          answers a join only after --late-ms (default 1500) ms, then the next one at once
// The matchmaking faults that send no USER_ID (bad-id, truncated-id, unknown-code, oversized) answer no
// join either. With --fault NAME, a socket URL without a fault segment (the game's own) gets that fault.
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

// The game's room state layout.
class ServerGameState extends Schema {}
defineTypes(ServerGameState, { gameStatus: 'string', winner: 'string' });
class BuyerState extends Schema {}
defineTypes(BuyerState, { buyers: { map: 'string' }, playerOrder: { map: 'string' }, currentPlayerIndex: 'int8' });
class AuctionState extends Schema {}
defineTypes(AuctionState, {
  items: { map: 'string' },
  minimumBid: 'int32',
  duration: 'int32',
  status: 'string',
  round: 'int16',
  publicBids: { map: 'int32' },
  winner: 'string',
});
class LockState extends Schema {}
defineTypes(LockState, { playerOrder: { map: 'string' }, lockingIndex: 'int8', lockedBy: 'string' });
class MatchState extends Schema {}
defineTypes(MatchState, {
  turnNumber: 'int8',
  turnState: 'string',
  specialist: 'string',
  buyersState: BuyerState,
  auction: AuctionState,
  lockStates: { map: LockState },
});
class PlayerState extends Schema {}
defineTypes(PlayerState, {
  id: 'string',
  name: 'string',
  clientId: 'string',
  ready: 'boolean',
  money: 'int32',
  gas: 'int8',
  items: { map: 'int8' },
  buffs: { map: 'int8' },
  lastPlace: 'string',
  action: 'string',
  lockTokens: 'int8',
  locked: 'boolean',
  lastDumpsterItem: 'string',
  lastSpecialistBuff: 'string',
  actionEnded: 'boolean',
  connected: 'boolean',
  avatar: 'int8',
  isBot: 'boolean',
});
class GlobalState extends Schema {}
defineTypes(GlobalState, { game: ServerGameState, matchState: MatchState, players: { map: PlayerState } });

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
      case 'socket':
        // Bytes written on the TCP connection past the WebSocket framing (hostile frames), then
        // the connection ended ("end"), reset ("reset"), no longer read ("stop-reading") or left open.
        client._socket.write(Buffer.from(message.hex, 'hex'), () => {
          if (message.then === 'end') client._socket.end();
          if (message.then === 'reset') client._socket.resetAndDestroy();
          if (message.then === 'stop-reading') client._socket.pause();
        });
        break;
      case 'silent':
        client._socket.pause(); // nothing is read any more: pings go unanswered
        break;
      case 'big':
        client.send(Buffer.alloc(message.size, 0x2a), { binary: true });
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

class GameRoom extends colyseus.Room {
  onInit() {
    const state = new GlobalState();
    state.game = Object.assign(new ServerGameState(), { gameStatus: 'WAITING', winner: '' });
    const match = new MatchState();
    match.turnNumber = 0;
    match.turnState = '';
    match.buyersState = new BuyerState();
    match.buyersState.buyers = new MapSchema();
    match.buyersState.playerOrder = new MapSchema();
    match.auction = new AuctionState();
    match.auction.items = new MapSchema();
    match.auction.publicBids = new MapSchema();
    match.lockStates = new MapSchema();
    state.matchState = match;
    state.players = new MapSchema();
    this.setState(state);
  }

  onJoin(client, options) {
    const player = new PlayerState();
    Object.assign(player, {
      id: client.sessionId,
      name: options.name,
      clientId: client.id,
      money: 1000,
      gas: 10,
      avatar: options.avatar,
      connected: true,
    });
    player.items = new MapSchema();
    player.buffs = new MapSchema();
    this.state.players[client.sessionId] = player;
    const id = client.sessionId;
    if (options.mute === true) return; // the state, then nothing: pings are still answered
    if (options.silent === true) {
      this.clock.setTimeout(() => client._socket.pause(), 300);
      return;
    }
    if (options.script === 'refs' || options.script === 'bad-patch') {
      const steps = options.script === 'refs' ? [
        () => { this.state.matchState.auction = null; },
        () => {
          const auction = new AuctionState();
          auction.items = new MapSchema();
          auction.publicBids = new MapSchema();
          auction.status = 'open';
          this.state.matchState.auction = auction;
        },
        () => { this.state.players[id].items.apple = 2; },
        () => { this.state.players[id].items.pear = 1; },
        () => this.disconnect(),
      ] : [
        () => { client.send(Buffer.from([15]), { binary: true }); client.send(Buffer.from([0xff, 0xff]), { binary: true }); },
        () => this.disconnect(),
      ];
      steps.forEach((step, i) => this.clock.setTimeout(step, 150 * (i + 1)));
      return;
    }
    const steps = [
      () => {
        this.state.game.gameStatus = 'LOADING';
        this.send(client, JSON.stringify({ version: 1 }));
      },
      () => {
        this.state.players[id].items.apple = 2;
        this.state.matchState.auction.publicBids[id] = 4800;
      },
      () => {
        this.state.players[id].items.apple = 3;
        this.state.players[id].money = -20;
        const lock = new LockState();
        lock.playerOrder = new MapSchema();
        lock.playerOrder['0'] = id;
        lock.lockingIndex = 0;
        this.state.matchState.lockStates.market = lock;
      },
      () => {
        delete this.state.matchState.lockStates.market;
      },
      () => {
        this.state.game.winner = client.id;
        this.state.game.gameStatus = 'ENDED';
      },
      () => this.disconnect(),
    ];
    steps.forEach((step, i) => this.clock.setTimeout(step, 150 * (i + 1)));
  }
}

function argument(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

// The hostile matchmaking server (see the top of this file).
function startHostile(host, done) {
  const WebSocket = require('ws');
  const notepack = require('notepack.io');
  const shortString = (text) => Buffer.concat([Buffer.from([Buffer.byteLength(text)]), Buffer.from(text)]);
  const server = http.createServer();
  const wss = new WebSocket.Server({ server });
  wss.on('connection', (socket, request) => {
    const segments = request.url.split('?')[0].split('/').filter((part) => part.length > 0);
    if (segments.length === 0 && defaultFault) segments.push(defaultFault);
    const fault = segments[0];
    print(`HOSTILE-CONNECTION ${request.url}`);
    if (segments.length > 1) { // a room socket: /<fault>/<processId>/<roomId>
      if (fault === 'truncated-join-room') socket.send(Buffer.from('0a0561', 'hex'));
      if (fault === 'close-after-seat') socket._socket.destroy();
      return;
    }
    if (fault === 'close-after-open') {
      socket.close(1000);
      return;
    }
    if (fault === 'truncated-id') socket.send(Buffer.from('010a616263', 'hex'));
    else if (fault === 'unknown-code') socket.send(Buffer.from('2a0102', 'hex'));
    else if (fault === 'oversized') socket._socket.write(Buffer.from('827f0000010000000000', 'hex'));
    else socket.send(Buffer.concat([Buffer.from([1]), shortString(fault === 'bad-id' ? 'a/b?c' : 'hostileId1')]));
    const silent = ['bad-id', 'truncated-id', 'unknown-code', 'oversized', 'no-answer'];
    let answered = 0;
    socket.on('message', (data) => {
      let request;
      try {
        request = notepack.decode(data);
      } catch (e) {
        return;
      }
      if (!Array.isArray(request) || request[0] !== 9) return;
      const requestId = request[2] && request[2].requestId;
      if (silent.includes(fault)) return;
      const reply = fault === 'wrong-request' ? (requestId + 7) % 255 : requestId;
      const send = () => socket.send(Buffer.concat([Buffer.from([9, reply]), shortString('r1'), shortString('p1')]));
      if (fault === 'late-answer' && answered++ === 0) setTimeout(send, lateMs);
      else send();
    });
  });
  server.listen(0, host, () => done(server.address().port));
}

const defaultFault = argument('--fault', '');
const lateMs = Number(argument('--late-ms', '1500'));
const host = argument('--host', '127.0.0.1');
const port = Number(argument('--port', '0'));
const httpServer = http.createServer();
const gameServer = new colyseus.Server({ server: httpServer, gracefullyShutdown: false });
gameServer.register('echo', EchoRoom);
gameServer.register('mismatch', MismatchRoom);
gameServer.register('refuse', RefuseRoom);
gameServer.register('game', GameRoom);
startHostile(host, (hostilePort) => {
  print(`HOSTILE ${hostilePort}`);
  httpServer.listen(port, host, () => {
    gameServer.registerProcessForDiscovery(httpServer);
    print(`LISTENING ${httpServer.address().port}`);
  });
});
