#!/usr/bin/env python3
"""Writes all of the game's own artwork as SVG, in one flat style: bold dark outlines, warm city
colours, few shapes. The files go next to this script; run from anywhere:

    python3 assets/make_art.py

The SVGs are read by SDL2_image's nanosvg, so they keep to its subset: paths, basic shapes, solid
fills and strokes, group opacity, and gradients only in userSpaceOnUse coordinates (nanosvg
misplaces objectBoundingBox ones). No text (words are drawn as strokes), filters, masks, clips,
<use> or CSS. Every file has a fixed width and height: its size in logical units."""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# ---- palette ---------------------------------------------------------------------------------
OUT = "#2d2a3e"      # every outline
CREAM = "#fff4dc"
PAPER = "#fbe9c6"
ASPHALT = "#5b5870"
ROAD_LINE = "#f7e9c3"
GRASS = "#8cc56b"
GRASS_DARK = "#5fa052"
PAVEMENT = "#e9d3ad"
BRICK = "#d9734e"
ROOF = "#c8513c"
YELLOW = "#ffc94a"
ORANGE = "#ff9a3c"
TEAL = "#3bb5a8"
BLUE = "#4d8fd6"
SKY = "#9fd6e8"
PINK = "#f27e9b"
PURPLE = "#8e6bc7"
GREEN = "#52b86a"
RED = "#e5534b"
GREY = "#a7a3b5"
GOLD = "#ffcf3f"
GOLD_DARK = "#e0a21a"
SILVER = "#d7dde6"
WOOD = "#b77a45"
WOOD_DARK = "#8a5530"
SKIN = ["#f1c27d", "#e0ac69", "#ffdbac", "#c68642", "#8d5524", "#f5d0a9"]

PALETTE = {
    "outline": OUT, "cream": CREAM, "paper": PAPER, "asphalt": ASPHALT, "road line": ROAD_LINE,
    "grass": GRASS, "grass dark": GRASS_DARK, "pavement": PAVEMENT, "brick": BRICK, "roof": ROOF,
    "yellow": YELLOW, "orange": ORANGE, "teal": TEAL, "blue": BLUE, "sky": SKY, "pink": PINK,
    "purple": PURPLE, "green": GREEN, "red": RED, "grey": GREY, "gold": GOLD, "wood": WOOD,
}

# Category id -> (colour, light colour for the cell background).
CATEGORIES = {
    "antiques": ("#c98a4b", "#f3dcb8"),
    "electronics": ("#3fa7d6", "#cdeaf6"),
    "jewelry": ("#b36bd6", "#ecd7f6"),
    "toys": ("#f2545b", "#fbd3d3"),
}

# (skin, hair, shirt) per avatar; the map figure of avatar i wears the same colours.
AVATARS = [
    ("#f1c27d", "#6b3e26", "#e5534b"),
    ("#e0ac69", "#1b1b1b", "#3fa7d6"),
    ("#ffdbac", "#e6b800", "#52b86a"),
    ("#c68642", "#3b2219", "#ff9a3c"),
    ("#8d5524", "#0d0d0d", "#8e6bc7"),
    ("#f5d0a9", "#b03a2e", "#3b5a7a"),
]
CHARACTERS = ["#3fa7d6", "#ff9a3c", "#52b86a", "#8e6bc7"]

MANIFEST = []  # (path, width, height, what, where)


def write(path, w, h, body, what, where, defs=""):
    full = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    d = f"<defs>{defs}</defs>" if defs else ""
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">{d}\n{body}\n</svg>\n')
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)
    MANIFEST.append((path, w, h, what, where))


def st(width=4):
    return f'stroke="{OUT}" stroke-width="{width}" stroke-linejoin="round" stroke-linecap="round"'


def lin(id_, x1, y1, x2, y2, c1, c2):
    return (f'<linearGradient id="{id_}" gradientUnits="userSpaceOnUse" x1="{x1}" y1="{y1}" x2="{x2}" '
            f'y2="{y2}"><stop offset="0" stop-color="{c1}"/><stop offset="1" stop-color="{c2}"/>'
            f'</linearGradient>')


def rad(id_, cx, cy, r, c1, c2):
    return (f'<radialGradient id="{id_}" gradientUnits="userSpaceOnUse" cx="{cx}" cy="{cy}" r="{r}">'
            f'<stop offset="0" stop-color="{c1}"/><stop offset="1" stop-color="{c2}"/></radialGradient>')


def g(body, tx=0, ty=0, s=1.0, rot=0, cx=0, cy=0):
    t = f"translate({tx} {ty})"
    if s != 1.0:
        t += f" scale({s})"
    if rot:
        t += f" rotate({rot} {cx} {cy})"
    return f'<g transform="{t}">{body}</g>'


def shadow(cx, cy, rx, ry):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" fill="#000" fill-opacity="0.18"/>'


# ---- stroke letters (the loader has no text) ---------------------------------------------------
# Each glyph on a 10 x 14 box as polylines.
GLYPHS = {
    "A": ["M0 14 L5 0 L10 14", "M2 9 L8 9"], "D": ["M0 0 L0 14 L5 14 Q10 14 10 7 Q10 0 5 0 Z"],
    "E": ["M10 0 L0 0 L0 14 L10 14", "M0 7 L7 7"], "F": ["M10 0 L0 0 L0 14", "M0 7 L7 7"],
    "I": ["M5 0 L5 14", "M2 0 L8 0", "M2 14 L8 14"], "L": ["M0 0 L0 14 L10 14"],
    "N": ["M0 14 L0 0 L10 14 L10 0"], "O": ["M5 0 Q0 0 0 7 Q0 14 5 14 Q10 14 10 7 Q10 0 5 0 Z"],
    "R": ["M0 14 L0 0 L6 0 Q10 0 10 4 Q10 8 6 8 L0 8", "M5 8 L10 14"],
    "S": ["M10 2 Q8 0 5 0 Q0 0 0 4 Q0 7 5 7 Q10 7 10 10.5 Q10 14 5 14 Q1 14 0 12"],
    "W": ["M0 0 L2.5 14 L5 5 L7.5 14 L10 0"], "X": ["M0 0 L10 14", "M10 0 L0 14"],
    "$": ["M9 2 Q7 0.5 5 0.5 Q1 0.5 1 4 Q1 7 5 7 Q9 7 9 10 Q9 13.5 5 13.5 Q2 13.5 0.5 12", "M5 -1.5 L5 15.5"],
    "?": ["M1 3.5 Q1 0 5 0 Q9 0 9 3.5 Q9 6 5 7.5 L5 10"], ".": ["M5 13.6 L5 14"],
    "!": ["M5 0 L5 9.5", "M5 13.6 L5 14"], "+": ["M5 2 L5 12", "M0 7 L10 7"],
    "1": ["M2 3 L6 0 L6 14", "M2 14 L10 14"], "2": ["M0.5 3 Q2 0 5 0 Q10 0 10 4 Q10 7 0 14 L10 14"],
    "3": ["M1 1 Q3 0 5.5 0 Q10 0 10 3.5 Q10 7 5 7 Q10 7 10 10.5 Q10 14 5 14 Q2 14 0.5 12.5"],
}


def word(text, x, y, height, colour, width, spacing=4.0):
    """Centred word with its top at y; returns SVG."""
    s = height / 14.0
    adv = 10 + spacing
    total = len(text) * adv - spacing
    x0 = x - total * s / 2
    body = ""
    for i, ch in enumerate(text):
        paths = "".join(f'<path d="{d}"/>' for d in GLYPHS[ch])
        body += f'<g transform="translate({x0 + i * adv * s:.2f} {y}) scale({s:.4f})">{paths}</g>'
    w_ = width / s
    return (f'<g fill="none" stroke="{colour}" stroke-width="{w_:.2f}" stroke-linecap="round" '
            f'stroke-linejoin="round">{body}</g>')


def outlined_word(text, x, y, height, colour, width):
    return word(text, x, y, height, OUT, width + 5) + word(text, x, y, height, colour, width)


# ---- people ------------------------------------------------------------------------------------
def face(skin, hair, cx, cy, r, hat=None, extra=""):
    """A round face of radius r centred at (cx, cy); hat decorations by name."""
    sw = max(3, r / 8)
    k = r / 30.0
    hair_p = (f'<path d="M{cx - r} {cy - 2 * k} Q{cx - r * 0.9} {cy - r * 1.15} {cx} {cy - r * 1.05} '
              f'Q{cx + r * 0.95} {cy - r * 1.15} {cx + r} {cy - 2 * k} Q{cx + r * 0.5} {cy - r * 0.55} '
              f'{cx} {cy - r * 0.55} Q{cx - r * 0.5} {cy - r * 0.55} {cx - r} {cy - 2 * k} Z" fill="{hair}" '
              f'{st(sw)}/>') if hair else ""
    eyes = (f'<circle cx="{cx - 11 * k}" cy="{cy + 2 * k}" r="{3.6 * k}" fill="{OUT}"/>'
            f'<circle cx="{cx + 11 * k}" cy="{cy + 2 * k}" r="{3.6 * k}" fill="{OUT}"/>'
            f'<circle cx="{cx - 10 * k}" cy="{cy + 0.8 * k}" r="{1.2 * k}" fill="#fff"/>'
            f'<circle cx="{cx + 12 * k}" cy="{cy + 0.8 * k}" r="{1.2 * k}" fill="#fff"/>')
    cheeks = (f'<circle cx="{cx - 17 * k}" cy="{cy + 11 * k}" r="{4 * k}" fill="{PINK}" fill-opacity="0.45"/>'
              f'<circle cx="{cx + 17 * k}" cy="{cy + 11 * k}" r="{4 * k}" fill="{PINK}" fill-opacity="0.45"/>')
    mouth = (f'<path d="M{cx - 8 * k} {cy + 12 * k} Q{cx} {cy + 19 * k} {cx + 8 * k} {cy + 12 * k}" '
             f'fill="none" {st(sw * 0.8)}/>')
    head = f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{skin}" {st(sw)}/>'
    return head + hair_p + eyes + cheeks + mouth + extra


def accessory(kind, cx, cy, r):
    k = r / 30.0
    sw = max(3, r / 8)
    if kind == "tophat":
        return (f'<rect x="{cx - 22 * k}" y="{cy - r - 30 * k}" width="{44 * k}" height="{30 * k}" rx="{3 * k}" '
                f'fill="#3a3550" {st(sw)}/><rect x="{cx - 22 * k}" y="{cy - r - 8 * k}" width="{44 * k}" '
                f'height="{6 * k}" fill="{RED}"/><rect x="{cx - 34 * k}" y="{cy - r - 2 * k}" width="{68 * k}" '
                f'height="{7 * k}" rx="{3 * k}" fill="#3a3550" {st(sw)}/>')
    if kind == "glasses":
        return (f'<circle cx="{cx - 11 * k}" cy="{cy + 2 * k}" r="{8 * k}" fill="#fff" fill-opacity="0.35" {st(sw * 0.8)}/>'
                f'<circle cx="{cx + 11 * k}" cy="{cy + 2 * k}" r="{8 * k}" fill="#fff" fill-opacity="0.35" {st(sw * 0.8)}/>'
                f'<path d="M{cx - 3 * k} {cy + 2 * k} L{cx + 3 * k} {cy + 2 * k}" {st(sw * 0.8)}/>')
    if kind == "monocle":
        return (f'<circle cx="{cx + 11 * k}" cy="{cy + 2 * k}" r="{8 * k}" fill="#fff" fill-opacity="0.35" '
                f'stroke="{GOLD_DARK}" stroke-width="{sw * 0.8}"/><path d="M{cx + 19 * k} {cy + 4 * k} '
                f'Q{cx + 24 * k} {cy + 20 * k} {cx + 18 * k} {cy + 34 * k}" fill="none" stroke="{GOLD_DARK}" '
                f'stroke-width="{sw * 0.4}"/>')
    if kind == "tiara":
        return (f'<path d="M{cx - 20 * k} {cy - r + 4 * k} L{cx - 14 * k} {cy - r - 12 * k} L{cx - 6 * k} '
                f'{cy - r} L{cx} {cy - r - 18 * k} L{cx + 6 * k} {cy - r} L{cx + 14 * k} {cy - r - 12 * k} '
                f'L{cx + 20 * k} {cy - r + 4 * k} Z" fill="{GOLD}" {st(sw * 0.8)}/>'
                f'<circle cx="{cx}" cy="{cy - r - 5 * k}" r="{3.5 * k}" fill="{PINK}"/>')
    if kind == "cap":
        return (f'<path d="M{cx - r} {cy - 6 * k} Q{cx - r} {cy - r - 6 * k} {cx} {cy - r - 6 * k} '
                f'Q{cx + r} {cy - r - 6 * k} {cx + r} {cy - 6 * k} Z" fill="{RED}" {st(sw)}/>'
                f'<path d="M{cx + 4 * k} {cy - 6 * k} L{cx + r + 22 * k} {cy - 4 * k} L{cx + r + 20 * k} '
                f'{cy - 12 * k} L{cx + 4 * k} {cy - 12 * k} Z" fill="{RED}" {st(sw)}/>')
    if kind == "headphones":
        return (f'<path d="M{cx - r - 2 * k} {cy} Q{cx - r} {cy - r - 14 * k} {cx} {cy - r - 12 * k} '
                f'Q{cx + r} {cy - r - 14 * k} {cx + r + 2 * k} {cy}" fill="none" {st(sw * 1.6)}/>'
                f'<rect x="{cx - r - 8 * k}" y="{cy - 8 * k}" width="{12 * k}" height="{20 * k}" rx="{5 * k}" fill="{PINK}" {st(sw)}/>'
                f'<rect x="{cx + r - 4 * k}" y="{cy - 8 * k}" width="{12 * k}" height="{20 * k}" rx="{5 * k}" fill="{PINK}" {st(sw)}/>')
    if kind == "bun":
        return f'<circle cx="{cx}" cy="{cy - r - 6 * k}" r="{11 * k}" fill="#d9d2c5" {st(sw)}/>'
    if kind == "beard":
        return (f'<path d="M{cx - 22 * k} {cy + 6 * k} Q{cx - 20 * k} {cy + 36 * k} {cx} {cy + 38 * k} '
                f'Q{cx + 20 * k} {cy + 36 * k} {cx + 22 * k} {cy + 6 * k} Q{cx} {cy + 18 * k} {cx - 22 * k} '
                f'{cy + 6 * k} Z" fill="#6b4a36" {st(sw * 0.8)}/>')
    if kind == "beanie":
        return (f'<path d="M{cx - r} {cy - 4 * k} Q{cx - r} {cy - r - 10 * k} {cx} {cy - r - 10 * k} '
                f'Q{cx + r} {cy - r - 10 * k} {cx + r} {cy - 4 * k} Z" fill="{TEAL}" {st(sw)}/>'
                f'<circle cx="{cx}" cy="{cy - r - 12 * k}" r="{6 * k}" fill="{YELLOW}" {st(sw * 0.8)}/>')
    if kind == "bow":
        return (f'<path d="M{cx + 8 * k} {cy - r + 2 * k} L{cx + 26 * k} {cy - r - 10 * k} L{cx + 26 * k} '
                f'{cy - r + 12 * k} Z M{cx + 8 * k} {cy - r + 2 * k} L{cx - 8 * k} {cy - r - 10 * k} '
                f'L{cx - 8 * k} {cy - r + 12 * k} Z" fill="{PINK}" {st(sw * 0.8)}/>')
    if kind == "cigar":
        return (f'<rect x="{cx + 6 * k}" y="{cy + 13 * k}" width="{20 * k}" height="{5 * k}" fill="{WOOD_DARK}" '
                f'{st(sw * 0.5)}/><circle cx="{cx + 27 * k}" cy="{cy + 15.5 * k}" r="{2 * k}" fill="{ORANGE}"/>')
    return ""


def bust(skin, hair, shirt, cx, top, r, acc=(), collar=None):
    """Head and shoulders: the head's centre at (cx, top + r)."""
    cy = top + r
    k = r / 30.0
    sw = max(3, r / 8)
    body = (f'<path d="M{cx - 44 * k} {cy + 86 * k} Q{cx - 46 * k} {cy + 34 * k} {cx} {cy + 32 * k} '
            f'Q{cx + 46 * k} {cy + 34 * k} {cx + 44 * k} {cy + 86 * k} Z" fill="{shirt}" {st(sw)}/>')
    if collar:
        body += (f'<path d="M{cx - 12 * k} {cy + 33 * k} L{cx} {cy + 50 * k} L{cx + 12 * k} {cy + 33 * k}" '
                 f'fill="{collar}" {st(sw * 0.8)}/>')
    under = "".join(accessory(a, cx, cy, r) for a in acc if a in ("bun",))
    over = "".join(accessory(a, cx, cy, r) for a in acc if a not in ("bun",))
    return body + under + face(skin, hair, cx, cy, r) + over


def avatar_svg(i, size, what, where, path):
    skin, hair, shirt = AVATARS[i]
    c = 64
    body = (f'<circle cx="{c}" cy="{c}" r="60" fill="{CREAM}" {st(5)}/>'
            f'<path d="M22 110 Q30 84 64 84 Q98 84 106 110 Q88 124 64 124 Q40 124 22 110 Z" fill="{shirt}" {st(5)}/>'
            + face(skin, hair, 64, 56, 28) + f'<circle cx="{c}" cy="{c}" r="60" fill="none" {st(5)}/>')
    s = size / 128.0
    write(path, size, size, g(body, s=s), what, where)


# ---- map figures -----------------------------------------------------------------------------
def figure(i, pose, frame=0):
    """A map figure 72 x 112: head, body, arms, legs; pose decides limbs and the prop."""
    skin, hair, shirt = AVATARS[i]
    pants = "#3b3a55"
    sw = 3.5
    cx = 36
    parts = [shadow(36, 106, 20, 5)]
    # legs
    if pose == "running":
        a = 1 if frame == 0 else -1
        legs = (f'<path d="M{cx - 4} 74 L{cx - 4 - 10 * a} 100" stroke="{OUT}" stroke-width="13" stroke-linecap="round"/>'
                f'<path d="M{cx - 4} 74 L{cx - 4 - 10 * a} 100" stroke="{pants}" stroke-width="7" stroke-linecap="round"/>'
                f'<path d="M{cx + 4} 74 L{cx + 4 + 10 * a} 100" stroke="{OUT}" stroke-width="13" stroke-linecap="round"/>'
                f'<path d="M{cx + 4} 74 L{cx + 4 + 10 * a} 100" stroke="{pants}" stroke-width="7" stroke-linecap="round"/>')
    else:
        legs = (f'<rect x="{cx - 12}" y="70" width="10" height="32" rx="5" fill="{pants}" {st(sw)}/>'
                f'<rect x="{cx + 2}" y="70" width="10" height="32" rx="5" fill="{pants}" {st(sw)}/>')
    parts.append(legs)
    lean = {"running": 8, "dumpster": 0}.get(pose, 0)
    # arms: (start, end) pairs for left and right, drawn behind the torso as thick lines
    arms = {
        "default": ((cx - 14, 50, cx - 18, 74), (cx + 14, 50, cx + 18, 74)),
        "running": ((cx - 14, 50, cx - 24 if frame == 0 else cx - 6, 66 if frame == 0 else 70),
                    (cx + 14, 50, cx + 6 if frame == 0 else cx + 24, 70 if frame == 0 else 66)),
        "dumpster": ((cx - 14, 50, cx - 22, 30), (cx + 14, 50, cx + 22, 30)),
        "gas_station": ((cx - 14, 50, cx - 18, 74), (cx + 14, 50, cx + 24, 58)),
        "expert": ((cx - 14, 50, cx - 18, 74), (cx + 14, 50, cx + 26, 40)),
        "pawn": ((cx - 14, 50, cx - 26, 54), (cx + 14, 50, cx + 26, 54)),
        "auction": ((cx - 14, 50, cx - 18, 74), (cx + 14, 50, cx + 22, 26)),
    }[pose]
    arm_svg = ""
    for x1, y1, x2, y2 in arms:
        arm_svg += (f'<path d="M{x1} {y1} L{x2} {y2}" stroke="{OUT}" stroke-width="12" stroke-linecap="round"/>'
                    f'<path d="M{x1} {y1} L{x2} {y2}" stroke="{shirt}" stroke-width="6" stroke-linecap="round"/>'
                    f'<circle cx="{x2}" cy="{y2}" r="4.5" fill="{skin}" {st(2.5)}/>')
    torso = f'<rect x="{cx - 15}" y="42" width="30" height="34" rx="10" fill="{shirt}" {st(sw)}/>'
    head = face(skin, hair, cx, 26, 17)
    prop = ""
    if pose == "dumpster":  # holds up a found box
        prop = (f'<rect x="{cx - 16}" y="8" width="32" height="22" rx="3" fill="{WOOD}" {st(3)}/>'
                f'<path d="M{cx - 16} 16 L{cx + 16} 16" {st(2.5)}/>')
        head = face(skin, hair, cx, 40 - 6, 15)
        torso = f'<rect x="{cx - 15}" y="48" width="30" height="28" rx="10" fill="{shirt}" {st(sw)}/>'
    elif pose == "gas_station":  # a red jerrycan
        prop = (f'<rect x="{cx + 18}" y="54" width="16" height="22" rx="3" fill="{RED}" {st(3)}/>'
                f'<path d="M{cx + 22} 54 L{cx + 25} 48 L{cx + 31} 48" fill="none" {st(3)}/>')
    elif pose == "expert":  # a magnifier held to the eye
        prop = (f'<path d="M{cx + 26} 40 L{cx + 32} 50" stroke="{WOOD_DARK}" stroke-width="5" stroke-linecap="round"/>'
                f'<circle cx="{cx + 20}" cy="30" r="9" fill="{SKY}" fill-opacity="0.7" {st(3)}/>')
    elif pose == "pawn":  # a bag of money held in front
        prop = (f'<path d="M{cx - 14} 60 Q{cx - 16} 46 {cx} 46 Q{cx + 16} 46 {cx + 14} 60 Q{cx} 70 {cx - 14} 60 Z" '
                f'fill="{GOLD}" {st(3)}/>' + word("$", cx, 49.5, 9, OUT, 2.4))
    elif pose == "auction":  # a raised bid paddle
        prop = (f'<path d="M{cx + 22} 26 L{cx + 22} 16" stroke="{WOOD_DARK}" stroke-width="4" stroke-linecap="round"/>'
                f'<circle cx="{cx + 22}" cy="11" r="8.5" fill="{CREAM}" {st(3)}/>'
                f'<circle cx="{cx + 22}" cy="11" r="3" fill="{RED}"/>')
    body = "".join(parts) + arm_svg + torso + head + prop
    if lean:
        body = g(body, rot=lean, cx=36, cy=100)
    if pose == "running":
        body += (f'<path d="M4 50 L12 50 M2 60 L10 60 M6 70 L12 70" stroke="{OUT}" stroke-width="2.5" '
                 f'stroke-linecap="round" stroke-opacity="0.5"/>')
    return body


# ---- items -----------------------------------------------------------------------------------
def items():
    S = st(4)
    s3 = st(3)
    d = {}
    d["item_clock"] = (f'<rect x="30" y="10" width="36" height="78" rx="8" fill="{WOOD}" {S}/>'
                       f'<circle cx="48" cy="32" r="14" fill="{CREAM}" {s3}/><path d="M48 32 L48 23 M48 32 L55 35" {s3}/>'
                       f'<rect x="38" y="52" width="20" height="30" rx="4" fill="{WOOD_DARK}" {s3}/>'
                       f'<path d="M48 52 L48 72" {s3}/><circle cx="48" cy="74" r="5" fill="{GOLD}" {s3}/>')
    d["item_vase"] = (f'<path d="M36 12 L60 12 L58 22 Q76 36 72 60 Q68 84 48 86 Q28 84 24 60 Q20 36 38 22 Z" '
                      f'fill="#f4f7fb" {S}/><path d="M30 46 Q48 56 66 46" fill="none" stroke="{BLUE}" stroke-width="5"/>'
                      f'<circle cx="48" cy="66" r="7" fill="none" stroke="{BLUE}" stroke-width="4"/>')
    d["item_gramophone"] = (f'<rect x="18" y="62" width="52" height="24" rx="4" fill="{WOOD}" {S}/>'
                            f'<path d="M44 62 L50 44" {S}/><path d="M48 48 L80 8 Q92 30 86 44 Z" fill="{GOLD}" {S}/>'
                            f'<ellipse cx="34" cy="62" rx="14" ry="4" fill="{OUT}"/>')
    d["item_lamp"] = (f'<path d="M28 40 L40 12 L56 12 L68 40 Z" fill="{YELLOW}" {S}/>'
                      f'<rect x="44" y="40" width="8" height="36" fill="{GOLD_DARK}" {s3}/>'
                      f'<path d="M28 86 Q28 74 48 74 Q68 74 68 86 Z" fill="{GOLD_DARK}" {S}/>')
    d["item_chest"] = (f'<path d="M14 42 Q14 18 48 18 Q82 18 82 42 Z" fill="{WOOD}" {S}/>'
                       f'<rect x="14" y="42" width="68" height="40" rx="4" fill="{WOOD}" {S}/>'
                       f'<path d="M30 20 L30 82 M66 20 L66 82" stroke="{GOLD_DARK}" stroke-width="6"/>'
                       f'<rect x="40" y="36" width="16" height="18" rx="3" fill="{GOLD}" {s3}/>')
    d["item_globe"] = (f'<path d="M30 86 L66 86 M48 70 L48 86" {S}/><path d="M20 40 A30 30 0 0 0 76 54" fill="none" stroke="{GOLD_DARK}" stroke-width="6" stroke-linecap="round"/>'
                       f'<circle cx="48" cy="40" r="26" fill="{SKY}" {S}/>'
                       f'<path d="M32 28 Q40 22 46 30 Q40 38 46 46 Q38 50 32 42 Z M54 22 Q66 26 68 38 Q60 44 56 36 Z" fill="{GREEN}" {s3}/>')
    d["item_radio"] = (f'<rect x="12" y="30" width="72" height="50" rx="10" fill="{ORANGE}" {S}/>'
                       f'<circle cx="34" cy="55" r="14" fill="{CREAM}" {s3}/><path d="M26 49 L42 49 M24 55 L44 55 M26 61 L42 61" {st(2)}/>'
                       f'<rect x="54" y="44" width="22" height="10" rx="3" fill="{CREAM}" {s3}/>'
                       f'<circle cx="65" cy="67" r="5" fill="{OUT}"/><path d="M66 30 L80 10" {S}/>')
    d["item_camera"] = (f'<rect x="10" y="30" width="76" height="50" rx="8" fill="#4a4860" {S}/>'
                        f'<rect x="26" y="20" width="22" height="12" rx="3" fill="#4a4860" {s3}/>'
                        f'<circle cx="50" cy="55" r="18" fill="{SILVER}" {S}/><circle cx="50" cy="55" r="9" fill="{BLUE}" {s3}/>'
                        f'<circle cx="74" cy="40" r="4" fill="{YELLOW}"/>')
    d["item_console"] = (f'<path d="M14 44 Q14 30 30 30 L66 30 Q82 30 82 44 L86 70 Q88 82 76 80 L66 70 L30 70 L20 80 Q8 82 10 70 Z" '
                         f'fill="{PURPLE}" {S}/><path d="M30 42 L30 58 M22 50 L38 50" stroke="{CREAM}" stroke-width="5" stroke-linecap="round"/>'
                         f'<circle cx="62" cy="46" r="4.5" fill="{RED}"/><circle cx="70" cy="54" r="4.5" fill="{YELLOW}"/>')
    d["item_walkman"] = (f'<rect x="20" y="14" width="56" height="72" rx="8" fill="{TEAL}" {S}/>'
                         f'<rect x="28" y="24" width="40" height="26" rx="4" fill="{CREAM}" {s3}/>'
                         f'<circle cx="38" cy="37" r="5" fill="none" {st(2.5)}/><circle cx="58" cy="37" r="5" fill="none" {st(2.5)}/>'
                         f'<path d="M20 64 Q0 66 6 88 M76 64 Q96 66 90 88" fill="none" stroke="{OUT}" stroke-width="3"/>'
                         f'<rect x="30" y="60" width="10" height="8" rx="2" fill="{ORANGE}"/><rect x="56" y="60" width="10" height="8" rx="2" fill="{ORANGE}"/>')
    d["item_phone"] = (f'<path d="M16 56 L24 40 L72 40 L80 56 L80 80 Q80 84 76 84 L20 84 Q16 84 16 80 Z" fill="{RED}" {S}/>'
                       f'<path d="M10 32 Q10 18 48 18 Q86 18 86 32 L74 36 L68 28 L28 28 L22 36 Z" fill="{RED}" {S}/>'
                       f'<circle cx="48" cy="62" r="14" fill="{CREAM}" {s3}/><circle cx="48" cy="62" r="4" fill="{OUT}"/>')
    d["item_tv"] = (f'<path d="M36 20 L26 6 M60 20 L70 6" {S}/><rect x="10" y="20" width="76" height="58" rx="10" fill="{WOOD}" {S}/>'
                    f'<rect x="18" y="28" width="48" height="42" rx="8" fill="{SKY}" {s3}/>'
                    f'<circle cx="76" cy="38" r="4" fill="{OUT}"/><circle cx="76" cy="52" r="4" fill="{OUT}"/>'
                    f'<path d="M24 88 L30 78 M72 88 L66 78" {S}/>')
    d["item_ring"] = (f'<circle cx="48" cy="60" r="24" fill="none" stroke="{OUT}" stroke-width="14"/>'
                      f'<circle cx="48" cy="60" r="24" fill="none" stroke="{SILVER}" stroke-width="7"/>'
                      f'<path d="M36 30 L42 20 L54 20 L60 30 L48 42 Z" fill="{SKY}" {s3}/>')
    d["item_necklace"] = (f'<path d="M16 14 Q20 66 48 70 Q76 66 80 14" fill="none" stroke="{OUT}" stroke-width="3"/>'
                          + "".join(f'<circle cx="{48 + 30 * math.cos(a):.1f}" cy="{14 + 52 * math.sin(a):.1f}" r="6.5" fill="#fbf6ee" {st(2.5)}/>'
                                    for a in [math.pi * (0.06 + 0.11 * j) for j in range(9)])
                          + f'<path d="M40 72 L48 90 L56 72 Z" fill="{PINK}" {s3}/>')
    d["item_watch"] = (f'<path d="M48 22 L48 12" {S}/><circle cx="48" cy="9" r="5" fill="none" {s3}/>'
                       f'<circle cx="48" cy="54" r="32" fill="{GOLD}" {S}/><circle cx="48" cy="54" r="24" fill="{CREAM}" {s3}/>'
                       f'<path d="M48 54 L48 38 M48 54 L60 60" {s3}/>')
    d["item_brooch"] = ("".join(f'<ellipse cx="48" cy="28" rx="10" ry="18" fill="{PINK}" {s3} transform="rotate({a} 48 48)"/>'
                                for a in range(0, 360, 60))
                        + f'<circle cx="48" cy="48" r="12" fill="{GOLD}" {s3}/><circle cx="48" cy="48" r="5" fill="{RED}"/>')
    d["item_earrings"] = "".join(
        f'<circle cx="{x}" cy="16" r="5" fill="{GOLD}" {s3}/><path d="M{x} 21 L{x} 34" {s3}/>'
        f'<path d="M{x} 34 Q{x + 14} 52 {x} 74 Q{x - 14} 52 {x} 34 Z" fill="{GREEN}" {s3}/>' for x in (30, 66))
    d["item_bracelet"] = (f'<ellipse cx="48" cy="54" rx="36" ry="24" fill="none" stroke="{OUT}" stroke-width="16"/>'
                          f'<ellipse cx="48" cy="54" rx="36" ry="24" fill="none" stroke="{GOLD}" stroke-width="9"/>'
                          + "".join(f'<circle cx="{48 + 36 * math.cos(a):.1f}" cy="{54 + 24 * math.sin(a):.1f}" r="4" fill="{RED}" {st(2)}/>'
                                    for a in [math.pi * (0.15 + 0.35 * j) for j in range(3)]))
    d["item_robot"] = (f'<path d="M48 14 L48 6" {s3}/><circle cx="48" cy="6" r="4" fill="{RED}" {st(2)}/>'
                       f'<rect x="28" y="14" width="40" height="28" rx="6" fill="{SILVER}" {S}/>'
                       f'<circle cx="40" cy="28" r="5" fill="{YELLOW}" {s3}/><circle cx="56" cy="28" r="5" fill="{YELLOW}" {s3}/>'
                       f'<rect x="22" y="44" width="52" height="32" rx="6" fill="{BLUE}" {S}/>'
                       f'<rect x="10" y="48" width="10" height="22" rx="4" fill="{SILVER}" {s3}/><rect x="76" y="48" width="10" height="22" rx="4" fill="{SILVER}" {s3}/>'
                       f'<rect x="30" y="76" width="12" height="12" fill="{SILVER}" {s3}/><rect x="54" y="76" width="12" height="12" fill="{SILVER}" {s3}/>'
                       f'<circle cx="48" cy="58" r="6" fill="{RED}" {st(2)}/>')
    d["item_train"] = (f'<rect x="10" y="40" width="52" height="30" rx="4" fill="{RED}" {S}/>'
                       f'<rect x="44" y="22" width="28" height="48" rx="4" fill="{BLUE}" {S}/>'
                       f'<rect x="50" y="28" width="16" height="12" rx="2" fill="{SKY}" {s3}/>'
                       f'<rect x="16" y="26" width="10" height="14" fill="{OUT}"/><path d="M72 62 L86 70 L72 70 Z" fill="{YELLOW}" {s3}/>'
                       + "".join(f'<circle cx="{x}" cy="74" r="9" fill="{YELLOW}" {s3}/><circle cx="{x}" cy="74" r="2.5" fill="{OUT}"/>' for x in (22, 44, 64)))
    d["item_doll"] = (f'<path d="M26 88 L34 50 L62 50 L70 88 Z" fill="{PINK}" {S}/>'
                      + face("#fde3d0", "#e6b800", 48, 32, 20)
                      + f'<path d="M36 60 L60 60" stroke="#fff" stroke-width="4"/>')
    d["item_yoyo"] = (f'<path d="M60 10 Q76 10 74 24 L56 40" fill="none" stroke="{OUT}" stroke-width="3"/>'
                      f'<circle cx="48" cy="58" r="28" fill="{WOOD}" {S}/><circle cx="48" cy="58" r="16" fill="{GOLD}" {s3}/>'
                      f'<circle cx="48" cy="58" r="5" fill="{WOOD_DARK}" {st(2)}/>')
    d["item_puzzle"] = (f'<path d="M16 22 L40 22 Q38 10 48 10 Q58 10 56 22 L80 22 L80 46 Q92 44 92 54 Q92 64 80 62 '
                        f'L80 86 L16 86 L16 62 Q28 64 28 54 Q28 44 16 46 Z" fill="{TEAL}" {S}/>'
                        f'<path d="M16 54 L80 54 M48 22 L48 86" stroke="{OUT}" stroke-width="2.5" stroke-dasharray="4 4"/>'
                        f'<path d="M24 30 L40 30 L40 46 L24 46 Z" fill="{YELLOW}" {st(2)}/>')
    d["item_car"] = (f'<path d="M8 66 L8 52 Q8 46 16 44 L28 42 L38 28 L62 28 L74 42 L84 46 Q90 48 90 56 L90 66 Z" fill="{RED}" {S}/>'
                     f'<path d="M42 33 L58 33 L66 42 L34 42 Z" fill="{SKY}" {s3}/>'
                     + "".join(f'<circle cx="{x}" cy="68" r="10" fill="#3b3a55" {s3}/><circle cx="{x}" cy="68" r="4" fill="{SILVER}"/>' for x in (26, 72)))
    return d


CATEGORY_ICONS = {
    "antiques": lambda c: (f'<path d="M14 6 L34 6 L32 12 Q42 20 40 32 Q38 44 24 44 Q10 44 8 32 Q6 20 16 12 Z" fill="{c}" {st(3.5)}/>'
                           f'<path d="M12 26 Q24 32 36 26" fill="none" stroke="{CREAM}" stroke-width="3"/>'),
    "electronics": lambda c: (f'<path d="M28 3 L10 27 L22 27 L18 45 L38 19 L26 19 Z" fill="{c}" {st(3.5)}/>'),
    "jewelry": lambda c: (f'<path d="M8 18 L16 7 L32 7 L40 18 L24 43 Z" fill="{c}" {st(3.5)}/>'
                          f'<path d="M8 18 L40 18 M16 7 L20 18 L24 43 M32 7 L28 18 L24 43" fill="none" {st(2)}/>'),
    "toys": lambda c: (f'<circle cx="14" cy="11" r="7" fill="{c}" {st(3.5)}/><circle cx="34" cy="11" r="7" fill="{c}" {st(3.5)}/>'
                       f'<circle cx="24" cy="27" r="17" fill="{c}" {st(3.5)}/>'
                       f'<circle cx="18" cy="24" r="2.4" fill="{OUT}"/><circle cx="30" cy="24" r="2.4" fill="{OUT}"/>'
                       f'<ellipse cx="24" cy="33" rx="6" ry="4.5" fill="{CREAM}" {st(2)}/>'),
}

BUYERS = {  # asset -> (skin, hair, shirt, accessories, background, collar)
    "buyer_collector": (SKIN[5], "#e8e3da", WOOD, ("monocle", "beard"), "#f3dcb8", CREAM),
    "buyer_geek": (SKIN[1], "#1b1b1b", BLUE, ("glasses",), "#cdeaf6", None),
    "buyer_duchess": (SKIN[2], "#b03a2e", PURPLE, ("tiara",), "#ecd7f6", GOLD),
    "buyer_kid": (SKIN[0], "#6b3e26", RED, ("cap",), "#fbd3d3", None),
    "buyer_dealer": (SKIN[3], "#3b2219", "#4a4860", ("cigar",), "#e3e0ea", YELLOW),
    "buyer_curator": (SKIN[4], "#0d0d0d", TEAL, ("glasses", "bun"), "#cdeee9", CREAM),
    "buyer_dj": (SKIN[3], "#2a1a40", PINK, ("headphones",), "#fde0ea", None),
    "buyer_nanny": (SKIN[5], "#d9d2c5", GREEN, ("bun", "bow"), "#d8f0dd", CREAM),
    "buyer_tycoon": (SKIN[0], "#8a8a8a", "#3a3550", ("tophat", "monocle"), "#fff0c4", RED),
    "buyer_hoarder": (SKIN[1], "#6b4a36", ORANGE, ("beanie", "beard"), "#ffe2c4", None),
}


def buyer_full(skin, hair, shirt, acc, collar, w=200, h=300):
    """The whole buyer standing behind a counter top, for the sell screen."""
    r = 42
    cx = w / 2
    top = 44
    cy = top + r
    k = r / 30.0
    arms = (f'<path d="M{cx - 50} {cy + 70} Q{cx - 74} {cy + 120} {cx - 50} {cy + 150}" fill="none" stroke="{OUT}" stroke-width="26" stroke-linecap="round"/>'
            f'<path d="M{cx - 50} {cy + 70} Q{cx - 74} {cy + 120} {cx - 50} {cy + 150}" fill="none" stroke="{shirt}" stroke-width="18" stroke-linecap="round"/>'
            f'<path d="M{cx + 50} {cy + 70} Q{cx + 74} {cy + 120} {cx + 50} {cy + 150}" fill="none" stroke="{OUT}" stroke-width="26" stroke-linecap="round"/>'
            f'<path d="M{cx + 50} {cy + 70} Q{cx + 74} {cy + 120} {cx + 50} {cy + 150}" fill="none" stroke="{shirt}" stroke-width="18" stroke-linecap="round"/>')
    torso = (f'<path d="M{cx - 60} {h - 40} L{cx - 58} {cy + 60} Q{cx - 56} {cy + 40} {cx} {cy + 40} '
             f'Q{cx + 56} {cy + 40} {cx + 58} {cy + 60} L{cx + 60} {h - 40} Z" fill="{shirt}" {st(5)}/>')
    if collar:
        torso += f'<path d="M{cx - 16} {cy + 42} L{cx} {cy + 66} L{cx + 16} {cy + 42}" fill="{collar}" {st(4)}/>'
    hands = (f'<circle cx="{cx - 50}" cy="{cy + 150}" r="11" fill="{skin}" {st(4)}/>'
             f'<circle cx="{cx + 50}" cy="{cy + 150}" r="11" fill="{skin}" {st(4)}/>')
    counter = (f'<rect x="6" y="{h - 48}" width="{w - 12}" height="40" rx="8" fill="{WOOD}" {st(5)}/>'
               f'<path d="M14 {h - 36} L{w - 14} {h - 36}" stroke="{CREAM}" stroke-width="3" stroke-opacity="0.5"/>')
    under = "".join(accessory(a, cx, cy, r) for a in acc if a == "bun")
    over = "".join(accessory(a, cx, cy, r) for a in acc if a != "bun")
    return shadow(cx, h - 8, 80, 8) + torso + arms + under + face(skin, hair, cx, cy, r) + over + counter + hands


# ---- places on the map -----------------------------------------------------------------------
def place_dumpster():
    return (shadow(100, 162, 90, 10) +
            f'<path d="M24 70 L176 70 L166 156 L34 156 Z" fill="{GREEN}" {st(5)}/>'
            f'<path d="M56 80 L60 146 M100 80 L100 146 M144 80 L140 146" {st(4)} stroke-opacity="0.5"/>'
            f'<path d="M14 54 Q100 36 186 54 L186 70 L14 70 Z" fill="{GRASS_DARK}" {st(5)}/>'
            f'<path d="M40 54 L48 18 L84 28 L70 58 Z" fill="{WOOD}" {st(4)}/>'
            f'<path d="M92 50 Q96 20 120 24 Q130 46 116 52 Z" fill="{PINK}" {st(4)}/>'
            f'<rect x="132" y="22" width="30" height="34" rx="5" fill="{BLUE}" {st(4)}/>'
            f'<circle cx="147" cy="39" r="7" fill="{CREAM}" {st(3)}/>'
            f'<circle cx="50" cy="164" r="10" fill="#3b3a55" {st(4)}/><circle cx="150" cy="164" r="10" fill="#3b3a55" {st(4)}/>'
            f'<path d="M172 22 L180 10 M182 32 L194 26 M162 14 L164 2" stroke="{YELLOW}" stroke-width="5" stroke-linecap="round"/>')


def place_gas_station():
    return (shadow(100, 166, 92, 9) +
            f'<rect x="10" y="44" width="180" height="22" rx="4" fill="{RED}" {st(5)}/>'
            f'<path d="M10 55 L190 55" stroke="{CREAM}" stroke-width="4"/>'
            f'<rect x="22" y="66" width="12" height="94" fill="{SILVER}" {st(4)}/><rect x="166" y="66" width="12" height="94" fill="{SILVER}" {st(4)}/>'
            f'<rect x="110" y="18" width="70" height="26" rx="6" fill="{YELLOW}" {st(4)}/>'
            f'<path d="M122 31 L168 31" stroke="{OUT}" stroke-width="4" stroke-linecap="round" stroke-dasharray="6 6"/>'
            f'<rect x="62" y="82" width="52" height="78" rx="8" fill="{RED}" {st(5)}/>'
            f'<rect x="72" y="92" width="32" height="22" rx="3" fill="{CREAM}" {st(3)}/>'
            f'<path d="M80 103 L96 103" stroke="{GREEN}" stroke-width="5" stroke-linecap="round"/>'
            f'<path d="M114 110 Q134 110 134 130 L134 146" fill="none" stroke="{OUT}" stroke-width="5" stroke-linecap="round"/>'
            f'<rect x="126" y="140" width="16" height="12" rx="3" fill="{GREY}" {st(3)}/>'
            f'<path d="M88 128 Q80 138 88 146 Q96 138 88 128 Z" fill="{YELLOW}" {st(3)}/>')


def place_specialist():
    return (shadow(100, 164, 92, 9) +
            f'<rect x="20" y="60" width="160" height="100" rx="6" fill="{TEAL}" {st(5)}/>'
            f'<path d="M8 66 L100 14 L192 66 Z" fill="{ROOF}" {st(5)}/>'
            f'<rect x="34" y="84" width="58" height="46" rx="4" fill="{SKY}" {st(4)}/>'
            f'<path d="M34 84 L92 84 L86 74 L40 74 Z" fill="{CREAM}" {st(3)}/>'
            f'<rect x="112" y="90" width="46" height="70" rx="4" fill="{WOOD}" {st(4)}/>'
            f'<circle cx="148" cy="126" r="4" fill="{GOLD}"/>'
            f'<circle cx="100" cy="46" r="17" fill="{SKY}" fill-opacity="0.85" {st(5)}/>'
            f'<path d="M112 58 L126 72" stroke="{OUT}" stroke-width="11" stroke-linecap="round"/>'
            f'<path d="M112 58 L126 72" stroke="{WOOD}" stroke-width="5" stroke-linecap="round"/>'
            f'<path d="M92 40 Q96 34 104 36" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round"/>'
            f'<path d="M48 118 L54 96 L62 116 Z" fill="{GOLD}" {st(3)}/><circle cx="76" cy="114" r="8" fill="{PINK}" {st(3)}/>')


def place_buyers():
    stripes = "".join(
        f'<path d="M{14 + i * 43} 52 L{57 + i * 43} 52 L{57 + i * 43} 74 Q{35.5 + i * 43} 86 {14 + i * 43} 74 Z" '
        f'fill="{RED if i % 2 == 0 else CREAM}" {st(4)}/>' for i in range(4))
    return (shadow(100, 164, 92, 9) +
            f'<rect x="20" y="62" width="160" height="98" rx="6" fill="{BRICK}" {st(5)}/>'
            f'<rect x="30" y="14" width="140" height="36" rx="8" fill="{YELLOW}" {st(5)}/>'
            f'<circle cx="100" cy="32" r="12" fill="{GOLD}" {st(4)}/>' + word("$", 100, 25, 14, OUT, 3) +
            f'<path d="M60 32 L80 32 M120 32 L140 32" stroke="{OUT}" stroke-width="4" stroke-linecap="round"/>'
            + stripes +
            f'<rect x="34" y="92" width="70" height="56" rx="4" fill="{SKY}" {st(4)}/>'
            f'<path d="M44 140 L44 126 Q44 118 52 118 Q60 118 60 126 L60 140 Z" fill="{PURPLE}" {st(3)}/>'
            f'<circle cx="52" cy="112" r="7" fill="{SKIN[0]}" {st(3)}/>'
            f'<rect x="72" y="124" width="22" height="16" rx="3" fill="{GOLD}" {st(3)}/>'
            f'<rect x="118" y="94" width="44" height="66" rx="4" fill="{WOOD}" {st(4)}/>'
            f'<circle cx="126" cy="128" r="4" fill="{GOLD}"/>')


def place_auction():
    cols = "".join(f'<rect x="{x}" y="74" width="14" height="70" fill="{CREAM}" {st(4)}/>' for x in (34, 72, 114, 152))
    return (shadow(100, 166, 94, 9) +
            f'<rect x="18" y="144" width="164" height="18" rx="3" fill="{PAVEMENT}" {st(5)}/>'
            f'<rect x="24" y="62" width="152" height="84" fill="{PURPLE}" {st(5)}/>'
            + cols +
            f'<path d="M10 64 L100 18 L190 64 Z" fill="{GOLD}" {st(5)}/>'
            f'<path d="M10 64 L190 64" {st(5)}/>'
            f'<g transform="rotate(-30 100 44)"><rect x="84" y="34" width="34" height="16" rx="4" fill="{WOOD}" {st(4)}/>'
            f'<path d="M100 50 L100 64" stroke="{OUT}" stroke-width="9" stroke-linecap="round"/>'
            f'<path d="M100 50 L100 64" stroke="{WOOD_DARK}" stroke-width="4" stroke-linecap="round"/></g>'
            f'<rect x="88" y="104" width="24" height="40" rx="3" fill="{WOOD}" {st(4)}/>')


def city_map():
    """The map under the five places: park, blocks, roads and plazas where the places stand."""
    W, H = 540, 960
    defs = lin("sky", 0, 0, 0, 180, "#b8e3f0", "#e9f6f2")
    b = [f'<rect width="{W}" height="{H}" fill="{GRASS}"/>']
    # distant skyline at the top, under the HUD
    b.append(f'<rect width="{W}" height="170" fill="url(#sky)"/>')
    sky = [(0, 96, 60), (52, 70, 70), (116, 110, 48), (160, 80, 64), (220, 60, 56), (272, 100, 50),
           (318, 74, 72), (384, 104, 52), (430, 66, 60), (486, 90, 60)]
    for x, y, w in sky:
        b.append(f'<rect x="{x}" y="{y}" width="{w}" height="{172 - y}" fill="#c9b8d8" {st(3)}/>')
        for wy in range(y + 12, 160, 22):
            b.append(f'<rect x="{x + 10}" y="{wy}" width="{w - 20}" height="8" rx="2" fill="#fff4dc" fill-opacity="0.7"/>')
    b.append(f'<rect x="0" y="166" width="{W}" height="12" fill="{GRASS_DARK}" {st(3)}/>')
    # roads: two avenues across and a street down the middle, ending at the auction hall
    road = "M-20 430 L560 430 M-20 700 L560 700 M270 178 L270 700"
    b.append(f'<path d="{road}" fill="none" stroke="{OUT}" stroke-width="58"/>')
    b.append(f'<path d="{road}" fill="none" stroke="{ASPHALT}" stroke-width="50"/>')
    b.append(f'<path d="{road}" fill="none" stroke="{ROAD_LINE}" stroke-width="4" stroke-dasharray="18 16"/>')
    for y in (430, 700):
        b.append(f'<rect x="241" y="{y - 25}" width="58" height="50" fill="{ASPHALT}"/>')
        b.append("".join(f'<rect x="{x}" y="{y - 22}" width="8" height="44" rx="2" fill="{ROAD_LINE}" fill-opacity="0.8"/>'
                         for x in (300, 314, 328) if y == 430))
    # plazas where the place sprites sit (centres in the README)
    for cx, cy in PLACE_CENTRES.values():
        b.append(f'<rect x="{cx - 104}" y="{cy - 84}" width="208" height="170" rx="22" fill="{PAVEMENT}" {st(4)}/>')
        b.append(f'<path d="M{cx - 86} {cy + 66} L{cx + 86} {cy + 66}" stroke="#d8bf94" stroke-width="4" stroke-dasharray="14 10"/>')
    # trees and bushes on the grass around them
    trees = [(20, 210), (520, 210), (20, 300), (520, 300), (20, 390), (520, 390), (270, 250), (20, 520),
             (520, 520), (20, 610), (520, 610), (270, 520), (270, 612), (40, 760), (100, 780), (40, 930),
             (500, 760), (440, 780), (500, 930), (130, 930)]
    for x, y in trees:
        b.append(f'<rect x="{x - 4}" y="{y}" width="8" height="16" fill="{WOOD_DARK}" {st(3)}/>'
                 f'<circle cx="{x}" cy="{y - 6}" r="17" fill="{GRASS_DARK}" {st(3.5)}/>'
                 f'<circle cx="{x - 5}" cy="{y - 11}" r="5" fill="#7fc46a"/>')
    # a pond and flowers by the auction hall
    b.append(f'<ellipse cx="455" cy="870" rx="60" ry="26" fill="{SKY}" {st(4)}/>'
             f'<path d="M428 866 Q438 860 448 866 M462 876 Q472 870 482 876" fill="none" stroke="#fff" stroke-width="3" stroke-linecap="round"/>')
    for x, y, c in ((90, 860, PINK), (110, 874, YELLOW), (74, 880, "#fff"), (200, 940, PINK), (340, 940, YELLOW)):
        b.append(f'<circle cx="{x}" cy="{y}" r="5" fill="{c}" {st(2)}/>')
    return W, H, "".join(b), defs


# Centre of each place sprite on the 540 x 960 map (where its plaza is drawn).
PLACE_CENTRES = {
    "dumpster": (136, 300), "gas_station": (404, 300), "specialist": (136, 566),
    "buyers": (404, 566), "auction": (270, 806),
}


# ---- badges, icons and UI --------------------------------------------------------------------
def coin(cx, cy, r):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{GOLD}" {st(r / 7)}/>'
            f'<circle cx="{cx}" cy="{cy}" r="{r * 0.72}" fill="none" stroke="{GOLD_DARK}" stroke-width="{r / 10}"/>'
            + word("$", cx, cy - r * 0.42, r * 0.84, OUT, r / 7.5))


def fuel_drop(cx, cy, r, colour=ORANGE):
    return (f'<path d="M{cx} {cy - r} Q{cx + r * 0.9} {cy + r * 0.1} {cx + r * 0.75} {cy + r * 0.45} '
            f'Q{cx + r * 0.6} {cy + r} {cx} {cy + r} Q{cx - r * 0.6} {cy + r} {cx - r * 0.75} {cy + r * 0.45} '
            f'Q{cx - r * 0.9} {cy + r * 0.1} {cx} {cy - r} Z" fill="{colour}" {st(r / 7)}/>'
            f'<path d="M{cx - r * 0.35} {cy + r * 0.35} Q{cx - r * 0.35} {cy + r * 0.7} {cx} {cy + r * 0.7}" '
            f'fill="none" stroke="#fff" stroke-width="{r / 8}" stroke-linecap="round" stroke-opacity="0.8"/>')


def padlock(cx, cy, s, body=YELLOW, open_=False):
    shackle = (f'M{cx - 14 * s} {cy - 4 * s} L{cx - 14 * s} {cy - 16 * s} Q{cx - 14 * s} {cy - 30 * s} {cx} '
               f'{cy - 30 * s} Q{cx + 14 * s} {cy - 30 * s} {cx + 14 * s} {cy - 16 * s} '
               + (f'L{cx + 14 * s} {cy - 22 * s}' if open_ else f'L{cx + 14 * s} {cy - 4 * s}'))
    if open_:
        shackle = (f'M{cx - 14 * s} {cy - 4 * s} L{cx - 14 * s} {cy - 22 * s} Q{cx - 14 * s} {cy - 36 * s} {cx} '
                   f'{cy - 36 * s} Q{cx + 14 * s} {cy - 36 * s} {cx + 14 * s} {cy - 24 * s}')
    return (f'<path d="{shackle}" fill="none" stroke="{OUT}" stroke-width="{11 * s}" stroke-linecap="round"/>'
            f'<path d="{shackle}" fill="none" stroke="{SILVER}" stroke-width="{5 * s}" stroke-linecap="round"/>'
            f'<rect x="{cx - 22 * s}" y="{cy - 6 * s}" width="{44 * s}" height="{36 * s}" rx="{7 * s}" fill="{body}" {st(4 * s)}/>'
            f'<circle cx="{cx}" cy="{cy + 8 * s}" r="{5 * s}" fill="{OUT}"/>'
            f'<path d="M{cx} {cy + 8 * s} L{cx} {cy + 20 * s}" stroke="{OUT}" stroke-width="{4 * s}" stroke-linecap="round"/>')


def crown(cx, cy, s):
    return (f'<path d="M{cx - 26 * s} {cy + 14 * s} L{cx - 30 * s} {cy - 14 * s} L{cx - 13 * s} {cy} L{cx} {cy - 22 * s} '
            f'L{cx + 13 * s} {cy} L{cx + 30 * s} {cy - 14 * s} L{cx + 26 * s} {cy + 14 * s} Z" fill="{GOLD}" {st(4 * s)}/>'
            f'<rect x="{cx - 27 * s}" y="{cy + 12 * s}" width="{54 * s}" height="{9 * s}" rx="{3 * s}" fill="{GOLD_DARK}" {st(4 * s)}/>'
            f'<circle cx="{cx}" cy="{cy + 2 * s}" r="{4.5 * s}" fill="{RED}" {st(2 * s)}/>'
            + "".join(f'<circle cx="{x}" cy="{y}" r="{3.5 * s}" fill="{GOLD}" {st(2.5 * s)}/>'
                      for x, y in ((cx - 30 * s, cy - 16 * s), (cx, cy - 24 * s), (cx + 30 * s, cy - 16 * s))))


def pill(w, h, fill, top=None, inset=0):
    r = h / 2 - inset
    return (f'<rect x="{3 + inset}" y="{3 + inset}" width="{w - 6 - 2 * inset}" height="{h - 6 - 2 * inset}" rx="{r}" '
            f'fill="{fill}" {st(4)}/>')


BUTTON_COLOURS = {  # name -> (face, shade)
    "orange": (ORANGE, "#d9731e"), "green": (GREEN, "#3a8f4f"), "red": (RED, "#b43a34"),
    "blue": (BLUE, "#2f6aa8"),
}


def button(w, h, face_, shade, state):
    r = 18
    if state == "disabled":
        face_, shade = "#c9c6d3", "#9a97a8"
    if state == "hover":
        face_ = lighten(face_, 0.18)
    drop = 0 if state == "pressed" else 6
    y0 = 4 + (6 if state == "pressed" else 0)
    body = (f'<rect x="4" y="{4 + 6}" width="{w - 8}" height="{h - 14}" rx="{r}" fill="{shade}" {st(4)}/>'
            f'<rect x="4" y="{y0}" width="{w - 8}" height="{h - 14}" rx="{r}" fill="{face_}" {st(4)}/>'
            f'<rect x="16" y="{y0 + 7}" width="{w - 32}" height="{(h - 14) * 0.28:.1f}" rx="{(h - 14) * 0.14:.1f}" '
            f'fill="#fff" fill-opacity="{0.15 if state == "disabled" else 0.3}"/>')
    del drop
    return body


def lighten(c, t):
    p = [int(c[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (255 - x) * t):02x}" for x in p)


def panel(w, h, header=True):
    body = (f'<rect x="6" y="12" width="{w - 12}" height="{h - 18}" rx="28" fill="#000" fill-opacity="0.18"/>'
            f'<rect x="4" y="4" width="{w - 8}" height="{h - 12}" rx="28" fill="{CREAM}" {st(6)}/>'
            f'<rect x="18" y="18" width="{w - 36}" height="{h - 40}" rx="18" fill="none" stroke="{PAPER}" stroke-width="4"/>')
    return body


def star(cx, cy, r, fill):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append(f"{cx + rr * math.cos(a):.1f} {cy + rr * math.sin(a):.1f}")
    return f'<path d="M{" L".join(pts)} Z" fill="{fill}" {st(max(2, r / 6))}/>'


def main():
    # avatars and lobby characters (the catalogues load them by these paths)
    for i in range(len(AVATARS)):
        avatar_svg(i, 128, f"avatar {i}: face on a cream disc", "lobby avatar chooser, rankings, lock cells, player rows",
                   f"Avatars/avatar_{i}.svg")
        avatar_svg(i, 64, f"avatar {i}, small", "map figure name card, local HUD", f"Avatars/ingame_avatar_{i}.svg")
    for i, colour in enumerate(CHARACTERS):
        skin, hair, _ = AVATARS[i]
        write(f"Characters/character_{i}.svg", 160, 320,
              g(figure_character(skin, hair, colour)), f"lobby character {i}, standing", "lobby")

    # backgrounds
    lobby_defs = lin("lb", 0, 0, 0, 960, "#ffcf8a", "#f28f6b")
    lobby = [f'<rect width="540" height="960" fill="url(#lb)"/>',
             f'<circle cx="400" cy="610" r="110" fill="{YELLOW}" fill-opacity="0.8"/>']
    for cx, cy, k in ((110, 150, 1.0), (400, 260, 0.8), (180, 420, 0.7)):
        lobby.append(f'<path d="M{cx - 60 * k} {cy} Q{cx - 60 * k} {cy - 26 * k} {cx - 30 * k} {cy - 26 * k} '
                     f'Q{cx - 20 * k} {cy - 52 * k} {cx + 8 * k} {cy - 46 * k} Q{cx + 40 * k} {cy - 56 * k} '
                     f'{cx + 44 * k} {cy - 24 * k} Q{cx + 66 * k} {cy - 22 * k} {cx + 64 * k} {cy} Z" '
                     f'fill="#fff7ea" fill-opacity="0.85"/>')
    for x, y, w in [(0, 700, 90), (80, 640, 110), (180, 730, 80), (250, 670, 120), (360, 720, 90), (440, 650, 100)]:
        lobby.append(f'<rect x="{x}" y="{y}" width="{w}" height="{960 - y}" fill="#b5657a" {st(4)}/>')
        for wy in range(y + 20, 900, 36):
            lobby.append(f'<rect x="{x + 14}" y="{wy}" width="{w - 28}" height="12" rx="3" fill="{YELLOW}" fill-opacity="0.55"/>')
    lobby.append(f'<rect y="880" width="540" height="80" fill="{ASPHALT}" {st(4)}/>'
                 f'<path d="M0 920 L540 920" stroke="{ROAD_LINE}" stroke-width="5" stroke-dasharray="26 20"/>')
    write("Backgrounds/lobby.svg", 540, 960, "".join(lobby), "lobby backdrop: sunset street", "lobby scene", lobby_defs)
    W, H, body, defs = city_map()
    write("Backgrounds/game.svg", W, H, body, "the city map: skyline, roads, park, five plazas for the places",
          "game scene map (places, figures and buttons sit on it)", defs)

    # places
    places = {"dumpster": (place_dumpster, "green dumpster overflowing with finds"),
              "gas_station": (place_gas_station, "red fuel pump under a canopy"),
              "specialist": (place_specialist, "teal workshop with a magnifier sign"),
              "buyers": (place_buyers, "brick shop with a striped awning and a $ sign"),
              "auction": (place_auction, "purple auction hall with columns and a gavel")}
    for name, (fn, what) in places.items():
        write(f"Map/place_{name}.svg", 200, 176, fn(), what + f"; centre on the map {PLACE_CENTRES[name]}",
              "map destination button (LocationButton)")

    # map badges and icons
    write("Map/badge_gas_cost.svg", 72, 44, pill(72, 44, CREAM) + fuel_drop(20, 22, 13),
          "gas-cost badge: cream pill with a fuel drop; the cost number goes right of the drop (x 36..66)",
          "destination button gasCost")
    write("Map/badge_free.svg", 72, 44, pill(72, 44, GREEN) + outlined_word("FREE", 36, 16, 12, "#fff", 2.6),
          "free-travel badge: green pill reading FREE", "destination button freeCost")
    write("Icons/lock_badge.svg", 40, 40, f'<circle cx="20" cy="20" r="18" fill="{PURPLE}" {st(3.5)}/>' + padlock(20, 22, 0.42),
          "lock-token badge: padlock on a purple disc", "map figure lockToken, player rows lockTokenIndicator")
    write("Icons/crown_badge.svg", 64, 48, crown(32, 26, 0.95), "leader's crown", "map figure crown (GainCrown/LoseCrown)")
    write("Icons/lock_token.svg", 48, 48, f'<circle cx="24" cy="24" r="21" fill="{PURPLE}" {st(4)}/>'
          f'<circle cx="24" cy="24" r="15" fill="none" stroke="#b9a2e3" stroke-width="3"/>' + padlock(24, 26, 0.5),
          "lock token coin", "HUD, gas station popup, lock offer")
    write("Icons/money.svg", 48, 48, coin(24, 24, 20), "gold coin with $", "HUD money, rankings, sell and auction screens")
    write("Icons/gas.svg", 48, 48, fuel_drop(24, 25, 20), "orange fuel drop", "HUD gas, rankings, lock cells")
    write("Icons/bot_badge.svg", 32, 32,
          f'<path d="M16 6 L16 2" {st(2.5)}/><circle cx="16" cy="3" r="2.5" fill="{RED}"/>'
          f'<rect x="4" y="8" width="24" height="20" rx="5" fill="{SILVER}" {st(3)}/>'
          f'<circle cx="11" cy="17" r="3" fill="{BLUE}"/><circle cx="21" cy="17" r="3" fill="{BLUE}"/>'
          f'<path d="M11 23 L21 23" {st(2)}/>', "robot head: marks a bot's figure or row", "map figure, player rows")
    write("Icons/clock.svg", 40, 40, f'<circle cx="20" cy="20" r="17" fill="{CREAM}" {st(3.5)}/>'
          f'<path d="M20 20 L20 10 M20 20 L27 23" {st(3)}/>', "clock face", "decision timer, auction countdown")
    write("Icons/settings.svg", 48, 48,
          "".join(f'<rect x="20" y="2" width="8" height="12" rx="2" fill="{GREY}" {st(3)} transform="rotate({a} 24 24)"/>'
                  for a in range(0, 360, 45))
          + f'<circle cx="24" cy="24" r="14" fill="{GREY}" {st(3.5)}/><circle cx="24" cy="24" r="5" fill="{CREAM}" {st(3)}/>',
          "gear", "settings button on lobby and map")
    speaker = f'<path d="M6 18 L14 18 L24 9 L24 39 L14 30 L6 30 Z" fill="{CREAM}" {st(3.5)}/>'
    write("Icons/sound_on.svg", 48, 48, speaker + f'<path d="M30 16 Q36 24 30 32 M35 11 Q45 24 35 37" fill="none" {st(3.5)}/>',
          "speaker with waves", "settings popup, effects toggle")
    write("Icons/sound_off.svg", 48, 48, speaker + f'<path d="M31 17 L43 31 M43 17 L31 31" stroke="{RED}" stroke-width="4.5" stroke-linecap="round"/>',
          "speaker crossed out", "settings popup, effects toggle (muted)")
    note = (f'<path d="M17 34 L17 10 L39 6 L39 30" fill="none" {st(3.5)}/>'
            f'<ellipse cx="12" cy="35" rx="7" ry="5.5" fill="{CREAM}" {st(3.5)}/><ellipse cx="34" cy="31" rx="7" ry="5.5" fill="{CREAM}" {st(3.5)}/>')
    write("Icons/music_on.svg", 48, 48, note, "music note", "settings popup, music toggle")
    write("Icons/music_off.svg", 48, 48, note + f'<path d="M6 42 L42 6" stroke="{RED}" stroke-width="5" stroke-linecap="round"/>',
          "music note crossed out", "settings popup, music toggle (muted)")

    # figures
    poses = [("default", "default", 0), ("running_0", "running", 0), ("running_1", "running", 1),
             ("dumpster", "dumpster", 0), ("gas_station", "gas_station", 0), ("expert", "expert", 0),
             ("pawn", "pawn", 0), ("auction", "auction", 0)]
    triggers = {"default": "Set_Default", "running_0": "Set_Running (frame 1)", "running_1": "Set_Running (frame 2)",
                "dumpster": "Set_Dumpster", "gas_station": "Set_Gas_Station", "expert": "Set_Expert",
                "pawn": "Set_Pawn", "auction": "Set_Auction"}
    for i in range(len(AVATARS)):
        for name, pose, frame in poses:
            write(f"Figures/figure_{i}_{name}.svg", 72, 112, figure(i, pose, frame),
                  f"figure of avatar {i}, pose {name}", f"map figure pose {triggers[name]}")

    # items and categories: the server's catalogue names what must exist
    catalogue = load_catalogue()
    names = {v["archive"]: v["name"] for v in catalogue.get("items", {}).values()}
    drawn = items()
    missing = [a for a in names if a not in drawn]
    missing += [c for c in catalogue.get("categories", {}) if c not in CATEGORIES]
    missing += [b["asset"] for b in catalogue.get("buyers", {}).values() if b["asset"] not in BUYERS]
    if missing:
        raise SystemExit("no artwork for catalogue entries: " + ", ".join(missing))
    for archive, body in drawn.items():
        write(f"Items/{archive}.svg", 96, 96, body, names.get(archive, archive), "item cell itemArtwork (\"Items/\" + archive)")
    colours = {}
    for cat, (colour, light) in CATEGORIES.items():
        colours[cat] = colour
        write(f"Categories/icon_{cat}.svg", 48, 48, CATEGORY_ICONS[cat](colour), f"{cat} category icon ({colour})",
              "category badge (item cells, buyers, sell slots, specialist)")
        write(f"Cells/cell_{cat}.svg", 120, 150,
              f'<rect x="3" y="3" width="114" height="144" rx="16" fill="{light}" {st(4)}/>'
              f'<rect x="3" y="3" width="114" height="26" rx="13" fill="{colour}"/>'
              f'<rect x="3" y="16" width="114" height="13" fill="{colour}"/>'
              f'<rect x="3" y="3" width="114" height="144" rx="16" fill="none" {st(4)}/>'
              + "".join(f'<circle cx="{x}" cy="{y}" r="3" fill="{colour}" fill-opacity="0.25"/>'
                        for x in range(16, 112, 16) for y in (128, 138)),
              f"item cell background for {cat}: light tint, coloured top band", "item cell selectedItemBackground")
    write("Cells/cell_empty.svg", 120, 150,
          f'<rect x="3" y="3" width="114" height="144" rx="16" fill="#ece6da" stroke="#b9b2c4" stroke-width="4" stroke-dasharray="10 8"/>'
          f'<path d="M60 60 L60 90 M45 75 L75 75" stroke="#c9c2d3" stroke-width="6" stroke-linecap="round"/>',
          "empty item cell: dashed outline", "item cell background \"empty\" and emptyCellImage")
    write("Cells/cell_selected.svg", 120, 150,
          f'<rect x="3" y="3" width="114" height="144" rx="16" fill="{YELLOW}" fill-opacity="0.18" stroke="{YELLOW}" stroke-width="6"/>'
          f'<circle cx="104" cy="18" r="13" fill="{GREEN}" {st(3.5)}/><path d="M98 18 L103 23 L111 13" fill="none" stroke="#fff" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>',
          "selection overlay: yellow frame and a check", "item cell selectedItemOverlay")
    write("Cells/cell_hidden.svg", 120, 150,
          f'<rect x="3" y="3" width="114" height="144" rx="16" fill="{PURPLE}" {st(4)}/>'
          f'<rect x="14" y="14" width="92" height="122" rx="10" fill="none" stroke="#b9a2e3" stroke-width="4"/>'
          + "".join(star(x, y, 6, GOLD) for x, y in ((28, 30), (92, 120), (94, 32), (26, 118)))
          + outlined_word("?", 60, 46, 48, "#fff", 7),
          "hidden-item card: purple back with a big ?", "item cell hiddenCellImage (auction lot)")
    write("Cells/cell_discard.svg", 120, 150,
          f'<rect x="3" y="3" width="114" height="144" rx="16" fill="{RED}" fill-opacity="0.2" stroke="{RED}" stroke-width="6"/>'
          f'<circle cx="104" cy="18" r="13" fill="{RED}" {st(3.5)}/><path d="M98 12 L110 24 M110 12 L98 24" stroke="#fff" stroke-width="4" stroke-linecap="round"/>',
          "offered-for-discard overlay: red frame and a cross", "item cell in discard mode (DumpActive)")
    with open(os.path.join(HERE, "Categories", "colors.json"), "w", encoding="utf-8") as f:
        json.dump(colours, f, indent=2)
        f.write("\n")

    # buyers and the specialist
    for asset, (skin, hair, shirt, acc, bg, collar) in BUYERS.items():
        write(f"Buyers/{asset}_portrait.svg", 128, 128, portrait_round(skin, hair, shirt, acc, bg, collar),
              f"{asset} portrait", "buyer indicator portrait (map, sell buttons, auction)")
        write(f"Buyers/{asset}.svg", 200, 300, buyer_full(skin, hair, shirt, acc, collar),
              f"{asset} behind a counter", "sell popup buyer picture")
    write("Specialist/specialist_portrait.svg", 128, 128,
          portrait_round(SKIN[2], "#7a7a7a", TEAL, ("glasses",), "#cdeee9", CREAM),
          "specialist portrait: appraiser with glasses", "specialist map badge, specialist popup")
    write("Specialist/specialist.svg", 200, 300,
          buyer_full(SKIN[2], "#7a7a7a", TEAL, ("glasses",), CREAM)
          + f'<circle cx="164" cy="150" r="22" fill="{SKY}" fill-opacity="0.8" {st(5)}/>'
            f'<path d="M150 168 L136 190" stroke="{OUT}" stroke-width="12" stroke-linecap="round"/>'
            f'<path d="M150 168 L136 190" stroke="{WOOD}" stroke-width="6" stroke-linecap="round"/>',
          "the specialist with a magnifier", "specialist popup")

    # auction
    write("Auction/auction_house.svg", 480, 240,
          f'<rect x="4" y="4" width="472" height="232" rx="24" fill="{PURPLE}" {st(6)}/>'
          + "".join(f'<path d="M{x} 4 Q{x + 20} 60 {x + 40} 4" fill="{RED}" {st(4)}/>' for x in range(24, 440, 40))
          + f'<rect x="170" y="120" width="140" height="100" rx="8" fill="{WOOD}" {st(5)}/>'
            f'<rect x="156" y="108" width="168" height="20" rx="6" fill="{WOOD_DARK}" {st(5)}/>'
            f'<circle cx="240" cy="170" r="22" fill="{GOLD}" {st(4)}/>' + word("$", 240, 160, 20, OUT, 3.5)
          + g(f'<rect x="330" y="60" width="70" height="32" rx="8" fill="{WOOD}" {st(5)}/>'
              f'<path d="M365 92 L365 150" stroke="{OUT}" stroke-width="16" stroke-linecap="round"/>'
              f'<path d="M365 92 L365 150" stroke="{WOOD_DARK}" stroke-width="8" stroke-linecap="round"/>',
              rot=-35, cx=365, cy=100)
          + f'<rect x="330" y="200" width="90" height="20" rx="5" fill="{WOOD_DARK}" {st(4)}/>'
          + "".join(star(x, y, 9, GOLD) for x, y in ((70, 90), (110, 160), (420, 60), (60, 190))),
          "auction hall header: curtains, podium, gavel", "auction screen header")
    write("Auction/gavel.svg", 64, 64,
          g(f'<rect x="14" y="8" width="36" height="20" rx="5" fill="{WOOD}" {st(4)}/>'
            f'<path d="M32 28 L32 58" stroke="{OUT}" stroke-width="11" stroke-linecap="round"/>'
            f'<path d="M32 28 L32 58" stroke="{WOOD_DARK}" stroke-width="5" stroke-linecap="round"/>', rot=-35, cx=32, cy=32),
          "gavel icon", "auction button, bid feedback rows")
    write("Auction/paddle.svg", 48, 64,
          f'<path d="M24 40 L24 60" stroke="{OUT}" stroke-width="10" stroke-linecap="round"/>'
          f'<path d="M24 40 L24 60" stroke="{WOOD}" stroke-width="5" stroke-linecap="round"/>'
          f'<circle cx="24" cy="22" r="19" fill="{CREAM}" {st(4)}/><circle cx="24" cy="22" r="8" fill="{RED}" {st(2.5)}/>',
          "bid paddle", "player bid feedback row (a bid was made)")
    write("Auction/sold_stamp.svg", 160, 80,
          f'<rect x="6" y="6" width="148" height="68" rx="12" fill="{CREAM}" stroke="{RED}" stroke-width="7"/>'
          + word("SOLD", 80, 24, 30, RED, 6), "red SOLD stamp", "auction results, win screen")

    # buttons: four colours x four states
    for name, (face_, shade) in BUTTON_COLOURS.items():
        for state in ("normal", "hover", "pressed", "disabled"):
            use = {"green": "bid, confirm, sell", "red": "pass, lock", "orange": "play, main actions",
                   "blue": "secondary, close"}[name]
            write(f"UI/button_{name}_{state}.svg", 240, 80, button(240, 80, face_, shade, state),
                  f"{name} button, {state}", f"buttons ({use})")
    write("UI/button_round_close.svg", 56, 56,
          f'<circle cx="28" cy="30" r="24" fill="#b43a34" {st(4)}/><circle cx="28" cy="26" r="24" fill="{RED}" {st(4)}/>'
          f'<path d="M19 17 L37 35 M37 17 L19 35" stroke="#fff" stroke-width="6" stroke-linecap="round"/>',
          "round close button", "popup close")
    write("UI/toggle_on.svg", 104, 56, pill(104, 56, GREEN) + f'<circle cx="76" cy="28" r="18" fill="#fff" {st(4)}/>',
          "toggle on (muted)", "settings popup toggles")
    write("UI/toggle_off.svg", 104, 56, pill(104, 56, "#c9c6d3") + f'<circle cx="28" cy="28" r="18" fill="#fff" {st(4)}/>',
          "toggle off", "settings popup toggles")
    write("UI/slider_track.svg", 400, 28, pill(400, 28, "#e3dccd"), "slider track", "auction bid slider")
    write("UI/slider_fill.svg", 400, 28, pill(400, 28, GREEN), "slider fill", "auction bid slider")
    write("UI/slider_knob.svg", 48, 48, f'<circle cx="24" cy="24" r="19" fill="{CREAM}" {st(5)}/>'
          f'<path d="M18 17 L18 31 M24 17 L24 31 M30 17 L30 31" stroke="{GREY}" stroke-width="3" stroke-linecap="round"/>',
          "slider knob", "auction bid slider")

    # popups
    write("UI/panel_large.svg", 500, 720, panel(500, 720), "cream popup panel, tall", "auction, sell, turn end, ranking popups")
    write("UI/panel_medium.svg", 500, 480, panel(500, 480), "cream popup panel", "dumpster, gas, specialist, lock, settings popups")
    write("UI/panel_small.svg", 440, 260, panel(440, 260), "cream popup panel, short", "nickname, locked, messages")
    write("UI/hint_bubble.svg", 500, 132,
          f'<rect x="6" y="10" width="488" height="118" rx="22" fill="#000" fill-opacity="0.18"/>'
          f'<rect x="4" y="4" width="492" height="120" rx="22" fill="{CREAM}" stroke="{ORANGE}" stroke-width="6"/>'
          f'<rect x="4" y="4" width="492" height="120" rx="22" fill="none" stroke="{OUT}" stroke-width="2"/>',
          "cream hint bubble with an orange rim", "first match hints")
    write("UI/hint_pointer_up.svg", 36, 20,
          f'<path d="M2 20 L18 3 L34 20 Z" fill="{ORANGE}" {st(3)}/>',
          "hint pointer, tip up", "first match hints, above their widget's bubble")
    write("UI/hint_pointer_down.svg", 36, 20,
          f'<path d="M2 0 L18 17 L34 0 Z" fill="{ORANGE}" {st(3)}/>',
          "hint pointer, tip down", "first match hints, below their widget's bubble")
    write("UI/panel_header.svg", 500, 96,
          f'<rect x="6" y="10" width="488" height="80" rx="24" fill="#d9731e" {st(5)}/>'
          f'<rect x="6" y="4" width="488" height="78" rx="24" fill="{ORANGE}" {st(5)}/>'
          f'<rect x="24" y="14" width="452" height="18" rx="9" fill="#fff" fill-opacity="0.25"/>',
          "orange header bar for a popup title", "popup headers")
    write("UI/ribbon.svg", 420, 90,
          f'<path d="M4 26 L60 26 L60 80 L4 80 L22 53 Z" fill="#b43a34" {st(5)}/>'
          f'<path d="M416 26 L360 26 L360 80 L416 80 L398 53 Z" fill="#b43a34" {st(5)}/>'
          f'<rect x="40" y="10" width="340" height="60" rx="6" fill="{RED}" {st(5)}/>'
          f'<path d="M40 70 L60 80 L60 70 M380 70 L360 80 L360 70" fill="#7e2824" {st(4)}/>',
          "red ribbon banner for titles", "turn end, winner, auction result titles")
    write("UI/card.svg", 460, 96,
          f'<rect x="4" y="4" width="452" height="86" rx="18" fill="#fff" {st(4)}/>'
          f'<rect x="4" y="64" width="452" height="26" rx="13" fill="{PAPER}"/>'
          f'<rect x="4" y="4" width="452" height="86" rx="18" fill="none" {st(4)}/>',
          "white row card", "player rows (rankings, matchmaking, bids, lock cells)")
    write("UI/hud_bar.svg", 540, 120,
          f'<rect x="-10" y="-10" width="560" height="124" rx="26" fill="{CREAM}" {st(5)}/>'
          f'<rect x="12" y="84" width="516" height="10" rx="5" fill="{PAPER}"/>',
          "top HUD bar", "local player HUD, map top")
    write("UI/drawer.svg", 540, 360,
          f'<rect x="-10" y="4" width="560" height="380" rx="30" fill="{WOOD}" {st(5)}/>'
          f'<rect x="10" y="44" width="520" height="330" rx="20" fill="{PAPER}" {st(4)}/>'
          f'<rect x="230" y="14" width="80" height="12" rx="6" fill="{WOOD_DARK}"/>',
          "inventory drawer: wooden tray", "inventory drawer")
    write("UI/dim.svg", 8, 8, '<rect width="8" height="8" fill="#1c1a2b" fill-opacity="0.55"/>',
          "translucent dark cover", "behind popups, waiting overlay")

    # timer
    write("UI/timer_ring_back.svg", 96, 96,
          f'<circle cx="48" cy="48" r="44" fill="{CREAM}" {st(5)}/><circle cx="48" cy="48" r="33" fill="none" stroke="#e3dccd" stroke-width="12"/>',
          "timer ring background", "decision timer, auction countdown")
    write("UI/timer_ring_fill.svg", 96, 96,
          f'<circle cx="48" cy="48" r="33" fill="none" stroke="{GREEN}" stroke-width="12"/>',
          "timer ring fill (shown with a radial fill)", "decision timer, auction countdown")
    write("UI/timer_ring_fill_low.svg", 96, 96,
          f'<circle cx="48" cy="48" r="33" fill="none" stroke="{RED}" stroke-width="12"/>',
          "timer ring fill when time runs short", "decision timer, auction countdown")
    write("UI/timer_bar_back.svg", 400, 28, pill(400, 28, "#e3dccd"), "timer bar background", "decision timer bar")
    write("UI/timer_bar_fill.svg", 400, 28, pill(400, 28, YELLOW), "timer bar fill (horizontal fill)", "decision timer bar")

    # winner and locks
    rays = "".join(
        f'<path d="M270 270 L{270 + 400 * math.cos(a - 0.12):.1f} {270 + 400 * math.sin(a - 0.12):.1f} '
        f'L{270 + 400 * math.cos(a + 0.12):.1f} {270 + 400 * math.sin(a + 0.12):.1f} Z" fill="{YELLOW}" fill-opacity="0.35"/>'
        for a in [i * math.pi / 8 for i in range(16)])
    write("Winner/rays.svg", 540, 540, rays, "sun rays behind the trophy", "winner's result screen")
    write("Winner/trophy.svg", 256, 256,
          f'<path d="M70 52 Q20 52 26 92 Q32 126 84 124" fill="none" stroke="{OUT}" stroke-width="20" stroke-linecap="round"/>'
          f'<path d="M70 52 Q20 52 26 92 Q32 126 84 124" fill="none" stroke="{GOLD}" stroke-width="10" stroke-linecap="round"/>'
          f'<path d="M186 52 Q236 52 230 92 Q224 126 172 124" fill="none" stroke="{OUT}" stroke-width="20" stroke-linecap="round"/>'
          f'<path d="M186 52 Q236 52 230 92 Q224 126 172 124" fill="none" stroke="{GOLD}" stroke-width="10" stroke-linecap="round"/>'
          f'<path d="M62 30 L194 30 L188 100 Q180 160 128 164 Q76 160 68 100 Z" fill="{GOLD}" {st(6)}/>'
          f'<path d="M86 44 L92 110" stroke="#fff" stroke-width="9" stroke-linecap="round" stroke-opacity="0.45"/>'
          f'<rect x="114" y="162" width="28" height="34" fill="{GOLD_DARK}" {st(5)}/>'
          f'<rect x="76" y="194" width="104" height="22" rx="6" fill="{GOLD_DARK}" {st(5)}/>'
          f'<rect x="62" y="214" width="132" height="32" rx="8" fill="{WOOD}" {st(5)}/>'
          + star(128, 86, 28, CREAM), "golden trophy with a star", "winner's result screen")
    conf = []
    colours_c = [RED, YELLOW, BLUE, GREEN, PINK, PURPLE, ORANGE, TEAL]
    seed = 7
    for i in range(120):
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        x = seed % 540
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        y = seed % 960
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        a = seed % 180
        c = colours_c[i % len(colours_c)]
        if i % 3 == 0:
            conf.append(f'<circle cx="{x}" cy="{y}" r="7" fill="{c}" {st(2)}/>')
        else:
            conf.append(f'<rect x="{x - 10}" y="{y - 5}" width="20" height="10" rx="2" fill="{c}" {st(2)} '
                        f'transform="rotate({a} {x} {y})"/>')
    write("Winner/confetti.svg", 540, 960, "".join(conf), "confetti over the whole screen (transparent)",
          "winner's result screen, end of match")
    write("Winner/medal_1.svg", 56, 72, medal(GOLD, 1), "gold medal", "ranking row #1")
    write("Winner/medal_2.svg", 56, 72, medal(SILVER, 2), "silver medal", "ranking row #2")
    write("Winner/medal_3.svg", 56, 72, medal("#d99a5b", 3), "bronze medal", "ranking row #3")

    write("Lock/lock_offer.svg", 200, 200,
          f'<circle cx="100" cy="100" r="94" fill="#ecd7f6" {st(5)}/>'
          + padlock(100, 104, 1.9, YELLOW, open_=True)
          + "".join(f'<path d="M{100 + 80 * math.cos(a):.1f} {100 + 80 * math.sin(a):.1f} L{100 + 92 * math.cos(a):.1f} {100 + 92 * math.sin(a):.1f}" stroke="{GOLD_DARK}" stroke-width="5" stroke-linecap="round"/>'
                    for a in [i * math.pi / 6 for i in range(12)]),
          "open padlock on a lilac disc: the lock offer", "lock offer popup")
    write("Lock/lock_shut.svg", 200, 200,
          f'<circle cx="100" cy="100" r="94" fill="#ecd7f6" {st(5)}/>' + padlock(100, 104, 1.9, YELLOW),
          "the lock offer's padlock snapped shut", "lock offer popup, after LOCK")
    bars = "".join(f'<rect x="{x}" y="10" width="14" height="180" rx="7" fill="{SILVER}" {st(4)}/>' for x in (24, 66, 108, 150))
    write("Lock/locked.svg", 200, 200,
          f'<rect x="6" y="6" width="188" height="188" rx="26" fill="{PURPLE}" {st(5)}/>'
          + face(SKIN[2], "#6b3e26", 100, 92, 40,
                 extra=f'<path d="M84 116 Q100 106 116 116" fill="{SKIN[2]}" {st(4)}/>')
          + bars + f'<rect x="6" y="58" width="188" height="14" rx="6" fill="{SILVER}" {st(4)}/>'
          + padlock(100, 150, 1.1, YELLOW),
          "a face behind bars with a closed padlock: the locked screen", "locked-player popup")
    write("Lock/chain.svg", 240, 40,
          "".join(f'<ellipse cx="{20 + i * 33}" cy="20" rx="20" ry="11" fill="none" stroke="{OUT}" stroke-width="9"/>'
                  f'<ellipse cx="{20 + i * 33}" cy="20" rx="20" ry="11" fill="none" stroke="{SILVER}" stroke-width="4"/>'
                  for i in range(7)), "chain strip", "locked-player popup, lock cells")

    write_manifest()


def load_catalogue():
    path = os.path.join(HERE, "..", "server", "catalogue.json")
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def medal(colour, n):
    return (f'<path d="M8 2 L22 2 L34 30 L22 32 Z" fill="{RED}" {st(3)}/><path d="M48 2 L34 2 L22 30 L34 32 Z" fill="{BLUE}" {st(3)}/>'
            f'<circle cx="28" cy="46" r="22" fill="{colour}" {st(4)}/>'
            f'<circle cx="28" cy="46" r="15" fill="none" stroke="#fff" stroke-width="3" stroke-opacity="0.5"/>'
            + word(str(n), 28, 37, 18, OUT, 3.5))


def portrait_round(skin, hair, shirt, acc, bg, collar):
    """A round portrait 128 x 128; the shoulders end on the frame's circle (nanosvg has no clip)."""
    c, R, r = 64, 60, 25
    cy = 56
    k = r / 30.0
    lx, ly = c - R * math.cos(math.radians(48)), c + R * math.sin(math.radians(48))
    rx = c + R * math.cos(math.radians(48))
    body = (f'<path d="M{lx:.1f} {ly:.1f} Q{c - 40} {cy + 30} {c} {cy + 29} Q{c + 40} {cy + 30} {rx:.1f} {ly:.1f} '
            f'A{R} {R} 0 0 1 {lx:.1f} {ly:.1f} Z" fill="{shirt}" {st(4)}/>')
    if collar:
        body += (f'<path d="M{c - 10} {cy + 29} L{c} {cy + 44} L{c + 10} {cy + 29}" fill="{collar}" {st(3.5)}/>')
    under = "".join(accessory(a, c, cy, r) for a in acc if a == "bun")
    over = "".join(accessory(a, c, cy, r) for a in acc if a != "bun")
    return (f'<circle cx="{c}" cy="{c}" r="{R}" fill="{bg}"/>' + body + under + face(skin, hair, c, cy, r) + over
            + f'<circle cx="{c}" cy="{c}" r="{R}" fill="none" {st(5)}/>')


def figure_character(skin, hair, colour):
    """A lobby character, 160 x 320: the map figure's build, bigger."""
    return g(figure_body_big(skin, hair, colour))


def figure_body_big(skin, hair, colour):
    pants = "#3b3a55"
    return (shadow(80, 306, 52, 10) +
            f'<rect x="52" y="196" width="24" height="104" rx="12" fill="{pants}" {st(5)}/>'
            f'<rect x="84" y="196" width="24" height="104" rx="12" fill="{pants}" {st(5)}/>'
            f'<path d="M44 128 L28 196" stroke="{OUT}" stroke-width="26" stroke-linecap="round"/>'
            f'<path d="M44 128 L28 196" stroke="{colour}" stroke-width="17" stroke-linecap="round"/>'
            f'<path d="M116 128 L132 196" stroke="{OUT}" stroke-width="26" stroke-linecap="round"/>'
            f'<path d="M116 128 L132 196" stroke="{colour}" stroke-width="17" stroke-linecap="round"/>'
            f'<circle cx="28" cy="198" r="11" fill="{skin}" {st(4)}/><circle cx="132" cy="198" r="11" fill="{skin}" {st(4)}/>'
            f'<rect x="42" y="108" width="76" height="100" rx="24" fill="{colour}" {st(5)}/>'
            + face(skin, hair, 80, 64, 40))


SOUNDS = [  # key, what it sounds like, who plays it
    ("gameplay_earn_item", "bright rising two-note chime", "dumpster popup, sell popup, matchmaking popup (a player joins)"),
    ("ranking_item_collect", "quick sparkling coin arpeggio", "turn end popup, when it opens"),
    ("specialist_improve", "magic rising run with a shimmer", "specialist popup"),
    ("gameplay_gas_full_tank", "fuel gurgling up, then a ding", "gas station popup"),
    ("gameplay_discard_item", "soft falling whoop and a small thud", "sell popup"),
    ("button_choose_destiny", "short round pop", "sell popup (choosing a buyer)"),
    ("gameplay_go_destiny", "whoosh under two rising notes", "game controller, action phase begins"),
    ("gameplay_result", "short fanfare ending on a major chord", "auction result, win screen"),
    ("block", "padlock snapping shut: clunk and click", "locked-player popup"),
    ("music", "32 s loop, 120 bpm, C-Am-F-G: soft electric piano, round bass, bell tune, shaker; "
              "peak -12 dBFS", "music source, loops in every scene"),
]


def write_manifest():
    lines = ["# Game assets", "",
             "All pictures and sounds here are our own, generated by the committed scripts in this folder.", "",
             "## Regenerating", "",
             "- Pictures: `python3 assets/make_art.py` (standard library only) rewrites every SVG and this README.",
             "- Sounds: `assets/make_sounds.sh` (python3 + sox with Vorbis, Debian packages `sox libsox-fmt-all`):",
             "  `synth_sounds.py` synthesises WAVs, sox encodes them as Ogg Vorbis into `Sounds/`.",
             "- Check: `python3 assets/contact_sheet.py [OUT_DIR]` loads every SVG through SDL2_image (the",
             "  rasteriser the engine uses), fails on a file that does not load or has not its declared size, and",
             "  writes one contact sheet PNG per folder (default `build/contact_sheets/`).",
             "",
             "Pictures are SVG for SDL2_image's nanosvg: paths, basic shapes, solid fills and strokes, gradients",
             "only with `gradientUnits=\"userSpaceOnUse\"`; no text (words such as FREE and SOLD are drawn as",
             "strokes), filters, masks, clips, `<use>` or CSS. Keys are resource paths without the extension, as",
             "`Resources::LoadSprite` takes them; sizes are logical units (the screen is 540 x 960).", "",
             "## Style and palette", "",
             "Flat, friendly, bold outlines in one dark plum (`#2d2a3e`, 3 to 6 units wide), warm city colours,",
             "a soft drop shadow under things that stand on the map.", "",
             "| Name | Colour |", "|---|---|"]
    lines += [f"| {k} | `{v}` |" for k, v in PALETTE.items()]
    lines += ["", "## Categories", "",
              "One icon, colour and cell background per category id of the server's catalogue (`Categories/colors.json`",
              "holds the colours for code):", "", "| Category id | Colour | Icon | Cell background |", "|---|---|---|---|"]
    lines += [f"| {c} | `{v[0]}` | Categories/icon_{c} | Cells/cell_{c} |" for c, v in CATEGORIES.items()]
    lines += ["| empty | | | Cells/cell_empty |", "",
              "## Map places", "",
              "The map (`Backgrounds/game`, 540 x 960) draws a paved plaza for each place; put the place sprite",
              "(200 x 176) centred on its plaza, with its destination button over it:", "",
              "| Place | Destination | Sprite | Centre (x, y from the top left) |", "|---|---|---|---|"]
    dest = {"dumpster": "DUMPSTER", "gas_station": "GAS_STATION", "specialist": "SPECIALIST", "buyers": "BUYER",
            "auction": "AUCTION"}
    lines += [f"| {n.replace('_', ' ')} | {dest[n]} | Map/place_{n} | {x}, {y} |" for n, (x, y) in PLACE_CENTRES.items()]
    lines += ["", "## Figures", "",
              "`Figures/figure_<avatar>_<pose>` (72 x 112, feet at the bottom centre) for avatars 0 to 5, in the",
              "avatar's own skin, hair and shirt colours. Pose by animation trigger: Set_Default `default`,",
              "Set_Running `running_0` and `running_1` (alternate about 6 times a second), Set_Dumpster `dumpster`",
              "(holds up a found box), Set_Gas_Station `gas_station` (a jerrycan), Set_Expert `expert` (a",
              "magnifier), Set_Pawn `pawn` (a money bag), Set_Auction `auction` (a raised bid paddle). A bot's figure",
              "is the same, marked with `Icons/bot_badge`. The leader wears `Icons/crown_badge` above the head",
              "(GainCrown shows it, LoseCrown hides it).", "",
              "## Buyers", "",
              "Per buyer `asset` of the catalogue: `Buyers/<asset>` (200 x 300, the whole buyer behind a counter,",
              "the sell popup's picture) and `Buyers/<asset>_portrait` (128 x 128, round, the buyer indicator's",
              "portrait). The specialist has the same pair under `Specialist/`.", "",
              "## Sounds", "",
              "Ogg Vorbis, mono 44.1 kHz, in `Sounds/<key>.ogg`; the sound table's key is the file name. The",
              "matchmaking popup's join sound is `gameplay_earn_item`. Effects peak at -3 dBFS, the music at -12.", "",
              "| Key | File | Sound | Played by |", "|---|---|---|---|"]
    for key, what, who in SOUNDS:
        lines.append(f"| {key} | Sounds/{key}.ogg | {what} | {who} |")
    lines += ["", "## Every picture", "", "| Key | Size | Shows | Used by |", "|---|---|---|---|"]
    for path, w, h, what, where in sorted(MANIFEST):
        key = path[:-4]
        lines.append(f"| {key} | {w} x {h} | {what} | {where} |")
    lines += ["", "`demo/` holds the engine widget demo's pictures (not generated here).", ""]
    with open(os.path.join(HERE, "README.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
