// Where a layer's content lies on the paper: the used rectangle of a layer, of its mask, of a
// first-generation group and of everything that moves with a layer. Every rectangle is in paper
// coordinates, right and bottom exclusive; several rectangles are joined by their corner pixels
// (unionRect), so a first rectangle of (0, 0, 0, 0) keeps the origin.
#include <algorithm>

#include "core/exUtils.h"
#include "document/paper.h"

namespace vg {
namespace {

// The non-transparent pixels of a raster layer in paper coordinates.
bool rasterPaperRect(CLayerData* ALayer, sRect& ARect) {
  sRect r;
  if (!ALayer->findRect(&r)) return false;
  const TPoint v = ALayer->ViewPos();
  ARect = {r.x0 - v.x, r.y0 - v.y, r.x1 - v.x, r.y1 - v.y};
  return true;
}

// A text layer's box at the size of its rendered text image.
sRect textPaperRect(const CLayerData* ALayer) {
  const sBox b = ALayer->textBox();
  const TMTC* img = ALayer->TextImages(0);
  const Integer w = img != nullptr ? img->Width() : 0;
  const Integer h = img != nullptr ? img->Height() : 0;
  return {b.x, b.y, b.x + w, b.y + h};
}

// The first rectangle is copied, each later one joined by its corners.
void accumulateRect(sRect& AAcc, bool& AFound, const sRect& ARect) {
  if (AFound) {
    unionRect(AAcc, ARect);
  } else {
    AAcc = ARect;
    AFound = true;
  }
}

// Raster entries by their pixels, text entries by their box; set entries add nothing.
void accumulateEntry(CLayerData* ALayer, sRect& AAcc, bool& AFound) {
  sRect r;
  switch (ALayer->LayerType()) {
    case ltRaster:
      if (rasterPaperRect(ALayer, r)) accumulateRect(AAcc, AFound, r);
      break;
    case ltText:
      accumulateRect(AAcc, AFound, textPaperRect(ALayer));
      break;
    default:
      break;
  }
}

// Joins by the plain union: an empty rectangle (right <= left or bottom <= top) is ignored, else
// the bounding rectangle of both; an empty accumulator takes the other rectangle whole.
void plainUnionRect(sRect& AAcc, const sRect& ARect) {
  if (ARect.x1 <= ARect.x0 || ARect.y1 <= ARect.y0) return;
  if (AAcc.x1 <= AAcc.x0 || AAcc.y1 <= AAcc.y0) {
    AAcc = ARect;
    return;
  }
  AAcc = {std::min(AAcc.x0, ARect.x0), std::min(AAcc.y0, ARect.y0), std::max(AAcc.x1, ARect.x1),
          std::max(AAcc.y1, ARect.y1)};
}

}  // namespace

bool TPaper::calcLayerRect(Integer ALayerIndex, sRect* ARect, bool AClippingMask) {
  CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || ARect == nullptr) return false;
  bool found = false;
  switch (ld->LayerType()) {
    case ltRaster:
      found = rasterPaperRect(ld, *ARect);
      break;
    case ltText:
      *ARect = textPaperRect(ld);
      found = true;
      break;
    case ltSetEnd: {
      const Integer begin = layerMngr->pairIndex(ALayerIndex);
      if (begin < 0) break;
      for (Integer i = begin + 1; i < ALayerIndex; ++i) accumulateEntry(getLayer(i), *ARect, found);
      break;
    }
    default:
      break;
  }
  if (!found) return false;
  if (AClippingMask) {
    // Cut to the active selection; the result stays true even when nothing is left (the
    // rectangle is then inverted).
    const CMaskData* sel = getActiveMaskData();
    sRect s;
    if (sel != nullptr && sel->getMaskEnbRect(&s) && s.x1 > s.x0 && s.y1 > s.y0) {
      ARect->x0 = std::max(ARect->x0, s.x0);
      ARect->y0 = std::max(ARect->y0, s.y0);
      ARect->x1 = std::min(ARect->x1, s.x1);
      ARect->y1 = std::min(ARect->y1, s.y1);
    }
  }
  return true;
}

bool TPaper::calcLayerMaskRect(Integer ALayerIndex, sRect* ARect) const {
  const CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || ARect == nullptr || !ld->HasLayerMask()) return false;
  sRect r;
  if (!ld->findMaskRect(&r)) return false;
  const TPoint v = ld->MaskViewPos();
  *ARect = {r.x0 - v.x, r.y0 - v.y, r.x1 - v.x, r.y1 - v.y};
  return true;
}

bool TPaper::calcLayerGroupRect(Integer AParentIndex, sRect* ARect) {
  const CLayerData* parent = getLayer(AParentIndex);
  if (parent == nullptr || ARect == nullptr) return false;
  *ARect = {0, 0, 0, 0};
  calcLayerRect(AParentIndex, ARect, false);
  const Integer level = parent->getGroupLevel();
  for (Integer j = AParentIndex + 1; j < getLayerCount(); ++j) {
    if (getLayer(j)->getGroupLevel() == level) break;
    sRect r;
    if (calcLayerRect(j, &r, false)) unionRect(*ARect, r);
  }
  return true;
}

bool TPaper::calcMoveLayerRect(Integer ALayerIndex, sRect* ARect) {
  const CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || ARect == nullptr || ld->LayerType() == ltSetBegin) return false;
  bool found = false;
  for (Integer i = 0; i < getLayerCount(); ++i)
    if (layerMngr->canMoveTogether(ALayerIndex, i)) accumulateEntry(getLayer(i), *ARect, found);
  return found;
}

bool TPaper::calcTransformLayerRect(Integer ALayerIndex, sRect* ARect) {
  if (FLayerBindVersion <= 0xB0000) return calcTransformLayerRectBefore6208(ALayerIndex, ARect);
  const CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || ARect == nullptr || ld->LayerType() == ltSetBegin) return false;
  *ARect = {0, 0, 0, 0};
  // An unlinked mask being edited is transformed alone.
  if (FEditMode == emLayerMask && !ld->LinkMask()) return calcLayerMaskRect(ALayerIndex, ARect);
  return transformMovedRect(ALayerIndex, ARect);
}

bool TPaper::transformMovedRect(Integer ALayerIndex, sRect* ARect) {
  // Raster entries add their pixels and then their linked mask, set entries their linked mask;
  // text entries add nothing.
  bool found = false;
  for (Integer i = 0; i < getLayerCount(); ++i) {
    if (!layerMngr->canMoveTogether(ALayerIndex, i)) continue;
    CLayerData* e = getLayer(i);
    sRect r;
    if (e->LayerType() == ltRaster && rasterPaperRect(e, r)) accumulateRect(*ARect, found, r);
    if (e->LayerType() != ltText && e->LinkMask() && calcLayerMaskRect(i, &r))
      accumulateRect(*ARect, found, r);
  }
  return found;
}

bool TPaper::calcTransformLayerRectBefore6208(Integer ALayerIndex, sRect* ARect) {
  CLayerData* ld = getLayer(ALayerIndex);
  if (ld == nullptr || ARect == nullptr || ld->LayerType() == ltSetBegin) return false;
  *ARect = {0, 0, 0, 0};
  if (FEditMode != emLayerMask) return transformMovedRect(ALayerIndex, ARect);
  if (!ld->HasLayerMask()) return false;
  bool result = calcLayerMaskRect(ALayerIndex, ARect);
  sRect t{0, 0, 0, 0};
  if (ld->LinkMask()) {
    if (ld->LayerType() == ltRaster) {
      // This generation took the pixels' rectangle in image coordinates, without the view
      // position; recorded documents of that generation were made with it.
      if (ld->findRect(&t)) result = true;
    } else if (ld->LayerType() == ltSetEnd) {
      const Integer begin = layerMngr->pairIndex(ALayerIndex);
      for (Integer i = begin + 1; begin >= 0 && i < ALayerIndex; ++i) {
        CLayerData* m = getLayer(i);
        sRect r;
        if (m->LayerType() == ltRaster && rasterPaperRect(m, r)) {
          plainUnionRect(*ARect, r);
          result = true;
        }
        if (m->LayerType() != ltSetBegin && m->LinkMask() && calcLayerMaskRect(i, &r)) {
          plainUnionRect(*ARect, r);
          result = true;
        }
      }
    }
  }
  plainUnionRect(*ARect, t);
  return result;
}

void TPaper::calcAllViewLayerRect(sRect* ARect) {
  if (ARect == nullptr) return;
  *ARect = {0, 0, m_paperSize.x, m_paperSize.y};
  const Integer count = getLayerCount();
  for (Integer i = 0; i < count;) {
    CLayerData* e = getLayer(i);
    const Integer c = layerMngr->countClipMember(i);
    const bool shown = e->Visible() && e->Opacity() > 0;
    sRect r;
    switch (e->LayerType()) {
      case ltRaster:
        if (shown && rasterPaperRect(e, r)) unionRect(*ARect, r);
        break;
      case ltText: {
        if (!shown) break;
        const TPoint p = e->textDstPos();
        const TMTC* img = e->TextImages(0);
        unionRect(*ARect, {p.x, p.y, p.x + (img != nullptr ? img->Width() : 0),
                           p.y + (img != nullptr ? img->Height() : 0)});
        break;
      }
      case ltSetBegin: {
        if (c <= 0) break;
        const Integer end = layerMngr->pairIndex(i);
        if (shown && end > i && calcLayerRect(end, &r, false)) unionRect(*ARect, r);
        if (end > i) i = end;
        break;
      }
      default:
        break;
    }
    i += c + 1;
  }
}

}  // namespace vg
