/*
 * Hands out selection weights row by row from a cached band of rows. The constructor picks the
 * source by comparing the context's mask function, and row() refills the band through readBand
 * when the row asked for lies outside it.
 */
#include "filters/effectWeightRows.h"

#include <algorithm>

#include "core/channel.h"
#include "core/vch.h"
#include "layers/maskData.h"

namespace vg {

CEffectWeightRows::CEffectWeightRows(const sFlt4Params* p, Integer x0, Integer x1)
    : FParam(p), FX0(x0), FX1(x1) {
  FKind = p->fnEffectMask == &effectMaskNone        ? EKind::All
          : p->fnEffectMask == &effectMaskSelection ? EKind::Selection
                                                    : EKind::Other;
  // Without a mask one row of 255 serves every y, so readBand is never reached.
  FBand = std::make_unique<TChannel>(x1 - x0, FKind == EKind::All ? 1 : kBand);
  if (FKind == EKind::All) FBand->fillBox(0, 0, x1 - x0, 1, 255);
}

// Defined here, where TChannel is complete, as the unique_ptr's deleter needs.
CEffectWeightRows::~CEffectWeightRows() = default;

void CEffectWeightRows::readBand(Integer y) {
  const Integer w = FX1 - FX0;
  FBandY = y;
  FBandRows = kBand;
  if (FKind == EKind::Other) {
    for (Integer j = 0; j < kBand; ++j) {
      PByte out = FBand->at(0, j);
      for (Integer x = FX0; x < FX1; ++x) out[x - FX0] = Byte(effectWeight(FParam, x, y + j));
    }
    return;
  }
  // The selection's values inside its image, 0 outside it (as effectMaskSelection answers).
  const CMaskData* md = FParam->maskData;
  const TPoint& lp = FParam->layerPos;
  // Cleared first, since the copy below covers only the overlap and the last band's bytes would
  // remain.
  FBand->fillBox(0, 0, w, kBand, 0);
  sRect mr{};
  md->getMaskRect(&mr);
  const Integer px0 = std::max(FX0 - lp.x, mr.x0), px1 = std::min(FX1 - lp.x, mr.x1);
  const Integer py0 = std::max(y - lp.y, mr.y0), py1 = std::min(y + kBand - lp.y, mr.y1);
  if (px0 >= px1 || py0 >= py1 || md->Image() == nullptr) return;
  // With lp.y 10, mr.y0 5 and y 0, py0 is 5: image row 0 lands in band row 15.
  TPoint dpos{px0 + lp.x - FX0, py0 + lp.y - y};
  sBox box{px0 - mr.x0, py0 - mr.y0, px1 - px0, py1 - py0};
  md->Image()->copyTo(FBand.get(), &dpos, &box, false);
}

const Byte* CEffectWeightRows::row(Integer y) {
  if (FKind == EKind::All) return FBand->at(0, 0);
  // A new band starts at y itself, so falling order refills on each call.
  if (FBandRows == 0 || y < FBandY || y >= FBandY + FBandRows) readBand(y);
  return FBand->at(0, y - FBandY);
}

}  // namespace vg
