#include "core/dabCoverage.h"

#include <algorithm>
#include <cmath>

#include "core/penPixel.h"
#include "core/penTC.h"
#include "core/exUtils.h"
#include "core/gradationSource.h"
#include "core/pixelPut.h"
#include "core/vtc.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// Profile dabs

bool dabRect(const TMTC* img, Single mx, Single my, Single r, TRect& R, TPoint& off) {
  R = {floorToInt(Single(mx - r)), floorToInt(Single(my - r)), ceilToInt(Single(mx + r)),
       ceilToInt(Single(my + r))};
  const TPoint before{R.x0, R.y0};
  if (!intersectRect(R, TRect{0, 0, img->Width(), img->Height()})) return false;
  off = {R.x0 - before.x, R.y0 - before.y};
  return true;
}

namespace {

// The weight of pixel (x, y): the air-map entry for the distance of its centre from (mx, my),
// scaled by the density (dfix, 16.16). The precision of every step is part of the result.
inline Cardinal profileWeight(const Integer* airMap, Integer x, Integer y, Single mx, Single my,
                              Single r, fixp dfix) {
  const Single dx = static_cast<Single>(static_cast<double>(x) - mx + 0.5);
  const Single dy = static_cast<Single>(static_cast<double>(y) - my + 0.5);
  const Single sum = dx * dx + dy * dy;
  const Single d = static_cast<Single>(std::sqrt(static_cast<double>(sum)));
  fixp t = 0;
  if (r > d && airMap != nullptr) {
    const Single q = (d * 2047.0f) / r;  // below 2047 up to rounding; the table has 2048 entries
    t = airMap[std::min<Integer>(truncToInt(q), kAirMapSize - 1)];
  }
  return static_cast<Cardinal>(fixMul(t, dfix)) >> 16;
}

// colorAt(x, y, color) gives the colour handed over with pixel (x, y) of R.
template <class ColorAt>
void profileDab(TMTC* img, Single mx, Single my, Single r, Cardinal color, Single density,
                fptrSetPixelEx4 setter, const TRect& R, ColorAt colorAt) {
  const fixp dfix = floatToFix(density);
  const Integer* airMap = currentPenSurface().airMap;
  for (Integer y = R.y0; y < R.y1; ++y) {
    psBGRA p = img->seekPixel(R.x0, y);
    for (Integer x = R.x0; x < R.x1; ++x, ++p)
      setter(p, x, y, colorAt(x, y, color), profileWeight(airMap, x, y, mx, my, r, dfix));
  }
}

}  // namespace

void drawDabTMTC(TMTC* img, Single mx, Single my, Single r, Cardinal color, Single density) {
  TRect R;
  TPoint off;
  if (density <= 0 || !dabRect(img, mx, my, r, R, off)) return;
  profileDab(img, mx, my, r, color, density, callSetPixel4, R,
             [](Integer, Integer, Cardinal c) { return c; });
}

void drawDabTMTCEx(TMTC* img, Single mx, Single my, Single r, Cardinal color, Single density) {
  TRect R;
  TPoint off;
  if (density <= 0 || !dabRect(img, mx, my, r, R, off)) return;
  profileDab(img, mx, my, r, color, density, currentPenSurface().setPixel4, R,
             [](Integer, Integer, Cardinal c) { return c; });
}

void drawDabTMTCOffset(TMTC* img, Single mx, Single my, Single r, Cardinal color, const CPenTC* pen,
                       Single density) {
  TRect R;
  TPoint off;
  if (density <= 0 || pen == nullptr || !dabRect(img, mx, my, r, R, off)) return;
  sSize ofs;
  if (!pen->getOffset(ofs, r)) return;
  // Tip position of R's first pixel; the tip moves with R when clipping cut the dab.
  const Integer tx0 = ofs.x + off.x - R.x0, ty0 = ofs.y + off.y - R.y0;
  profileDab(img, mx, my, r, color, density, currentPenSurface().setPixel4, R,
             [pen, tx0, ty0](Integer x, Integer y, Cardinal c) {
               const Integer tx = tx0 + x, ty = ty0 + y;
               // A dab that reaches past the tip image takes the plain colour there.
               if (tx < 0 || ty < 0 || tx >= pen->Width() || ty >= pen->Height()) return c;
               const Cardinal t = pen->getColor(tx, ty);
               return (t >> 24) != 0 ? t : c;
             });
}

// ---------------------------------------------------------------------------------------
// Colour or gradient through a coverage channel

namespace {

// Final puts that also have a row form (the same bytes as the put pixel by pixel, with the
// weights in a byte row); nil for the others.
using fptrWeightsRow = void (*)(psBGRA dst, Cardinal col, const Byte* w, Integer n);
fptrWeightsRow weightsRowOf(fptrPixelPut4core put) {
  return put == blendPixelAlphaOver ? blendPixelAlphaOverWeights : nullptr;
}

// fillCoverageBox through the final put's row form; box and dpos already clipped.
void fillCoverageRows(TMTC* img, const TChannel* ch, const TPoint& dpos, const sBox& box,
                      Cardinal color, Cardinal op, fptrWeightsRow row) {
  constexpr Integer kRun = 256;
  Byte w[kRun];
  for (Integer i = 0; i < box.h; ++i) {
    const Byte* s = ch->at(box.x, box.y + i);
    psBGRA p = img->seekPixel(dpos.x, dpos.y + i);
    // mul255(v, 255) is v: at full opacity the coverage row is the weight row.
    if (op == 255) {
      row(p, color, s, box.w);
      continue;
    }
    for (Integer j = 0; j < box.w; j += kRun) {
      const Integer n = std::min(kRun, box.w - j);
      for (Integer k = 0; k < n; ++k) w[k] = static_cast<Byte>(mul255(s[j + k], op));
      row(p + j, color, w, n);
    }
  }
}

}  // namespace

bool fillCoverageBox(TMTC* img, const TChannel* ch, psPos dpos, psBox box, Cardinal color,
                     Integer opacity, bool raiseAlpha, bool finalPut) {
  if (!clipBltBox(img->size(), ch->size(), *dpos, *box)) return false;
  const Cardinal op = static_cast<Cardinal>(opacity);
  if (finalPut && !raiseAlpha && op <= 255) {
    if (const fptrWeightsRow row = weightsRowOf(currentPenSurface().finalPut4)) {
      fillCoverageRows(img, ch, *dpos, *box, color, op, row);
      return true;
    }
  }
  const fptrSetPixelEx4 setter = finalPut ? callSetPixel4 : currentPenSurface().setPixel4;
  for (Integer i = 0; i < box->h; ++i) {
    const Byte* s = ch->at(box->x, box->y + i);
    psBGRA p = img->seekPixel(dpos->x, dpos->y + i);
    for (Integer j = 0; j < box->w; ++j) {
      const Cardinal v = s[j];
      if (raiseAlpha) {
        if (v == 0) continue;
        if (p[j].a < v) p[j].a = static_cast<Byte>(v);
      }
      setter(p + j, box->x + j, box->y + i, color, mul255(v, op));
    }
  }
  return true;
}

bool flowBltAlphaGradation(TMTC* img, const TChannel* ch, const CGradationSource* grad,
                           fptrPixelPut4core fnPut, psPos dpos, psBox box, Integer opacity) {
  if (!clipBltBox(img->size(), ch->size(), *dpos, *box)) return false;
  const Cardinal op = static_cast<Cardinal>(opacity);
  for (Integer i = 0; i < box->h; ++i) {
    const Byte* s = ch->at(box->x, box->y + i);
    const Integer y = dpos->y + i;
    psBGRA d = img->seekPixel(dpos->x, y);
    for (Integer j = 0; j < box->w; ++j) {
      const Cardinal v = s[j];
      if (v == 0) continue;
      const Cardinal c = swapRB(grad->getColor(TPoint{dpos->x + j, y}));
      fnPut(d + j, c, mul255(mul255(v, op), c >> 24));
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Blur dabs

namespace {

// Distance in 16.16 of the centre of pixel (x, y) from (MX, MY). The squares are summed in 64
// bits: in 32 bits the sum wraps for pixels more than about 128 pixels away (radii above ~90),
// which would draw corners outside the dab or fail on the root of a negative number. Below
// that the result is the same as the 32-bit sum's.
inline Int64 blurDistance(Integer x, Integer y, fixp MX, fixp MY) {
  const Int64 ex = (Int64(x) << 16) - MX + 0x8000, ey = (Int64(y) << 16) - MY + 0x8000;
  const Int64 q = ((ex * ex) >> 16) + ((ey * ey) >> 16);
  return static_cast<Int64>(
      std::nearbyint(std::sqrt(static_cast<double>(q) * (1.0 / 65536.0)) * 65536.0));
}

// average(x, y, colour) fills the window average of src about (x, y); false skips the pixel.
template <class Average>
bool blurDab(TMTC* target, Single mx, Single my, Single r, Single opacity, Integer& win,
             Average average) {
  TRect R;
  TPoint off;
  if (!dabRect(target, mx, my, r, R, off)) return false;
  if (win < 1) win = 1;
  const fptrCirclePixel put = getCirclePixelCallback();
  if (put == nullptr) return true;  // nothing installed: nowhere to draw
  const fixp MX = floatToFix(mx), MY = floatToFix(my), RF = floatToFix(r);
  const Cardinal A = static_cast<Cardinal>(truncToInt(Single(opacity * 255.0f)));
  for (Integer y = R.y0; y < R.y1; ++y)
    for (Integer x = R.x0; x < R.x1; ++x) {
      const Int64 d = blurDistance(x, y, MX, MY);
      if (d >= RF) continue;  // also every pixel when RF <= 0
      Cardinal col;
      if (!average(x, y, col)) continue;
      // 64-bit product: d * 255 passes 32 bits for radii above 128 pixels.
      const Cardinal fall = 255u - static_cast<Cardinal>((d * 255) / RF);
      put(target, x, y, col, mul255(fall, A));
    }
  return true;
}

}  // namespace

bool drawDabBlockImage(TMTC* target, const CBlockVMTC* src, Single mx, Single my, Single r,
                       Single opacity, Integer win) {
  return blurDab(target, mx, my, r, opacity, win, [&](Integer x, Integer y, Cardinal& col) {
    Cardinal sb = 0, sg = 0, sr = 0, sa = 0, n = 0;
    for (Integer j = -win; j <= win; ++j)
      for (Integer i = -win; i <= win; ++i) {
        const sBGRA p = sBGRA::fromWord(src->PixelGet(x + i, y + j));
        if (p.a != 0) {
          sr += mul255(p.r, p.a);
          sg += mul255(p.g, p.a);
          sb += mul255(p.b, p.a);
        }
        sa += p.a;
        ++n;
      }
    if (sa == 0) return false;
    col = ((sa / n) << 24) | ((sr * 255 / sa) << 16) | ((sg * 255 / sa) << 8) | (sb * 255 / sa);
    return true;
  });
}

bool drawDabBlockImage2(TMTC* target, const CBlockVMTC* src, Single mx, Single my, Single r,
                        Single opacity, Integer win) {
  return blurDab(target, mx, my, r, opacity, win, [&](Integer x, Integer y, Cardinal& col) {
    Cardinal sb = 0, sg = 0, sr = 0, n = 0, a = 0;
    for (Integer j = -win; j <= win; ++j)
      for (Integer i = -win; i <= win; ++i) {
        const sBGRA p = sBGRA::fromWord(src->PixelGet(x + i, y + j));
        sr += p.r;
        sg += p.g;
        sb += p.b;
        a = p.a;  // the last read: the window's bottom-right pixel
        ++n;
      }
    col = (a << 24) | ((sr / n) << 16) | ((sg / n) << 8) | (sb / n);
    return true;
  });
}

// ---------------------------------------------------------------------------------------
// Span dabs

namespace {

inline Byte spanWeight(Single w) { return static_cast<Byte>(truncToInt(w)); }

// One span along a row (kRows) or a column. `along` runs the span's length, `across` picks its
// row (column).
template <bool kRows>
void spanDab(TChannel* ch, Single cx, Single cy, Single hw, Byte value, Single density,
             fptrSetPixelEx1 setter) {
  if (density == 0) return;
  const Single along = kRows ? cx : cy, across = kRows ? cy : cx;
  const Integer alongEnd = (kRows ? ch->Width() : ch->Height()) - 1;
  const Integer acrossEnd = (kRows ? ch->Height() : ch->Width()) - 1;
  const Integer line = floorToInt(across);
  if (line < 0 || line > acrossEnd) return;

  const Single L = along - hw, Rt = along + hw;
  Integer x0 = floorToInt(L);
  const Integer xEnd = ceilToInt(Rt);
  Integer n = xEnd - x0;
  Single fracL, fracR;
  if (n <= 1) {
    n = 1;
    fracL = fracR = Rt - L;
  } else {
    fracL = static_cast<Single>(x0 + 1) - L;
    fracR = 1.0f - (static_cast<Single>(xEnd) - Rt);
  }
  const Byte wFull = spanWeight(density * 255.0f);
  Byte wL = spanWeight(fracL * density * 255.0f);
  const Byte wR = spanWeight(fracR * density * 255.0f);
  if (x0 < 0) {
    n += x0;
    x0 = 0;
    wL = wFull;
  }
  if (x0 > alongEnd) return;

  auto put = [&](Byte w) {
    if constexpr (kRows)
      setter(ch->at(x0, line), x0, line, value, w);
    else
      setter(ch->at(line, x0), line, x0, value, w);
    ++x0;
    --n;
  };
  if (n > 1) put(wL);
  while (x0 <= alongEnd && n > 1) put(wFull);
  if (x0 <= alongEnd && n >= 1) put(wR);
}

using fptrSpan = void (*)(TChannel*, Single, Single, Single, Byte, Single);

// A round dab of spans: one per row (kRows) or column, the first and last weighted by the
// fraction of them that the dab's extent covers.
template <bool kRows>
void spanDisc(TChannel* ch, Single cx, Single cy, Single r, Byte value, Single density,
              fptrSpan span) {
  if (density <= 0) return;
  if (r < 0.5f) {
    span(ch, cx, cy, r, value, density * 0.5f);
    return;
  }
  const Single across = kRows ? cy : cx;
  const Single top = across - r, bottom = across + r;
  const Integer y0 = floorToInt(top), y1 = ceilToInt(bottom) - 1;
  const Single fracTop = static_cast<Single>(y0 + 1) - top;
  const Single fracBottom = bottom - static_cast<Single>(y1);
  const Single r2 = r * r;
  // Rows outside the channel draw nothing; skipping them changes no result.
  const Integer first = std::max(y0, 0);
  const Integer last = std::min(y1, (kRows ? ch->Height() : ch->Width()) - 1);
  for (Integer row = first; row <= last; ++row) {
    const Single t = static_cast<Single>(row) - across;  // the row's top (left) edge
    const Single q = r2 - t * t;
    if (!(q > 0)) continue;
    const Single dens = row == y0 ? density * fracTop : row == y1 ? density * fracBottom : density;
    const Single hw = static_cast<Single>(std::sqrt(static_cast<double>(q)));
    if constexpr (kRows)
      span(ch, cx, static_cast<Single>(row), hw, value, dens);
    else
      span(ch, static_cast<Single>(row), cy, hw, value, dens);
  }
}

}  // namespace

void dabSpanRow(TChannel* ch, Single cx, Single cy, Single hw, Byte value, Single density) {
  spanDab<true>(ch, cx, cy, hw, value, density, callSetPixel1);
}
void dabSpanCol(TChannel* ch, Single cx, Single cy, Single hw, Byte value, Single density) {
  spanDab<false>(ch, cx, cy, hw, value, density, callSetPixel1);
}
void fillDabSpanRow(TChannel* ch, Single cx, Single cy, Single hw, Byte value, Single density) {
  spanDab<true>(ch, cx, cy, hw, value, density, currentPenSurface().setPixel1);
}
void fillDabSpanCol(TChannel* ch, Single cx, Single cy, Single hw, Byte value, Single density) {
  spanDab<false>(ch, cx, cy, hw, value, density, currentPenSurface().setPixel1);
}

void drawDabChannelRows(TChannel* ch, Single cx, Single cy, Single r, Byte value, Single density) {
  spanDisc<true>(ch, cx, cy, r, value, density, dabSpanRow);
}
void drawDabChannelCols(TChannel* ch, Single cx, Single cy, Single r, Byte value, Single density) {
  spanDisc<false>(ch, cx, cy, r, value, density, dabSpanCol);
}
void fillDabChannelRows(TChannel* ch, Single cx, Single cy, Single r, Byte value, Single density) {
  spanDisc<true>(ch, cx, cy, r, value, density, fillDabSpanRow);
}
void fillDabChannelCols(TChannel* ch, Single cx, Single cy, Single r, Byte value, Single density) {
  spanDisc<false>(ch, cx, cy, r, value, density, fillDabSpanCol);
}

}  // namespace vg
