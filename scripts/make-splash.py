#!/usr/bin/env python3
"""Draws the version box's picture (src/app/pictures/kXSplash.png, 382 x 336): a verdigris
wash from deep green to pale copper-green with a few soft rounds of pigment."""
import math
import struct
import sys
import zlib

W, H = 382, 336
DEEP = (24, 64, 60)
PALE = (142, 206, 190)
ROUNDS = [(96, 110, 70, (67, 179, 174)), (260, 200, 96, (180, 224, 210)),
          (300, 80, 40, (200, 150, 90)), (150, 260, 54, (46, 120, 110))]


def pixel(x, y):
    t = (x / W * 0.6 + y / H * 0.4)
    c = [DEEP[i] + (PALE[i] - DEEP[i]) * t for i in range(3)]
    for cx, cy, r, col in ROUNDS:
        d = math.hypot(x - cx, y - cy) / r
        if d < 1:
            a = 0.55 * (1 - d * d)
            c = [c[i] * (1 - a) + col[i] * a for i in range(3)]
    return bytes(int(v + 0.5) for v in c)


def main(path):
    rows = b"".join(b"\x00" + b"".join(pixel(x, y) for x in range(W)) for y in range(H))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/app/pictures/kXSplash.png")
