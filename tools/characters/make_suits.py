"""Paints the suit and clothes atlases of the skinned people (plain Python, no packages).

    python3 tools/characters/make_suits.py           # writes the clothes
    python3 tools/characters/make_suits.py --check   # fails when a committed atlas is not what it paints

Writes content/textures/clothes/<look>.png (thugs, hostages, clients); the five
suits of the shop (SUITS, worn by the hero's body) are written by
tools/front/make_front.py with the menus that sell them. Both are
256x256, in the cells that make_bodies.py maps each part of the body to:
torso, arms, hands, head, hair, legs, feet. Within a cell, s runs once round the
part (0.5 is its front, 0 and 1 its back) and t from its bottom (0) to its top
(1), over the heights in SPANS.
Same input, same files.
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SIZE = 256
PAD = 0.06
CELLS = {
    "torso": (0.0, 0.0, 0.5, 0.5),
    "arms": (0.5, 0.0, 1.0, 0.25),
    "hands": (0.5, 0.25, 0.75, 0.5),
    "legs": (0.0, 0.5, 0.5, 1.0),
    "feet": (0.5, 0.5, 0.75, 0.75),
    "hair": (0.75, 0.5, 1.0, 0.75),
    # The head is twice as wide as it is tall (its girth is about twice its height), so a face gets
    # as many texels across as up.
    "head": (0.5, 0.75, 1.0, 1.0),
}
# Heights (m, the body standing) that each cell's t runs over, from 0 at the first to 1 at the
# second; the hands are what is below HANDS_TOP on an arm, the shoes what is below FEET_TOP on a leg.
HANDS_TOP = 0.915
NECK = 1.555  # below it the neck is painted with the torso
FEET_TOP = 0.125
SPANS = {"torso": (0.86, 1.64), "arms": (0.86, 1.52), "hands": (0.77, 0.93), "head": (1.54, 1.84),
         "legs": (0.1, 1.1), "feet": (0.0, 0.14), "hair": (1.62, 1.84)}
# The looks paint a leg from the shoe (t 0, 0.1 m) to the hip (t 1, 0.9 m); what of a leg is higher,
# round the seat and the waist, is painted as the torso is at that height, so the waistband and the
# belt run level across both cells.
LEG_LOOK = (0.1, 0.9)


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


# Where one part gives way to the next, by height: each cell paints what is across the line as the
# part across it would, so that the line runs level round the body whichever cell a face is mapped
# to (the faces near a line are mapped by the joint that carries them, which follows no level).
BELOW = {"head": ("torso", NECK), "arms": ("hands", HANDS_TOP), "legs": ("feet", FEET_TOP)}
ABOVE = {"torso": ("head", NECK), "hands": ("arms", HANDS_TOP), "feet": ("legs", FEET_TOP), "legs": ("torso", LEG_LOOK[1])}


def painted_as(part, s, t, shoulders=False):
    """The part, s and t that the point (s, t) of `part`'s cell is painted as; with `shoulders`,
    an arm's top is painted as the torso's side at that height."""
    lo, hi = SPANS[part]
    y = lo + t * (hi - lo)
    if shoulders and part == "arms" and y > SHOULDER:
        # Round the top of an arm, its front meets the torso's front-side, its back the torso's
        # back (the suits' torsos are alike left and right, so both arms can share this).
        part, s = "torso", 0.15 + 0.2 * front(s)
    elif part in ABOVE and y > ABOVE[part][1]:
        if part == "legs":
            # Round a leg s runs round the leg, not the body: the waist is painted as it is on the
            # torso between its marks (buckle, loops, pockets, seams), the same all round.
            s = 0.3
        part = ABOVE[part][0]
    elif part in BELOW and y < BELOW[part][1]:
        part = BELOW[part][0]
    lo, hi = LEG_LOOK if part == "legs" else SPANS[part]
    return part, s, (y - lo) / (hi - lo)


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
                    colour = look(*painted_as(part, s % 1.0, t, getattr(look, "shoulders_as_torso", False)))
                    break
            for c in colour:
                row.append(int(round(min(max(c, 0.0), 1.0) * 255)))
        rows.append(row)
    return rows


def front(s):
    """0 at the back of a part, 1 at its front."""
    return 0.5 + 0.5 * math.cos((s - 0.5) * 2 * math.pi)


def hash01(i, j, seed):
    """A fixed pseudo-random number in [0, 1) for the lattice point (i, j)."""
    h = (i * 374761393 + j * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def noise(x, y, seed, wrap):
    """Smooth value noise, tiling every `wrap` cells in x (so it closes round a part)."""
    i, j = math.floor(x), math.floor(y)
    fx, fy = x - i, y - j
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    def at(a, b):
        return hash01(a % wrap, b, seed)
    top = at(i, j) + (at(i + 1, j) - at(i, j)) * fx
    bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * fx
    return top + (bottom - top) * fy


def band(t, at, half, soft=0.01):
    """1 within `half` of `at`, fading over `soft`."""
    return smooth(half + soft, half, abs(t - at))


def darker(c, k):
    return tuple(x * k for x in c)


# Where the face's features are on the head cell (see SPANS: t 0 is 1.54 m, 1 is 1.84 m).
EYE_T, BROW_T, NOSE_T, MOUTH_T = 0.535, 0.615, 0.45, 0.285
EYE_S = 0.052  # each eye's distance from the front


# ---- the hero's suits

# Above this height (m) an arm's faces are painted as the torso's side is at that height, so the
# shoulder reads as one piece of cloth where the arm's cell meets the torso's (the faces there are
# mapped by the joint that carries them, some to one cell and some to the other). The suits keep
# the torso's sides at the shoulders alike front to back for it.
SHOULDER = 1.3


def suit(look):
    """Marks `look` as a suit of the hero, whose shoulders the torso paints (see SHOULDER)."""
    look.shoulders_as_torso = True
    return look


def eyes(s, t, at_t=EYE_T + 0.01, spread=0.06, w=0.042, h=0.075, tilt_by=0.45):
    """Two lenses on the front of the mask, their outer corners swept up: 1 on a lens, 0 elsewhere."""
    best = 0.0
    for side in (-1, 1):
        dx = (s - 0.5 - side * spread) / w
        dy = (t - at_t) / h
        tilt = dy - side * dx * tilt_by
        best = max(best, 1.0 - smooth(0.8, 1.0, math.hypot(dx, tilt)))
    return best


def visor(s, t, at_t=EYE_T + 0.01, half=0.055, dip=0.25, width=0.6):
    """A visor across the eyes that wraps round the front of the head, dipping to a point over the
    nose: 1 on the glass, 0 elsewhere."""
    centre = at_t - dip * max(0.0, 0.06 - abs(s - 0.5))  # the point over the nose
    return band(t, centre, half, 0.012) * smooth(width - 0.05, width + 0.05, front(s))


def rope(along, across, light, dark, twists=1.0):
    """A braided rope's colour: strands twisting along it, darker at its edges (across runs -1..1)."""
    strand = 0.5 + 0.5 * math.sin(2 * math.pi * (along * twists + across * 0.7))
    c = mix(dark, light, smooth(0.25, 0.75, strand))
    return darker(c, 1.0 - 0.45 * across * across)


def coil(s, t, turns, half, twists, light, dark, base):
    """A braided band spiralling down a limb (`turns` times round over its cell), over `base`."""
    phase = (s + t * turns) % 1.0
    across = (phase - 0.5) / half
    if abs(across) >= 1.0:
        return base
    c = rope(t * twists * turns, across, light, dark)
    return mix(base, c, smooth(1.0, 0.8, abs(across)))


def hook(dx, dy, size):
    """A grappling hook hung from a ring: a shaft with a crossbar, a ring on top and two flukes
    curving up from its foot to barbed tips. dx, dy in metres from the emblem's centre; 1 on the
    mark, 0 elsewhere."""
    x, y, w = dx / size, dy / size, 0.1
    v = band(x, 0.0, w, 0.04) * band(y, 0.05, 0.62, 0.04)  # the shaft
    v = max(v, band(math.hypot(x, y - 0.86), 0.19, w * 0.9, 0.04))  # the ring the rope goes through
    v = max(v, band(y, 0.42, w * 0.8, 0.04) * band(x, 0.0, 0.3, 0.04))  # the crossbar
    v = max(v, band(math.hypot(x, y + 0.08), 0.5, w, 0.04) * smooth(-0.06, -0.14, y + 0.08))  # the flukes
    for side in (-1, 1):  # the barbs at their tips
        v = max(v, 1.0 - smooth(0.13, 0.17, math.hypot(x - side * 0.5, y + 0.02)))
    return v


def boot(s, t, upper, sole, trim):
    """A suit's boot: the sole, a welt line above it and a cuff at the top."""
    c = mix(upper, trim, band(t, 0.78, 0.04))
    c = mix(c, trim, band(t, 0.24, 0.02))
    return mix(c, sole, smooth(0.17, 0.13, t))


# The torso's cell: s once round (about 0.95 m of girth), t over 0.78 m of height.
GIRTH, TORSO_H = 0.95, 0.78


@suit
def crimson(part, s, t):
    """The first suit, the rope runner's: crimson with wine-dark side panels, a charcoal yoke over
    the shoulders, a gold grappling hook on the chest, braided gold rope coiled down the arms and
    legs, a belt carrying the line launcher's canister, a smoked visor with an amber glint on a
    crimson hood, crimson gloves and charcoal boots."""
    red, wine, coal = (0.74, 0.08, 0.09), (0.34, 0.04, 0.07), (0.13, 0.12, 0.14)
    gold, gold_dark, smoke, amber = (0.95, 0.72, 0.3), (0.5, 0.32, 0.1), (0.05, 0.06, 0.09), (1.0, 0.6, 0.15)
    steel = (0.62, 0.64, 0.68)
    if part == "torso":
        f = front(s)
        c = mix(wine, red, smooth(0.25, 0.45, f))  # wine down the sides and the back
        c = mix(c, darker(red, 0.78), band(f, 0.45, 0.004, 0.01))  # the panels' seam
        c = mix(c, coal, smooth(0.79, 0.82, t))  # the yoke over the shoulders, level all round
        c = mix(c, darker(coal, 0.6), band(t, 0.805, 0.006, 0.006))
        # The chest: a charcoal shield with the gold hook on it.
        dx, dy = (s - 0.5) * GIRTH, (t - 0.63) * TORSO_H
        shield = smooth(0.1, 0.09, abs(dx) + abs(dy) * 0.75)
        c = mix(c, coal, shield)
        c = mix(c, gold_dark, band(abs(dx) + abs(dy) * 0.75, 0.094, 0.004, 0.004))
        c = mix(c, gold, hook(dx, dy + 0.01, 0.075) * shield)
        # The belt, its buckle and, at the left hip, the launcher's canister on it.
        c = mix(c, coal, band(t, 0.2, 0.03, 0.006))
        c = mix(c, gold, band(s, 0.5, 0.022, 0.004) * band(t, 0.2, 0.026, 0.004))
        c = mix(c, coal, band(s, 0.5, 0.012, 0.003) * band(t, 0.2, 0.014, 0.003))
        can = band(s, 0.4, 0.026, 0.004) * band(t, 0.175, 0.06, 0.006)
        shade = 0.6 + 0.4 * math.cos((s - 0.4) / 0.026 * 1.4)
        c = mix(c, darker(steel, shade), can)
        c = mix(c, red, can * band(t, 0.215, 0.008, 0.003))  # its red cap ring
        return c
    if part == "arms":
        c = mix(wine, red, smooth(0.2, 0.5, front(s + 0.25)))
        c = coil(s, t, 2.0, 0.12, 6.0, gold, gold_dark, c)
        return mix(c, coal, smooth(0.1, 0.06, t))  # the glove's cuff
    if part == "hands":
        c = mix(red, darker(red, 0.7), smooth(0.45, 0.2, t))  # the fingers in the shade
        return mix(c, gold, band(t, 0.88, 0.025, 0.01))
    if part in ("head", "hair"):
        f = front(s)
        c = mix(red, wine, smooth(0.4, 0.1, f))
        c = mix(c, coal, band(s, 0.5, 0.05, 0.01) * smooth(0.66, 0.7, t))  # the crest over the top
        c = mix(c, coal, band(s, 0.0, 0.05, 0.01) + band(s, 1.0, 0.05, 0.01))
        g = visor(s, t, half=0.095)
        c = mix(c, coal, visor(s, t, half=0.12, width=0.55) * 0.95)  # its frame
        glass = mix(smoke, amber, band(t, EYE_T + 0.045, 0.012, 0.012) * 0.85)  # an amber glint across it
        return mix(c, glass, g)
    if part == "legs":
        f = front(s)
        c = mix(wine, red, smooth(0.2, 0.5, f))
        c = mix(c, coal, smooth(1.0, 0.85, math.hypot((s - 0.5) / 0.13, (t - 0.5) / 0.06)))  # knee pads
        c = coil(s, t, 2.5, 0.1, 6.0, gold, gold_dark, c) if t > 0.24 else c
        return mix(c, coal, smooth(0.24, 0.2, t))  # the boots rise over the shin
    return boot(s, t, coal, (0.05, 0.05, 0.06), gold)


def links(dx, dy, size):
    """Two rings linked side by side, as a rope's two loops in a knot: 1 on the mark, 0 elsewhere."""
    x, y = dx / size, dy / size
    v = 0.0
    for side in (-1, 1):
        v = max(v, band(math.hypot(x - side * 0.32, y), 0.5, 0.09, 0.04))
    return v


@suit
def midnight(part, s, t):
    """The second suit, for the night: matt black with graphite armour panels, thin blue light
    lines along its seams, two linked rings glowing blue on the chest and a blue visor slit."""
    black, graphite, glow = (0.04, 0.045, 0.06), (0.16, 0.17, 0.21), (0.25, 0.55, 1.0)
    if part == "torso":
        f = front(s)
        c = mix(black, graphite, smooth(0.55, 0.65, f) * smooth(0.18, 0.25, t) * smooth(0.8, 0.76, t))  # the chest plate
        c = mix(c, glow, band(f, 0.6, 0.006, 0.01) * smooth(0.18, 0.25, t) * smooth(0.8, 0.76, t))
        c = mix(c, graphite, smooth(0.1, 0.05, min(abs(s - 0.25), abs(s - 0.75))))
        c = mix(c, graphite, smooth(0.79, 0.82, t))  # the shoulder yoke, level all round
        c = mix(c, glow, band(t, 0.17, 0.006) * 0.9)  # the belt's light line
        dx, dy = (s - 0.5) * GIRTH, (t - 0.64) * TORSO_H
        return mix(c, glow, links(dx, dy, 0.1))
    if part == "arms":
        c = mix(black, graphite, smooth(0.4, 0.6, front(s + 0.25)) * band(t, 0.55, 0.1, 0.05))  # elbow plates
        return mix(c, glow, band(s, 0.25, 0.004, 0.008) + band(s, 0.75, 0.004, 0.008))
    if part == "hands":
        return mix(graphite, black, smooth(0.5, 0.4, t))
    if part in ("head", "hair"):
        c = mix(black, graphite, band(s, 0.5, 0.012, 0.006) * smooth(0.6, 0.75, t))  # a ridge up the brow
        c = mix(c, graphite, smooth(0.3, 0.22, t) * smooth(0.6, 0.8, front(s)))  # the jaw guard
        c = mix(c, graphite, visor(s, t, half=0.04, dip=0.0, width=0.55))
        return mix(c, glow, visor(s, t, half=0.018, dip=0.0, width=0.6))
    if part == "legs":
        c = mix(black, graphite, smooth(0.6, 0.75, front(s)) * band(t, 0.5, 0.1, 0.04))  # knee guards
        return mix(c, glow, band(s, 0.25, 0.004, 0.008) + band(s, 0.75, 0.004, 0.008))
    return boot(s, t, graphite, (0.02, 0.02, 0.03), glow)


def camo(s, t, scale, seed):
    """A woodland camouflage: three layers of blotches over olive."""
    olive, leaf, bark, dark = (0.3, 0.38, 0.16), (0.18, 0.3, 0.1), (0.36, 0.27, 0.14), (0.08, 0.1, 0.06)
    c = olive
    for colour, k, cut in ((leaf, 1.0, 0.55), (bark, 1.7, 0.6), (dark, 2.6, 0.66)):
        wrap = max(1, round(scale * k))
        n = noise(s * wrap, t * scale * k * 0.8, seed + int(k * 10), wrap)
        c = mix(c, colour, smooth(cut, cut + 0.03, n))
    return c


@suit
def jungle(part, s, t):
    """The third suit: woodland camouflage under a tactical vest (straps, pouches, a belt with a
    buckle), olive gloves, tan boots and amber goggles."""
    strap, vest, tan, amber = (0.16, 0.13, 0.08), (0.24, 0.28, 0.14), (0.48, 0.38, 0.22), (1.0, 0.72, 0.1)
    if part == "torso":
        c = camo(s, t, 6, 3)
        f = front(s)
        c = mix(c, vest, smooth(0.32, 0.36, t) * smooth(0.9, 0.86, t) * smooth(0.15, 0.25, f + 0.2))
        for at in (0.43, 0.57):  # shoulder straps down the front, crossing at the back
            c = mix(c, strap, band(s, at, 0.018, 0.006) * smooth(0.3, 0.4, t))
        for at in (0.4, 0.5, 0.6):  # three pouches on the belly
            c = mix(c, strap, band(s, at, 0.035, 0.004) * band(t, 0.41, 0.05, 0.004) * 0.8)
        c = mix(c, strap, band(t, 0.16, 0.025, 0.006))
        return mix(c, (0.7, 0.62, 0.4), band(s, 0.5, 0.02, 0.004) * band(t, 0.16, 0.022, 0.004))
    if part == "arms":
        return mix(camo(s, t, 4, 5), strap, band(t, 0.08, 0.04, 0.01))
    if part == "hands":
        return mix((0.26, 0.3, 0.14), strap, smooth(0.8, 0.85, t))
    if part in ("head", "hair"):
        c = camo(s, t, 8, 7)
        c = mix(c, strap, band(t, EYE_T + 0.01, 0.07, 0.01))  # the goggles' strap round the head
        return mix(c, amber, eyes(s, t, w=0.05, h=0.07, tilt_by=0.0))
    if part == "legs":
        c = camo(s, t, 5, 11)
        return mix(c, vest, band(t, 0.58, 0.07, 0.01) * smooth(0.5, 0.7, abs(s - 0.5) * 2))  # thigh pockets
    return boot(s, t, tan, (0.12, 0.09, 0.05), strap)


@suit
def gold(part, s, t):
    """The fourth suit: armour. Gold plates with dark seams over a black undersuit at the joints,
    a diamond-cut light in the chest and a cyan visor."""
    gold_c, dark, black, cyan = (0.88, 0.66, 0.16), (0.35, 0.24, 0.05), (0.06, 0.05, 0.05), (0.3, 0.95, 1.0)
    if part == "torso":
        f = front(s)
        c = gold_c
        c = mix(c, dark, band(t, 0.55, 0.005) + band(t, 0.38, 0.005))  # plate seams across the belly
        c = mix(c, dark, band(s, 0.5, 0.004) * smooth(0.55, 0.5, t))
        c = mix(c, black, band(t, 0.28, 0.03, 0.01))  # the flexible waist
        c = mix(c, mix(gold_c, dark, 0.3), smooth(0.12, 0.08, min(abs(s - 0.25), abs(s - 0.75))))
        # A diamond-cut light in a dark setting on the chest, with a light line down to the belt.
        r = abs(s - 0.5) * GIRTH / 0.05 + abs(t - 0.7) * TORSO_H / 0.08
        c = mix(c, dark, smooth(1.35, 1.2, r))
        c = mix(c, cyan, band(s, 0.5, 0.003, 0.003) * smooth(0.33, 0.36, t) * smooth(0.62, 0.6, t) * 0.8)
        return mix(c, cyan, smooth(0.9, 0.75, r))
    if part == "arms":
        c = mix(gold_c, black, band(t, 0.47, 0.05, 0.01))  # the elbow joint
        return mix(c, dark, band(t, 0.8, 0.005) + band(t, 0.2, 0.005))
    if part == "hands":
        return mix(black, gold_c, smooth(0.5, 0.6, t))
    if part in ("head", "hair"):
        c = mix(gold_c, dark, band(s, 0.5, 0.004) * smooth(0.6, 0.65, t))
        visor = band(t, EYE_T + 0.01, 0.05, 0.01) * smooth(0.45, 0.6, front(s))
        c = mix(c, black, smooth(0.0, 0.5, visor) * 0.9)
        return mix(c, cyan, eyes(s, t, w=0.05, h=0.035, tilt_by=0.2))
    if part == "legs":
        c = mix(gold_c, black, band(t, 0.5, 0.04, 0.01) * smooth(0.3, 0.5, 1 - front(s)))  # behind the knee
        c = mix(c, dark, band(t, 0.5, 0.005) + band(t, 0.75, 0.005))
        return c
    return boot(s, t, gold_c, black, dark)


@suit
def frost(part, s, t):
    """The fifth suit: white armour plates over ice blue, chevrons down the chest, a snow
    crystal for a mark, glowing cyan lenses, deep blue gloves and boots."""
    white, ice, deep, glow = (0.93, 0.96, 1.0), (0.55, 0.78, 0.95), (0.1, 0.22, 0.5), (0.45, 1.0, 1.0)
    if part == "torso":
        f = front(s)
        c = mix(ice, white, smooth(0.45, 0.6, f))
        chevron = abs(((t * 5 + abs(s - 0.5) * 4) % 1.0) - 0.5)
        # Three chevrons down the belly, pointing to the belt.
        c = mix(c, deep, smooth(0.08, 0.04, chevron) * smooth(0.55, 0.7, f) * smooth(0.26, 0.3, t) * smooth(0.6, 0.56, t))
        dx, dy = (s - 0.5) * 2.2, (t - 0.75) * 1.7
        r, a = math.hypot(dx, dy), math.atan2(dy, dx)
        crystal = smooth(0.02, 0.01, r * abs(math.sin(3 * a))) * smooth(0.15, 0.13, r)  # a six-armed snow crystal
        c = mix(c, deep, crystal)
        c = mix(c, glow, crystal * smooth(0.06, 0.03, r))  # its heart glows
        seam = smooth(0.012, 0.0, abs(s - 0.5)) * smooth(0.27, 0.24, t)
        c = mix(c, deep, seam)
        return mix(c, deep, smooth(0.06, 0.04, abs(t - 0.16)))
    if part == "arms":
        bands = smooth(0.05, 0.03, abs(((t * 3) % 1.0) - 0.5) - 0.42)
        return mix(mix(ice, white, front(s + 0.25) * 0.7), deep, bands)
    if part == "hands":
        return deep
    if part in ("head", "hair"):
        c = mix(white, ice, smooth(0.3, 0.0, front(s)))
        visor = smooth(0.14, 0.12, abs(t - EYE_T)) * smooth(0.55, 0.7, front(s))
        c = mix(c, (0.05, 0.1, 0.2), visor)
        return mix(c, glow, eyes(s, t, spread=0.06, w=0.045, h=0.045))
    if part == "legs":
        plate = smooth(0.5, 0.65, front(s)) * (smooth(0.52, 0.56, t) * smooth(0.95, 0.9, t) +
                                               smooth(0.08, 0.12, t) * smooth(0.45, 0.41, t))
        return mix(ice, white, plate)
    return boot(s, t, deep, (0.05, 0.08, 0.2), white)


SUITS = {"crimson": crimson, "midnight": midnight, "jungle": jungle, "gold": gold, "frost": frost}


# ---- clothes of the people of the city

def face(s, t, skin, hair, brow=None, stubble=0.0, lips=(0.62, 0.32, 0.3), iris=(0.25, 0.16, 0.08)):
    """A face on the front of the head: eyes (white, iris, a lid line), brows, the nose's shade, a
    mouth, cheeks, ears' shade; the scalp under the hair painted as hair; a shadow of stubble."""
    c = skin
    f = front(s)
    # The shade under the jaw and round the neck, and the cheeks' warmth.
    c = mix(c, darker(skin, 0.8), smooth(0.16, 0.08, t))
    for side in (-1, 1):
        cheek = math.hypot((s - 0.5 - side * 0.07) / 0.04, (t - 0.42) / 0.07)
        c = mix(c, mix(skin, (0.85, 0.4, 0.35), 0.5), (1 - smooth(0.3, 1.0, cheek)) * 0.3)
    if stubble:
        jaw = smooth(0.48, 0.36, t) * smooth(0.1, 0.16, t) * smooth(0.35, 0.6, f) * (1 - band(t, MOUTH_T, 0.02, 0.015) * band(s, 0.5, 0.05))
        c = mix(c, darker(hair, 0.9), jaw * stubble)
    for side in (-1, 1):
        dx, dy = (s - 0.5 - side * EYE_S) / 0.027, (t - EYE_T) / 0.03
        e = math.hypot(dx, dy)
        c = mix(c, darker(skin, 0.75), 1 - smooth(1.0, 1.5, e))  # the socket's shade
        c = mix(c, (0.95, 0.94, 0.9), 1 - smooth(0.8, 1.0, e))
        ir = math.hypot((s - 0.5 - side * (EYE_S - 0.004)) / 0.014, dy * 0.03 / 0.026)
        c = mix(c, iris, 1 - smooth(0.8, 1.0, ir))
        c = mix(c, (0.02, 0.02, 0.02), 1 - smooth(0.4, 0.6, ir))
        c = mix(c, (0.1, 0.06, 0.05), smooth(0.0, 0.3, dy) * (1 - smooth(0.9, 1.15, e)))  # upper lid
        b = math.hypot((s - 0.5 - side * (EYE_S + 0.004)) / 0.032, (t - BROW_T + side * (s - 0.5 - side * EYE_S) * 0.3) / 0.011)
        c = mix(c, brow or darker(hair, 0.8), 1 - smooth(0.7, 1.0, b))
    c = mix(c, darker(skin, 0.78), band(s, 0.5, 0.006, 0.008) * band(t, NOSE_T, 0.05, 0.03) * 0.5)  # the nose's sides
    c = mix(c, darker(skin, 0.6), band(s, 0.5, 0.018, 0.006) * band(t, NOSE_T - 0.06, 0.008, 0.01))  # nostrils' shade
    m = math.hypot((s - 0.5) / 0.045, (t - MOUTH_T) / 0.024)
    c = mix(c, lips, 1 - smooth(0.75, 1.0, m))
    c = mix(c, darker(lips, 0.5), band(t, MOUTH_T + 0.002, 0.004, 0.006) * (1 - smooth(0.8, 1.0, m)))
    for side in (-1, 1):  # the ears' inner shade (the ears are at the sides)
        ear = math.hypot((s - 0.5 - side * 0.25) / 0.02, (t - 0.5) / 0.08)
        c = mix(c, darker(skin, 0.75), (1 - smooth(0.5, 1.0, ear)) * 0.7)
    # The scalp under the hair: above the brow in front, lower round the sides and back.
    line = 0.69 - 0.36 * (1 - f)
    return mix(c, darker(hair, 0.85), smooth(line - 0.02, line + 0.02, t))


def hair_look(s, t, hair):
    """Hair: strands that run from the crown down, lighter where the light catches the top."""
    strands = 0.5 + 0.5 * math.sin(s * 2 * math.pi * 40 + 3 * math.sin(t * 9))
    c = mix(darker(hair, 0.75), mix(hair, (1, 1, 1), 0.12), strands * 0.6 + 0.2 * smooth(0.5, 1.0, t))
    return mix(c, darker(hair, 0.6), smooth(0.12, 0.0, t))  # the ends are darker


def shoe(s, t, upper, sole=(0.88, 0.87, 0.84), laces=None):
    """A shoe: a sole of rubber, a toe cap, a collar and laces over the instep."""
    f = front(s)
    c = mix(upper, darker(upper, 0.7), band(t, 0.35, 0.008) * smooth(0.6, 0.8, f))  # the toe cap's stitching
    c = mix(c, darker(upper, 0.55), smooth(0.8, 0.86, t))  # the collar
    if laces:
        for k in range(3):
            c = mix(c, laces, band(t, 0.5 + k * 0.09, 0.012, 0.008) * smooth(0.9, 0.95, f))
    return mix(c, sole, smooth(0.2, 0.16, t))


def clothes(top, trousers, shoes, skin, hair, brow=None, zip_line=None, collar=None, stripe=None, buttons=None,
            sleeves="long", stubble=0.0, laces=None, sole=(0.88, 0.87, 0.84), belt=(0.12, 0.09, 0.06)):
    """A person's clothes: a top (a jacket with a zip, or a shirt with a collar and buttons, or a
    jumper with a stripe), trousers with seams, pockets and a belt, shoes, a face and hair."""
    def look(part, s, t):
        f = front(s)
        if part == "torso":
            c = top
            folds = 0.05 * math.sin(s * 40) * math.sin(t * 9) * smooth(0.7, 0.3, t)
            c = darker(c, 1 + folds)
            c = mix(c, darker(top, 0.8), band(s, 0.25, 0.003, 0.006) + band(s, 0.75, 0.003, 0.006))  # side seams
            c = mix(c, darker(top, 0.75), band(t, 0.88, 0.003, 0.006) * smooth(0.5, 0.3, f))  # shoulder seams
            if zip_line:
                c = mix(c, darker(top, 0.6), band(s, 0.5, 0.012, 0.004) * smooth(0.2, 0.25, t))
                c = mix(c, zip_line, band(s, 0.5, 0.004, 0.003) * smooth(0.2, 0.25, t))
                for at in (0.43, 0.57):  # the pockets' welts
                    c = mix(c, darker(top, 0.55), band(s, at, 0.03, 0.003) * band(t, 0.3, 0.004, 0.004))
            if buttons:
                c = mix(c, darker(top, 0.85), band(s, 0.5, 0.01, 0.003) * smooth(0.2, 0.25, t))
                for k in range(5):
                    c = mix(c, buttons, (1 - smooth(0.5, 1.0, math.hypot((s - 0.5) / 0.006, (t - 0.3 - k * 0.12) / 0.012))))
            if collar:
                c = mix(c, collar, smooth(0.91, 0.95, t) + smooth(0.012, 0.0, abs(abs(s - 0.5) - 0.06 * (t - 0.8) * 5))
                        * smooth(0.82, 0.86, t) * smooth(0.4, 0.6, f))
            if stripe:
                c = mix(c, stripe, band(t, 0.62, 0.025, 0.01))
            c = mix(c, darker(top, 0.7), band(t, 0.2, 0.008, 0.008))  # the hem
            below = smooth(0.19, 0.17, t)  # the trousers up to the waist
            tr = mix(trousers, darker(trousers, 0.7), band(s, 0.5, 0.003, 0.005) * smooth(0.12, 0.08, t))  # the fly
            for at in (0.08, 0.92):  # back pockets
                tr = mix(tr, darker(trousers, 0.72), smooth(0.006, 0.0, abs(abs(s - at) - 0.05)) * smooth(0.11, 0.09, t))
            c = mix(c, tr, below)
            c = mix(c, belt, band(t, 0.14, 0.016, 0.005))
            for at in (0.22, 0.36, 0.64, 0.78):  # belt loops
                c = mix(c, darker(trousers, 0.8), band(s, at, 0.006, 0.003) * band(t, 0.14, 0.024, 0.004))
            return mix(c, (0.75, 0.72, 0.6), band(s, 0.5, 0.016, 0.004) * band(t, 0.14, 0.018, 0.004))  # buckle
        if part == "arms":
            c = mix(top, darker(top, 0.85), band(s, 0.0, 0.004, 0.006) + band(s, 1.0, 0.004, 0.006))
            if sleeves == "long":
                return mix(c, darker(top, 0.7), band(t, 0.08, 0.015, 0.01))  # the cuff
            end = 0.76 if sleeves == "short" else 0.5  # short sleeves end over the biceps, rolled at the elbow
            c = mix(c, darker(top, 0.8), band(t, end + 0.03, 0.02, 0.01))
            arm = mix(skin, darker(skin, 0.88), smooth(0.6, 0.2, f))
            return mix(c, arm, smooth(end + 0.01, end - 0.01, t))
        if part == "hands":
            c = mix(skin, darker(skin, 0.85), smooth(0.45, 0.2, t))  # the fingers in the shade
            if sleeves == "long":
                c = mix(c, darker(top, 0.7), smooth(0.9, 0.94, t))
            return c
        if part == "head":
            return face(s, t, skin, hair, brow, stubble)
        if part == "hair":
            return hair_look(s, t, hair)
        if part == "legs":
            seam = band(s, 0.25, 0.004, 0.006) + band(s, 0.75, 0.004, 0.006)
            c = mix(trousers, darker(trousers, 0.7), seam)
            c = mix(c, darker(trousers, 1.12), 0.25 * math.sin(t * 30) ** 8 * f)  # creases at the front
            c = mix(c, darker(trousers, 0.75), band(t, 0.03, 0.02, 0.01))  # the turn-up over the shoe
            return mix(c, darker(trousers, 0.8), band(t, 0.92, 0.02, 0.03) * band(s, 0.5, 0.3, 0.1) * 0.6)
        return shoe(s, t, shoes, sole, laces)
    return look


CLOTHES = {
    # Thugs: a black leather jacket with a zip, dark jeans, boots, a crew cut and stubble.
    "thug": clothes((0.1, 0.1, 0.11), (0.16, 0.22, 0.36), (0.07, 0.06, 0.05), (0.72, 0.55, 0.42), (0.12, 0.09, 0.07),
                    zip_line=(0.62, 0.62, 0.64), stubble=0.35, sole=(0.1, 0.1, 0.1)),
    # Hostages: an office worker in a cream shirt with rolled sleeves, grey trousers, brown shoes.
    "hostage": clothes((0.9, 0.86, 0.74), (0.32, 0.33, 0.36), (0.32, 0.2, 0.12), (0.86, 0.68, 0.55), (0.32, 0.2, 0.1),
                       collar=(0.97, 0.96, 0.93), buttons=(0.6, 0.58, 0.52), sleeves="rolled", sole=(0.2, 0.14, 0.1)),
    # Clients: a red jumper with a stripe, a blue shirt and chinos, a green zipped top with trainers.
    "client_a": clothes((0.62, 0.12, 0.16), (0.15, 0.15, 0.18), (0.92, 0.92, 0.9), (0.55, 0.38, 0.26), (0.08, 0.06, 0.05),
                        stripe=(0.9, 0.85, 0.75), laces=(0.3, 0.3, 0.32)),
    "client_b": clothes((0.25, 0.48, 0.66), (0.7, 0.62, 0.45), (0.35, 0.22, 0.12), (0.9, 0.74, 0.62), (0.78, 0.62, 0.3),
                        brow=(0.55, 0.42, 0.2), collar=(0.9, 0.9, 0.92), buttons=(0.92, 0.92, 0.9), sleeves="short",
                        sole=(0.25, 0.16, 0.1)),
    "client_c": clothes((0.25, 0.32, 0.22), (0.12, 0.12, 0.14), (0.2, 0.2, 0.22), (0.42, 0.28, 0.2), (0.1, 0.08, 0.07),
                        zip_line=(0.75, 0.62, 0.3), laces=(0.9, 0.9, 0.9), stubble=0.25),
}


def main():
    """Writes the clothes; with --check, writes nothing and fails when a committed atlas is not
    what the painter paints now."""
    check = "--check" in sys.argv[1:]
    stale = []
    for name, look in CLOTHES.items():
        path = os.path.join(ROOT, "content", "textures", "clothes", name + ".png")
        data = atlas_png(look)
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(os.path.relpath(path, ROOT))
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print("make_suits.py: not what the painter writes: " + ", ".join(stale), file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
