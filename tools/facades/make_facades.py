"""Paints the facade atlas of the city's buildings (plain Python, no packages).

    python3 tools/facades/make_facades.py

Writes content/textures/facades/bays.png, 128 x 256: the top half is one window
bay of an upper floor, the bottom half one bay of the street floor (a shop window
and a door). RGB is the wall's detail (brick courses, frames, sills, the door),
multiplying the material's colour; alpha marks glass, which the lit shader fills
with the material's glass colour and lights at night. The renderer makes its
mipmaps, so a far wall blends its windows instead of shimmering. Same input,
same file.
"""
import math
import os
import struct
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
W, TILE = 128, 128


def noise(x, y):
    n = math.sin(x * 12.9898 + y * 78.233) * 43758.5453
    return n - math.floor(n)


def brick(x, y):
    """Brick courses: mortar every 8 texels, joints offset on every other course."""
    course = y // 8
    mortar = y % 8 == 0 or (x + (course % 2) * 8) % 16 == 0
    return 0.8 if mortar else 0.94 + 0.06 * noise(x // 16 + course * 7, course)


def inside(u, v, u0, v0, u1, v1):
    return u0 <= u < u1 and v0 <= v < v1


def upper(x, y):
    """A window bay; (u, v) in 0..1 with v up the wall."""
    u, v = (x + 0.5) / TILE, 1 - (y + 0.5) / TILE
    detail, glass = brick(x, y), 0.0
    if inside(u, v, 0.17, 0.25, 0.83, 0.29):
        detail = 1.0  # the sill
    elif inside(u, v, 0.2, 0.29, 0.8, 0.86):
        detail = 0.5  # the frame
        if inside(u, v, 0.235, 0.32, 0.765, 0.83) and not (abs(u - 0.5) < 0.012 or abs(v - 0.66) < 0.012):
            glass = 1.0
    elif inside(u, v, 0.18, 0.86, 0.82, 0.92):
        detail = 0.72  # the lintel
    return detail, glass


def street(x, y):
    """A street-floor bay: a shop window, a door, a sign band and a plinth."""
    u, v = (x + 0.5) / TILE, 1 - (y + 0.5) / TILE
    detail, glass = brick(x, y) * 0.9, 0.0
    if v < 0.07:
        detail = 0.62  # the plinth
    elif inside(u, v, 0.06, 0.12, 0.6, 0.8):
        detail = 0.45
        if inside(u, v, 0.08, 0.14, 0.58, 0.78) and abs(u - 0.33) > 0.008:
            glass = 1.0
    elif inside(u, v, 0.68, 0.0, 0.94, 0.8):
        detail = 0.42  # the door's frame
        if inside(u, v, 0.7, 0.0, 0.92, 0.77):
            detail = 0.3 + 0.04 * ((y // 6) % 2)  # its boards
            if inside(u, v, 0.73, 0.5, 0.89, 0.72):
                glass = 1.0
            elif inside(u, v, 0.88, 0.35, 0.9, 0.4):
                detail = 0.95  # the handle
    elif inside(u, v, 0.0, 0.84, 1.0, 0.96):
        detail = 0.66  # the sign band
    return detail, glass


def main():
    rows = []
    for y in range(2 * TILE):
        row = bytearray()
        for x in range(W):
            detail, glass = upper(x, y) if y < TILE else street(x, y - TILE)
            d = int(round(min(max(detail, 0), 1) * 255))
            row += bytes((d, d, d, int(round(glass * 255))))
        rows.append(row)
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, 2 * TILE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path = os.path.join(ROOT, "content", "textures", "facades", "bays.png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


main()
