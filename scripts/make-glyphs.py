#!/usr/bin/env python3
"""Draws the 105 tool and option glyphs (24 x 24 RGBA PNGs) into src/ui/glyphs/.

The glyph manager recolours every glyph by its green channel: green 0 is ink (the state's
foreground colour), green 255 paper (its background colour); alpha is kept. The pictures are
drawn here from a few shapes, four samples a side per pixel, with the standard library only:

    scripts/make-glyphs.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

S = 4  # samples per pixel and side
N = 24 * S

EMPTY, PAPER, INK = 0, 1, 2


class Canvas:
    def __init__(self):
        self.s = bytearray(N * N)

    def _each(self, x0, y0, x1, y1, inside, value):
        sx0 = max(0, int(math.floor(x0 * S)))
        sy0 = max(0, int(math.floor(y0 * S)))
        sx1 = min(N, int(math.ceil(x1 * S)))
        sy1 = min(N, int(math.ceil(y1 * S)))
        for sy in range(sy0, sy1):
            y = (sy + 0.5) / S
            row = sy * N
            for sx in range(sx0, sx1):
                if inside((sx + 0.5) / S, y):
                    self.s[row + sx] = value

    # --- shapes; value INK, PAPER or EMPTY (erase)
    def line(self, x0, y0, x1, y1, w=1.6, v=INK):
        dx, dy = x1 - x0, y1 - y0
        ll = dx * dx + dy * dy
        r = w / 2

        def inside(x, y):
            t = 0 if ll == 0 else max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / ll))
            px, py = x0 + t * dx - x, y0 + t * dy - y
            return px * px + py * py <= r * r

        self._each(min(x0, x1) - r, min(y0, y1) - r, max(x0, x1) + r, max(y0, y1) + r,
                   inside, v)

    def polyline(self, pts, w=1.6, closed=False, v=INK):
        n = len(pts)
        for i in range(n - 1 + (1 if closed else 0)):
            a, b = pts[i], pts[(i + 1) % n]
            self.line(a[0], a[1], b[0], b[1], w, v)

    def dashed(self, pts, w=1.4, dash=2.5, closed=True):
        n = len(pts)
        on, left = True, dash
        for i in range(n - 1 + (1 if closed else 0)):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
            seg = math.hypot(bx - ax, by - ay)
            t = 0.0
            while t < seg - 1e-6:
                step = min(left, seg - t)
                if on:
                    self.line(ax + (bx - ax) * t / seg, ay + (by - ay) * t / seg,
                              ax + (bx - ax) * (t + step) / seg, ay + (by - ay) * (t + step) / seg,
                              w)
                t += step
                left -= step
                if left <= 1e-6:
                    on, left = not on, dash

    def frect(self, x0, y0, x1, y1, v=INK):
        self._each(x0, y0, x1, y1, lambda x, y: x0 <= x < x1 and y0 <= y < y1, v)

    def rect(self, x0, y0, x1, y1, w=1.5, v=INK):
        self.frect(x0, y0, x1, y0 + w, v)
        self.frect(x0, y1 - w, x1, y1, v)
        self.frect(x0, y0, x0 + w, y1, v)
        self.frect(x1 - w, y0, x1, y1, v)

    def disc(self, cx, cy, r, v=INK):
        self._each(cx - r, cy - r, cx + r, cy + r,
                   lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, v)

    def ellipse_fill(self, cx, cy, rx, ry, v=INK):
        self._each(cx - rx, cy - ry, cx + rx, cy + ry,
                   lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1, v)

    def ring(self, cx, cy, r, w=1.5, v=INK):
        ro, ri = r + w / 2, r - w / 2
        self._each(cx - ro, cy - ro, cx + ro, cy + ro,
                   lambda x, y: ri * ri <= (x - cx) ** 2 + (y - cy) ** 2 <= ro * ro, v)

    def ellipse(self, cx, cy, rx, ry, w=1.5, v=INK):
        def inside(x, y):
            o = ((x - cx) / (rx + w / 2)) ** 2 + ((y - cy) / (ry + w / 2)) ** 2
            i = ((x - cx) / (rx - w / 2)) ** 2 + ((y - cy) / (ry - w / 2)) ** 2
            return o <= 1 <= i

        self._each(cx - rx - w, cy - ry - w, cx + rx + w, cy + ry + w, inside, v)

    def arc(self, cx, cy, r, a0, a1, w=1.6, v=INK):
        steps = max(4, int(abs(a1 - a0) * r))
        pts = [(cx + r * math.cos(a0 + (a1 - a0) * k / steps),
                cy + r * math.sin(a0 + (a1 - a0) * k / steps)) for k in range(steps + 1)]
        self.polyline(pts, w, False, v)

    def fpoly(self, pts, v=INK):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]

        def inside(x, y):
            c = False
            n = len(pts)
            for i in range(n):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    c = not c
            return c

        self._each(min(xs), min(ys), max(xs), max(ys), inside, v)

    def poly(self, pts, w=1.5, fill=None):
        if fill is not None:
            self.fpoly(pts, fill)
        self.polyline(pts, w, True)

    # --- 3 x 5 digits and letters, one pixel a dot, with a paper rim
    FONT = {
        "1": ["010", "110", "010", "010", "111"],
        "3": ["111", "001", "011", "001", "111"],
        "4": ["101", "101", "111", "001", "001"],
        "5": ["111", "100", "111", "001", "111"],
        "+": ["000", "010", "111", "010", "000"],
        "-": ["000", "000", "111", "000", "000"],
        "x": ["000", "101", "010", "101", "000"],
    }

    def char(self, ch, x, y):
        rows = self.FONT[ch]
        self.frect(x - 1, y - 1, x + 4, y + 6, PAPER)
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == "1":
                    self.frect(x + i, y + j, x + i + 1, y + j + 1)

    def badge(self, ch):
        self.char(ch, 20, 18)

    # --- output
    def png(self):
        raw = bytearray()
        for py in range(24):
            raw.append(0)
            for px in range(24):
                ink = paper = 0
                for sy in range(py * S, py * S + S):
                    for sx in range(px * S, px * S + S):
                        v = self.s[sy * N + sx]
                        ink += v == INK
                        paper += v == PAPER
                a = (ink + paper) / (S * S)
                g = 0 if ink + paper == 0 else round(255 * paper / (ink + paper))
                raw += bytes((g, g, g, round(255 * a)))
        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 24, 24, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# --- pictures shared by several glyphs
def pencil(c):
    c.fpoly([(4, 20), (5.5, 15), (16, 4.5), (19.5, 8), (9, 18.5)], PAPER)
    c.poly([(4, 20), (5.5, 15), (16, 4.5), (19.5, 8), (9, 18.5)], 1.5)
    c.line(5.5, 15, 9, 18.5, 1.3)
    c.fpoly([(4, 20), (4.8, 17.2), (6.8, 19.2)])
    c.line(14, 6.5, 17.5, 10, 1.3)


def eraser(c):
    pts = [(3, 15), (12, 6), (20, 14), (11, 22)]
    c.poly(pts, 1.5, PAPER)
    c.fpoly([(3, 15), (7.5, 10.5), (15.5, 18.5), (11, 22)])


def water(c):
    c.line(18.5, 3.5, 10, 12, 2.2)
    c.fpoly([(8, 11), (12.5, 15.5), (8, 20), (3.5, 21), (4.5, 16)])
    c.disc(18, 18, 2.5)


def airbrush(c):
    c.frect(10, 9, 19, 21, INK)
    c.frect(11.5, 10.5, 17.5, 19.5, PAPER)
    c.frect(12, 5, 17, 9)
    for x, y in [(6, 4), (3, 7), (7, 8), (4, 11), (8, 12), (3, 15)]:
        c.disc(x, y, 0.9)


def blur(c):
    c.fpoly([(12, 3), (18, 12), (6, 12)])
    c.disc(12, 15, 6)
    c.disc(12, 15, 4.2, PAPER)
    c.disc(12, 15, 2)


def finger(c):
    c.line(9, 20, 16, 5, 6.5)
    c.line(9, 20, 16, 5, 3.5, PAPER)
    c.arc(16, 7, 2, math.pi, 2 * math.pi, 1.2)


def spread(c):
    c.disc(12, 12, 3)
    for a in range(8):
        t = a * math.pi / 4
        c.line(12 + 5 * math.cos(t), 12 + 5 * math.sin(t), 12 + 9 * math.cos(t),
               12 + 9 * math.sin(t), 1.4)


def burn(c):
    c.fpoly([(12, 2), (18, 12), (17, 18), (12, 22), (7, 18), (6, 12), (9, 8), (10, 12)])
    c.fpoly([(12, 12), (15, 16), (12, 20), (9, 16)], PAPER)


def dodge(c):
    c.ring(10, 9, 6, 1.6)
    c.disc(10, 9, 3)
    c.line(14, 13, 20, 21, 2.2)


def bucket(c):
    c.poly([(5, 10), (14, 5), (19, 13), (10, 18)], 1.5, PAPER)
    c.fpoly([(5, 10), (10, 18), (12, 17), (7, 9)])
    c.fpoly([(19, 13), (21, 18), (20.5, 21), (19, 21), (18.5, 18)])


def dashed_rect(c, x0, y0, x1, y1):
    c.dashed([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def magnifier(c, sign=None):
    c.ring(10, 10, 6, 1.8)
    c.line(14.5, 14.5, 20.5, 20.5, 3)
    if sign == "+":
        c.line(7, 10, 13, 10, 1.6)
        c.line(10, 7, 10, 13, 1.6)
    elif sign == "-":
        c.line(7, 10, 13, 10, 1.6)


def arrows4(c, cx=12, cy=12, r=9):
    c.line(cx - r, cy, cx + r, cy, 1.5)
    c.line(cx, cy - r, cx, cy + r, 1.5)
    for dx, dy in [(1, 0), (-1, 0), (0, 1), (0, -1)]:
        tx, ty = cx + dx * r, cy + dy * r
        c.fpoly([(tx + dx * 1.5, ty + dy * 1.5), (tx - dx * 3 + dy * 3, ty - dy * 3 + dx * 3),
                 (tx - dx * 3 - dy * 3, ty - dy * 3 - dx * 3)])


def letter_a(c, x=12, y=3, h=15):
    c.line(x, y, x - h * 0.4, y + h, 2)
    c.line(x, y, x + h * 0.4, y + h, 2)
    c.line(x - h * 0.22, y + h * 0.62, x + h * 0.22, y + h * 0.62, 1.6)


def grad_bar(c):
    c.rect(3, 6, 21, 18, 1.4)
    for i, x in enumerate(range(5, 19, 2)):
        c.frect(x, 7.5, x + 2, 16.5 - i * 1.2, INK)


def tone_dots(c):
    c.rect(3, 6, 21, 18, 1.4)
    for j in range(3):
        for i in range(4):
            c.disc(6.5 + i * 3.7, 9 + j * 3, 0.7 + i * 0.25)


def check(c):
    c.disc(17.5, 17.5, 5, PAPER)
    c.polyline([(15, 17.5), (17, 19.5), (20.5, 15)], 1.8)


def cross(c):
    c.disc(17.5, 17.5, 5, PAPER)
    c.line(15, 15, 20, 20, 1.8)
    c.line(20, 15, 15, 20, 1.8)


def slider_bar(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, 1.3)
    c.frect(x0 + (x1 - x0) * 0.55, y0 - 1, x0 + (x1 - x0) * 0.55 + 2, y1 + 1)


def lock(c, cx=12, cy=13):
    c.arc(cx, cy - 3, 4, math.pi, 2 * math.pi, 1.8)
    c.line(cx - 4, cy - 3, cx - 4, cy, 1.8)
    c.line(cx + 4, cy - 3, cx + 4, cy, 1.8)
    c.frect(cx - 6, cy, cx + 6, cy + 8)
    c.frect(cx - 0.8, cy + 2.5, cx + 0.8, cy + 5.5, PAPER)


def brush_tip(c):
    c.line(20, 3, 12, 11, 2)
    c.fpoly([(10, 10), (13.5, 13.5), (9, 18), (5, 19), (6, 14)])


def drawn(shape):
    def f(c):
        shape(c)
    return f


# --- the glyphs, in glyph-type order: (resource name, drawing)
def g_pencil(badge=None):
    def f(c):
        pencil(c)
        if badge:
            c.badge(badge)
    return f


def family(base, badge=None):
    def f(c):
        base(c)
        if badge:
            c.badge(badge)
    return f


def magic_eraser(c):
    eraser(c)
    c.line(18, 2, 18, 8, 1.2)
    c.line(15, 5, 21, 5, 1.2)


def locus(c):
    c.polyline([(3, 17), (6, 9), (9, 7), (11, 12), (13, 17), (16, 16), (18, 9), (21, 6)], 1.8)


def curve(c):
    pts = []
    for k in range(21):
        t = k / 20
        x = (1 - t) ** 3 * 3 + 3 * (1 - t) ** 2 * t * 6 + 3 * (1 - t) * t * t * 18 + t ** 3 * 21
        y = (1 - t) ** 3 * 20 + 3 * (1 - t) ** 2 * t * 2 + 3 * (1 - t) * t * t * 22 + t ** 3 * 4
        pts.append((x, y))
    c.polyline(pts, 1.8)


POLY = [(12, 3), (21, 10), (17, 21), (7, 21), (3, 10)]
LASSO = [(4, 10), (8, 4), (16, 4), (20, 9), (16, 14), (9, 14), (7, 18), (9, 21)]


def sel_lasso(c):
    c.dashed(LASSO, closed=False)


def magic_wand(c):
    c.line(4, 20, 14, 10, 2.4)
    for a in range(4):
        t = a * math.pi / 4
        c.line(17 - 4 * math.cos(t), 7 - 4 * math.sin(t), 17 + 4 * math.cos(t),
               7 + 4 * math.sin(t), 1.2)


def move_sel(c):
    dashed_rect(c, 2, 2, 22, 22)
    arrows4(c, 12, 12, 7)


def type_sel(c):
    dashed_rect(c, 2, 2, 22, 22)
    letter_a(c, 12, 5, 13)


def crop(c):
    c.polyline([(6, 2), (6, 18), (22, 18)], 2)
    c.polyline([(2, 6), (18, 6), (18, 22)], 2)


def eyedropper(c):
    c.line(6, 18, 15, 9, 3)
    c.line(6, 18, 15, 9, 1, PAPER)
    c.line(4, 20, 6, 18, 1.5)
    c.disc(17.5, 6.5, 3.5)
    c.line(13, 8, 16, 11, 2.4)


def hand(c):
    for x, top in [(7, 7), (10, 4), (13, 4), (16, 6)]:
        c.line(x, top, x, 14, 2.6)
    c.line(5, 11, 8, 17, 2.6)
    c.fpoly([(6, 14), (18, 14), (17, 20), (8, 21)])


def rotate(c):
    c.arc(12, 12, 7, -math.pi * 0.3, math.pi * 1.4, 1.8)
    c.fpoly([(17, 2), (20, 9), (13, 8)])


def opacity(c):
    c.rect(3, 3, 21, 21, 1.4)
    for j in range(4):
        for i in range(4):
            if (i + j) % 2 == 0:
                c.frect(4.4 + i * 4.3, 4.4 + j * 4.3, 4.4 + (i + 1) * 4.3, 4.4 + (j + 1) * 4.3)
    c.fpoly([(21, 3), (21, 21), (3, 21)], PAPER)
    c.polyline([(21, 3), (3, 21)], 1.2)
    c.rect(3, 3, 21, 21, 1.4)


def page(c):
    c.poly([(5, 2), (15, 2), (19, 6), (19, 22), (5, 22)], 1.4, PAPER)


def item_create(c):
    page(c)
    c.line(12, 9, 12, 17, 2)
    c.line(8, 13, 16, 13, 2)


def item_delete(c):
    c.frect(5, 5, 19, 7)
    c.frect(9, 3, 15, 5)
    c.poly([(6, 8), (18, 8), (17, 22), (7, 22)], 1.4, PAPER)
    for x in (9.5, 12, 14.5):
        c.line(x, 10, x, 20, 1.2)


def item_save(c):
    c.poly([(3, 3), (18, 3), (21, 6), (21, 21), (3, 21)], 1.5, PAPER)
    c.frect(7, 3, 16, 9)
    c.frect(12.5, 4.2, 14.5, 8, PAPER)
    c.rect(6, 13, 18, 21, 1.3)


def antialias(c):
    for i in range(5):
        c.frect(3 + i * 4, 19 - i * 4, 7 + i * 4, 21 - i * 4)
    c.line(3, 21, 21, 3, 1, PAPER)


def space(c):
    for x in (4, 10, 16, 22):
        c.disc(x - 1, 12, 2.6)
    c.line(3, 18, 9, 18, 1)
    c.line(9, 16.5, 9, 19.5, 1)
    c.line(3, 16.5, 3, 19.5, 1)


def wedge(c):
    c.fpoly([(3, 21), (21, 21), (21, 14)])


def opacity_control(c):
    brush_tip(c)
    c.fpoly([(3, 22), (21, 22), (21, 17)], PAPER)
    for i, x in enumerate(range(3, 21, 3)):
        c.frect(x, 21 - i * 0.8, x + 1.5, 22)


def size_control(c):
    brush_tip(c)
    wedge(c)


def nib_size(c):
    c.ring(12, 12, 8, 1.6)
    c.line(4, 12, 20, 12, 1.2)
    c.fpoly([(4, 12), (7, 10), (7, 14)])
    c.fpoly([(20, 12), (17, 10), (17, 14)])


def nib_min(c):
    c.ring(12, 12, 9, 1.2)
    c.disc(12, 12, 4)


def grad_effect(c):
    grad_bar(c)


def grad_linear(c):
    c.rect(3, 3, 21, 21, 1.4)
    for i, x in enumerate(range(5, 20, 3)):
        c.frect(x, 4.4, x + 3 - i * 0.5, 19.6)


def grad_radial(c):
    c.disc(12, 12, 9)
    c.ring(12, 12, 6, 1.4, PAPER)
    c.ring(12, 12, 2.5, 1.4, PAPER)


def grad_circle(c):
    c.ring(12, 12, 9, 1.4)
    for a in range(12):
        t = a * math.pi / 6
        c.line(12, 12, 12 + 8 * math.cos(t), 12 + 8 * math.sin(t), 0.4 + a * 0.12)


def grad_return(c):
    c.polyline([(3, 18), (8, 6), (13, 18), (18, 6), (21, 13)], 1.8)


def grad_repeat(c):
    c.polyline([(3, 18), (9, 6), (9, 18), (15, 6), (15, 18), (21, 6)], 1.6)


def infinity(c):
    c.ring(8, 12, 4.3, 1.8)
    c.ring(16, 12, 4.3, 1.8)


def remind(c):
    c.arc(12, 12, 8, math.pi * 0.2, math.pi * 1.8, 1.8)
    c.fpoly([(19, 13), (22, 7), (16, 8)])
    c.line(12, 7, 12, 12, 1.6)
    c.line(12, 12, 15, 14, 1.6)


def grid(c):
    c.rect(3, 3, 21, 21, 1.3)
    for v in (9, 15):
        c.line(v, 3, v, 21, 1.2)
        c.line(3, v, 21, v, 1.2)


def area_slider(c):
    c.rect(3, 3, 16, 21, 1.4)
    c.frect(9, 9, 12, 12)
    slider_bar(c, 18, 3, 21, 21)


def circle_area(c):
    c.ring(12, 12, 9, 3)
    c.rect(8, 8, 16, 16, 1.4)


def circle_slider(c):
    c.ring(10, 12, 7.5, 2.8)
    c.rect(19, 3, 22, 21, 1.3)
    c.frect(18, 11, 23, 13)


def sliders(c):
    for y in (4, 10.5, 17):
        c.rect(3, y, 21, y + 3.5, 1.2)
        c.frect(3, y, 6 + y * 0.6, y + 3.5)


def flat(c):
    c.ellipse_fill(12, 12, 9, 3.5)


def add(c):
    c.ring(12, 12, 8, 1.5)
    c.line(12, 7, 12, 17, 2)
    c.line(7, 12, 17, 12, 2)


def offset(c, horizontal):
    for k in range(3):
        for m in range(3):
            c.disc(6 + k * 6, 6 + m * 6, 1.3)
    if horizontal:
        c.line(3, 21, 21, 21, 1.4)
        c.fpoly([(22, 21), (18, 18.5), (18, 23.5)])
    else:
        c.line(21, 3, 21, 21, 1.4)
        c.fpoly([(21, 22), (18.5, 18), (23.5, 18)])


def invert(c):
    c.ring(12, 12, 8.5, 1.5)
    c.fpoly([(12, 3.5), (12, 20.5), (4, 18), (3, 12), (5, 6)])
    c.disc(12, 12, 7.75)
    c.frect(12, 3, 21, 21, EMPTY)
    c.ring(12, 12, 8.5, 1.5)


def protect_alpha(c):
    opacity(c)
    c.frect(12, 12, 22, 22, EMPTY)
    lock(c, 17, 15)


def extend(c):
    c.rect(7, 7, 17, 17, 1.4)
    for dx, dy in [(-1, -1), (1, -1), (1, 1), (-1, 1)]:
        c.line(12 + dx * 6, 12 + dy * 6, 12 + dx * 10, 12 + dy * 10, 1.5)


def layerset(c):
    c.poly([(3, 6), (9, 6), (11, 8), (21, 8), (21, 20), (3, 20)], 1.5, PAPER)
    c.line(3, 10, 21, 10, 1.2)


def play(c):
    c.fpoly([(7, 4), (19, 12), (7, 20)])


def pause(c):
    c.frect(6, 5, 10, 19)
    c.frect(14, 5, 18, 19)


def step(c):
    c.fpoly([(5, 5), (15, 12), (5, 19)])
    c.frect(16, 5, 19, 19)


def stop(c):
    c.frect(6, 6, 18, 18)


def log_menu(c):
    for y in (5, 10, 15):
        c.line(4, y, 20, y, 1.8)
    c.fpoly([(13, 18), (21, 18), (17, 22)])


def datum(c):
    c.ring(12, 12, 5, 1.5)
    c.line(12, 2, 12, 22, 1.3)
    c.line(2, 12, 22, 12, 1.3)


def scale(c):
    c.rect(3, 9, 15, 21, 1.4)
    c.line(11, 13, 20, 4, 1.6)
    c.fpoly([(21, 3), (21, 10), (14, 3)])


def scale_fix(c):
    c.rect(3, 9, 13, 19, 1.4)
    c.line(10, 12, 18, 4, 1.4)
    c.fpoly([(19, 3), (19, 8.5), (13.5, 3)])
    lock(c, 17, 14)


def distortion(c):
    c.poly([(3, 6), (20, 3), (22, 20), (6, 17)], 1.6)
    for x, y in [(3, 6), (20, 3), (22, 20), (6, 17)]:
        c.frect(x - 1.8, y - 1.8, x + 1.8, y + 1.8)


def ruler(c):
    c.poly([(2, 15), (15, 2), (22, 9), (9, 22)], 1.4, PAPER)
    for k in range(1, 6):
        x, y = 2 + k * 2.2, 15 - k * 2.2
        ln = 3.5 if k % 2 else 2
        c.line(x, y, x + ln * 0.7, y + ln * 0.7, 1.1)


def select_brush(c):
    dashed_rect(c, 2, 2, 22, 22)
    brush_tip(c)


def select_eraser(c):
    dashed_rect(c, 2, 2, 22, 22)
    c.poly([(5, 14), (12, 7), (18, 13), (11, 20)], 1.4, PAPER)
    c.fpoly([(5, 14), (8.5, 10.5), (14.5, 16.5), (11, 20)])


def flip(c):
    c.line(12, 2, 12, 22, 1.2)
    c.fpoly([(10, 5), (10, 19), (2, 19)])
    c.poly([(14, 5), (14, 19), (22, 19)], 1.4)


def clipping(c):
    c.polyline([(8, 3), (8, 15), (18, 15)], 1.8)
    c.fpoly([(21, 15), (16, 11), (16, 19)])
    c.line(3, 21, 21, 21, 1.4)


def mask(c):
    c.frect(3, 3, 21, 21)
    c.disc(12, 12, 6, PAPER)


def pen(c):
    c.poly([(12, 2), (19, 11), (15, 21), (9, 21), (5, 11)], 1.5, PAPER)
    c.line(12, 2, 12, 12, 1.2)
    c.disc(12, 13.5, 1.6)
    c.frect(9, 19, 15, 22)


def layer_lock(c):
    lock(c, 12, 12)


GLYPHS = [
    ("kXGlyphToolPencil", g_pencil()),
    ("kXGlyphToolPencil4", g_pencil("4")),
    ("kXGlyphToolPencil3", g_pencil("3")),
    ("kXGlyphToolEraser", family(eraser)),
    ("kXGlyphToolMagicEraser", magic_eraser),
    ("kXGlyphToolEraser4", family(eraser, "4")),
    ("kXGlyphToolEraser3", family(eraser, "3")),
    ("kXGlyphToolWaterColor", family(water)),
    ("kXGlyphToolWaterColor4", family(water, "4")),
    ("kXGlyphToolWaterColor3", family(water, "3")),
    ("kXGlyphToolAirBrush", family(airbrush)),
    ("kXGlyphToolAirBrush4", family(airbrush, "4")),
    ("kXGlyphToolAirBrush3", family(airbrush, "3")),
    ("kXGlyphToolBlur", family(blur)),
    ("kXGlyphToolBlur3", family(blur, "3")),
    ("kXGlyphToolFingertip", family(finger)),
    ("kXGlyphToolFingertip3", family(finger, "3")),
    ("kXGlyphToolSpread", family(spread)),
    ("kXGlyphToolBurn", family(burn)),
    ("kXGlyphToolBurn3", family(burn, "3")),
    ("kXGlyphToolDodge", family(dodge)),
    ("kXGlyphToolDodge3", family(dodge, "3")),
    ("kXGlyphDrawLocus", locus),
    ("kXGlyphDrawLine", lambda c: c.line(4, 20, 20, 4, 2)),
    ("kXGlyphDrawCurve", curve),
    ("kXGlyphDrawPolyline", lambda c: c.polyline([(3, 20), (8, 5), (15, 17), (21, 4)], 1.8)),
    ("kXGlyphDrawRect", lambda c: c.rect(4, 5, 20, 19, 1.8)),
    ("kXGlyphDrawEllipse", lambda c: c.ellipse(12, 12, 9, 7, 1.8)),
    ("kXGlyphDrawPolygon", lambda c: c.poly(POLY, 1.8)),
    ("kXGlyphFillRect", lambda c: c.frect(4, 5, 20, 19)),
    ("kXGlyphFillEllipse", lambda c: c.ellipse_fill(12, 12, 9, 7)),
    ("kXGlyphFillPolygon", lambda c: c.fpoly(POLY)),
    ("kXGlyphFillLasso", lambda c: (c.fpoly(LASSO[:6]), c.polyline(LASSO[5:], 1.6))),
    ("kXGlyphToolBucket", bucket),
    ("kXGlyphGradient", grad_bar),
    ("kXGlyphToolSelectRect", lambda c: dashed_rect(c, 3, 4, 21, 20)),
    ("kXGlyphToolSelectEllipse",
     lambda c: c.dashed([(12 + 9 * math.cos(k * math.pi / 12), 12 + 7 * math.sin(k * math.pi / 12))
                         for k in range(24)], dash=2.2)),
    ("kXGlyphToolSelectPolygon", lambda c: c.dashed(POLY)),
    ("kXGlyphToolSelectLasso", sel_lasso),
    ("kXGlyphToolMagicWand", magic_wand),
    ("kXGlyphToolMoveLayer", lambda c: arrows4(c)),
    ("kXGlyphToolMoveLayerWithSelect", move_sel),
    ("kXGlyphToolType", lambda c: letter_a(c)),
    ("kXGlyphToolTypeSelect", type_sel),
    ("kXGlyphToolCrop", crop),
    ("kXGlyphToolEyedropper", eyedropper),
    ("kXGlyphToolHand", hand),
    ("kXGlyphViewRotate", rotate),
    ("kXGlyphToolZoom", lambda c: magnifier(c)),
    ("kXGlyphItemOpacity", opacity),
    ("kXGlyphItemCreate", item_create),
    ("kXGlyphItemDelete", item_delete),
    ("kXGlyphItemSave", item_save),
    ("kXGlyphBrushAntiAlias", antialias),
    ("kXGlyphBrushSpace", space),
    ("kXGlyphBrushOpacityControl", opacity_control),
    ("kXGlyphBrushSizeControl", size_control),
    ("kXGlyphBrushSize", nib_size),
    ("kXGlyphBrushMinimumSize", nib_min),
    ("kXGlyphGradEffect", grad_effect),
    ("kXGlyphGradEffectEnable", lambda c: (grad_effect(c), check(c))),
    ("kXGlyphGradEffectDisable", lambda c: (grad_effect(c), cross(c))),
    ("kXGlyphToneEffect", tone_dots),
    ("kXGlyphToneEffectEnable", lambda c: (tone_dots(c), check(c))),
    ("kXGlyphToneEffectDisable", lambda c: (tone_dots(c), cross(c))),
    ("kXGlyphGradLinear", grad_linear),
    ("kXGlyphGradRadial", grad_radial),
    ("kXGlyphGradCircle", grad_circle),
    ("kXGlyphGradReturn", grad_return),
    ("kXGlyphGradRepeat", grad_repeat),
    ("kXGlyphGradInfinity", infinity),
    ("kXGlyphGradRemind", remind),
    ("kXGlyphViewZoomIn", lambda c: magnifier(c, "+")),
    ("kXGlyphViewZoomOut", lambda c: magnifier(c, "-")),
    ("kXGlyphGrid", grid),
    ("kXGlyphColorAreaAndSlider", area_slider),
    ("kXGlyphColorCircleAndArea", circle_area),
    ("kXGlyphColorCircleAndSlider", circle_slider),
    ("kXGlyphColorSliders", sliders),
    ("kXGlyphBrushFlat", flat),
    ("kXGlyphBrushAdd", add),
    ("kXGlyphToneOffsetX", lambda c: offset(c, True)),
    ("kXGlyphToneOffsetY", lambda c: offset(c, False)),
    ("kXGlyphToneInvert", invert),
    ("kXGlyphLayerProtectAlpha", protect_alpha),
    ("kXGlyphLayerExtend", extend),
    ("kXGlyphLayerLayerset", layerset),
    ("kXGlyphEventLock", lambda c: lock(c)),
    ("kXGlyphEventPlay", play),
    ("kXGlyphEventPause", pause),
    ("kXGlyphEventStep", step),
    ("kXGlyphEventStop", stop),
    ("kXGlyphEventLogMenu", log_menu),
    ("kXGlyphTransformDatum", datum),
    ("kXGlyphTransformScale", scale),
    ("kXGlyphTransformScaleFix", scale_fix),
    ("kXGlyphTransformDistortion", distortion),
    ("kXGlyphRulerEdit", ruler),
    ("kXGlyphToolSelectBrush", select_brush),
    ("kXGlyphToolSelectEraser", select_eraser),
    ("kXGlyphViewFlipHorizontal", flip),
    ("kXGlyphLayerClipping", clipping),
    ("kXGlyphLayerMask", mask),
    ("kXGlyphToolPen", pen),
    ("kXGlyphLayerLock", layer_lock),
]
assert len(GLYPHS) == 105


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "src", "ui", "glyphs")
    os.makedirs(out, exist_ok=True)
    for name, draw in GLYPHS:
        c = Canvas()
        draw(c)
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(c.png())


if __name__ == "__main__":
    main()
