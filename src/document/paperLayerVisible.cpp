// A layer's display attributes: visibility (one layer, a dragged run of layers, show only one,
// show or hide all, invert), opacity, dither and blend mode.
#include <cstring>

#include "core/exUtils.h"
#include "document/paper.h"

namespace vg {

namespace {

// The first rectangle replaces the accumulator outright, so whatever AAcc held before never enters
// the result; later ones widen it.
void joinRect(sRect& AAcc, bool& AFound, const sRect& ARect) {
  if (AFound) {
    unionRect(AAcc, ARect);
  } else {
    AAcc = ARect;
    AFound = true;
  }
}

// Streams older than this refuse show-all when all but one entry already show.
constexpr Word kShowAllCountsEveryEntryVersion = 0x25;

}  // namespace

Integer TPaper::getVisibleLayerCount() const { return layerMngr->getVisibleCountEx(); }

// Gives an empty rectangle when calcLayerRect finds nothing, so FLastUpdateRect never takes an
// unset r.
sRect TPaper::usedRect(Integer AIndex) {
  sRect r;
  return calcLayerRect(AIndex, &r) ? r : sRect{};
}

// A layer already in the wanted state counts as success, but nothing is recorded and
// FLastUpdateRect keeps its earlier value. EventLayerTrans answers false in the same situation.
bool TPaper::EventLayerVisible(Integer AIndex, bool AVisible, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  if (ld->Visible() == AVisible) return true;
  if (AUndo) {
    eventRecorder->pushEventLayerVisible(AIndex, AVisible);
    pushUndo(ld, AVisible ? 1 : 0, 0, udcnValueLayerVisible);
  }
  layerMngr->SetLayerVisible(AIndex, AVisible);
  FLastUpdateRect = usedRect(AIndex);
  return true;
}

bool TPaper::GetVisibleBackup(std::unique_ptr<Byte[]>& AList) const {
  return layerMngr->makeVisBackup(AList, false);
}

// Sets every listed entry except the begin entries of sets. ABackup has to hold at least ACount
// bytes when it is not null; it is emptied only once the undo record is pushed, and otherwise
// stays with the caller.
bool TPaper::EventLayersVisible(bool AVisible, const bool* ATargetList, Integer ACount,
                                std::unique_ptr<Byte[]>& ABackup, bool AUndo) {
  // A list made for another stack is refused whole.
  if (ATargetList == nullptr || ACount != getLayerCount()) return false;
  sRect rect{};
  bool found = false;
  Integer changed = 0, last = -1;
  for (Integer i = 0; i < ACount; ++i) {
    if (!ATargetList[i] || getLayer(i)->LayerType() == ltSetBegin) continue;
    layerMngr->SetLayerVisible(i, AVisible);
    sRect r;
    if (calcLayerRect(i, &r)) joinRect(rect, found, r);
    // Counts the entries that were set, including those that already had the wanted visibility.
    ++changed;
    last = i;
  }
  if (changed == 0) return false;
  FLastUpdateRect = rect;
  if (AUndo) {
    if (changed == 1)
      eventRecorder->pushEventLayerVisible(last, AVisible);
    else
      eventRecorder->pushEventLayersVisible(AVisible, ATargetList, ACount);
    // The record keeps the visibility from before the drag.
    TUndoObject backup;
    // The record gets its own copy, so a refused push frees that copy and leaves ABackup intact.
    if (ABackup != nullptr) backup = TUndoObject::copyOf(ABackup.get(), std::size_t(ACount));
    if (pushUndo(TUndoObject(), udcnComplexVisible, ActiveLayer(), 0, 0, 0, rectToBox(rect), backup,
                 -1, -1))
      ABackup.reset();
    else
      backup.free();
  }
  return true;
}

bool TPaper::layerVisOnly(Integer AIndex, bool AUndo, bool AEx) {
  const CLayerData* act = getLayer(ActiveLayer());
  if (getLayer(AIndex) == nullptr) return false;
  const Integer visible = AEx ? layerMngr->getVisibleCountEx() : layerMngr->getVisibleCount();
  // With at most one layer showing and the active layer visible, the command is refused before
  // anything is recorded. If the one visible layer is not the active one, it goes ahead.
  if (visible <= 1 && act != nullptr && act->Visible()) return false;
  if (AUndo) {
    eventRecorder->pushEventGlobalVis(AIndex, 0, AEx ? 27 : 25);
    pushUndo(TUndoObject(), udcnComplexVisOnlyLayer, AIndex, 0, 0, 0, TUndoObject(), -1, -1);
  }
  const bool r = AEx ? layerMngr->visOnlyEx(AIndex) : layerMngr->visOnly(AIndex);
  FLastUpdateRect = sizeToRect(m_paperSize);
  return r;
}

bool TPaper::eventLayerVisOnly(Integer AIndex, bool AUndo) {
  return layerVisOnly(AIndex, AUndo, false);
}

bool TPaper::eventLayerVisOnlyEx(Integer AIndex, bool AUndo) {
  return layerVisOnly(AIndex, AUndo, true);
}

bool TPaper::eventLayerVisAll(Integer AIndex, bool AVisible, bool AUndo) {
  const Integer visible = layerMngr->getVisibleCount();
  const Integer count = getLayerCount();
  const Word version = isEventPlaying() ? eventPlayer->fileVersion() : 0xFFFF;
  // With 5 entries, a stream of version 0x24 gives a limit of 4, so show-all is refused once 4
  // show. From 0x25 on, and outside playback where the version is taken as 0xFFFF, it is refused
  // only when all 5 show.
  const Integer showLimit = version < kShowAllCountsEveryEntryVersion ? count - 1 : count;
  if (AVisible ? visible >= showLimit : visible <= 0) return false;
  if (AUndo) {
    eventRecorder->pushEventGlobalVis(AIndex, AVisible ? 1 : 0, 24);
    pushUndo(TUndoObject(), udcnComplexVisAllLayer, AIndex, AVisible ? 1 : 0, 0, 0, TUndoObject(),
             -1, -1);
  }
  const bool r = layerMngr->visAll(AVisible);
  FLastUpdateRect = sizeToRect(m_paperSize);
  return r;
}

void TPaper::eventLayerVisFlip(Integer AIndex, bool AUndo) {
  if (AUndo) {
    eventRecorder->pushEventGlobalVis(AIndex, 0, 26);
    pushUndo(TUndoObject(), udcnComplexVisFlipLayer, AIndex, 0, 0, 0, TUndoObject(), -1, -1);
  }
  layerMngr->visFlip();
  FLastUpdateRect = sizeToRect(m_paperSize);
}

bool TPaper::EventLayerTrans(Integer AIndex, Byte AAlpha, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || ld->Opacity() == AAlpha) return false;
  // A count above zero picks the group form of the undo record, which also stores the count, and
  // widens the repaint to the whole group's rectangle.
  const Integer members = layerMngr->countGroupMember(AIndex, true);
  if (AUndo) {
    eventRecorder->pushEventLayerTrans(AIndex, AAlpha);
    if (members > 0)
      pushUndo(ld, AAlpha, members, udcnValueLayerGroupTrans);
    else
      pushUndo(ld, AAlpha, 0, udcnValueLayerTrans);
  }
  ld->setOpacity(AAlpha);
  sRect r;
  if (members > 0)
    FLastUpdateRect = calcLayerGroupRect(AIndex, &r) ? r : sRect{};
  else
    FLastUpdateRect = usedRect(AIndex);
  return true;
}

void TPaper::SetLayerTrans(Integer AIndex, Byte AAlpha) {
  if (CLayerData* ld = getLayer(AIndex)) ld->setOpacity(AAlpha);
}

bool TPaper::eventLayerDither(Integer AIndex, bool AEnable, Byte ADither, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr) return false;
  if (AUndo) {
    // Read before the setters below run, so the event and the undo record both carry the generator
    // state from before the change.
    const Cardinal generator = ld->DitherState().val;
    eventRecorder->pushEventLayerDither(AIndex, AEnable, ADither, generator);
    // The new setting is packed into one value, the enable flag in bit 0 and the dither from bit 8
    // up: enabled with dither 3 gives 1 + 768 = 769.
    pushUndo(ld, (AEnable ? 1 : 0) | (Int64{ADither} << 8), generator, udcnValueLayerDither);
  }
  ld->setDitherEnable(AEnable);
  ld->setDither(ADither);
  FLastUpdateRect = usedRect(AIndex);
  return true;
}

bool TPaper::EventLayerMode(Integer AIndex, TLayerMode AMode, bool AUndo) {
  CLayerData* ld = getLayer(AIndex);
  if (ld == nullptr || AMode > LM_PASSTHROUGH) return false;
  // A set switched into or out of pass-through changes how what is clipped onto it composites.
  const bool passSwitch =
      ld->LayerType() == ltSetEnd && ((ld->mode() == LM_PASSTHROUGH) != (AMode == LM_PASSTHROUGH));
  if (AUndo) {
    eventRecorder->pushEventLayerMode(AIndex, AMode);
    pushUndo(ld, AMode, 0, udcnValueLayerMode);
  }
  layerMngr->SetLayerMode(AIndex, AMode);
  sRect rect;
  // With no rectangle of its own the layer leaves found false, so the first clipped entry below
  // starts the rectangle instead of being joined to an empty one.
  bool found = calcLayerRect(AIndex, &rect);
  if (!found) rect = sRect{};
  if (passSwitch) {
    // Walks up over the entries clipped onto the set and stops at the first unclipped one, or at a
    // set end, which closes the enclosing set. A nested set is judged by its end entry and stepped
    // over whole. With the set's end at 4, a clipped layer at 5, a clipped set from 6 to 9 and a
    // plain layer at 10, i runs 5, 6, 10 and the rectangles of 5 and 9 are joined.
    for (Integer i = AIndex + 1; i <= MaxLayerIndex();) {
      const CLayerData* e = getLayer(i);
      if (e->LayerType() == ltSetEnd) break;
      Integer at = i;
      if (e->LayerType() == ltSetBegin && e->LayerSetPair() != nullptr) {
        e = e->LayerSetPair();
        at = e->getIndex();
      }
      if (!e->isClipped()) break;
      sRect r;
      if (calcLayerRect(at, &r)) joinRect(rect, found, r);
      i = at + 1;
    }
  }
  FLastUpdateRect = rect;
  return true;
}

}  // namespace vg
