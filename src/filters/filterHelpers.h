// The smaller routines the filter kernels share: area averages, the whole-rectangle kernels,
// the random colours of the noise filter and their generator, the weighted-sample accumulators
// of the distortion kernels, the raised-cosine table and the sampling routines kept for the
// second filter generation.
#pragma once

#include <cstdint>

#include "base/types.h"
#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "filters/filterParams.h"

namespace vg {

class CBlockVMTC;
class TMTC;

// ---- Area averages of a plain image over r (inside the image) ----
// The alpha-weighted colour mean of each row (Single), rows without alpha skipped but counted;
// the colour the sum of the row means over the row count, truncated; alpha the total alpha
// over the area. Transparent black when there is no alpha at all.
void averageRectRows(sBGRA& AOut, const TMTC* AImage, const sRect& r);
// The same with each row summed pixel by pixel in 64 bits: the reference of the one above,
// which sums four pixels at a time.
void averageRectRowsPlain(sBGRA& AOut, const TMTC* AImage, const sRect& r);
// averageRectRows of a row of cells side by side, taken a source row at a time along them: the
// running sums of each cell (its row means in the B, G, R lanes, its total alpha).
struct SRowsAverage {
  Single mean[4] = {0, 0, 0, 0};
  std::int64_t total = 0;
};
// The widest cell addRowMeans takes: a row's products then fit 24 bits, so single precision
// holds its sums exactly, as averageRectRows' 64-bit sums convert.
constexpr Integer kMaxRowMeanWidth = 256;
// Row y's pixels row[x] for edges[k] <= x < edges[k + 1] added to AAverages[k], k < ACount
// (edges rising, no cell wider than kMaxRowMeanWidth).
void addRowMeans(SRowsAverage* AAverages, const sBGRA* row, const Integer* edges, Integer ACount);
// The colour of a cell r from its sums, as averageRectRows ends.
void storeRowsAverage(sBGRA& AOut, const sRect& r, const SRowsAverage& AAverage);
// The alpha-weighted mean over the whole area in 64-bit integers; alpha the total over the area.
void averageRect(sBGRA& AOut, const TMTC* AImage, const sRect& r);

// ---- Whole-rectangle kernels (the record's length must be 0) ----
// Every pixel blended towards transparent black at its weight.
bool clearDstRect(sFlt4Params* AParam, const void* AObj, Integer ALen);
// Every pixel blended towards the flow pixel at its weight (weight 0 included).
bool copyFlowToLayer(sFlt4Params* AParam, const void* AObj, Integer ALen);

// ---- Random colours of the noise filter ----
// The process-wide generator: seed := seed * 134775813 + 1, then (seed * range) >> 32.
std::uint32_t& sharedRandSeed();
Cardinal sharedRandom(Cardinal ARange);
// Three values below the record's range: three independent draws, or one for all three.
struct SNoiseColor {
  Cardinal c[3];
};
void noiseRandomColor(SNoiseColor& AOut, Cardinal ARange);
void noiseRandomGray(SNoiseColor& AOut, Cardinal ARange);

// ---- Weighted samples of the distortion kernels ((x, y) inside the image) ----
// The pixel's alpha times the weight added to the total; answers k, about that product over
// 255.
inline Cardinal addSampleAlphaWeight(Cardinal& ATotal, const sBGRA* p, Cardinal AWeight) {
  const Cardinal w2 = Cardinal(p->a) * AWeight;
  ATotal += w2;
  const Cardinal k = (w2 >> 8) + (w2 >> 16) + (w2 >> 24);
  return k + (k >> 23);
}
// addSampleAlphaWeight, each colour sum grown by channel * k; answers k (0 for a transparent
// pixel). Inline: the bilinear samplers call it four times a pixel.
inline Cardinal addAlphaWeightedSample(Cardinal& ASumB, Cardinal& ASumG, Cardinal& ASumR,
                                       Cardinal& ATotal, const TMTC* AImage, Integer x, Integer y,
                                       Cardinal AWeight) {
  const sBGRA* p = AImage->seekPixel(x, y);
  if (p->a == 0) return 0;
  const Cardinal k = addSampleAlphaWeight(ATotal, p, AWeight);
  ASumB += p->b * k;
  ASumG += p->g * k;
  ASumR += p->r * k;
  return k;
}
// The same with each colour sum grown by trunc(channel * (A / 255) * k) in double precision.
Cardinal addAlphaWeightedSample2(Cardinal& ASumB, Cardinal& ASumG, Cardinal& ASumR,
                                 Cardinal& ATotal, const TMTC* AImage, Integer x, Integer y,
                                 Cardinal AWeight);

// (1 - cos(i * pi / 256)) / 2 for i = 0..255.
const float* raisedCosineTable();

// ---- Second-generation sampling ----
// a mod b, never negative (b > 0).
Integer modPositive(Integer a, Integer b);
bool isInsideSize(Integer w, Integer h, Integer x, Integer y);
bool isInsideVMTC(const CBlockVMTC* AImage, Integer x, Integer y);
bool isInsideMTC(const TMTC* AImage, Integer x, Integer y);
// Each sum grown by weight * channel; false outside the image.
bool addWeightedPixelVMTC(const CBlockVMTC* AImage, Integer x, Integer y, Integer& ASumA,
                          Integer& ASumR, Integer& ASumG, Integer& ASumB, Integer AWeight);
bool addWeightedPixelMTC(const TMTC* AImage, Integer x, Integer y, Integer& ASumA, Integer& ASumR,
                         Integer& ASumG, Integer& ASumB, Integer AWeight);
// The bilinear mix at the 16.16 position of the neighbours inside the image (0 when none);
// with AWrap the position and the neighbours wrap around the image.
Cardinal getBilinearPixelVMTC(const CBlockVMTC* AImage, fixp x, fixp y, bool AWrap);
Cardinal getBilinearPixelMTC(const TMTC* AImage, fixp x, fixp y, bool AWrap);
// Destination pixel (x, y) := the wrapped bilinear source at (sx, sy).
void putBilinearWrapPixel(const CBlockVMTC* ASource, CBlockVMTC* ADest, Integer x, Integer y,
                          fixp sx, fixp sy);
void clearMatrix3x3(double AMatrix[9]);
// ADest := ASource over the sum of ASource (a sum of 0 taken as 1); answers the sum.
double normalizeKernel3x3(double ADest[9], const double ASource[9]);
// The weighted sum of nine pixels (row by row) per channel, alpha included, clamped and
// truncated.
Cardinal applyKernel3x3(const double AWeights[9], const Cardinal APixels[9]);

// a - b * trunc(a / b) brought into [0, b) for b > 0 (a value that lands on b, or below 0 by
// up to two periods, is moved by one or two periods); NaN stays NaN.
double fmodPositive(double a, double b);

// trunc(x + 0.5) for x >= 0, trunc(x - 0.5) otherwise (NaN gives 0, values past the 64-bit
// range the nearest end).
std::int64_t roundHalfAway(double x);

}  // namespace vg
