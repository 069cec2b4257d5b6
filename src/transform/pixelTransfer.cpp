// The older pixel transfer of an applied transform: a whole-pixel copy for pure moves and a
// direct inverse-bilinear transfer for everything else, into the layer image.
#include <algorithm>
#include <cmath>

#include "core/TrueCnvs.h"
#include "core/boxAverage.h"
#include "core/exUtils.h"
#include "core/vtc.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "transform/inverseBilinear.h"
#include "transform/samplingKernels.h"
#include "transform/selectTransform.h"
#include "transform/transformGeometry.h"

namespace vg {

namespace {

// Works on a copy, so the caller's corner points keep their own coordinates.
TStdTransformPoints shifted(const TStdTransformPoints& p, TPoint d) {
  TStdTransformPoints q = p;
  for (Integer k = 0; k < 4; ++k) q[k] = {p[k].x + d.x, p[k].y + d.y};
  return q;
}

// Copies without scaling: the top-left of the corners' bounding box receives source pixel (1, 1),
// and each source pixel is blended over the destination. Returns true even when nothing overlaps.
bool simpleMove(CBlockVMTC& dst, const TMTC& src, const TStdTransformPoints& v) {
  const sRect b = cornersBoundRect(v);
  // The unclipped corner is kept because source positions count from it: with X0 = -3, the first
  // column x = 0 reads sx = 0 + 3 + 1 = 4.
  const Integer X0 = b.x0, Y0 = b.y0;
  const Integer x0 = std::max(b.x0, 0), y0 = std::max(b.y0, 0);
  // These limits are inclusive, hence Width() - 1, unlike the exclusive ones in fullTransfer.
  const Integer x1 = std::min(b.x1, dst.Width() - 1), y1 = std::min(b.y1, dst.Height() - 1);
  if (x0 >= x1 || y0 >= y1) return true;
  for (Integer y = y0; y <= y1; ++y) {
    const Integer sy = y - Y0 + 1;
    if (sy < 0 || sy >= src.Height()) continue;
    for (Integer x = x0; x <= x1; ++x) {
      const Integer sx = x - X0 + 1;
      if (sx < 0 || sx >= src.Width()) continue;
      psBGRA d = dst.seekPixelNC(x, y);
      if (d != nullptr) blendPixelOver(*d, *src.seekPixel(sx, sy));
    }
  }
  return true;
}

// Walks the destination pixels of the clipped bounding box and solves each back to (u, w) in the
// unit square of the quad, then samples the source there. Returns false if the clipped box is
// empty or the source is under 3 pixels on a side.
bool fullTransfer(CBlockVMTC& dst, const TMTC& src, bool aa, const TStdTransformPoints& v) {
  const sRect b = cornersBoundRect(v);
  const Integer x0 = std::max(b.x0, 0), y0 = std::max(b.y0, 0);
  const Integer x1 = std::min(b.x1, dst.Width()), y1 = std::min(b.y1, dst.Height());
  if (x1 <= x0 || y1 <= y0 || src.Width() < 3 || src.Height() < 3) return false;
  const TPointF TL = v[mtTopLeft], TR = v[mtTopRight], BR = v[mtBottomRight], BL = v[mtBottomLeft];
  // With a source width of 10, u from 0 to 1 maps to px 0..9 when aa is set and to 1..9 otherwise,
  // which skips the first column.
  const Single s = aa ? 0.0f : 1.0f;
  const Single sw = static_cast<Single>(src.Width() - 1) - s;
  const Single sh = static_cast<Single>(src.Height() - 1) - s;
  const Single bw = static_cast<Single>(b.x1 - b.x0), bh = static_cast<Single>(b.y1 - b.y0);
  // Source pixels per destination pixel across, in whole pixels: width 10 drawn into a box 4 wide
  // gives 1 / (4 / 8) = 2.
  const Single aw =
      bw > 0
          ? static_cast<Single>(roundHalfAway(1.0f / (bw / static_cast<Single>(src.Width() - 2))))
          : 1;
  const Single ah =
      bh > 0
          ? static_cast<Single>(roundHalfAway(1.0f / (bh / static_cast<Single>(src.Height() - 2))))
          : 1;
  for (Integer y = y0; y < y1; ++y) {
    for (Integer x = x0; x < x1; ++x) {
      Single u1, v1, u2, v2, u, w;
      const RoundedBilinear k =
          roundedBilinear(TL, TR, BR, BL, {static_cast<Single>(x), static_cast<Single>(y)});
      if (!solveInverseBilinear(k, u1, v1, u2, v2)) continue;
      // The inverse has two roots; the second counts only when the first falls outside the unit
      // square. With neither inside, the pixel lies off the quad and stays untouched.
      if (inUnit(u1, v1)) {
        u = u1, w = v1;
      } else if (inUnit(u2, v2)) {
        u = u2, w = v2;
      } else {
        continue;
      }
      const Single px = u * sw + s, py = w * sh + s;
      psBGRA d = dst.seekPixelNC(x, y);
      if (d == nullptr) continue;
      if (!aa) {
        const Integer sx = std::clamp(roundHalfAway(px), 0, src.Width() - 1);
        const Integer sy = std::clamp(roundHalfAway(py), 0, src.Height() - 1);
        blendPixelOver(*d, *src.seekPixel(sx, sy));
      } else {
        sFRect r{std::clamp(px, 0.0f, static_cast<Single>(src.Width() - 1)),
                 std::clamp(py, 0.0f, static_cast<Single>(src.Height() - 1)), 0, 0};
        r.x1 = r.x0 + aw;
        r.y1 = r.y0 + ah;
        // Here the average replaces the destination pixel, whereas the nearest-pixel branch blends
        // over it.
        sBGRA avg{0, 0, 0, 0};
        averageTMTCRect(&avg, &src, r);
        *d = avg;
      }
    }
  }
  return true;
}

}  // namespace

void TSelectTransform::setupBilinearColorProc() {
  FCalcBilinearColorProc = isNewTransformProc() ? bilinearColorAlphaWeighted : bilinearColorPlain;
}

bool TSelectTransform::simpleMoveImage(CBlockVMTC& dst, const TMTC& src) const {
  if (!FIsSimpleTrans) return false;
  return simpleMove(dst, src, FViewPoints);
}

// Draws at FViewPoints as they stand, without the layer shift that the overload below adds.
bool TSelectTransform::transformImage(CBlockVMTC& dst, const TMTC& src, bool aa) const {
  return fullTransfer(dst, src, aa, FViewPoints);
}

void TSelectTransform::transformImage(bool aa) {
  if (FMarkerTypeNow == mtAnchor || !FIsTransformImage || FTrnsImage == nullptr) return;
  if (FLayerMngr == nullptr || !FLayerMngr->chkIndex(FActiveLayerIndex)) return;
  CLayerData* ld = FLayerMngr->getLayer(FActiveLayerIndex);
  CBlockVMTC* im = ld->Image();
  if (im == nullptr) return;
  FModify = true;
  sBox box = rectToBox(cornersBoundRect(FViewPoints));
  if (aa) box.x += FTrnsImageViewPos.x, box.y += FTrnsImageViewPos.y;
  // The hull with the previous box makes the restore also cover what the last call drew.
  sBox u = boxHull(box, FLastUdtBox);
  // Must run before drawing: it puts back the pixels from FDelLayer, so that repeated calls don't
  // pile up on each other.
  if (FDelLayer != nullptr && FDelLayer->Image() != nullptr) {
    sBox restore{u.x, u.y, u.w + FTrnsImageViewPos.x, u.h + FTrnsImageViewPos.y};
    TPoint pos = restore.pos();
    im->copyArea(FDelLayer->Image(), &pos, &restore);
  }
  // Clamped first because the cast to Byte would wrap: 300 would become 44.
  ld->setOpacity(static_cast<Byte>(std::clamp(FLyrTrans, 0, 255)));
  const TStdTransformPoints v = shifted(FViewPoints, ld->ViewPos());
  // Without aa even a pure move goes through fullTransfer.
  if (aa && FIsSimpleTrans) {
    simpleMove(*im, *FTrnsImage, v);
  } else {
    fullTransfer(*im, *FTrnsImage, aa, v);
  }
  FLastUdtBox = u;
}

}  // namespace vg
