// The undo handlers of a text layer's edit and move: the record keeps the other side's
// characters, text images, text position and text box, and exchanges them with the layer's.
#include <memory>
#include <utility>

#include "core/utfText.h"
#include "document/undoHandlers.h"
#include "document/undoLayerLists.h"
#include "layers/fontList.h"

namespace vg {

namespace {

// The text layer the record names at its index; nil when it is not there any more.
CLayerData* recordTextLayer(CUndoMngrEx& m, const CUndoData* rec) {
  CLayerMngr* lm = m.ownerObj;
  if (lm == nullptr || !lm->chkIndex(rec->layerIdx)) return nullptr;
  CLayerData* ld = lm->getLayer(rec->layerIdx);
  return ld->getUniqueID() == rec->layerID && ld->isTextLayer() ? ld : nullptr;
}

// The text position changes places with the record's (dataVal0, dataVal1); a linked layer
// mask follows the text.
void exchangeTextPos(CLayerData* ld, CUndoData* rec) {
  const TPoint was = ld->textDstPos();
  const TPoint now{rec->dataVal0.i0, rec->dataVal1.i0};
  ld->setTextDstPos(now);
  rec->dataVal0.all = was.x;
  rec->dataVal1.all = was.y;
  if (ld->HasLayerMask() && ld->LinkMask()) ld->OffsetLayerMask(now.x - was.x, now.y - was.y);
}

}  // namespace

// The record holds a copy of the other side's characters (dataObj), its five text images
// (dataPtr), text position (dataVal0, dataVal1) and text box (the record box).
bool doComplexEditTextLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box) {
  CLayerData* ld = recordTextLayer(m, rec);
  auto* chars = rec->dataObj.as<std::shared_ptr<TFontList>>();
  auto* images = rec->dataPtr.as<TMTCList>();
  if (ld == nullptr || chars == nullptr || *chars == nullptr || images == nullptr ||
      ld->TextImages(0) == nullptr)
    return false;
  box = rec->getBox();
  rec->dataPtr.clear();
  rec->dataPtr =
      TUndoObject::of(ld->replaceTextImages(std::unique_ptr<TMTCList>(images)).release());
  // Layers never share a character list, so exchanging the lists exchanges their contents.
  std::shared_ptr<TFontList> was = ld->textList();
  if (was == nullptr) was = std::make_shared<TFontList>();
  ld->setTextList(std::exchange(*chars, std::move(was)));
  ld->setCaption(utf16ToUtf8(ld->textList()->getText()));
  exchangeTextPos(ld, rec);
  const sBox textBox = ld->textBox();
  ld->setTextBox(rec->getBox());
  rec->setBox(textBox);
  idx = rec->layerIdx;
  rec->bNowRedo = !rec->bNowRedo;
  next = rec;
  return true;
}

// The record holds the layer's pixels under the text box (its image, at the record box widened
// to whole blocks), the other side's text position and its text box, whole, in dataVal3.
bool doComplexMoveTextLayer(CUndoMngrEx& m, Integer& idx, CUndoData* rec, CUndoData*& next,
                            sBox& box) {
  CLayerData* ld = recordTextLayer(m, rec);
  CBlockVMTC* img = ld != nullptr ? ld->Image() : nullptr;
  CBlockVMTC* saved = rec->image;
  if (img == nullptr || saved == nullptr) return false;
  // The pixel box is the record's own (its image covers it widened to whole blocks).
  const sBox pixelBox{rec->pos.x, rec->pos.y, rec->size.x, rec->size.y};
  sBox b = pixelBox;
  img->convToBlockBound(&b);
  if (b.w > saved->Width() || b.h > saved->Height()) return false;
  auto held = std::make_unique<CBlockVMTC>(b.w, b.h);
  if (!held->isEnable()) return false;
  {
    TPoint at{0, 0};
    sBox from = b;
    held->simpleCopy(img, &at, &from);
  }
  {
    TPoint at{b.x, b.y};
    sBox from{0, 0, b.w, b.h};
    img->simpleCopy(saved, &at, &from);
  }
  ld->updateMipmapCaches(pixelBox, false);
  {
    TPoint at{0, 0};
    sBox from{0, 0, b.w, b.h};
    saved->simpleCopy(held.get(), &at, &from);
  }
  const sBox textBox = ld->textBox();
  ld->setTextBox(loadTextBox(rec->dataVal3));
  storeTextBox(rec->dataVal3, textBox);
  exchangeTextPos(ld, rec);
  ld->updatePreview();
  box = sBox{0, 0, b.w, b.h};
  idx = rec->layerIdx;
  rec->bNowRedo = !rec->bNowRedo;
  next = rec;
  return true;
}

}  // namespace vg
