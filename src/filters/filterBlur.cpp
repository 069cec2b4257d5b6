// Blur, strong blur (with the kernels of older recordings), sharpen, strong sharpen, custom
// sharpen and find edges: weight tables for the alpha-weighted convolution, and the edge
// detector's own loop.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/TrueCnvs.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterConvolution.h"
#include "filters/filterCore.h"

namespace vg {
namespace {

// The first pair is the offset of the window's corner from the pixel, the second its width and
// height. Width times height must equal the length of the table passed with the box: 9 entries
// here, 25 for kBox5.
constexpr sBox kBox3{-1, -1, 3, 3};
constexpr sBox kBox5{-2, -2, 5, 5};

// clang-format off
constexpr Integer kBlurTable[9] = {0, 1, 0,
                                   1, 4, 1,
                                   0, 1, 0};
constexpr Integer kBlurOldTable[9] = {1, 1, 1,
                                      1, 1, 1,
                                      1, 1, 1};
// The centre weighs no more than its four direct neighbours, 2 of a total of 14, which makes this
// blur wider than kBlurTable.
constexpr Integer kBlurStrongTable[9] = {1, 2, 1,
                                         2, 2, 2,
                                         1, 2, 1};
constexpr Integer kBlurStrongOldTable[25] = {1, 1, 1, 1, 1,
                                             1, 1, 1, 1, 1,
                                             1, 1, 1, 1, 1,
                                             1, 1, 1, 1, 1,
                                             1, 1, 1, 1, 1};
// Negative neighbours push the pixel away from its surroundings. The total stays positive, 8 - 4 =
// 4, as it does in kSharpStrongTable with 12 - 8 = 4.
constexpr Integer kSharpTable[9] = { 0, -1,  0,
                                    -1,  8, -1,
                                     0, -1,  0};
constexpr Integer kSharpStrongTable[9] = {-1, -1, -1,
                                          -1, 12, -1,
                                          -1, -1, -1};
// clang-format on

// The find-edges weights of the neighbours (x-1, y-1), (x, y-1), (x+1, y-1), (x-1, y), (x+1, y),
// (x-1, y+1), (x, y+1), (x+1, y+1); the divisor is 5.
constexpr Integer kEdgeWeights[8] = {2, 3, 2, 3, 3, 2, 3, 2};

// Takes the weighted absolute differences from the eight neighbours off white, so a flat area
// gives 255. The weights add up to 20: if every neighbour differs by 10, s is 200 and the result
// 255 - 40 = 215. The largest s is 20 * 255 = 5100, which would give -765, hence the clamp to 0.
Integer edgeChannel(Integer c, const Integer* n) {
  Integer s = 0;
  for (Integer k = 0; k < 8; ++k) s += kEdgeWeights[k] * std::abs(c - n[k]);
  return std::clamp(255 - s / 5, 0, 255);
}

}  // namespace

// Converts to 16.16 fixed point, so 1.5 becomes 98304. The product is formed in double, where
// scaling a Single by 65536 is exact.
fixp floatToFixSat(Single x) {
  const double v = static_cast<double>(x) * 65536.0;
  // NaN fails both range tests below and would reach the integer cast, which is undefined for it.
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return std::numeric_limits<fixp>::min();
  // The limits are tested before the cast because converting an out-of-range double is undefined;
  // 32768.0 scales to 2147483648 and is held at the maximum.
  if (v >= 2147483647.0) return std::numeric_limits<fixp>::max();
  return static_cast<fixp>(std::nearbyint(v));
}

bool kernelBlur(sFlt4Params* p, const void*, Integer) {
  return applyConvolution(p, kBlurTable, kBox3, 0);
}
// Stands in for the row's blur when eventFilterBlur is called with ACurrent false: all nine pixels
// weigh the same.
bool kernelBlurOld(sFlt4Params* p, const void*, Integer) {
  return applyConvolution(p, kBlurOldTable, kBox3, 0);
}
bool kernelBlurStrong(sFlt4Params* p, const void*, Integer) {
  return applyConvolution(p, kBlurStrongTable, kBox3, 0);
}
bool kernelBlurStrongOld(sFlt4Params* p, const void*, Integer) {
  return applyConvolution(p, kBlurStrongOldTable, kBox5, 0);
}
bool kernelSharp4(sFlt4Params* p, const void*, Integer) {
  return applyConvolution(p, kSharpTable, kBox3, 0);
}
bool kernelSharpStrong4(sFlt4Params* p, const void*, Integer) {
  return applyConvolution(p, kSharpStrongTable, kBox3, 0);
}

// The exponents 1.5 and 2/3 cancel, so the result follows 240 * AAmount^(2/3). An amount of 1
// gives about 240.02 and 0.3 about 107.6 before truncToInt; the added 0.5 keeps the first from
// falling just under 240.
Integer sharpCustomSide(Single AAmount) {
  const double v = std::pow(double(AAmount) * std::pow(240.0, 1.5) + 0.5, 2.0 / 3.0);
  return truncToInt(v);
}

// Needs a record of exactly kFltLen2 bytes, whose data0 holds the amount as a float. The centre is
// fixed at 999 and only the four sides vary, so the total is 999 - 4f: 39 for f = 240, and still
// positive up to f = 249.
bool kernelSharpCustom4(sFlt4Params* p, const void* obj, Integer len) {
  if (!isValidFlt4Params(p) || len != kFltLen2 || obj == nullptr) return false;
  sFltObj2 r;
  // Copied out rather than cast, so obj needs no particular alignment.
  std::memcpy(&r, obj, sizeof r);
  const Integer f = sharpCustomSide(r.data0._float);
  // clang-format off
  const Integer table[9] = { 0, -f,  0,
                            -f, 999, -f,
                             0, -f,  0};
  // clang-format on
  return applyConvolution(p, table, kBox3, 0);
}

// Reads colours from flowTC and writes to layerTC through the effect mask. It takes no record, so
// any length but 0 is refused.
bool kernelFindEdge(sFlt4Params* p, const void*, Integer len) {
  if (!isValidFlt4Params(p) || len != 0) return false;
  const TMTC* src = p->flowTC;
  const Integer W = src->Width(), H = src->Height();
  const sRect& r = p->dstRect;
  for (Integer y = r.y0; y < r.y1; ++y) {
    // The neighbours' rows and columns held inside the image: the edge pixels repeat.
    const sBGRA* rows[3] = {src->seekPixel(0, std::clamp(y - 1, 0, H - 1)),
                            src->seekPixel(0, std::clamp(y, 0, H - 1)),
                            src->seekPixel(0, std::clamp(y + 1, 0, H - 1))};
    for (Integer x = r.x0; x < r.x1; ++x) {
      // The centre column is clamped too, so a destination pixel outside the image works from the
      // nearest edge pixel. At x = 0, xl and xc are both 0. Indexing from column 0 relies on each
      // source row being contiguous.
      const Integer xl = std::clamp(x - 1, 0, W - 1), xc = std::clamp(x, 0, W - 1),
                    xr = std::clamp(x + 1, 0, W - 1);
      // The order must match kEdgeWeights, which edgeChannel pairs with these by index: the
      // diagonals get 2, the direct neighbours 3.
      const sBGRA* n[8] = {&rows[0][xl], &rows[0][xc], &rows[0][xr], &rows[1][xl],
                           &rows[1][xr], &rows[2][xl], &rows[2][xc], &rows[2][xr]};
      const sBGRA& c = rows[1][xc];
      Integer nb[8], ng[8], nr[8];
      for (Integer k = 0; k < 8; ++k) {
        nb[k] = n[k]->b;
        ng[k] = n[k]->g;
        nr[k] = n[k]->r;
      }
      sBGRA out;
      out.b = Byte(edgeChannel(c.b, nb));
      out.g = Byte(edgeChannel(c.g, ng));
      out.r = Byte(edgeChannel(c.r, nr));
      // Source alpha plays no part in the differences, and the result is put as an opaque colour.
      out.a = 255;
      psBGRA px = p->layerTC->seekPixelNC(x, y);
      const Cardinal w = effectWeight(p, x, y);
      // A null pointer from seekPixelNC means there is no pixel to write, and zero weight leaves
      // the pixel as it is.
      if (px != nullptr && w != 0) putPixelStd(px, out.word(), w);
    }
  }
  return true;
}

// Held as raw bits because the kernel reads data0 through _float; this pattern is the Single
// nearest 0.3.
sFltObj2 gLastSharpCustom4{{.all = 0x3E99999A}, {}};

// Only data0 is taken over; the rest of ARecord is cleared, so nothing the caller left there
// reaches the filter.
bool lastSharpCustom4Param(sFltObj2& ARecord) {
  clearFltObj2(ARecord);
  ARecord.data0 = gLastSharpCustom4.data0;
  return true;
}

// The commands from here to filterFindEdge differ only in the table row they look up, the same row
// their event counterparts use.
bool filterBlur(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiBlur), AWindow, AFlow, ALayerIndex, AUseStored);
}
bool filterBlurStrong(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                      bool AUseStored) {
  return runFilterCommand(filterRow(fiBlurStrong), AWindow, AFlow, ALayerIndex, AUseStored);
}
bool filterSharp4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiSharp4), AWindow, AFlow, ALayerIndex, AUseStored);
}
bool filterSharpStrong4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                        bool AUseStored) {
  return runFilterCommand(filterRow(fiSharpStrong4), AWindow, AFlow, ALayerIndex, AUseStored);
}
bool filterSharpCustom4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                        bool AUseStored) {
  return runFilterCommand(filterRow(fiSharpCustom4), AWindow, AFlow, ALayerIndex, AUseStored);
}
bool filterFindEdge(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                    bool AUseStored) {
  return runFilterCommand(filterRow(fiFindEdge), AWindow, AFlow, ALayerIndex, AUseStored);
}

// ACurrent chooses the kernel and the last argument together, null with 64 or kernelBlurOld with
// 0, so the two must change as a pair. eventFilterBlurStrong does the same with 65 and 1.
bool eventFilterBlur(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush,
                     bool ACurrent) {
  return runFilterEntry(filterRow(fiBlur), ACurrent ? nullptr : &kernelBlurOld, APaper, AFlow,
                        ALayerIndex, APush, nullptr, ACurrent ? 64 : 0);
}
bool eventFilterBlurStrong(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*,
                           bool APush, bool ACurrent) {
  return runFilterEntry(filterRow(fiBlurStrong), ACurrent ? nullptr : &kernelBlurStrongOld, APaper,
                        AFlow, ALayerIndex, APush, nullptr, ACurrent ? 65 : 1);
}
bool eventFilterSharp4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush) {
  return runFilterEntry(filterRow(fiSharp4), nullptr, APaper, AFlow, ALayerIndex, APush, nullptr);
}
bool eventFilterSharpStrong4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*,
                             bool APush) {
  return runFilterEntry(filterRow(fiSharpStrong4), nullptr, APaper, AFlow, ALayerIndex, APush,
                        nullptr);
}
bool eventFilterFindEdge(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*,
                         bool APush) {
  return runFilterEntry(filterRow(fiFindEdge), nullptr, APaper, AFlow, ALayerIndex, APush, nullptr);
}
// AAmount carries the bits of a Single, not a whole number: 0x3F800000 means 1.0. It is stored
// through data0.all unconverted, and kernelSharpCustom4 reads it back through _float.
bool eventFilterSharpCustom4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*,
                             bool APush, Cardinal AAmount) {
  sFltObj2 r;
  clearFltObj2(r);
  r.data0.all = Integer(AAmount);
  return runFilterEntry(filterRow(fiSharpCustom4), nullptr, APaper, AFlow, ALayerIndex, APush, &r);
}

}  // namespace vg
