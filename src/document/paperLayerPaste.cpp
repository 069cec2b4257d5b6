// Pasting: an image as a new layer or into a layer, with the clipboard's layer header and name.
// The new layer's size is worked out in 64 bits; a side past 32767 (or not positive) refuses the
// paste before anything changes.
#include <algorithm>

#include "core/exUtils.h"
#include "document/paper.h"
#include "layers/layerHeader.h"

namespace vg {

bool TPaper::pastedLayerSize(const TMTC& AImage, const SZlyHeader* AHeader, sSize& ASize) const {
  Int64 w = std::max(AImage.Width(), m_paperSize.x);
  Int64 h = std::max(AImage.Height(), m_paperSize.y);
  if (AHeader != nullptr) {
    const TPoint view = AHeader->viewPos;
    const sSize size = AHeader->imgSize;
    if ((AHeader->flags & kZlyExtendedSize) != 0) {
      w = std::max<Int64>(w, std::max<Int64>(size.x, Int64{view.x} + m_paperSize.x));
      h = std::max<Int64>(h, std::max<Int64>(size.y, Int64{view.y} + m_paperSize.y));
    } else {
      w += view.x;
      h += view.y;
    }
  }
  if (w <= 0 || h <= 0 || w > kMaxLayerSide || h > kMaxLayerSide) return false;
  ASize = {static_cast<Integer>(w), static_cast<Integer>(h)};
  return true;
}

Integer TPaper::pasteNewLayer(TFlowImage* AFlow, const TMTC* AImage, const SZlyHeader* AHeader,
                              const std::string& AName, bool ATop) {
  sSize size;
  if (AImage == nullptr || !pastedLayerSize(*AImage, AHeader, size)) return -1;
  const Integer at = ATop ? getLayerCount() : ActiveLayer() + 1;
  const Integer r = layerMngr->addLayerAt(at, size.x, size.y, LM_STD, false, 255, true);
  if (r < 0) return -1;
  layerMngr->renumberIndex();
  CLayerData* ld = getLayer(r);
  layerMngr->setDefaultCaption(r, 1);
  ld->setViewPos({0, 0});
  ld->setViewSize(m_paperSize);
  layerMngr->resizeLayerPreview(r);
  const sBox box{0, 0, AImage->Width(), AImage->Height()};
  TFlowImage* flow = AFlow != nullptr ? AFlow : FFlowImage.get();
  flow->changeSize(false);
  TPoint origin{0, 0};
  sBox src = box;
  flow->getImage(0)->copyArea(AImage, &origin, &src);
  bltToLayer(r, flow->getImage(0), TPoint{0, 0}, box, 255);
  FLastUpdateRect = boxToRect(box);
  if (AHeader != nullptr) setLayerFromOlyHeader(*ld, *AHeader, &AName);
  return r;
}

bool TPaper::eventPasteNewLayer(TFlowImage* AFlow, const TMTC* AImage, const SZlyHeader* AHeader,
                                const std::string& AName, bool AUndo) {
  const Integer act = ActiveLayer();
  const Integer r = pasteNewLayer(AFlow, AImage, AHeader, AName, false);
  if (r < 0) return false;
  if (AUndo) {
    eventRecorder->pushEventImage(act, *AImage, AHeader, AHeader != nullptr ? &AName : nullptr, 4);
    pushUndo(TUndoObject(), udcnComplexPasteLayer, r, layerMngr->index2id(r), act,
             layerMngr->index2id(act), TUndoObject(), FEditMode, emLayerImage);
  }
  SetEditMode(emLayerImage);
  SetFlow(AFlow, r, true);
  EventLayerActive(AFlow, r, emLayerImage);
  getLayer(r)->updateMipmapCaches(false);
  getLayer(r)->updatePreview();
  return true;
}

bool TPaper::eventPasteNewLayerA(TFlowImage* AFlow, const TMTC* AImage, const SZlyHeader* AHeader,
                                 const std::string& AName, bool AUndo) {
  const Integer act = ActiveLayer();
  const Integer r = pasteNewLayer(AFlow, AImage, AHeader, AName, true);
  if (r < 0) return false;
  if (AUndo) {
    eventRecorder->pushEventImage(act, *AImage, AHeader, AHeader != nullptr ? &AName : nullptr, 1);
    pushUndo(TUndoObject(), udcnComplexPasteLayer, r, layerMngr->index2id(r), act,
             layerMngr->index2id(act), TUndoObject(), -1, -1);
  }
  SetFlow(AFlow, r, true);
  layerMngr->setCurIndex(r);
  getLayer(r)->updateMipmapCaches(false);
  getLayer(r)->updatePreview();
  return true;
}

bool TPaper::pasteIntoLayer(TFlowImage* AFlow, Integer AIndex, const TMTC* AImage,
                            const SZlyHeader* AHeader, const std::string& AName, bool AUndo,
                            Byte ACode) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || AImage == nullptr || ld->Image() == nullptr) return false;
  // Never grown: the image is clipped to the layer.
  const sBox box{0, 0, std::min(AImage->Width(), ld->Image()->Width()),
                 std::min(AImage->Height(), ld->Image()->Height())};
  if (AUndo) {
    eventRecorder->pushEventImage(AIndex, *AImage, AHeader, AHeader != nullptr ? &AName : nullptr,
                                  ACode);
    undoStockPart(AIndex, box, udcnImagePaste);
  }
  TFlowImage* flow = AFlow != nullptr ? AFlow : FFlowImage.get();
  flow->changeSize(false);
  TPoint origin{0, 0};
  sBox src = box;
  const bool ok = flow->getImage(0)->copyArea(AImage, &origin, &src);
  bltToLayer(AIndex, flow->getImage(0), TPoint{0, 0}, box, 255);
  FLastUpdateRect = boxToRect(box);
  if (AHeader != nullptr) setLayerFromOlyHeader(*ld, *AHeader, &AName);
  ld->updateMipmapCaches(false);
  ld->updatePreview();
  RefreshFlow(flow, AIndex, false, false);
  return ok;
}

bool TPaper::eventLayerPaste(TFlowImage* AFlow, Integer AIndex, const TMTC* AImage,
                             const SZlyHeader* AHeader, const std::string& AName, bool AUndo) {
  return pasteIntoLayer(AFlow, AIndex, AImage, AHeader, AName, AUndo, 3);
}

bool TPaper::eventLayerPasteA(TFlowImage* AFlow, Integer AIndex, const TMTC* AImage,
                              const SZlyHeader* AHeader, const std::string& AName, bool AUndo) {
  return pasteIntoLayer(AFlow, AIndex, AImage, AHeader, AName, AUndo, 0);
}

}  // namespace vg
