// Seeded pseudo-random generator (mulberry32) so that --seed replays a match.
"use strict";

class Random {
  constructor(seed) {
    this._state = seed >>> 0;
  }

  // Uniform float in [0, 1).
  next() {
    this._state = (this._state + 0x6d2b79f5) >>> 0;
    let t = this._state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }

  // Uniform integer in [min, max], both included.
  int(min, max) {
    return min + Math.floor(this.next() * (max - min + 1));
  }

  pick(list) {
    return list[Math.floor(this.next() * list.length)];
  }

  // `count` distinct entries of `list` (repeats only when the list is shorter).
  sample(list, count) {
    const pool = list.slice();
    const out = [];
    for (let i = 0; i < count; i++) {
      if (pool.length === 0) pool.push(...list);
      out.push(pool.splice(Math.floor(this.next() * pool.length), 1)[0]);
    }
    return out;
  }
}

module.exports = { Random };
