#!/usr/bin/env python3
"""Draws the icons of the layer and ruler lists (RGBA PNGs) into src/toolpalette/listicons/.

Layer sets: a folder, closed (_c_) or open (_e_), for the small, medium, big and text rows
(17, 25, 41 and 11 pixels square); text layers: a letter T at the same four sizes; rulers: one
25 x 25 icon per ruler kind (one-, two- and three-point perspective, parallel, radiant, circle).
Shapes are given in units of the icon's side; four samples a side per pixel, with the standard
library only:

    scripts/make-list-icons.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

S = 4


class Canvas:
    def __init__(self, size):
        self.size = size
        self.n = size * S
        self.layers = []  # (coverage bytearray, rgb)

    def shape(self, inside, rgb):
        n, size = self.n, self.size
        cov = bytearray(n * n)
        for sy in range(n):
            y = (sy + 0.5) / n
            for sx in range(n):
                if inside((sx + 0.5) / n, y):
                    cov[sy * n + sx] = 1
        self.layers.append((cov, rgb))

    def rect(self, x0, y0, x1, y1, rgb):
        self.shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, rgb)

    def poly(self, pts, rgb):
        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        self.shape(inside, rgb)

    def line(self, a, b, w, rgb):
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
            px, py = ax + t * dx - x, ay + t * dy - y
            return px * px + py * py <= (w / 2) ** 2
        self.shape(inside, rgb)

    def ring(self, cx, cy, r, w, rgb):
        self.shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) <= w / 2, rgb)

    def png(self):
        size, n = self.size, self.n
        rows = []
        for y in range(size):
            row = bytearray([0])
            for x in range(size):
                a = 0.0
                r = g = b = 0.0
                for cov, rgb in self.layers:
                    c = 0
                    for sy in range(S):
                        o = (y * S + sy) * n + x * S
                        c += sum(cov[o:o + S])
                    f = c / (S * S)
                    # Later shapes are painted over earlier ones.
                    r = rgb[0] * f + r * (1 - f)
                    g = rgb[1] * f + g * (1 - f)
                    b = rgb[2] * f + b * (1 - f)
                    a = f + a * (1 - f)
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                row += bytes([round(r), round(g), round(b), round(a * 255)])
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


EDGE = (90, 70, 20)
FOLDER = (238, 196, 88)
INNER = (250, 226, 150)
INK = (40, 40, 40)
BLUE = (40, 90, 200)


def folder(size, expanded):
    c = Canvas(size)
    # The tab and the back of the folder.
    c.poly([(0.08, 0.22), (0.40, 0.22), (0.48, 0.32), (0.92, 0.32), (0.92, 0.84), (0.08, 0.84)], EDGE)
    c.poly([(0.13, 0.27), (0.38, 0.27), (0.46, 0.37), (0.87, 0.37), (0.87, 0.79), (0.13, 0.79)], FOLDER)
    if expanded:
        # The front flap opened downward.
        c.poly([(0.20, 0.46), (0.98, 0.46), (0.86, 0.84), (0.06, 0.84)], EDGE)
        c.poly([(0.25, 0.51), (0.91, 0.51), (0.82, 0.79), (0.13, 0.79)], INNER)
    return c


def letter_t(size):
    c = Canvas(size)
    c.rect(0.14, 0.14, 0.86, 0.30, INK)
    c.rect(0.42, 0.14, 0.58, 0.88, INK)
    return c


def pers(points):
    c = Canvas(25)
    c.rect(0.10, 0.62, 0.90, 0.66, INK)  # the horizon
    for (vx, vy) in points:
        for (ex, ey) in ((0.05, 0.95), (0.95, 0.95), (0.05, 0.35), (0.95, 0.35)):
            c.line((vx, vy), (ex, ey), 0.05, BLUE)
        c.ring(vx, vy, 0.06, 0.06, INK)
    return c


def parallel():
    c = Canvas(25)
    for k in range(4):
        o = 0.22 * k
        c.line((0.05 + o, 0.95), (0.30 + o, 0.05), 0.07, BLUE)
    return c


def radiant():
    c = Canvas(25)
    for k in range(8):
        a = k * math.pi / 4
        c.line((0.5 + 0.14 * math.cos(a), 0.5 + 0.14 * math.sin(a)),
               (0.5 + 0.46 * math.cos(a), 0.5 + 0.46 * math.sin(a)), 0.07, BLUE)
    c.ring(0.5, 0.5, 0.06, 0.06, INK)
    return c


def circle():
    c = Canvas(25)
    c.ring(0.5, 0.5, 0.40, 0.08, BLUE)
    c.ring(0.5, 0.5, 0.22, 0.06, BLUE)
    c.ring(0.5, 0.5, 0.04, 0.06, INK)
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "src", "toolpalette", "listicons")
    os.makedirs(out, exist_ok=True)
    icons = {}
    for suffix, size in (("s", 17), ("m", 25), ("b", 41), ("t", 11)):
        icons["Layerset_c_" + suffix] = folder(size, False)
        icons["Layerset_e_" + suffix] = folder(size, True)
        icons["Text_" + suffix] = letter_t(size)
    icons["Ruler_Pers1_m"] = pers([(0.5, 0.64)])
    icons["Ruler_Pers2_m"] = pers([(0.06, 0.64), (0.94, 0.64)])
    icons["Ruler_Pers3_m"] = pers([(0.06, 0.64), (0.94, 0.64), (0.5, 0.04)])
    icons["Ruler_Parallel_m"] = parallel()
    icons["Ruler_Radiant_m"] = radiant()
    icons["Ruler_Circle_m"] = circle()
    for name, canvas in icons.items():
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(canvas.png())


if __name__ == "__main__":
    main()
