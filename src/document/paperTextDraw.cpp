// The in-canvas text editor's life in the document and the drawing of its text: a layer's
// text into the flow image while it is typed and into the layer's text images when it is
// committed or replayed, a text typed as a selection into the flow alpha (shown over a tinted
// flow image) and then into the active selection, and the older text tool's replay.
#include <memory>
#include <new>

#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "core/utfText.h"
#include "document/paper.h"
#include "document/selectionUndo.h"
#include "layers/fontList.h"
#include "layers/textLayout.h"

namespace vg {

namespace {

TCustomTextEditorFactory g_textEditorFactory = nullptr;

// The tint a text typed as a selection is shown on, and the colour its glyphs lighten it with.
constexpr Cardinal kMaskTextTint = 0x88FF0000u;
constexpr Cardinal kMaskTextTintClear = 0x00FF0000u;
constexpr Cardinal kMaskTextGlyph = 0x88FFFFFFu;

bool isMaskText(const TFontList* AList) { return AList != nullptr && AList->FMask; }
Integer runCount(const TFontList* AList) { return AList != nullptr ? AList->count() : 0; }

sBox shiftedBox(const sBox& ABox, TPoint AOffset) {
  return {ABox.x + AOffset.x, ABox.y + AOffset.y, ABox.w, ABox.h};
}

// The paper rectangle covering both boxes; an empty box adds nothing.
sRect unionOfBoxes(const sBox& AOld, const sBox& ANew) {
  const bool oldEmpty = AOld.w <= 0 || AOld.h <= 0;
  if (oldEmpty) return boxToRect(ANew);
  if (ANew.w <= 0 || ANew.h <= 0) return boxToRect(AOld);
  return rectUnion(boxToRect(AOld), boxToRect(ANew));
}

}  // namespace

TCustomTextEditorFactory setCustomTextEditorFactory(TCustomTextEditorFactory AFactory) {
  const TCustomTextEditorFactory old = g_textEditorFactory;
  g_textEditorFactory = AFactory;
  return old;
}

TCustomTextEditorFactory customTextEditorFactory() { return g_textEditorFactory; }

bool TPaper::createCustomTextEditor(platform::IFontEngine* AWnd, TPoint ADstPos, const sBox& ABox,
                                    const TFontList* AList, bool ATargetMask, bool AMakeTextLayer) {
  destroyCustomTextEditor(false);
  if (g_textEditorFactory == nullptr) return false;
  std::unique_ptr<ICustomTextEditor> editor;
  try {
    editor = g_textEditorFactory(AWnd, ADstPos, ABox, AList, ATargetMask, AMakeTextLayer);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (editor == nullptr) return false;
  TFlowImage* flow = FFlowImage.get();
  if (ATargetMask) {
    const CMaskData* sel = FMaskMngr != nullptr ? FMaskMngr->getActiveMask() : nullptr;
    if (sel != nullptr && sel->Image() != nullptr) editor->setUndoMask(sel->Image());
  }
  std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  FCustomTextEditor = std::move(editor);
  FHasCustomTextEditor = true;
  FUseFlowImage = true;
  FMergeFlowImageLast = ATargetMask;
  if (ATargetMask) {
    // Every level cleared, so the reduced levels are rebuilt too.
    flow->ClearFlowImage(0x00FFFFFFu);
  } else {
    const TPoint fo = flow->ViewPos();
    flow->updateMipmap(boxToRect(shiftedBox(ABox, fo)));
  }
  return true;
}

void TPaper::destroyCustomTextEditor(bool) {
  std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  FCustomTextEditor.reset();
  FHasCustomTextEditor = false;
  FUseFlowImage = false;
  FMergeFlowImageLast = false;
}

bool TPaper::useFlowImageWithTextSelect() const {
  return FCustomTextEditor != nullptr && isMaskText(FCustomTextEditor->textRuns());
}

void TPaper::copyToTextLayer() {
  CLayerData* ld = getActiveLayerData();
  if (FCustomTextEditor == nullptr || ld == nullptr) return;
  std::shared_ptr<TFontList> list = ld->textList();
  if (list == nullptr) {
    list = std::make_shared<TFontList>();
    ld->setTextList(list);
  }
  if (const TFontList* runs = FCustomTextEditor->textRuns(); runs != nullptr)
    list->copyAll(runs);
  else
    list->clear();
  ld->setTextDstPos(FCustomTextEditor->textDstPos());
  ld->setTextBox(FCustomTextEditor->textRenderBox());
  ld->setLayerType(ltText);
  ld->setCaption(utf16ToUtf8(list->getText()));
}

bool TPaper::drawText(Integer AIndex, const TFontList* AList, TPoint APos, sBox* ABox, bool AUndo) {
  return drawText(getLayer(AIndex), AList, APos, ABox, AUndo);
}

bool TPaper::drawText(CLayerData* ALayer, const TFontList* AList, TPoint APos, sBox* ABox,
                      bool AUndo) {
  TFlowImage* flow = FFlowImage.get();
  if (ALayer == nullptr || ABox == nullptr || flow == nullptr) return false;
  TMTC* img = flow->getImage(0);
  TChannel* alpha = flow->getMask(0);
  if (img == nullptr || alpha == nullptr) return false;
  const bool mask = isMaskText(AList);
  const Integer runs = runCount(AList);
  // The flow image's pixels lie at paper coordinates plus its origin. A layer's text is drawn
  // there only while the flow holds that layer: another layer's copy is never written.
  const TPoint fo = flow->ViewPos();
  const bool bound = flow->LayerIndex() == ALayer->getIndex();
  const sBox oldBox = *ABox;
  const sBox oldFlowBox = shiftedBox(oldBox, fo);
  std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
  if (mask) {
    sBox b = oldFlowBox;
    alpha->fillBox(&b, 0);
    // An empty text is committed without the tint.
    flow->ClearFlowImage(AUndo && runs == 0 ? kMaskTextTintClear : kMaskTextTint);
  } else if (oldBox.w > 0 && oldBox.h > 0 && bound) {
    sBox b = oldFlowBox;
    img->setAlphaPart(&b, 0);
    flow->updateMipmap(boxToRect(oldFlowBox));
    if (AUndo && runs == 0) {
      // The old text is erased from the layer's own pixels too.
      TPoint dp = oldFlowBox.pos();
      sBox sb = oldFlowBox;
      ALayer->bltFrom(img, &dp, &sb, 255);
      ALayer->updateMipmapCaches(oldFlowBox, false);
    }
  }
  if (runs == 0) {
    SetLastUpdateRect(boxToRect(oldBox));
    return true;
  }
  const TPoint at{APos.x + fo.x, APos.y + fo.y};
  TRect r2;
  if (mask) {
    r2 = {at.x, at.y, at.x, at.y};
    AList->drawToMask(at, r2, alpha);
    if (!AUndo) {
      TPoint dp = {r2.x0, r2.y0};
      sBox sb = rectToBox(r2);
      img->copyArea(alpha, &dp, &sb, kMaskTextGlyph, &putPixelStd);
    }
  } else {
    drawTextOver(*AList, at, r2, bound ? img : nullptr);
  }
  const sBox newBox = shiftedBox(rectToBox(r2), {-fo.x, -fo.y});
  SetLastUpdateRect(unionOfBoxes(oldBox, newBox));
  *ABox = newBox;
  if (AUndo) {
    if (mask) {
      img->setAlphaAll(0);
      flow->updateMipmap();
      return true;
    }
    // The text images are made for the box the text now covers, the text drawn into them
    // relative to that box (as every later redraw of the layer draws it).
    return ALayer->drawTextImages(*AList, APos, newBox);
  }
  if (mask || bound) flow->updateMipmap(r2);
  return true;
}

bool TPaper::eventDrawText(Integer AIndex, TFontList* AList, TPoint& APos, sBox& ABox, bool AUndo,
                           bool AMakeTextLayer, bool AIsEventPlay) {
  CLayerData* ld = getLayer(AIndex);
  TFlowImage* flow = FFlowImage.get();
  if (ld == nullptr || flow == nullptr || flow->getMask(0) == nullptr) return false;
  const bool mask = isMaskText(AList);
  // A replay renders the glyphs from the outlines the recording carries.
  if (AIsEventPlay && AList != nullptr) renderStoredGlyphs(*AList, AList->FMask);
  if (AUndo && !mask) {
    static const TFontList kNoRuns;
    const TFontList& runs = AList != nullptr ? *AList : kNoRuns;
    if (AMakeTextLayer) {
      const CLayerData* below = getLayer(AIndex - 1);
      if (!pushUndo(TUndoObject(), udcnComplexAddTextLayer, AIndex, ld->getUniqueID(), AIndex - 1,
                    below != nullptr ? below->getUniqueID() : -1, TUndoObject()))
        return false;
    } else {
      // The record copies the runs the layer holds now.
      std::shared_ptr<TFontList> chars = ld->textList();
      if (chars == nullptr) chars = std::make_shared<TFontList>();
      const TPoint was = ld->textDstPos();
      if (!pushUndo(TUndoObject::of(&chars), udcnComplexEditTextLayer, AIndex, was.x, was.y, 0,
                    TUndoObject()))
        return false;
    }
    if (eventRecorder != nullptr)
      eventRecorder->pushEventLayerDrawText(AIndex, m_paperSize.x, m_paperSize.y, APos, ABox, runs,
                                            runs.FVert, AMakeTextLayer, false);
  }
  TChannel* alpha = flow->getMask(0);
  if (AIsEventPlay) alpha->PixelFill(0);
  if (!drawText(ld, AList, APos, &ABox, AUndo || AIsEventPlay)) return false;
  if (mask) {
    if (!AUndo && !AIsEventPlay) {
      alpha->PixelFill(0);
      return true;
    }
    // The coverage becomes the active selection, placed as the flow's layer is.
    const CLayerData* held = getLayer(flow->LayerIndex());
    const CBlockVMTC* img = (held != nullptr ? held : ld)->Image();
    const Integer cur = FMaskMngr->getCurIndex();
    PMaskData old;
    bool ok = img != nullptr && alpha->Width() >= img->Width() && alpha->Height() >= img->Height();
    try {
      ok = ok && FMaskMngr->replaceMask(cur, alpha, {img->Width(), img->Height()}, flow->ViewPos(),
                                        old, matNew);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    alpha->PixelFill(0);
    SetFlow(flow, flow->LayerIndex(), true);
    if (!ok) return false;
    EnableSelection();
    if (AUndo) {
      pushSelectionUndo(*this, old, udcnMaskReplace, AIndex, cur, activeMaskID(*FMaskMngr), 0);
      if (eventRecorder != nullptr)
        eventRecorder->pushEventLayerDrawText(AIndex, m_paperSize.x, m_paperSize.y, APos, ABox,
                                              *AList, AList->FVert, false, true);
    }
    SetLastUpdateRect(sRect{0, 0, m_paperSize.x, m_paperSize.y});
    updateSelectWindow(-1);
    return true;
  }
  if (AIsEventPlay) {
    ld->setTextDstPos(APos);
    ld->setTextBox(ABox);
    ld->setCaption(utf16ToUtf8(AList != nullptr ? AList->getText() : std::u16string()));
  }
  return true;
}

bool TPaper::eventDrawTextOld(Integer ALayerIndex, TStroke* AStroke, const sBox* ABox, bool AUndo) {
  CLayerData* ld = getLayer(ALayerIndex);
  TFlowImage* flow = FFlowImage.get();
  if (ld == nullptr || AStroke == nullptr || ABox == nullptr || flow == nullptr ||
      strokeMngr6 == nullptr || flow->getImage(0) == nullptr || flow->getMask(0) == nullptr)
    return false;
  sBox box = *ABox;
  if (AUndo && !undoStockPart(ALayerIndex, box, udcnImageFont)) return false;
  {
    std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
    flowBltAlphaStd(flow, AStroke, box);
    TPoint dp = box.pos();
    sBox sb = box;
    ld->bltFrom(flow->getImage(0), &dp, &sb, 255);
    ld->updateMipmapCaches(box, false);
  }
  LayerPosToPaperPos(ALayerIndex, box);
  SetLastUpdateRect(boxToRect(box));
  flow->getMask(0)->PixelFill(0);
  return true;
}

}  // namespace vg
