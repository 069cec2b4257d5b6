// Inverse mapping of the free transform: for destination pixels (or pixel-grid corners) the
// source position inside the transform's source rectangle, as a blend of the projective map and
// the inverse bilinear map of the quadrilateral weighted by the perspective ratio.
//
// Positions handed on are integers in 1/64 source pixel (kNoSource marks none) or TPointF
// source pixels (NaN X marks none). Each form has a fast implementation and, beside it, a plain
// one that follows the same arithmetic step by step; the two agree bit for bit.
//
// Arithmetic: Single throughout. Along a destination row the homography numerators and the
// denominator advance by a, d and g per pixel from a start evaluated directly at the row's
// first pixel, and so do the bilinear products q.X a.Y and q.X b.Y (by a.Y and b.Y); q.Y a.X
// and q.Y b.X are formed once per row.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/types.h"
#include "transform/homography.h"
#include "transform/transformTypes.h"

namespace vg {

// The state a mapping reads, taken at once under the transform's point lock.
struct MappingInput {
  TStdTransformPoints snap{};   // the snapped quadrilateral
  TStdTransformPoints first{};  // the source rectangle's points (whole numbers)
  Integer firstWidth = 0, firstHeight = 0;
  sSize paper;
  Word ratio = 100;     // chooses projective (100), bilinear (0) or the blend
  Single blend = 1.0f;  // the blend weight of the projective position
  bool newer = true;    // newer arithmetic: projective parameters relative to F0
};

// The rectangle of pixels x0 .. x1 - 1, y0 .. y1 - 1 at level L (grid points x0 .. x1); clamped
// to the paper or not.
sRect mappingDestRect(const MappingInput& in, Integer level, bool clampToPaper);

// floor(log2(sqrt(x))) of the footprint and the position of sqrt(x) inside its octave, 0 .. 254.
Byte ripmapInterpolateWeight(Single x);

// The homography of level L for the input (relative to F0 under the newer arithmetic).
bool mappingHomography(const MappingInput& in, Integer level, HomographyParam& p);

// Source centres of the pixels of rect (mappingDestRect clamped) at level L into out, row
// stride `stride` records, record (x, y) at y * stride + x; only tiTransformCenter is written.
// inPaperUnits: positions in level-0 1/64 pixels, else in level-L ones.
void mapInversePos(const MappingInput& in, Integer level, bool inPaperUnits, const sRect& rect,
                   TTransformInfo* out, std::ptrdiff_t stride);
void mapInversePosPlain(const MappingInput& in, Integer level, bool inPaperUnits, const sRect& rect,
                        TTransformInfo* out, std::ptrdiff_t stride);

// Full records (centres, ripmap levels and weights) of the pixels of rect at level 0; record
// (x, y) at (y - originY) * stride + (x - originX). stop (may be nil) is polled after the first
// pixel and then after every run of at most 64 pixels of a row (the plain form: after every
// pixel): a set flag ends the walk there and the answer is false. maxU / maxV are raised to the
// levels written (start them at 0).
bool mapTransformInfo(const MappingInput& in, const sRect& rect, TTransformInfo* out,
                      std::ptrdiff_t stride, TPoint origin, const std::atomic<bool>* stop,
                      Integer& maxU, Integer& maxV);
bool mapTransformInfoPlain(const MappingInput& in, const sRect& rect, TTransformInfo* out,
                           std::ptrdiff_t stride, TPoint origin, const std::atomic<bool>* stop,
                           Integer& maxU, Integer& maxV);

// Source positions in level-L pixels of the grid points x0 .. x1, y0 .. y1 of rect; point (x, y)
// at (y - originY) * stride + (x - originX). NaN for none.
void mapGridPositions(const MappingInput& in, Integer level, const sRect& rect, TPointF* out,
                      std::ptrdiff_t stride, TPoint origin);

}  // namespace vg
