#!/usr/bin/env python3
"""Writes the game's own artwork as SVG: avatars, in-game avatar badges, lobby characters and the
two scene backgrounds. Run from anywhere; the files go next to this script."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# (skin, hair, shirt) per avatar: simple faces that tell the six avatars apart at a glance.
AVATARS = [
    ("#f1c27d", "#6b3e26", "#d9534f"),
    ("#e0ac69", "#1b1b1b", "#5bc0de"),
    ("#ffdbac", "#e6b800", "#5cb85c"),
    ("#c68642", "#3b2219", "#f0ad4e"),
    ("#8d5524", "#0d0d0d", "#9b59b6"),
    ("#f5d0a9", "#b03a2e", "#34495e"),
]
CHARACTERS = ["#2e86c1", "#ca6f1e", "#28b463", "#884ea0"]


def write(path, text):
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


def face(skin, hair, shirt, size):
    s = size / 128.0
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 128 128">
  <circle cx="64" cy="64" r="62" fill="#f4f1ea" stroke="#333" stroke-width="3"/>
  <path d="M20 120 Q64 78 108 120 Z" fill="{shirt}"/>
  <circle cx="64" cy="58" r="30" fill="{skin}"/>
  <path d="M34 52 Q38 22 64 24 Q92 22 94 52 Q80 38 64 40 Q48 38 34 52 Z" fill="{hair}"/>
  <circle cx="53" cy="60" r="4" fill="#222"/>
  <circle cx="75" cy="60" r="4" fill="#222"/>
  <path d="M52 73 Q64 82 76 73" stroke="#222" stroke-width="3" fill="none" stroke-linecap="round"/>
</svg>
"""


def figure(colour):
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="160" height="320" viewBox="0 0 160 320">
  <ellipse cx="80" cy="308" rx="50" ry="10" fill="#000000" fill-opacity="0.2"/>
  <rect x="50" y="200" width="22" height="100" rx="8" fill="#2c3e50"/>
  <rect x="88" y="200" width="22" height="100" rx="8" fill="#2c3e50"/>
  <rect x="38" y="100" width="84" height="112" rx="20" fill="{colour}"/>
  <rect x="18" y="108" width="20" height="80" rx="10" fill="{colour}"/>
  <rect x="122" y="108" width="20" height="80" rx="10" fill="{colour}"/>
  <circle cx="80" cy="62" r="38" fill="#f1c27d"/>
  <circle cx="67" cy="60" r="5" fill="#222"/>
  <circle cx="93" cy="60" r="5" fill="#222"/>
  <path d="M66 78 Q80 88 94 78" stroke="#222" stroke-width="3" fill="none" stroke-linecap="round"/>
</svg>
"""


def background(top, bottom):
    # A sky in bands from `top` to `bottom` (plain fills: the SVG loader has no gradients), a skyline
    # and a road.
    def mix(a, b, t):
        pa = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
        pb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
        return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(pa, pb))
    bands = "\n".join(
        f'  <rect y="{i * 84}" width="540" height="85" fill="{mix(top, bottom, i / 9)}"/>' for i in range(10))
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="540" height="960" viewBox="0 0 540 960">
{bands}
  <g fill="#ffffff" fill-opacity="0.18">
    <rect x="30" y="620" width="90" height="220"/><rect x="140" y="560" width="110" height="280"/>
    <rect x="270" y="650" width="80" height="190"/><rect x="370" y="590" width="130" height="250"/>
  </g>
  <rect y="840" width="540" height="120" fill="#3d3d3d"/>
  <rect x="0" y="895" width="540" height="8" fill="#f4d03f"/>
</svg>
"""


def main():
    for i, (skin, hair, shirt) in enumerate(AVATARS):
        write(f"Avatars/avatar_{i}.svg", face(skin, hair, shirt, 128))
        write(f"Avatars/ingame_avatar_{i}.svg", face(skin, hair, shirt, 64))
    for i, colour in enumerate(CHARACTERS):
        write(f"Characters/character_{i}.svg", figure(colour))
    write("Backgrounds/lobby.svg", background("#1f618d", "#5dade2"))
    write("Backgrounds/game.svg", background("#145a32", "#52be80"))


if __name__ == "__main__":
    main()
