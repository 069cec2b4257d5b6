// Trimming layers to the paper, and how far the layers reach beyond it: the index test most
// layer commands start from, the rectangles that join the layers' whole images with the
// paper, and the trim command in its current generation (a layer, or the raster members of a
// set) and its older one, which recordings still replay.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "core/exUtils.h"
#include "document/paper.h"
#include "document/waitCursor.h"
#include "layers/layerGeometry.h"
#include "layers/maskedArea.h"

namespace vg {

namespace {

constexpr Integer kTrimCode = 142;
constexpr Integer kOlderTrimCode = 8;

std::uint64_t layerBytes(const void* p) { return static_cast<const CLayerData*>(p)->calcMemSize(); }

// The replaced members of a set in the slots of their indices.
using TTrimmedList = CLayerMngr::TLayerList;

std::uint64_t listBytes(const void* p) {
  std::uint64_t n = 0;
  for (const auto& ld : *static_cast<const TTrimmedList*>(p))
    if (ld != nullptr) n += ld->calcMemSize();
  return n;
}

}  // namespace

bool TPaper::isIndexValid(Integer AIndex) const { return AIndex >= 0 && AIndex <= MaxLayerIndex(); }

Integer TPaper::findMaxVisRect(Integer AIndex, Integer ACount, sRect& ARect, bool AVisible) const {
  ARect = sizeToRect(m_paperSize);
  Integer n = 0;
  for (Integer i = 0; i < ACount; ++i) {
    const CLayerData* ld = getLayer(AIndex + i);
    if (ld == nullptr || ld->Visible() != AVisible) continue;
    sRect r;
    ld->getLayerRect(&r);
    unionRectRaw(ARect, r);
    ++n;
  }
  return n;
}

Integer TPaper::findMaxVisRect(sRect& ARect, bool AVisible) const {
  return findMaxVisRect(0, getLayerCount(), ARect, AVisible);
}

Integer TPaper::findMaxRect(Integer AIndex, Integer ACount, sRect& ARect) const {
  ARect = sizeToRect(m_paperSize);
  Integer n = 0;
  for (Integer i = 0; i < ACount; ++i) {
    const CLayerData* ld = getLayer(AIndex + i);
    if (ld == nullptr) continue;
    sRect r;
    ld->getLayerRect(&r);
    unionRectRaw(ARect, r);
    ++n;
  }
  return n;
}

Integer TPaper::findMaxRect(sRect& ARect) const { return findMaxRect(0, getLayerCount(), ARect); }

bool TPaper::eventLayerCutOutsideEx(TFlowImage*, Integer AIndex, bool AUndo) {
  // The command is offered for the active layer only, so its permission is the active layer's.
  if (!isIndexValid(AIndex) || !ActiveLayerHasExtendSize()) return false;
  CLayerData* ld = getLayer(AIndex);
  if (ld->LayerType() == ltRaster) {
    std::unique_ptr<CLayerData> cut = cutOutsideLayer(ld, m_paperSize, 0, 0);
    if (cut == nullptr) return false;
    std::unique_ptr<CLayerData> old;
    {
      std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
      old = layerMngr->__replaceLayerData(AIndex, std::move(cut));
    }
    if (AUndo) {
      if (eventRecorder != nullptr) eventRecorder->pushEventLayerCmd(AIndex, AIndex, kTrimCode);
      const Integer id = old->getUniqueID();
      if (pushUndo(TUndoObject::of(old.get(), &layerBytes), udcnComplexCutOutsideLayer, AIndex, id,
                   0, 0, TUndoObject()))
        old.release();
    }
    SetFlow(FFlowImage.get(), AIndex, true);
    RefreshFlow(FFlowImage.get(), AIndex, false, false);
    return true;
  }
  if (ld->LayerType() != ltSetEnd) return true;
  const Integer begin = layerMngr->pairIndex(AIndex);
  if (begin < 0 || begin >= AIndex) return true;
  // Every trimmed copy is made before anything changes.
  auto replaced = std::make_unique<TTrimmedList>(std::size_t(getLayerCount()));
  TTrimmedList copies(static_cast<std::size_t>(getLayerCount()));
  for (Integer i = AIndex - 1; i > begin; --i) {
    CLayerData* m = getLayer(i);
    if (m->LayerType() != ltRaster || !m->hasExtendSize()) continue;
    copies[std::size_t(i)] = cutOutsideLayer(m, m_paperSize, 0, 0);
    if (copies[std::size_t(i)] == nullptr) return false;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
    for (Integer i = AIndex - 1; i > begin; --i)
      if (copies[std::size_t(i)] != nullptr)
        (*replaced)[std::size_t(i)] =
            layerMngr->__replaceLayerData(i, std::move(copies[std::size_t(i)]));
  }
  if (AUndo) {
    if (eventRecorder != nullptr) eventRecorder->pushEventLayerCmd(AIndex, AIndex, kTrimCode);
    if (pushUndo(TUndoObject::of(replaced.get(), &listBytes), udcnComplexCutOutsideLayerset, AIndex,
                 ld->getUniqueID(), 0, 0, TUndoObject()))
      replaced.release();
  }
  return true;
}

bool TPaper::eventLayerCutOutside(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  // This generation predates layer sets and text layers: it rebuilds a raster layer only.
  if (!isIndexValid(AIndex) || !LayerHasExtendsize(AIndex) ||
      getLayer(AIndex)->LayerType() != ltRaster)
    return false;
  TWaitCursor wait;
  try {
    CLayerData* ld = getLayer(AIndex);
    const sSize pv = layerMngr->PreviewSize();
    std::unique_ptr<CLayerData> neu =
        makeGeometryLayer(ld, m_paperSize.x, m_paperSize.y, std::max(pv.x, pv.y));
    if (neu == nullptr) return false;
    // The part of the old image the paper shows.
    const TPoint vp = ld->ViewPos();
    const sSize vs = ld->viewSize();
    TPoint dp{0, 0};
    sBox box{vp.x, vp.y, vs.x, vs.y};
    neu->Image()->copyArea(ld->Image(), &dp, &box);
    neu->Image()->shrinkMemory(false);
    neu->copyAttr(ld, true);
    neu->resizePreview(pv.x, pv.y);
    neu->updatePreview();
    const Integer newId = neu->getUniqueID();
    std::unique_ptr<CLayerData> old;
    {
      std::lock_guard<std::recursive_mutex> lock(FCompositeLock);
      old = layerMngr->__replaceLayerData(AIndex, std::move(neu));
    }
    if (AUndo) {
      if (eventRecorder != nullptr)
        eventRecorder->pushEventLayerCmd(AIndex, AIndex, kOlderTrimCode);
      if (pushUndo(TUndoObject::of(old.get(), &layerBytes), udcnComplexReplaceLayer, AIndex, newId,
                   0, 0, TUndoObject()))
        old.release();
    }
    CLayerData* now = getLayer(AIndex);
    now->updateMipmapCaches(false);
    now->updatePreview();
    SetFlow(AFlow, AIndex, true);
    RefreshFlow(AFlow, AIndex, false, false);
    return true;
  } catch (const std::bad_alloc&) {
    err_memHandler();
  } catch (...) {
    err_stdHandler();
  }
  return false;
}

}  // namespace vg
