// TSelectTransform's mapping entry points: the snapshot taken under the point lock, the arrays
// of the paper and rectangle layouts, and their validity flags.
#include <algorithm>

#include "transform/inverseMapping.h"
#include "transform/selectTransform.h"
#include "transform/transformGeometry.h"

namespace vg {

// Copies the view points and the ratio under one hold of FPointsLock, so a caller maps with a pair
// that belongs together even if another thread changes them meanwhile. The lock is released before
// the first points, the paper size and the procedure flag are read, so these are outside that
// guarantee.
MappingInput TSelectTransform::mappingInput(bool snappedBlend) const {
  MappingInput in;
  {
    Guard g(FPointsLock);
    in.snap = FSnapViewPoints;
    in.ratio = FPerspectiveRatio;
    // The percentage becomes a factor: a ratio of 25 gives a blend of 0.25. Only blend follows
    // snappedBlend; in.ratio stays the unsnapped percentage.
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

namespace {

// A layout whose geometry changed forgets what its arrays held.
void forgetIfChanged(const std::atomic<bool>& calculated, TSelectTransform::TArrayState& a,
                     TSelectTransform::TArrayState& b) {
  if (!calculated.load()) a = b = {};
}

}  // namespace

void TSelectTransform::calcInversePos(Integer AImageIndex, bool inPaperUnits) {
  forgetIfChanged(FPosCalculated, FPaperInfoState, FPaperGridState);
  // Cleared before the early returns, so a run that gives up leaves the array claiming nothing and
  // ensurePaperCentres can tell.
  FPaperInfoState = {};
  const MappingInput in = mappingInput(false);
  if (!pointsAreConvex(in.snap)) return;
  // The paper layout covers the paper whichever method the transform started with.
  const std::size_t W = static_cast<std::size_t>(FPaperSize.x);
  const std::size_t H = static_cast<std::size_t>(FPaperSize.y);
  if (!FTransformInfoArray.reserve(W * H)) return;
  FTransformInfoArray.rect = {0, 0, FPaperSize.x, FPaperSize.y};
  TTransformInfo* out = FTransformInfoArray.data.get();
  const std::ptrdiff_t stride = FPaperSize.x;
  // Wipes just the rectangle of the previous run, not the whole paper. This has to come before
  // FPrevCalcRect is replaced, or old centres would survive where the new rectangle does not
  // reach.
  for (Integer y = FPrevCalcRect.y0; y < FPrevCalcRect.y1; ++y)
    for (Integer x = FPrevCalcRect.x0; x < FPrevCalcRect.x1; ++x)
      out[y * stride + x].tiTransformCenter = {kNoSource, kNoSource};
  const sRect r = mappingDestRect(in, AImageIndex, true);
  FPrevCalcRect = r;
  mapInversePos(in, AImageIndex, inPaperUnits, r, out, stride);
  // Centres in other units stay unmarked, so ensurePaperCentres does not take them for the ones it
  // needs.
  if (inPaperUnits) FPaperInfoState = {akCentres, AImageIndex, 0, 0};
}

void TSelectTransform::calcPaperGrid(Integer AImageIndex) {
  forgetIfChanged(FPosCalculated, FPaperInfoState, FPaperGridState);
  FPaperGridState = {};
  const MappingInput in = mappingInput(false);
  const std::size_t W = static_cast<std::size_t>(FPaperSize.x);
  const std::size_t H = static_cast<std::size_t>(FPaperSize.y);
  // Pixels are bounded by grid points on both sides, hence one more column and row: a paper of 100
  // x 50 takes 101 * 51 = 5151 points, and the row stride is 101.
  if (!FCalcPosArray.reserve((W + 1) * (H + 1))) return;
  FCalcPosArray.rect = {0, 0, FPaperSize.x, FPaperSize.y};
  const sRect r = mappingDestRect(in, AImageIndex, true);
  if (r.x1 > r.x0)
    mapGridPositions(in, AImageIndex, r, FCalcPosArray.data.get(), FPaperSize.x + 1, {0, 0});
  // Also reached when the rectangle is empty: nothing is mapped then, yet the grid counts as held.
  FPaperGridState = {akGrid, AImageIndex, 0, 0};
}

void TSelectTransform::CalcTransformPos(Integer AImageIndex) {
  if (FMappingType == mmIntegration)
    calcPaperGrid(AImageIndex);
  else
    calcInversePos(AImageIndex, true);
  // Set even if the calculation gave up. The flag says that the states match the current geometry;
  // whether an array holds anything is told by its state.
  FPosCalculated = true;
  FCalcPosIndex = AImageIndex;
}

void TSelectTransform::CalcAllTransformPos(Integer AImageIndex) {
  forgetIfChanged(FAllPosCalculated, FRectInfoState, FRectGridState);
  FRectGridState = {};
  const MappingInput in = mappingInput(false);
  const sRect r = mappingDestRect(in, AImageIndex, false);
  const std::size_t w = static_cast<std::size_t>(r.x1 - r.x0) + 1;
  const std::size_t h = static_cast<std::size_t>(r.y1 - r.y0) + 1;
  // With an empty rectangle the sizes above may have wrapped round, so that test comes first and
  // keeps them from reaching reserve. For x from 10 to 14, w is 5.
  if (r.x1 <= r.x0 || !FAllCalcPosArray.reserve(w * h)) return;
  FAllCalcPosArray.rect = r;
  mapGridPositions(in, AImageIndex, r, FAllCalcPosArray.data.get(), static_cast<std::ptrdiff_t>(w),
                   {r.x0, r.y0});
  FRectGridState = {akGrid, AImageIndex, 0, 0};
  FAllPosCalculated = true;
  FCalcPosIndex = AImageIndex;
}

// Fills the paper array with full records, using the snapped blend. Centres and records share
// FTransformInfoArray, so each kind of run overwrites the other's content, and FPaperInfoState
// names the kind present.
void TSelectTransform::calcTransformInfoApply(Integer& AMaxXLevel, Integer& AMaxYLevel) {
  AMaxXLevel = AMaxYLevel = 0;
  forgetIfChanged(FPosCalculated, FPaperInfoState, FPaperGridState);
  FPaperInfoState = {};
  const MappingInput in = mappingInput(true);
  if (!pointsAreConvex(in.snap)) return;
  const std::size_t W = static_cast<std::size_t>(FPaperSize.x);
  const std::size_t H = static_cast<std::size_t>(FPaperSize.y);
  if (!FTransformInfoArray.reserve(W * H)) return;
  FTransformInfoArray.rect = {0, 0, FPaperSize.x, FPaperSize.y};
  TTransformInfo* out = FTransformInfoArray.data.get();
  for (Integer y = FPrevCalcRect.y0; y < FPrevCalcRect.y1; ++y)
    for (Integer x = FPrevCalcRect.x0; x < FPrevCalcRect.x1; ++x)
      out[y * FPaperSize.x + x] = TTransformInfo{};
  const sRect r = mappingDestRect(in, 0, true);
  // Stored before the mapping starts, so after a stopped run the next one wipes whatever was
  // partly written.
  FPrevCalcRect = r;
  if (!mapTransformInfo(in, r, out, FPaperSize.x, {0, 0}, &stopMergeFlagRef(), AMaxXLevel,
                        AMaxYLevel))
    return;
  FPaperInfoState = {akRecords, 0, AMaxXLevel, AMaxYLevel};
  FPosCalculated = true;
  FCalcPosIndex = 0;
}

// Fills the array that covers only the transformed rectangle: its rows are w records long and
// begin at r.x0, so index 0 is the rectangle's corner, not the paper's. It gets no stop flag,
// which is why the result of the mapping is not tested.
void TSelectTransform::calcTransformInfoPreview(Integer& AMaxXLevel, Integer& AMaxYLevel) {
  AMaxXLevel = AMaxYLevel = 0;
  forgetIfChanged(FAllPosCalculated, FRectInfoState, FRectGridState);
  FRectInfoState = {};
  const MappingInput in = mappingInput(false);
  if (!pointsAreConvex(in.snap)) return;
  const sRect r = mappingDestRect(in, 0, false);
  const std::size_t w = static_cast<std::size_t>(r.x1 - r.x0);
  const std::size_t h = static_cast<std::size_t>(r.y1 - r.y0);
  if (r.x1 <= r.x0 || !FAllTransformInfoArray.reserve(w * h)) return;
  FAllTransformInfoArray.rect = r;
  mapTransformInfo(in, r, FAllTransformInfoArray.data.get(), static_cast<std::ptrdiff_t>(w),
                   {r.x0, r.y0}, nullptr, AMaxXLevel, AMaxYLevel);
  FRectInfoState = {akRecords, 0, AMaxXLevel, AMaxYLevel};
  FAllPosCalculated = true;
  FCalcPosIndex = 0;
}

void TSelectTransform::calcTransformInfo(Integer& AMaxXLevel, Integer& AMaxYLevel) {
  calcTransformInfoApply(AMaxXLevel, AMaxYLevel);
  FMaxXRipmapLevel = AMaxXLevel;
  FMaxYRipmapLevel = AMaxYLevel;
}

void TSelectTransform::calcAllTransformInfo(Integer& AMaxXLevel, Integer& AMaxYLevel) {
  calcTransformInfoPreview(AMaxXLevel, AMaxYLevel);
  FMaxXRipmapLevel = AMaxXLevel;
  FMaxYRipmapLevel = AMaxYLevel;
}

// ---- Arrays on demand ----

bool TSelectTransform::ensurePaperCentres(Integer AImageIndex) {
  // A cleared flag voids both states first; otherwise holds() below could accept an array of the
  // old geometry.
  if (!FPosCalculated.load()) FPaperInfoState = FPaperGridState = {};
  if (!FPaperInfoState.holds(akCentres, AImageIndex)) {
    calcInversePos(AImageIndex, true);
    if (!FPaperInfoState.holds(akCentres, AImageIndex)) return false;
    // calcInversePos does not set the flag itself. Left false, it would make the next call discard
    // these centres and calculate them again.
    FPosCalculated = true;
    FCalcPosIndex = AImageIndex;
  }
  return true;
}

bool TSelectTransform::ensurePaperRecords() {
  if (!FPosCalculated.load()) FPaperInfoState = FPaperGridState = {};
  if (!FPaperInfoState.holds(akRecords, 0)) {
    Integer mx = 0, my = 0;
    calcTransformInfoApply(mx, my);
    if (!FPaperInfoState.holds(akRecords, 0)) return false;
    FPosCalculated = true;
  }
  // Copied on every call, not only after a calculation, because the rectangle layout writes the
  // same two fields and may have left its own levels there.
  FMaxXRipmapLevel = FPaperInfoState.maxU;
  FMaxYRipmapLevel = FPaperInfoState.maxV;
  return true;
}

bool TSelectTransform::ensurePaperGrid() {
  if (!FPosCalculated.load()) FPaperInfoState = FPaperGridState = {};
  if (!FPaperGridState.holds(akGrid, 0)) {
    calcPaperGrid(0);
    if (!FPaperGridState.holds(akGrid, 0)) return false;
    FPosCalculated = true;
    FCalcPosIndex = 0;
  }
  return true;
}

bool TSelectTransform::ensureRectRecords() {
  if (!FAllPosCalculated.load()) FRectInfoState = FRectGridState = {};
  if (!FRectInfoState.holds(akRecords, 0)) {
    Integer mx = 0, my = 0;
    calcTransformInfoPreview(mx, my);
    if (!FRectInfoState.holds(akRecords, 0)) return false;
    FAllPosCalculated = true;
  }
  FMaxXRipmapLevel = FRectInfoState.maxU;
  FMaxYRipmapLevel = FRectInfoState.maxV;
  return true;
}

bool TSelectTransform::ensureRectGrid(Integer AImageIndex) {
  if (!FAllPosCalculated.load()) FRectInfoState = FRectGridState = {};
  if (!FRectGridState.holds(akGrid, AImageIndex)) {
    CalcAllTransformPos(AImageIndex);
    // CalcAllTransformPos reports failure only through the state, so the state is asked again
    // after the call.
    if (!FRectGridState.holds(akGrid, AImageIndex)) return false;
    FAllPosCalculated = true;
  }
  return true;
}

}  // namespace vg
