#include "drawwindow/listDrops.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/channel.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "document/paper.h"
#include "document/undoObject.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowAccess.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "rulers/rulerData.h"

namespace vg {

namespace {

// A copy of a raster or text layer of the source document for a destination canvas of dstSize:
// a text layer is made at the canvas size, a raster layer large enough for its image and for
// the canvas seen from its position. Attributes, position, pixels, text images and the layer
// mask come along. Nil when memory runs out.
std::unique_ptr<CLayerData> dropLayerCopy(CLayerData* src, sSize dstSize, Integer previewMax) {
  const CBlockVMTC* img = src->Image();
  if (img == nullptr) return nullptr;
  const TPoint pos = src->ViewPos();
  Integer w = dstSize.x, h = dstSize.y;
  if (src->LayerType() == ltRaster) {
    w = std::max(img->Width(), dstSize.x + pos.x);
    h = std::max(img->Height(), dstSize.y + pos.y);
  }
  auto ld = std::make_unique<CLayerData>(0, false);
  if (!ld->createLayer(w, h, previewMax, src->mode(), src->LayerType())) return nullptr;
  ld->setViewSize(dstSize);
  TPoint at{0, 0};
  sBox box{0, 0, img->Width(), img->Height()};
  ld->Image()->copyArea(src->Image(), &at, &box);
  ld->copyAttr(src, true);
  ld->setViewPos(pos);
  if (src->isTextLayer() && !ld->copyTextImage(src)) return nullptr;
  // The mask keeps its place on the paper.
  if (src->HasLayerMask() && !ld->CreateLayerMask(src->LayerMaskData(), 0, 0)) return nullptr;
  return ld;
}

// The paste list: the selected layers of the source, top first. A selected set end entry brings
// its whole set (members and nested sets) and its members are not copied a second time; a begin
// entry alone, or any other type, is skipped.
bool collectDropLayers(TPaper& src, sSize dstSize, Integer previewMax,
                       CLayerMngr::TLayerList& out) {
  const Integer active = src.ActiveLayer();
  std::vector<CLayerData*> ends;  // copied end entries waiting for their begin entries
  const auto copyMember = [&](CLayerData* s) -> bool {
    std::unique_ptr<CLayerData> c;
    switch (s->LayerType()) {
      case ltRaster:
      case ltText:
        c = dropLayerCopy(s, dstSize, previewMax);
        break;
      case ltSetEnd:
      case ltSetBegin:
        c = std::make_unique<CLayerData>(0, false);
        if (!c->createLayer(s)) return false;
        c->copyAttr(s, false);
        c->setLayerSetPair(nullptr);
        if (s->LayerType() == ltSetEnd) {
          ends.push_back(c.get());
        } else if (!ends.empty()) {
          c->setLayerSetPair(ends.back());
          ends.back()->setLayerSetPair(c.get());
          ends.pop_back();
        }
        break;
      default:
        return true;
    }
    if (c == nullptr) return false;
    out.push_back(std::move(c));
    return true;
  };
  for (Integer i = src.MaxLayerIndex(); i >= 0; --i) {
    CLayerData* s = src.getLayer(i);
    if (s == nullptr || (i != active && !src.SelectedLayer(i))) continue;
    if (s->LayerType() == ltRaster || s->LayerType() == ltText) {
      if (!copyMember(s)) return false;
    } else if (s->LayerType() == ltSetEnd && s->LayerSetPair() != nullptr) {
      const Integer b = s->LayerSetPair()->getIndex();
      for (Integer k = i; k >= b; --k)
        if (!copyMember(src.getLayer(k))) return false;
      i = b;
    }
  }
  return ends.empty();
}

}  // namespace

bool doPasteLayers(TDrawWindow& dst, TDrawWindow& src) {
  TPaper* dp = dst.Paper();
  TPaper* sp = src.Paper();
  if (dp == nullptr || sp == nullptr) return false;
  dst.commitPendingMove();
  if (&src != &dst) src.commitPendingMove();
  CLayerMngr::TLayerList list;
  bool ok = false;
  {
    const auto lock = dst.editLock();
    try {
      ok = collectDropLayers(*sp, dp->PaperSize(),
                             TDrawWindowAccess::palette(dst).layerPreviewMax(), list);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    if (ok) ok = dp->EventPasteLayers(list, dp->ActiveLayer(), true);
    list.clear();
  }
  dst.UpdatePaperView(nullptr);
  dst.update();
  const sRect r = dp->LastUpdateRect();
  dst.StartMergeThread(&r, true, false);
  dst.input().palette().UpdateLayerView();
  if (ok) dst.setModified(true);
  return ok;
}

bool doPasteMask(TDrawWindow& dst, TDrawWindow& src) {
  TPaper* dp = dst.Paper();
  TPaper* sp = src.Paper();
  if (dp == nullptr || sp == nullptr) return false;
  const CMaskMngr* mm = sp->__getMaskMngr();
  const CMaskData* m = mm != nullptr ? mm->getActiveMask() : nullptr;
  if (m == nullptr || !m->hasMask()) return false;
  dst.commitPendingMove();
  bool ok = false;
  {
    const auto lock = dst.editLock();
    const CBlockVCH* img = m->Image();
    TChannel ch(img->Width(), img->Height());
    if (!ch.isEnable() || !img->copyTo(&ch, 0, 0, false)) return false;
    ok = dp->eventPasteMask(dp->getActiveMaskIndex() + 1, &ch, m->viewPos(), m->Caption(), true);
  }
  if (!ok) return false;
  dst.antsRefresh();
  dst.input().palette().UpdateMaskView();
  dst.setModified(true);
  return true;
}

bool doPasteRuler(TDrawWindow& dst, TDrawWindow& src) {
  TPaper* dp = dst.Paper();
  TPaper* sp = src.Paper();
  if (dp == nullptr || sp == nullptr) return false;
  const TRulerData* r = sp->getActiveRulerData();
  if (r == nullptr) return false;
  switch (r->rulerType()) {
    case typeRulerPersOne:
    case typeRulerPersTwo:
    case typeRulerPersThree:
    case typeRulerParallel:
    case typeRulerRadiation:
    case typeRulerCircle:
      break;
    default:
      return false;
  }
  std::unique_ptr<TRulerData> copy = r->clone();
  if (copy == nullptr) return false;
  dst.commitPendingMove();
  if (!dp->eventPasteNewRuler(dp->getActiveRulerIndex() + 1,
                              TUndoObject::of<TRulerData>(copy.release()), true))
    return false;
  dst.setModified(true);
  dst.makeRulerImage();
  dst.UpdatePaperView(nullptr);
  dst.update();
  TDrawWindowAccess::palette(dst).UpdateRulerView(false);
  return true;
}

}  // namespace vg
