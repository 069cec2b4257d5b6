// Linked layers as commands of the document: the link queries, the link switch between two
// layers, and moving a layer with everything linked to it (also with a saved selection). A
// moved layer that still covers the paper only changes its view position; one that would
// uncover it is replaced by a grown copy, the old one kept for undo in the slot of its index.
#include <algorithm>

#include "document/paper.h"
#include "document/paperWaitCursor.h"

namespace vg {

namespace {

constexpr Byte kLinkCode = 64;
constexpr Byte kUnlinkCode = 65;

}  // namespace

bool TPaper::isLinked(Integer idx) const { return layerMngr->isLinked(idx); }

bool TPaper::isLinked(Integer idx1, Integer idx2) const { return layerMngr->isLinked(idx1, idx2); }

bool TPaper::LinkedWithSelectedLayers(Integer AIndex) const {
  return std::any_of(FSelectedLayerIndexList.begin(), FSelectedLayerIndexList.end(),
                     [&](Integer i) { return layerMngr->isLinked(AIndex, i); });
}

void TPaper::GetLinkIndexBackup(std::unique_ptr<Integer[]>& AList) const {
  layerMngr->makeAllLinkBackup(AList);
}

void TPaper::optimizeLinkIndex() {
  for (Integer i = 0; i < getLayerCount(); ++i)
    if (getLayer(i)->getLinkIndex() != 0 && !layerMngr->isLinked(i)) layerMngr->setLinkIndex(i, 0);
}

bool TPaper::eventLayerLink(Integer primary, Integer secondary, bool undo) {
  // A layer is never linked with itself: refused before anything is written.
  if (!isIndexValid(primary) || !isIndexValid(secondary) || primary == secondary) return false;
  const bool linked = layerMngr->isLinked(primary, secondary);
  if (undo) {
    pushUndo(TUndoObject(), udcnComplexLinkLayer, primary, getLayer(primary)->getLinkIndex(),
             secondary, getLayer(secondary)->getLinkIndex(), TUndoObject(), -1, -1);
    eventRecorder->pushEventLayerLink(linked ? kUnlinkCode : kLinkCode, primary, secondary);
  }
  return linked ? layerMngr->unlinkLayer(primary, secondary)
                : layerMngr->linkLayer(primary, secondary);
}

std::unique_ptr<CLayerMngr::TLayerList> TPaper::createLayerLinkMoveObj(Integer idx,
                                                                       const TPoint& ofs) {
  auto list = std::make_unique<CLayerMngr::TLayerList>(std::size_t(getLayerCount()));
  for (Integer i = 0; i < getLayerCount(); ++i) {
    if (i != idx && !layerMngr->isLinked(idx, i)) continue;
    CLayerData* ld = getLayer(i);
    const Integer state = calcLayerMoveState(ld, ofs.x, ofs.y);
    if (state <= 0) continue;
    std::unique_ptr<CLayerData> grown = makeMovedLayer(ld, state, ofs.x, ofs.y);
    if (grown == nullptr) return nullptr;
    grown->updateMipmapCaches(false);
    grown->updatePreview();
    (*list)[std::size_t(i)] = std::move(grown);
  }
  return list;
}

bool TPaper::movelayerLinkObjList(Integer idx, const TPoint& ofs, CLayerMngr::TLayerList& list) {
  // Who moves is decided before any layer is replaced.
  std::vector<Byte> moves(list.size(), 0);
  for (std::size_t k = 0; k < list.size(); ++k)
    moves[k] = Integer(k) == idx || layerMngr->isLinked(idx, Integer(k)) ? 1 : 0;
  for (std::size_t k = 0; k < list.size() && Integer(k) < getLayerCount(); ++k) {
    if (list[k] != nullptr) {
      list[k] = layerMngr->__replaceLayerData(Integer(k), std::move(list[k]));
    } else if (moves[k] != 0) {
      getLayer(Integer(k))->moveParallel(&ofs);
    }
  }
  return true;
}

bool TPaper::eventLayerLinkMove(TFlowImage* flow, Integer idx, const TPoint& ofs, bool undo) {
  return eventLayerLinkSelectMove(flow, idx, -2, ofs, undo);
}

bool TPaper::eventLayerLinkSelectMove(TFlowImage* flow, Integer idx, Integer midx,
                                      const TPoint& ofs, bool undo) {
  if (!isIndexValid(idx)) return false;
  // Without a selection image (midx -2: none asked for) this is the plain link move.
  const Integer selIndex = midx == -1 ? FMaskMngr->getCurIndex() : midx;
  const CMaskData* md = midx >= -1 ? FMaskMngr->getMask(selIndex) : nullptr;
  const bool withSelect = md != nullptr && md->hasMask();
  sRect rect{};
  bool found = false;
  widenByMoveRect(idx, rect, found);
  FLastUpdateRect = rect;
  TPaperWaitCursor wait;
  bool ok = false;
  try {
    std::unique_ptr<CLayerMngr::TLayerList> list = createLayerLinkMoveObj(idx, ofs);
    if (list != nullptr) {
      if (undo) {
        if (withSelect)
          eventRecorder->pushEventLayerLinkSelectMove(idx, midx, ofs);
        else
          eventRecorder->pushEventLayerLinkMove(idx, ofs);
      }
      ok = movelayerLinkObjList(idx, ofs, *list);
      if (withSelect) ok = moveSelect(selIndex, ofs, true) && ok;
      if (undo) {
        // The record copies the offset when it is pushed.
        const Integer offset[2] = {ofs.x, ofs.y};
        const Int64 at = static_cast<Int64>(reinterpret_cast<std::intptr_t>(offset));
        if (pushUndo(TUndoObject::of(list.get(), &layerListBytes),
                     withSelect ? udcnComplexMoveLayerLinkSelPos : udcnComplexMoveLayerLinkPos, idx,
                     at, withSelect ? midx : 0, 0, TUndoObject(), -1, -1))
          list.release();
      }
      if (flow != nullptr) {
        flow->changeSize(false);
        SetFlow(flow, idx, true);
        RefreshFlow(flow, idx, false, false);
      }
    }
  } catch (...) {
    ok = false;
  }
  widenByMoveRect(idx, rect, found);
  FLastUpdateRect = rect;
  return ok;
}

}  // namespace vg
