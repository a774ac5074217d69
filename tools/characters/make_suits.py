"""Paints the suit and clothes atlases of the skinned people (plain Python, no packages).

    python3 tools/characters/make_suits.py

Writes content/textures/clothes/<look>.png (thugs, hostages, clients); the five
suits of the shop (SUITS, worn by the hero's body) are written by
tools/front/make_front.py with the menus that sell them. Both are
256x256, in the cells that make_bodies.py maps each part of the body to:
torso, arms, hands, head, legs, feet. Within a cell, s runs once round the part
(0.5 is its front, 0 and 1 its back) and t from its bottom (0) to its top (1).
Same input, same files.
"""
import math
import os
import struct
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SIZE = 256
PAD = 0.06
CELLS = {
    "torso": (0.0, 0.0, 0.5, 0.5),
    "arms": (0.5, 0.0, 1.0, 0.25),
    "hands": (0.5, 0.25, 0.75, 0.5),
    "head": (0.75, 0.25, 1.0, 0.5),
    "legs": (0.0, 0.5, 0.5, 1.0),
    "feet": (0.5, 0.5, 0.75, 0.75),
}


def png_bytes(pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    return png + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def atlas_png(look):
    """The PNG file of `look` painted into the atlas."""
    return png_bytes(paint(look))


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth(edge0, edge1, x):
    t = min(max((x - edge0) / (edge1 - edge0), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def paint(look):
    """An atlas: for every pixel, the look's colour of the part and (s, t) it lies on."""
    rows = []
    for y in range(SIZE):
        row = []
        fy = (y + 0.5) / SIZE
        for x in range(SIZE):
            fx = (x + 0.5) / SIZE
            colour = (0.5, 0.5, 0.5)
            for part, (x0, y0, x1, y1) in CELLS.items():
                if x0 <= fx < x1 and y0 <= fy < y1:
                    s = ((fx - x0) / (x1 - x0) - PAD) / (1 - 2 * PAD)
                    t = 1 - (fy - y0) / (y1 - y0)
                    colour = look(part, s % 1.0, t)
                    break
            for c in colour:
                row.append(int(round(min(max(c, 0.0), 1.0) * 255)))
        rows.append(row)
    return rows


def front(s):
    """0 at the back of a part, 1 at its front."""
    return 0.5 + 0.5 * math.cos((s - 0.5) * 2 * math.pi)


# ---- the hero's suits

def web(s, t, scale_s, scale_t, width):
    """Thin web lines: meridians round the part and rings up it."""
    a = abs(((s * scale_s) % 1.0) - 0.5)
    b = abs(((t * scale_t + 0.15 * math.sin(s * 6.283 * scale_s)) % 1.0) - 0.5)
    return max(smooth(0.5 - width, 0.5, a), smooth(0.5 - width, 0.5, b))


def eyes(s, t, at_t=0.55, spread=0.075, w=0.05, h=0.09):
    """Two lenses on the front of the head: 1 on a lens, 0 elsewhere."""
    best = 0.0
    for side in (-1, 1):
        dx = (s - 0.5 - side * spread) / w
        dy = (t - at_t) / h
        tilt = dy - side * dx * 0.35
        best = max(best, 1.0 - smooth(0.8, 1.0, math.hypot(dx, tilt)))
    return best


def emblem(s, t, at_t=0.72):
    """A spider on the chest: a body of two blobs and four legs a side."""
    dx, dy = (s - 0.5) * 2.2, (t - at_t) * 1.6
    v = 1.0 - smooth(0.03, 0.045, math.hypot(dx, dy * 1.4 - 0.02))
    v = max(v, 1.0 - smooth(0.02, 0.032, math.hypot(dx, dy * 1.2 + 0.05)))
    for k in range(4):
        ang = math.radians(-50 + k * 32)
        for side in (-1, 1):
            ex, ey = side * math.cos(ang), math.sin(ang)
            along = dx * ex + dy * ey
            across = abs(-dx * ey + dy * ex)
            if 0 < side * 0 + along < 0.11:
                v = max(v, 1.0 - smooth(0.004, 0.009, across))
    return v


def suit(main, second, line, lens, mark, trim=None):
    trim = trim or second
    def look(part, s, t):
        if part == "torso":
            side = smooth(0.1, 0.05, min(abs(s - 0.25), abs(s - 0.75)))  # panels down the sides
            c = mix(main, second, side * 0.9)
            c = mix(c, line, web(s, t, 10, 6, 0.06) * (1 - side * 0.6))
            belt = smooth(0.07, 0.05, abs(t - 0.12))
            c = mix(c, trim, belt)
            return mix(c, mark, emblem(s, t))
        if part == "arms":
            c = mix(main, second, smooth(0.3, 0.6, 1 - front(s + 0.25)) * 0.7)
            return mix(c, line, web(s, t, 6, 9, 0.07))
        if part == "hands":
            return mix(main, line, web(s, t, 6, 3, 0.08))
        if part == "head":
            c = mix(main, line, web(s, t, 8, 5, 0.07))
            return mix(c, lens, eyes(s, t))
        if part == "legs":
            stripe = smooth(0.05, 0.03, min(abs(s - 0.25), abs(s - 0.75)))
            c = mix(second, main, stripe)
            knee = smooth(0.06, 0.04, abs(t - 0.5)) * front(s)
            return mix(c, trim, knee * 0.6)
        return mix(main, line, smooth(0.4, 0.48, abs(t - 0.5)))  # boots with a sole line
    return look


def frost(part, s, t):
    """The fifth suit: white armour plates over ice blue, chevrons down the chest, a snow
    crystal for a mark, glowing cyan lenses, deep blue gloves and boots."""
    white, ice, deep, glow = (0.93, 0.96, 1.0), (0.55, 0.78, 0.95), (0.1, 0.22, 0.5), (0.45, 1.0, 1.0)
    if part == "torso":
        f = front(s)
        c = mix(ice, white, smooth(0.45, 0.6, f))
        chevron = abs(((t * 5 + abs(s - 0.5) * 4) % 1.0) - 0.5)
        c = mix(c, deep, smooth(0.08, 0.04, chevron) * smooth(0.5, 0.7, f) * smooth(0.35, 0.3, t))
        dx, dy = (s - 0.5) * 2.2, (t - 0.72) * 1.6
        r, a = math.hypot(dx, dy), math.atan2(dy, dx)
        crystal = smooth(0.012, 0.006, r * abs(math.sin(3 * a))) * smooth(0.07, 0.06, r)
        c = mix(c, glow, crystal)
        seam = smooth(0.012, 0.0, abs(s - 0.5)) * smooth(0.55, 0.5, t)
        c = mix(c, deep, seam)
        return mix(c, deep, smooth(0.06, 0.04, abs(t - 0.12)))
    if part == "arms":
        band = smooth(0.05, 0.03, abs(((t * 3) % 1.0) - 0.5) - 0.42)
        return mix(mix(ice, white, front(s + 0.25) * 0.7), deep, band)
    if part == "hands":
        return deep
    if part == "head":
        c = mix(white, ice, smooth(0.3, 0.0, front(s)))
        visor = smooth(0.14, 0.12, abs(t - 0.55)) * smooth(0.55, 0.7, front(s))
        c = mix(c, (0.05, 0.1, 0.2), visor)
        return mix(c, glow, eyes(s, t, spread=0.07, w=0.055, h=0.05))
    if part == "legs":
        plate = smooth(0.5, 0.65, front(s)) * (smooth(0.52, 0.56, t) * smooth(0.95, 0.9, t) +
                                               smooth(0.08, 0.12, t) * smooth(0.45, 0.41, t))
        return mix(ice, white, plate)
    return mix(deep, white, smooth(0.4, 0.48, abs(t - 0.5)))


SUITS = {
    "crimson": suit((0.78, 0.06, 0.08), (0.08, 0.14, 0.5), (0.25, 0.02, 0.03), (0.95, 0.97, 1.0), (0.05, 0.05, 0.06)),
    "midnight": suit((0.06, 0.07, 0.11), (0.13, 0.15, 0.24), (0.55, 0.6, 0.7), (0.9, 0.92, 1.0), (0.92, 0.92, 0.95)),
    "jungle": suit((0.2, 0.42, 0.14), (0.32, 0.26, 0.12), (0.08, 0.18, 0.06), (0.98, 0.85, 0.2), (0.95, 0.8, 0.15)),
    "gold": suit((0.85, 0.65, 0.15), (0.1, 0.08, 0.06), (0.5, 0.35, 0.05), (0.2, 0.9, 1.0), (0.1, 0.08, 0.06),
                 trim=(0.55, 0.4, 0.08)),
    "frost": frost,
}


# ---- clothes of the people of the city

def face(s, t, skin, hair=None, hair_top=0.82):
    c = skin
    # Eyes, brows, a nose's shade and a mouth, all on the front of the head.
    for side in (-1, 1):
        e = math.hypot((s - 0.5 - side * 0.055) / 0.018, (t - 0.56) / 0.022)
        c = mix(c, (0.08, 0.06, 0.05), 1 - smooth(0.7, 1.0, e))
        b = math.hypot((s - 0.5 - side * 0.055) / 0.03, (t - 0.625) / 0.008)
        c = mix(c, (0.2, 0.13, 0.08) if hair is None else hair, (1 - smooth(0.7, 1.0, b)) * 0.9)
    m = math.hypot((s - 0.5) / 0.035, (t - 0.39) / 0.01)
    c = mix(c, mix(skin, (0.45, 0.15, 0.12), 0.6), 1 - smooth(0.7, 1.0, m))
    n = math.hypot((s - 0.5) / 0.015, (t - 0.48) / 0.04)
    c = mix(c, mix(skin, (0, 0, 0), 0.18), 1 - smooth(0.6, 1.0, n))
    if hair is not None:
        on = smooth(hair_top, hair_top + 0.03, t) + smooth(0.62, 0.58, front(s)) * smooth(0.3, 0.36, t)
        c = mix(c, hair, min(on, 1.0))
    return c


def clothes(top, trousers, shoes, skin, hair=None, zip_line=None, collar=None, stripe=None):
    def look(part, s, t):
        if part == "torso":
            c = top
            folds = 0.04 * math.sin(s * 40) * math.sin(t * 9)
            c = tuple(x * (1 + folds) for x in c)
            if zip_line:
                c = mix(c, zip_line, smooth(0.012, 0.004, abs(s - 0.5)) * smooth(0.2, 0.25, t))
            if collar:
                c = mix(c, collar, smooth(0.9, 0.95, t))
            if stripe:
                c = mix(c, stripe, smooth(0.04, 0.02, abs(t - 0.62)))
            c = mix(c, trousers, smooth(0.16, 0.12, t))  # the waistband and hips
            return mix(c, (0.12, 0.09, 0.06), smooth(0.03, 0.015, abs(t - 0.14)))  # a belt
        if part == "arms":
            c = mix(top, tuple(x * 0.85 for x in top), smooth(0.2, 0.16, t))
            return mix(c, skin, smooth(0.08, 0.05, t)) if not zip_line else c
        if part == "hands":
            return skin
        if part == "head":
            return face(s, t, skin, hair)
        if part == "legs":
            seam = smooth(0.02, 0.008, min(abs(s - 0.25), abs(s - 0.75)))
            c = mix(trousers, tuple(x * 0.7 for x in trousers), seam)
            return mix(c, tuple(x * 1.15 for x in trousers), 0.2 * math.sin(t * 30) ** 8 * front(s))
        return mix(shoes, (0.85, 0.85, 0.82), smooth(0.42, 0.48, abs(t - 0.5)) * 0.7)
    return look


CLOTHES = {
    "thug": clothes((0.16, 0.17, 0.2), (0.18, 0.26, 0.42), (0.08, 0.08, 0.09), (0.72, 0.55, 0.42),
                    zip_line=(0.5, 0.5, 0.52)),
    "hostage": clothes((0.85, 0.8, 0.68), (0.32, 0.33, 0.36), (0.3, 0.2, 0.12), (0.86, 0.68, 0.55),
                       hair=(0.32, 0.2, 0.1), collar=(0.95, 0.95, 0.92)),
    "client_a": clothes((0.62, 0.12, 0.16), (0.15, 0.15, 0.18), (0.1, 0.07, 0.05), (0.55, 0.38, 0.26),
                        hair=(0.08, 0.06, 0.05), stripe=(0.9, 0.85, 0.75)),
    "client_b": clothes((0.2, 0.45, 0.6), (0.7, 0.62, 0.45), (0.35, 0.22, 0.12), (0.9, 0.74, 0.62),
                        hair=(0.75, 0.6, 0.3), collar=(0.9, 0.9, 0.92)),
    "client_c": clothes((0.25, 0.3, 0.22), (0.12, 0.12, 0.14), (0.05, 0.05, 0.05), (0.42, 0.28, 0.2),
                        hair=(0.1, 0.08, 0.07), zip_line=(0.7, 0.6, 0.3)),
}


def main():
    for name, look in CLOTHES.items():
        path = os.path.join(ROOT, "content", "textures", "clothes", name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(atlas_png(look))


if __name__ == "__main__":
    main()
