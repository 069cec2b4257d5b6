// The dab driver of the shape renderer: the per-dab set-up, the two shapes (ellipse and nib
// pattern), the nib's density, the selection mask and the canvas sampler the renderer fills
// in, and drawDab, which walks the dab's rows (sub-row spans, coverage, edge, fall-off and
// core loops) and puts each pixel through the path chosen for the target.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "brush/blendProc8.h"
#include "brush/brushParam.h"
#include "brush/nibPattern.h"
#include "brush/shapeKernels.h"
#include "core/TrueCnvs.h"
#include "core/blocks.h"
#include "core/channel.h"
#include "core/penPixel.h"
#include "core/types.h"

namespace vg::dab {

using Int64 = std::int64_t;

constexpr Integer kN = kShapeTableSize;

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

inline Int64 roundFix(Single v) {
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
  bool rimZero = false;  // every anti-aliased edge pixel has fall-off 0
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
bool setupFalloff(DabSetup& d, Single r, Single hardness, Single roundness);
// Integer box [floor(x - hw), floor(y - hh), ceil(x + hw), ceil(y + hh)) met with the target.
bool dabBox(Single x, Single y, Single hw, Single hh, sSize target, TRect& out);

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

// The set-up and shape of an elliptical dab on a target of the given size (roundness and
// hardness clamped into 0..1, opacity and anti-aliasing from the record; the threshold is
// left to the caller). False when the dab draws nothing there.
bool setupEllipse(const TShapeRenderParam& p, sSize target, DabSetup& d, EllipseShape& shape);

// What the weight of an edge pixel (one not wholly covered) of an anti-aliased elliptical dab
// is made of: its coverage (out of 256) and the fall-off byte the row walk gives it. The left
// edge is walked rightwards from the row's first column up to the first wholly covered one,
// the right edge leftwards from the last column down to the last wholly covered one (or the
// left edge's end). False when (col, row) is not on an edge (or the dab is too far out for
// 32-bit sixteenths).
struct EdgeTerms {
  Cardinal falloff = 0;
  Cardinal coverage = 0;
};
bool ellipseEdgeTerms(const DabSetup& d, const EllipseShape& shape, Integer col, Integer row,
                      EdgeTerms& out);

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

  // What a target row of the mask holds over the columns it was read for.
  enum class RowKind { Zero, Full, Mixed };
  // Reads columns lo..hi of target row `row` a block at a time into out[0 .. hi - lo] (the
  // values apply weights by) and answers whether every value is 0 (the row draws nothing), 255
  // (the same as no mask) or neither. A Zero row may leave out unwritten.
  RowKind readRow(Integer row, Integer lo, Integer hi, Byte* out) const;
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

// Draws one dab through the put of the chosen path: the 8-bit target with proc (a8Bit), the
// 32-bit target's alpha removal (erase) or its colour through the surface's setters; mix,
// when given, samples the canvas colours on the way.
void drawDab(const DabSetup& d, const EllipseShape& shape, PlainDensity& dens, bool a8Bit,
             bool erase, TChannel* ch8, TMTC* img, T8BitBlendProc proc, Cardinal color,
             const MaskReader& mask, MixSampler* mix, const TPenSurface& surface,
             bool useReference);
void drawDab(const DabSetup& d, const PatternShape& shape, NibDensity& dens, bool a8Bit, bool erase,
             TChannel* ch8, TMTC* img, T8BitBlendProc proc, Cardinal color, const MaskReader& mask,
             MixSampler* mix, const TPenSurface& surface, bool useReference);

}  // namespace vg::dab
