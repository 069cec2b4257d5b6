// Clipping groups and link groups of CLayerMngr. Neither relation changes the order of the
// list: a clipping group is a base entry and the run of clipped entries directly above it, found
// by scanning; a link group is every entry sharing one non-zero link number.
#include <algorithm>
#include <new>
#include <vector>

#include "layers/layerMngr.h"

namespace vg {

namespace {

bool isPassThrough(const CLayerData* ld) { return ld->mode() == LM_PASSTHROUGH; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Clipping groups

Integer CLayerMngr::countClipMember(Integer idx) const {
  if (!chkIndex(idx)) return 0;
  const CLayerData* base = getLayer(idx);
  if (base->isClipped() || isPassThrough(base)) return 0;
  Integer top = idx;  // the base's uppermost entry
  if (base->LayerType() == ltSetBegin) {
    const Integer e = pairIndex(idx);
    if (e > idx) top = e;
  }
  Integer count = 0;
  Integer i = top + 1;
  while (i < getLayerCount()) {
    const CLayerData* ld = getLayer(i);
    if (!ld->isClipped() || ld->LayerType() == ltSetEnd || isPassThrough(ld)) break;
    if (ld->LayerType() == ltSetBegin) {
      const Integer e = pairIndex(i);
      if (e > i) {
        count += e - i + 1;
        i = e + 1;
        continue;
      }
    }
    ++count;
    ++i;
  }
  return count;
}

Integer CLayerMngr::getClipParent(Integer idx) const {
  if (!chkIndex(idx)) return -1;
  Integer i = idx;
  while (i > 0) {
    const CLayerData* ld = getLayer(i);
    if (!ld->isClipped()) return i;
    switch (ld->LayerType()) {
      case ltSetBegin:
        return i;
      case ltSetEnd: {
        if (isPassThrough(ld)) return i;
        const Integer b = pairIndex(i);
        i = (b >= 0 && b < i) ? b - 1 : i - 1;
        break;
      }
      default:
        --i;
        break;
    }
  }
  return i;
}

bool CLayerMngr::isClippingGroup(Integer idx) const {
  const Integer base = getClipParent(idx);
  if (!chkIndex(base)) return false;
  const CLayerData* ld = getLayer(base);
  return !ld->isClipped() && ld->LayerType() != ltSetBegin && !isPassThrough(ld) &&
         isClippingOfUpperLayer(base);
}

bool CLayerMngr::releaseClipGroup(Integer idx) {
  const Integer base = getClipParent(idx);
  if (!chkIndex(base)) return false;
  // For a layer clipped onto a set's begin entry from inside the set, the count is that of the
  // layers clipped onto the set from above, and the clearing still starts just above the begin
  // entry. Documents and recordings rely on this, so it stays.
  const Integer n = countClipMember(base);
  for (Integer b = 1; b <= n; ++b) {
    const Integer i = base + b;
    if (i > getMaxIndex()) return false;
    CLayerData* ld = getLayer(i);
    ld->ChangeUnderLyrClip(false);  // a set entry clears its pair too
    if (ld->LayerType() == ltSetBegin) {
      const Integer e = pairIndex(i);
      if (e > i) b += e - i;  // on to the set's end entry
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Links

Integer CLayerMngr::getNewLinkIndex() const {
  // Equivalent to restarting the scan from the bottom whenever the candidate is in use: the
  // smallest number >= 1 outside the used set. Numbers above the entry count cannot matter.
  const auto n = static_cast<std::size_t>(getLayerCount());
  std::vector<bool> used(n + 2, false);
  for (const auto& ld : FItems) {
    const Integer v = ld->getLinkIndex();
    if (v >= 1 && static_cast<std::size_t>(v) <= n + 1) used[static_cast<std::size_t>(v)] = true;
  }
  Integer cand = 1;
  while (used[static_cast<std::size_t>(cand)]) ++cand;
  return cand;
}

bool CLayerMngr::setLinkIndex(Integer idx, Integer index) {
  if (!chkIndex(idx) || index < 0) return false;
  getLayer(idx)->setLinkIndex(index);
  return true;
}

Integer CLayerMngr::countLinkLayers(Integer idx) const {
  if (!chkIndex(idx)) return 0;
  const Integer v = getLayer(idx)->getLinkIndex();
  if (v == 0) return 0;
  Integer count = 0;
  for (Integer i = 0; i < getLayerCount(); ++i)
    if (i != idx && getLayer(i)->getLinkIndex() == v) ++count;
  return count;
}

bool CLayerMngr::isLinked(Integer idx1, Integer idx2) const {
  return chkIndex(idx1) && chkIndex(idx2) && idx1 != idx2 && isLinked(idx1) &&
         getLayer(idx1)->getLinkIndex() == getLayer(idx2)->getLinkIndex();
}

bool CLayerMngr::linkLayer(Integer primary, Integer secondary) {
  if (!chkIndex(primary) || !chkIndex(secondary)) return false;
  if (isLinked(primary)) {
    getLayer(secondary)->setLinkIndex(getLayer(primary)->getLinkIndex());
  } else {
    const Integer v = getNewLinkIndex();
    getLayer(primary)->setLinkIndex(v);
    getLayer(secondary)->setLinkIndex(v);
  }
  return true;
}

bool CLayerMngr::unlinkLayer(Integer primary, Integer secondary) {
  if (!isLinked(primary, secondary)) return false;
  getLayer(secondary)->unlink();
  if (!isLinked(primary)) getLayer(primary)->unlink();
  return true;
}

bool CLayerMngr::makeAllLinkBackup(std::unique_ptr<Integer[]>& APointer) const {
  APointer.reset();
  const Integer n = getLayerCount();
  if (n <= 0) return false;
  APointer.reset(new (std::nothrow) Integer[static_cast<std::size_t>(n)]);
  if (APointer == nullptr) return false;
  for (Integer i = 0; i < n; ++i)
    APointer[static_cast<std::size_t>(i)] = getLayer(i)->getLinkIndex();
  return true;
}

namespace {

// Renumbers the pasted layers' link groups with numbers from next on, skipping every number
// this list uses (usedHere), so that a paste can never join a link group of the list. A group
// of one pasted layer is dropped.
template <class List, class Get>
void renumberPasted(const List& list, Get get, const std::vector<Integer>& usedHere, Integer next) {
  auto nextFree = [&](Integer v) {
    while (std::binary_search(usedHere.begin(), usedHere.end(), v)) ++v;
    return v;
  };
  next = nextFree(next);
  const std::size_t n = list.size();
  std::vector<bool> done(n, false);
  for (std::size_t k = n; k-- > 0;) {
    CLayerData* ld = get(list[k]);
    if (ld == nullptr || done[k] || ld->getLinkIndex() == 0) continue;
    const Integer v = ld->getLinkIndex();
    bool grouped = false;
    for (std::size_t j = 0; j < n; ++j) {
      CLayerData* other = get(list[j]);
      if (j == k || other == nullptr || done[j] || other->getLinkIndex() != v) continue;
      other->setLinkIndex(next);
      done[j] = true;
      grouped = true;
    }
    if (grouped) {
      ld->setLinkIndex(next);
      done[k] = true;
      next = nextFree(next + 1);
    } else {
      ld->setLinkIndex(0);
    }
  }
}

// The numbers in use here, sorted, for the renumbering of pasted layers.
std::vector<Integer> usedLinkNumbers(const CLayerMngr& lm) {
  std::vector<Integer> used;
  for (const auto& ld : lm.Items())
    if (ld->getLinkIndex() != 0) used.push_back(ld->getLinkIndex());
  std::sort(used.begin(), used.end());
  return used;
}

}  // namespace

void CLayerMngr::renumberLinkIndex(const TLayerList* ALayerList) const {
  if (ALayerList == nullptr) return;
  renumberPasted(
      *ALayerList, [](const std::unique_ptr<CLayerData>& p) { return p.get(); },
      usedLinkNumbers(*this), getNewLinkIndex());
}

void CLayerMngr::renumberLinkIndex(const std::vector<CLayerData*>* ALayerList) const {
  if (ALayerList == nullptr) return;
  renumberPasted(
      *ALayerList, [](CLayerData* p) { return p; }, usedLinkNumbers(*this), getNewLinkIndex());
}

// ---------------------------------------------------------------------------------------
// Moving together

namespace {

// The enclosing sets of the child, innermost outward: is any of them linked to the parent?
bool enclosingSetLinked(const CLayerMngr& lm, Integer parent, Integer child) {
  for (Integer k = lm.getNestLevel(child); k > 0; --k) {
    child = lm.getParentSet(child);
    if (lm.isLinked(parent, child)) return true;
  }
  return false;
}

}  // namespace

bool CLayerMngr::canMoveTogether(Integer AParentIndex, Integer AChildIndex) const {
  if (!chkIndex(AParentIndex) || !chkIndex(AChildIndex)) return false;
  const CLayerData* parent = getLayer(AParentIndex);
  const CLayerData* child = getLayer(AChildIndex);
  if (parent->LayerType() == ltSetBegin || parent->Locked()) return false;
  if (child->LayerType() == ltSetBegin || child->Locked()) return false;
  // A set has no pixels of its own; only a mask linked to it moves.
  if (child->LayerType() == ltSetEnd && !(child->HasLayerMask() && child->LinkMask())) return false;
  if (AParentIndex == AChildIndex) return true;
  if (isLinked(AParentIndex, AChildIndex)) return true;
  if (parent->LayerType() == ltSetEnd) {
    const Integer b = pairIndex(AParentIndex);
    if (b >= 0 && b <= AChildIndex && AChildIndex <= AParentIndex) return true;
  }
  return enclosingSetLinked(*this, AParentIndex, AChildIndex);
}

bool CLayerMngr::canMoveMaskTogether(Integer AParentIndex, Integer AChildIndex) const {
  if (!chkIndex(AParentIndex) || !chkIndex(AChildIndex)) return false;
  const CLayerData* parent = getLayer(AParentIndex);
  const CLayerData* child = getLayer(AChildIndex);
  if (parent->LayerType() == ltSetBegin || parent->Locked()) return false;
  if (!child->HasLayerMask() || child->Locked()) return false;
  if (child->LayerType() == ltSetEnd && !child->LinkMask()) return false;
  if (isLinked(AParentIndex, AChildIndex) && child->LinkMask()) return true;
  if (parent->LayerType() == ltSetEnd) {
    const Integer b = pairIndex(AParentIndex);
    if (b >= 0 && b <= AChildIndex && AChildIndex <= AParentIndex) return true;
  }
  return enclosingSetLinked(*this, AParentIndex, AChildIndex);
}

}  // namespace vg
