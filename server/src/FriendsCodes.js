// Private "play with friends" matches: their six-character codes, kept
// unique among live rooms through the presence (so every process behind the
// proxy sees the same codes), and the routing of a join request that carries
// the "friends" option: "new" creates a private room, a code joins that room
// or is refused with one of REFUSALS.
"use strict";

// No look-alikes: 0/O/Q/D, 1/I/L, 2/Z, 5/S, 8/B are left out.
const ALPHABET = "ACEFGHJKMNPRTUVWXY34679";
const CODE_LENGTH = 6;
const CODES_KEY = "friends:codes"; // hash: code -> roomId
const CLAIM_PREFIX = "friends:claim:"; // counter per code: 1 while one room holds it, 0 when free
const CLAIM_ATTEMPTS = 20;
const NEW = "new";

// The texts of the JOIN_ERROR the client turns into the player's words.
const REFUSALS = {
  malformed: "friends code malformed",
  unknown: "friends code unknown or expired",
  full: "friends match full",
  started: "friends match already started",
};

class FriendsRefusal extends Error {}

// The code as typed, spaces and dashes removed and in upper case; null when
// it is not CODE_LENGTH characters of the alphabet.
function normaliseCode(raw) {
  if (typeof raw !== "string") return null;
  const code = raw.replace(/[\s-]+/g, "").toUpperCase();
  if (code.length !== CODE_LENGTH) return null;
  for (const character of code) if (!ALPHABET.includes(character)) return null;
  return code;
}

class FriendsCodes {
  // presence: the game server's (local or Redis); random() in [0, 1).
  constructor(presence, random = Math.random) {
    this.presence = presence;
    this.random = random;
  }

  drawCode() {
    let code = "";
    for (let k = 0; k < CODE_LENGTH; k++) code += ALPHABET[Math.floor(this.random() * ALPHABET.length)];
    return code;
  }

  // Claims a code no live room holds and binds it to roomId. INCR is atomic on
  // Redis: of two processes drawing the same code, only the first gets 1; the
  // other counts itself out again (DECR: the local presence's DEL leaves
  // counters alone, so both release the same way).
  async claim(roomId) {
    for (let attempt = 0; attempt < CLAIM_ATTEMPTS; attempt++) {
      const code = this.drawCode();
      if ((await this.presence.incr(CLAIM_PREFIX + code)) !== 1) {
        await this.presence.decr(CLAIM_PREFIX + code);
        continue;
      }
      await this.presence.hset(CODES_KEY, code, roomId);
      return code;
    }
    throw new Error(`no free friends code after ${CLAIM_ATTEMPTS} draws`);
  }

  async release(code) {
    await this.presence.hdel(CODES_KEY, code);
    await this.presence.decr(CLAIM_PREFIX + code);
  }

  async lookup(code) {
    return (await this.presence.hget(CODES_KEY, code)) || undefined;
  }

  // What a join request with options.friends goes to: the room name itself for
  // "new" (the matchmaker creates the private room, which no other request
  // fills), the room's id for a code; throws a FriendsRefusal otherwise. The
  // code in `options` is replaced by its normal form.
  async route(matchMaker, roomName, options) {
    if (options.friends === NEW) return roomName;
    const code = normaliseCode(options.friends);
    if (code === null) throw new FriendsRefusal(REFUSALS.malformed);
    const roomId = await this.lookup(code);
    if (roomId === undefined) throw new FriendsRefusal(REFUSALS.unknown);
    let verdict;
    try {
      verdict = (await matchMaker.remoteRoomCall(roomId, "friendsVerdict", [code]))[1];
    } catch (error) {
      verdict = "unknown"; // a room that does not answer is gone
    }
    if (verdict) throw new FriendsRefusal(REFUSALS[verdict] || REFUSALS.unknown);
    options.friends = code;
    return roomId;
  }
}

module.exports = { FriendsCodes, FriendsRefusal, normaliseCode, ALPHABET, CODE_LENGTH, NEW, REFUSALS };
