#!/usr/bin/env python3
"""Draws the nine built-in pen-method pictures (32 x 32, 24-bit BMP, rows bottom-up) into
data/icons/. The pictures are our own: simple shapes on a white ground.
    scripts/draw-pen-icons.py
"""
import math
import os
import struct

W = H = 32
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "icons")


def canvas():
    return [[(255, 255, 255) for _ in range(W)] for _ in range(H)]


def put(img, x, y, c):
    if 0 <= x < W and 0 <= y < H:
        img[y][x] = c


def poly(img, pts, c):
    """Fills the polygon (pixel centres inside). Colours are (B, G, R) as the file stores them."""
    for y in range(H):
        for x in range(W):
            px, py = x + 0.5, y + 0.5
            inside = False
            n = len(pts)
            for i in range(n):
                x1, y1 = pts[i]
                x2, y2 = pts[(i + 1) % n]
                if (y1 > py) != (y2 > py):
                    xc = x1 + (py - y1) * (x2 - x1) / (y2 - y1)
                    if px < xc:
                        inside = not inside
            if inside:
                put(img, x, y, c)


def disc(img, cx, cy, r, c):
    for y in range(H):
        for x in range(W):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                put(img, x, y, c)


def line(img, x1, y1, x2, y2, width, c):
    """A thick segment as a quadrilateral."""
    dx, dy = x2 - x1, y2 - y1
    n = math.hypot(dx, dy) or 1
    ox, oy = -dy / n * width / 2, dx / n * width / 2
    poly(img, [(x1 + ox, y1 + oy), (x2 + ox, y2 + oy), (x2 - ox, y2 - oy), (x1 - ox, y1 - oy)], c)


def along(x1, y1, x2, y2, t):
    return x1 + (x2 - x1) * t, y1 + (y2 - y1) * t


def pencil_body(img, tip, tail, body, end):
    """A pencil from tip to tail: lead, wood cone, painted body and the given end colour."""
    tx, ty = tip
    ex, ey = tail
    cx, cy = along(tx, ty, ex, ey, 0.28)
    ax, ay = along(tx, ty, ex, ey, 0.82)
    line(img, cx, cy, ax, ay, 7, body)
    dx, dy = ex - tx, ey - ty
    n = math.hypot(dx, dy)
    ox, oy = -dy / n * 3.5, dx / n * 3.5
    poly(img, [(tx, ty), (cx + ox, cy + oy), (cx - ox, cy - oy)], (150, 200, 235))  # wood
    lx, ly = along(tx, ty, ex, ey, 0.1)
    poly(img, [(tx, ty), (lx + ox / 3, ly + oy / 3), (lx - ox / 3, ly - oy / 3)], (50, 50, 50))
    line(img, ax, ay, ex, ey, 7, end)


def spatula():
    img = canvas()
    poly(img, [(3, 27), (12, 27), (16, 21), (4, 21)], (200, 120, 60))  # paint pushed ahead
    line(img, 14, 20, 27, 5, 3, (40, 70, 120))  # handle
    poly(img, [(8, 24), (16, 16), (20, 20), (12, 28)], (190, 190, 190))  # blade
    return img


def pencil():
    img = canvas()
    pencil_body(img, (4, 28), (27, 5), (40, 200, 240), (140, 140, 230))
    return img


def watercolor():
    img = canvas()
    line(img, 3, 27, 17, 27, 4, (220, 140, 60))  # the stroke
    line(img, 18, 14, 28, 4, 4, (60, 100, 160))  # handle
    line(img, 14, 18, 18, 14, 5, (190, 190, 200))  # ferrule
    poly(img, [(10, 26), (11, 19), (16, 18), (15, 23)], (50, 50, 60))  # bristles
    return img


def blur():
    img = canvas()
    poly(img, [(16, 3), (9, 17), (23, 17)], (230, 170, 80))
    disc(img, 16, 20, 7.5, (230, 170, 80))
    disc(img, 13, 19, 2, (250, 230, 200))
    return img


def eraser():
    img = canvas()
    pencil_body(img, (27, 5), (9, 23), (40, 200, 240), (190, 190, 200))
    line(img, 9, 23, 5, 27, 7, (170, 160, 250))  # the eraser
    return img


def airbrush():
    img = canvas()
    line(img, 8, 12, 26, 12, 6, (150, 150, 150))  # body
    line(img, 3, 12, 8, 12, 2, (90, 90, 90))  # nozzle
    line(img, 18, 12, 21, 24, 4, (120, 120, 120))  # grip
    disc(img, 14, 8, 2.5, (70, 70, 70))  # cup
    for x, y in ((2, 18), (4, 21), (1, 23), (5, 25), (3, 27), (7, 22)):
        put(img, x, y, (200, 80, 80))
    return img


def fingertip():
    img = canvas()
    line(img, 11, 14, 25, 28, 9, (150, 190, 240))
    disc(img, 10, 13, 5, (150, 190, 240))
    disc(img, 9, 11, 2, (200, 225, 250))  # the nail
    line(img, 2, 27, 10, 27, 3, (80, 80, 200))  # smudge
    return img


def burn():
    img = canvas()
    disc(img, 11, 23, 7, (40, 50, 60))  # dark spot
    line(img, 17, 16, 28, 4, 4, (60, 100, 160))
    line(img, 13, 20, 17, 16, 5, (190, 190, 200))
    poly(img, [(9, 26), (10, 20), (15, 19), (14, 24)], (20, 20, 20))
    return img


def dodge():
    img = canvas()
    disc(img, 12, 21, 8, (220, 235, 245))  # light spot
    line(img, 16, 16, 28, 4, 3, (90, 90, 90))  # stick
    disc(img, 13, 19, 5, (60, 60, 60))
    disc(img, 13, 19, 3.5, (230, 230, 230))
    return img


def bmp(img):
    pixels = b"".join(bytes(c) for y in range(H - 1, -1, -1) for c in img[y])
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2834, 2834, 0, 0)
    size = 14 + len(info) + len(pixels) + 2
    head = b"BM" + struct.pack("<IHHI", size, 0, 0, 54)
    return head + info + pixels + b"\0\0"


def main():
    os.makedirs(OUT, exist_ok=True)
    # Storage order: the single picture, then pen-method icons 0, 1, 2, 3, 5, 6, 7, 8.
    for name, draw in (("spread", spatula), ("pencil", pencil), ("watercolor", watercolor),
                       ("blur", blur), ("eraser", eraser), ("airbrush", airbrush),
                       ("fingertip", fingertip), ("burn", burn), ("dodge", dodge)):
        data = bmp(draw())
        assert len(data) == 3128
        with open(os.path.join(OUT, name + ".bmp"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
