// TMTC circles (the circle of a box, the sub-sampled round dab in its three outlets), check
// boards and the flattening of translucent pixels over a check board or a colour.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/penPixel.h"
#include "core/TrueCnvs.h"
#include "core/channelDraw.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"

namespace vg {

namespace {

// Shared by all images and read by exDrawCircle, which calls it without a null test; the setter
// below keeps it non-null.
fptrCirclePixel gCirclePixel = penCirclePixel;

inline Integer truncS(Single v) { return truncToInt(static_cast<double>(v)); }

// Visits every pixel of the round dab with its weight: visit(x, y, weight). Dab arithmetic is in
// quarter pixels; pixel (x, y) covers 4x..4x+4 and 4y..4y+4. With clip set, only pixels inside
// 0..clipW-1 x 0..clipH-1 are visited, so a dab far larger than the image costs no more than
// the image.
struct SDabClip {
  // While this is false, w and h are not read and the whole dab is walked.
  bool on = false;
  Integer w = 0, h = 0;
};

template <class Visit>
void forEachDabPixel(Single mx, Single my, Single R, Single alpha, bool antialias, bool doSmooth,
                     SDabClip clip, Visit&& visit) {
  // A centre or radius this far out reaches past any image and would overflow the squared
  // distances below (a damaged recording can carry one); NaN draws nothing too.
  constexpr Single kFar = 67108864.0f;  // 2^26 pixels
  // Comparisons with NaN are false, so the negated form catches it; a test rewritten as fabs(mx)
  // >= kFar would let NaN through.
  if (!(std::fabs(mx) < kFar && std::fabs(my) < kFar && R < kFar)) return;
  const bool smooth = doSmooth && !(R < 3.0f);
  std::int64_t x0 = truncS(mx - R), x1 = truncS(mx + R);
  std::int64_t y0 = truncS(my - R), y1 = truncS(my + R);
  if (clip.on) {
    // The last column and row are inclusive. A dab wholly off the image ends with x0 > x1 or y0 >
    // y1, and the loops do not run.
    x0 = std::max<std::int64_t>(x0, 0);
    y0 = std::max<std::int64_t>(y0, 0);
    x1 = std::min<std::int64_t>(x1, std::int64_t(clip.w) - 1);
    y1 = std::min<std::int64_t>(y1, std::int64_t(clip.h) - 1);
  }
  // In quarter pixels a radius of 2.5 becomes R4 = 10 and R2 = 100, so all distance tests below
  // are whole-number comparisons of squares.
  const std::int64_t R4 = truncS(R * 4.0f);
  const std::int64_t MX = truncS(mx * 4.0f), MY = truncS(my * 4.0f);
  const std::int64_t R2 = R4 * R4;
  const std::int64_t A = truncS(alpha * 255.0f);
  auto sq = [](std::int64_t a, std::int64_t b) { return a * a + b * b; };

  for (std::int64_t y = y0; y <= y1; ++y) {
    const std::int64_t dy = 4 * y - MY;
    for (std::int64_t x = x0; x <= x1; ++x) {
      const std::int64_t dx = 4 * x - MX;
      // Counts the pixel corners on or beyond the circle. For a centre of 0, 0 and R = 1 (R2 =
      // 16), pixel (0, 0) has corner distances 0, 16, 16 and 32, so three count as outside and the
      // pixel is a rim pixel.
      const int outside = (sq(dx, dy) >= R2) + (sq(dx + 4, dy) >= R2) + (sq(dx, dy + 4) >= R2) +
                          (sq(dx + 4, dy + 4) >= R2);
      if (outside == 4) continue;
      // smooth implies R >= 3, so R2 > 0.
      const std::int64_t o =
          smooth ? std::max<std::int64_t>(0, 255 - (sq(dx, dy) * 255) / R2) : 255;
      std::int64_t weight;
      if (outside == 0) {
        // Here o falls with the squared distance of the pixel's top left corner: 255 at the
        // centre, 192 at half the radius. The shift divides by 256, so A = 255 with o = 255 gives
        // 254, not 255.
        weight = smooth ? (A * o) >> 8 : A;
      } else if (antialias) {
        // Coverage is the number of 16 quarter-pixel points strictly inside. The rim pixel of the
        // example above has 15 of them, so A = 255 gives 255 * 15 / 16 = 239. The count can be 0
        // when only a far corner is inside; the pixel is then still visited, with weight 0.
        std::int64_t n = 0;
        for (int j = 0; j < 4; ++j)
          for (int k = 0; k < 4; ++k) n += sq(dx + k, dy + j) < R2;
        weight = smooth ? ((A * n * o) >> 8) / 16 : (A * n) / 16;
      } else {
        // Without antialias, one corner inside the circle is enough for the full weight.
        weight = A;
      }
      visit(Integer(x), Integer(y), static_cast<Cardinal>(weight));
    }
  }
}

}  // namespace

// Passing null restores penCirclePixel. The change applies to later exDrawCircle calls on every
// image.
void setCirclePixelCallback(fptrCirclePixel callback) {
  gCirclePixel = callback ? callback : penCirclePixel;
}
fptrCirclePixel getCirclePixelCallback() { return gCirclePixel; }

void TMTC::kx11_PixelPut(Integer x, Integer y, Cardinal color, Byte alpha) {
  // Points off the image are dropped silently, so callers may pass any coordinates.
  if (x < 0 || x >= m_dwWidth || y < 0 || y >= m_dwHeight) return;
  putPixelLegacy(seekPixel(x, y), color, alpha);
}

// ---------------------------------------------------------------------------------------
// Circle of a box

void TMTC::drawCircle(const sBox* box, Cardinal col, bool isFill) {
  // The squared radius is the product of the two half sizes, so a box that is not square still
  // gives a circle, not an ellipse: 16 x 4 gives 8 * 2 = 16, radius 4, of which only the box's
  // rows and columns are drawn.
  const std::int64_t rx = static_cast<Cardinal>(box->w) >> 1,
                     ry = static_cast<Cardinal>(box->h) >> 1;
  const std::int64_t cx = box->x + rx, cy = box->y + ry, R2 = rx * ry;
  // The last column is inclusive, one past the box's width: a box at 0 of width 10 has its centre
  // at 5 and reaches columns 0 to 10, equally far on both sides.
  const std::int64_t xFirst = box->x, xLast = std::int64_t(box->x) + box->w;
  const Integer W = m_dwWidth, H = m_dwHeight;
  auto inside = [&](std::int64_t x, std::int64_t y) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= R2;
  };
  // Does no bounds test; the branches below call it only for columns 0..W-1 in rows that passed
  // the test in doRow.
  auto write = [&](std::int64_t x, std::int64_t y) {
    seekPixel(Integer(x), Integer(y))->setWord(col);
  };

  // Per pass: the first and the right edge column of the previous handled row.
  std::int64_t prevFirst = -1, prevLast = -1;
  auto doRow = [&](std::int64_t y) {
    if (y < 0 || y >= H) return;  // skipped rows leave the pass state alone
    if (isFill) {
      for (std::int64_t x = std::max<std::int64_t>(xFirst, 0);
           x <= std::min<std::int64_t>(xLast, W - 1); ++x)
        if (inside(x, y)) write(x, y);
      return;
    }
    // The outline of a row is what it adds to the row before. In a 10 x 10 box at 0, 0, row 0
    // holds column 5 only; row 1 spans 2..8 and writes 2..4 and 6..8; row 2 spans 1..9 and writes
    // just 1 and 9.
    std::int64_t first = -1, edge = -1, last = -1;
    for (std::int64_t x = xFirst; x <= xLast; ++x) {
      if (!inside(x, y)) continue;
      if (x < 0) {
        if (first == -1) first = x;
      } else if (x >= W) {
        // Passing W on as the edge keeps the next row from finding a right arc inside the image.
        edge = W;
      } else if (x < prevFirst || first == -1) {
        write(x, y);
        if (first == -1) first = x;
        last = x;
      } else if (x == prevLast) {
        // The edge column of the previous row is written only if this row ends there too; if the
        // row goes on, the branch below draws the columns beyond it.
        if (!inside(x + 1, y)) write(x, y);
        edge = x;
        last = x;
      } else if (x > prevLast && prevFirst > 0) {
        write(x, y);
        edge = x;
        last = x;
      }
    }
    prevFirst = first;
    // The first row of a pass finds no right edge, so its last written column becomes the edge
    // from which the next row widens.
    if (edge == -1) {
      if (last != -1) write(last, y);
      edge = last;
    }
    prevLast = edge;
  };

  // Rows outside the image change nothing, so each pass walks only the image's rows.
  for (std::int64_t y = std::max<std::int64_t>(box->y, 0);
       y <= std::min<std::int64_t>(cy - 1, H - 1); ++y)
    doRow(y);
  // The second pass walks up from the bottom row to the centre row. Its rows widen as they go,
  // just as in the first pass, so the same row logic serves once the state is cleared.
  prevFirst = prevLast = -1;
  for (std::int64_t y = std::min<std::int64_t>(std::int64_t(box->y) + box->h, H - 1);
       y >= std::max<std::int64_t>(cy, 0); --y)
    doRow(y);
}

// ---------------------------------------------------------------------------------------
// Round dabs

void TMTC::kx11_DrawCircle(Single mx, Single my, Single R, Cardinal color, Single alpha,
                           bool antialias, bool doSmooth) {
  // An alpha of 0..1 gives weights of 0..255, which the cast to Byte keeps whole.
  forEachDabPixel(
      mx, my, R, alpha, antialias, doSmooth, SDabClip{true, m_dwWidth, m_dwHeight},
      [&](Integer x, Integer y, Cardinal w) { kx11_PixelPut(x, y, color, static_cast<Byte>(w)); });
}

void TMTC::drawCircle(Single mx, Single my, Single R, Cardinal color, Single alpha, bool antialias,
                      bool doSmooth) {
  forEachDabPixel(mx, my, R, alpha, antialias, doSmooth, SDabClip{true, m_dwWidth, m_dwHeight},
                  [&](Integer x, Integer y, Cardinal w) {
                    if (x >= 0 && x < m_dwWidth && y >= 0 && y < m_dwHeight)
                      callSetPixel4(seekPixel(x, y), x, y, color, w);
                  });
}

void TMTC::exDrawCircle(Single mx, Single my, Single R, Cardinal color, Single alpha,
                        bool antialias, bool doSmooth) {
  // The callback is read once, so replacing it from inside a call does not change the outlet
  // halfway through a dab.
  const fptrCirclePixel cb = gCirclePixel;
  // No clip is set: the callback also receives coordinates off the image, negative ones included,
  // and must test them itself. The cost grows with the area of the dab.
  forEachDabPixel(mx, my, R, alpha, antialias, doSmooth, SDabClip{},
                  [&](Integer x, Integer y, Cardinal w) { cb(this, x, y, color, w); });
}

// ---------------------------------------------------------------------------------------
// Check boards

bool TMTC::fillCheckBoard(psBox box, const sSize* sz, Cardinal c0, Cardinal c1) {
  if (!clipping(box)) return false;
  // A cell size of 0 would keep the loops below from ever advancing.
  if (sz->x < 1 || sz->y < 1) return true;  // no cells to lay
  const Integer xEnd = box->x + box->w, yEnd = box->y + box->h;
  Integer r = 0;
  for (Integer y = box->y; y < yEnd; y += sz->y, ++r) {
    // Cells at the far edges are cut to the box: 10 pixels with cells of 4 give 4, 4 and 2. Cells
    // are counted from the corner of the box, so that corner has colour c0.
    const Integer h = std::min(sz->y, yEnd - y);
    Integer c = 0;
    for (Integer x = box->x; x < xEnd; x += sz->x, ++c) {
      const Integer w = std::min(sz->x, xEnd - x);
      fillBox(x, y, w, h, ((r + c) & 1) ? c1 : c0);
    }
  }
  return true;
}

bool TMTC::fillCheckBoardEx(psBox box, const sSize* sz, Cardinal c0, Cardinal c1) {
  if (!clipping(box)) return false;
  if (sz->x < 1 || sz->y < 1) return true;
  const Integer xEnd = box->x + box->w, yEnd = box->y + box->h;
  for (Integer y = box->y; y < yEnd; ++y) {
    // Cells are counted from the image origin here, not from the box, so boxes filled separately
    // join into one board.
    const Integer iy = y / sz->y;
    Cardinal* row = reinterpret_cast<Cardinal*>(seekPixel(0, y));
    for (Integer x = box->x; x < xEnd;) {
      const Integer ix = x / sz->x;
      // The run ends at the next cell border: from x = 5 with cells of 4, ix is 1 and the run
      // covers 5, 6 and 7. The inner loop is what advances x.
      const Integer cellEnd = std::min(xEnd, (ix + 1) * sz->x);
      const Cardinal col = ((ix + iy) & 1) ? c1 : c0;
      for (; x < cellEnd; ++x) row[x] = col;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Flattening

bool TMTC::mixInvCheckBoard(psRect R, const TPoint* cp, const sSize* sz, Cardinal c0, Cardinal c1) {
  if (!clipping(R)) return false;
  if (sz->x < 1 || sz->y < 1) return true;
  // The board starts at cp. Cell index and offset within the cell are divided out once and then
  // counted along: 10 pixels past cp with cells of 4 gives cell 2, offset 2, so two pixels remain
  // before cell 3.
  Integer iy = (R->y0 - cp->y) / sz->y, ry = (R->y0 - cp->y) % sz->y;
  const Integer ix0 = (R->x0 - cp->x) / sz->x, rx0 = (R->x0 - cp->x) % sz->x;
  for (Integer y = R->y0; y < R->y1; ++y) {
    Integer ix = ix0, rx = rx0;
    psBGRA p = seekPixel(R->x0, y);
    for (Integer x = R->x0; x < R->x1; ++x, ++p) {
      const Cardinal a = p->a;
      if (a != 255) {
        // The pixel is laid over the board colour with its own alpha as the weight, built in k
        // because the pixel's old word is still needed as the source.
        sBGRA k = sBGRA::fromWord(((ix + iy) & 1) ? c1 : c0);
        putPixelStd(&k, p->word(), a);
        *p = k;
      }
      // The count must advance for opaque pixels as well, so it stands outside the alpha test.
      if (++rx == sz->x) {
        rx = 0;
        ++ix;
      }
    }
    if (++ry == sz->y) {
      ry = 0;
      ++iy;
    }
  }
  return true;
}

// Same flattening as mixInvCheckBoard with one colour everywhere; with no cells to count, opaque
// pixels can be skipped at once.
bool TMTC::mixInvFill(psRect R, Cardinal col) {
  if (!clipping(R)) return false;
  for (Integer y = R->y0; y < R->y1; ++y) {
    psBGRA p = seekPixel(R->x0, y);
    for (Integer x = R->x0; x < R->x1; ++x, ++p) {
      const Cardinal a = p->a;
      if (a == 255) continue;
      sBGRA k = sBGRA::fromWord(col);
      putPixelStd(&k, p->word(), a);
      *p = k;
    }
  }
  return true;
}

}  // namespace vg
