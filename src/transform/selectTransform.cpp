/*
 * Holds the state of one transform from start to end: it allocates the mapping arrays and pixel
 * planes, keeps the marker points, and finishes by applying or cancelling. The mask is attached
 * first, because setFirstParam reads FBaseMask to start a with-selection transform on the selected
 * area. After that the point setters change FViewPoints, and SnapViewPoints freezes them into a
 * second set under FPointsLock. Clearing FPosCalculated marks computed positions as stale.
 * transformApply writes the result and drops the kept copies, whereas transformCancel restores the
 * selection from FBaseMask, so a cancel after an apply changes no pixels.
 */
#include "transform/selectTransform.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/exUtils.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "transform/transformGeometry.h"
#include "transform/transformSettings.h"

namespace vg {

template <class T>
bool TMappingArray<T>::reserve(std::size_t n) {
  // The test of data matters for n == 0: a fresh array has size 0 but no storage, and goes on to
  // get a non-null, zero-length block.
  if (n <= size && data) return true;
  // A paper of 10000 x 10000 needs 1.2 GB of records: refuse rather than abort.
  if (n > (std::size_t(1) << 40) / sizeof(T)) return false;
  // Dividing the limit by sizeof(T) above keeps the check itself from overflowing. The new block
  // is obtained before the old one is released, so a failure leaves the array as it was; on
  // success the old entries are not carried over.
  T* p = new (std::nothrow) T[n];
  if (p == nullptr) return false;
  data.reset(p);
  size = n;
  return true;
}
// The member is defined in this source file, so each element type used elsewhere needs its
// instantiation here or linking fails.
template struct TMappingArray<TTransformInfo>;
template struct TMappingArray<TPointF>;

namespace {

// A zero-filled plane of w x h; nil when it cannot be allocated.
template <class T>
std::unique_ptr<T> newPlane(Integer w, Integer h) {
  auto p = std::make_unique<T>();
  if (!p->Resize(w, h)) return nullptr;
  return p;
}

}  // namespace

TSelectTransform::TSelectTransform(CLayerMngr* ALayerMngr, CMaskMngr* AMaskMngr,
                                   Integer AActiveLayerIndex, const ITransformSettings* ASettings)
    : FActiveLayerIndex(AActiveLayerIndex),
      FLayerMngr(ALayerMngr),
      FMaskMngr(AMaskMngr),
      FSettings(ASettings) {}

// Defaulted here and not in the header, since the unique_ptr members point to types that the
// header only forward-declares and their deletion needs the complete types.
TSelectTransform::~TSelectTransform() = default;

// ---------------------------------------------------------------------------------------
// Life cycle

bool TSelectTransform::setFirstParam(const sRect& ATransformRect, Byte ATransformTarget,
                                     sSize APaperSize, Byte AMappingType) {
  // The bytes are checked before the casts, so the enumerations hold only values below their
  // counts.
  if (ATransformTarget >= kTransformTargetCount || AMappingType >= kMappingMethodCount)
    return false;
  if (APaperSize.x < 0 || APaperSize.y < 0) return false;
  const auto target = static_cast<eTransformTarget>(ATransformTarget);
  const auto mapping = static_cast<eMappingMethod>(AMappingType);
  // Widened before multiplying: a paper of 50000 x 50000 has 2.5 billion pixels, more than a
  // signed 32-bit product can hold.
  const std::size_t W = static_cast<std::size_t>(APaperSize.x);
  const std::size_t H = static_cast<std::size_t>(APaperSize.y);

  TStdTransformPoints first =
      rectPoints(static_cast<Single>(ATransformRect.x0), static_cast<Single>(ATransformRect.y0),
                 static_cast<Single>(ATransformRect.x1), static_cast<Single>(ATransformRect.y1));
  // The previous anchor is carried along because an anchor setting other than 0 or 1 keeps it.
  first[mtAnchor] = FFirstPoints[mtAnchor];

  // A layer transformed together with the selection starts on the selected part of the base
  // mask, in paper coordinates (the integration and anisotropic mappings).
  const bool withSelection =
      target == ttLayerImageWithSelection || target == ttLayerMaskWithSelection;
  sRect selRect;
  // selRect is filled only when the last condition is reached and succeeds, so it may be read only
  // under fromSelection. With the nearest mapping the geometry stays on ATransformRect.
  const bool fromSelection = withSelection && mapping != mmNearestNeighbor &&
                             FBaseMask != nullptr && FBaseMask->getMaskEnbRect(&selRect);

  // Everything that can fail first; nothing is changed until it all stands.
  TMappingArray<TTransformInfo> info;
  TMappingArray<TPointF> calcPos;
  std::unique_ptr<TMTC> baseImage;
  std::unique_ptr<TChannel> baseSelection, splitSelection;
  std::vector<std::unique_ptr<CBlockVMTC>> ripmaps;
  std::vector<std::unique_ptr<CBlockVCH>> ripmapMasks, ripmapSelections;
  Integer xCount = 0, yCount = 0;
  const Integer rw = ATransformRect.x1 - ATransformRect.x0;
  const Integer rh = ATransformRect.y1 - ATransformRect.y0;
  if (mapping == mmIntegration) {
    if (target == ttSelection) {
      if (!(baseSelection = newPlane<TChannel>(rw, rh))) return false;
    } else {
      if (!(baseImage = newPlane<TMTC>(rw, rh))) return false;
    }
    if (withSelection) {
      if (!(splitSelection = newPlane<TChannel>(rw, rh))) return false;
      if (fromSelection &&
          !(baseSelection = newPlane<TChannel>(selRect.x1 - selRect.x0, selRect.y1 - selRect.y0)))
        return false;
    }
    // This mapping stores pixel corners, not centres, hence one more point each way: a 4 x 3 paper
    // takes 5 * 4 = 20 points.
    if (!calcPos.reserve((W + 1) * (H + 1))) return false;
    calcPos.rect = {0, 0, APaperSize.x, APaperSize.y};
  } else {
    if (!info.reserve(W * H)) return false;
    info.rect = {0, 0, APaperSize.x, APaperSize.y};
  }
  // The selected rectangle replaces the caller's as the starting geometry; the pyramid sizes and
  // FFirstWidth and FFirstHeight below follow from it.
  if (fromSelection) {
    const TPointF anchor = first[mtAnchor];
    first = rectPoints(static_cast<Single>(selRect.x0), static_cast<Single>(selRect.y0),
                       static_cast<Single>(selRect.x1), static_cast<Single>(selRect.y1));
    first[mtAnchor] = anchor;
  }
  // The ripmap pyramids; the integration mapping needs them too, for a layer mask.
  if (mapping != mmNearestNeighbor) {
    const Integer w0 = static_cast<Integer>(std::trunc(first[mtRight].x - first[mtLeft].x));
    const Integer h0 = static_cast<Integer>(std::trunc(first[mtBottom].y - first[mtTop].y));
    // The level count grows with the bit length of the side. For a width of 100 the highest set
    // bit is 6, giving 7 levels of widths 100, 50, 25, 13, 7, 4 and 2; halving rounds up so that
    // an odd last column keeps a place.
    xCount = highestBitIndex(static_cast<Cardinal>(std::max(w0, 0))) + 1;
    yCount = highestBitIndex(static_cast<Cardinal>(std::max(h0, 0))) + 1;
    const bool images = target != ttSelection;
    const bool selections = target != ttLayerImage && target != ttLayerMask;
    Integer h = h0;
    // Rows of levels are the outer loop because imageRipmap and its siblings index with v *
    // FXRipmapCount + u. With 7 columns, level (2, 1) is entry 9; swapping the loops would hand
    // out the wrong blocks.
    for (Integer yl = 0; yl < yCount; ++yl, h = (h + 1) / 2) {
      Integer w = w0;
      for (Integer xl = 0; xl < xCount; ++xl, w = (w + 1) / 2) {
        if (images) {
          ripmaps.push_back(std::make_unique<CBlockVMTC>(w, h));
          ripmapMasks.push_back(std::make_unique<CBlockVCH>(w, h));
        }
        if (selections) ripmapSelections.push_back(std::make_unique<CBlockVCH>(w, h));
      }
    }
  }

  // From here on there is no failure return, so the members change together or not at all.
  FTransformTarget = target;
  FPaperSize = APaperSize;
  FMappingType = mapping;
  FTransformInfoArray = std::move(info);
  FCalcPosArray = std::move(calcPos);
  FAllTransformInfoArray.clear();
  FAllCalcPosArray.clear();
  FPrevCalcRect = {};
  FBaseImage = std::move(baseImage);
  FBaseSelection = std::move(baseSelection);
  FSplitSelection = std::move(splitSelection);
  FRipmapArray = std::move(ripmaps);
  FRipmapMaskArray = std::move(ripmapMasks);
  FRipmapSelectionArray = std::move(ripmapSelections);
  FXRipmapCount = xCount;
  FYRipmapCount = yCount;

  // The anchor, by the settings.
  const Cardinal anchorPos = FSettings ? FSettings->TransformAnchorPos() : 0;
  // Without settings the choice counts as 0, the centre of the object. Choice 1 takes the middle
  // of the paper, and a higher value leaves the anchor, its marker type and the moved flag from
  // before.
  if (anchorPos == 0) {
    first[mtAnchor] = first[mtCenter];
    FMarkerTypeOnAnchor = mtCenter;
    FIsMovedAnchor = false;
  } else if (anchorPos == 1) {
    first[mtAnchor] = {static_cast<Single>(APaperSize.x) / 2.0f,
                       static_cast<Single>(APaperSize.y) / 2.0f};
    // When the paper's middle coincides exactly with the object's centre, the anchor still counts
    // as sitting on the centre marker.
    FIsMovedAnchor = !(first[mtAnchor] == first[mtCenter]);
    FMarkerTypeOnAnchor = FIsMovedAnchor ? mtNone : mtCenter;
  }
  FFirstPoints = first;
  // Only the live points are set under the lock; the snapshot keeps its former contents until
  // SnapViewPoints runs.
  setViewPoints(first);
  FTransPoints = first;
  FFirstWidth = static_cast<Integer>(std::trunc(first[mtTopRight].x - first[mtTopLeft].x));
  FFirstHeight = static_cast<Integer>(std::trunc(first[mtBottomRight].y - first[mtTopRight].y));
  FDatumPos = FLastDatumPos = first[mtCenter];
  FPosCalculated = FAllPosCalculated = false;
  FIsSimpleTrans = true;
  FIsSetFirstParam = true;
  return true;
}

void TSelectTransform::setViewPoints(const TStdTransformPoints& p) {
  Guard g(FPointsLock);
  FViewPoints = p;
}

void TSelectTransform::SnapViewPoints() {
  Guard g(FPointsLock);
  FSnapViewPoints = FViewPoints;
  FSnapPerspectiveRatio = FPerspectiveRatio;
}

// IsChanged is only ever raised, not lowered, so the caller must initialise it and can gather
// several calls in one flag. Comparing and copying under one lock keeps a writer from slipping a
// change in between unnoticed.
void TSelectTransform::SnapViewPoints(bool& IsChanged) {
  Guard g(FPointsLock);
  if (FSnapViewPoints != FViewPoints || FSnapPerspectiveRatio != FPerspectiveRatio)
    IsChanged = true;
  FSnapViewPoints = FViewPoints;
  FSnapPerspectiveRatio = FPerspectiveRatio;
}

// Returns a copy, because a reference would be read after the lock is released.
TStdTransformPoints TSelectTransform::snapViewPoints() const {
  Guard g(FPointsLock);
  return FSnapViewPoints;
}

Word TSelectTransform::snapPerspectiveRatio() const {
  Guard g(FPointsLock);
  return FSnapPerspectiveRatio;
}

void TSelectTransform::setTransformPoints(TPointF topLeft, TPointF topRight, TPointF bottomRight,
                                          TPointF bottomLeft) {
  // Starts from the current set, so points that updateDerivedPoints does not recompute keep their
  // values.
  TStdTransformPoints p = FViewPoints;
  p[mtTopLeft] = topLeft;
  p[mtTopRight] = topRight;
  p[mtBottomRight] = bottomRight;
  p[mtBottomLeft] = bottomLeft;
  updateDerivedPoints(p);
  setViewPoints(p);
}

// Loads points as given, without deriving the edge or centre points from the corners. A count
// beyond kPointCount is cut, a negative one counts as 0, and a short array leaves the remaining
// points unchanged. The snapshot is written too, so no SnapViewPoints call is needed before
// mapping.
void TSelectTransform::setTransformPoints(const TPointF* APointArray, Integer APointCount) {
  const Integer n = std::clamp(APointCount, 0, kPointCount);
  {
    Guard g(FPointsLock);
    for (Integer i = 0; i < n; ++i) {
      FViewPoints[i] = APointArray[i];
      FSnapViewPoints[i] = APointArray[i];
      FTransPoints[i] = APointArray[i];
    }
  }
  FPosCalculated = FAllPosCalculated = false;
}

void TSelectTransform::setSrcMask(CMaskData* AMaskData, Integer APaperWidth, Integer APaperHeight) {
  (void)APaperWidth;
  (void)APaperHeight;
  // The rectangle itself is not used; the call only tells whether anything is selected.
  sRect r;
  if (AMaskData == nullptr || !AMaskData->getMaskEnbRect(&r)) return;
  FModify = false;
  // The copy must precede the reset of the view position, since transformCancel takes the old
  // placement from it.
  FBaseMask = std::make_unique<CMaskData>(AMaskData);
  AMaskData->setViewPos({0, 0});
  FIsTransformSelect = true;
}

void TSelectTransform::setTransMask(CMaskData* AMaskData) {
  if (AMaskData == nullptr) return;
  FModify = false;
  FTrnsMaskViewPos = AMaskData->viewPos();
  FBaseMask = std::make_unique<CMaskData>(AMaskData);
  AMaskData->setViewPos({0, 0});
  // With the view position at (0, 0) the selected rectangle is the same in the mask's image
  // and on the paper.
  sRect r;
  if (!AMaskData->getMaskEnbRect(&r)) return;
  const CBlockVCH* channel = AMaskData->Image();
  // The cut is as large as the selected rectangle, the result as large as the whole mask. Both are
  // allocated before the rectangles and planes below are assigned, so a failure leaves those
  // members alone.
  auto cut = newPlane<TChannel>(r.x1 - r.x0, r.y1 - r.y0);
  auto result = newPlane<TChannel>(channel->Width(), channel->Height());
  if (!cut || !result) return;
  TPoint at{0, 0};
  // A box is a position and a size, a rectangle two corners: (10, 20, 40, 60) becomes the box (10,
  // 20, 30, 40).
  sBox box{r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  channel->copyTo(cut.get(), &at, &box, false);
  FBeforeMaskRect = r;
  FTrnsMaskRect = {0, 0, r.x1 - r.x0, r.y1 - r.y0};
  FTrnsSelection = std::move(cut);
  FTrnsResultSelection = std::move(result);
  FTrnsMaskPos = {r.x0, r.y0};
  FIsTransformSelect = true;
}

void TSelectTransform::transformApply(bool undo) {
  (void)undo;
  if (FIsTransformSelect) transformMask();
  // The index is checked again here because the layer may no longer exist; the flags and copies
  // below are cleared in either case.
  if (FIsTransformImage && FLayerMngr != nullptr && FLayerMngr->chkIndex(FActiveLayerIndex)) {
    CLayerData* ld = FLayerMngr->getLayer(FActiveLayerIndex);
    // The placement is set before the pixels are transferred, and the reduced levels and preview
    // come last because they are derived from the finished image.
    ld->setViewPos(FTrnsImageViewPos);
    transformImage(true);
    if (ld->Image() != nullptr) ld->Image()->shrinkMemory(false);
    ld->updateMipmapCaches(true);
    ld->updatePreview();
  }
  FIsTransformSelect = false;
  FIsTransformImage = false;
  FTrnsSelection.reset();
  FTrnsResultSelection.reset();
  FBaseMask.reset();
  FTrnsImage.reset();
  FBaseLayer.reset();
  FDelLayer.reset();
}

void TSelectTransform::transformCancel() {
  CMaskData* active = FMaskMngr != nullptr ? FMaskMngr->getActiveMask() : nullptr;
  if (FIsTransformSelect && active != nullptr && FBaseMask != nullptr &&
      FBaseMask->Image() != nullptr) {
    // The selection as it was: its pixels, its reduced levels and preview, its placement.
    active->Replace(std::make_unique<CBlockVCH>(FBaseMask->Image()));
    active->updateMipmap();
    const sSize paper = FMaskMngr->PaperSize();
    active->updatePreview(paper.x, paper.y);
    active->setViewPos(FBaseMask->viewPos());
  }
  FIsTransformSelect = false;
  FIsTransformImage = false;
}

// ---------------------------------------------------------------------------------------
// Boxes

sBox TSelectTransform::getTransformBox() const {
  // Joins the starting bounds with the last update box, so a redraw covers both the place the
  // object left and the place it was last drawn.
  return boxHull(rectToBox(cornersBoundRect(FFirstPoints)), FLastUdtBox);
}

sBox TSelectTransform::getUpdateBox(const sBox& nowBox, const sBox& lastBox) {
  return boxHull(nowBox, lastBox);
}

void TSelectTransform::getAllUpdateRect(sRect& ARect) const {
  Single x0 = FFirstPoints[mtTopLeft].x, y0 = FFirstPoints[mtTopLeft].y;
  Single x1 = FFirstPoints[mtBottomRight].x, y1 = FFirstPoints[mtBottomRight].y;
  for (Integer k = 0; k < 4; ++k) {
    x0 = std::min(x0, FViewPoints[k].x);
    y0 = std::min(y0, FViewPoints[k].y);
    x1 = std::max(x1, FViewPoints[k].x);
    y1 = std::max(y1, FViewPoints[k].y);
  }
  // Rounds to the nearest pixel, unlike setLastUpdateBox: a right edge at 40.1 gives 40 here and
  // 41 there.
  ARect = {roundHalfAway(x0), roundHalfAway(y0), roundHalfAway(x1), roundHalfAway(y1)};
}

bool TSelectTransform::setLastUdtBox() {
  if (FLayerMngr == nullptr || !FLayerMngr->chkIndex(FActiveLayerIndex)) return false;
  const CBlockVMTC* im = FLayerMngr->getLayer(FActiveLayerIndex)->Image();
  sRect r;
  // An empty image has no rectangle; the previous box then stays in place and the caller gets
  // false.
  if (im == nullptr || !im->findRect(&r)) return false;
  FLastUdtBox = rectToBox(r);
  return true;
}

void TSelectTransform::setLastUpdateBox() {
  if (FBaseLayer == nullptr || FBaseLayer->Image() == nullptr) return;
  sRect r;
  if (!FBaseLayer->Image()->findRect(&r)) return;
  Single x0 = static_cast<Single>(r.x0), y0 = static_cast<Single>(r.y0);
  Single x1 = static_cast<Single>(r.x1), y1 = static_cast<Single>(r.y1);
  for (Integer k = 0; k < 4; ++k) {
    x0 = std::min(x0, FViewPoints[k].x);
    y0 = std::min(y0, FViewPoints[k].y);
    x1 = std::max(x1, FViewPoints[k].x);
    y1 = std::max(y1, FViewPoints[k].y);
  }
  // Rounds outwards so that partly covered border pixels are included: 12.3 to 40.1 becomes 12 to
  // 41.
  const sRect w{floorPos(x0), floorPos(y0), positionToInt(std::ceil(x1)),
                positionToInt(std::ceil(y1))};
  FLastUdtBox = rectToBox(w);
}

// ---------------------------------------------------------------------------------------
// Properties

bool TSelectTransform::setMappingType(Byte v) {
  if (v >= kMappingMethodCount) return false;
  // Setting the current mapping again keeps the computed positions; only a real change makes them
  // stale.
  if (v != FMappingType) FPosCalculated = false;
  FMappingType = static_cast<eMappingMethod>(v);
  return true;
}

Word TSelectTransform::PerspectiveRatio() const {
  Guard g(FPointsLock);
  return FPerspectiveRatio;
}

void TSelectTransform::setPerspectiveRatio(Word v) {
  // Values above 100 are capped before the comparison, so 150 on top of 100 counts as no change
  // and causes no recomputation.
  v = std::min<Word>(v, 100);
  Guard g(FPointsLock);
  if (v == FPerspectiveRatio) return;
  FPerspectiveRatio = v;
  FPosCalculated = false;
}

bool TSelectTransform::setTransformMode(Byte v) {
  if (v >= kTransformModeCount) return false;
  FTransformMode = static_cast<eTransformMode>(v);
  return true;
}

bool TSelectTransform::setTransformMethod(Byte v) {
  if (v >= kTransformMethodCount) return false;
  FTransformMethod = static_cast<eTransformMethod>(v);
  return true;
}

}  // namespace vg
