// The document's text-layer operations that need only the layers: the text moved, a text layer
// made raster (for the document and for the picture writers), run lists added on replay and
// the question whether the layer below the active one is a text layer.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "core/exUtils.h"
#include "document/paper.h"
#include "layers/fontList.h"
#include "layers/layerGeometry.h"

namespace vg {
namespace {

std::uint64_t textLayerBytes(const void* p) {
  return static_cast<const CLayerData*>(p)->calcMemSize();
}

// The paper rectangle a text layer shows: its box position with its text image's size.
sRect textShownRect(const CLayerData* ld) {
  const sBox b = ld->textBox();
  const TMTC* img = ld->TextImages(0);
  return {b.x, b.y, b.x + (img != nullptr ? img->Width() : 0),
          b.y + (img != nullptr ? img->Height() : 0)};
}

}  // namespace

bool TPaper::eventTextMove(Integer AIndex, Integer ADX, Integer ADY, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || ld->LayerType() != ltText) return false;
  // The box keeps its size at its new place; a place past the largest side is refused before
  // anything changes.
  const sBox old = ld->textBox();
  const Int64 nx = Int64{old.x} + ADX, ny = Int64{old.y} + ADY;
  const Int64 lo = -Int64{kMaxLayerSide}, hi = Int64{kMaxLayerSide};
  if (nx < lo || ny < lo || nx + old.w > hi || ny + old.h > hi) return false;
  const TPoint pos = ld->textDstPos();
  if (Int64{pos.x} + ADX < lo || Int64{pos.x} + ADX > hi || Int64{pos.y} + ADY < lo ||
      Int64{pos.y} + ADY > hi)
    return false;
  sRect update = textShownRect(ld);
  if (AUndo) {
    if (!pushUndo(TUndoObject(), udcnComplexMoveTextLayer, AIndex, pos.x, pos.y, 0, TUndoObject()))
      return false;
    if (eventRecorder != nullptr) eventRecorder->pushEventLayerMoveText(AIndex, ADX, ADY);
  }
  {
    std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
    (void)ld->moveText(ADX, ADY);
    if (ld->HasLayerMask() && ld->LinkMask()) ld->OffsetLayerMask(ADX, ADY);
  }
  unionRect(update, textShownRect(ld));
  SetLastUpdateRect(update);
  return true;
}

bool TPaper::eventRasterizeText(Integer AIndex, bool AUndo) {
  CLayerData* text = getLayer(AIndex);
  if (text == nullptr || text->LayerType() != ltText) return false;
  std::unique_ptr<CLayerData> raster;
  if (!getText2RasterizeLayer(text, raster) || raster == nullptr) return false;
  try {
    if (text->HasLayerMask() && !raster->CreateLayerMask(text->LayerMaskData(), 0, 0)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  sRect update = textShownRect(text);
  raster->updateMipmapCaches(true);
  const Integer newId = raster->getUniqueID();
  std::unique_ptr<CLayerData> old;
  {
    std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
    old = layerMngr->__replaceLayerData(AIndex, std::move(raster));
  }
  if (old.get() != text) return false;
  bool ok = true;
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventLayerRasterizeText(AIndex);
    // The third value names the document the record belongs to.
    const Int64 doc = static_cast<Int64>(reinterpret_cast<std::intptr_t>(this));
    ok = pushUndo(TUndoObject::of(old.get(), &textLayerBytes), udcnComplexRasterizeTextLayer,
                  AIndex, newId, doc, 0, TUndoObject());
    if (ok) (void)old.release();
  }
  CLayerData* now = getLayer(AIndex);
  now->initTextParam(false);
  now->setLayerType(ltRaster);
  now->updatePreview();
  SetFlow(FFlowImage.get(), ActiveLayer(), true);
  unionRect(update, sRect{0, 0, m_paperSize.x, m_paperSize.y});
  SetLastUpdateRect(update);
  return ok;
}

bool TPaper::getText2RasterizeLayer(CLayerData* ATextLayer,
                                    std::unique_ptr<CLayerData>& ARasterLayer) {
  if (ATextLayer == nullptr || ATextLayer->LayerType() != ltText) return false;
  ARasterLayer.reset();
  // Its text image drawn at the box into an image covering the paper and the box; then fitted
  // to the paper and the blocks that hold text.
  std::unique_ptr<CLayerData> n = ATextLayer->getRasterizeLayer();
  if (n == nullptr) return false;
  n->setViewSize(m_paperSize);
  (void)fitLayerToPaper(m_paperSize, n);
  n->setLayerType(ltRaster);
  ARasterLayer = std::move(n);
  return true;
}

bool TPaper::isLowerTextLayer() const {
  const Integer a = ActiveLayer();
  if (getLayerCount() == 0 || a < 1) return false;
  const CLayerData* below = getLayer(a - 1);
  return below != nullptr && below->LayerType() == ltText;
}

bool TPaper::eventAddText(Integer AIndex, std::unique_ptr<TEditTextData> AEntry, bool ATargetMask) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || AEntry == nullptr) return false;
  try {
    std::shared_ptr<TFontList> list = ATargetMask ? ld->textMaskList() : ld->textList();
    if (list == nullptr) {
      list = std::make_shared<TFontList>();
      if (ATargetMask)
        ld->setTextMaskList(list);
      else
        ld->setTextList(list);
    }
    list->add(std::move(AEntry));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TPaper::initTextParam(Integer AIndex, bool ATargetMask) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  ld->initTextParam(ATargetMask);
  return true;
}

}  // namespace vg
