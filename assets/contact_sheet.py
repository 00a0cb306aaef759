#!/usr/bin/env python3
"""Loads every SVG under assets/ through SDL2_image (the same nanosvg rasteriser the engine uses),
fails if one does not load or has not the size its file declares, and writes one contact sheet
PNG per folder, each picture at its own logical size on a grey checker, plus the map with its
places set on their plazas:

    python3 assets/contact_sheet.py [OUT_DIR]      (default build/contact_sheets)
"""
import ctypes
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


class Rect(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("w", ctypes.c_int), ("h", ctypes.c_int)]


class Surface(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_uint32), ("format", ctypes.c_void_p), ("w", ctypes.c_int),
                ("h", ctypes.c_int)]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "contact_sheets")
    os.makedirs(out_dir, exist_ok=True)
    sdl = ctypes.CDLL("libSDL2-2.0.so.0")
    img = ctypes.CDLL("libSDL2_image-2.0.so.0")
    img.IMG_Load.restype = ctypes.POINTER(Surface)
    img.IMG_Load.argtypes = [ctypes.c_char_p]
    img.IMG_SavePNG.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    sdl.SDL_CreateRGBSurfaceWithFormat.restype = ctypes.POINTER(Surface)
    sdl.SDL_CreateRGBSurfaceWithFormat.argtypes = [ctypes.c_uint32, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_uint32]
    sdl.SDL_FillRect.argtypes = [ctypes.c_void_p, ctypes.POINTER(Rect), ctypes.c_uint32]
    sdl.SDL_UpperBlit.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(Rect)]
    sdl.SDL_FreeSurface.argtypes = [ctypes.c_void_p]
    sdl.SDL_GetError.restype = ctypes.c_char_p
    argb = 0x16362004  # SDL_PIXELFORMAT_ARGB8888
    failures = 0
    for folder in sorted(os.listdir(HERE)):
        path = os.path.join(HERE, folder)
        if not os.path.isdir(path):
            continue
        files = sorted(f for f in os.listdir(path) if f.endswith(".svg"))
        if not files:
            continue
        loaded = []
        for name in files:
            file = os.path.join(path, name)
            text = open(file, encoding="utf-8").read()
            m = re.search(r'<svg[^>]*width="(\d+)"[^>]*height="(\d+)"', text)
            s = img.IMG_Load(file.encode())
            if not s:
                print(f"FAIL {folder}/{name}: {sdl.SDL_GetError().decode()}")
                failures += 1
                continue
            if m and (s.contents.w, s.contents.h) != (int(m.group(1)), int(m.group(2))):
                print(f"FAIL {folder}/{name}: {s.contents.w}x{s.contents.h}, declares {m.group(1)}x{m.group(2)}")
                failures += 1
            loaded.append((name, s))
        # shelf packing, 1080 wide
        width, x, y, shelf, places = 1080, 8, 8, 0, []
        for name, s in loaded:
            w, h = s.contents.w, s.contents.h
            if x + w + 8 > width and x > 8:
                x, y, shelf = 8, y + shelf + 8, 0
            places.append((x, y, s))
            x += w + 8
            shelf = max(shelf, h)
        height = y + shelf + 8
        sheet = sdl.SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, argb)
        for cy in range(0, height, 16):
            for cx in range(0, width, 16):
                colour = 0xFFB8B4C4 if (cx // 16 + cy // 16) % 2 else 0xFFCCC8D6
                sdl.SDL_FillRect(sheet, ctypes.byref(Rect(cx, cy, 16, 16)), colour)
        for px, py, s in places:
            sdl.SDL_UpperBlit(s, None, sheet, ctypes.byref(Rect(px, py, 0, 0)))
            sdl.SDL_FreeSurface(s)
        out = os.path.join(out_dir, f"{folder}.png")
        img.IMG_SavePNG(sheet, out.encode())
        sdl.SDL_FreeSurface(sheet)
        print(f"{folder}: {len(loaded)} pictures -> {out}")
    # the map as a player sees it: each place centred on its plaza, a figure and a crown
    sys.dont_write_bytecode = True
    sys.path.insert(0, HERE)
    import make_art
    base = img.IMG_Load(os.path.join(HERE, "Backgrounds", "game.svg").encode())
    if base:
        def put(key, x, y):
            s = img.IMG_Load(os.path.join(HERE, key + ".svg").encode())
            if s:
                sdl.SDL_UpperBlit(s, None, base, ctypes.byref(Rect(int(x), int(y), 0, 0)))
                sdl.SDL_FreeSurface(s)
        for name, (cx, cy) in make_art.PLACE_CENTRES.items():
            put(f"Map/place_{name}", cx - 100, cy - 88)
            put("Map/badge_gas_cost" if name != "gas_station" else "Map/badge_free", cx + 30, cy + 50)
        put("Figures/figure_0_running_0", 100, 380)
        put("Figures/figure_1_default", 300, 640)
        put("Icons/crown_badge", 304, 600)
        out = os.path.join(out_dir, "map_preview.png")
        img.IMG_SavePNG(base, out.encode())
        sdl.SDL_FreeSurface(base)
        print(f"map preview -> {out}")
    if failures:
        print(f"{failures} pictures failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
