// Adding, deleting, duplicating, restacking and renaming layers, and the primitives the file
// readers and the other layer commands build on. The recorded commands write their event once
// the change stands, so a failed creation leaves nothing in the stream.
#include <algorithm>
#include <vector>

#include "core/blendTable.h"
#include "core/exUtils.h"
#include "document/paper.h"
#include "platform/warning.h"

namespace vg {

namespace {

// The first rectangle found is taken, later ones join it by their corners.
void widenRect(sRect& AAcc, bool& AFound, const sRect& ARect) {
  if (AFound) {
    unionRect(AAcc, ARect);
  } else {
    // Joining the first rectangle to an empty one would drag in the origin: content at x 40 to 60
    // would become 0 to 60.
    AAcc = ARect;
    AFound = true;
  }
}

}  // namespace

// Reached by recorded commands whose layer could not be created or moved. The entire undo history
// is dropped, not just the latest step.
void TPaper::failCommandForMemory() {
  showWarning(kCommandMemoryFailText);
  disposeUndoAll();
}

// A negative mode means there is no mode to check, so only the room in the stack counts. Otherwise
// modes above LM_PASSTHROUGH are refused.
bool TPaper::CanLayerAdd(Integer AMode) const {
  if (!layerMngr->canAddLayer()) return false;
  return AMode < 0 || AMode <= LM_PASSTHROUGH;
}

// True when deleting the selected layers would leave at least one entry. With five plain layers,
// four selected pass and five do not.
bool TPaper::CanLayerDelete() const {
  // The selection as one flag per index: a search of the list per entry made a large stack
  // with many selected layers quadratic.
  std::vector<bool> isSelected(std::size_t(std::max(getLayerCount(), Integer(0))), false);
  for (const Integer e : FSelectedLayerIndexList) {
    // Indexes outside the stack are skipped, and an index listed twice counts once because it sets
    // the same flag.
    if (e >= 0 && e < getLayerCount()) isSelected[std::size_t(e)] = true;
  }
  const auto SelectedLayer = [&isSelected](Integer i) { return bool(isSelected[std::size_t(i)]); };
  Integer selected = 0;
  // Walks from the top down, so a set is met at its end entry, which lies above its begin entry.
  for (Integer i = MaxLayerIndex(); i >= 0;) {
    const CLayerData* ld = getLayer(i);
    if (ld->LayerType() == ltSetEnd) {
      const CLayerData* begin = ld->LayerSetPair();
      const Integer b = begin != nullptr ? begin->getIndex() : i;
      // A selected set counts with its members and both of its entries: begin at 2 and end at 5
      // add 4. An end entry without a partner counts as 1.
      if (SelectedLayer(i)) selected += i - b + 1;
      // The members are skipped even if the set is not selected. Selected ones among them need no
      // count, since the set's own entries remain in the stack.
      i = b - 1;
      continue;
    }
    if (ld->LayerType() != ltSetBegin && SelectedLayer(i)) ++selected;
    --i;
  }
  return selected < getLayerCount();
}

// A new layer starts at the group level of the layer below it. At the bottom it gets level 0, and
// if there is no layer at the index below, the top layer's level is used.
Integer TPaper::inheritedGroupLevel(Integer AIndex) const {
  if (AIndex <= 0) return 0;
  const CLayerData* below = getLayer(AIndex - 1);
  if (below == nullptr) below = getLayer(MaxLayerIndex());
  return below != nullptr ? below->getGroupLevel() : 0;
}

Integer TPaper::CreateLayer(Integer AIndex, TLayerMode AMode, Integer ATrans, bool AVisible) {
  return CreateLayer(AIndex, m_paperSize.x, m_paperSize.y, AMode, ATrans, AVisible);
}

// Returns the index of the new layer, or -1 when the insertion fails. Neither an event nor an undo
// step is written here; that is left to the calling command.
Integer TPaper::CreateLayer(Integer AIndex, Integer AWidth, Integer AHeight, TLayerMode AMode,
                            Integer ATrans, bool AVisible) {
  // An index past the end lands on top: asking for 9 in a stack of 4 inserts at 4.
  const Integer idx = std::clamp(AIndex, 0, getLayerCount());
  const Integer group = inheritedGroupLevel(idx);
  const Integer r =
      layerMngr->insertLayer(idx, AWidth, AHeight, AMode, actPaintLevel == PAINT_LEVEL_kX1,
                             static_cast<Byte>(clampInt(ATrans, 0, 255)), AVisible);
  if (r < 0) return -1;
  // The insertion shifts the entries above it, and code such as CanLayerDelete reads positions
  // from the layers' own getIndex, so these must be brought up to date.
  layerMngr->renumberIndex();
  chkOldMaskMode(r, AMode);
  getLayer(r)->setGroupLevel(group);
  return r;
}

// Same steps as the overload above, but the caller names the layer type, and the flag that depends
// on the paint level there is fixed to false here.
Integer TPaper::CreateLayer(Integer AIndex, Integer AWidth, Integer AHeight, TLayerMode AMode,
                            eLayerType AType, Integer ATrans, bool AVisible) {
  const Integer idx = std::clamp(AIndex, 0, getLayerCount());
  const Integer group = inheritedGroupLevel(idx);
  const Integer r = layerMngr->insertLayer(idx, AWidth, AHeight, AMode, AType, false,
                                           static_cast<Byte>(clampInt(ATrans, 0, 255)), AVisible);
  if (r < 0) return -1;
  layerMngr->renumberIndex();
  chkOldMaskMode(r, AMode);
  getLayer(r)->setGroupLevel(group);
  return r;
}

// This does not ask CanLayerDelete, so it can remove the last layer; m_ready then turns false.
void TPaper::DeleteLayer(Integer AIndex) {
  layerMngr->deleteLayer(AIndex);
  m_ready = getLayerCount() > 0;
}

void TPaper::CopyLayer(Integer ASrc, Integer ADst) {
  // The manager takes the destination first, the reverse of this method's own parameters.
  layerMngr->copyLayer(ADst, ASrc);
  layerMngr->copyCaption(ADst, ASrc);
}

void TPaper::ClearLayer(Integer AIndex, const sBox& ABox) {
  CLayerData* ld = getLayer(AIndex);
  if (ld != nullptr && ld->Image() != nullptr) {
    sBox b = ABox;
    ld->Image()->clearImage(&b, ld->mode());
  }
}

void TPaper::ResizePreview(Integer AIndex) { layerMngr->resizeLayerPreview(AIndex); }

// Pulls a layer into the group it was dropped into. Between a level 0 layer below and a level 1
// layer above it becomes level 1; when the layer above is not on a higher level nothing changes.
// It needs a neighbour on both sides and returns whether the level really changed.
bool TPaper::chgGroupLevelOnInsertLayer(Integer AIndex) {
  CLayerData* ld = getLayer(AIndex);
  const CLayerData* below = getLayer(AIndex - 1);
  const CLayerData* above = getLayer(AIndex + 1);
  if (ld == nullptr || below == nullptr || above == nullptr) return false;
  if (below->getGroupLevel() >= above->getGroupLevel()) return false;
  const Integer was = ld->getGroupLevel();
  ld->setGroupLevel(above->getGroupLevel());
  return ld->getGroupLevel() != was;
}

// Normally the place right above the active layer. For the end entry of an expanded set it is the
// entry's own index: with the end at 5 the new layer takes 5 and the end moves to 6, so the layer
// lands inside the set. A collapsed set gets it on top, outside.
Integer TPaper::layerAddIndex() const {
  const Integer act = ActiveLayer();
  const CLayerData* ld = getLayer(act);
  if (ld != nullptr && ld->LayerType() == ltSetEnd && ld->IsExpand()) return act;
  return act + 1;
}

// Reads the active layer at the moment of the call, so it has to run before the new layer is made
// active; otherwise the record would name the new layer as the previous one. Each index is stored
// with the layer's id.
void TPaper::pushAddLayerUndo(udCmdName ACmd, Integer AIndex, Integer AUndoEditMode,
                              Integer ARedoEditMode) {
  const Integer act = ActiveLayer();
  pushUndo(TUndoObject(), ACmd, AIndex, layerMngr->index2id(AIndex), act, layerMngr->index2id(act),
           TUndoObject(), AUndoEditMode, ARedoEditMode);
}

// Shared by the four add commands: creates the layer, names it and settles its group level.
// Writing the event and the undo step is left to them, after success.
Integer TPaper::addLayerCommon(Integer AIndex, Integer AWidth, Integer AHeight, TLayerMode AMode,
                               Integer ATrans, bool AVisible, bool AUndo) {
  const Integer r = CreateLayer(AIndex, AWidth, AHeight, AMode, ATrans, AVisible);
  if (r < 0) {
    if (AUndo) failCommandForMemory();
    return -1;
  }
  layerMngr->setDefaultCaption(r, 1);
  // CreateLayer took the level of the layer below. This raises it when the layer above belongs to
  // a deeper group.
  chgGroupLevelOnInsertLayer(r);
  return r;
}

bool TPaper::eventLayerAdd(TFlowImage* AFlow, TLayerMode AMode, bool AUndo) {
  return eventLayerAdd(AFlow, layerAddIndex(), m_paperSize.x, m_paperSize.y, AMode, 255, true,
                       AUndo);
}

bool TPaper::eventLayerAdd(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                           TLayerMode AMode, Integer ATrans, bool AVisible, bool AUndo) {
  if (!CanLayerAdd(-1)) return false;
  const Integer r = addLayerCommon(AIndex, AWidth, AHeight, AMode, ATrans, AVisible, AUndo);
  if (r < 0) return false;
  if (AUndo) {
    // The event keeps the index as requested, while the undo record gets r, the place where the
    // layer really ended up.
    eventRecorder->pushEventLayerCreate(0, AIndex, AWidth, AHeight, AMode,
                                        static_cast<Byte>(clampInt(ATrans, 0, 255)), AVisible,
                                        false);
    pushAddLayerUndo(udcnComplexAddLayer, r, -1, -1);
  }
  EventLayerActive(AFlow, r, emLayerImage);
  EventLayerClear(AFlow, r, false);
  return true;
}

bool TPaper::eventLayerAddFast(TFlowImage* AFlow, TLayerMode AMode, bool AUndo) {
  return eventLayerAddFast(AFlow, layerAddIndex(), m_paperSize.x, m_paperSize.y, AMode, 255, true,
                           AUndo);
}

// Ends in the same kind of layer as eventLayerAdd, but skips clearing it through EventLayerClear
// and has its own event code, 176.
bool TPaper::eventLayerAddFast(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                               TLayerMode AMode, Integer AOpacity, bool AVisible, bool AUndo) {
  if (!CanLayerAdd(-1)) return false;
  const Integer r = addLayerCommon(AIndex, AWidth, AHeight, AMode, AOpacity, AVisible, AUndo);
  if (r < 0) return false;
  if (AUndo) {
    eventRecorder->pushEventLayerCreate(176, AIndex, AWidth, AHeight, AMode,
                                        static_cast<Byte>(clampInt(AOpacity, 0, 255)), AVisible,
                                        false);
    pushAddLayerUndo(udcnComplexAddLayer, r, -1, -1);
  }
  // No flow is passed, so it is not loaded from the layer; the next line fills it directly with
  // the blank colour of the mode.
  EventLayerActive(nullptr, r, emLayerImage);
  if (AFlow != nullptr) AFlow->ClearFlowImage(getModeFillColor(AMode));
  return true;
}

bool TPaper::eventLayerAddEx(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                             TLayerMode AMode, Cardinal ATrans, Cardinal AColor,
                             const std::string& ACaption, bool AVisible, bool AUndo) {
  if (!CanLayerAdd(AMode)) return false;
  // ATrans is unsigned, so only the upper end needs a limit.
  const Byte trans = static_cast<Byte>(std::min<Cardinal>(ATrans, 255));
  const Integer r = addLayerCommon(AIndex, AWidth, AHeight, AMode, trans, AVisible, AUndo);
  if (r < 0) return false;
  if (AUndo)
    eventRecorder->pushEventLayerCreateEx(14, AIndex, AWidth, AHeight, AMode, trans, AColor,
                                          ACaption, AVisible, false);
  CLayerData* ld = getLayer(r);
  // An empty caption keeps the default one set by addLayerCommon.
  if (!ACaption.empty()) ld->setCaption(ACaption);
  CBlockVMTC* img = ld->Image();
  img->fillImageAll(AColor);
  // The alpha is the top byte of the colour: 0xFF204060 gives 255.
  img->setAlphaAll(AColor >> 24);
  img->shrinkMemory(false);
  if (ld->Preview() != nullptr) ld->Preview()->fillAll(AColor);
  // Must precede EventLayerActive below, because the record stores the layer active until now.
  if (AUndo) pushAddLayerUndo(udcnComplexAddLayer, r, -1, -1);
  ld->updateMipmapCaches(false);
  ld->updatePreview();
  EventLayerActive(AFlow, r, emLayerImage);
  FLastUpdateRect = sizeToRect(m_paperSize);
  return true;
}

bool TPaper::eventLayerAddFastEx(TFlowImage* AFlow, Integer AIndex, Integer AWidth, Integer AHeight,
                                 TLayerMode AMode, Integer AOpacity, Cardinal AInitColor,
                                 const std::string& ACaption, bool AVisible, bool AUndo) {
  if (!CanLayerAdd(AMode)) return false;
  const Byte trans = static_cast<Byte>(clampInt(AOpacity, 0, 255));
  const Integer r = addLayerCommon(AIndex, AWidth, AHeight, AMode, trans, AVisible, AUndo);
  if (r < 0) return false;
  if (AUndo)
    eventRecorder->pushEventLayerCreateEx(177, AIndex, AWidth, AHeight, AMode, trans, AInitColor,
                                          ACaption, AVisible, false);
  CLayerData* ld = getLayer(r);
  if (!ACaption.empty()) ld->setCaption(ACaption);
  ld->Image()->FillAll(AInitColor);
  if (ld->Preview() != nullptr) ld->Preview()->fillAll(AInitColor);
  // Stores the current edit mode for undo and emLayerImage for redo. It has to stay ahead of
  // SetEditMode below, which replaces FEditMode.
  if (AUndo) pushAddLayerUndo(udcnComplexAddLayer, r, FEditMode, emLayerImage);
  ld->updateMipmapCaches(false);
  ld->updatePreview();
  SetEditMode(emLayerImage);
  EventLayerActive(nullptr, r, emLayerImage);
  if (AFlow != nullptr) AFlow->ClearFlowImage(getModeFillColor(AMode));
  FLastUpdateRect = sizeToRect(m_paperSize);
  return true;
}

// Puts the layer on top of the stack wherever the active layer is, and writes no event or undo
// step of its own.
void TPaper::orgEventLayerAdd(TFlowImage* AFlow, TLayerMode AMode) {
  if (!CanLayerAdd(-1)) return;
  const Integer r = CreateLayer(getLayerCount(), AMode, 255, true);
  if (r < 0) return;
  layerMngr->setDefaultCaption(r, 1);
  EventLayerActive(AFlow, MaxLayerIndex(), emLayerImage);
  EventLayerClear(AFlow, ActiveLayer(), false);
}

// Adds the rectangles of the layers clipped onto AIndex, which are the entries directly above it.
// Their visible part depends on the layer beneath, so they need redrawing when it goes or moves.
void TPaper::widenByClipMembers(Integer AIndex, sRect& ARect, bool& AFound) {
  const Integer n = layerMngr->countClipMember(AIndex);
  for (Integer i = AIndex + 1; i <= AIndex + n && i <= MaxLayerIndex(); ++i) {
    const CLayerData* ld = getLayer(i);
    // A set stands for its members: its end entry's rectangle covers them.
    if (ld->LayerType() == ltSetBegin && ld->LayerSetPair() != nullptr)
      i = ld->LayerSetPair()->getIndex();
    sRect r;
    if (calcLayerRect(i, &r)) widenRect(ARect, AFound, r);
  }
}

bool TPaper::EventLayerDelete(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  if (getLayer(AIndex) == nullptr || !CanLayerDelete()) return false;
  sRect rect;
  bool found = calcLayerRect(AIndex, &rect);
  // Starts from a zero rectangle when the layer has no used area, so that nothing undefined
  // reaches FLastUpdateRect if no clipped layer supplies one.
  if (!found) rect = sRect{};
  widenByClipMembers(AIndex, rect, found);
  FLastUpdateRect = rect;
  bool pushed = false;
  if (AUndo) {
    eventRecorder->pushEventLayerCmd(AIndex, AIndex, 1);
    // The ids are looked up while the layer is still in the stack; after the removal AIndex would
    // stand for a different entry.
    pushed =
        pushUndo(TUndoObject(), udcnComplexDelLayer, AIndex, layerMngr->index2id(AIndex),
                 layerMngr->index2id(ActiveLayer()), 0, rectToBox(rect), TUndoObject(), -1, -1);
  }
  // With a record in place the layer is only taken out of the stack and its ownership passes on.
  // If undo is off or the push failed, nobody keeps it and it is destroyed.
  if (pushed)
    layerMngr->removeAt(AIndex).release();  // the undo record keeps the layer
  else
    layerMngr->deleteLayer(AIndex);
  EventLayerActive(AFlow, layerMngr->getCurIndex(), emLayerImage);
  return true;
}

bool TPaper::doLayerDelete(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  const CLayerData* ld = getLayer(AIndex);
  // A set is deleted whole; a group head alone, its members one level lower.
  if (ld != nullptr && ld->LayerType() == ltSetEnd) return eventLayersetDelete(AIndex, AUndo);
  // The test for an end entry comes first, so a set never goes the group way. A missing layer
  // falls through both tests and is refused by EventLayerDelete.
  if (ld != nullptr && layerMngr->countGroupMember(AIndex, true) > 0)
    return eventLayerGroupDelete(AFlow, AIndex, AUndo);
  return EventLayerDelete(AFlow, AIndex, AUndo);
}

void TPaper::orgEventLayerDelete(TFlowImage* AFlow, Integer AIndex) {
  EventLayerDelete(AFlow, AIndex, false);
}

// The copy goes directly above its source. Only the source's rectangle needs redrawing, as the
// copy covers the same area.
bool TPaper::eventLayerCopy(TFlowImage* AFlow, Integer AIndex, bool AUndo) {
  const CLayerData* src = getLayer(AIndex);
  if (src == nullptr || !CanLayerAdd(-1)) return false;
  sRect rect;
  if (!calcLayerRect(AIndex, &rect)) rect = sRect{};
  FLastUpdateRect = rect;
  // Opacity 255 and visible are just starting values for the new layer; its content and caption
  // are brought over by CopyLayer below.
  const Integer r = CreateLayer(AIndex + 1, src->Image()->Width(), src->Image()->Height(),
                                src->mode(), 255, true);
  if (r < 0) {
    if (AUndo) failCommandForMemory();
    return false;
  }
  if (AUndo) eventRecorder->pushEventLayerCmd(AIndex, AIndex, 3);
  CopyLayer(AIndex, r);
  if (AUndo)
    pushUndo(TUndoObject(), udcnComplexDupLayer, r, layerMngr->index2id(r), AIndex,
             layerMngr->index2id(AIndex), TUndoObject(), -1, -1);
  EventLayerActive(AFlow, r, emLayerImage);
  return true;
}

// Ignores the index it is given and copies the active layer to the top of the stack. Inserting at
// the top leaves act pointing at the same source.
void TPaper::orgEventLayerCopy(TFlowImage* AFlow, Integer) {
  if (!CanLayerAdd(-1)) return;
  const Integer act = ActiveLayer();
  const CLayerData* src = getLayer(act);
  if (src == nullptr) return;
  const Integer r = CreateLayer(getLayerCount(), src->mode(), 255, true);
  if (r < 0) return;
  CopyLayer(act, r);
  sRect rect;
  FLastUpdateRect = calcLayerRect(r, &rect) ? rect : sRect{};
  EventLayerActive(AFlow, r, emLayerImage);
}

// Moves a layer and gathers everything whose look may change: the layer itself, the layers clipped
// onto it before and after the move, and those clipped onto the destination.
bool TPaper::EventLayerInsert(TFlowImage* AFlow, Integer ASrc, Integer ADst, bool AUndo) {
  if (getLayer(ASrc) == nullptr || !CanLayerAdd(-1)) return false;
  sRect rect{};
  bool found = false;
  sRect r;
  const bool hasRect = calcLayerRect(ASrc, &r);
  if (hasRect) {
    widenRect(rect, found, r);
    widenByClipMembers(ASrc, rect, found);
  }
  // The rectangle of ADst only serves as a test here; what gets added is that of its clipped
  // layers.
  if (layerMngr->isClippingGroup(ADst) && calcLayerRect(ADst, &r))
    widenByClipMembers(ADst, rect, found);
  // Read before the move, because afterwards ASrc may be the index of another layer.
  const Integer id = layerMngr->index2id(ASrc);
  const Integer moved = layerMngr->moveLayer(ADst, ASrc);
  if (moved < 0) {
    FLastUpdateRect = rect;
    if (AUndo) failCommandForMemory();
    return false;
  }
  // Asked again at the new index, where other layers may now be clipped onto the moved one.
  if (hasRect) widenByClipMembers(moved, rect, found);
  FLastUpdateRect = rect;
  if (AUndo) {
    eventRecorder->pushEventLayerCmd(ASrc, ADst, 4);
    // The record holds the index the layer really got, whereas the event above repeats the
    // requested destination.
    pushUndo(TUndoObject(), udcnComplexMoveLayer, ASrc, moved, id, 0, TUndoObject(), -1, -1);
  }
  EventLayerActive(AFlow, moved, emLayerImage);
  return true;
}

bool TPaper::eventLayerName(TFlowImage* AFlow, Integer AIndex, const std::string& AName,
                            bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  if (AUndo) {
    eventRecorder->pushEventLayerName(AIndex, AName);
    // The record copies both names.
    const std::string was = ld->Caption();
    // The names travel as addresses inside integers, so both strings must stay alive during the
    // call; was also preserves the old caption. If the push fails, the undo history is emptied but
    // the rename still goes ahead.
    if (!pushUndo(ld, static_cast<Int64>(reinterpret_cast<std::intptr_t>(was.c_str())),
                  static_cast<Int64>(reinterpret_cast<std::intptr_t>(AName.c_str())),
                  udcnValueLayerName))
      disposeUndoAll();
  }
  ld->setCaption(AName);
  EventLayerActive(AFlow, AIndex, emLayerImage);
  return true;
}

}  // namespace vg
