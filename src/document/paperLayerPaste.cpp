// Pasting: an image as a new layer or into a layer, with the clipboard's layer header and name;
// a text layer with its runs; a ruler; a channel as a new saved selection. The new layer's size
// is worked out in 64 bits; a side past 32767 (or not positive) refuses the paste before
// anything changes.
#include <algorithm>
#include <utility>

#include "core/exUtils.h"
#include "core/dibCore.h"
#include "document/paper.h"
#include "document/pastedPicture.h"
#include "document/undoRulerList.h"
#include "layers/fontList.h"
#include "layers/layerHeader.h"

namespace vg {

bool TPaper::pastedLayerSize(sSize AImage, const SZlyHeader* AHeader, sSize& ASize) const {
  Int64 w = std::max(AImage.x, m_paperSize.x);
  Int64 h = std::max(AImage.y, m_paperSize.y);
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

Integer TPaper::addPastedLayer(Integer AIndex, sSize ASize) {
  const Integer r = layerMngr->addLayerAt(AIndex, ASize.x, ASize.y, LM_STD, false, 255, true);
  if (r < 0) return -1;
  layerMngr->renumberIndex();
  CLayerData* ld = getLayer(r);
  layerMngr->setDefaultCaption(r, 1);
  ld->setViewPos({0, 0});
  ld->setViewSize(m_paperSize);
  layerMngr->resizeLayerPreview(r);
  return r;
}

bool TPaper::putPastedPicture(TFlowImage& AFlow, Integer AIndex, IPastedPicture& APicture,
                              sBox ABox, IPastedBands* ABands) {
  // The pastes once went through the flow image: the part of the box outside it is left out.
  TPoint at{0, 0};
  const sSize flow{AFlow.getImage(0)->Width(), AFlow.getImage(0)->Height()};
  if (!clipBltBox(flow, APicture.size(), at, ABox)) return false;
  CLayerData* ld = getLayer(AIndex);
  return ld != nullptr && APicture.putInto(*ld, ABox.w, ABox.h, ABands);
}

Integer TPaper::pasteNewLayer(TFlowImage* AFlow, IPastedPicture& APicture,
                              const SZlyHeader* AHeader, const std::string& AName, bool ATop,
                              bool* AFlowLoaded) {
  sSize size;
  const sSize picture = APicture.size();
  if (!pastedLayerSize(picture, AHeader, size)) return -1;
  const Integer r = addPastedLayer(ATop ? getLayerCount() : ActiveLayer() + 1, size);
  if (r < 0) return -1;
  CLayerData* ld = getLayer(r);
  const sBox box{0, 0, picture.x, picture.y};
  TFlowImage* flow = AFlow != nullptr ? AFlow : FFlowImage.get();
  flow->changeSize(false);
  if (AFlowLoaded != nullptr && AFlow != nullptr && ld->Image() != nullptr &&
      AFlow->takesLayer(ld->Image())) {
    // The given flow image takes the new layer as the picture goes in; the activation that
    // follows only binds it. Nothing else writes the layer or the flow image in between.
    TFlowBandLoader loader(*AFlow, *ld);
    putPastedPicture(*flow, r, APicture, box, &loader);
    loader.finish();
    *AFlowLoaded = true;
  } else {
    putPastedPicture(*flow, r, APicture, box, nullptr);
  }
  // A given flow image is loaded from the new layer afterwards; the document's own keeps the
  // picture, as it did when the paste went through it.
  if (AFlow == nullptr) bltFromLayer(flow->getImage(0), r, TPoint{0, 0}, box, 255, false);
  FLastUpdateRect = boxToRect(box);
  if (AHeader != nullptr) setLayerFromOlyHeader(*ld, *AHeader, &AName);
  return r;
}

bool TPaper::pasteAsNewLayer(TFlowImage* AFlow, IPastedPicture& APicture, const TMTC* ARecord,
                             const SZlyHeader* AHeader, const std::string& AName) {
  const Integer act = ActiveLayer();
  // Unrecorded (replayed) pastes load the flow image as the picture goes in.
  bool loaded = false;
  const Integer r =
      pasteNewLayer(AFlow, APicture, AHeader, AName, false, ARecord == nullptr ? &loaded : nullptr);
  if (r < 0) return false;
  if (ARecord != nullptr) {
    eventRecorder->pushEventImage(act, *ARecord, AHeader, AHeader != nullptr ? &AName : nullptr, 4);
    pushUndo(TUndoObject(), udcnComplexPasteLayer, r, layerMngr->index2id(r), act,
             layerMngr->index2id(act), TUndoObject(), FEditMode, emLayerImage);
  }
  SetEditMode(emLayerImage);
  // The activation loads the flow image from the new layer (or binds it, loaded already).
  activateLayer(AFlow, r, emLayerImage, loaded);
  // The put rebuilt the levels over the picture; the rest of the new layer is clear.
  getLayer(r)->settleMipmapCaches();
  getLayer(r)->updatePreview();
  return true;
}

bool TPaper::pasteAsTopLayer(TFlowImage* AFlow, IPastedPicture& APicture, const TMTC* ARecord,
                             const SZlyHeader* AHeader, const std::string& AName) {
  const Integer act = ActiveLayer();
  bool loaded = false;
  const Integer r =
      pasteNewLayer(AFlow, APicture, AHeader, AName, true, ARecord == nullptr ? &loaded : nullptr);
  if (r < 0) return false;
  if (ARecord != nullptr) {
    eventRecorder->pushEventImage(act, *ARecord, AHeader, AHeader != nullptr ? &AName : nullptr, 1);
    pushUndo(TUndoObject(), udcnComplexPasteLayer, r, layerMngr->index2id(r), act,
             layerMngr->index2id(act), TUndoObject(), -1, -1);
  }
  if (loaded)
    AFlow->SetLoadedFlow(r);
  else
    SetFlow(AFlow, r, true);
  layerMngr->setCurIndex(r);
  // The put rebuilt the levels over the picture; the rest of the new layer is clear.
  getLayer(r)->settleMipmapCaches();
  getLayer(r)->updatePreview();
  return true;
}

bool TPaper::eventPasteNewLayer(TFlowImage* AFlow, const TMTC* AImage, const SZlyHeader* AHeader,
                                const std::string& AName, bool AUndo) {
  if (AImage == nullptr) return false;
  TPastedImage picture(*AImage);
  return pasteAsNewLayer(AFlow, picture, AUndo ? AImage : nullptr, AHeader, AName);
}

bool TPaper::eventPasteNewLayer(TFlowImage* AFlow, IPastedPicture& APicture,
                                const SZlyHeader* AHeader, const std::string& AName) {
  return pasteAsNewLayer(AFlow, APicture, nullptr, AHeader, AName);
}

bool TPaper::eventPasteNewLayerA(TFlowImage* AFlow, const TMTC* AImage, const SZlyHeader* AHeader,
                                 const std::string& AName, bool AUndo) {
  if (AImage == nullptr) return false;
  TPastedImage picture(*AImage);
  return pasteAsTopLayer(AFlow, picture, AUndo ? AImage : nullptr, AHeader, AName);
}

bool TPaper::eventPasteNewLayerA(TFlowImage* AFlow, IPastedPicture& APicture,
                                 const SZlyHeader* AHeader, const std::string& AName) {
  return pasteAsTopLayer(AFlow, APicture, nullptr, AHeader, AName);
}

bool TPaper::pasteIntoLayer(TFlowImage* AFlow, Integer AIndex, IPastedPicture& APicture,
                            const TMTC* ARecord, const SZlyHeader* AHeader,
                            const std::string& AName, Byte ACode) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || ld->Image() == nullptr) return false;
  // Never grown: the picture is clipped to the layer.
  const sSize picture = APicture.size();
  const sBox box{0, 0, std::min(picture.x, ld->Image()->Width()),
                 std::min(picture.y, ld->Image()->Height())};
  if (ARecord != nullptr) {
    eventRecorder->pushEventImage(AIndex, *ARecord, AHeader, AHeader != nullptr ? &AName : nullptr,
                                  ACode);
    undoStockPart(AIndex, box, udcnImagePaste);
  }
  TFlowImage* flow = AFlow != nullptr ? AFlow : FFlowImage.get();
  flow->changeSize(false);
  // The flow image is loaded from the layer below.
  const bool ok = putPastedPicture(*flow, AIndex, APicture, box, nullptr);
  FLastUpdateRect = boxToRect(box);
  if (AHeader != nullptr) setLayerFromOlyHeader(*ld, *AHeader, &AName);
  ld->updateMipmapCaches(false);
  ld->updatePreview();
  RefreshFlow(flow, AIndex, false, false);
  return ok;
}

bool TPaper::eventLayerPaste(TFlowImage* AFlow, Integer AIndex, const TMTC* AImage,
                             const SZlyHeader* AHeader, const std::string& AName, bool AUndo) {
  if (AImage == nullptr) return false;
  TPastedImage picture(*AImage);
  return pasteIntoLayer(AFlow, AIndex, picture, AUndo ? AImage : nullptr, AHeader, AName, 3);
}

bool TPaper::eventLayerPaste(TFlowImage* AFlow, Integer AIndex, IPastedPicture& APicture,
                             const SZlyHeader* AHeader, const std::string& AName) {
  return pasteIntoLayer(AFlow, AIndex, APicture, nullptr, AHeader, AName, 3);
}

bool TPaper::eventLayerPasteA(TFlowImage* AFlow, Integer AIndex, const TMTC* AImage,
                              const SZlyHeader* AHeader, const std::string& AName, bool AUndo) {
  if (AImage == nullptr) return false;
  TPastedImage picture(*AImage);
  return pasteIntoLayer(AFlow, AIndex, picture, AUndo ? AImage : nullptr, AHeader, AName, 0);
}

bool TPaper::eventLayerPasteA(TFlowImage* AFlow, Integer AIndex, IPastedPicture& APicture,
                              const SZlyHeader* AHeader, const std::string& AName) {
  return pasteIntoLayer(AFlow, AIndex, APicture, nullptr, AHeader, AName, 0);
}

bool TPaper::eventPasteNewTextLayer(const SZlyHeader* AHeader, const std::string& AName,
                                    const SBlkTextData* ATextData,
                                    std::unique_ptr<TFontList> ATextList, bool AUndo) {
  if (AHeader == nullptr || ATextData == nullptr) return false;
  const Integer act = ActiveLayer();
  const Integer r = addPastedLayer(act + 1, m_paperSize);
  if (r < 0) return false;
  CLayerData* ld = getLayer(r);
  setLayerFromOlyHeader(*ld, *AHeader, &AName);
  // Only a raster or a text layer can come from the clipboard; set entries would break the
  // stack's pairing.
  ld->setLayerType(AHeader->layerType == ltRaster ? ltRaster : ltText);
  std::shared_ptr<TFontList> runs = std::move(ATextList);
  ld->setTextList(runs);
  TPoint pos = ATextData->pos;
  sBox box = ATextData->box;
  ld->setTextDstPos(pos);
  ld->setTextBox(box);
  eventDrawText(r, runs.get(), pos, box, false, false, true);
  if (AUndo) {
    if (eventRecorder != nullptr)
      eventRecorder->pushEventLayerPasteTextLayer(r, *AHeader, *ATextData);
    pushUndo(TUndoObject(), udcnComplexPasteTextLayer, r, layerMngr->index2id(r), act,
             layerMngr->index2id(act), TUndoObject(), FEditMode, emLayerImage);
  }
  SetEditMode(emLayerImage);
  EventLayerActive(FFlowImage.get(), r, emLayerImage);
  return true;
}

bool TPaper::eventPasteNewRuler(Integer ARulerIdx, TUndoObject ARuler, bool AUndo) {
  CUndoRulerList* rl = undoRulerList();
  // The list's own insertion keeps the title the ruler carries.
  if (!ARuler || rl == nullptr || !rl->insert(ARulerIdx, ARuler)) {
    ARuler.free();
    return false;
  }
  rl->setActive(ARulerIdx);
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventRuler(ARulerIdx, ARuler, 8, 0, 0);
    pushUndo(TUndoObject(), udcnRulerInsert, ARulerIdx, rl->uniqueID(ARulerIdx), 0, 0,
             TUndoObject(), -1, -1);
  }
  return true;
}

void TPaper::withdrawLastEvent() {
  if (eventRecorder == nullptr || !eventRecorder->isRecording()) return;
  eventRecorder->undoEvent();
  eventRecorder->clearRedoEvents();
}

bool TPaper::eventPasteMask(Integer ADstIdx, const TChannel* ASrcCh, TPoint AViewPos,
                            const std::u16string& ATitle, bool AUndo) {
  if (ASrcCh == nullptr || ADstIdx < 0) return false;
  auto md = std::make_unique<CMaskData>(ADstIdx);
  if (!md->createMask(ASrcCh->Width(), ASrcCh->Height())) return false;
  md->Image()->copy(ASrcCh, 0, 0);
  md->updateMipmap();
  const sSize preview = FMaskMngr->MaxPreviewSize();
  md->makePreview(m_paperSize.x, m_paperSize.y, preview.x, preview.y);
  md->setViewPos(AViewPos);
  md->setCaption(ATitle);
  const Integer prev = FMaskMngr->getCurIndex();
  CMaskData* const sel = md.get();
  if (AUndo) {
    if (eventRecorder != nullptr &&
        !eventRecorder->pushEventAlphaPaste(ActiveLayer(), ADstIdx, *ASrcCh, matNew, AViewPos,
                                            ATitle, 33))
      return false;
    const Int64 cur =
        (static_cast<Cardinal>(prev) & 0xFFFFu) | (static_cast<Cardinal>(ADstIdx & 0xFFFF) << 16);
    const TUndoObject obj = TUndoObject::of(sel, [](const void* q) -> std::uint64_t {
      return static_cast<const CMaskData*>(q)->calcMemSize();
    });
    if (!pushUndo(obj, udcnMaskPaste, ActiveLayer(), ADstIdx, sel->getUniqueID(), cur,
                  TUndoObject(), -1, -1)) {
      withdrawLastEvent();
      return false;
    }
  }
  // The list frees the selection when it refuses it; the undo record made for it then goes
  // without touching it.
  if (FMaskMngr->insertMask(ADstIdx, std::move(md)) < 0) {
    if (AUndo) {
      if (CUndoData* top = undoMngrEx != nullptr ? undoMngrEx->getTopUndo() : nullptr;
          top != nullptr && top->cmdName == udcnMaskPaste && top->dataObj.get() == sel) {
        top->dataObj.clear();
        undoMngrEx->popUndo();
      }
      withdrawLastEvent();
    }
    return false;
  }
  FMaskMngr->renumberIndex();
  FMaskMngr->setCurIndex(ADstIdx);
  bEnbMask = true;
  bVisMask = true;
  return true;
}

}  // namespace vg
