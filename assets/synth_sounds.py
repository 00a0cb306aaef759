#!/usr/bin/env python3
"""Synthesises the game's sound effects and its music loop as 16-bit mono WAV files into the folder
given on the command line (make_sounds.sh turns them into the committed OGG files). Standard
library only; deterministic, so the same files come out every time.

Every sound is built from soft tones (sines with a few decaying harmonics), gentle noise and short
envelopes, then passed through a mild low-pass so nothing is harsh on a phone speaker."""
import array
import math
import os
import random
import sys
import wave

RATE = 44100


def buf(seconds):
    return array.array("f", bytes(4 * int(seconds * RATE)))


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def tone(out, start, freq, dur, amp, harmonics=((1, 1.0), (2, 0.3), (3, 0.08)), attack=0.006, decay=6.0,
         glide=None, vibrato=0.0, wrap=False):
    """Adds a tone at `start` seconds: additive partials with a fast attack and exponential decay.
    `glide` (end frequency) slides the pitch; `wrap` folds a tail that runs past the end onto the
    start, so a loop joins without a click."""
    n = int(dur * RATE)
    s0 = int(start * RATE)
    size = len(out)
    phase = [0.0] * len(harmonics)
    for i in range(n):
        t = i / RATE
        f = freq if glide is None else freq + (glide - freq) * (i / n)
        if vibrato:
            f *= 1 + vibrato * math.sin(2 * math.pi * 5.5 * t)
        env = (t / attack if t < attack else math.exp(-decay * (t - attack)))
        # a short release at the very end so no note stops on a step
        if n - i < 200:
            env *= (n - i) / 200
        v = 0.0
        for k, (mult, a) in enumerate(harmonics):
            phase[k] += 2 * math.pi * f * mult / RATE
            v += a * math.sin(phase[k]) * math.exp(-decay * 0.5 * (mult - 1) * t)
        j = s0 + i
        if j >= size:
            if not wrap:
                break
            j -= size
        out[j] += amp * env * v


def noise(out, start, dur, amp, decay=20.0, attack=0.002, colour=0.85, seed=1, wrap=False):
    """Adds filtered noise (a one-pole low-pass of strength `colour`)."""
    rnd = random.Random(seed)
    n = int(dur * RATE)
    s0 = int(start * RATE)
    last = 0.0
    for i in range(n):
        t = i / RATE
        env = t / attack if t < attack else math.exp(-decay * (t - attack))
        last = colour * last + (1 - colour) * (rnd.random() * 2 - 1)
        j = s0 + i
        if j >= len(out):
            if not wrap:
                break
            j -= len(out)
        out[j] += amp * env * last * 3


def lowpass(out, strength=0.35, loop=False):
    last = out[-1] if loop else 0.0
    for _ in range(2 if loop else 1):
        for i in range(len(out)):
            last = last + (1 - strength) * (out[i] - last)
            out[i] = last


def normalise(out, peak_db):
    peak = max(1e-9, max(abs(x) for x in out))
    gain = 10 ** (peak_db / 20) / peak
    for i in range(len(out)):
        out[i] *= gain


def save(folder, name, out, peak_db=-3.0):
    lowpass(out)
    normalise(out, peak_db)
    pcm = array.array("h", (max(-32767, min(32767, int(x * 32767))) for x in out))
    with wave.open(os.path.join(folder, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


BELL = ((1, 1.0), (2, 0.45), (3, 0.12), (4.2, 0.05))
SOFT = ((1, 1.0), (2, 0.15))
BRASS = ((1, 1.0), (2, 0.6), (3, 0.4), (4, 0.22), (5, 0.1))


def effects(folder):
    # An item comes to the player (dumpster, a sale, a player joining): a bright rising two-note chime.
    o = buf(0.6)
    tone(o, 0.00, midi(84), 0.5, 0.5, BELL, decay=7)
    tone(o, 0.09, midi(91), 0.5, 0.55, BELL, decay=6)
    save(folder, "gameplay_earn_item", o)

    # Turn-end ranking: coins counted up, a quick sparkling arpeggio.
    o = buf(0.75)
    for k, n in enumerate((88, 91, 96, 100)):
        tone(o, 0.06 * k, midi(n), 0.45, 0.4, BELL, decay=9)
    noise(o, 0.0, 0.3, 0.05, decay=18, colour=0.3, seed=3)
    save(folder, "ranking_item_collect", o)

    # The specialist improves a category: a magic rising run with a shimmer on top.
    o = buf(1.3)
    for k, n in enumerate((72, 76, 79, 84, 88, 91)):
        tone(o, 0.07 * k, midi(n), 0.8, 0.35, SOFT, decay=4, vibrato=0.004)
    tone(o, 0.42, midi(96), 0.8, 0.2, BELL, decay=4, vibrato=0.006)
    save(folder, "specialist_improve", o)

    # A full tank: fuel gurgles up in pitch, then a clear ding.
    o = buf(1.25)
    for k in range(9):
        tone(o, 0.07 * k, 180 + 45 * k, 0.09, 0.35, SOFT, decay=25, glide=240 + 45 * k)
    tone(o, 0.72, midi(88), 0.5, 0.5, BELL, decay=6)
    save(folder, "gameplay_gas_full_tank", o)

    # An item leaves the inventory: a soft falling "whoop" and a small thud.
    o = buf(0.45)
    tone(o, 0.0, 620, 0.28, 0.5, SOFT, decay=8, glide=220)
    tone(o, 0.22, 110, 0.2, 0.5, SOFT, decay=18, glide=80)
    save(folder, "gameplay_discard_item", o)

    # A button choice: a short round pop.
    o = buf(0.14)
    tone(o, 0.0, 990, 0.12, 0.6, SOFT, attack=0.002, decay=40, glide=700)
    save(folder, "button_choose_destiny", o, peak_db=-5)

    # Setting off to the destination: a whoosh under two rising notes.
    o = buf(0.6)
    noise(o, 0.0, 0.45, 0.2, decay=6, attack=0.12, colour=0.92, seed=5)
    tone(o, 0.05, midi(79), 0.3, 0.4, SOFT, decay=10)
    tone(o, 0.16, midi(84), 0.4, 0.45, SOFT, decay=8)
    save(folder, "gameplay_go_destiny", o)

    # Winning the auction: a short fanfare ending on a held major chord.
    o = buf(1.8)
    for k, n in enumerate((67, 72, 76)):
        tone(o, 0.11 * k, midi(n), 0.16, 0.35, BRASS, attack=0.01, decay=6)
    for n in (72, 76, 79, 84):
        tone(o, 0.36, midi(n), 1.4, 0.3, BRASS, attack=0.02, decay=2.2, vibrato=0.003)
    noise(o, 0.36, 0.5, 0.06, decay=8, colour=0.4, seed=9)
    save(folder, "gameplay_result", o)

    # Locked: a padlock snapping shut, a low clunk and a metal click.
    o = buf(0.55)
    tone(o, 0.0, 1800, 0.06, 0.25, ((1, 1.0), (2.76, 0.5), (5.4, 0.25)), attack=0.001, decay=60)
    tone(o, 0.05, 150, 0.35, 0.7, SOFT, attack=0.003, decay=12, glide=70)
    noise(o, 0.05, 0.12, 0.12, decay=35, colour=0.6, seed=11)
    tone(o, 0.12, 2400, 0.08, 0.15, ((1, 1.0), (2.76, 0.4)), attack=0.001, decay=50)
    save(folder, "block", o)


def music(folder):
    """32 seconds at 120 beats a minute: 16 bars of C - Am - F - G, two bars each, played twice
    with a lighter first half. Electric-piano chords, a round bass, a pentatonic tune, soft shaker."""
    beat = 0.5
    length = 64 * beat
    o = buf(length)
    chords = [(48, (60, 64, 67)), (45, (57, 60, 64)), (41, (57, 60, 65)), (43, (59, 62, 67))]
    tune = [76, 79, 81, 79, 76, 74, 72, 74, 76, 74, 72, 69, 72, 74, 76, 79,
            81, 79, 76, 74, 76, 72, 69, 72, 74, 76, 74, 72, 71, 74, 79, 74]
    rnd = random.Random(21)
    for bar in range(16):
        root, chord = chords[(bar // 2) % 4]
        t0 = bar * 4 * beat
        second_half = bar >= 8
        # chords on beats 1 and 3 (and pushed eighths in the second half)
        hits = (0, 2) if not second_half else (0, 1.5, 2, 3.5)
        for h in hits:
            for n in chord:
                tone(o, t0 + h * beat, midi(n), 1.2, 0.09, ((1, 1.0), (2, 0.25), (3, 0.05)), attack=0.01,
                     decay=2.5, wrap=True)
        # bass on 1 and 3, a walking note on 4
        for h, n in ((0, root), (2, root), (3, root + 7)):
            tone(o, t0 + h * beat, midi(n - 12 if n >= 48 else n), 0.45 * (2 if h == 2 else 1), 0.22,
                 ((1, 1.0), (2, 0.2)), attack=0.008, decay=3, wrap=True)
        # the tune: two notes a bar, a quaver lilt in the second half
        for k in range(2):
            n = tune[(bar * 2 + k) % len(tune)]
            tone(o, t0 + k * 2 * beat, midi(n), 1.1, 0.12 if second_half else 0.09, BELL, attack=0.01, decay=3,
                 vibrato=0.003, wrap=True)
            if second_half:
                tone(o, t0 + (k * 2 + 1.5) * beat, midi(tune[(bar * 2 + k + 5) % len(tune)]), 0.5, 0.07, BELL,
                     attack=0.01, decay=5, wrap=True)
        # shaker on the off-beats
        for h in range(4):
            noise(o, t0 + (h + 0.5) * beat, 0.08, 0.025 + 0.01 * rnd.random(), decay=45, colour=0.2,
                  seed=bar * 4 + h, wrap=True)
    lowpass(o, 0.4, loop=True)
    normalise(o, -12.0)
    pcm = array.array("h", (max(-32767, min(32767, int(x * 32767))) for x in o))
    with wave.open(os.path.join(folder, "music.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    effects(folder)
    music(folder)


if __name__ == "__main__":
    main()
