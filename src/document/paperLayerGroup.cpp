// The older layer groups as document commands: a head layer and the run of layers directly
// above it at a higher group level show, hide, restack, merge, move and are deleted together.
// The group switch itself (one level in or out) stands beside the core layer operations.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/blendTable.h"
#include "core/dynArray.h"
#include "core/exUtils.h"
#include "document/paper.h"
#include "document/paperWaitCursor.h"
#include "document/undoData.h"

namespace vg {

namespace {

// These codes are the first argument of the recorder calls below. A plain group move writes 9 and
// one that carries a selection writes 10, so the event itself tells the two apart. Changing a
// value changes the meaning of what is recorded.
constexpr Byte kGroupDeleteHeadCode = 8;
constexpr Byte kGroupMoveCode = 9;
constexpr Byte kGroupSelectMoveCode = 10;
constexpr Byte kGroupInsertCode = 11;
constexpr Byte kGroupBindCode = 12;
constexpr Byte kGroupDeleteCode = 13;
constexpr Byte kGroupVisibleCode = 16;

// Two 16-bit values side by side in an event word.
Cardinal groupEventPair(Integer hi, Integer lo) {
  // Masking keeps the low 16 bits of each half, so a negative value can't spill into its
  // neighbour: hi 3 and lo 1 give 0x00030001, and a lo of -1 gives 0xFFFF below an unchanged hi.
  // Values above 65535 lose their upper bits.
  return (Cardinal(hi) & 0xFFFFu) << 16 | (Cardinal(lo) & 0xFFFFu);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Queries

bool TPaper::canGroup(Integer AIndex, bool AIn, bool AMake) {
  return AIn ? layerMngr->canGroupIn(AIndex, AMake) : layerMngr->canGroupOut(AIndex, AMake);
}

bool TPaper::canGroup(bool AIn, bool AMake) { return canGroup(ActiveLayer(), AIn, AMake); }

bool TPaper::hasLayerGroup() { return layerMngr->getMaxGroupLevel() > 0; }

Integer TPaper::getLayerGroupCount(Integer AIndex) {
  // The manager counts the members without the head, hence the + 1: three members give 4. A
  // negative answer is reported as 1, a layer standing alone, so callers can test for a real group
  // with a count above 1.
  const Integer m = layerMngr->countGroupMember(AIndex, true);
  return m < 0 ? 1 : m + 1;
}

Integer TPaper::getActiveLayerGroupCount() { return getLayerGroupCount(ActiveLayer()); }

bool TPaper::canLayerGroupBind(Integer AIndex) {
  if (!isIndexValid(AIndex) || getActiveLayerGroupCount() <= 1) return false;
  const CLayerData* ld = getLayer(AIndex);
  // eventLayerGroupBind creates its result in LM_STD, so a head in another mode would change mode
  // by being merged.
  return ld->Visible() && ld->mode() == LM_STD;
}

bool TPaper::canGroupDelLayers(Integer AIndex) {
  if (!isIndexValid(AIndex)) return false;
  const Integer n = getActiveLayerGroupCount();
  // At least one layer must remain after the deletion: with 5 layers a group of 4 passes and a
  // group of 5 is refused.
  return n > 1 && n < getLayerCount();
}

// ---------------------------------------------------------------------------------------
// Visibility, restacking, deleting

bool TPaper::eventLayerGroupVisible(Integer AIndex, Integer ACount, bool AVisible, bool AUndo) {
  // The index is checked before the layer is read. A head that already has the wanted visibility
  // counts as success and leaves neither an event nor an undo record.
  if (!isIndexValid(AIndex)) return false;
  // A count below one names no layer (a recording may carry one).
  if (ACount < 1 || getLayer(AIndex)->Visible() == AVisible) return true;
  // The run is cut at the top of the list before anything is recorded, so the event, the undo
  // record and the change itself agree on one count. With 8 layers, index 6 and a count of 5
  // become a count of 2.
  ACount = std::min(ACount, getLayerCount() - AIndex);
  if (AUndo) {
    eventRecorder->pushEventGroupData2(kGroupVisibleCode, AIndex, Word(getLayerCount()),
                                       groupEventPair(ACount, AVisible ? 1 : 0), 0);
    // No image data is needed here: the head index, the count and the new visibility make up the
    // whole record.
    pushUndo(TUndoObject(), udcnComplexVisLayerGroup, AIndex, pairParam(ACount, AVisible ? 1 : 0),
             0, 0, TUndoObject());
  }
  layerMngr->changeVis(AIndex, ACount, AVisible);
  sRect r;
  FLastUpdateRect = calcLayerGroupRect(AIndex, &r) ? r : sRect{};
  return true;
}

bool TPaper::eventLayerGroupInsert(TFlowImage* AFlow, Integer ASrc, Integer ACount, Integer ADst,
                                   bool AUndo) {
  if (!layerMngr->canMoveLayers(ADst, ASrc, ACount, true)) return false;
  // The level and the unique ID are read before the move, because afterwards ASrc may name a
  // different layer. The ID stays with the head wherever it lands.
  const Integer oldLevel = getLayer(ASrc)->getGroupLevel();
  const Integer headId = getLayer(ASrc)->getUniqueID();
  // On success n is the head's new index, which need not equal ADst. The undo record, the update
  // rectangle and the activation below all work from n. A negative value means that the move
  // failed.
  const Integer n = layerMngr->moveLayers(ADst, ASrc, ACount);
  if (n < 0) {
    if (AUndo) failCommandForMemory();
    return false;
  }
  // The event follows the move that stood: a failed move leaves no event to replay.
  if (AUndo) {
    eventRecorder->pushEventGroupData2(kGroupInsertCode, ASrc, Word(ADst),
                                       groupEventPair(oldLevel, ACount), 0);
    // The record holds both the level the head has now and the one it had before, since moving
    // into or out of another group can change it.
    pushUndo(TUndoObject(), udcnComplexMoveLayerGroup, pairParam(ADst, ASrc),
             pairParam(getLayer(n)->getGroupLevel(), oldLevel), pairParam(ACount, headId), n,
             TUndoObject());
  }
  sRect r;
  FLastUpdateRect = calcLayerGroupRect(n, &r) ? r : sRect{};
  EventLayerActive(AFlow, n, emLayerImage);
  return true;
}

bool TPaper::eventLayerGroupDelete(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  // Only the head is deleted here and its members stay in the list, whereas eventGroupDelLayers
  // takes out the whole run. A layer without members goes the way of an ordinary layer deletion,
  // with that command's own event and undo.
  const Integer m = layerMngr->countGroupMember(AIndex, true);
  if (m <= 0) return EventLayerDelete(AFlow, AIndex, AUndo);
  if (!CanLayerDelete() || !isIndexValid(AIndex)) return false;
  sRect r;
  FLastUpdateRect = calcLayerGroupRect(AIndex, &r) ? r : sRect{};
  bool pushed = false;
  if (AUndo) {
    // The whole level table is copied as raw bytes before modifyGroup alters it. Failing to get
    // the copy ends the command before an event is written or a layer is touched.
    const SDynArray& levels = layerMngr->__getGroupAry();
    if (!isDynArrayValid(levels) || levels.num <= 0) return false;
    Byte* table = static_cast<Byte*>(std::malloc(std::size_t(levels.num)));
    if (table == nullptr) return false;
    std::memcpy(table, levels.ptr, std::size_t(levels.num));
    const Integer count = getLayerCount();
    eventRecorder->pushEventGroupData2(kGroupDeleteHeadCode, AIndex, Word(m), Cardinal(count), 0);
    // The active layer is remembered by ID, because removing the head shifts the index of each
    // layer above it.
    const Integer activeId = layerMngr->index2id(ActiveLayer());
    pushed = pushUndo(TUndoObject(), udcnComplexDelLayerGroup, AIndex,
                      pairParam(activeId, getLayer(AIndex)->getUniqueID()), pairParam(m, count),
                      addressParam(table), TUndoObject());
    // The record owns the table once it is pushed.
    if (!pushed) std::free(table);
  }
  // The members are adjusted while the head is still in place, so they start at AIndex + 1. After
  // the removal the first of them would sit at AIndex itself.
  layerMngr->modifyGroup(AIndex + 1, m, -1, false);
  if (pushed)
    layerMngr->removeAt(AIndex).release();  // the undo record keeps the layer
  else
    layerMngr->deleteLayer(AIndex);
  // Removing the head leaves a gap in the numbering, so the layers are renumbered before the
  // current index is checked and the layer it names is made active.
  layerMngr->renumberIndex();
  layerMngr->chkCurIndex();
  EventLayerActive(AFlow, layerMngr->getCurIndex(), emLayerImage);
  return true;
}

bool TPaper::eventGroupDelLayers(TFlowImage* AFlow, Integer AIndex, Integer ACount, bool AUndo) {
  // The count must be the group's own: a recording that names more or fewer is refused.
  if (!canGroupDelLayers(AIndex) || ACount != getLayerGroupCount(AIndex)) return false;
  sRect r;
  // The rectangle is taken while the layers still exist, as it can't be worked out from the list
  // once they are gone.
  FLastUpdateRect = calcLayerGroupRect(AIndex, &r) ? r : sRect{};
  try {
    if (AUndo)
      eventRecorder->pushEventGroupData2(
          kGroupDeleteCode, AIndex, Word(ACount),
          groupEventPair(getLayerCount(), getLayer(AIndex)->getGroupLevel()), 0);
    auto taken = std::make_unique<CLayerMngr::TLayerList>();
    // Each pop moves the next layer down to AIndex, so the same index serves every round and the
    // list runs bottom to top. For index 2 and a count of 3 this takes the former layers 2, 3 and
    // 4.
    for (Integer k = 0; k < ACount; ++k) taken->push_back(layerMngr->popAt(AIndex));
    layerMngr->renumberIndex();
    // The layer just below the group becomes current, or layer 0 when the group stood at the
    // bottom: index 4 gives 3, index 0 gives 0.
    const Integer act = std::max(AIndex - 1, 0);
    layerMngr->setCurIndex(act);
    layerMngr->chkCurIndex();
    // The layer count in this record is the one after the removal, while the event above holds the
    // one before: 10 layers less a group of 3 give 10 in the event and 7 here. The list is
    // released only once the record has taken it. Otherwise it frees the layers on leaving the
    // block.
    if (AUndo &&
        pushUndo(TUndoObject::of(taken.get(), &layerListBytes), udcnComplexDelGroupLayers, AIndex,
                 ACount, getLayerCount(), pairParam(layerMngr->index2id(act), act), TUndoObject()))
      taken.release();
    EventLayerActive(AFlow, act, emLayerImage);
    return true;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Merging a group into one layer

bool TPaper::eventLayerGroupBind(TFlowImage* AFlow, Integer AIndex, Integer ACount, bool AUndo) {
  // The count has to match the group exactly, so a recording can't merge part of a group or reach
  // past its end.
  if (ACount <= 1 || !isIndexValid(AIndex) || ACount != getLayerGroupCount(AIndex)) return false;
  sRect r;
  FLastUpdateRect = calcLayerGroupRect(AIndex, &r) ? r : sRect{};
  TPaperWaitCursor wait;
  try {
    const CLayerData* head = getLayer(AIndex);
    sRect area;
    // The area spans what has to be merged, in paper coordinates, and can reach beyond the paper
    // on any side. It sets the size of the new layer.
    findMaxVisRect(AIndex, ACount, area, true);
    const Integer w = area.x1 - area.x0, h = area.y1 - area.y0;
    // An empty or oversized area takes the same way out as a failed allocation: the catch below
    // returns false. Nothing has been recorded or taken out of the list by then.
    if (w <= 0 || h <= 0 || w > kMaxLayerSide || h > kMaxLayerSide) throw std::bad_alloc();
    auto merged = std::make_unique<CLayerData>(0, false);
    if (!merged->createLayer(w, h, layerMngr->PreviewSize().x, LM_STD, ltRaster))
      throw std::bad_alloc();
    merged->SetLayerParam(&layerMngr->LayerParamTable()[LM_STD]);
    // The view position is where the paper's corner lies inside the layer, hence the sign change.
    // An area starting at x -30 gives a view position of 30.
    merged->setViewPos({-area.x0, -area.y0});
    merged->setViewSize(m_paperSize);
    merged->setCaption(head->Caption());
    merged->setGroupLevel(head->getGroupLevel());
    // The base has the neutral colour of the head's mode with alpha 0, so the mix starts from a
    // fully transparent picture.
    merged->Image()->fillImageAll(getModeFillColor(head->mode()) & 0xFFFFFFu);

    // Every layer below enters the level table; the levels up to the head's count as opaque,
    // so the group's own opacities alone weigh its members.
    tblLyrGrpAttr groups;
    for (Integer i = 0; i < AIndex; ++i) updtGrpLyrTbl(i, groups);
    const Integer headLevel = head->getGroupLevel();
    for (Integer k = 0; k <= headLevel && k < Integer(groups.size()); ++k)
      groups[std::size_t(k)].trans = 255;
    const Cardinal ver = layerMngr->BindVersion();
    for (Integer i = AIndex; i < AIndex + ACount; ++i) {
      CLayerData* ld = getLayer(i);
      // The table is updated before the layer may be skipped, because a hidden layer's entry can
      // still decide the opacity of layers above it.
      const Byte eff = updtGrpLyrTbl(i, groups);
      if (eff == 0 || !ld->Visible()) continue;
      sRect lr;
      ld->getLayerRect(&lr);
      // Both corners are in paper coordinates, so their difference is the place inside the merged
      // image: a layer at x 10 in an area starting at -30 lands at 40.
      TPoint pos{lr.x0 - area.x0, lr.y0 - area.y0};
      sBox box{0, 0, ld->Image()->Width(), ld->Image()->Height()};
      const Byte was = ld->Opacity();
      // The effective opacity is lent to the layer only for the mix. Its own value must come back,
      // because these same layer objects go into the undo record.
      ld->setOpacity(eff);
      merged->mixWithEx(ld, &pos, &box, ver);
      ld->setOpacity(was);
    }
    merged->resizePreview(layerMngr->PreviewSize().x, layerMngr->PreviewSize().y);
    merged->updateMipmapCaches(true);
    merged->updatePreview();
    // The ID is kept for the undo record, which names the head that the merged layer replaces.
    const Integer headId = head->getUniqueID();
    if (AUndo)
      eventRecorder->pushEventGroupData2(kGroupBindCode, AIndex, Word(ACount),
                                         groupEventPair(getLayerCount(), headLevel), 0);
    // Taken out top first, each put in front: the list runs bottom to top.
    auto taken = std::make_unique<CLayerMngr::TLayerList>();
    for (Integer i = AIndex + ACount - 1; i >= AIndex; --i)
      taken->insert(taken->begin(), layerMngr->popAt(i));
    // The merged layer goes in only after the whole run is out, so it takes the head's old index
    // and the layers above the group follow directly.
    layerMngr->insertAt(AIndex, std::move(merged));
    layerMngr->renumberIndex();
    if (AUndo && pushUndo(TUndoObject::of(taken.get(), &layerListBytes), udcnComplexBindLayerGroup,
                          AIndex, ACount, getLayerCount(), headId, TUndoObject()))
      taken.release();
    EventLayerActive(AFlow, AIndex, emLayerImage);
    return true;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Moving a group by an offset

std::unique_ptr<CLayerMngr::TLayerList> TPaper::createLayerGroupMoveObj(Integer AIndex,
                                                                        Integer ACount,
                                                                        const TPoint& AOffset) {
  // An overrun is refused here rather than cut, so a caller has to limit the count first, as
  // eventLayerGroupSelectMove does.
  if (ACount < 1 || !isIndexValid(AIndex) || AIndex + ACount > getLayerCount()) return nullptr;
  // Slot k belongs to layer AIndex + k. A slot left null means that this layer needs no grown copy
  // and will only shift its view position.
  auto list = std::make_unique<CLayerMngr::TLayerList>(std::size_t(ACount));
  for (Integer k = 0; k < ACount; ++k) {
    CLayerData* ld = getLayer(AIndex + k);
    const Integer state = calcLayerMoveState(ld, AOffset.x, AOffset.y);
    if (state <= 0) continue;
    std::unique_ptr<CLayerData> grown = makeMovedLayer(ld, state, AOffset.x, AOffset.y);
    // One failed copy gives up the whole move. The copies made so far are freed with the list, and
    // the document is still as it was.
    if (grown == nullptr) return nullptr;
    grown->updateMipmapCaches(false);
    grown->updatePreview();
    (*list)[std::size_t(k)] = std::move(grown);
  }
  return list;
}

bool TPaper::moveLayerGroupObjList(Integer AIndex, Integer ACount, const TPoint& AOffset,
                                   CLayerMngr::TLayerList& AList) {
  // Afterwards the list has changed its meaning: a filled slot holds the old layer instead of the
  // grown one. That is why the undo record takes the list after this call, not before.
  for (Integer k = 0; k < ACount && k < Integer(AList.size()); ++k) {
    if (!isIndexValid(AIndex + k)) break;
    if (AList[std::size_t(k)] != nullptr)
      AList[std::size_t(k)] =
          layerMngr->__replaceLayerData(AIndex + k, std::move(AList[std::size_t(k)]));
    else
      getLayer(AIndex + k)->moveParallel(&AOffset);
  }
  return true;
}

bool TPaper::eventLayerGroupMove(TFlowImage* AFlow, Integer AIndex, Integer ACount,
                                 const TPoint& AOffset, bool AUndo) {
  // The mask index -2 asks for no selection, so the shared code records the plain move and leaves
  // the masks alone.
  return eventLayerGroupSelectMove(AFlow, AIndex, -2, ACount, AOffset, AUndo);
}

bool TPaper::eventLayerGroupSelectMove(TFlowImage* AFlow, Integer AIndex, Integer AMaskIndex,
                                       Integer ACount, const TPoint& AOffset, bool AUndo) {
  if (ACount < 1 || !isIndexValid(AIndex)) return false;
  ACount = std::min(ACount, getLayerCount() - AIndex);
  // Without a selection image (AMaskIndex -2: none asked for) this is the plain group move.
  const CMaskData* md = AMaskIndex >= 0 ? FMaskMngr->getMask(AMaskIndex) : nullptr;
  const bool withSelect = md != nullptr && md->hasMask();
  sRect before;
  if (!calcLayerGroupRect(AIndex, &before)) before = sRect{};
  FLastUpdateRect = before;
  TPaperWaitCursor wait;
  bool ok = false;
  try {
    // The costly part that can fail comes first. Only when every copy exists is the event written
    // and the document changed.
    std::unique_ptr<CLayerMngr::TLayerList> list = createLayerGroupMoveObj(AIndex, ACount, AOffset);
    if (list != nullptr) {
      if (AUndo) {
        if (withSelect)
          eventRecorder->pushEventGroupMovePos(
              kGroupSelectMoveCode, AIndex, AMaskIndex, AOffset, Cardinal(ACount),
              groupEventPair(FMaskMngr->getMaskCount(), getLayerCount()));
        else
          eventRecorder->pushEventGroupMovePos(kGroupMoveCode, AIndex, -1, AOffset,
                                               Cardinal(ACount),
                                               groupEventPair(0, getLayerCount()));
      }
      ok = moveLayerGroupObjList(AIndex, ACount, AOffset, *list);
      // moveSelect stands to the left of && so that it runs even if ok is already false.
      if (withSelect) ok = moveSelect(AMaskIndex, AOffset, true) && ok;
      if (AUndo) {
        // The record copies the offset when it is pushed.
        const Integer offset[2] = {AOffset.x, AOffset.y};
        // The list now holds the replaced layers, and the record takes ownership of them if the
        // push succeeds. If it doesn't, they are freed with the list.
        if (pushUndo(TUndoObject::of(list.get(), &layerListBytes),
                     withSelect ? udcnComplexMoveLayerGroupSelPos : udcnComplexMoveLayerGroupPos,
                     AIndex, ACount, addressParam(offset), withSelect ? AMaskIndex : 0,
                     TUndoObject(), -1, -1))
          list.release();
      }
      if (AFlow != nullptr) {
        // A replaced layer can have another size than before, so the flow adapts its size before
        // it is set to the layer and refreshed.
        AFlow->changeSize(false);
        SetFlow(AFlow, AIndex, true);
        RefreshFlow(AFlow, AIndex, false, false);
      }
    }
  } catch (...) {
    ok = false;
  }
  sRect after;
  // The repaint must cover the place left as well as the place reached: a group spanning x 0 to
  // 100 and moved by 30 gives 0 to 130. This also runs after a failure.
  if (calcLayerGroupRect(AIndex, &after)) unionRect(before, after);
  FLastUpdateRect = before;
  return ok;
}

}  // namespace vg
