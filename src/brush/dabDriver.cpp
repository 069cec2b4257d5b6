#include "brush/dabDriver.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "core/vtcBlendRows.h"

namespace vg::dab {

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
  d.dist = shapeDistanceTable();
  d.fallRow = shapeFalloffTable() + std::size_t(h) * kN;
  d.h = h;
  d.useFalloff = h < kShapeTableRim;
  // An edge pixel (one the rim crosses, not wholly covered) has its centre within a pixel of
  // the rim, so at least 1024 x (1 - 1 / Rr) from the centre in table units (the smaller
  // semi-axis scales the most), less a few units for the truncations of the walk. Where the
  // fall-off row is 0 from there on, every edge weight is 0.
  const double nearRim = std::floor(1024.0 * (1.0 - 1.0 / double(d.Rr))) - 4.0;
  d.rimZero = d.useFalloff && nearRim >= double(shapeFalloffZeroFrom(h));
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

bool setupEllipse(const TShapeRenderParam& p, sSize target, DabSetup& d, EllipseShape& shape) {
  // The record is packed: copy fields out before handing them to std::min/max by reference.
  const Single roundness = p.roundness, hardIn = p.hardness, diameter = p.diameter;
  // NaN roundness falls to 0 (no area); hardness outside 0..1 would index past the table.
  const Single q = (roundness >= 0.0f) ? std::min(roundness, 1.0f) : 0.0f;
  const Single hardness = (hardIn >= 0.0f) ? std::min(hardIn, 1.0f) : 0.0f;
  const Single r = std::max(diameter, 0.0f) / 2.0f;

  d.x = p.x;
  d.y = p.y;
  d.c = p.radcos;
  d.s = p.radsin;
  if (!setupFalloff(d, r, hardness, q)) return false;
  const Single R = d.R, Rr = d.Rr, c = d.c, s = d.s;

  Single hw, hh;
  if (q == 1.0f) {
    hw = hh = R;
  } else {
    hw = std::sqrt((R * c) * (R * c) + (Rr * s) * (Rr * s));
    hh = std::sqrt((R * s) * (R * s) + (Rr * c) * (Rr * c));
  }
  if (!dabBox(p.x, p.y, hw, hh, target, d.rect)) return false;

  const Single R2 = R * R, Rr2 = Rr * Rr;
  shape.C = c * c / R2 + s * s / Rr2;
  shape.B = 2.0f * s * c * (Rr2 - R2) / (R2 * Rr2);
  shape.E = s * s / R2 + c * c / Rr2;
  shape.x = p.x;
  d.antiAlias = p.antiAlias;
  d.o = p.opacity;
  return true;
}

bool ellipseEdgeTerms(const DabSetup& d, const EllipseShape& shape, Integer col, Integer row,
                      EdgeTerms& out) {
  if (row < d.rect.y0 || row >= d.rect.y1) return false;
  const Int64 origin16 = (Int64(d.rect.x0) - 4) * 16;
  const Int64 miss = (Int64(d.rect.x1) + 4) * 16 - origin16;
  if (miss >= (Int64(1) << 29) || Int64(d.rect.x1) >= (Int64(1) << 26)) return false;
  TEllipseSpans sp;
  ellipseSpansRef(shape.B, shape.C, shape.E, shape.x, (Single(row) - d.y) + 0.03125f, sp);
  TSubRowEnds ends;
  subRowEndsRef(sp, Single(d.rect.x0) - 2.0f, Single(d.rect.x1) + 2.0f, Integer(origin16),
                Integer(miss), ends);
  if (ends.last < ends.first) return false;
  const Integer lo = std::clamp(ends.minL, d.rect.x0, d.rect.x1 - 1);
  const Integer hi = std::clamp(ends.maxR, d.rect.x0, d.rect.x1 - 1);
  auto coverage = [&](Integer c) {
    return subRowCoverageRef(ends.L, ends.R, Integer(Int64(c) * 16 - origin16));
  };
  Integer stopL = lo;
  while (stopL <= hi && coverage(stopL) < 256) ++stopL;
  Integer stopR = hi;
  while (stopR >= stopL && coverage(stopR) < 256) --stopR;
  Integer base;
  if (col >= lo && col < stopL) {
    base = lo;
  } else if (col > stopR && col <= hi) {
    base = hi;
  } else {
    return false;
  }
  Int64 U, V;
  d.uvAt(base, row, U, V);
  U += Int64(col - base) * d.stepU;
  V += Int64(col - base) * d.stepV;
  out = {d.falloff(U, V), coverage(col)};
  return true;
}

MaskReader::RowKind MaskReader::readRow(Integer row, Integer lo, Integer hi, Byte* out) const {
  const Int64 my = row + oy;
  if (my < 0 || my >= m->imageSize.y) return RowKind::Zero;
  const Int64 n = Int64(hi) - lo + 1;
  const Int64 by = my >> m->BLOCK_SHIFT;
  const Int64 rowOff = (my & m->BLOCK_UNIT_MASK) * m->BLOCK_UNIT;
  Cardinal any = 0, all = 255;  // OR and AND of every value
  for (Int64 k = 0; k < n;) {
    const Int64 mx = Int64(lo) + ox + k;
    Int64 seg;
    if (mx < 0 || mx >= m->imageSize.x) {
      // Outside the mask: 0 up to its left edge, or to the end of the row.
      seg = mx < 0 ? std::min(n - k, -mx) : n - k;
      std::memset(out + k, 0, std::size_t(seg));
      all = 0;
    } else {
      const Int64 inBlock = mx & m->BLOCK_UNIT_MASK;
      seg = std::min({n - k, Int64(m->BLOCK_UNIT) - inBlock, Int64(m->imageSize.x) - mx});
      const SBlockPack* p = m->seekBlockBP(Integer(mx >> m->BLOCK_SHIFT), Integer(by));
      if (p != nullptr && p->commit && p->vAddr != nullptr) {
        const Byte* src = static_cast<const Byte*>(p->vAddr) + rowOff + inBlock;
        std::memcpy(out + k, src, std::size_t(seg));
        for (Int64 j = 0; j < seg; ++j) {
          any |= src[j];
          all &= src[j];
        }
      } else {
        const Byte v = p != nullptr ? p->bgCol.b : Byte(0);
        std::memset(out + k, v, std::size_t(seg));
        any |= v;
        all &= v;
      }
    }
    k += seg;
  }
  if (any == 0) return RowKind::Zero;
  return all == 255 ? RowKind::Full : RowKind::Mixed;
}

namespace {

// The mask values read for one target row, from column lo on; p == nullptr: no mask applies.
struct MaskRow {
  const Byte* p = nullptr;
  Integer lo = 0;
  Cardinal at(Integer col) const { return p[col - lo]; }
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

// 8-bit with a procedure of the byte-row table, row I chosen at compile time so that the
// procedure inlines; the core and the fall-off go as runs.
template <std::size_t I>
struct Put8 {
  static constexpr bool k8Bit = true;
  static constexpr bool kRuns = true;
  static constexpr const SByteRows& K = kByteRows[I];
  TChannel* ch;
  Byte color;
  PByte row = nullptr;
  void beginRow(Integer i) { row = ch->at(0, i); }
  void put(Integer col, Cardinal w) { K.pixel(row + col, color, static_cast<Byte>(w)); }
  // Columns c0..c1 at one weight (the unmasked core).
  void coreRun(Integer c0, Integer c1, Cardinal w) {
    K.run(row + c0, c1 - c0 + 1, color, static_cast<Byte>(w));
  }
  // Columns c0..c0 + n - 1 with the weights w[0..n - 1].
  void weightRun(Integer c0, const Byte* w, Integer n) { K.weights(row + c0, color, w, n); }
};
// 8-bit with a procedure without rows.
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

// 32-bit with the forwarding setter and the alpha-raising put (an unprotected stroke): its
// weight rows, the core as a row of one weight.
struct PutOver32 {
  static constexpr bool kRuns = true;
  static constexpr bool k8Bit = false;
  TMTC* img;
  Cardinal color;
  psBGRA row = nullptr;
  void beginRow(Integer r) { row = img->seekPixel(0, r); }
  void put(Integer col, Cardinal w) { blendPixelAlphaOver(row + col, color, w); }
  void coreRun(Integer c0, Integer c1, Cardinal w) {
    Byte wb[64];
    std::fill_n(wb, 64, static_cast<Byte>(w));
    for (Integer c = c0; c <= c1; c += 64)
      blendPixelAlphaOverWeights(row + c, color, wb, std::min<Integer>(64, c1 - c + 1));
  }
  void weightRun(Integer c0, const Byte* w, Integer n) {
    blendPixelAlphaOverWeights(row + c0, color, w, n);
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

// The mask bytes of walk offset k (0, 1, ...) in direction dir from at (at[dir x k]), at
// most n of them: how many lead with 0.
Integer zeroRun(const Byte* at, int dir, Integer n) {
  const __m128i zero = _mm_setzero_si128();
  Integer k = 0;
  for (; k + 16 <= n; k += 16) {
    const Byte* p = dir > 0 ? at + k : at - k - 15;
    const unsigned z = unsigned(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero)));
    if (z == 0xFFFFu) continue;
    const unsigned nz = ~z & 0xFFFFu;
    return k + Integer(dir > 0 ? __builtin_ctz(nz) : __builtin_clz(nz << 16));
  }
  while (k < n && at[dir * k] == 0) ++k;
  return k;
}

// A run of n walk offsets (a multiple of 8) cut before the first whole sixteen from offset 16
// on whose mask bytes are all 0 (so that those are stepped over by the next run); offsets from
// left on have no mask bytes.
Integer cutBeforeZeros(const Byte* at, int dir, Integer n, Integer left) {
  const __m128i zero = _mm_setzero_si128();
  for (Integer j = 16; j + 16 <= std::min(n, left); j += 16) {
    const Byte* p = dir > 0 ? at + j : at - j - 15;
    if (_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero)) == 0xFFFF)
      return j;
  }
  return n;
}

// The fall-off loop of one direction (dir +1 rightwards, -1 leftwards) from col while col is
// not beyond stop: puts each pixel until its fall-off reaches full; answers the column where
// it stopped. The fast form computes sixteen fall-offs ahead; for an ellipse whose put has
// runs it also weights them (by the mask row when it holds one) and puts them
// as one run.
template <bool kFast, class W, class Density, class Putter, class PutFn>
Integer falloffLoop(const DabSetup& d, Integer col, Integer stop, int dir, Integer i, Density& dens,
                    Putter& put, MaskRow mrow, PutFn&& putMasked) {
  auto beyond = [&](Integer c) { return dir > 0 ? c > stop : c < stop; };
  // (The rightward loop of a soft dab often reaches the other side: nothing is left here.)
  if (beyond(col)) return col;
  Int64 U, V;
  d.uvAt(col, i, U, V);
  dens.begin(col, i);
  const Cardinal o = d.o;
  const Int64 dU = dir > 0 ? d.stepU : -d.stepU, dV = dir > 0 ? d.stepV : -d.stepV;
  if constexpr (kFast) {
    if constexpr (!Density::kPattern && Putter::kRuns) {
      // Runs of up to kFalloffRowMax, each computed left to right (leftwards, from its
      // leftmost column: the same walk values) as far as the first full fall-off in the
      // walk's direction, weighted (by the mask row when it holds one) and put as one run from
      // its first to its last weight that is not 0 (the zero ring of a soft dab is not put).
      // Both buffers are read and written up to sixteen bytes past a run.
      alignas(16) Byte fr[kFalloffRowMax + kFalloffRun] = {};
      alignas(16) Byte wb[kFalloffRowMax + kFalloffRun];
      while (!beyond(col)) {
        const Integer left = dir > 0 ? stop - col + 1 : col - stop + 1;
        // Pixels to compute (falloffRow takes eights), and those of the run before a full one.
        Integer n = std::min((left + 7) & ~7, kFalloffRowMax);
        if (mrow.p != nullptr) {
          // Columns the mask leaves at 0 put nothing: they are stepped over as the walk would
          // have stepped (a pixel's fall-off does not depend on where its run began), and a run
          // is cut before them. The loop may then go on past full fall-offs under the mask: a
          // full fall-off's weight is the core's (o x 255 / 255 = o), so each pixel still gets
          // the weight it would have.
          const Byte* at = mrow.p + (col - mrow.lo);
          const Integer z = zeroRun(at, dir, left);
          if (z >= 8) {
            col += dir * z;
            if (z == left) return col;
            U += dU * z;
            V += dV * z;
            continue;
          }
          n = cutBeforeZeros(at, dir, n, left);
        }
        Integer m = std::min(left, n);
        if (dir > 0) {
          falloffRow(d.fallRow, U, V, dU, dV, n, fr);
          m = std::min(m, firstFullFalloff(fr, n));
        } else {
          falloffRow(d.fallRow, U + dU * (n - 1), V + dV * (n - 1), d.stepU, d.stepV, n, fr);
          m = std::min(m, n - 1 - lastFullFalloff(fr, n));
        }
        // The run's columns: c0 .. c0 + m - 1, their fall-offs from fr + j0.
        const Integer c0 = dir > 0 ? col : col - m + 1;
        const Integer j0 = dir > 0 ? 0 : n - m;
        Integer first, last;
        falloffWeightSpan(fr + j0, Byte(o), wb, m, first, last);
        // Under a mask row, a run the mask leaves at 0 throughout is not put.
        if (first <= last &&
            (mrow.p == nullptr ||
             maskWeights(wb + first, mrow.p + (c0 + first - mrow.lo), last - first + 1)))
          put.weightRun(c0 + first, wb + first, last - first + 1);
        col += dir * m;
        if (m < n || m == left) return col;
        U += dU * n;
        V += dV * n;
      }
      return col;
    }
    alignas(16) Byte fb[kFalloffRun];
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
    (void)mrow;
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

// Columns c0..c1 at weight w times the mask row, as weight runs (putters with runs); a chunk
// the mask leaves at 0 throughout is not put.
template <class Putter>
void maskedCoreRun(Putter& put, Integer c0, Integer c1, Cardinal w, MaskRow mrow) {
  if constexpr (Putter::kRuns) {
    constexpr Integer kChunk = 64;
    Byte wb[kChunk];
    for (Integer col = c0; col <= c1; col += kChunk) {
      const Integer n = std::min(kChunk, c1 - col + 1);
      if (constMaskWeights(wb, Byte(w), mrow.p + (col - mrow.lo), n)) put.weightRun(col, wb, n);
    }
  } else {
    (void)put, (void)c0, (void)c1, (void)w, (void)mrow;
  }
}

// floor(x / 16).
inline Int64 floorDiv16(Int64 x) { return x >= 0 ? x / 16 : -((15 - x) / 16); }

template <bool kFast, class Shape, class Density, class Putter>
void drawRows(const DabSetup& d, const Shape& shape, Density& dens, Putter& put,
              const MaskReader& mask, MixSampler* mix) {
  using W = Weights<Density::kPattern, Putter::k8Bit>;
  // Ellipse edges by whole spans: the puts with runs leave a pixel alone at weight 0.
  constexpr bool kSpanEdges = !Density::kPattern && Putter::kRuns;
  // Sixteenths are held from the origin 16 (x0 - 4); a sub-row that misses the dab sits
  // beyond every column and counts as wholly uncovered.
  const Int64 origin16 = (Int64(d.rect.x0) - 4) * 16;
  const Int64 kMiss = (Int64(d.rect.x1) + 4) * 16 - origin16;
  // Boxes too wide for 32-bit sixteenths take the 64-bit form.
  const bool narrow = kMiss < (Int64(1) << 29);
  // The SSE floors need every clamped crossing times 16 within 32 bits.
  const bool fastEnds = kFast && narrow && Int64(d.rect.x1) < (Int64(1) << 26);
  // An ellipse's ends straight from its coefficients, eight sub-rows at a time.
  const bool avx2Ends = std::is_same_v<Shape, EllipseShape> && fastEnds && vtcrows::avx2Available();
  const Single clampLo = Single(d.rect.x0) - 2.0f, clampHi = Single(d.rect.x1) + 2.0f;
  Int64 left[17], right[17];
  // Row i's ends in endsOf[(i - y0) & 1]; the AVX2 ends are computed a row ahead, so that
  // their latency passes while the row before is drawn.
  TSubRowEnds endsOf[2];
  auto ellipseEnds = [&](Integer row, TSubRowEnds& out) {
    if constexpr (std::is_same_v<Shape, EllipseShape>)
      ellipseEndsAVX2(shape.B, shape.C, shape.E, shape.x, (Single(row) - d.y) + 0.03125f, clampLo,
                      clampHi, Integer(origin16), Integer(kMiss), out);
  };
  if (avx2Ends) ellipseEnds(d.rect.y0, endsOf[0]);
  const Cardinal o = d.o;
  // The fast form reads the mask a block row at a time: a row under mask 0 is skipped, one
  // under mask 255 drawn as unmasked, any other weighted from the row read.
  thread_local std::vector<Byte> maskRow;
  if (kFast && mask.m != nullptr) maskRow.resize(std::size_t(d.rect.x1 - d.rect.x0));

  for (Integer i = d.rect.y0; i < d.rect.y1; ++i) {
    Integer first = 0, last = -1;
    Int64 minL = 0, maxR = 0;
    TEllipseSpans sp;
    const Single base = (Single(i) - d.y) + 0.03125f;
    TSubRowEnds& ends = endsOf[(i - d.rect.y0) & 1];
    if (avx2Ends) {
      if (i + 1 < d.rect.y1) ellipseEnds(i + 1, endsOf[(i + 1 - d.rect.y0) & 1]);
      first = ends.first;
      last = ends.last;
      minL = ends.minL;
      maxR = ends.maxR;
    } else if (spansOf<kFast>(shape, base, sp); fastEnds) {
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
        ends.maxL = *std::max_element(ends.L, ends.L + 16);
        ends.minR = *std::min_element(ends.R, ends.R + 16);
      }
    }
    if (last < first) continue;

    const Integer lo = Integer(std::max<Int64>(std::min<Int64>(d.rect.x1 - 1, minL), d.rect.x0));
    const Integer hi = Integer(std::min<Int64>(std::max<Int64>(d.rect.x0, maxR), d.rect.x1 - 1));
    if (mix != nullptr) mix->sample(i, lo, hi);
    bool rowMasked = mask.m != nullptr;
    MaskRow mrow;
    if (kFast && rowMasked) {
      const MaskReader::RowKind kind = mask.readRow(i, lo, hi, maskRow.data());
      if (kind == MaskReader::RowKind::Zero) continue;
      rowMasked = kind == MaskReader::RowKind::Mixed;
      if (rowMasked) mrow = MaskRow{maskRow.data(), lo};
    }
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
    auto putMasked = [&](Integer col, Cardinal w) {
      if constexpr (kFast) {
        put.put(col, rowMasked ? div255((w & 255u) * mrow.at(col)) : w);
      } else {
        put.put(col, mask.apply(col, i, w));
      }
    };
    // Edge columns c0..c1 of an ellipse under a put with runs, the walk at column c0 being
    // (Ub, Vb) + (c0 - base) x (stepU, stepV), as the column loop would have stepped it: the
    // fall-off sixteen at a time, coverage only where the fall-off is not 0.
    auto edgeColumns = [&](Integer c0, Integer c1, Int64 Ub, Int64 Vb, Integer base) {
      if (!d.useFalloff) {
        for (Integer col = c0; col <= c1; ++col)
          putMasked(col, W::edge(255, coverage(col), o, 255));
        return;
      }
      alignas(16) Byte fb[kFalloffRowMax];
      for (Integer col = c0; col <= c1; col += kFalloffRowMax) {
        const Int64 k = Int64(col) - base;
        const Integer n = std::min(kFalloffRowMax, c1 - col + 1);
        falloffRow(d.fallRow, Ub + k * d.stepU, Vb + k * d.stepV, d.stepU, d.stepV, (n + 7) & ~7,
                   fb);
        for (Integer j = 0; j < n; ++j)
          if (fb[j] != 0) putMasked(col + j, W::edge(fb[j], coverage(col + j), o, 255));
      }
    };

    Integer stopL, stopR;
    if (kFast && kSpanEdges && narrow && d.antiAlias) {
      // The full columns are those whose sixteen sub-rows all cover them: one interval, found
      // from the ends alone. The edge loops stop at its ends, and only their columns whose
      // fall-off is not 0 are put (weight 0 leaves a pixel as it is).
      const Int64 fullL = floorDiv16(Int64(ends.maxL) + 15 + origin16);
      const Int64 fullR = floorDiv16(Int64(ends.minR) - 15 + origin16);
      if (fullL <= fullR && fullL <= hi && fullR >= lo) {
        stopL = Integer(std::max<Int64>(fullL, lo));
        stopR = Integer(std::min<Int64>(fullR, hi));
      } else {
        stopL = hi + 1;
        stopR = hi;
      }
      Int64 U, V;
      if (lo < stopL && !d.rimZero) {
        d.uvAt(lo, i, U, V);
        edgeColumns(lo, stopL - 1, U, V, lo);
      }
      if (stopR < hi && !d.rimZero) {
        d.uvAt(hi, i, U, V);
        edgeColumns(stopR + 1, hi, U, V, hi);
      }
    } else {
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
      stopL = col;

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
      stopR = col;
    }

    Integer col;
    // Fall-off, from each side inwards until the density reaches full.
    Integer coreL = stopL, coreR = stopR;
    if (d.useFalloff) {
      coreL = falloffLoop<kFast, W>(d, stopL, stopR, 1, i, dens, put, mrow, putMasked);
      coreR = falloffLoop<kFast, W>(d, stopR, coreL, -1, i, dens, put, mrow, putMasked);
    }

    // Core.
    if (coreL <= coreR) {
      if (kFast && !Density::kPattern && !rowMasked) {
        put.coreRun(coreL, coreR, W::core(o, 255));
      } else if (kFast && !Density::kPattern && Putter::kRuns) {
        maskedCoreRun(put, coreL, coreR, W::core(o, 255), mrow);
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

// f(std::integral_constant<std::size_t, index>{}) for an index of kByteRows; false for -1.
template <std::size_t I = 0, class F>
bool withByteRows(Integer index, F&& f) {
  if constexpr (I < std::size(kByteRows)) {
    if (index == Integer(I)) {
      f(std::integral_constant<std::size_t, I>{});
      return true;
    }
    return withByteRows<I + 1>(index, f);
  } else {
    (void)index;
    (void)f;
    return false;
  }
}

// Runs the driver with the put of the chosen path.
template <class Shape, class Density>
void dispatchPath(const DabSetup& d, const Shape& shape, Density& dens, bool a8Bit, bool erase,
                  TChannel* ch8, TMTC* img, T8BitBlendProc proc, Cardinal color,
                  const MaskReader& mask, MixSampler* mix, const TPenSurface& surface,
                  bool useReference) {
  const Byte c8 = static_cast<Byte>(color & 255u);
  if (a8Bit) {
    const bool rows = withByteRows(byteRowsIndex(proc), [&](auto index) {
      Put8<decltype(index)::value> p{ch8, c8};
      drawRowsWith(d, shape, dens, p, mask, nullptr, useReference);
    });
    if (!rows) {
      Put8Any p{{}, ch8, proc, c8};
      drawRowsWith(d, shape, dens, p, mask, nullptr, useReference);
    }
  } else if (erase) {
    Erase32 p{{}, img};
    drawRowsWith(d, shape, dens, p, mask, nullptr, useReference);
  } else if (const vtcrows::SRowKernel* rows = vtcrows::rowKernelOf(surface.finalPut4);
             surface.setPixel4 == &callSetPixel4 && rows != nullptr && !useReference) {
    PutStd32 p{img, color, rows};
    drawRowsWith(d, shape, dens, p, mask, mix, useReference);
  } else if (surface.setPixel4 == &callSetPixel4 && surface.finalPut4 == &blendPixelAlphaOver &&
             !useReference) {
    PutOver32 p{img, color};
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

void drawDab(const DabSetup& d, const EllipseShape& shape, PlainDensity& dens, bool a8Bit,
             bool erase, TChannel* ch8, TMTC* img, T8BitBlendProc proc, Cardinal color,
             const MaskReader& mask, MixSampler* mix, const TPenSurface& surface,
             bool useReference) {
  dispatchPath(d, shape, dens, a8Bit, erase, ch8, img, proc, color, mask, mix, surface,
               useReference);
}

void drawDab(const DabSetup& d, const PatternShape& shape, NibDensity& dens, bool a8Bit, bool erase,
             TChannel* ch8, TMTC* img, T8BitBlendProc proc, Cardinal color, const MaskReader& mask,
             MixSampler* mix, const TPenSurface& surface, bool useReference) {
  dispatchPath(d, shape, dens, a8Bit, erase, ch8, img, proc, color, mask, mix, surface,
               useReference);
}

}  // namespace vg::dab
