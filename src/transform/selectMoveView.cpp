// The live view of a move of the selected area: a layer drawn as it looks with the move, at any
// reduction level, in strips of at most 128 rows through the mover's two working strips. The
// strip holds the layer's pixels with the selected part cut out and the moved part composited
// at its new place, its alpha weighted by the layer mask (moved too unless only the image
// moves); the blend function then draws it at the layer's opacity and tone.
#include <algorithm>

#include "core/blendKernels.h"
#include "core/patObj.h"
#include "core/vtcBlendRows.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "transform/selectMove.h"
#include "transform/selectMoveRows.h"

namespace vg {

using selmove::readChannelRow;
using selmove::readImageRow;
using selmove::weightBy;

namespace {

constexpr Cardinal kEmptyPixel = 0x00FFFFFF;

// The store of the copy renderer: the strip's pixel replaces the destination's.
void storeMovedPixel(psBGRA dst, Cardinal col, Cardinal) { dst->setWord(col); }

struct SSpan {
  Integer x0, x1;
};
// The part of [x0, x1) inside [r0, r1).
SSpan spanIn(Integer x0, Integer x1, Integer r0, Integer r1) {
  return {std::max(x0, r0), std::min(x1, r1)};
}

}  // namespace

void TSelectMove::renderView(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                             TPoint ADstPos, const sBox* ASrcBox, const sBox& APaperBox,
                             Integer AImageIndex, eMoveTarget ATarget, fptrPixelPut4core APut,
                             Cardinal AOpacity) {
  if (ADstImage == nullptr || ASrcLayer == nullptr || FTmpImage == nullptr || FTmpMask == nullptr ||
      !FTmpImage->isEnable())
    return;
  const SMoveLevel g = levelGeometry(AImageIndex);
  const Integer L = g.level;
  // The paper box clipped to the level's paper, to the destination and (for the source-image
  // form) to the source; the destination position and source box follow.
  Integer px0 = APaperBox.x, py0 = APaperBox.y;
  Integer px1 = APaperBox.x + APaperBox.w, py1 = APaperBox.y + APaperBox.h;
  const auto clipTo = [&](Integer lo0, Integer lo1, Integer hi0, Integer hi1) {
    px0 = std::max(px0, lo0);
    py0 = std::max(py0, lo1);
    px1 = std::min(px1, hi0);
    py1 = std::min(py1, hi1);
  };
  clipTo(0, 0, g.paper.x, g.paper.y);
  // Destination pixel of paper (px, py): ADstPos + (px, py) - box origin.
  const Integer dX = ADstPos.x - APaperBox.x, dY = ADstPos.y - APaperBox.y;
  clipTo(-dX, -dY, ADstImage->Width() - dX, ADstImage->Height() - dY);
  Integer sX = 0, sY = 0;  // source pixel of paper (px, py): (px + sX, py + sY)
  if (ASrcImage != nullptr) {
    sX = ASrcBox->x - APaperBox.x;
    sY = ASrcBox->y - APaperBox.y;
    clipTo(ASrcBox->x - sX, ASrcBox->y - sY, ASrcBox->x + ASrcBox->w - sX,
           ASrcBox->y + ASrcBox->h - sY);
    clipTo(-sX, -sY, ASrcImage->Width() - sX, ASrcImage->Height() - sY);
  }
  px1 = std::min(px1, px0 + FTmpImage->Width());
  if (px1 <= px0 || py1 <= py0) return;
  const Integer w = px1 - px0;

  const bool text = ASrcImage == nullptr && ASrcLayer->LayerType() == ltText;
  const bool common = ASrcImage == nullptr && !text;
  const CBlockVMTC* img = common ? ASrcLayer->Images(L) : nullptr;
  const TMTC* textImg = text ? ASrcLayer->TextImages(L) : nullptr;
  const TPoint org = ASrcLayer->GetMipmapOriginPos(L);
  const CBlockVCH* sel = FSrcSelect != nullptr ? FSrcSelect->getMaskImage(L) : nullptr;
  const bool masked = ASrcLayer->EnabledLayerMask() && ASrcLayer->LayerMasks(L) != nullptr;
  const CBlockVCH* mk = masked ? ASrcLayer->LayerMasks(L) : nullptr;
  const TPoint morg{ASrcLayer->GetMaskMipmapOriginX(L), ASrcLayer->GetMaskMipmapOriginY(L)};
  const Byte maskDefault = ASrcLayer->DefaultMaskValue();
  const CPat8* tone = ASrcLayer->EffectTone() ? ASrcLayer->Tone() : nullptr;
  const Cardinal opacity = std::min<Cardinal>(AOpacity, 255);
  const bool skipZero = FVersion <= selmove::kZeroMaskBlocksMoveAfter;
  // The moved rectangle inside the level's paper.
  const sRect moved{std::max(g.moved.x0, 0), std::max(g.moved.y0, 0),
                    std::min(g.moved.x1, g.paper.x), std::min(g.moved.y1, g.paper.y)};
  const SSpan firstX = spanIn(px0, px1, g.first.x0, g.first.x1);
  const SSpan movedX = spanIn(px0, px1, moved.x0, moved.x1);
  const vtcrows::SRowKernel* rows = vtcrows::rowKernelOf(APut);

  for (Integer sy0 = py0; sy0 < py1; sy0 += selmove::kStripRows) {
    const Integer n = std::min(selmove::kStripRows, py1 - sy0);
    for (Integer r = 0; r < n; ++r) {
      const Integer py = sy0 + r;
      psBGRA t = FTmpImage->seekPixel(0, r);
      Cardinal* tw = reinterpret_cast<Cardinal*>(t);
      // a, b: the layer's pixels of the row.
      if (common) {
        readImageRow(img, px0 + org.x, py + org.y, w, kEmptyPixel, tw);
      } else if (text) {
        std::fill_n(tw, w, kEmptyPixel);
        if (textImg != nullptr) {
          const Integer ty = py + org.y;
          if (ty >= 0 && ty < textImg->Height()) {
            const SSpan s = spanIn(px0 + org.x, px1 + org.x, 0, textImg->Width());
            if (s.x1 > s.x0)
              std::copy_n(reinterpret_cast<const Cardinal*>(textImg->seekPixel(s.x0, ty)),
                          s.x1 - s.x0, tw + (s.x0 - org.x - px0));
          }
        }
      } else {
        std::copy_n(reinterpret_cast<const Cardinal*>(ASrcImage->seekPixel(px0 + sX, py + sY)), w,
                    tw);
      }
      // c: the selected part cut out and the moved part composited.
      if (common && ATarget != mtLayerMask) {
        PByte selRow = FTmpMask->at(0, r);  // scratch until step d
        if (!FCopySrc && py >= g.first.y0 && py < g.first.y1 && firstX.x1 > firstX.x0) {
          const Integer fw = firstX.x1 - firstX.x0;
          readChannelRow(sel, firstX.x0 + g.selPos.x, py + g.selPos.y, fw, 0, selRow);
          selmove::cutAlphaRow(t + (firstX.x0 - px0), selRow, fw);
        }
        if (py >= moved.y0 && py < moved.y1 && movedX.x1 > movedX.x0) {
          const Integer mw = movedX.x1 - movedX.x0;
          const Integer sx = movedX.x0 - g.offset.x, sy = py - g.offset.y;
          readChannelRow(sel, sx + g.selPos.x, sy + g.selPos.y, mw, 0, selRow);
          Cardinal* srcRow = FRowPixels.data();
          readImageRow(img, sx + org.x, sy + org.y, mw, 0, srcRow);
          // The row's weights gathered over the selection row (read no more after this).
          selmove::selWeightRow(selRow, srcRow, selRow, mw);
          selmove::mixMovedRow(t + (movedX.x0 - px0), srcRow, selRow, mw);
        }
      }
    }
    // d: the layer mask.
    if (masked) {
      for (Integer r = 0; r < n; ++r) {
        const Integer py = sy0 + r;
        psBGRA t = FTmpImage->seekPixel(0, r);
        PByte m = FTmpMask->at(0, r);
        readChannelRow(mk, px0 + morg.x, py + morg.y, w, maskDefault, m);
        if (ATarget != mtLayerImage) {
          Byte* selRow = FRowSel.data();
          if (!FCopySrc && py >= g.first.y0 && py < g.first.y1 && firstX.x1 > firstX.x0) {
            const Integer fw = firstX.x1 - firstX.x0;
            readChannelRow(sel, firstX.x0 + g.selPos.x, py + g.selPos.y, fw, 0, selRow);
            selmove::cutByteRow(m + (firstX.x0 - px0), selRow, fw);
          }
          if (py >= moved.y0 && py < moved.y1 && movedX.x1 > movedX.x0) {
            const Integer mw = movedX.x1 - movedX.x0;
            const Integer sx = movedX.x0 - g.offset.x, sy = py - g.offset.y;
            readChannelRow(sel, sx + g.selPos.x, sy + g.selPos.y, mw, 0, selRow);
            selmove::readRow<CBlockVCH, Byte>(mk, sx + morg.x, sy + morg.y, mw, 0,
                                              FRowValues.data(), skipZero, FRowSkip.data());
            selmove::blendByteRow(m + (movedX.x0 - px0), FRowValues.data(), selRow, FRowSkip.data(),
                                  mw);
          }
        }
        selmove::weightAlphaRow(t, m, w);
      }
    }
    // e: out through the blend function (its packed rows where it has them: the same bytes).
    for (Integer r = 0; r < n; ++r) {
      const Integer py = sy0 + r;
      const psBGRA t = FTmpImage->seekPixel(0, r);
      psBGRA d = ADstImage->seekPixel(px0 + dX, py + dY);
      if (tone == nullptr) {
        if (rows != nullptr) {
          rows->rowSrcAlpha(d, t, w, opacity);
        } else {
          for (Integer i = 0; i < w; ++i) APut(&d[i], t[i].word(), weightBy(opacity, t[i].a));
        }
      } else {
        Byte* wts = FRowSel.data();
        for (Integer i = 0; i < w; ++i)
          wts[i] = Byte(weightBy(weightBy(opacity, tone->getValue(px0 + i, py, L)), t[i].a));
        vtcrows::applyRow(d, t, wts, w, APut, rows);
      }
    }
  }
}

void TSelectMove::CopyMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                                const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) {
  renderView(ADstImage, nullptr, ASrcLayer, ADstPos, nullptr, APaperBox, AImageIndex, ATarget,
             storeMovedPixel, 255);
}
void TSelectMove::BltMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                               const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) {
  if (ASrcLayer == nullptr || ASrcLayer->GetBltFuncPtr() == nullptr) return;
  renderView(ADstImage, nullptr, ASrcLayer, ADstPos, nullptr, APaperBox, AImageIndex, ATarget,
             ASrcLayer->GetBltFuncPtr(), ASrcLayer->Opacity());
}
void TSelectMove::MixMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                               const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) {
  if (ASrcLayer == nullptr || ASrcLayer->GetMixFuncPtr() == nullptr) return;
  renderView(ADstImage, nullptr, ASrcLayer, ADstPos, nullptr, APaperBox, AImageIndex, ATarget,
             ASrcLayer->GetMixFuncPtr(), ASrcLayer->Opacity());
}
void TSelectMove::CopyMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                                TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox,
                                Integer AImageIndex, eMoveTarget ATarget) {
  if (ASrcImage == nullptr) return;
  renderView(ADstImage, ASrcImage, ASrcLayer, ADstPos, &ASrcBox, APaperBox, AImageIndex, ATarget,
             storeMovedPixel, 255);
}
void TSelectMove::BltMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                               TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox,
                               Integer AImageIndex, eMoveTarget ATarget) {
  if (ASrcImage == nullptr || ASrcLayer == nullptr || ASrcLayer->GetBltFuncPtr() == nullptr) return;
  renderView(ADstImage, ASrcImage, ASrcLayer, ADstPos, &ASrcBox, APaperBox, AImageIndex, ATarget,
             ASrcLayer->GetBltFuncPtr(), ASrcLayer->Opacity());
}
void TSelectMove::MixMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                               TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox,
                               Integer AImageIndex, eMoveTarget ATarget) {
  if (ASrcImage == nullptr || ASrcLayer == nullptr || ASrcLayer->GetMixFuncPtr() == nullptr) return;
  renderView(ADstImage, ASrcImage, ASrcLayer, ADstPos, &ASrcBox, APaperBox, AImageIndex, ATarget,
             ASrcLayer->GetMixFuncPtr(), ASrcLayer->Opacity());
}

}  // namespace vg
