// Small pieces shared by the resampling loops (apply and view composite): the transformed
// rectangle of a level, the footprint of a destination pixel from its four grid corners, and
// the array lookups of the two layouts.
#pragma once

#include <cmath>

#include "core/exUtils.h"
#include "core/types.h"
#include "transform/selectTransform.h"
#include "transform/transformGeometry.h"

namespace vg::resample {

// The smallest and largest corner coordinates, limited to the paper when one is given.
inline sRect cornerBounds(const TStdTransformPoints& p, Integer level, const sSize* paper) {
  const Single s = static_cast<Single>(1 << level);
  Single x0 = p[0].x, y0 = p[0].y, x1 = x0, y1 = y0;
  for (Integer k = 1; k < 4; ++k) {
    x0 = std::fmin(x0, p[k].x);
    y0 = std::fmin(y0, p[k].y);
    x1 = std::fmax(x1, p[k].x);
    y1 = std::fmax(y1, p[k].y);
  }
  if (paper != nullptr) {
    x0 = std::fmax(x0, 0.0f);
    y0 = std::fmax(y0, 0.0f);
    x1 = std::fmin(x1, static_cast<Single>(paper->x));
    y1 = std::fmin(y1, static_cast<Single>(paper->y));
  }
  return {floorPos(x0 / s), floorPos(y0 / s), positionToInt(std::ceil(x1 / s)),
          positionToInt(std::ceil(y1 / s))};
}
// (Floor(min X / s), Floor(min Y / s), Ceil(max X / s), Ceil(max Y / s)) of the four corners.
inline sRect cornerRect(const TStdTransformPoints& p, Integer level) {
  return cornerBounds(p, level, nullptr);
}
// The same with the corners first limited to the paper (0 .. paper size).
inline sRect cornerRectOnPaper(const TStdTransformPoints& p, sSize paper, Integer level) {
  return cornerBounds(p, level, &paper);
}

// The source rectangle of the first points: floor of the top-left, ceiling of the bottom-right.
inline sRect firstRect(const TStdTransformPoints& f) {
  return {floorPos(f[mtTopLeft].x), floorPos(f[mtTopLeft].y),
          positionToInt(std::ceil(f[mtBottomRight].x)),
          positionToInt(std::ceil(f[mtBottomRight].y))};
}

// The footprint of a destination pixel from its grid corners against the source area src:
// false (skip the pixel) for a corner without source or when no corner lies in src, or when
// the bounding box misses src. F: the bounding box clipped to src; A0 its area before and A1
// after the clipping.
inline bool footprint(TPointF tl, TPointF tr, TPointF bl, TPointF br, const sFRect& src, sFRect& F,
                      Single& A0, Single& A1) {
  if (std::isnan(tl.x) || std::isnan(bl.x) || std::isnan(tr.x) || std::isnan(br.x)) return false;
  if (!isFPointInFRect(src, tl.x, tl.y) && !isFPointInFRect(src, tr.x, tr.y) &&
      !isFPointInFRect(src, bl.x, bl.y) && !isFPointInFRect(src, br.x, br.y))
    return false;
  F.x0 = std::fmin(std::fmin(tl.x, tr.x), std::fmin(bl.x, br.x));
  F.x1 = std::fmax(std::fmax(tl.x, tr.x), std::fmax(bl.x, br.x));
  F.y0 = std::fmin(std::fmin(tl.y, tr.y), std::fmin(bl.y, br.y));
  F.y1 = std::fmax(std::fmax(tl.y, tr.y), std::fmax(bl.y, br.y));
  A0 = (F.x1 - F.x0) * (F.y1 - F.y0);
  F.x0 = std::fmax(F.x0, src.x0);
  F.y0 = std::fmax(F.y0, src.y0);
  F.x1 = std::fmin(F.x1, src.x1);
  F.y1 = std::fmin(F.y1, src.y1);
  if (!(F.x1 > F.x0 && F.y1 > F.y0)) return false;
  A1 = (F.x1 - F.x0) * (F.y1 - F.y0);
  return true;
}

// The footprint in 1/64 pixel relative to (ox, oy).
inline TRect footprint64(const sFRect& F, Single ox, Single oy) {
  return {floorPos((F.x0 - ox) * 64.0f), floorPos((F.y0 - oy) * 64.0f),
          floorPos((F.x1 - ox) * 64.0f), floorPos((F.y1 - oy) * 64.0f)};
}

// A reduced when the footprint reaches past the content: roundHalfAway(a * A1 / A0).
inline Byte partAlpha(Byte a, Single A0, Single A1) {
  if (!(A0 > A1)) return a;
  return static_cast<Byte>(roundHalfAway(static_cast<Single>(a) * A1 / A0));
}

// The four grid corners of pixel (x, y) of a grid laid out from (r.x0, r.y0) with row stride
// `stride` points; false when the pixel's corners are not all in the grid.
inline bool gridCorners(const TPointF* grid, const sRect& r, std::ptrdiff_t stride, Integer x,
                        Integer y, TPointF& tl, TPointF& tr, TPointF& bl, TPointF& br) {
  if (grid == nullptr || x < r.x0 || y < r.y0 || x >= r.x1 || y >= r.y1) return false;
  const TPointF* p = grid + std::ptrdiff_t(y - r.y0) * stride + (x - r.x0);
  tl = p[0];
  tr = p[1];
  bl = p[stride];
  br = p[stride + 1];
  return true;
}

// The footprint of pixel (x, y) of a corner grid (laid out from its rectangle's top-left) against
// src, as footprint(); false also when the pixel's corners are not in the grid.
inline bool gridFootprint(const TMappingArray<TPointF>& G, Integer x, Integer y, const sFRect& src,
                          sFRect& F, Single& A0, Single& A1) {
  TPointF tl, tr, bl, br;
  return gridCorners(G.data.get(), G.rect, G.rect.x1 - G.rect.x0 + 1, x, y, tl, tr, bl, br) &&
         footprint(tl, tr, bl, br, src, F, A0, A1);
}

// The rectangle-layout record of paper pixel (x, y); nil outside the array.
inline const TTransformInfo* rectRecord(const TMappingArray<TTransformInfo>& a, Integer x,
                                        Integer y) {
  const sRect& r = a.rect;
  if (a.data == nullptr || x < r.x0 || y < r.y0 || x >= r.x1 || y >= r.y1) return nullptr;
  return a.data.get() + std::ptrdiff_t(y - r.y0) * (r.x1 - r.x0) + (x - r.x0);
}

inline bool hasSource(const TTransformInfo& t) {
  return t.tiTransformCenter.x != kNoSource && t.tiTransformCenter.y != kNoSource;
}

// x * 64 kept in 32 bits as the loops compare it (positions are paper pixels, far inside).
inline Integer times64(Integer v) { return static_cast<Integer>(static_cast<Cardinal>(v) << 6); }

}  // namespace vg::resample
