/*
 * Builds a soft selection from picked colours and commits it to a paper's selection list.
 * makeColorRangeSelection drives the sequence: it chooses and clears a destination channel, has
 * renderColorRangeChannel fill it, then passes it to applyColorRangeMask, which replaces the
 * selection entry. In between, a CColorMask borrows the source image, destination and limiting
 * selection and runs each pixel through the colour ramp. Rendering works on top of the values
 * already in the channel, so the clearing has to come first. Source, channel and replaced mask
 * must agree on size and origin, which is why the choice between view and layer is repeated at
 * each stage.
 */
#include "document/colorMask.h"

#include <algorithm>

#include "core/TTC.h"
#include "core/colorConv.h"
#include "core/vtc.h"
#include "document/layerMaskedRect.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "document/paperServices.h"
#include "document/selectionUndo.h"
#include "document/waitCursor.h"
#include "layers/layerData.h"
#include "layers/maskData.h"

namespace vg {

// Only the distance decides here; whether the colour adds or removes is left to Rendering, which
// reads the sign.
Integer colorRangeValue(const SPicCol& APic, const sBGRA& APixel) {
  return colorRangeRamp(colorDistanceSq(&APic.col, &APixel), APic.range);
}

Integer colorRangeRamp(Integer d, Integer ARange) {
  // For range 10, T is 200: d = 200 gives x = 0.5 and so 255, d = 250 gives 0.25 and 128, d = 300
  // gives 0.
  const Integer T = 2 * ARange * ARange;
  // Range 0 would divide by zero below; it selects exact matches only.
  if (T <= 0) return d <= T ? 255 : 0;
  const Single x = Single(1.5 - double(d) / double(T));
  if (x <= 0.0f) return 0;
  if (x < 0.5f) return Integer(x * 512.0f);
  return 255;
}

// The pointers are borrowed and must outlive the calls that follow. Of AParam only the mode is
// kept; the colour count goes to Rendering separately.
void CColorMask::setParam(const SColorMask& AParam, const CBlockVMTC* ASrc, TChannel* ADest,
                          const CMaskData* AMask, TPoint AOfsPos) {
  m_mode = AParam.mode;
  m_src = ASrc;
  m_dest = ADest;
  m_mask = AMask;
  m_mofs = AOfsPos;
}

bool CColorMask::Rendering(const SPicCol* APicCol, Integer ACount) {
  // Pixels outside the limiting selection enter none of the three counts.
  m_selectCnt = m_lowCnt = m_highCnt = 0;
  if (m_src == nullptr || !validChannel(m_dest)) return true;
  const Integer w = std::min(m_src->Width(), m_dest->Width());
  const Integer h = std::min(m_src->Height(), m_dest->Height());
  const bool limited = m_mask != nullptr && m_mask->hasMask();
  for (Integer y = 0; y < h; ++y) {
    Byte* row = m_dest->at(0, y);
    for (Integer x = 0; x < w; ++x) {
      // m_mofs takes source coordinates to those of the limiting selection. A skipped pixel keeps
      // whatever the channel held.
      if (limited && m_mask->effectMask(x + m_mofs.x, y + m_mofs.y, 255) == 0) continue;
      const sBGRA p = sBGRA::fromWord(m_src->getColor(x, y));
      // Almost clear pixels count as low without being matched, so their colour cannot select
      // them.
      if (p.a <= 1) {
        ++m_lowCnt;
        continue;
      }
      Integer v = row[x];
      for (Integer i = 0; i < ACount; ++i) {
        Integer c = colorRangeValue(APicCol[i], p);
        // Only partial values are raised: c = 100 at alpha 55 gains trunc(100 * 200 / 255) = 78
        // and becomes 178. Zero stays zero, so transparency alone never selects a pixel.
        if (c > 0 && c < 255 && p.a < 255)
          c = std::min(c + Integer(c * ((255 - p.a) / 255.0)), 255);
        // The clamp after each colour makes the order matter: adding 200 twice and then removing
        // 200 leaves 55, while add, remove, add leaves 200.
        v = APicCol[i].sign != 0 ? std::min(v + c, 255) : std::max(v - c, 0);
      }
      row[x] = Byte(v);
      // A value of 1 still counts as low. Full pixels are counted in m_selectCnt and again in
      // m_highCnt.
      if (v > 1)
        ++m_selectCnt;
      else
        ++m_lowCnt;
      if (v == 255) ++m_highCnt;
    }
  }
  return true;
}

bool CColorMask::effectAntiAlias() {
  if (!validChannel(m_dest) || m_src == nullptr) return false;
  // The value 128 serves as the marker for edge pixels; the loop below rewrites just those.
  m_dest->makeInflate(255, 128);
  sRect r;
  if (!m_dest->findRect(&r)) return false;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) {
      Byte* b = m_dest->at(x, y);
      if (*b != 128 || x >= m_src->Width() || y >= m_src->Height()) continue;
      const sBGRA p = sBGRA::fromWord(m_src->getColor(x, y));
      // The pixel painted with its own alpha over opaque white.
      auto over = [&](Cardinal c) { return (c * p.a + 255u * (255u - p.a)) / 255u; };
      *b = Byte(calcLumaRGB(over(p.r), over(p.g), over(p.b)));
    }
  return true;
}

bool renderColorRangeChannel(const CLayerData* ALayer, const TMTC* AView, TChannel* ADest,
                             const CMaskData* ASelection, const SColorMask& AParam,
                             const SPicCol* APicCol, Integer AGiven, Cardinal& ASelected) {
  // Cleared before the checks, so a failed call reports no selected pixels.
  ASelected = 0;
  if (ALayer == nullptr || ALayer->Image() == nullptr || !validChannel(ADest)) return false;
  // Holding cnt to AGiven keeps Rendering from reading past the end of APicCol.
  if (AParam.cnt < 0 || AParam.cnt > kMaxPickedColors || AParam.cnt > AGiven) return false;
  if (AParam.cnt > 0 && APicCol == nullptr) return false;
  const bool selected = maskHasImage(ASelection);
  std::unique_ptr<CBlockVMTC> src;
  TPoint ofs{0, 0};
  if (AParam.isVRAM != 0) {
    if (AView == nullptr || !AView->isEnable()) return false;
    src = std::make_unique<CBlockVMTC>(AView->Width(), AView->Height());
    TPoint at{0, 0};
    sBox box{0, 0, AView->Width(), AView->Height()};
    src->bltFrom(AView, &at, &box, 255);
    // With full alpha, the view's pixels are neither skipped as clear nor raised as partly
    // transparent.
    src->setAlphaAll(255);
    if (selected) ofs = ASelection->viewPos();
  } else {
    sRect work;
    // The rectangle itself is not used further; the call only rejects a layer and selection with
    // no common working area.
    if (!getLayerMaskedRect(ALayer, ASelection, work)) return false;
    src = std::make_unique<CBlockVMTC>(ALayer->Image());
    if (ALayer->isTextLayer() && ALayer->TextImages(0) != nullptr) {
      const TMTC* text = ALayer->TextImages(0);
      TPoint at = ALayer->textBoxOrg();
      sBox box{0, 0, text->Width(), text->Height()};
      // A text layer's glyphs are matched too, once drawn into the working image at the text box's
      // origin.
      src->bltFrom(text, &at, &box, 255);
    }
    if (selected)
      ofs = {ASelection->viewPos().x - ALayer->ViewPos().x,
             ASelection->viewPos().y - ALayer->ViewPos().y};
  }
  if (!src->isEnable() || ADest->Width() < src->Width() || ADest->Height() < src->Height())
    return false;
  CColorMask cm;
  cm.setParam(AParam, src.get(), ADest, selected ? ASelection : nullptr, ofs);
  cm.Rendering(APicCol, AParam.cnt);
  ASelected = cm.m_selectCnt;
  return true;
}

bool applyColorRangeMask(TPaper& APaper, const TChannel& AChannel, Integer ALayer,
                         Integer ASelIndex, const SColorMask& AParam, const SPicCol* APicCol,
                         bool ARecord) {
  CLayerData* ld = APaper.getLayer(ALayer);
  CMaskMngr* mm = APaper.__getMaskMngr();
  if (ld == nullptr || ld->Image() == nullptr || mm == nullptr) return false;
  if (AParam.cnt < 0 || AParam.cnt > kMaxPickedColors) return false;
  const Integer sel = ASelIndex < 0 ? mm->getCurIndex() : ASelIndex;
  if (!mm->chkIndex(sel)) return false;
  const bool view = AParam.isVRAM != 0;
  // The channel may be larger than the source, so the size to commit comes from the source and not
  // from the channel.
  const sSize size = view ? APaper.PaperSize() : sSize{ld->Image()->Width(), ld->Image()->Height()};
  const TPoint ofs = view ? TPoint{0, 0} : ld->ViewPos();
  if (AChannel.Width() < size.x || AChannel.Height() < size.y) return false;
  PMaskData old;
  // The replaced mask comes back in old, which the undo record below needs.
  if (!mm->replaceMask(sel, &AChannel, size, ofs, old, matNew)) return false;
  if (ARecord) {
    // The resolved index is recorded, not a negative ASelIndex, whose meaning depends on the entry
    // current at the time.
    if (IPaperRecorder* r = APaper.__getEventMngr())
      r->pushEventAlphaColorRange(ALayer, sel, AChannel, size, AParam, APicCol);
    const CMaskData* now = mm->getMask(sel);
    pushSelectionUndo(APaper, old, udcnMaskReplace, ALayer, sel,
                      now != nullptr ? now->getUniqueID() : -1, 0);
  }
  APaper.EnableSelection();
  APaper.updateSelectWindow(-1);
  return true;
}

bool makeColorRangeSelection(TPaper& APaper, TFlowImage* AFlow, Integer ALayer, Integer ASelIndex,
                             const SColorMask& AParam, const SPicCol* APicCol, Integer AGiven,
                             bool ARecord) {
  CLayerData* ld = APaper.getLayer(ALayer);
  CMaskMngr* mm = APaper.__getMaskMngr();
  TChannel* alpha = AFlow != nullptr ? AFlow->getMask(0) : nullptr;
  if (ld == nullptr || ld->Image() == nullptr || alpha == nullptr || mm == nullptr) return false;
  const Integer sel = ASelIndex < 0 ? mm->getCurIndex() : ASelIndex;
  TWaitCursor wait;
  // The flow's alpha is refreshed from the active layer on every way out.
  struct Refresh {
    // Declared after the wait cursor, so it is destroyed first and the refresh runs while that
    // object still exists.
    TPaper& paper;
    TFlowImage* flow;
    ~Refresh() { paper.RefreshFlow(flow, paper.ActiveLayer(), false, true); }
  } refresh{APaper, AFlow};
  const bool view = AParam.isVRAM != 0;
  const sSize need = view ? APaper.PaperSize() : sSize{ld->Image()->Width(), ld->Image()->Height()};
  // A flow alpha too small for the source is not written; a scratch channel is.
  std::unique_ptr<TChannel> scratch;
  TChannel* dest = alpha;
  if (alpha->Width() < need.x || alpha->Height() < need.y) {
    scratch = std::make_unique<TChannel>(need.x, need.y);
    if (!validChannel(scratch.get())) return false;
    dest = scratch.get();
  }
  // Rendering adds to what is there, so leftover alpha would otherwise end up in the selection.
  dest->PixelFill(0);
  Cardinal count = 0;
  if (!renderColorRangeChannel(ld, APaper.VRAM(), dest, mm->getMask(sel), AParam, APicCol, AGiven,
                               count))
    return false;
  // Applying an all-zero channel would replace the existing selection with an empty one.
  if (count == 0) return true;
  return applyColorRangeMask(APaper, *dest, ALayer, sel, AParam, APicCol, ARecord);
}

}  // namespace vg
