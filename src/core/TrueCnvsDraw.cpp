// TMTC lines and frames: the weighted integer line, the integer-error anti-aliased line, the
// 16.16 anti-aliased lines with float end points, segment clipping and one-pixel frames.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"

namespace vg {

namespace {

// Trunc of a Single kept to the low 32 bits, as a 64-bit truncation narrowed to 32 bits.
// Values beyond the 64-bit range (and NaN) give 0x80000000, the processor's answer.
inline Cardinal truncLow32(double v) {
  if (!(v > -9.2e18 && v < 9.2e18)) return 0x80000000u;
  return static_cast<Cardinal>(static_cast<std::int64_t>(v));
}

inline Integer truncI(Single v) { return static_cast<Integer>(truncLow32(v)); }

// The walker of the integer-error anti-aliased line along its major axis.
// `major` grows by one per step; `minor` moves by s whenever err reaches n.
struct AAWalker {
  std::int64_t major, minor;
  std::int64_t err = 0;
  std::int64_t m, n;  // minor and major extents, 0 <= m <= n, n > 0
  int s;

  void step() {
    ++major;
    err += m;
    if (err >= n) {
      minor += s;
      err -= n;
    }
  }
  // k steps at once; err stays in 0..n-1, so each step moves minor at most once.
  void advance(std::int64_t k) {
    if (k <= 0) return;
    if (k < (std::int64_t(1) << 30) && m < (std::int64_t(1) << 32) &&
        err < (std::int64_t(1) << 32)) {
      // The same sums in 64 bits, where they fit.
      const std::int64_t total = err + k * m;
      major += k;
      minor += s * (total / n);
      err = total % n;
      return;
    }
    const __int128 total = static_cast<__int128>(err) + static_cast<__int128>(k) * m;
    major += k;
    minor += s * static_cast<std::int64_t>(total / n);
    err = static_cast<std::int64_t>(total % n);
  }
  // The fewest steps after which minor has moved q times (q >= 0): the same as stepping while
  // fewer than q moves have happened.
  void advanceMoves(std::int64_t q) {
    if (q <= 0 || m == 0) return;
    const __int128 need = static_cast<__int128>(q) * n - err;
    advance(static_cast<std::int64_t>((need + m - 1) / m));
  }
};

// floor(a / b) for b > 0.
inline __int128 floorDiv(__int128 a, __int128 b) { return a / b - (a % b != 0 && a < 0); }

// Narrows the steps [first, last] of a line walking v0 + d * i / n (truncated, 0 <= i <= n) to
// those that may fall in 0 .. size - 1. The truncated value lies within 1 of the exact one, so
// every step outside (-1, size + 1) by the exact value is outside the image; one step more
// either way covers the rounding of the bounds.
inline void narrowToSpan(std::int64_t v0, std::int64_t d, std::int64_t n, std::int64_t size,
                         std::int64_t& first, std::int64_t& last) {
  if (d == 0) {
    if (v0 < 0 || v0 >= size) last = first - 1;
    return;
  }
  // Exact value v0 + d * i / n in (-1, size + 1): i between (-1 - v0) * n / d and
  // (size + 1 - v0) * n / d, in either order by d's sign.
  __int128 lo = static_cast<__int128>(-1 - v0) * n, hi = static_cast<__int128>(size + 1 - v0) * n;
  __int128 a = d > 0 ? lo : -hi, b = d > 0 ? hi : -lo;
  const __int128 ad = d > 0 ? d : -static_cast<__int128>(d);
  const __int128 from = floorDiv(a, ad) - 1, to = floorDiv(b, ad) + 1;
  if (from > first) first = from > last ? last + 1 : static_cast<std::int64_t>(from);
  if (to < last) last = to < first ? first - 1 : static_cast<std::int64_t>(to);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Weighted integer line

void TMTC::drawLine(Integer X0, Integer Y0, Integer a0, Integer X1, Integer Y1, Integer a1,
                    Cardinal col, fptrPixelPut4core fnPut) {
  const std::int64_t dx = std::int64_t(X1) - X0, dy = std::int64_t(Y1) - Y0,
                     da = std::int64_t(a1) - a0;
  const std::int64_t n = std::llabs(dx) >= std::llabs(dy) ? std::llabs(dx) : std::llabs(dy);
  if (n == 0) {
    if (X0 >= 0 && X0 < m_dwWidth && Y0 >= 0 && Y0 < m_dwHeight)
      fnPut(seekPixel(X0, Y0), col, static_cast<Cardinal>(a0));
    return;
  }
  // Only the steps whose point can land on the image are taken: a line of billions of steps
  // that crosses the image (or passes beside it) costs what it draws.
  std::int64_t first = 0, last = n;
  narrowToSpan(X0, dx, n, m_dwWidth, first, last);
  narrowToSpan(Y0, dy, n, m_dwHeight, first, last);
  // d * i reaches (2^32 - 1)^2, past 64 bits beyond about 3.04e9 steps (or a weight
  // difference as large): such lines form the products in 128 bits, the same values 64 bits
  // give wherever they hold them.
  const std::int64_t dmax = std::max<std::int64_t>(n, std::llabs(da));
  const bool wide = static_cast<__int128>(dmax) * n > std::numeric_limits<std::int64_t>::max();
  auto at = [n, wide](std::int64_t v0, std::int64_t d, std::int64_t i) {
    if (wide) return static_cast<std::int64_t>(v0 + static_cast<__int128>(d) * i / n);
    return v0 + d * i / n;
  };
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t x = at(X0, dx, i), y = at(Y0, dy, i);
    if (x < 0 || x >= m_dwWidth || y < 0 || y >= m_dwHeight) continue;
    fnPut(seekPixel(Integer(x), Integer(y)), col, static_cast<Cardinal>(at(a0, da, i)));
  }
}

void TMTC::drawLine(const TPointF* sp, const TPointF* ep, Integer a0, Integer a1, Cardinal col,
                    fptrPixelPut4core fnPut, bool clipping) {
  TPointF s = *sp, e = *ep;
  if (clipping) {
    s = {std::trunc(s.x), std::trunc(s.y)};
    e = {std::trunc(e.x), std::trunc(e.y)};
    clippingLine(&s, &e);
  }
  drawLine(truncI(s.x), truncI(s.y), a0, truncI(e.x), truncI(e.y), a1, col, fnPut);
}

// ---------------------------------------------------------------------------------------
// Segment clipping

void TMTC::clippingLine(psFPos AStartPos, psFPos AEndPos) const {
  const Single w = static_cast<Single>(m_dwWidth), h = static_cast<Single>(m_dwHeight);
  auto outside = [&](const TPointF& p) { return p.x < 0 || p.x > w || p.y < 0 || p.y > h; };
  const TPointF start = *AStartPos;
  if (outside(start)) clippingLine(AStartPos, &start, AEndPos);
  if (outside(*AEndPos)) {
    const TPointF end = *AEndPos;
    clippingLine(AEndPos, &end, &start);
  }
}

void TMTC::clippingLine(psFPos ADstPos, const TPointF* AStartPos, const TPointF* AEndPos) const {
  enum Border { None, Left, Top, Right, Bottom };
  const TPointF S = *AStartPos, E = *AEndPos;
  const Integer wi = m_dwWidth, hi = m_dwHeight;
  const Single w = static_cast<Single>(wi), h = static_cast<Single>(hi);
  const Single w1 = static_cast<Single>(wi - 1), h1 = static_cast<Single>(hi - 1);

  Border b = None;
  if (S.x < 0 && S.y >= 0 && S.y < h)
    b = Left;
  else if (S.y < 0 && S.x >= 0 && S.x < w)
    b = Top;
  else if (S.x >= w && S.y >= 0 && S.y < h)
    b = Right;
  else if (S.y >= h && S.x >= 0 && S.x < w)
    b = Bottom;
  else if (E.x != S.x) {
    const Single m = (E.y - S.y) / (E.x - S.x);
    if (S.x < 0 && S.y < 0)
      b = (S.y / S.x > m) ? Top : Left;
    else if (S.x >= w && S.y < 0)
      b = ((0 - S.y) / (S.x - w1) > m) ? Right : Top;
    else if (S.x >= w && S.y >= h)
      b = ((S.y - h1) / (S.x - w1) > m) ? Bottom : Right;
    else if (S.x < 0 && S.y >= h)
      b = ((S.y - h1) / (0 - S.x) > m) ? Left : Bottom;
  }
  // No border: the segment lies wholly outside; the point stays where it is.
  if (b == None) return;

  TPointF c{0, 0}, d{0, 0};
  // clang-format off
  switch (b) {
    case Left: c = {0, 0}; d = {0, h1}; break;
    case Top: c = {0, 0}; d = {w1, 0}; break;
    case Right: c = {w1, 0}; d = {w1, h1}; break;
    default: c = {0, h1}; d = {w1, h1}; break;
  }
  // clang-format on
  TPointF out;
  if (intersectLines(out, S, E, c, d)) {
    *ADstPos = out;
    return;
  }
  // Parallel to the border: the segment lies wholly outside the image.
  // clang-format off
  switch (b) {
    case Left: *ADstPos = {S.x, 0}; break;
    case Top: *ADstPos = {0, S.y}; break;
    case Right: *ADstPos = {w1, S.y}; break;
    default: *ADstPos = {S.x, h1}; break;
  }
  // clang-format on
}

// ---------------------------------------------------------------------------------------
// Integer-error anti-aliased line

void TMTC::drawAALine(Integer X0, Integer Y0, Integer X1, Integer Y1, Cardinal AColor,
                      Integer alpha, fptrPixelPut4core fnPut) {
  const Integer W = m_dwWidth, H = m_dwHeight;
  const Cardinal A = static_cast<Cardinal>(alpha);
  auto inImage = [&](std::int64_t x, std::int64_t y) { return x >= 0 && x < W && y >= 0 && y < H; };

  if (X0 == X1) {
    if (X0 < 0 || X0 > W - 1) return;
    Integer lo = std::min(Y0, Y1), hi = std::max(Y0, Y1);
    if (lo >= H || hi < 0) return;
    lo = std::max(lo, 0);
    hi = std::min(hi, H - 1);
    for (Integer y = lo; y <= hi; ++y) fnPut(seekPixel(X0, y), AColor, A);
    return;
  }
  if (Y0 == Y1) {
    if (Y0 < 0 || Y0 > H - 1) return;
    Integer lo = std::min(X0, X1), hi = std::max(X0, X1);
    if (lo >= W || hi < 0) return;
    lo = std::max(lo, 0);
    hi = std::min(hi, W - 1);
    psBGRA p = seekPixel(0, Y0);
    for (Integer x = lo; x <= hi; ++x) fnPut(p + x, AColor, A);
    return;
  }

  std::int64_t dx = std::int64_t(X1) - X0, dy = std::int64_t(Y1) - Y0;
  const bool steep = std::llabs(dx) < std::llabs(dy);
  // Work in (major, minor) coordinates; put(major, minor) maps back to (x, y).
  std::int64_t ma0, mi0, ma1, mi1, dMa, dMi, majorSize, minorSize;
  // clang-format off
  if (steep) {
    ma0 = Y0; mi0 = X0; ma1 = Y1; mi1 = X1; dMa = dy; dMi = dx; majorSize = H; minorSize = W;
  } else {
    ma0 = X0; mi0 = Y0; ma1 = X1; mi1 = Y1; dMa = dx; dMi = dy; majorSize = W; minorSize = H;
  }
  // clang-format on
  if (dMa < 0) {
    std::swap(ma0, ma1);
    std::swap(mi0, mi1);
    dMa = -dMa;
    dMi = -dMi;
  }
  auto put = [&](std::int64_t ma, std::int64_t mi, Cardinal wgt) {
    if (steep)
      fnPut(seekPixel(Integer(mi), Integer(ma)), AColor, wgt);
    else
      fnPut(seekPixel(Integer(ma), Integer(mi)), AColor, wgt);
  };
  auto inside = [&](std::int64_t ma, std::int64_t mi) {
    return steep ? inImage(mi, ma) : inImage(ma, mi);
  };

  AAWalker wk{ma0, mi0, 0, std::llabs(dMi), dMa, dMi < 0 ? -1 : 1};
  const std::int64_t last = std::min<std::int64_t>(ma1, majorSize - 1);

  if (inside(ma0, mi0)) put(ma0, mi0, A);

  // Skip to the first row (column) of the image, then past the border the line moves away from.
  if (wk.major < 0) wk.advance(-wk.major);
  if (wk.s < 0) {
    if (wk.minor >= minorSize) wk.advanceMoves(wk.minor - (minorSize - 1));
  } else {
    if (wk.minor < 0) wk.advanceMoves(-wk.minor);
  }
  while (wk.major < last - 1) {
    wk.step();
    const Cardinal wgt = static_cast<Cardinal>(std::int64_t(alpha) * wk.err / dMa);
    const bool mainIn = wk.s < 0 ? wk.minor >= 0 : wk.minor < minorSize;
    const bool nextIn = wk.s < 0 ? wk.minor + wk.s >= 0 : wk.minor + wk.s < minorSize;
    if (mainIn) put(wk.major, wk.minor, A - wgt);
    if (nextIn) put(wk.major, wk.minor + wk.s, wgt);
  }
  if (inside(ma1, mi1)) put(ma1, mi1, A);
}

void TMTC::drawAALine(Integer X0, Integer Y0, Integer X1, Integer Y1, Cardinal AColor,
                      Integer alpha, fptrPixelPut4core fnPut, const sRect& ARect) {
  const Cardinal A = static_cast<Cardinal>(alpha);
  auto inRect = [&](std::int64_t x, std::int64_t y) {
    return x >= ARect.x0 && x < ARect.x1 && y >= ARect.y0 && y < ARect.y1;
  };

  if (X0 == X1) {
    if (X0 < ARect.x0 || X0 > ARect.x1 - 1) return;
    Integer lo = std::min(Y0, Y1), hi = std::max(Y0, Y1);
    if (lo >= ARect.y1 || hi < ARect.y0) return;
    lo = std::max(lo, ARect.y0);
    hi = std::min(hi, ARect.y1 - 1);
    for (Integer y = lo; y <= hi; ++y) fnPut(seekPixel(X0, y), AColor, A);
    return;
  }
  if (Y0 == Y1) {
    if (Y0 < ARect.y0 || Y0 > ARect.y1 - 1) return;
    Integer lo = std::min(X0, X1), hi = std::max(X0, X1);
    if (lo >= ARect.x1 || hi < ARect.x0) return;
    lo = std::max(lo, ARect.x0);
    hi = std::min(hi, ARect.x1 - 1);
    psBGRA p = seekPixel(0, Y0);
    for (Integer x = lo; x <= hi; ++x) fnPut(p + x, AColor, A);
    return;
  }

  std::int64_t dx = std::int64_t(X1) - X0, dy = std::int64_t(Y1) - Y0;
  const bool steep = std::llabs(dx) < std::llabs(dy);
  std::int64_t ma0, mi0, ma1, mi1, dMa, dMi, majorLo, majorHi;
  // clang-format off
  if (steep) {
    ma0 = Y0; mi0 = X0; ma1 = Y1; mi1 = X1; dMa = dy; dMi = dx; majorLo = ARect.y0; majorHi = ARect.y1;
  } else {
    ma0 = X0; mi0 = Y0; ma1 = X1; mi1 = Y1; dMa = dx; dMi = dy; majorLo = ARect.x0; majorHi = ARect.x1;
  }
  // clang-format on
  if (dMa < 0) {
    std::swap(ma0, ma1);
    std::swap(mi0, mi1);
    dMa = -dMa;
    dMi = -dMi;
  }
  auto inside = [&](std::int64_t ma, std::int64_t mi) {
    return steep ? inRect(mi, ma) : inRect(ma, mi);
  };
  auto put = [&](std::int64_t ma, std::int64_t mi, Cardinal wgt) {
    if (!inside(ma, mi)) return;
    if (steep)
      fnPut(seekPixel(Integer(mi), Integer(ma)), AColor, wgt);
    else
      fnPut(seekPixel(Integer(ma), Integer(mi)), AColor, wgt);
  };

  AAWalker wk{ma0, mi0, 0, std::llabs(dMi), dMa, dMi < 0 ? -1 : 1};
  const std::int64_t last = std::min<std::int64_t>(ma1, majorHi);
  const std::int64_t minorLo = steep ? ARect.x0 : ARect.y0, minorHi = steep ? ARect.x1 : ARect.y1;

  put(ma0, mi0, A);
  if (wk.major < majorLo) wk.advance(majorLo - wk.major);
  // A step puts minor and minor + s: skip the steps with both before the rectangle's minor
  // span, stop at the first with both past it.
  if (wk.s > 0 && wk.minor + 1 < minorLo) wk.advanceMoves(minorLo - 1 - wk.minor);
  if (wk.s < 0 && wk.minor > minorHi) wk.advanceMoves(wk.minor - minorHi);
  while (wk.major < last) {
    if (wk.s > 0 ? wk.minor >= minorHi : wk.minor < minorLo) break;
    const Cardinal wgt = static_cast<Cardinal>(std::int64_t(alpha) * wk.err / dMa);
    put(wk.major, wk.minor, A - wgt);
    put(wk.major, wk.minor + wk.s, wgt);
    wk.step();
  }
  put(ma1, mi1, A);
}

namespace {

// putPixelStdInline of a colour at weight A - k on one pixel and k on another (A and k within
// 0..255), in 16-bit lanes: each colour byte div255(c * w + d * (255 - w)), the alpha lanes at
// weight 0 keep the destination's (weights 0 and 255 fall out of the formula as the put's early
// answers). The colour's products c * w (the alpha lanes 0) and the lanes 255 - w (255 for the
// alpha) are worked out once for every k, so that a step's put is one product and one sum.
struct SPairWeights {
  __m128i cw, iw;
};

void makePairWeights(SPairWeights* t, Cardinal col, Cardinal A) {
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(Integer(col)), _mm_setzero_si128());
  for (Cardinal k = 0; k <= A; ++k) {
    const short a = short(A - k), b = short(k);
    const __m128i w = _mm_setr_epi16(a, a, a, 0, b, b, b, 0);
    t[k] = {_mm_mullo_epi16(c16, w), _mm_sub_epi16(_mm_set1_epi16(255), w)};
  }
}

// The two pixels' words in the low half of d8.
inline __m128i stdPairLanes(__m128i d8, const SPairWeights& t) {
  const __m128i d = _mm_unpacklo_epi8(d8, _mm_setzero_si128());
  __m128i v = _mm_add_epi16(t.cw, _mm_mullo_epi16(d, t.iw));
  v = _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(short(0x8081))), 7);
  return _mm_packus_epi16(v, v);
}

inline __m128i loadPair(const sBGRA* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void storePair(psBGRA p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// One line of drawAALines for the normal put at weights 0..255 (putPixelStd and putPixelStdSSE
// give the same bytes there), drawn band after band of rows: each band gets the puts, in the
// same order, that drawAALine with the band as its rectangle gives, the put inlined.
//
// In a band the walk first moves to the first step with its major at the rectangle's major
// start and its minor pair reaching the rectangle, then puts until it leaves. Both moves go to
// the first later step where a condition holds that, once true, stays true; so starting them
// from any step not past that target reaches the same step. The line keeps such a step from
// band to band (where the walk of the last band passed it, or its major start) instead of
// walking from its first point each time. The weight alpha * err / n is kept as a quotient and
// a rest that each step moves instead of dividing.
class CAALineBands {
 public:
  CAALineBands(Integer X0, Integer Y0, Integer X1, Integer Y1, Integer alpha)
      : FX0(X0), FY0(Y0), FX1(X1), FY1(Y1), FA(static_cast<Cardinal>(alpha)) {
    FAxis = X0 == X1 || Y0 == Y1;
    if (FAxis) return;
    const std::int64_t dx = std::int64_t(X1) - X0, dy = std::int64_t(Y1) - Y0;
    FSteep = std::llabs(dx) < std::llabs(dy);
    std::int64_t dMa, dMi;
    // clang-format off
    if (FSteep) { FMa0 = Y0; FMi0 = X0; FMa1 = Y1; FMi1 = X1; dMa = dy; dMi = dx; }
    else { FMa0 = X0; FMi0 = Y0; FMa1 = X1; FMi1 = Y1; dMa = dx; dMi = dy; }
    // clang-format on
    if (dMa < 0) {
      std::swap(FMa0, FMa1);
      std::swap(FMi0, FMi1);
      dMa = -dMa;
      dMi = -dMi;
    }
    FWalk = {FMa0, FMi0, 0, std::llabs(dMi), dMa, dMi < 0 ? -1 : 1};
    const std::int64_t am = std::int64_t(alpha) * FWalk.m;
    FQm = am / FWalk.n;
    FRm = am % FWalk.n;
    // A flat line whose minor falls meets the bands in the opposite order of its walk: it keeps
    // the step where its walk reaches the major start.
    FKeepStart = !FSteep && FWalk.s < 0;
  }

  // pairs: makePairWeights of col and the lines' alpha.
  void band(TMTC& img, Cardinal col, const sRect& R, const SPairWeights* pairs) {
    const Cardinal A = FA;
    const auto putAt = [&](std::int64_t x, std::int64_t y, Cardinal w) {
      if (x >= R.x0 && x < R.x1 && y >= R.y0 && y < R.y1)
        putPixelStdInline(img.seekPixel(Integer(x), Integer(y)), col, w);
    };
    if (FAxis) {  // vertical or horizontal: a few puts, drawn as drawAALine draws them
      img.drawAALine(FX0, FY0, FX1, FY1, col, Integer(FA), &putPixelStd, R);
      return;
    }
    const auto put = [&](std::int64_t ma, std::int64_t mi, Cardinal w) {
      if (FSteep)
        putAt(mi, ma, w);
      else
        putAt(ma, mi, w);
    };
    const std::int64_t majorLo = FSteep ? R.y0 : R.x0, majorHi = FSteep ? R.y1 : R.x1;
    const std::int64_t minorLo = FSteep ? R.x0 : R.y0, minorHi = FSteep ? R.x1 : R.y1;
    const std::int64_t last = std::min<std::int64_t>(FMa1, majorHi);
    put(FMa0, FMi0, A);
    AAWalker& wk = FWalk;
    bool moved = false;
    if (wk.major < majorLo) {
      wk.advance(majorLo - wk.major);
      moved = true;
    }
    // The flat falling line walks a copy from its kept step.
    AAWalker fromStart = wk;
    AAWalker& w = FKeepStart ? fromStart : wk;
    if (w.s > 0 && w.minor + 1 < minorLo) {
      w.advanceMoves(minorLo - 1 - w.minor);
      moved = true;
    }
    if (w.s < 0 && w.minor > minorHi) {
      w.advanceMoves(w.minor - minorHi);
      moved = true;
    }
    const std::int64_t n = w.n, alpha = std::int64_t(A);
    if (moved || FKeepStart || !FWeightKnown) {
      FQ = alpha * w.err / n;
      FR = alpha * w.err % n;
      FWeightKnown = true;
    }
    std::int64_t q = FQ, r = FR;
    // For a flat rising line the next band starts at the first step whose minor reaches its
    // row above: kept when the walk passes it.
    const std::int64_t nextFrom = minorHi - 1;
    bool kept = FSteep || FKeepStart;
    AAWalker keep{};
    std::int64_t keepQ = 0, keepR = 0;
    // The step's moves without branches: the weight's rest and the minor move come in an
    // order no predictor follows.
    const auto stepOn = [&] {
      ++w.major;
      w.err += w.m;
      q += FQm;
      r += FRm;
      const std::int64_t carry = -static_cast<std::int64_t>(r >= n);
      q -= carry;
      r -= n & carry;
      const std::int64_t moves = -static_cast<std::int64_t>(w.err >= n);
      w.minor += w.s & moves;
      w.err -= n & moves;
      q -= alpha & moves;
    };
    // stepOn's steps on copies in registers (the pixel stores could otherwise reach the walk),
    // with the minor's direction known; more(minor) and putPair(major, minor, weight).
    const PByte buf = img.Buffer();
    const auto* rowAt = img.YTable();
    const auto pixel = [buf, rowAt](std::int64_t x, std::int64_t y) {
      return reinterpret_cast<psBGRA>(buf + rowAt[y] + x * 4);
    };
    const auto insideRun = [&](auto dir, auto more, auto putPair) {
      constexpr std::int64_t S = decltype(dir)::value;
      std::int64_t major = w.major, minor = w.minor, err = w.err, qq = q, rr = r;
      const std::int64_t m = w.m, qm = FQm, rm = FRm;
      while (major < last && more(minor)) {
        putPair(major, minor, qq);
        ++major;
        err += m;
        qq += qm;
        rr += rm;
        const std::int64_t carry = -static_cast<std::int64_t>(rr >= n);
        qq -= carry;
        rr -= n & carry;
        const std::int64_t moves = -static_cast<std::int64_t>(err >= n);
        minor += S & moves;
        err -= n & moves;
        qq -= alpha & moves;
      }
      w.major = major;
      w.minor = minor;
      w.err = err;
      q = qq;
      r = rr;
    };
    using Up = std::integral_constant<std::int64_t, 1>;
    using Down = std::integral_constant<std::int64_t, -1>;
    if (FSteep) {
      // A steep line's two pixels lie side by side in the band's row: both put at once where
      // both are inside.
      const std::int64_t leftOf = w.s > 0 ? 0 : -1;
      while (w.major < last) {
        if (w.s > 0 ? w.minor >= minorHi : w.minor < minorLo) break;
        const std::int64_t left = w.minor + leftOf;
        if (left >= minorLo && left + 1 < minorHi) {
          // Both pixels stay inside until the minor comes next to the side it moves to.
          if (w.s > 0)
            insideRun(
                Up{}, [&](std::int64_t mi) { return mi + 1 < minorHi; },
                [&](std::int64_t ma, std::int64_t mi, std::int64_t k) {
                  psBGRA p = pixel(mi, ma);
                  storePair(p, stdPairLanes(loadPair(p), pairs[k]));
                });
          else
            insideRun(
                Down{}, [&](std::int64_t mi) { return mi - 1 >= minorLo; },
                [&](std::int64_t ma, std::int64_t mi, std::int64_t k) {
                  psBGRA p = pixel(mi - 1, ma);
                  storePair(p, stdPairLanes(loadPair(p), pairs[std::int64_t(A) - k]));
                });
          continue;
        }
        const Cardinal wgt = static_cast<Cardinal>(q);
        put(w.major, w.minor, A - wgt);
        put(w.major, w.minor + w.s, wgt);
        stepOn();
      }
    } else {
      while (w.major < last) {
        if (!kept && w.minor >= nextFrom) {
          kept = true;
          keep = w;
          keepQ = q;
          keepR = r;
        }
        if (w.s > 0 ? w.minor >= minorHi : w.minor < minorLo) break;
        if (w.minor >= minorLo && w.minor < minorHi && w.minor + w.s >= minorLo &&
            w.minor + w.s < minorHi) {
          // A flat line's two pixels lie one above the other, both inside until the minor
          // comes next to the side it moves to. A rising line is kept for the next band only
          // at its last row, which this run does not reach.
          const std::int64_t s1 = w.s;
          const auto pairPut = [&](std::int64_t ma, std::int64_t mi, std::int64_t k) {
            psBGRA p0 = pixel(ma, mi), p1 = pixel(ma, mi + s1);
            const __m128i v =
                stdPairLanes(_mm_unpacklo_epi32(_mm_cvtsi32_si128(Integer(p0->word())),
                                                _mm_cvtsi32_si128(Integer(p1->word()))),
                             pairs[k]);
            p0->setWord(Cardinal(_mm_cvtsi128_si32(v)));
            p1->setWord(Cardinal(_mm_cvtsi128_si32(_mm_srli_si128(v, 4))));
          };
          if (w.s > 0)
            insideRun(
                Up{}, [&](std::int64_t mi) { return mi + 1 < minorHi; }, pairPut);
          else
            insideRun(
                Down{}, [&](std::int64_t mi) { return mi - 1 >= minorLo; }, pairPut);
          continue;
        }
        const Cardinal wgt = static_cast<Cardinal>(q);
        put(w.major, w.minor, A - wgt);
        put(w.major, w.minor + w.s, wgt);
        stepOn();
      }
    }
    if (!FKeepStart) {
      if (!kept && w.minor >= nextFrom) {
        kept = true;
        keep = w;
        keepQ = q;
        keepR = r;
      }
      if (kept && !FSteep) {
        wk = keep;
        FQ = keepQ;
        FR = keepR;
      } else {
        FQ = q;
        FR = r;
      }
    }
    put(FMa1, FMi1, A);
  }

 private:
  Integer FX0, FY0, FX1, FY1;
  Cardinal FA;
  bool FAxis = false, FSteep = false, FKeepStart = false;
  std::int64_t FMa0 = 0, FMi0 = 0, FMa1 = 0, FMi1 = 0;
  AAWalker FWalk{0, 0, 0, 0, 1, 1};
  std::int64_t FQm = 0, FRm = 0;
  // The weight of the kept step, once known.
  bool FWeightKnown = false;
  std::int64_t FQ = 0, FR = 0;
};

}  // namespace

void TMTC::drawAALines(const TPoint* ends, Integer count, Cardinal AColor, Integer alpha,
                       fptrPixelPut4core fnPut, const sRect& ARect) {
  // Rows of the rectangle a band at a time: every pixel still gets its puts in the order the
  // lines one after the other give it, while the lines' pixels of a band stay in the cache
  // (32 rows of a 1920-pixel view are 240 KiB). Taller bands set up each line fewer times: a
  // turned grid line spends only a few steps in a band of 8 rows.
  constexpr Integer kBandRows = 32;
  if ((fnPut == &putPixelStdSSE || fnPut == &putPixelStd) && alpha >= 0 && alpha <= 255) {
    SPairWeights pairs[256];
    makePairWeights(pairs, AColor, Cardinal(alpha));
    std::vector<CAALineBands> lines;
    lines.reserve(std::size_t(std::max(count, 0)));
    for (Integer i = 0; i < count; ++i)
      lines.emplace_back(ends[2 * i].x, ends[2 * i].y, ends[2 * i + 1].x, ends[2 * i + 1].y, alpha);
    for (Integer y = ARect.y0; y < ARect.y1; y += kBandRows) {
      const sRect band{ARect.x0, y, ARect.x1, std::min(y + kBandRows, ARect.y1)};
      for (CAALineBands& l : lines) l.band(*this, AColor, band, pairs);
    }
    return;
  }
  for (Integer y = ARect.y0; y < ARect.y1; y += kBandRows) {
    const sRect band{ARect.x0, y, ARect.x1, std::min(y + kBandRows, ARect.y1)};
    for (Integer i = 0; i < count; ++i) {
      const TPoint a = ends[2 * i], b = ends[2 * i + 1];
      drawAALine(a.x, a.y, b.x, b.y, AColor, alpha, fnPut, band);
    }
  }
}

// ---------------------------------------------------------------------------------------
// 16.16 lines with float end points

void TMTC::drawLine(Single X1, Single Y1, Single x2, Single y2, Cardinal color, bool antialias) {
  const bool xMajor = std::fabs(X1 - x2) > std::fabs(Y1 - y2);
  // Run from the end point with the smaller major coordinate.
  Single ms, ns, me, ne;  // major and minor of start and end
  // clang-format off
  if (xMajor) {
    if (x2 > X1) { ms = X1; ns = Y1; me = x2; ne = y2; }
    else { ms = x2; ns = y2; me = X1; ne = Y1; }
  } else {
    if (y2 > Y1) { ms = Y1; ns = X1; me = y2; ne = x2; }
    else { ms = y2; ns = x2; me = Y1; ne = X1; }
  }
  // clang-format on
  const Single d = me - ms;
  const Single q = (ne - ns) / (d + 1);
  const Cardinal step = d == 0 ? 0u : truncLow32(static_cast<double>(q) * 65536.0);
  Cardinal f = truncLow32(static_cast<double>(ns * 65536.0f));
  const Integer endMajor = truncI(me);
  for (Integer k = truncI(ms); k <= endMajor; ++k) {
    const Integer minor = static_cast<Integer>(f >> 16);
    const Cardinal frac = (f & 0xFFFFu) >> 8;
    if (xMajor) {
      if (antialias) {
        setColor(k, minor, color, 255 - frac);
        setColor(k, minor + 1, color, frac);
      } else {
        setColor(k, minor, color, 255);
      }
    } else {
      if (antialias) {
        setColor(minor, k, color, 255 - frac);
        setColor(minor + 1, k, color, frac);
      } else {
        setColor(minor, k, color, 255);
      }
    }
    f += step;
    if (k == INT32_MAX) break;
  }
}

void TMTC::DrawALine(Single X1, Single Y1, Single a1, Single x2, Single y2, Single a2,
                     Cardinal color, bool antialias) {
  const bool xMajor = std::fabs(X1 - x2) > std::fabs(Y1 - y2);
  Single ms, ns, as, me, ne, ae;
  const bool forward = xMajor ? x2 > X1 : y2 > Y1;
  const Single ma1 = xMajor ? X1 : Y1, mi1 = xMajor ? Y1 : X1;
  const Single ma2 = xMajor ? x2 : y2, mi2 = xMajor ? y2 : x2;
  // clang-format off
  if (forward) { ms = ma1; ns = mi1; as = a1; me = ma2; ne = mi2; ae = a2; }
  else { ms = ma2; ns = mi2; as = a2; me = ma1; ne = mi1; ae = a1; }
  // clang-format on

  const Single d = me - ms;
  const Single q = (ne - ns) / (d + 1);
  const Cardinal step = d == 0 ? 0u : truncLow32(static_cast<double>(q) * 65536.0);
  const Single da = d == 0 ? 0.0f : (ae - as) / (d + 1);
  Cardinal f = truncLow32(static_cast<double>(ns * 65536.0f));
  Single af = as;
  const Integer endMajor = truncI(me);
  for (Integer k = truncI(ms); k <= endMajor; ++k) {
    const Integer minor = static_cast<Integer>(f >> 16);
    const Cardinal frac = (f & 0xFFFFu) >> 8;
    const Integer x = xMajor ? k : minor, y = xMajor ? minor : k;
    const Integer nx = xMajor ? x : x + 1, ny = xMajor ? y + 1 : y;
    if (antialias) {
      setColor(x, y, color, truncLow32(af * static_cast<Single>(255 - frac)));
      setColor(nx, ny, color, truncLow32(af * static_cast<Single>(frac)));
    } else {
      setColor(x, y, color, truncLow32(af * 255.0f));
    }
    f += step;
    af = af + da;
    if (k == INT32_MAX) break;
  }
}

// ---------------------------------------------------------------------------------------
// Frames

void TMTC::frameBox(const sBox* box, Cardinal colTL, Cardinal colBR, Cardinal a,
                    fptrPixelPut4core fnPut) {
  const Integer x = box->x, y = box->y, w = box->w, h = box->h;
  const Integer ai = static_cast<Integer>(a);
  if (w == 1) {
    drawLine(x, y, ai, x, y + h - 1, ai, colTL, fnPut);
  } else if (h == 1) {
    drawLine(x, y, ai, x + w - 1, y, ai, colTL, fnPut);
  } else {
    drawLine(x, y, ai, x + w - 2, y, ai, colTL, fnPut);                      // top
    drawLine(x + w - 1, y, ai, x + w - 1, y + h - 2, ai, colBR, fnPut);      // right
    drawLine(x + w - 1, y + h - 1, ai, x + 1, y + h - 1, ai, colBR, fnPut);  // bottom
    drawLine(x, y + h - 1, ai, x, y + 1, ai, colTL, fnPut);                  // left
  }
}

void TMTC::frameBox(const sBox* box, Cardinal col, Cardinal a, fptrPixelPut4core fnPut) {
  frameBox(box, col, col, a, fnPut);
}

void TMTC::drawBox(const sBox* box, Cardinal col, Cardinal a) {
  frameBox(box, col, col, a, putPixelStd);
}

void TMTC::drawBox(Integer x, Integer y, Integer w, Integer h, Cardinal col, Cardinal a) {
  const sBox box{x, y, w, h};
  frameBox(&box, col, col, a, putPixelStd);
}

void TMTC::drawBox(const sBox* box, Cardinal colTL, Cardinal colBR, Cardinal a) {
  frameBox(box, colTL, colBR, a, putPixelStd);
}

void TMTC::drawEdge(Cardinal colTL, Cardinal colBR, Cardinal a) {
  const sBox box{0, 0, m_dwWidth, m_dwHeight};
  frameBox(&box, colTL, colBR, a, putPixelStd);
}

void TMTC::drawTextBox(psBox box, Cardinal bg, Cardinal edge, Cardinal a) {
  // A box wholly outside leaves a partly clipped remainder behind; framing it would draw
  // stray pixels, so only a visible box gets its frame.
  if (!fillBox(box, bg)) return;
  drawBox(box, edge, a);
}

}  // namespace vg
