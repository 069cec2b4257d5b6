// Rectangles, frames, gradients, check boards and isosceles triangles of the surface. All work
// on the rectangle as clipped to the surface: a frame or ramp that extends past the surface is
// drawn as if the visible part were the whole.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "ui/memoryGraphic.h"

namespace vg::ui {
namespace {

// The frame's four bands, laid out as a pinwheel so that a one-pixel frame touches every
// outline pixel once.
struct Band {
  // A band whose x1 is below x0, or y1 below y0, is empty: the loops of drawBands then never enter
  // it.
  Integer x0, y0, x1, y1;  // inclusive
};

// LerpColor32(left, right, t[j]) into p[j] for every j < n, a channel at a time: a channel the
// same at both ends is that byte throughout (its difference times any finite t is 0).
void lerpRow(PColor32 p, TColor32 left, TColor32 right, const Single* t, Integer n) {
  // The end colours are listed b, g, r, a because bytes + k addresses the k-th byte of a pixel in
  // memory; the two arrays must follow the field order of TColor32.
  Byte* bytes = reinterpret_cast<Byte*>(p);
  const Byte l[4] = {left.b, left.g, left.r, left.a};
  const Byte r[4] = {right.b, right.g, right.r, right.a};
  for (Integer k = 0; k < 4; ++k) {
    Byte* q = bytes + k;
    if (l[k] == r[k]) {
      for (Integer j = 0; j < n; ++j) q[4 * j] = l[k];
      continue;
    }
    const Integer base = l[k];
    const Single diff = Single(Integer(r[k]) - base);
    // The product is cut toward zero before it is added, so rising and falling channels both stop
    // short of the far end: from 200 to 100 at t = 0.333 the step is -33.3, cut to -33, giving
    // 167. With t from 0 to 1 the sum stays between the two end bytes, so the cast to Byte cannot
    // wrap.
    for (Integer j = 0; j < n; ++j) q[4 * j] = Byte(base + Integer(diff * t[j]));
  }
}

}  // namespace

bool TMemoryGraphic::FillRectangle(const TRect& r, TColor32 c0, TColor32 c1,
                                   TAppearanceDirection dir, TBlendProc blendRGB,
                                   TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, r)) return false;
  // Swapping the ends here leaves just two cases below: a ramp down the rows, or one across the
  // columns.
  const TColor32 from = reversed(dir) ? c1 : c0;
  const TColor32 to = reversed(dir) ? c0 : c1;
  // A copy of colour and alpha stores the colours themselves.
  const bool store = IsCopyBlend(blendRGB, blendA) && !PlainColorFills();
  if (!alongColumns(dir)) {
    // The first line gets exactly `from`, and the ramp is spread over dh - 1 steps: five rows take
    // t = 0, 0.25, 0.5, 0.75 and 1. A single row would divide by zero, hence the stand-alone 1; as
    // i is then only 0, that row is `from`.
    const Single s = dh < 2 ? 1.0f : 1.0f / Single(dh - 1);
    for (Integer i = 0; i < dh; ++i) {
      const TColor32 c = LerpColor32(from, to, Single(i) * s);
      PColor32 p = Seek(dx, dy + i);
      if (store) {
        std::fill_n(p, dw, c);
        continue;
      }
      for (Integer x = 0; x < dw; ++x) put(p + x, c, 1.0f, blendRGB, blendA);
    }
    return true;
  }
  // All rows are alike in this direction, so the ramp is worked out once and reused. The buffer is
  // obtained before any pixel is written, so running out of memory returns false with the surface
  // unchanged.
  std::unique_ptr<TColor32[]> row(new (std::nothrow) TColor32[std::size_t(dw)]);
  if (!row) return false;
  const Single s = dw < 2 ? 1.0f : 1.0f / Single(dw - 1);
  for (Integer j = 0; j < dw; ++j) row[std::size_t(j)] = LerpColor32(from, to, Single(j) * s);
  for (Integer i = 0; i < dh; ++i) {
    PColor32 p = Seek(dx, dy + i);
    if (store) {
      std::copy_n(row.get(), dw, p);
      continue;
    }
    for (Integer x = 0; x < dw; ++x) put(p + x, row[std::size_t(x)], 1.0f, blendRGB, blendA);
  }
  return true;
}

// The corners run clockwise from the top left: c0 top left, c1 top right, c2 bottom right, c3
// bottom left. Each row first finds its two end colours down the left and right sides, then runs
// between them.
bool TMemoryGraphic::FillRectangle(const TRect& r, TColor32 c0, TColor32 c1, TColor32 c2,
                                   TColor32 c3, TBlendProc blendRGB, TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, r)) return false;
  // A single column or row gets factor 0, which avoids the division by zero and leaves the colours
  // of the left or top side.
  const Single sx = dw > 1 ? 1.0f / Single(dw - 1) : 0.0f;
  const Single sy = dh > 1 ? 1.0f / Single(dh - 1) : 0.0f;
  if (IsCopyBlend(blendRGB, blendA) && !PlainColorFills()) {
    std::unique_ptr<Single[]> t(new (std::nothrow) Single[std::size_t(dw)]);
    if (!t) return false;
    // The column weights do not depend on the row, so one table serves every lerpRow call. They
    // must be the same products the blending path below hands to LerpColor32, or the two paths
    // would drift apart.
    for (Integer j = 0; j < dw; ++j) t[std::size_t(j)] = Single(j) * sx;
    for (Integer i = 0; i < dh; ++i) {
      const TColor32 left = LerpColor32(c0, c3, Single(i) * sy);
      const TColor32 right = LerpColor32(c1, c2, Single(i) * sy);
      lerpRow(Seek(dx, dy + i), left, right, t.get(), dw);
    }
    return true;
  }
  for (Integer i = 0; i < dh; ++i) {
    const TColor32 left = LerpColor32(c0, c3, Single(i) * sy);
    const TColor32 right = LerpColor32(c1, c2, Single(i) * sy);
    PColor32 p = Seek(dx, dy + i);
    for (Integer j = 0; j < dw; ++j) {
      put(p + j, LerpColor32(left, right, Single(j) * sx), 1.0f, blendRGB, blendA);
    }
  }
  return true;
}

bool TMemoryGraphic::FillCheckBoard(const TRect& r, sSize cell, TColor32 col1, TColor32 col2,
                                    TBlendProc blendRGB, TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  // Both cell sides are divisors in the remainders below, so zero has to be turned away first.
  if (cell.x < 1 || cell.y < 1) return false;
  if (!CalcDrawRect(dx, dy, dw, dh, r)) return false;
  if (IsCopyBlend(blendRGB, blendA)) {
    // The first row of each phase is written, the others copied from it.
    for (Integer i = 0; i < dh; ++i) {
      // A full period is two cells. With cell.y = 4, rows 0 to 3 are in the first phase, 4 to 7 in
      // the second, and row 8 starts the first again.
      const bool rowFirst = i % (2 * cell.y) < cell.y;
      PColor32 p = Seek(dx, dy + i);
      // The model row is 0 or cell.y, whichever opens the phase of row i. It is never below row i,
      // so it has been written by the time it is copied: with cell.y = 4, row 6 copies row 4 and
      // row 9 copies row 0.
      const Integer model = rowFirst ? 0 : cell.y;
      if (i != model) {
        std::memcpy(p, Seek(dx, dy + model), std::size_t(dw) * sizeof(TColor32));
        continue;
      }
      for (Integer j = 0; j < dw; ++j) {
        const bool colFirst = j % (2 * cell.x) < cell.x;
        // Equal phases give col1, so the top left cell is col1 and the cells touching it along an
        // edge are col2.
        p[j] = rowFirst == colFirst ? col1 : col2;
      }
    }
    return true;
  }
  for (Integer i = 0; i < dh; ++i) {
    const bool rowFirst = i % (2 * cell.y) < cell.y;
    PColor32 p = Seek(dx, dy + i);
    for (Integer j = 0; j < dw; ++j) {
      const bool colFirst = j % (2 * cell.x) < cell.x;
      put(p + j, rowFirst == colFirst ? col1 : col2, 1.0f, blendRGB, blendA);
    }
  }
  return true;
}

// Shared by the DrawRectangle overloads, which have to check e against the clipped size first. On
// a 5 by 4 rectangle with e = 1 the bands hold 4, 4, 3 and 3 pixels, the 14 of the outline, each
// corner belonging to one band. With a wider edge the bands overlap near the corners, and the
// order of the table decides: left and right are drawn after top and bottom.
bool TMemoryGraphic::drawBands(const TRect& r, Integer e, TColor32 cLeft, TColor32 cTop,
                               TColor32 cRight, TColor32 cBottom, TBlendProc blendRGB,
                               TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, r)) return false;
  const Band bands[4] = {
      {dx, dy, dx + dw - 2, dy + e - 1},                // top
      {dx + 1, dy + dh - e, dx + dw - 1, dy + dh - 1},  // bottom
      {dx, dy + 1, dx + e - 1, dy + dh - 1},            // left
      {dx + dw - e, dy, dx + dw - 1, dy + dh - 2},      // right
  };
  const TColor32 colors[4] = {cTop, cBottom, cLeft, cRight};
  for (int b = 0; b < 4; ++b) {
    const Band& band = bands[b];
    for (Integer y = std::max(band.y0, dy); y <= std::min(band.y1, dy + dh - 1); ++y) {
      for (Integer x = std::max(band.x0, dx); x <= std::min(band.x1, dx + dw - 1); ++x) {
        put(Seek(x, y), colors[b], 1.0f, blendRGB, blendA);
      }
    }
  }
  return true;
}

bool TMemoryGraphic::DrawRectangle(const TRect& r, Integer edgeWidth, TColor32 color,
                                   TBlendProc blendRGB, TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (edgeWidth < 1 || !CalcDrawRect(dx, dy, dw, dh, r)) return false;
  // One colour allows opposite bands to overlap, so a side as short as edgeWidth is accepted; the
  // four-colour overload asks for twice that.
  if (dw < edgeWidth || dh < edgeWidth) return false;
  return drawBands(r, edgeWidth, color, color, color, color, blendRGB, blendA);
}

bool TMemoryGraphic::DrawRectangle(const TRect& r, Integer edgeWidth, TColor32 cTopLeft,
                                   TColor32 cBottomRight, TBlendProc blendRGB, TBlendProc blendA) {
  return DrawRectangle(r, edgeWidth, cTopLeft, cTopLeft, cBottomRight, cBottomRight, blendRGB,
                       blendA);
}

bool TMemoryGraphic::DrawRectangle(const TRect& r, Integer edgeWidth, TColor32 cLeft, TColor32 cTop,
                                   TColor32 cRight, TColor32 cBottom, TBlendProc blendRGB,
                                   TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (edgeWidth < 1 || !CalcDrawRect(dx, dy, dw, dh, r)) return false;
  // Opposite bands may differ in colour here, so both must fit side by side: an edge of 3 needs at
  // least 6 pixels each way.
  if (dw < 2 * edgeWidth || dh < 2 * edgeWidth) return false;
  return drawBands(r, edgeWidth, cLeft, cTop, cRight, cBottom, blendRGB, blendA);
}

// The four bands stop two pixels short of each corner, and three pixels per corner are then
// blended at half weight to soften the turn. From 3 by 3 pixels up, the corner pixel itself is
// left as it was.
bool TMemoryGraphic::DrawRoundRectangle(const TRect& r, Integer edgeWidth, TColor32 color,
                                        TBlendProc blendRGB, TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, r)) return false;
  // edgeWidth is not compared with the size in this method, so a wide edge can start a band before
  // dx or dy; the clamps keep Seek within the clipped rectangle.
  auto fill = [&](Integer x0, Integer y0, Integer x1, Integer y1) {  // inclusive, clipped
    for (Integer y = std::max(y0, dy); y <= std::min(y1, dy + dh - 1); ++y) {
      for (Integer x = std::max(x0, dx); x <= std::min(x1, dx + dw - 1); ++x) {
        put(Seek(x, y), color, 1.0f, blendRGB, blendA);
      }
    }
  };
  const Integer e = edgeWidth;
  fill(dx + 2, dy, dx + dw - 3, dy + e - 1);
  fill(dx + 2, dy + dh - e, dx + dw - 3, dy + dh - 1);
  fill(dx, dy + 2, dx + e - 1, dy + dh - 3);
  fill(dx + dw - e, dy + 2, dx + dw - 1, dy + dh - 3);
  const TPoint corners[12] = {
      {dx, dy + 1},
      {dx + 1, dy},
      {dx + 1, dy + 1},
      {dx, dy + dh - 2},
      {dx + 1, dy + dh - 1},
      {dx + 1, dy + dh - 2},
      {dx + dw - 2, dy},
      {dx + dw - 1, dy + 1},
      {dx + dw - 2, dy + 1},
      {dx + dw - 1, dy + dh - 2},
      {dx + dw - 2, dy + dh - 1},
      {dx + dw - 2, dy + dh - 2},
  };
  for (const TPoint& c : corners) {
    // On a rectangle one pixel wide or high, dx + 1 or dx + dw - 2 and their vertical counterparts
    // fall outside it.
    if (c.x < dx || c.x >= dx + dw || c.y < dy || c.y >= dy + dh) continue;
    PColor32 p = Seek(c.x, c.y);
    // Colour takes half weight but alpha full weight, so the channels are blended one by one
    // instead of through put, which is given one weight for the pixel.
    p->r = blendRGB(p->r, color.r, 0.5f);
    p->g = blendRGB(p->g, color.g, 0.5f);
    p->b = blendRGB(p->b, color.b, 0.5f);
    p->a = blendA(p->a, color.a, 1.0f);
  }
  return true;
}

namespace {

// The triangle in its own axes: "along" runs from the base (0) to the apex over L pixels,
// "across" over S pixels, measured from the nearer side. The slanted edge is
// across = along * (S / 2) / L between pixel edges; the coverage k = 0.5 + d / 2 comes from the
// signed distance d of a pixel centre to it, measured across or along.
struct Triangle {
  Integer dx, dy, dw, dh;
  TAppearanceDirection dir;
  bool horizontal;
  Integer L, S;
  // Whether d is measured across (true) or along (false).
  bool acrossMeasure;

  Triangle(Integer x, Integer y, Integer w, Integer h, TAppearanceDirection d)
      : dx(x), dy(y), dw(w), dh(h), dir(d), horizontal(alongColumns(d)) {
    L = horizontal ? dw : dh;
    S = horizontal ? dh : dw;
    // Flatter than 45 degrees: measured vertically.
    acrossMeasure = horizontal ? (dh / 2 < dw) : !(dh < dw / 2);
  }
  // The pixel of along index j and across position c (0..S-1).
  TPoint pixel(Integer j, Integer c) const {
    // Index 0 is the base; a reversed direction mirrors the axis, which puts the base on the last
    // column or row.
    const Integer a = reversed(dir) ? L - 1 - j : j;
    return horizontal ? TPoint{dx + a, dy + c} : TPoint{dx + c, dy + a};
  }
  // i counts from the nearer side, so one formula serves both slanted edges. With L = S = 10
  // measured across, j = 3 and i = 1 give d = 1.5 - 3.5 * 5 / 10 = -0.25 and a coverage of 0.375.
  // The result is not limited to 0..1: callers stop at 0 or less and cap it at 1.
  Single coverage(Integer j, Integer i) const {
    const Single ap = Single(j) + 0.5f;
    const Single cp = Single(i) + 0.5f;
    const Single half = Single(S) / 2.0f;
    const Single d = acrossMeasure ? cp - ap * half / Single(L) : cp * Single(L) / half - ap;
    return 0.5f + d / 2.0f;
  }
};

}  // namespace

bool TMemoryGraphic::FillIsoscelesTriangle(const TRect& r, TColor32 color,
                                           TAppearanceDirection direction, TBlendProc blendRGB,
                                           TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, r)) return false;
  const Triangle t(dx, dy, dw, dh, direction);
  for (Integer c = 0; c < t.S; ++c) {
    // Folds both halves onto one: S = 5 gives i = 0, 1, 2, 1, 0.
    const Integer i = std::min(c, t.S - 1 - c);
    for (Integer j = 0; j < t.L; ++j) {
      const Single k = t.coverage(j, i);
      if (k <= 0) break;  // the edge only recedes toward the apex
      const TPoint p = t.pixel(j, c);
      put(Seek(p.x, p.y), color, std::min(k, 1.0f), blendRGB, blendA);
    }
  }
  return true;
}

// c0 and c2 sit at the two ends of the base and c1 at the apex. Coverage works as in the
// one-colour overload; the colour of a pixel is found by running between two points of the outline
// or axis on its own row.
bool TMemoryGraphic::FillIsoscelesTriangle(const TRect& r, TColor32 c0, TColor32 c1, TColor32 c2,
                                           TAppearanceDirection direction, TBlendProc blendRGB,
                                           TBlendProc blendA) {
  Integer dx = 0, dy = 0, dw = 0, dh = 0;
  if (!CalcDrawRect(dx, dy, dw, dh, r)) return false;
  // dw - 1 and dh - 1 are divisors below.
  if (dw <= 1 || dh <= 1) return false;
  const Triangle t(dx, dy, dw, dh, direction);
  const TColor32 mid = LerpColor32(c0, c2, 0.5f);
  for (Integer c = 0; c < t.S; ++c) {
    const Integer i = std::min(c, t.S - 1 - c);
    // Only an odd S has a line on the axis itself; with an even S the two central lines belong to
    // the sides.
    const bool middle = (t.S % 2 == 1) && c == t.S / 2;
    const bool firstSide = c < t.S - 1 - c;  // top rows, or the left half
    for (Integer j = 0; j < t.L; ++j) {
      const Single k = t.coverage(j, i);
      if (k <= 0) break;
      TColor32 col;
      if (t.horizontal) {
        if (middle) {
          const Single tt = Single(j) / Single(dw - 1);
          col = tt >= 1 ? c1 : tt <= 0 ? mid : LerpColor32(mid, c1, tt);
        } else {
          // v runs from 0 at the outer row to 1 at the axis, so the base, which spans both halves,
          // takes v / 2. With dh = 9, row i = 2 has v = 0.5: its base colour is a quarter of the
          // way from c0 to c2, its edge colour halfway from c0 to c1.
          const Single v = Single(i) * 2.0f / Single(dh - 1);
          const TColor32 base = firstSide ? LerpColor32(c0, c2, v / 2) : LerpColor32(c2, c0, v / 2);
          const TColor32 edge = firstSide ? LerpColor32(c0, c1, v) : LerpColor32(c2, c1, v);
          // tt is j over the length of this row up to the slanted edge. With dw = dh = 9 and i =
          // 2, u = 4.5 / 16, so j = 2 gives 0.5625 and j = 4 passes 1 and takes the edge colour.
          // Row 0 has no length to divide by and keeps the base colour.
          const Single u = i >= 1 ? (Single(dh) / 2.0f) / (Single(i) * Single(dw - 1)) : 0.0f;
          const Single tt = Single(j) * u;
          col = tt >= 1 ? edge : tt <= 0 ? base : LerpColor32(base, edge, tt);
        }
      } else {
        const Integer row = dh - 1 - j;  // 0 at the apex
        const Single u = Single(row) / Single(dh - 1);
        const TColor32 axis = LerpColor32(c1, mid, u);
        if (middle) {
          col = axis;
        } else {
          const TColor32 edge = firstSide ? LerpColor32(c1, c0, u) : LerpColor32(c1, c2, u);
          const Single half = Single(dw) / 2.0f;
          // The distance from the axis over the half width at this row. With dw = dh = 8 and row =
          // 4, i = 3 gives 0.5 and i = 2 gives 1, the edge colour. The apex row would divide by
          // zero and takes the axis colour, which is c1 there.
          const Single tt =
              row == 0 ? 0.0f : (half - Single(i)) * Single(dh) / (Single(row) * half);
          // Partly covered pixels can lie beyond the exact edge; the tests keep weights outside
          // 0..1 from reaching LerpColor32.
          col = tt >= 1 ? edge : tt <= 0 ? axis : LerpColor32(axis, edge, tt);
        }
      }
      const TPoint p = t.pixel(j, c);
      put(Seek(p.x, p.y), col, std::min(k, 1.0f), blendRGB, blendA);
    }
  }
  return true;
}

}  // namespace vg::ui
