#!/usr/bin/env python3
"""Writes content/textures/ads/native_icon.png, the simulated native ad's icon
(a blue tile with a white rope arc and a hero dot). Pure Python, no packages."""
import math
import os
import struct
import zlib

SIZE = 128
OUT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "content", "textures", "ads", "native_icon.png")


def pixel(x, y):
    cx = cy = SIZE / 2
    r = SIZE * 0.22  # corner radius of the tile
    qx = max(abs(x - cx) - (cx - r), 0)
    qy = max(abs(y - cy) - (cy - r), 0)
    if math.hypot(qx, qy) > r:
        return (0, 0, 0, 0)
    col = (38, 110, 235, 255)
    # The rope: an arc hanging from the top left corner's side.
    d = math.hypot(x - SIZE * 0.3, y - SIZE * 0.05)
    if abs(d - SIZE * 0.62) < SIZE * 0.035 and y > SIZE * 0.15:
        col = (255, 255, 255, 255)
    if math.hypot(x - SIZE * 0.72, y - SIZE * 0.62) < SIZE * 0.1:
        col = (230, 40, 50, 255)
    return col


def main():
    rows = b"".join(b"\x00" + b"".join(struct.pack("4B", *pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(png)
    print("make_ad_icon: wrote content/textures/ads/native_icon.png")


if __name__ == "__main__":
    main()
