#!/usr/bin/env python3
"""Draws the grabber's eight 21 x 21 icons (RGBA PNGs) into src/ui/grabber/.

100 % view ("1:1"), fit to window (a frame with its corners pushed out) and the horizontal
flip (two triangles about a dashed axis; the pressed form has the other triangle filled), each
in a normal (dark grey) and an active (blue) colour. Four samples a side per pixel, with the
standard library only:

    scripts/make-grabber-icons.py [output folder]
"""
import os
import struct
import sys
import zlib

SIZE = 21
S = 4
N = SIZE * S


class Canvas:
    def __init__(self):
        self.s = bytearray(N * N)

    def fill(self, inside, x0=0, y0=0, x1=SIZE, y1=SIZE):
        for sy in range(max(0, int(y0 * S)), min(N, int(y1 * S + 0.999))):
            y = (sy + 0.5) / S
            for sx in range(max(0, int(x0 * S)), min(N, int(x1 * S + 0.999))):
                if inside((sx + 0.5) / S, y):
                    self.s[sy * N + sx] = 1

    def rect(self, x0, y0, x1, y1):
        self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, x0, y0, x1, y1)

    def frame(self, x0, y0, x1, y1, w=1):
        self.rect(x0, y0, x1, y0 + w)
        self.rect(x0, y1 - w, x1, y1)
        self.rect(x0, y0, x0 + w, y1)
        self.rect(x1 - w, y0, x1, y1)

    def triangle(self, pts):
        (ax, ay), (bx, by), (cx, cy) = pts

        def side(px, py, qx, qy, x, y):
            return (qx - px) * (y - py) - (qy - py) * (x - px)

        def inside(x, y):
            d = [side(ax, ay, bx, by, x, y), side(bx, by, cx, cy, x, y), side(cx, cy, ax, ay, x, y)]
            return all(v >= 0 for v in d) or all(v <= 0 for v in d)

        self.fill(inside)

    def png(self, rgb):
        raw = bytearray()
        for py in range(SIZE):
            raw.append(0)
            for px in range(SIZE):
                n = sum(self.s[sy * N + sx] for sy in range(py * S, py * S + S)
                        for sx in range(px * S, px * S + S))
                raw += bytes((*rgb, round(255 * n / (S * S))))

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        ihdr = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def zoom_cancel(c):
    # "1:1": two ones of five by eleven pixels about a colon.
    for x in (4, 13):
        c.rect(x + 1, 5, x + 3, 16)
        c.rect(x, 6, x + 1, 8)
        c.rect(x, 15, x + 4, 16)
    c.rect(10, 8, 11, 10)
    c.rect(10, 12, 11, 14)


def actual_pixel(c):
    c.frame(6, 6, 15, 15)
    for (x, y, dx, dy) in ((1, 1, 1, 1), (20, 1, -1, 1), (1, 20, 1, -1), (20, 20, -1, -1)):
        c.triangle([(x, y), (x + 5 * dx, y), (x, y + 5 * dy)])


def flip(filled_left):
    def draw(c):
        for y in range(2, 20, 3):
            c.rect(10, y, 11, y + 2)
        left = [(8, 4), (8, 17), (1, 10.5)]
        right = [(13, 4), (13, 17), (20, 10.5)]
        c.triangle(left if filled_left else right)
        hollow = right if filled_left else left
        # The outline: the filled triangle less one grown inwards.
        full = Canvas()
        full.triangle(hollow)
        inner = Canvas()
        ix = 14.3 if filled_left else 6.7
        tip = 17.2 if filled_left else 3.8
        inner.triangle([(ix, 6.6), (ix, 14.4), (tip, 10.5)])
        for i in range(N * N):
            if full.s[i] and not inner.s[i]:
                c.s[i] = 1
    return draw


ICONS = [
    ("Grabber_ZoomCancel", zoom_cancel),
    ("Grabber_ActualPixel", actual_pixel),
    ("Grabber_FlipHorizon", flip(True)),
    ("Grabber_FlipHorizon_Press", flip(False)),
]
COLOURS = [("normal", (64, 64, 64)), ("active", (0, 102, 204))]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "ui", "grabber")
    os.makedirs(out, exist_ok=True)
    for name, draw in ICONS:
        c = Canvas()
        draw(c)
        for state, rgb in COLOURS:
            with open(os.path.join(out, "%s_%s.png" % (name, state)), "wb") as f:
                f.write(c.png(rgb))


if __name__ == "__main__":
    main()
