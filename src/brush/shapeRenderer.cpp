#include "brush/shapeRenderer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "brush/nibPattern.h"
#include "core/penPixel.h"
#include "core/vtcBlendRows.h"
#include "core/TrueCnvs.h"
#include "core/blocks.h"
#include "core/channel.h"

namespace vg {

namespace {

using Int64 = std::int64_t;

constexpr Integer kN = kShapeTableSize;

// ---------------------------------------------------------------------------------------
// Tables

struct ShapeTables {
  std::vector<Word> dist;
  std::vector<Word> fall;
};

ShapeTables buildShapeTables() {
  ShapeTables t;
  t.dist.resize(std::size_t(kN) * kN);
  t.fall.resize(std::size_t(kN) * kN);
  for (Integer v = 0; v < kN; ++v) {
    for (Integer u = 0; u < kN; ++u) {
      // sqrt is correctly rounded, so floor of it is exact for these integers.
      const Integer d = static_cast<Integer>(std::floor(std::sqrt(double(u * u + v * v))));
      t.dist[std::size_t(v) * kN + u] = static_cast<Word>(std::min(d, kShapeTableRim));
    }
  }
  // Logistic fall-off from d = h (1.0) to d = 1024 (0.0), with the ends held in single
  // precision as the recorded strokes were drawn with them.
  const Single a = static_cast<Single>(1.0 / (1.0 + std::exp(6.0)));
  const Single b = static_cast<Single>(1.0 / (1.0 + std::exp(-2.0)) - double(a));
  for (Integer h = 0; h < kShapeTableRim; ++h) {
    Word* row = &t.fall[std::size_t(h) * kN];
    for (Integer d = 0; d < kN; ++d) {
      const Single tt =
          static_cast<Single>(double(std::max(d - h, 0)) / double(kShapeTableRim - h));
      const Single ex = -(tt * -8.0f + 2.0f);
      const double v = ((1.0 / (1.0 + std::exp(double(ex)))) - double(a)) / double(b) * 65535.0;
      const double f = std::floor(v);
      row[d] = static_cast<Word>(f <= 0.0 ? 0.0 : (f >= 65535.0 ? 65535.0 : f));
    }
  }
  std::fill_n(&t.fall[std::size_t(kShapeTableRim) * kN], kN, Word(65535));
  return t;
}

const ShapeTables& shapeTables() {
  static const ShapeTables t = buildShapeTables();
  return t;
}

// The fall-off byte at (U, V) on one fall-off row, the distance from a square root.
[[gnu::always_inline]] inline Cardinal falloffAtRow(const Word* row, Int64 U, Int64 V) {
  const Int64 au = U < 0 ? -U : U, av = V < 0 ? -V : V;
  const Integer ui = Integer(std::min<Int64>(au >> 16, kShapeTableRim));
  const Integer vi = Integer(std::min<Int64>(av >> 16, kShapeTableRim));
  const Integer d = _mm_cvttss_si32(_mm_sqrt_ss(_mm_set_ss(Single(ui * ui + vi * vi))));
  return Cardinal(row[std::min(d, kShapeTableRim)]) >> 8;
}

// The run kernel on one fall-off row (defined with the public ones below).
void falloffRunRow(const Word* row, Int64 U, Int64 V, Int64 dU, Int64 dV, Byte* out);

// ---------------------------------------------------------------------------------------
// Arithmetic helpers

// 16.16 coordinates are held in 64 bits and saturated far beyond the table's reach, so that
// degenerate dabs (tiny axes, huge positions) cannot overflow; every in-range value is the
// same as the 32-bit one.
constexpr Int64 kFixLimit = Int64(1) << 50;

[[gnu::always_inline]] inline Int64 truncFix(Single v) {
  if (v != v) return 0;
  if (v >= Single(kFixLimit)) return kFixLimit;
  if (v <= -Single(kFixLimit)) return -kFixLimit;
  return static_cast<Int64>(v);  // toward zero
}

Int64 roundFix(Single v) {
  const double x = double(v) * 65536.0;
  if (x != x) return 0;
  if (x >= double(kFixLimit)) return kFixLimit;
  if (x <= -double(kFixLimit)) return -kFixLimit;
  return static_cast<Int64>(std::llrint(x));  // ties to even
}

// ---------------------------------------------------------------------------------------
// Per-dab set-up shared by both shapes

struct DabSetup {
  TRect rect;
  Single x = 0, y = 0, c = 1, s = 0;
  Single R = 0, Rr = 0;
  Int64 stepU = 0, stepV = 0;
  const Word* dist = nullptr;
  const Word* fallRow = nullptr;
  Integer h = 0;  // hardness index
  bool useFalloff = false;
  bool antiAlias = true;
  Cardinal threshold = 0;
  Cardinal o = 0;

  [[gnu::always_inline]] void uvAt(Integer col, Integer row, Int64& U, Int64& V) const {
    const Single X = (Single(col) - x) + 0.5f;
    const Single Y = (Single(row) - y) + 0.5f;
    U = truncFix((((X * c + Y * s) * 1024.0f) / R) * 65536.0f);
    V = truncFix((((-X * s + Y * c) * 1024.0f) / Rr) * 65536.0f);
  }
  Cardinal falloff(Int64 U, Int64 V) const {
    const Int64 au = U < 0 ? -U : U, av = V < 0 ? -V : V;
    const Int64 ui = std::min<Int64>(au >> 16, kShapeTableRim);
    const Int64 vi = std::min<Int64>(av >> 16, kShapeTableRim);
    return Cardinal(fallRow[dist[vi * kN + ui]]) >> 8;
  }
};

// Fills the setup's fall-off part: semi-axes R and Rr, hardness index and table steps.
// False when the dab has no area, or when its geometry (centre, direction, axes or their
// squares, which the row spans divide by) is not finite: such a dab draws nothing.
bool setupFalloff(DabSetup& d, Single r, Single hardness, Single roundness) {
  d.R = r * (2.0f - hardness);
  d.Rr = d.R * roundness;
  if (!(d.R > 0.0f) || !(d.Rr > 0.0f)) return false;
  if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.c) || !std::isfinite(d.s) ||
      !std::isfinite(d.R * d.R) || !std::isfinite(d.Rr * d.Rr))
    return false;
  Integer h;
  if (hardness >= 1.0f) {
    h = kShapeTableRim;
  } else {
    const double hv = std::floor(double(r) * double(hardness) / double(d.R) * 1024.0);
    h = static_cast<Integer>(std::clamp(hv, 0.0, double(kShapeTableRim)));
  }
  const ShapeTables& t = shapeTables();
  d.dist = t.dist.data();
  d.fallRow = t.fall.data() + std::size_t(h) * kN;
  d.h = h;
  d.useFalloff = h < kShapeTableRim;
  d.stepU = truncFix(((d.c * 1024.0f) / d.R) * 65536.0f);
  d.stepV = truncFix(((-d.s * 1024.0f) / d.Rr) * 65536.0f);
  return true;
}

// Integer box [floor(x - hw), floor(y - hh), ceil(x + hw), ceil(y + hh)) met with the target.
bool dabBox(Single x, Single y, Single hw, Single hh, sSize target, TRect& out) {
  if (!(hw > 0.0f) || !(hh > 0.0f)) return false;
  const double x0 = std::floor(double(x - hw)), x1 = std::ceil(double(x + hw));
  const double y0 = std::floor(double(y - hh)), y1 = std::ceil(double(y + hh));
  if (!(x0 < double(target.x)) || !(x1 > 0.0) || !(y0 < double(target.y)) || !(y1 > 0.0))
    return false;
  out.x0 = static_cast<Integer>(std::max(x0, 0.0));
  out.y0 = static_cast<Integer>(std::max(y0, 0.0));
  out.x1 = static_cast<Integer>(std::min(x1, double(target.x)));
  out.y1 = static_cast<Integer>(std::min(y1, double(target.y)));
  return out.x0 < out.x1 && out.y0 < out.y1;
}

// ---------------------------------------------------------------------------------------
// Shapes: the span of a sub-row in target columns

struct EllipseShape {
  Single B, C, E, x;
  void spans(Single base, TEllipseSpans& out) const { ellipseSpans(B, C, E, x, base, out); }
};

struct PatternShape {
  TNibRect rect;
  Single x;
  void spans(Single base, TEllipseSpans& out) const {
    for (Integer k = 0; k < 16; ++k) {
      const Single Y = base + Single(k) * 0.0625f;
      Single xl, xr;
      out.crosses[k] = nibRectSpan(rect, Y, xl, xr);
      out.xl[k] = xl + x;
      out.xr[k] = xr + x;
    }
  }
};

// ---------------------------------------------------------------------------------------
// Densities: the nib's 255 - p per pixel (the ellipse has none)

struct PlainDensity {
  static constexpr bool kPattern = false;
  void begin(Integer, Integer) {}
  void step(int) {}
  Cardinal n() const { return 255; }
  void beginCore(Integer, Integer) {}
  Cardinal coreN() { return 255; }
};

struct NibDensity {
  static constexpr bool kPattern = true;
  const TChannel* big;
  const TChannel* small;
  Single ratio;
  Single x, y, c, s, a, e;
  Single diameter, minor;  // diameter and diameter x roundness
  Single Wb, Hb, Ws, Hs;
  bool fixedCore;
  // Float coordinates and steps of the two levels.
  Single bx = 0, by = 0, sx = 0, sy = 0;
  Single dbx = 0, dby = 0, dsx = 0, dsy = 0;
  // 16.16 forms for the core loop.
  Int64 fbx = 0, fby = 0, fsx = 0, fsy = 0, fdbx = 0, fdby = 0, fdsx = 0, fdsy = 0, rho = 0;

  void initSteps() {
    dbx = (c * Wb) / diameter;
    dby = (-s * Hb) / minor;
    dsx = (c * Ws) / diameter;
    dsy = (-s * Hs) / minor;
  }
  void begin(Integer col, Integer row) {
    const Single X = (Single(col) - x) + 0.5f;
    const Single Y = (Single(row) - y) + 0.5f;
    const Single along = (X * c + Y * s) + a;
    const Single across = (-X * s + Y * c) + e;
    bx = (along * Wb) / diameter;
    by = (across * Hb) / minor;
    sx = (along * Ws) / diameter;
    sy = (across * Hs) / minor;
  }
  void step(int dir) {
    if (dir > 0) {
      bx += dbx;
      by += dby;
      sx += dsx;
      sy += dsy;
    } else {
      bx -= dbx;
      by -= dby;
      sx -= dsx;
      sy -= dsy;
    }
  }
  static Cardinal clampP(Int64 p) { return Cardinal(std::clamp<Int64>(p, 0, 255)); }
  // Float form: TChannel's bilinear read with 255 outside.
  Cardinal n() const {
    const Single vb = big->GetBilinerValue(bx, by, 255);
    const Single vs = small->GetBilinerValue(sx, sy, 255);
    const Single p = std::floor(vb * ratio + vs * (1.0f - ratio));
    // A ratio outside 0..1 (a dab narrower than the smallest level) could leave 0..255;
    // the density stays a byte.
    return 255u - clampP(p != p ? 255 : Int64(std::clamp(p, -1.0f, 256.0f)));
  }
  void beginCore(Integer col, Integer row) {
    begin(col, row);
    if (!fixedCore) return;
    rho = roundFix(ratio);
    fbx = roundFix(bx);
    fby = roundFix(by);
    fsx = roundFix(sx);
    fsy = roundFix(sy);
    fdbx = roundFix(dbx);
    fdby = roundFix(dby);
    fdsx = roundFix(dsx);
    fdsy = roundFix(dsy);
  }
  Cardinal coreN() {
    if (!fixedCore) {
      const Cardinal v = n();
      step(1);
      return v;
    }
    const Int64 vb = sampleNibFixed(*big, fbx, fby);
    const Int64 vs = sampleNibFixed(*small, fsx, fsy);
    fbx += fdbx;
    fby += fdby;
    fsx += fdsx;
    fsy += fdsy;
    return 255u - clampP((rho * vb + vs * (65536 - rho)) >> 16);
  }
};

// ---------------------------------------------------------------------------------------
// Selection mask

struct MaskReader {
  const CBlockImage* m = nullptr;
  Int64 ox = 0, oy = 0;

  Cardinal apply(Integer col, Integer row, Cardinal w) const {
    if (m == nullptr) return w;
    const Int64 mx = col + ox, my = row + oy;
    if (mx < 0 || my < 0 || mx >= m->imageSize.x || my >= m->imageSize.y) return 0;
    const SBlockPack* p =
        m->seekBlockBP(Integer(mx >> m->BLOCK_SHIFT), Integer(my >> m->BLOCK_SHIFT));
    Cardinal v = 0;
    if (p != nullptr) {
      if (p->commit && p->vAddr != nullptr) {
        // Block rows run top-down, row r at r x edge.
        const Int64 off = (my & m->BLOCK_UNIT_MASK) * m->BLOCK_UNIT + (mx & m->BLOCK_UNIT_MASK);
        v = static_cast<const Byte*>(p->vAddr)[off];
      } else {
        v = p->bgCol.b;
      }
    }
    return div255((w & 255u) * v);
  }
};

// ---------------------------------------------------------------------------------------
// Puts

// The core one pixel at a time, for putters without a run routine (CRTP, so that put inlines
// as it would written out in each).
template <class Derived>
struct PerPixelCore {
  static constexpr bool kRuns = false;
  void coreRun(Integer c0, Integer c1, Cardinal w) {
    for (Integer col = c0; col <= c1; ++col) static_cast<Derived*>(this)->put(col, w);
  }
};

// 8-bit with the renderer's own procedures, chosen at compile time so that they inline:
// kMax true for Blend8Max, false for Blend8Mix. Each pixel is on its own, so runs may be put
// in any order.
template <bool kMax>
struct Put8 {
  static constexpr bool k8Bit = true;
  static constexpr bool kRuns = true;
  TChannel* ch;
  Byte color;
  PByte row = nullptr;
  void beginRow(Integer i) { row = ch->at(0, i); }
  void put(Integer col, Cardinal w) {
    if constexpr (kMax) {
      Blend8Max(row + col, color, static_cast<Byte>(w));
    } else {
      Blend8Mix(row + col, color, static_cast<Byte>(w));
    }
  }
  // Columns c0..c1 at one weight (the unmasked core).
  void coreRun(Integer c0, Integer c1, Cardinal w) {
    if constexpr (kMax) {
      blend8MaxRun(row + c0, c1 - c0 + 1, color, static_cast<Byte>(w));
    } else {
      blend8MixRun(row + c0, c1 - c0 + 1, color, static_cast<Byte>(w));
    }
  }
  // Columns c0..c0 + n - 1 with the weights w[0..n - 1].
  void weightRun(Integer c0, const Byte* w, Integer n) {
    if constexpr (kMax) {
      blend8MaxWeights(row + c0, color, w, n);
    } else {
      blend8MixWeights(row + c0, color, w, n);
    }
  }
};
struct Put8Any : PerPixelCore<Put8Any> {
  static constexpr bool k8Bit = true;
  TChannel* ch;
  T8BitBlendProc proc;
  Byte color;
  PByte row = nullptr;
  void beginRow(Integer i) { row = ch->at(0, i); }
  void put(Integer col, Cardinal w) { proc(row + col, color, static_cast<Byte>(w)); }
};

// 32-bit: the current pen pixel setter with the dab's colour.
struct Put32 : PerPixelCore<Put32> {
  static constexpr bool k8Bit = false;
  TMTC* img;
  fptrSetPixelEx4 setter;
  Cardinal color;
  psBGRA row = nullptr;
  Integer i = 0;
  void beginRow(Integer r) {
    i = r;
    row = img->seekPixel(0, r);
  }
  void put(Integer col, Cardinal w) { setter(row + col, col, i, color, w); }
};

// 32-bit with the forwarding setter in its slot: straight to the final put (the same call
// that callSetPixel4 makes, one indirection less).
struct PutFinal32 : PerPixelCore<PutFinal32> {
  static constexpr bool k8Bit = false;
  TMTC* img;
  fptrPixelPut4core fin;
  Cardinal color;
  psBGRA row = nullptr;
  void beginRow(Integer r) { row = img->seekPixel(0, r); }
  void put(Integer col, Cardinal w) { fin(row + col, color, w); }
};

// 32-bit with the forwarding setter and a final put that has packed rows (the normal put of
// the start-up slots): the put inlined, the core and the fall-off as runs.
struct PutStd32 {
  static constexpr bool kRuns = true;
  static constexpr bool k8Bit = false;
  TMTC* img;
  Cardinal color;
  const vtcrows::SRowKernel* rows;
  psBGRA row = nullptr;
  void beginRow(Integer r) { row = img->seekPixel(0, r); }
  void put(Integer col, Cardinal w) { putPixelStdInline(row + col, color, w); }
  void coreRun(Integer c0, Integer c1, Cardinal w) {
    rows->rowConst(row + c0, color, c1 - c0 + 1, w);
  }
  void weightRun(Integer c0, const Byte* w, Integer n) {
    rows->rowConstWeights(row + c0, color, w, n);
  }
};

// 32-bit erase: the alpha moves towards 0.
struct Erase32 : PerPixelCore<Erase32> {
  static constexpr bool k8Bit = false;
  TMTC* img;
  psBGRA row = nullptr;
  void beginRow(Integer r) { row = img->seekPixel(0, r); }
  void put(Integer col, Cardinal w) { MixAlpha(row[col], 0, static_cast<Byte>(w)); }
};

// Canvas colours for the stroke manager's colour mixing (render mode 1 with mixColor).
struct MixSampler {
  const TMTC* img = nullptr;
  std::array<sBGRA, 4>* out = nullptr;
  Integer midRow = 0;
  bool firstDone = false;
  void sample(Integer i, Integer lo, Integer hi) {
    if (img == nullptr) return;
    const Integer mid = (lo + hi) / 2;
    if (!firstDone) {
      firstDone = true;
      (*out)[0] = *img->seekPixel(mid, i);
    } else if (i == midRow) {
      (*out)[1] = *img->seekPixel(lo, i);
      (*out)[2] = *img->seekPixel(hi, i);
    } else {
      (*out)[3] = *img->seekPixel(mid, i);
    }
  }
};

// ---------------------------------------------------------------------------------------
// Weights (x * 32897 >> 23 is the division by 255)

template <bool kPattern, bool k8Bit>
struct Weights {
  static Cardinal edge(Cardinal f, Cardinal cov, Cardinal o, Cardinal n) {
    if constexpr (kPattern) {
      return div255((div255(((f * cov) >> 8) * n) & 255u) * o);
    } else if constexpr (k8Bit) {
      (void)n;
      return div255((((f * cov) >> 8) & 255u) * o);
    } else {
      (void)n;
      return div255((((o * cov) >> 8) & 255u) * f);
    }
  }
  static Cardinal falloff(Cardinal f, Cardinal o, Cardinal n) {
    if constexpr (kPattern) {
      return div255((div255(f * n) & 255u) * o);
    } else {
      (void)n;
      return div255(o * f);
    }
  }
  static Cardinal core(Cardinal o, Cardinal n) {
    if constexpr (kPattern) {
      return div255(o * n);
    } else {
      (void)n;
      return o;
    }
  }
};

// ---------------------------------------------------------------------------------------
// The row driver: sub-row spans, coverage, edge, fall-off and core loops

template <bool kFast>
Cardinal falloffOf(const DabSetup& d, Int64 U, Int64 V) {
  if constexpr (kFast) {
    return falloffAtRow(d.fallRow, U, V);
  } else {
    return d.falloff(U, V);
  }
}

template <bool kFast, class Shape>
void spansOf(const Shape& shape, Single base, TEllipseSpans& out) {
  if constexpr (kFast || !std::is_same_v<Shape, EllipseShape>) {
    shape.spans(base, out);
  } else {
    ellipseSpansRef(shape.B, shape.C, shape.E, shape.x, base, out);
  }
}

// The fall-off loop of one direction (dir +1 rightwards, -1 leftwards) from col while col is
// not beyond stop: puts each pixel until its fall-off reaches full; answers the column where
// it stopped. The fast form computes sixteen fall-offs ahead; for an unmasked ellipse whose
// put treats every pixel on its own it also weights and puts them as one run.
template <bool kFast, class W, class Density, class Putter, class PutFn>
Integer falloffLoop(const DabSetup& d, Integer col, Integer stop, int dir, Integer i, Density& dens,
                    Putter& put, bool masked, PutFn&& putMasked) {
  Int64 U, V;
  d.uvAt(col, i, U, V);
  dens.begin(col, i);
  const Cardinal o = d.o;
  const Int64 dU = dir > 0 ? d.stepU : -d.stepU, dV = dir > 0 ? d.stepV : -d.stepV;
  auto beyond = [&](Integer c) { return dir > 0 ? c > stop : c < stop; };
  if constexpr (kFast) {
    alignas(16) Byte fb[kFalloffRun];
    if constexpr (!Density::kPattern && Putter::kRuns) {
      if (!masked) {
        alignas(16) Byte wb[kFalloffRun];
        Byte wr[kFalloffRun];
        while (!beyond(col)) {
          falloffRunRow(d.fallRow, U, V, dU, dV, fb);
          const Integer left = dir > 0 ? stop - col + 1 : col - stop + 1;
          Integer m = std::min(left, kFalloffRun);
          const Integer full = firstFullFalloff(fb);
          m = std::min(m, full);
          falloffWeights(fb, Byte(o), wb);
          if (dir > 0) {
            put.weightRun(col, wb, m);
          } else {
            for (Integer j = 0; j < m; ++j) wr[m - 1 - j] = wb[j];
            put.weightRun(col - m + 1, wr, m);
          }
          col += dir * m;
          if (m < kFalloffRun) return col;
          U += dU * kFalloffRun;
          V += dV * kFalloffRun;
        }
        return col;
      }
    }
    while (!beyond(col)) {
      falloffRunRow(d.fallRow, U, V, dU, dV, fb);
      for (Integer j = 0; j < kFalloffRun; ++j) {
        if (beyond(col)) return col;
        const Cardinal f = fb[j];
        if (f == 255) return col;
        putMasked(col, W::falloff(f, o, dens.n()));
        dens.step(dir);
        col += dir;
      }
      U += dU * kFalloffRun;
      V += dV * kFalloffRun;
    }
    return col;
  } else {
    (void)put;
    (void)masked;
    for (; !beyond(col); col += dir) {
      const Cardinal f = d.falloff(U, V);
      if (f == 255) break;
      putMasked(col, W::falloff(f, o, dens.n()));
      U += dU;
      V += dV;
      dens.step(dir);
    }
    return col;
  }
}

template <bool kFast, class Shape, class Density, class Putter>
void drawRows(const DabSetup& d, const Shape& shape, Density& dens, Putter& put,
              const MaskReader& mask, MixSampler* mix) {
  using W = Weights<Density::kPattern, Putter::k8Bit>;
  // Sixteenths are held from the origin 16 (x0 - 4); a sub-row that misses the dab sits
  // beyond every column and counts as wholly uncovered.
  const Int64 origin16 = (Int64(d.rect.x0) - 4) * 16;
  const Int64 kMiss = (Int64(d.rect.x1) + 4) * 16 - origin16;
  // Boxes too wide for 32-bit sixteenths take the 64-bit form.
  const bool narrow = kMiss < (Int64(1) << 29);
  // The SSE floors need every clamped crossing times 16 within 32 bits.
  const bool fastEnds = kFast && narrow && Int64(d.rect.x1) < (Int64(1) << 26);
  const Single clampLo = Single(d.rect.x0) - 2.0f, clampHi = Single(d.rect.x1) + 2.0f;
  Int64 left[17], right[17];
  TSubRowEnds ends;
  const Cardinal o = d.o;

  for (Integer i = d.rect.y0; i < d.rect.y1; ++i) {
    Integer first = 0, last = -1;
    Int64 minL = 0, maxR = 0;
    TEllipseSpans sp;
    spansOf<kFast>(shape, (Single(i) - d.y) + 0.03125f, sp);
    if (fastEnds) {
      subRowEnds(sp, clampLo, clampHi, Integer(origin16), Integer(kMiss), ends);
      first = ends.first;
      last = ends.last;
      minL = ends.minL;
      maxR = ends.maxR;
    } else {
      for (Integer k = 1; k <= 16; ++k) {
        if (!sp.crosses[k - 1]) {
          left[k] = right[k] = kMiss + origin16;
          continue;
        }
        Single xl = sp.xl[k - 1], xr = sp.xr[k - 1];
        // Clamping a crossing to just outside the box changes neither lo/hi nor any coverage
        // inside it, and keeps the sixteenths in range for far-off centres.
        xl = std::clamp(xl, clampLo, clampHi);
        xr = std::clamp(xr, clampLo, clampHi);
        left[k] = Int64(std::floor(16.0f * xl + 0.5f)) - 1;
        right[k] = Int64(std::floor(16.0f * xr + 0.5f)) - 1;
        const Int64 fl = Int64(std::floor(xl)), fr = Int64(std::floor(xr));
        if (last < first) {
          first = k;
          minL = fl;
          maxR = fr;
        } else {
          minL = std::min(minL, fl);
          maxR = std::max(maxR, fr);
        }
        last = k;
      }
      if (narrow) {
        for (Integer k = 1; k <= 16; ++k) {
          ends.L[k - 1] = Integer(left[k] - origin16);
          ends.R[k - 1] = Integer(right[k] - origin16);
        }
      }
    }
    if (last < first) continue;

    const Integer lo = Integer(std::max<Int64>(std::min<Int64>(d.rect.x1 - 1, minL), d.rect.x0));
    const Integer hi = Integer(std::min<Int64>(std::max<Int64>(d.rect.x0, maxR), d.rect.x1 - 1));
    if (mix != nullptr) mix->sample(i, lo, hi);
    put.beginRow(i);

    // 16 x (last - first + 1) minus the uncovered sixteenths of the crossing range; sub-rows
    // outside it miss and count 16 each, so the whole sum gives the same.
    auto coverage = [&](Integer col) -> Cardinal {
      const Int64 c16 = Int64(col) * 16;
      if (narrow) {
        if constexpr (kFast) {
          return subRowCoverage(ends.L, ends.R, Integer(c16 - origin16));
        } else {
          return subRowCoverageRef(ends.L, ends.R, Integer(c16 - origin16));
        }
      }
      Int64 sum = 0;
      for (Integer k = 1; k <= 16; ++k) {
        sum +=
            std::clamp<Int64>(left[k] - c16, 0, 16) + std::clamp<Int64>(c16 - right[k] + 15, 0, 16);
      }
      return Cardinal(std::clamp<Int64>(256 - sum, 0, 256));
    };
    auto putMasked = [&](Integer col, Cardinal w) { put.put(col, mask.apply(col, i, w)); };

    // Left edge.
    Int64 U, V;
    Integer col = lo;
    d.uvAt(col, i, U, V);
    dens.begin(col, i);
    for (; col <= hi; ++col) {
      const Cardinal cov = coverage(col);
      if (cov == 256) break;
      if (d.antiAlias) {
        putMasked(col, W::edge(falloffOf<kFast>(d, U, V), cov, o, dens.n()));
      } else if (cov > d.threshold) {
        break;
      }
      U += d.stepU;
      V += d.stepV;
      dens.step(1);
    }
    const Integer stopL = col;

    // Right edge.
    col = hi;
    d.uvAt(col, i, U, V);
    dens.begin(col, i);
    for (; col >= stopL; --col) {
      const Cardinal cov = coverage(col);
      if (cov == 256) break;
      if (d.antiAlias) {
        putMasked(col, W::edge(falloffOf<kFast>(d, U, V), cov, o, dens.n()));
      } else if (cov > d.threshold) {
        break;
      }
      U -= d.stepU;
      V -= d.stepV;
      dens.step(-1);
    }
    const Integer stopR = col;

    // Fall-off, from each side inwards until the density reaches full.
    Integer coreL = stopL, coreR = stopR;
    if (d.useFalloff) {
      coreL = falloffLoop<kFast, W>(d, stopL, stopR, 1, i, dens, put, mask.m != nullptr, putMasked);
      coreR =
          falloffLoop<kFast, W>(d, stopR, coreL, -1, i, dens, put, mask.m != nullptr, putMasked);
    }

    // Core.
    if (coreL <= coreR) {
      if (kFast && !Density::kPattern && mask.m == nullptr) {
        put.coreRun(coreL, coreR, W::core(o, 255));
      } else {
        dens.beginCore(coreL, i);
        for (col = coreL; col <= coreR; ++col) putMasked(col, W::core(o, dens.coreN()));
      }
    }
  }
}

template <class Shape, class Density, class Putter>
void drawRowsWith(const DabSetup& d, const Shape& shape, Density& dens, Putter& put,
                  const MaskReader& mask, MixSampler* mix, bool useReference) {
  if (useReference) {
    drawRows<false>(d, shape, dens, put, mask, mix);
  } else {
    drawRows<true>(d, shape, dens, put, mask, mix);
  }
}

// Runs the driver with the put of the chosen path.
template <class Shape, class Density>
void dispatchPath(const DabSetup& d, const Shape& shape, Density& dens, bool a8Bit, bool erase,
                  TChannel* ch8, TMTC* img, T8BitBlendProc proc, Cardinal color,
                  const MaskReader& mask, MixSampler* mix, const TPenSurface& surface,
                  bool useReference) {
  const Byte c8 = static_cast<Byte>(color & 255u);
  if (a8Bit && proc == &Blend8Max) {
    Put8<true> p{ch8, c8};
    drawRowsWith(d, shape, dens, p, mask, nullptr, useReference);
  } else if (a8Bit && proc == &Blend8Mix) {
    Put8<false> p{ch8, c8};
    drawRowsWith(d, shape, dens, p, mask, nullptr, useReference);
  } else if (a8Bit) {
    Put8Any p{{}, ch8, proc, c8};
    drawRowsWith(d, shape, dens, p, mask, nullptr, useReference);
  } else if (erase) {
    Erase32 p{{}, img};
    drawRowsWith(d, shape, dens, p, mask, nullptr, useReference);
  } else if (const vtcrows::SRowKernel* rows = vtcrows::rowKernelOf(surface.finalPut4);
             surface.setPixel4 == &callSetPixel4 && rows != nullptr && !useReference) {
    PutStd32 p{img, color, rows};
    drawRowsWith(d, shape, dens, p, mask, mix, useReference);
  } else if (surface.setPixel4 == &callSetPixel4) {
    PutFinal32 p{{}, img, surface.finalPut4, color};
    drawRowsWith(d, shape, dens, p, mask, mix, useReference);
  } else {
    Put32 p{{}, img, surface.setPixel4, color};
    drawRowsWith(d, shape, dens, p, mask, mix, useReference);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Sub-row spans

void ellipseSpansRef(Single B, Single C, Single E, Single x, Single base, TEllipseSpans& out) {
  for (Integer k = 0; k < 16; ++k) {
    const Single Y = base + Single(k) * 0.0625f;
    const Single D = B * B * Y * Y - 4.0f * C * (E * Y * Y - 1.0f);
    const Single sq = std::sqrt(std::max(D, 0.0f));
    out.xl[k] = (-B * Y - sq) / (2.0f * C) + x;
    out.xr[k] = (-B * Y + sq) / (2.0f * C) + x;
    out.crosses[k] = D > 0.0f && out.xl[k] <= out.xr[k];  // false for NaN too
  }
}

void ellipseSpans(Single B, Single C, Single E, Single x, Single base, TEllipseSpans& out) {
  const __m128 vBB = _mm_set1_ps(B * B), vNegB = _mm_set1_ps(-B), vE = _mm_set1_ps(E);
  const __m128 v4C = _mm_set1_ps(4.0f * C), v2C = _mm_set1_ps(2.0f * C), vX = _mm_set1_ps(x);
  const __m128 vOne = _mm_set1_ps(1.0f), vZero = _mm_setzero_ps(), vBase = _mm_set1_ps(base);
  for (Integer k = 0; k < 16; k += 4) {
    const __m128 kf = _mm_set_ps(Single(k + 3), Single(k + 2), Single(k + 1), Single(k));
    const __m128 Y = _mm_add_ps(vBase, _mm_mul_ps(kf, _mm_set1_ps(0.0625f)));
    const __m128 bbyy = _mm_mul_ps(_mm_mul_ps(vBB, Y), Y);
    const __m128 eyy = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(vE, Y), Y), vOne);
    const __m128 D = _mm_sub_ps(bbyy, _mm_mul_ps(v4C, eyy));
    const __m128 sq = _mm_sqrt_ps(_mm_max_ps(D, vZero));
    const __m128 nby = _mm_mul_ps(vNegB, Y);
    const __m128 xl = _mm_add_ps(_mm_div_ps(_mm_sub_ps(nby, sq), v2C), vX);
    const __m128 xr = _mm_add_ps(_mm_div_ps(_mm_add_ps(nby, sq), v2C), vX);
    _mm_storeu_ps(out.xl + k, xl);
    _mm_storeu_ps(out.xr + k, xr);
    const int m = _mm_movemask_ps(_mm_and_ps(_mm_cmpgt_ps(D, vZero), _mm_cmple_ps(xl, xr)));
    for (Integer j = 0; j < 4; ++j) out.crosses[k + j] = (m >> j) & 1;
  }
}

// ---------------------------------------------------------------------------------------
// Coverage

Cardinal subRowCoverageRef(const Integer* L, const Integer* R, Integer c16) {
  Int64 sum = 0;
  for (Integer k = 0; k < 16; ++k) {
    sum += std::clamp<Int64>(Int64(L[k]) - c16, 0, 16) +
           std::clamp<Int64>(Int64(c16) - R[k] + 15, 0, 16);
  }
  return Cardinal(256 - sum);
}

Cardinal subRowCoverage(const Integer* L, const Integer* R, Integer c16) {
  const __m128i c = _mm_set1_epi32(c16), c15 = _mm_set1_epi32(c16 + 15);
  const __m128i zero = _mm_setzero_si128(), sixteen = _mm_set1_epi16(16);
  auto lterms = [&](Integer k) {
    const __m128i a = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(L + k)), c);
    const __m128i b =
        _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(L + k + 4)), c);
    return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), zero), sixteen);
  };
  auto rterms = [&](Integer k) {
    const __m128i a = _mm_sub_epi32(c15, _mm_loadu_si128(reinterpret_cast<const __m128i*>(R + k)));
    const __m128i b =
        _mm_sub_epi32(c15, _mm_loadu_si128(reinterpret_cast<const __m128i*>(R + k + 4)));
    return _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(a, b), zero), sixteen);
  };
  __m128i s =
      _mm_add_epi16(_mm_add_epi16(lterms(0), lterms(8)), _mm_add_epi16(rterms(0), rterms(8)));
  s = _mm_add_epi16(s, _mm_srli_si128(s, 8));
  s = _mm_add_epi16(s, _mm_srli_si128(s, 4));
  s = _mm_add_epi16(s, _mm_srli_si128(s, 2));
  return 256u - Cardinal(_mm_cvtsi128_si32(s) & 0xFFFF);
}

// ---------------------------------------------------------------------------------------
// Sub-row ends

void subRowEndsRef(const TEllipseSpans& sp, Single clampLo, Single clampHi, Integer origin16,
                   Integer miss, TSubRowEnds& out) {
  out.first = 0;
  out.last = -1;
  out.minL = out.maxR = 0;
  for (Integer k = 1; k <= 16; ++k) {
    if (!sp.crosses[k - 1]) {
      out.L[k - 1] = out.R[k - 1] = miss;
      continue;
    }
    const Single xl = std::clamp(sp.xl[k - 1], clampLo, clampHi);
    const Single xr = std::clamp(sp.xr[k - 1], clampLo, clampHi);
    out.L[k - 1] = Integer(std::floor(16.0f * xl + 0.5f)) - 1 - origin16;
    out.R[k - 1] = Integer(std::floor(16.0f * xr + 0.5f)) - 1 - origin16;
    const Integer fl = Integer(std::floor(xl)), fr = Integer(std::floor(xr));
    if (out.last < out.first) {
      out.first = k;
      out.minL = fl;
      out.maxR = fr;
    } else {
      out.minL = std::min(out.minL, fl);
      out.maxR = std::max(out.maxR, fr);
    }
    out.last = k;
  }
}

namespace {

// floor of four floats within 32 bits: truncate, then one less where that rose.
inline __m128i floorPs(__m128 x) {
  const __m128i t = _mm_cvttps_epi32(x);
  return _mm_add_epi32(t, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(t), x)));
}
inline __m128i minEpi32(__m128i a, __m128i b) {
  const __m128i m = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(m, b), _mm_andnot_si128(m, a));
}
inline __m128i maxEpi32(__m128i a, __m128i b) {
  const __m128i m = _mm_cmpgt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b));
}
inline Integer hmin(__m128i v) {
  v = minEpi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = minEpi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(v);
}
inline Integer hmax(__m128i v) {
  v = maxEpi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = maxEpi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(v);
}

}  // namespace

void subRowEnds(const TEllipseSpans& sp, Single clampLo, Single clampHi, Integer origin16,
                Integer miss, TSubRowEnds& out) {
  const __m128 lo = _mm_set1_ps(clampLo), hi = _mm_set1_ps(clampHi);
  const __m128 v16 = _mm_set1_ps(16.0f), half = _mm_set1_ps(0.5f);
  const __m128i off = _mm_set1_epi32(origin16 + 1), vMiss = _mm_set1_epi32(miss);
  const __m128i big = _mm_set1_epi32(0x7FFFFFFF), small = _mm_set1_epi32(Integer(0x80000000u));
  __m128i vmin = big, vmax = small;
  unsigned mask = 0;
  for (Integer k = 0; k < 16; k += 4) {
    // Crossing flags of four sub-rows as all-ones lanes.
    const __m128i cr = _mm_sub_epi32(
        _mm_setzero_si128(),
        _mm_set_epi32(sp.crosses[k + 3], sp.crosses[k + 2], sp.crosses[k + 1], sp.crosses[k]));
    // std::clamp(x, lo, hi) = x < lo ? lo : (hi < x ? hi : x); the crossings are never NaN.
    const __m128 xl = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(sp.xl + k), lo), hi);
    const __m128 xr = _mm_min_ps(_mm_max_ps(_mm_loadu_ps(sp.xr + k), lo), hi);
    const __m128i L = _mm_sub_epi32(floorPs(_mm_add_ps(_mm_mul_ps(v16, xl), half)), off);
    const __m128i R = _mm_sub_epi32(floorPs(_mm_add_ps(_mm_mul_ps(v16, xr), half)), off);
    _mm_store_si128(reinterpret_cast<__m128i*>(out.L + k),
                    _mm_or_si128(_mm_and_si128(cr, L), _mm_andnot_si128(cr, vMiss)));
    _mm_store_si128(reinterpret_cast<__m128i*>(out.R + k),
                    _mm_or_si128(_mm_and_si128(cr, R), _mm_andnot_si128(cr, vMiss)));
    vmin = minEpi32(vmin, _mm_or_si128(_mm_and_si128(cr, floorPs(xl)), _mm_andnot_si128(cr, big)));
    vmax =
        maxEpi32(vmax, _mm_or_si128(_mm_and_si128(cr, floorPs(xr)), _mm_andnot_si128(cr, small)));
    mask |= unsigned(_mm_movemask_ps(_mm_castsi128_ps(cr))) << k;
  }
  if (mask == 0) {
    out.first = 0;
    out.last = -1;
    out.minL = out.maxR = 0;
    return;
  }
  out.first = Integer(__builtin_ctz(mask)) + 1;
  out.last = 32 - Integer(__builtin_clz(mask));
  out.minL = hmin(vmin);
  out.maxR = hmax(vmax);
}

// ---------------------------------------------------------------------------------------
// Fall-off runs

Cardinal falloffAtRef(Integer h, std::int64_t U, std::int64_t V) {
  const ShapeTables& t = shapeTables();
  const Int64 au = U < 0 ? -U : U, av = V < 0 ? -V : V;
  const Int64 ui = std::min<Int64>(au >> 16, kShapeTableRim);
  const Int64 vi = std::min<Int64>(av >> 16, kShapeTableRim);
  return Cardinal(t.fall[std::size_t(h) * kN + t.dist[std::size_t(vi) * kN + std::size_t(ui)]]) >>
         8;
}

Cardinal falloffAt(Integer h, std::int64_t U, std::int64_t V) {
  return falloffAtRow(shapeTables().fall.data() + std::size_t(h) * kN, U, V);
}

void falloffRunRef(Integer h, std::int64_t U, std::int64_t V, std::int64_t dU, std::int64_t dV,
                   Byte* out) {
  for (Integer k = 0; k < kFalloffRun; ++k) {
    out[k] = Byte(falloffAtRef(h, U, V));
    U += dU;
    V += dV;
  }
}

namespace {

void falloffRunRow(const Word* row, Int64 U, Int64 V, Int64 dU, Int64 dV, Byte* out) {
  // Lanes hold 32-bit coordinates: every one of the sixteen must fit.
  constexpr Int64 kLim = Int64(1) << 30, kStepLim = Int64(1) << 25;
  if (U < -kLim || U > kLim || V < -kLim || V > kLim || dU < -kStepLim || dU > kStepLim ||
      dV < -kStepLim || dV > kStepLim) {
    for (Integer k = 0; k < kFalloffRun; ++k) {
      out[k] = Byte(falloffAtRow(row, U, V));
      U += dU;
      V += dV;
    }
    return;
  }
  const Integer u = Integer(U), v = Integer(V), du = Integer(dU), dv = Integer(dV);
  __m128i vu = _mm_set_epi32(u + 3 * du, u + 2 * du, u + du, u);
  __m128i vv = _mm_set_epi32(v + 3 * dv, v + 2 * dv, v + dv, v);
  const __m128i du4 = _mm_set1_epi32(4 * du), dv4 = _mm_set1_epi32(4 * dv);
  const __m128i rim = _mm_set1_epi32(kShapeTableRim);
  auto absIndex = [&](__m128i x) {
    const __m128i sgn = _mm_srai_epi32(x, 31);
    return minEpi32(_mm_srli_epi32(_mm_sub_epi32(_mm_xor_si128(x, sgn), sgn), 16), rim);
  };
  alignas(16) Integer dist[kFalloffRun];
  for (Integer k = 0; k < kFalloffRun; k += 4) {
    // u in the low and v in the high half of each lane: one madd gives u^2 + v^2.
    const __m128i uv = _mm_or_si128(absIndex(vu), _mm_slli_epi32(absIndex(vv), 16));
    const __m128 sq = _mm_cvtepi32_ps(_mm_madd_epi16(uv, uv));
    _mm_store_si128(reinterpret_cast<__m128i*>(dist + k),
                    minEpi32(_mm_cvttps_epi32(_mm_sqrt_ps(sq)), rim));
    vu = _mm_add_epi32(vu, du4);
    vv = _mm_add_epi32(vv, dv4);
  }
  for (Integer k = 0; k < kFalloffRun; ++k) out[k] = Byte(row[dist[k]] >> 8);
}

}  // namespace

void falloffRun(Integer h, std::int64_t U, std::int64_t V, std::int64_t dU, std::int64_t dV,
                Byte* out) {
  falloffRunRow(shapeTables().fall.data() + std::size_t(h) * kN, U, V, dU, dV, out);
}

Integer firstFullFalloff(const Byte* f) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
  const unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(255)))));
  return m == 0 ? kFalloffRun : Integer(__builtin_ctz(m));
}

void falloffWeightsRef(const Byte* f, Byte o, Byte* w) {
  for (Integer k = 0; k < kFalloffRun; ++k) w[k] = Byte(div255(Cardinal(o) * f[k]));
}

// ---------------------------------------------------------------------------------------
// Constant-weight runs

void blend8MaxRunRef(PByte dst, Integer n, Byte v, Byte w) {
  for (Integer k = 0; k < n; ++k) Blend8Max(dst + k, v, w);
}

void blend8MaxRun(PByte dst, Integer n, Byte v, Byte w) {
  const Byte m = Byte(mul255(v, w));
  const __m128i vm = _mm_set1_epi8(char(m));
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    _mm_storeu_si128(p, _mm_max_epu8(_mm_loadu_si128(p), vm));
  }
  for (; k < n; ++k)
    if (m > dst[k]) dst[k] = m;
}

void blend8MixRunRef(PByte dst, Integer n, Byte v, Byte w) {
  for (Integer k = 0; k < n; ++k) Blend8Mix(dst + k, v, w);
}

namespace {
// (x * 32897) >> 23 of 16-bit lanes: the high half of the product, then 7 more bits.
inline __m128i div255Epu16(__m128i x) {
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(32897))), 7);
}
}  // namespace

void falloffWeights(const Byte* f, Byte o, Byte* w) {
  const __m128i zero = _mm_setzero_si128(), vo = _mm_set1_epi16(short(o));
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f));
  const __m128i lo = div255Epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), vo));
  const __m128i hi = div255Epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), vo));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_packus_epi16(lo, hi));
}

void blend8MaxWeightsRef(PByte dst, Byte v, const Byte* w, Integer n) {
  for (Integer k = 0; k < n; ++k) Blend8Max(dst + k, v, w[k]);
}

void blend8MaxWeights(PByte dst, Byte v, const Byte* w, Integer n) {
  const __m128i zero = _mm_setzero_si128(), vv = _mm_set1_epi16(short(v));
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i ww = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k));
    const __m128i lo = div255Epu16(_mm_mullo_epi16(_mm_unpacklo_epi8(ww, zero), vv));
    const __m128i hi = div255Epu16(_mm_mullo_epi16(_mm_unpackhi_epi8(ww, zero), vv));
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    _mm_storeu_si128(p, _mm_max_epu8(_mm_loadu_si128(p), _mm_packus_epi16(lo, hi)));
  }
  for (; k < n; ++k) Blend8Max(dst + k, v, w[k]);
}

void blend8MixWeightsRef(PByte dst, Byte v, const Byte* w, Integer n) {
  for (Integer k = 0; k < n; ++k) Blend8Mix(dst + k, v, w[k]);
}

void blend8MixWeights(PByte dst, Byte v, const Byte* w, Integer n) {
  const __m128i zero = _mm_setzero_si128(), vv = _mm_set1_epi16(short(v)),
                v255 = _mm_set1_epi16(255);
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    const __m128i ww = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k));
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    const __m128i d = _mm_loadu_si128(p);
    auto half = [&](__m128i d16, __m128i w16) {
      return div255Epu16(
          _mm_add_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(v255, w16)), _mm_mullo_epi16(vv, w16)));
    };
    const __m128i lo = half(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(ww, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(ww, zero));
    _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
  }
  for (; k < n; ++k) Blend8Mix(dst + k, v, w[k]);
}

void blend8MixRun(PByte dst, Integer n, Byte v, Byte w) {
  // target * (255 - w) + v * w stays below 65536.
  const __m128i iw = _mm_set1_epi16(short(255 - w)), vw = _mm_set1_epi16(short(Cardinal(v) * w));
  const __m128i zero = _mm_setzero_si128();
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    __m128i* p = reinterpret_cast<__m128i*>(dst + k);
    const __m128i d = _mm_loadu_si128(p);
    const __m128i lo =
        div255Epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), iw), vw));
    const __m128i hi =
        div255Epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), iw), vw));
    _mm_storeu_si128(p, _mm_packus_epi16(lo, hi));
  }
  for (; k < n; ++k) Blend8Mix(dst + k, v, w);
}

void putPixelStdRunRef(psBGRA dst, Integer n, Cardinal col, Cardinal w) {
  for (Integer k = 0; k < n; ++k) putPixelStd(dst + k, col, w);
}

// The packed normal put lives with the image core's row kernels; these are its brush names.
void putPixelStdRun(psBGRA dst, Integer n, Cardinal col, Cardinal w) {
  vtcrows::stdRowConst(dst, col, n, w);
}

void putPixelStdWeightsRef(psBGRA dst, Cardinal col, const Byte* w, Integer n) {
  for (Integer k = 0; k < n; ++k) putPixelStd(dst + k, col, w[k]);
}

void putPixelStdWeights(psBGRA dst, Cardinal col, const Byte* w, Integer n) {
  vtcrows::stdRowConstWeights(dst, col, w, n);
}

// ---------------------------------------------------------------------------------------
// Tables

const Word* shapeDistanceTable() { return shapeTables().dist.data(); }
const Word* shapeFalloffTable() { return shapeTables().fall.data(); }

Word shapeDistance(Integer u, Integer v) {
  u = std::clamp(u, 0, kShapeTableRim);
  v = std::clamp(v, 0, kShapeTableRim);
  return shapeTables().dist[std::size_t(v) * kN + u];
}

Word shapeFalloff(Integer h, Integer d) {
  h = std::clamp(h, 0, kShapeTableRim);
  d = std::clamp(d, 0, kShapeTableRim);
  return shapeTables().fall[std::size_t(h) * kN + d];
}

// ---------------------------------------------------------------------------------------
// Renderer

TShapeRenderer::TShapeRenderer() { shapeTables(); }

void TShapeRenderer::SetTarget(TChannel* A8BitImage, TMTC* A32BitImage) {
  F8BitImage = A8BitImage;
  F32BitImage = A32BitImage;
}

void TShapeRenderer::SetMask(CBlockImage* AMaskImage, TPoint AOffset, bool AEnabled) {
  FMaskImage = AMaskImage;
  FMaskOffset = AOffset;
  FUseMask = AEnabled;
}

void TShapeRenderer::SetRenderMode(Byte AMode) { FRenderMode = AMode; }

void TShapeRenderer::SetDrawMode(TPenDrawMode ADrawMode) {
  FDrawMode = ADrawMode;
  F8BitBlendProc = (ADrawMode == pdm1Channel) ? Blend8Mix : Blend8Max;
}

void TShapeRenderer::SetVersion(Cardinal AVersion) {
  FVersion = AVersion;
  if (AVersion == 0)
    FAntiThreshold = 128;
  else if (AVersion == 2)
    FAntiThreshold = 0;
}

void TShapeRenderer::SetRipmap(TChannel* ABig, TChannel* ASmall, Single ARatio) {
  FBigRipmap = ABig;
  FSmallRipmap = ASmall;
  FRipmapRatio = ARatio;
}

void TShapeRenderer::SetRenderParam(const TShapeRenderParam& AParam) { FRenderParam = AParam; }

void TShapeRenderer::Rendering(const TShapeRenderParam& AParam) {
  FRenderParam = AParam;
  FDrawRect = TRect{};

  bool a8Bit = false, erase = false;
  if (FDrawMode == pdm1Channel) {
    // clang-format off
    switch (FRenderMode) {
      case 0: F8BitBlendProc = Blend8Max; FRenderParam.color.setWord(255); break;
      case 1: F8BitBlendProc = Blend8Mix; FRenderParam.color.setWord(255); break;
      case 2: F8BitBlendProc = Blend8Mix; FRenderParam.color.setWord(0); break;
      default: return;
    }
    // clang-format on
    a8Bit = true;
  } else if (FDrawMode == pdmBrush) {
    switch (FRenderMode) {
      // clang-format off
      case 0: FRenderParam.color.setWord(255); a8Bit = true; break;
      case 1: break;
      case 2: erase = true; break;
      default: return;
    }
  } else {
    // clang-format on
    return;
  }
  if (a8Bit ? !isImageEnable(F8BitImage) : !isImageEnable(F32BitImage)) return;

  // The stroke's setters forward to this surface's final puts while the dab is drawn.
  const PenSurfaceScope surface(FSurface);
  if (FRenderParam.drawPattern) {
    renderPattern(a8Bit, erase);
  } else {
    renderEllipse(a8Bit, erase);
  }
}

void TShapeRenderer::renderEllipse(bool a8Bit, bool erase) {
  TShapeRenderParam& p = FRenderParam;
  // The stored roundness is clamped; NaN falls to 0 (no area).
  // The record is packed: copy fields out before handing them to std::min/max by reference.
  const Single roundness = p.roundness, hardIn = p.hardness, diameter = p.diameter;
  p.roundness = (roundness >= 0.0f) ? std::min(roundness, 1.0f) : 0.0f;
  // Hardness outside 0..1 would index past the fall-off table.
  const Single hardness = (hardIn >= 0.0f) ? std::min(hardIn, 1.0f) : 0.0f;
  const Single q = p.roundness;
  const Single r = std::max(diameter, 0.0f) / 2.0f;

  DabSetup d;
  d.x = p.x;
  d.y = p.y;
  d.c = p.radcos;
  d.s = p.radsin;
  if (!setupFalloff(d, r, hardness, q)) return;
  const Single R = d.R, Rr = d.Rr;

  Single hw, hh;
  if (q == 1.0f) {
    hw = hh = R;
  } else {
    const Single c = p.radcos, s = p.radsin;
    hw = std::sqrt((R * c) * (R * c) + (Rr * s) * (Rr * s));
    hh = std::sqrt((R * s) * (R * s) + (Rr * c) * (Rr * c));
  }
  const sSize target = a8Bit ? F8BitImage->size() : F32BitImage->size();
  if (!dabBox(p.x, p.y, hw, hh, target, d.rect)) return;
  FDrawRect = d.rect;

  const Single c = p.radcos, s = p.radsin;
  const Single R2 = R * R, Rr2 = Rr * Rr;
  EllipseShape shape;
  shape.C = c * c / R2 + s * s / Rr2;
  shape.B = 2.0f * s * c * (Rr2 - R2) / (R2 * Rr2);
  shape.E = s * s / R2 + c * c / Rr2;
  shape.x = p.x;

  d.antiAlias = p.antiAlias;
  d.threshold = FAntiThreshold;
  d.o = p.opacity;

  MaskReader mask;
  if (FUseMask && FMaskImage != nullptr) mask = {FMaskImage, FMaskOffset.x, FMaskOffset.y};
  MixSampler mix{F32BitImage, &FMixColor, (d.rect.y0 + d.rect.y1) / 2};
  const bool sampleMix = !a8Bit && !erase && p.mixColor;
  PlainDensity dens;
  dispatchPath(d, shape, dens, a8Bit, erase, F8BitImage, F32BitImage, F8BitBlendProc,
               p.color.word(), mask, sampleMix ? &mix : nullptr, FSurface, FUseReference);
}

void TShapeRenderer::renderPattern(bool a8Bit, bool erase) {
  const TShapeRenderParam& p = FRenderParam;
  if (FBigRipmap == nullptr || FSmallRipmap == nullptr) return;
  const Single hardIn = p.hardness;  // packed field: copy before std::min takes a reference
  const Single hardness = (hardIn >= 0.0f) ? std::min(hardIn, 1.0f) : 0.0f;
  // The pattern's roundness is not clamped; without area (or NaN) nothing is drawn.
  const Single q = p.roundness;
  if (!(q > 0.0f) || !(p.diameter > 0.0f)) return;
  const Single a = p.diameter / 2.0f;
  const Single e = p.diameter * q / 2.0f;
  const Single c = p.radcos, s = p.radsin;

  DabSetup d;
  d.x = p.x;
  d.y = p.y;
  d.c = c;
  d.s = s;
  if (!setupFalloff(d, a, hardness, q)) return;

  PatternShape shape{makeNibRect(a, e, c, s), p.x};
  const sSize target = a8Bit ? F8BitImage->size() : F32BitImage->size();
  if (!dabBox(p.x, p.y, shape.rect.halfWidth, shape.rect.halfHeight, target, d.rect)) return;
  FDrawRect = d.rect;

  d.antiAlias = p.antiAlias;
  d.threshold = FAntiThreshold;
  d.o = p.opacity;

  NibDensity dens{};
  dens.big = FBigRipmap;
  dens.small = FSmallRipmap;
  dens.ratio = FRipmapRatio;
  dens.x = p.x;
  dens.y = p.y;
  dens.c = c;
  dens.s = s;
  dens.a = a;
  dens.e = e;
  dens.diameter = p.diameter;
  dens.minor = p.diameter * q;
  dens.Wb = Single(FBigRipmap->Width());
  dens.Hb = Single(FBigRipmap->Height());
  dens.Ws = Single(FSmallRipmap->Width());
  dens.Hs = Single(FSmallRipmap->Height());
  dens.fixedCore = FVersion != 1;
  dens.initSteps();

  MaskReader mask;
  if (FUseMask && FMaskImage != nullptr) mask = {FMaskImage, FMaskOffset.x, FMaskOffset.y};
  MixSampler mix{F32BitImage, &FMixColor, (d.rect.y0 + d.rect.y1) / 2};
  const bool sampleMix = !a8Bit && !erase && p.mixColor;
  dispatchPath(d, shape, dens, a8Bit, erase, F8BitImage, F32BitImage, F8BitBlendProc,
               p.color.word(), mask, sampleMix ? &mix : nullptr, FSurface, FUseReference);
}

sBGRA TShapeRenderer::FirstMixedColor(Integer AX, Integer AY, Integer AArea, sBGRA AColor) const {
  if (!isImageEnable(F32BitImage)) return AColor;
  const Int64 area = std::min<Int64>(AArea, 50);
  const Int64 y0 = std::max<Int64>(Int64(AY) - area, 0);
  const Int64 y1 = std::min<Int64>(Int64(AY) + area, F32BitImage->Height() - 1);
  const Int64 x0 = std::max<Int64>(Int64(AX) - area, 0);
  const Int64 x1 = std::min<Int64>(Int64(AX) + area, F32BitImage->Width() - 1);
  if (y0 > y1 || x0 > x1) return AColor;
  Cardinal sb = 0, sg = 0, sr = 0;
  for (Int64 yy = y0; yy <= y1; ++yy) {
    const sBGRA* row = F32BitImage->seekPixel(0, Integer(yy));
    for (Int64 xx = x0; xx <= x1; ++xx) {
      const sBGRA px = row[xx];
      const Cardinal ia = 255u - px.a;
      sb += (AColor.b * ia + px.b * Cardinal(px.a)) / 255u;
      sg += (AColor.g * ia + px.g * Cardinal(px.a)) / 255u;
      sr += (AColor.r * ia + px.r * Cardinal(px.a)) / 255u;
    }
  }
  const Cardinal n = Cardinal((y1 - y0 + 1) * (x1 - x0 + 1));
  sBGRA out = AColor;
  out.b = Byte(sb / n);
  out.g = Byte(sg / n);
  out.r = Byte(sr / n);
  return out;
}

}  // namespace vg
