// Tiles: the working rectangle covered with square or triangular tiles in two or three colours,
// each painted opaque with its own opacity as weight, through the selection; the layer's own
// pixels are not read. The pattern starts at the rectangle's top-left corner.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/vtc.h"
#include "core/vtcBlendRows.h"
#include "filters/filterCommands.h"
#include "filters/filterPointOps.h"
#include "filters/geometricFilters.h"
#include "filters/geometricMath.h"

namespace vg {
namespace {

struct STileSetup {
  Integer n = 0, tw = 0;
  sBGRA c[3]{};
  fptrPixelPut4core put = nullptr;
};

// False for a record without a valid context, length, colour count or width.
bool tileSetup(const sFlt4Params* p, const void* obj, Integer len, STileSetup& s) {
  if (!isValidFlt4Params(p) || len != kFltLen4) return false;
  sFltObj4 r;
  std::memcpy(&r, obj, sizeof r);
  if (r.data0.b1 > 1) return false;
  s.n = 2 + r.data0.b1;
  s.tw = r.data0.w1;
  if (s.tw < 8) return false;
  s.c[0].setWord(Cardinal(r.data1.all));
  s.c[1].setWord(Cardinal(r.data2.all));
  s.c[2].setWord(Cardinal(r.data3.all));
  s.put = filterPut(p->layerPrt);
  return true;
}

Integer ceilCount(Integer a, Integer b) { return Integer(std::ceil(double(a) / double(b))); }

}  // namespace

namespace {

// The square tiles under the whole selection block by block: each block run of a row split at
// the tiles' edges, each piece at its tile's opacity (tile column c of tile row r takes colour
// (r mod n + c) mod n, as the tile walk counts them).
void tileSquareRows(sFlt4Params* p, const STileSetup& s, Integer cols, Integer rows) {
  const sRect& M = p->maskRect;
  const Integer tw = s.tw;
  sRect area{
      M.x0, M.y0,
      Integer(std::min<std::int64_t>(std::int64_t(M.x0) + std::int64_t(cols) * tw, p->dstRect.x1)),
      Integer(std::min<std::int64_t>(std::int64_t(M.y0) + std::int64_t(rows) * tw, p->dstRect.y1))};
  if (!intersectRect(area, p->dstRect)) return;
  // Each row's first colour, and the last run's first tile column with its share of the colour:
  // the runs of a block start in the same column.
  std::vector<Integer> rowColour(std::size_t(area.y1 - area.y0));
  for (Integer y = area.y0; y < area.y1; ++y)
    rowColour[std::size_t(y - area.y0)] = ((y - M.y0) / tw) % s.n;
  Integer runX = area.x0 - 1, runColumn = 0, runColour = 0;
  forBlockRuns(p->layerTC, area, [&](psBGRA px, Integer x, Integer end, Integer y) {
    if (px == nullptr) return;
    if (x != runX) {
      runX = x;
      runColumn = (x - M.x0) / tw;
      runColour = runColumn % s.n;
    }
    // The run's first tile column and its colour, then the next ones counted on.
    std::int64_t c = runColumn;
    Integer k = rowColour[std::size_t(y - area.y0)] + runColour;
    if (k >= s.n) k -= s.n;
    for (Integer i = x; i < end; ++c, k = k + 1 == s.n ? 0 : k + 1) {
      const Integer pieceEnd = Integer(std::min<std::int64_t>(end, M.x0 + (c + 1) * tw));
      const sBGRA& t = s.c[k];
      const Cardinal col = t.word() | 0xFF000000u;
      if (p->layerPrt)
        vtcrows::stdRowConst(px, col, pieceEnd - i, t.a);
      else
        blendRowOpaqueConst(px, pieceEnd - i, col, t.a);
      px += pieceEnd - i;
      i = pieceEnd;
    }
  });
}

template <bool AFast>
bool tileSquaresBody(sFlt4Params* p, const void* obj, Integer len) {
  STileSetup s;
  if (!tileSetup(p, obj, len, s)) return false;
  const sRect& M = p->maskRect;
  const Integer tw = s.tw;
  const Integer cols = ceilCount(M.x1 - M.x0, tw), rows = ceilCount(M.y1 - M.y0, tw);
  if (AFast && p->fnEffectMask == &effectMaskNone) {
    tileSquareRows(p, s, cols, rows);
    return true;
  }
  for (Integer r = 0; r < rows; ++r) {
    Integer k = r % s.n - 1;
    for (Integer c = 0; c < cols; ++c) {
      k = (k + 1) % s.n;
      const Cardinal o = s.c[k].a;
      const Cardinal col = s.c[k].word() | 0xFF000000u;
      sRect t{M.x0 + c * tw, M.y0 + r * tw, M.x0 + c * tw + tw, M.y0 + r * tw + tw};
      if (!intersectRect(t, p->dstRect)) continue;
      if constexpr (AFast) {
        geoPutRuns(p, p->layerPrt, t, o, [col](Integer, Integer) { return col; });
        continue;
      }
      for (Integer y = t.y0; y < t.y1; ++y)
        for (Integer x = t.x0; x < t.x1; ++x) {
          const Cardinal m = effectWeight(p, x, y);
          if (m == 0) continue;
          if (psBGRA px = p->layerTC->seekPixelNC(x, y)) s.put(px, col, o * m / 255);
        }
    }
  }
  return true;
}

}  // namespace

bool tileSquares(sFlt4Params* p, const void* obj, Integer len) {
  return tileSquaresBody<true>(p, obj, len);
}
bool tileSquaresPlain(sFlt4Params* p, const void* obj, Integer len) {
  return tileSquaresBody<false>(p, obj, len);
}

namespace {

// The mixed colour of a triangle pixel; NChannel is double in the averaged middle column.
template <class N>
bool tileTriangleColour(const sBGRA& Y, const N nb, const N ng, const N nr, const N na, Single f,
                        Cardinal& col, Single& S) {
  const Single w = 1.0f - f;
  const Single aY = Single(Y.a) * w / 255.0f;
  S = Single(Single(Y.a) * w + na * f);
  const Single aN = Single(na * f / 255.0f);
  if (S == 0 || aY + aN == 0) return false;
  const Single inv = 1.0f / (aY + aN);
  const auto mix = [&](Byte y, N n) {
    return Cardinal(Integer(std::trunc((Single(y) * aY + n * aN) * inv + 0.5f)));
  };
  col = mix(Y.b, nb) | mix(Y.g, ng) << 8 | mix(Y.r, nr) << 16 | 0xFF000000u;
  return true;
}

}  // namespace

bool tileTriangles(sFlt4Params* p, const void* obj, Integer len) {
  STileSetup s;
  if (!tileSetup(p, obj, len, s)) return false;
  const sRect& M = p->maskRect;
  const Integer tw = s.tw;
  const Integer th = Integer(std::trunc(double(tw) * 0.8660254 + 0.5));
  const Single hw = Single(tw) / 2.0f;
  const Integer cols = ceilCount(M.x1 - M.x0, tw), rows = ceilCount(M.y1 - M.y0, th);
  for (Integer r = 0; r < rows; ++r) {
    Integer idx = r % s.n;
    const bool even = r % 2 == 0;
    for (Integer c = 0; c < cols; ++c) {
      const sBGRA X = s.c[idx], Y = s.c[(idx + 1) % s.n], Z = s.c[(idx + 2) % s.n];
      idx = (idx + 2) % s.n;
      const Integer tx0 = M.x0 + c * tw, ty0 = M.y0 + r * th;
      sRect t{tx0, ty0, tx0 + tw, ty0 + th};
      if (!intersectRect(t, M)) continue;
      for (Integer y = t.y0; y < t.y1; ++y) {
        const Integer tr = y - ty0;
        const Integer ty = even ? tr : th - 1 - tr;
        for (Integer x = t.x0; x < t.x1; ++x) {
          if (!isPointInRect(p->dstRect, {x, y})) continue;
          const Cardinal m = effectWeight(p, x, y);
          if (m == 0) continue;
          const Integer u = x - tx0;
          const Single du = std::fabs(hw - Single(u));
          const Single f = clampFloat(
              Single(((double(du) + 0.5) / tw + (ty + 0.5) * 0.5 / th - 0.5) * tw), 0.0f, 1.0f);
          Cardinal col = 0;
          Single S = 0;
          bool ok;
          if (2 * u - 1 == tw) {
            ok = tileTriangleColour<double>(Y, (X.b + Z.b) * 0.5, (X.g + Z.g) * 0.5,
                                            (X.r + Z.r) * 0.5, (X.a + Z.a) * 0.5, f, col, S);
          } else {
            const sBGRA& Nc = hw > Single(u) ? X : Z;
            ok = tileTriangleColour<Single>(Y, Single(Nc.b), Single(Nc.g), Single(Nc.r),
                                            Single(Nc.a), f, col, S);
          }
          if (!ok) continue;
          const Cardinal w = Cardinal(Integer(std::trunc(Single(m) * S / 255.0f + 0.5f)));
          if (psBGRA px = p->layerTC->seekPixelNC(x, y)) s.put(px, col, w);
        }
      }
    }
  }
  return true;
}

namespace {
bool tileKernel(sFlt4Params* p, const void* obj, Integer len, fptrFilter4 ASquares) {
  if (!isValidFlt4Params(p) || len != kFltLen4) return false;
  const Byte shape = static_cast<const Byte*>(obj)[0];
  if (shape == 0) return tileTriangles(p, obj, len);
  if (shape == 1) return ASquares(p, obj, len);
  return false;
}
}  // namespace

bool kernelTile(sFlt4Params* p, const void* obj, Integer len) {
  return tileKernel(p, obj, len, &tileSquares);
}
bool kernelTilePlain(sFlt4Params* p, const void* obj, Integer len) {
  return tileKernel(p, obj, len, &tileSquaresPlain);
}

// Square, two colours, width 32, black at full opacity.
sFltObj4 gLastTile{{.all = 1 | 32 << 16},
                   {.all = Integer(0xFF000000u)},
                   {.all = Integer(0xFF000000u)},
                   {.all = Integer(0xFF000000u)}};

bool filterTile(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiTile), AWindow, AFlow, ALayerIndex, AUseStored);
}

bool eventFilterTile(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                     const void* ARecord) {
  return runFilterEntry(filterRow(fiTile), nullptr, APaper, AFlow, ALayerIndex, APush, ARecord);
}

}  // namespace vg
