// Several layers restacked, dropped into a set, deleted, duplicated or pasted in one recorded
// step. A listed set end entry stands for its whole set. Lists from a recording or the
// clipboard are checked before anything changes: indices in range and listed once, no set begin
// entry without its end, pasted set entries paired, and no result past the list's limit.
#include <algorithm>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/exUtils.h"
#include "document/paper.h"
#include "document/undoLayerLists.h"
#include "layers/fontList.h"

namespace vg {

namespace {

constexpr Byte kInsertLayersCode = 112;
constexpr Byte kDropLayersCode = 113;
constexpr Byte kDeleteLayersCode = 114;
constexpr Byte kDuplicateLayersCode = 115;
constexpr Byte kPasteLayersCode = 119;

// A plain layer list as a record keeps it, sized by the layers' memory.
TUndoObject undoLayerListObject(TUndoLayerList* list) {
  return TUndoObject::of(list, [](const void* q) -> std::uint64_t {
    std::uint64_t n = 0;
    for (const CLayerData* ld : *static_cast<const TUndoLayerList*>(q))
      if (ld != nullptr) n += ld->calcMemSize();
    return n;
  });
}

}  // namespace

bool TPaper::isLayerRunListValid(const std::vector<Integer>& AIndexList) const {
  if (!isLayerIndexListValid(AIndexList)) return false;
  for (const Integer i : AIndexList) {
    const CLayerData* ld = getLayer(i);
    if (!ld->isSetEntry()) continue;
    const Integer p = layerMngr->pairIndex(i);
    if (p < 0) return false;
    if (ld->LayerType() == ltSetBegin &&
        std::find(AIndexList.begin(), AIndexList.end(), p) == AIndexList.end())
      return false;
  }
  return true;
}

Integer TPaper::takeLayerRun(Integer AIndex, CLayerMngr::TLayerList& ATaken) {
  Integer low = AIndex;
  if (getLayer(AIndex)->LayerType() == ltSetEnd)
    low = std::min(layerMngr->pairIndex(AIndex), AIndex);
  for (Integer k = AIndex; k >= low; --k) ATaken.push_back(layerMngr->popAt(k));
  return low;
}

std::vector<CLayerData*> TPaper::selectedLayerObjects() const {
  std::vector<CLayerData*> v;
  v.reserve(FSelectedLayerIndexList.size());
  for (const Integer i : FSelectedLayerIndexList)
    if (CLayerData* ld = getLayer(i)) v.push_back(ld);
  return v;
}

void TPaper::activateAndReselect(TFlowImage* AFlow, const CLayerData* AActive,
                                 const std::vector<CLayerData*>& ASelected) {
  layerMngr->renumberIndex();
  layerMngr->chkCurIndex();
  const Integer act = AActive != nullptr ? AActive->getIndex() : ActiveLayer();
  EventLayerActive(AFlow != nullptr ? AFlow : FFlowImage.get(), act, emLayerImage);
  for (const CLayerData* ld : ASelected)
    if (ld != AActive) selectLayer(ld->getIndex());
}

bool TPaper::pushLayersOrderUndo(Byte ACode, Integer ADstIndex,
                                 const std::vector<Integer>& AIndexList, Integer AActive,
                                 std::unique_ptr<std::vector<Integer>> AOrder) {
  eventRecorder->pushEventLayersCmd(ACode, ADstIndex, AIndexList, 0);
  const bool ok = pushUndo(TUndoObject::of(AOrder.get()), udcnComplexInsertLayers, AActive, 0, 0, 0,
                           rectToBox(FLastUpdateRect), TUndoObject());
  if (ok) (void)AOrder.release();  // the record owns the order
  return ok;
}

// ---------------------------------------------------------------------------------------
// Entries

bool TPaper::InsertLayers(Integer ADstIndex) {
  if (SelectedMultipleLayers())
    return EventMultipleLayersInsert(FFlowImage.get(), FSelectedLayerIndexList, ADstIndex, true);
  const Integer act = ActiveLayer();
  const CLayerData* ld = getLayer(act);
  if (ld == nullptr) return false;
  const Integer pos = act < ADstIndex ? ADstIndex - 1 : ADstIndex;
  if (ld->LayerType() == ltSetEnd) return eventLayersetInsert(act, pos, true);
  return EventLayerInsert(FFlowImage.get(), act, pos, true);
}

bool TPaper::DropLayers(Integer ADstIndex) {
  if (SelectedMultipleLayers())
    return EventMultipleLayersDrop(FFlowImage.get(), FSelectedLayerIndexList, ADstIndex, true);
  const CLayerData* end = getLayer(ADstIndex);
  const Integer act = ActiveLayer();
  const CLayerData* ld = getLayer(act);
  if (end == nullptr || end->LayerType() != ltSetEnd || ld == nullptr) return false;
  const Integer b = layerMngr->pairIndex(ADstIndex);
  if (b < 0) return false;
  // Below the set: to its bottom; inside: to its top; above: to its top.
  const Integer pos = act < b ? b : act < ADstIndex ? ADstIndex - 1 : ADstIndex;
  if (ld->LayerType() == ltSetEnd) return eventLayersetInsert(act, pos, true);
  return EventLayerInsert(FFlowImage.get(), act, pos, true);
}

bool TPaper::DeleteLayers() {
  return EventMultipleLayersDelete(FFlowImage.get(), FSelectedLayerIndexList, true);
}

bool TPaper::DuplicateLayers() {
  return EventMultipleLayersDuplicate(FFlowImage.get(), FSelectedLayerIndexList, true);
}

// ---------------------------------------------------------------------------------------
// Restacking

bool TPaper::EventMultipleLayersInsert(TFlowImage* AFlow, const std::vector<Integer>& AIndexList,
                                       Integer ADstIndex, bool AUndo) {
  if (AIndexList.empty() || !isLayerRunListValid(AIndexList)) return false;
  const Integer n = getLayerCount();
  const Integer actBefore = ActiveLayer();
  CLayerData* active = getLayer(actBefore);
  std::unique_ptr<TUndoIntList> order;
  std::vector<CLayerData*> selected;
  std::vector<Byte> listed;
  CLayerMngr::TLayerList taken;
  try {
    order = std::make_unique<TUndoIntList>(std::size_t(n));
    for (Integer i = 0; i < n; ++i) (*order)[std::size_t(i)] = layerMngr->index2id(i);
    selected = selectedLayerObjects();
    listed.assign(std::size_t(n), 0);
    taken.reserve(std::size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (const Integer i : AIndexList) listed[std::size_t(i)] = 1;
  FLastUpdateRect = sRect{};
  bool found = false;
  Integer d = ADstIndex;
  for (Integer i = n - 1; i >= 0; --i) {
    if (listed[std::size_t(i)] == 0) continue;
    widenClipUpdateRect(i, found);
    const Integer low = takeLayerRun(i, taken);
    // Entries taken below the target bring it down by one each.
    for (Integer k = i; k >= low; --k)
      if (k < d) --d;
    i = low;
  }
  d = std::max(d, 0);
  for (auto& ld : taken) layerMngr->insertAt(d, std::move(ld));
  bool ok = true;
  layerMngr->renumberIndex();
  if (AUndo)
    ok = pushLayersOrderUndo(kInsertLayersCode, ADstIndex, AIndexList, actBefore, std::move(order));
  activateAndReselect(AFlow, active, selected);
  return ok;
}

bool TPaper::EventMultipleLayersDrop(TFlowImage* AFlow, const std::vector<Integer>& AIndexList,
                                     Integer ADstIndex, bool AUndo) {
  if (AIndexList.empty() || !isLayerRunListValid(AIndexList)) return false;
  const CLayerData* target = getLayer(ADstIndex);
  if (target == nullptr || target->LayerType() != ltSetEnd) return false;
  const Integer n = getLayerCount();
  // The target set may not be listed, nor lie inside a listed set.
  for (const Integer i : AIndexList) {
    if (getLayer(i)->LayerType() != ltSetEnd) continue;
    const Integer b = layerMngr->pairIndex(i);
    if (b <= ADstIndex && ADstIndex <= i) return false;
  }
  const Integer actBefore = ActiveLayer();
  CLayerData* active = getLayer(actBefore);
  CLayerData* targetBegin = target->LayerSetPair();
  std::unique_ptr<TUndoIntList> order;
  std::vector<CLayerData*> selected;
  std::vector<const CLayerData*> pending;
  CLayerMngr::TLayerList taken;
  try {
    order = std::make_unique<TUndoIntList>(std::size_t(n));
    for (Integer i = 0; i < n; ++i) (*order)[std::size_t(i)] = layerMngr->index2id(i);
    selected = selectedLayerObjects();
    for (const Integer i : AIndexList) pending.push_back(getLayer(i));
    taken.reserve(std::size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const auto isPending = [&pending](const CLayerData* ld) {
    return std::find(pending.begin(), pending.end(), ld) != pending.end();
  };
  FLastUpdateRect = sRect{};
  bool found = false;
  // Above the set: to its top, just below its end entry.
  for (Integer i = n - 1; i > ADstIndex; --i) {
    if (!isPending(getLayer(i))) continue;
    widenClipUpdateRect(i, found);
    i = takeLayerRun(i, taken);
  }
  for (auto& ld : taken) layerMngr->insertAt(ADstIndex, std::move(ld));
  taken.clear();
  // The rest, the set's own listed members included: to its bottom, just above its begin.
  for (Integer i = ADstIndex - 1; i >= 0; --i) {
    if (!isPending(getLayer(i))) continue;
    widenClipUpdateRect(i, found);
    i = takeLayerRun(i, taken);
  }
  for (auto& ld : taken) {
    layerMngr->renumberIndex();
    layerMngr->insertAt(targetBegin->getIndex() + 1, std::move(ld));
  }
  layerMngr->renumberIndex();
  bool ok = true;
  if (AUndo)
    ok = pushLayersOrderUndo(kDropLayersCode, ADstIndex, AIndexList, actBefore, std::move(order));
  activateAndReselect(AFlow, active, selected);
  return ok;
}

// ---------------------------------------------------------------------------------------
// Deleting and duplicating

bool TPaper::EventMultipleLayersDelete(TFlowImage*, const std::vector<Integer>& AIndexList,
                                       bool AUndo) {
  if (AIndexList.empty() || !isLayerRunListValid(AIndexList)) return false;
  const Integer n = getLayerCount();
  std::vector<Byte> gone;
  try {
    gone.assign(std::size_t(n), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (const Integer i : AIndexList) {
    gone[std::size_t(i)] = 1;
    if (getLayer(i)->LayerType() == ltSetEnd)
      for (Integer k = layerMngr->pairIndex(i); k < i; ++k) gone[std::size_t(k)] = 1;
  }
  const Integer actBefore = ActiveLayer();
  // The layer to activate: the nearest one left below the active one, else above it.
  CLayerData* next = nullptr;
  for (Integer i = actBefore; i >= 0 && next == nullptr; --i)
    if (gone[std::size_t(i)] == 0) next = getLayer(i);
  for (Integer i = actBefore + 1; i < n && next == nullptr; ++i)
    if (gone[std::size_t(i)] == 0) next = getLayer(i);
  // At least one layer stays.
  if (next == nullptr) return false;
  auto removed = std::make_unique<TUndoLayerList>();
  try {
    removed->reserve(std::size_t(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The event goes first: the target it writes is the active layer before the change.
  if (AUndo) eventRecorder->pushEventLayersCmd(kDeleteLayersCode, actBefore, AIndexList, 0);
  bool found = false;
  for (Integer i = n - 1; i >= 0; --i) {
    if (gone[std::size_t(i)] == 0) continue;
    sRect r;
    if (calcLayerRect(i, &r, false)) widenClipUpdateRect(i, found);
    // Nothing above it is left that belongs to a set below: pop one entry at a time.
    removed->push_back(layerMngr->popAt(i).release());
  }
  layerMngr->renumberIndex();
  layerMngr->chkCurIndex();
  bool ok = true;
  if (AUndo) {
    ok = pushUndo(undoLayerListObject(removed.get()), udcnComplexDeleteLayers, actBefore,
                  next->getIndex(), 0, 0, rectToBox(FLastUpdateRect), TUndoObject());
  }
  if (ok && AUndo) {
    (void)removed.release();
  } else {
    for (CLayerData* ld : *removed) delete ld;
  }
  EventLayerActive(FFlowImage.get(), next->getIndex(), emLayerImage);
  return ok;
}

bool TPaper::EventMultipleLayersDuplicate(TFlowImage* AFlow, const std::vector<Integer>& AIndexList,
                                          bool AUndo) {
  if (AIndexList.empty() || !isLayerRunListValid(AIndexList)) return false;
  const Integer n = getLayerCount();
  std::vector<Byte> listed(std::size_t(n), 0);
  Integer made = 0;
  for (const Integer i : AIndexList) {
    listed[std::size_t(i)] = 1;
    const CLayerData* ld = getLayer(i);
    if (ld->LayerType() == ltSetEnd) made += i - layerMngr->pairIndex(i) + 1;
    if (ld->LayerType() == ltRaster || ld->LayerType() == ltText) ++made;
  }
  // The copies of listed members of a listed set come with the set.
  for (const Integer i : AIndexList) {
    if (getLayer(i)->LayerType() != ltSetEnd) continue;
    for (Integer k = layerMngr->pairIndex(i) + 1; k < i; ++k)
      if (listed[std::size_t(k)] != 0 && !getLayer(k)->isSetEntry()) --made;
  }
  if (Int64{n} + made > layerMngr->limitNum) return false;
  const Integer actBefore = ActiveLayer();
  const CLayerData* active = getLayer(actBefore);
  CLayerData* activeCopy = nullptr;
  auto copies = std::make_unique<TUndoLayerList>();
  std::vector<CLayerData*> reselect;
  // One copy of src inserted at AAt; false when it cannot be made.
  const auto copyOne = [&](CLayerData* src, Integer AAt) -> CLayerData* {
    auto ld = std::make_unique<CLayerData>(AAt, false);
    if (!ld->createLayer(src)) return nullptr;
    ld->setLayerSetPair(nullptr);
    CLayerData* raw = ld.get();
    copies->push_back(raw);
    layerMngr->insertAt(AAt, std::move(ld));
    if (src == active) activeCopy = raw;
    return raw;
  };
  bool failed = false;
  try {
    copies->reserve(std::size_t(made));
    reselect.reserve(std::size_t(made));
    for (Integer i = n - 1; i >= 0 && !failed; --i) {
      if (listed[std::size_t(i)] == 0) continue;
      CLayerData* src = getLayer(i);
      if (src->LayerType() == ltRaster || src->LayerType() == ltText) {
        CLayerData* c = copyOne(src, i + 1);
        if (c == nullptr)
          failed = true;
        else
          reselect.push_back(c);
      } else if (src->LayerType() == ltSetEnd) {
        const Integer b = layerMngr->pairIndex(i);
        // Copied from the end entry down, each inserted just above the source set: the copies
        // stand in the same order. An end copy waits for its begin copy.
        std::vector<CLayerData*> ends;
        for (Integer k = i; k >= b && !failed; --k) {
          CLayerData* s = getLayer(k);
          CLayerData* c = copyOne(s, i + 1);
          if (c == nullptr) {
            failed = true;
            break;
          }
          if (s->LayerType() == ltSetEnd) {
            ends.push_back(c);
          } else if (s->LayerType() == ltSetBegin && !ends.empty()) {
            c->setLayerSetPair(ends.back());
            ends.back()->setLayerSetPair(c);
            ends.pop_back();
          }
          if (listed[std::size_t(k)] != 0 && s->LayerType() != ltSetBegin) reselect.push_back(c);
        }
        i = b;
      }
    }
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  layerMngr->renumberIndex();
  if (failed) {
    // Every copy made so far goes again.
    for (CLayerData* c : *copies) {
      layerMngr->deleteAt(c->getIndex());
      layerMngr->renumberIndex();
    }
    layerMngr->chkCurIndex();
    return false;
  }
  bool ok = true;
  const Integer activeCopyIdx = activeCopy != nullptr ? activeCopy->getIndex() : active->getIndex();
  if (AUndo) {
    eventRecorder->pushEventLayersCmd(kDuplicateLayersCode, actBefore, AIndexList, 0);
    ok = pushUndo(undoLayerListObject(copies.get()), udcnComplexDuplicateLayers, actBefore,
                  activeCopyIdx, 0, 0, rectToBox(FLastUpdateRect), TUndoObject());
    // The copies stand in the stack; the record only names them while they do.
    if (ok) (void)copies.release();
  }
  EventLayerActive(AFlow != nullptr ? AFlow : FFlowImage.get(), activeCopyIdx, emLayerImage);
  for (const CLayerData* c : reselect) selectLayer(c->getIndex());
  return ok;
}

// ---------------------------------------------------------------------------------------
// Pasting

bool TPaper::isPastedLayerListValid(const CLayerMngr::TLayerList& AList) const {
  if (AList.empty() || Int64{getLayerCount()} + Int64(AList.size()) > layerMngr->limitNum)
    return false;
  // Bottom up: a begin entry waits for the end entry it is paired with.
  std::vector<const CLayerData*> open;
  for (auto it = AList.rbegin(); it != AList.rend(); ++it) {
    const CLayerData* ld = it->get();
    if (ld == nullptr) return false;
    switch (ld->LayerType()) {
      case ltRaster:
      case ltText:
        break;
      case ltSetBegin:
        open.push_back(ld);
        break;
      case ltSetEnd:
        if (open.empty() || open.back() != ld->LayerSetPair() || open.back()->LayerSetPair() != ld)
          return false;
        open.pop_back();
        break;
      default:
        return false;
    }
  }
  return open.empty();
}

bool TPaper::EventPasteLayers(CLayerMngr::TLayerList& APasteLayerList, Integer ADstIndex,
                              bool AUndo) {
  if (!isPastedLayerListValid(APasteLayerList)) {
    APasteLayerList.clear();
    return false;
  }
  const Integer count = Integer(APasteLayerList.size());
  auto pasted = std::make_unique<TUndoLayerList>();
  try {
    pasted->reserve(APasteLayerList.size());
  } catch (const std::bad_alloc&) {
    APasteLayerList.clear();
    return false;
  }
  layerMngr->renumberLinkIndex(&APasteLayerList);
  const Integer at = ActiveLayer() + 1;
  sRect all{};
  bool found = false;
  for (Integer k = count - 1; k >= 0; --k) {
    std::unique_ptr<CLayerData>& ld = APasteLayerList[std::size_t(k)];
    ld->setViewSize(m_paperSize);
    if (const CBlockVMTC* img = ld->Image()) {
      const sRect r{0, 0, img->Width(), img->Height()};
      if (found) {
        unionRect(all, r);
      } else {
        all = r;
        found = true;
      }
    }
    pasted->push_back(ld.get());
    layerMngr->insertAt(at + (count - 1 - k), std::move(ld));
  }
  APasteLayerList.clear();
  layerMngr->renumberIndex();
  // The undo list names the pasted layers top first.
  std::reverse(pasted->begin(), pasted->end());
  if (!AUndo) {
    for (CLayerData* ld : *pasted) {
      if (ld->LayerType() != ltText) continue;
      TPoint pos = ld->textDstPos();
      sBox box = ld->textBox();
      eventDrawText(ld->getIndex(), ld->textList().get(), pos, box, false, false, true);
    }
  }
  const Integer top = at + count - 1;
  bool ok = true;
  if (AUndo) {
    eventRecorder->pushEventPasteLayers(ADstIndex, *pasted, 0);
    ok = pushUndo(undoLayerListObject(pasted.get()), udcnComplexPasteLayers, ADstIndex, top, 0, 0,
                  rectToBox(all), TUndoObject());
    if (ok) (void)pasted.release();
  }
  FLastUpdateRect = all;
  // Activation loads the topmost pasted layer into the flow image; a replayed raster layer
  // that was loaded into it as its pixels came in (and nothing bound, resized or drew the flow
  // image since) is only bound.
  FFlowImage->changeSize(false);
  const CLayerData* first = getLayer(top);
  const bool loaded = !AUndo && first != nullptr && first->Image() != nullptr &&
                      FFlowImage->loadedImage() == first->Image() &&
                      std::none_of(pasted->begin(), pasted->end(),
                                   [](const CLayerData* ld) { return ld->LayerType() == ltText; });
  FFlowImage->endLoad(nullptr);
  activateLayer(FFlowImage.get(), top, emLayerImage, loaded);
  selectLayers(at, top);
  for (Integer i = at; i <= top; ++i) {
    CLayerData* ld = getLayer(i);
    ld->resizePreview(layerMngr->PreviewSize().x, layerMngr->PreviewSize().y);
    // Replayed layers come with their levels rebuilt over their pixels; text layers were drawn
    // since.
    if (!AUndo && ld->LayerType() != ltText)
      ld->settleMipmapCaches();
    else
      ld->updateMipmapCaches(false);
    ld->updatePreview();
  }
  return ok;
}

}  // namespace vg
