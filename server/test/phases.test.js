// What every client must get to see: each phase of each turn in at least one
// patch (even when the server could run through it at once), and the room
// kept after "ENDED" until its clients have left, up to a cap.
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const { startTestServer, join, waitFor, logged, stopAll } = require("./helpers");

// Records every turnState a seat's copy of the state took, patch by patch.
function recordPhases(seat) {
  const seen = [];
  seat.room.state.matchState.onChange = (changes) => {
    for (const change of changes) {
      if (change.field === "turnState") seen.push(`${seat.room.state.matchState.turnNumber}:${change.value}`);
    }
  };
  return seen;
}

function expectedPhases(turns) {
  const phases = [];
  for (let turn = 1; turn <= turns; turn++) for (const phase of ["DECISION", "LOCK", "ACTION"]) phases.push(`${turn}:${phase}`);
  return phases;
}

test("every phase of every turn reaches every client in a patch, however fast the server goes through it", async () => {
  // [case, config, what the seats do]
  const cases = [
    // Nobody chooses: decision timeouts alone; ACTION has nothing to wait for.
    ["nobody chooses", { MAX_PLAYERS: 2, READY_TIMEOUT: 1, DECISION_TIMEOUT: 1, FINAL_TURN: 3 }, () => {}],
    // Both choose at once and end at once: no phase waits for a timer.
    [
      "everyone answers at once",
      { MAX_PLAYERS: 2, FINAL_TURN: 3, auctionTurns: [] },
      (seats) => {
        seats.forEach((seat, k) => {
          seat.room.state.matchState.onChange = ((previous) => (changes) => {
            previous(changes);
            const state = seat.room.state.matchState.turnState;
            // Different destinations: no lock state to answer.
            if (state === "DECISION") seat.send(k === 0 ? "GAS_STATION" : "DUMPSTER");
            if (state === "ACTION") seat.send("end_action");
          })(seat.room.state.matchState.onChange);
        });
      },
    ],
  ];
  for (const [name, config, drive] of cases) {
    const server = await startTestServer({ BOT_FILL_MS: 600000, ...config });
    const a = await join(server, { name: "Ann", avatar: 1 });
    const b = await join(server, { name: "Bob", avatar: 2 });
    try {
      const seen = [recordPhases(a), recordPhases(b)];
      drive([a, b]);
      await waitFor(() => a.messages.length === 1 && b.messages.length === 1, "configuration");
      a.send("ready");
      b.send("ready");
      await waitFor(() => a.state.game.gameStatus === "ENDED" && b.state.game.gameStatus === "ENDED", `${name}: the end`);
      // Three phases a turn, none skipped (LOADING went out before the recorders).
      for (const phases of seen) assert.deepEqual(phases.filter((p) => !p.endsWith(":LOADING")), expectedPhases(config.FINAL_TURN), name);
    } finally {
      await stopAll(server, a, b);
    }
  }
});

test("after ENDED the room stays until its clients have left, so the ranking and winner's screen are not cut short", async () => {
  // --speed 50 would once have closed the room 100 ms after ENDED.
  const server = await startTestServer(
    { END_LINGER_MS: undefined, MAX_PLAYERS: 2, BOT_FILL_MS: 600000, READY_TIMEOUT: 1, DECISION_TIMEOUT: 1, FINAL_TURN: 1 },
    { speed: 50 },
  );
  const a = await join(server, { name: "Ann", avatar: 1 });
  const b = await join(server, { name: "Bob", avatar: 2 });
  try {
    let left = 0;
    a.room.onLeave.add(() => left++);
    b.room.onLeave.add(() => left++);
    await waitFor(() => a.state.game.gameStatus === "ENDED" && b.state.game.gameStatus === "ENDED", "the end");
    // Well past the old linger: both still in the room, nothing closed.
    await new Promise((resolve) => setTimeout(resolve, 600));
    assert.equal(left, 0, "no client was sent away");
    assert.equal(server.rooms.size, 1);
    a.room.leave();
    await waitFor(() => left === 1, "Ann left");
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.equal(server.rooms.size, 1, "Bob still reads his screen");
    b.room.leave();
    await logged(server, / event disposed /, "the room closed after the last client left");
    assert.ok(!server.lines.some((line) => line.includes(" event end_linger_cap ")));
  } finally {
    await stopAll(server, a, b);
  }
});

test("a client that never leaves after ENDED is closed at the cap", async () => {
  const server = await startTestServer({ MAX_PLAYERS: 1, READY_TIMEOUT: 1, DECISION_TIMEOUT: 1, FINAL_TURN: 1, END_LINGER_MS: 200 });
  const seat = await join(server);
  try {
    let left = false;
    seat.room.onLeave.add(() => (left = true));
    await logged(server, / event end_linger_cap \{"clients":1\}/, "the cap");
    await logged(server, / event disposed /, "the room closed");
    await waitFor(() => left, "the client told");
  } finally {
    await stopAll(server, seat);
  }
});
