// TSelectTransform's mapping entry points: the snapshot taken under the point lock, the arrays
// of the paper and rectangle layouts, and their validity flags.
#include <algorithm>

#include "transform/inverseMapping.h"
#include "transform/selectTransform.h"
#include "transform/transformGeometry.h"

namespace vg {

MappingInput TSelectTransform::mappingInput(bool snappedBlend) const {
  MappingInput in;
  {
    Guard g(FPointsLock);
    in.snap = FSnapViewPoints;
    in.ratio = FPerspectiveRatio;
    in.blend =
        static_cast<Single>(snappedBlend ? FSnapPerspectiveRatio : FPerspectiveRatio) / 100.0f;
  }
  in.first = FFirstPoints;
  in.firstWidth = FFirstWidth;
  in.firstHeight = FFirstHeight;
  in.paper = FPaperSize;
  in.newer = isNewTransformProc();
  return in;
}

bool TSelectTransform::transformPointsIsConvex() const { return pointsAreConvex(snapViewPoints()); }

bool TSelectTransform::calcHomographyParam(Integer AImageIndex, HomographyParam& p) const {
  return mappingHomography(mappingInput(false), AImageIndex, p);
}

void TSelectTransform::calcInversePos(Integer AImageIndex, bool inPaperUnits) {
  const MappingInput in = mappingInput(false);
  if (!pointsAreConvex(in.snap)) return;
  // The paper layout covers the paper whichever method the transform started with.
  const std::size_t W = static_cast<std::size_t>(FPaperSize.x);
  const std::size_t H = static_cast<std::size_t>(FPaperSize.y);
  if (!FTransformInfoArray.reserve(W * H)) return;
  FTransformInfoArray.rect = {0, 0, FPaperSize.x, FPaperSize.y};
  TTransformInfo* out = FTransformInfoArray.data.get();
  const std::ptrdiff_t stride = FPaperSize.x;
  for (Integer y = FPrevCalcRect.y0; y < FPrevCalcRect.y1; ++y)
    for (Integer x = FPrevCalcRect.x0; x < FPrevCalcRect.x1; ++x)
      out[y * stride + x].tiTransformCenter = {kNoSource, kNoSource};
  const sRect r = mappingDestRect(in, AImageIndex, true);
  FPrevCalcRect = r;
  mapInversePos(in, AImageIndex, inPaperUnits, r, out, stride);
}

void TSelectTransform::CalcTransformPos(Integer AImageIndex) {
  if (FMappingType == mmIntegration) {
    const MappingInput in = mappingInput(false);
    const std::size_t W = static_cast<std::size_t>(FPaperSize.x);
    const std::size_t H = static_cast<std::size_t>(FPaperSize.y);
    if (!FCalcPosArray.reserve((W + 1) * (H + 1))) return;
    FCalcPosArray.rect = {0, 0, FPaperSize.x, FPaperSize.y};
    const sRect r = mappingDestRect(in, AImageIndex, true);
    if (r.x1 > r.x0)
      mapGridPositions(in, AImageIndex, r, FCalcPosArray.data.get(), FPaperSize.x + 1, {0, 0});
  } else {
    calcInversePos(AImageIndex, true);
  }
  FPosCalculated = true;
  FCalcPosIndex = AImageIndex;
}

void TSelectTransform::CalcAllTransformPos(Integer AImageIndex) {
  const MappingInput in = mappingInput(false);
  const sRect r = mappingDestRect(in, AImageIndex, false);
  const std::size_t w = static_cast<std::size_t>(r.x1 - r.x0) + 1;
  const std::size_t h = static_cast<std::size_t>(r.y1 - r.y0) + 1;
  if (r.x1 <= r.x0 || !FAllCalcPosArray.reserve(w * h)) return;
  FAllCalcPosArray.rect = r;
  mapGridPositions(in, AImageIndex, r, FAllCalcPosArray.data.get(), static_cast<std::ptrdiff_t>(w),
                   {r.x0, r.y0});
  FAllPosCalculated = true;
  FCalcPosIndex = AImageIndex;
}

void TSelectTransform::calcTransformInfoApply(Integer& AMaxXLevel, Integer& AMaxYLevel) {
  AMaxXLevel = AMaxYLevel = 0;
  const MappingInput in = mappingInput(true);
  if (!pointsAreConvex(in.snap)) return;
  const std::size_t W = static_cast<std::size_t>(FPaperSize.x);
  const std::size_t H = static_cast<std::size_t>(FPaperSize.y);
  if (!FTransformInfoArray.reserve(W * H)) return;
  FTransformInfoArray.rect = {0, 0, FPaperSize.x, FPaperSize.y};
  const sRect r = mappingDestRect(in, 0, true);
  if (!mapTransformInfo(in, r, FTransformInfoArray.data.get(), FPaperSize.x, {0, 0},
                        &stopMergeFlagRef(), AMaxXLevel, AMaxYLevel))
    return;
  FPosCalculated = true;
  FCalcPosIndex = 0;
}

void TSelectTransform::calcTransformInfoPreview(Integer& AMaxXLevel, Integer& AMaxYLevel) {
  AMaxXLevel = AMaxYLevel = 0;
  const MappingInput in = mappingInput(false);
  if (!pointsAreConvex(in.snap)) return;
  const sRect r = mappingDestRect(in, 0, false);
  const std::size_t w = static_cast<std::size_t>(r.x1 - r.x0);
  const std::size_t h = static_cast<std::size_t>(r.y1 - r.y0);
  if (r.x1 <= r.x0 || !FAllTransformInfoArray.reserve(w * h)) return;
  FAllTransformInfoArray.rect = r;
  mapTransformInfo(in, r, FAllTransformInfoArray.data.get(), static_cast<std::ptrdiff_t>(w),
                   {r.x0, r.y0}, nullptr, AMaxXLevel, AMaxYLevel);
  FAllPosCalculated = true;
  FCalcPosIndex = 0;
}

}  // namespace vg
