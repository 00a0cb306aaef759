// Private matches by code: created with the "friends" option, never filled by
// the public queue, joined by a code typed loosely, started by the creator
// or by the end of the wait, refused in words, and the code released with
// the room.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const Colyseus = require("colyseus.js");
const { startTestServer, join, stopAll, waitFor, logged, serverRoom } = require("./helpers");
const { FriendsCodes, normaliseCode, ALPHABET, REFUSALS } = require("../src/FriendsCodes");
const { LocalPresence } = require("colyseus");

// The private match's message to a seat: { code, creator }.
function friendsOf(seat) {
  return waitFor(() => seat.messages.map((message) => message && message.friends).filter(Boolean).pop(), "friends message");
}

// A join request that must be refused: resolves with the JOIN_ERROR text.
function refusal(server, options) {
  const client = new Colyseus.Client(`ws://127.0.0.1:${server.port}`);
  return new Promise((resolve) => {
    client.onError.addOnce((error) => {
      client.close();
      resolve(String(error));
    });
    client.join("bidpvp", { name: "Late", avatar: 0, ...options }).onJoin.add(() => resolve("joined"));
  });
}

test("a code is six characters without look-alikes; typed with spaces, dashes or lower case it is the same code", () => {
  assert.equal(ALPHABET.length, new Set(ALPHABET).size);
  for (const lookAlike of "0O1IL2Z5S8BDQ") assert.ok(!ALPHABET.includes(lookAlike), lookAlike);
  const cases = [
    ["ACE347", "ACE347"],
    [" ace 347 ", "ACE347"],
    ["ace-347", "ACE347"],
    ["AcE\t34 7", "ACE347"],
    ["ACE34", null],
    ["ACE3477", null],
    ["ACE340", null], // 0 is not in the alphabet
    ["", null],
    [42, null],
    [undefined, null],
  ];
  for (const [typed, expected] of cases) assert.equal(normaliseCode(typed), expected, JSON.stringify(typed));
});

test("a claimed code is never handed out again while its room lives, and is free again once released", async () => {
  const presence = new LocalPresence();
  // The same first draw for both: the second claim must draw again.
  const draws = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5];
  const codes = new FriendsCodes(presence, () => draws.shift());
  const first = await codes.claim("room-a");
  const second = await codes.claim("room-b");
  assert.equal(first, ALPHABET[0].repeat(6));
  assert.notEqual(second, first);
  assert.equal(await codes.lookup(first), "room-a");
  assert.equal(await codes.lookup(second), "room-b");
  await codes.release(first);
  assert.equal(await codes.lookup(first), undefined);
  const again = new FriendsCodes(presence, () => 0);
  assert.equal(await again.claim("room-c"), first);
});

test("two friends meet by code; the public queue never fills the private room; the creator starts it with bots", async () => {
  const server = await startTestServer({ BOT_FILL_MS: 0 });
  const seats = [];
  try {
    const creator = await join(server, { name: "Ann", avatar: 1, friends: "new" });
    seats.push(creator);
    const { code, creator: isCreator } = await friendsOf(creator);
    assert.equal(normaliseCode(code), code);
    assert.equal(isCreator, true);
    await logged(server, new RegExp(` event created \\{"friends":"${code}"\\}`));

    // The public queue (bots at once) plays elsewhere.
    const stranger = await join(server, { name: "Sam", avatar: 0 });
    seats.push(stranger);
    assert.notEqual(stranger.room.id, creator.room.id);
    assert.equal(Object.keys(creator.state.players).length, 1);

    const typed = ` ${code.slice(0, 3).toLowerCase()} ${code.slice(3)} `;
    const friend = await join(server, { name: "Bob", avatar: 2, friends: typed });
    seats.push(friend);
    assert.equal(friend.room.id, creator.room.id);
    assert.deepEqual(await friendsOf(friend), { code, creator: false });
    await waitFor(() => Object.keys(creator.state.players).length === 2, "the creator sees the friend");
    assert.equal(creator.state.game.gameStatus, "WAITING", "no bot fill while the friends gather");

    assert.equal(await friend.do("start_match"), "refused: only the match's creator starts it");
    assert.equal(await stranger.do("start_match"), "refused: not a private match");
    assert.equal(await creator.do("start_match"), "accepted");
    await waitFor(() => creator.state.game.gameStatus === "LOADING", "loading");
    const players = Object.values(creator.state.players);
    assert.deepEqual(
      players.map((player) => [player.name, player.isBot]).filter(([, isBot]) => !isBot),
      [
        ["Ann", false],
        ["Bob", false],
      ],
    );
    assert.equal(players.length, 3);
    assert.equal(await creator.do("start_match"), "refused: match already started");
    assert.equal(await refusal(server, { friends: code }), REFUSALS.started);
  } finally {
    await stopAll(server, ...seats);
  }
});

test("a wrong, malformed, full or started code is refused with its reason and logged", async () => {
  const server = await startTestServer();
  const seats = [];
  try {
    const creator = await join(server, { name: "Ann", avatar: 1, friends: "new" });
    seats.push(creator);
    const { code } = await friendsOf(creator);
    const unused = [...ALPHABET].find((character) => character !== code[0]).repeat(6);
    for (const [typed, expected] of [
      ["AB", REFUSALS.malformed],
      [unused, REFUSALS.unknown],
    ]) {
      assert.equal(await refusal(server, { friends: typed }), expected, typed);
    }
    seats.push(await join(server, { name: "Bob", avatar: 2, friends: code }));
    seats.push(await join(server, { name: "Cid", avatar: 3, friends: code }));
    assert.equal(await refusal(server, { friends: code }), REFUSALS.full);
    await logged(server, new RegExp(`^lobby join [\\w-]+ bidpvp refused: ${REFUSALS.full}$`));
    // Three humans and no bot: the creator's start needs no bot.
    assert.equal(await creator.do("start_match"), "accepted");
    await waitFor(() => creator.state.game.gameStatus === "LOADING", "loading");
    assert.ok(Object.values(creator.state.players).every((player) => !player.isBot));
    assert.equal(await refusal(server, { friends: code.toLowerCase() }), REFUSALS.started);
  } finally {
    await stopAll(server, ...seats);
  }
});

test("when the wait runs out bots take the empty seats; a creator who leaves first hands the start on; the code dies with the room", async () => {
  const server = await startTestServer({ FRIENDS_WAIT_MS: 300 });
  const seats = [];
  try {
    // The wait: one human alone, bots after FRIENDS_WAIT_MS.
    const alone = await join(server, { name: "Ann", avatar: 1, friends: "new" });
    seats.push(alone);
    await waitFor(() => alone.state.game.gameStatus === "LOADING", "loading after the wait", 5000);
    await logged(server, / event friends_wait_over /);
    assert.equal(Object.values(alone.state.players).filter((player) => player.isBot).length, 2);

    // A creator who leaves before the start: the friend may start it now.
    const slow = await startTestServer({ FRIENDS_WAIT_MS: 600000 });
    const creator = await join(slow, { name: "Ann", avatar: 1, friends: "new" });
    const { code } = await friendsOf(creator);
    const friend = await join(slow, { name: "Bob", avatar: 2, friends: code });
    const room = serverRoom(slow, creator);
    creator.close();
    await waitFor(() => friend.messages.filter((message) => message && message.friends && message.friends.creator).length === 1, "the start handed on");
    assert.equal(await friend.do("start_match"), "accepted");
    await waitFor(() => friend.state.game.gameStatus === "LOADING", "loading");
    // Everyone leaves: the room goes, and its code with it.
    friend.close();
    await waitFor(() => !slow.rooms.has(room), "the room disposed");
    assert.equal(await refusal(slow, { friends: code }), REFUSALS.unknown);
    await slow.close();
  } finally {
    await stopAll(server, ...seats);
  }
});

test("a friend whose connection drops mid-match takes the seat back with the options it joined with", async () => {
  const server = await startTestServer({ RECONNECT_HOLD_MS: 60000 });
  const seats = [];
  try {
    const creator = await join(server, { name: "Ann", avatar: 1, friends: "new" });
    seats.push(creator);
    const { code } = await friendsOf(creator);
    const friend = await join(server, { name: "Bob", avatar: 2, friends: code });
    seats.push(friend);
    assert.equal(await creator.do("start_match"), "accepted");
    await waitFor(() => friend.state.game.gameStatus === "LOADING", "loading");
    const bobId = friend.id;
    friend.room.leave(false);
    await logged(server, new RegExp(` event seat_held \\{"player":"${bobId}"`));
    // The client sends its join options again, the code among them, with the session id.
    const back = friend.client.rejoin("bidpvp", { sessionId: bobId, friends: code, name: "Bob", avatar: 2 });
    await new Promise((resolve, reject) => {
      back.onJoin.add(resolve);
      back.onError.add(reject);
      friend.client.onError.addOnce((error) => reject(new Error(String(error))));
    });
    assert.equal(back.sessionId, bobId);
    await logged(server, new RegExp(` event reconnected \\{"player":"${bobId}",`));
    back.leave();
  } finally {
    await stopAll(server, ...seats);
  }
});
