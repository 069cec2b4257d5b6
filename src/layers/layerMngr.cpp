/*
 * Keeps an ordered, owning vector of layer entries, where a layer set is a begin and an end entry
 * linked by pointer with its members between them. insertAt, popAt and deleteAt change only the
 * vector, so stored numbers and the active index can be stale until the caller runs chkCurIndex
 * and renumberIndex. pairIndex tolerates stale numbers, which lets chkCurIndex run before the
 * renumbering. The walks for visibility, list-view rows and extents use pairIndex to step over a
 * whole set at once, and always move on by at least one entry when a partner is missing.
 */
#include "layers/layerMngr.h"

#include <algorithm>
#include <new>

#include "platform/warning.h"

namespace vg {

namespace {

Integer rowWeight(const CLayerData* ld) {
  const eLayerType t = ld->LayerType();
  // The comparison guards the table read: a type at or above ltMax counts as no row instead of
  // indexing with it.
  return t < ltMax ? layerTypeListRowTable[t] : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction and shape

CLayerMngr::CLayerMngr(Integer limit, Integer AMaxPreviewSize) {
  // The limit here only reserves memory, capped at kLayerListLimit: 20000 reserves 10000, and zero
  // or less reserves nothing. What canAddLayer compares against is limitNum, which this does not
  // change.
  if (limit > 0) FItems.reserve(static_cast<std::size_t>(std::min(limit, kLayerListLimit)));
  FMaxPreviewSize = {AMaxPreviewSize, AMaxPreviewSize};
  initDynArray(groupAry);
}

CLayerMngr::~CLayerMngr() {
  // Runs explicitly so the entries go top down, an order the vector's own destructor does not
  // promise.
  deleteAll();
  freeDynArray(groupAry);
}

Integer CLayerMngr::getTextLayerCount() const {
  Integer n = 0;
  for (const auto& ld : FItems)
    if (ld->LayerType() == ltText) ++n;
  return n;
}

Integer CLayerMngr::pairIndex(Integer idx) const {
  if (!chkIndex(idx)) return -1;
  const CLayerData* pair = getLayer(idx)->LayerSetPair();
  if (pair == nullptr) return -1;
  // The pair's own index is right whenever the list is numbered; otherwise search.
  const Integer hint = pair->getIndex();
  // The stored index is only a hint. It must be in range and lead back to the same pointer, so a
  // stale number costs a linear search but cannot give a wrong position.
  if (chkIndex(hint) && getLayer(hint) == pair) return hint;
  for (Integer i = 0; i < getLayerCount(); ++i)
    if (getLayer(i) == pair) return i;
  return -1;
}

// ---------------------------------------------------------------------------------------
// Active entry

Integer CLayerMngr::setCurIndex(Integer idx) {
  // A begin entry is accepted here as it is; only chkCurIndex moves the active index on to the end
  // entry.
  if (chkIndex(idx)) FActiveIndex = idx;
  return FActiveIndex;
}

void CLayerMngr::chkCurIndex() {
  const Integer n = getLayerCount();
  // Also handles the emptied list: with n = 0 an active index of 0 becomes -1, and the next test
  // then returns before getLayer is called.
  if (FActiveIndex >= n) FActiveIndex = n - 1;
  if (FActiveIndex < 0 || getLayer(FActiveIndex)->LayerType() != ltSetBegin) return;
  const Integer p = pairIndex(FActiveIndex);
  if (p >= 0) FActiveIndex = std::min(p, n - 1);
}

// ---------------------------------------------------------------------------------------
// Insertion and removal

Integer CLayerMngr::insertAt(Integer idx, std::unique_ptr<CLayerData> ld) {
  // An index equal to the count, beyond it or negative appends: with 3 entries, both 3 and 7 give
  // position 3.
  if (chkIndex(idx)) {
    FItems.insert(FItems.begin() + idx, std::move(ld));
    return idx;
  }
  FItems.push_back(std::move(ld));
  return getMaxIndex();
}

bool CLayerMngr::isClippingOfUpperLayer(Integer idx) const {
  // -1 is allowed and asks about entry 0. The upper bound is getMaxIndex() itself because idx + 1
  // is read: with 4 entries the highest idx that can answer true is 2.
  if (idx < -1 || idx >= getMaxIndex()) return false;
  const CLayerData* ld = getLayer(idx + 1);
  return ld->isClipped() && ld->LayerType() != ltSetEnd && ld->mode() != LM_PASSTHROUGH;
}

// Shared body of the two insertLayer overloads that build their own entry. The layer is created
// before it enters the list, so a failed createLayer leaves the list untouched, while a later
// exception takes the placed entry out again.
Integer CLayerMngr::insertNewLayer(Integer idx, Integer w, Integer h, TLayerMode lm,
                                   eLayerType type, bool undo, Byte AOpacity, bool vis,
                                   bool fromNeighbours) {
  // Refused here because insertAt would quietly append for a negative index.
  if (idx < 0) {
    showWarning(kBadLayerIndexText);
    return -1;
  }
  // Stays -1 until insertAt has returned. If the insertion itself throws, the layer may already be
  // freed, and the chkIndex(pos) test in the handler then fails before placed is compared with an
  // entry.
  Integer pos = -1;
  CLayerData* placed = nullptr;
  try {
    auto ld = std::make_unique<CLayerData>(idx, undo);
    if (!ld->createLayer(w, h, FMaxPreviewSize.x, lm, type)) {
      showWarning(kLayerInitFailedText);
      return -1;
    }
    // The raw pointer is taken before the move, since ld is empty afterwards.
    placed = ld.get();
    pos = insertAt(idx, std::move(ld));
    placed->setOpacity(AOpacity);
    placed->setVisible(vis);
    placed->setViewSize(wholeSize);
    if (fromNeighbours) {
      // Both look at idx, not at pos: a layer appended past the end keeps its default record.
      SetLayerMode(idx, lm);
      placed->__setClipped(isClippingOfUpperLayer(idx));
    }
    // Only a list without an active entry gets one here. Otherwise the index keeps its value and
    // may name another entry: with 2 active, an insert at 1 pushes the old entry 1 to position 2,
    // which is now the active one.
    if (FActiveIndex == -1) FActiveIndex = 0;
    renumberIndex();
    return pos;
  } catch (...) {
    showWarning(kLayerAddFailedText);
    // A layer already placed must not stay behind as a freed entry.
    if (placed != nullptr && chkIndex(pos) && getLayer(pos) == placed) {
      FItems.erase(FItems.begin() + pos);
      // The active index may already have been set to 0 for this layer; if the list is empty
      // again, this returns it to -1.
      chkCurIndex();
      renumberIndex();
    }
    return -1;
  }
}

Integer CLayerMngr::insertLayer(Integer idx, Integer w, Integer h, TLayerMode lm, bool undo,
                                Byte AOpacity, bool vis) {
  return insertNewLayer(idx, w, h, lm, ltRaster, undo, AOpacity, vis, true);
}

Integer CLayerMngr::insertLayer(Integer AIndex, Integer AWidth, Integer AHeight, TLayerMode AMode,
                                eLayerType AType, bool AOldUndo, Byte ATrans, bool AVisible) {
  return insertNewLayer(AIndex, AWidth, AHeight, AMode, AType, AOldUndo, ATrans, AVisible, false);
}

// ld must not be null, as the renumbering calls into each entry. Unlike insertNewLayer, this does
// not activate the first entry of an empty list: an active index of -1 stays -1.
Integer CLayerMngr::insertLayer(Integer idx, std::unique_ptr<CLayerData> ld) {
  if (idx < 0) {
    showWarning(kBadLayerIndexText);
    return -1;
  }
  const Integer pos = insertAt(idx, std::move(ld));
  // The insert can shift a begin entry onto the active position, so the check is needed even
  // though the list only grew.
  chkCurIndex();
  renumberIndex();
  return pos;
}

std::unique_ptr<CLayerData> CLayerMngr::popAt(Integer idx) {
  if (!chkIndex(idx)) return nullptr;
  // Ownership moves out first, so the erase destroys an empty pointer and not the entry. The link
  // between the entry and a set partner is not touched.
  std::unique_ptr<CLayerData> ld = std::move(FItems[static_cast<std::size_t>(idx)]);
  FItems.erase(FItems.begin() + idx);
  return ld;
}

std::unique_ptr<CLayerData> CLayerMngr::removeAt(Integer idx) {
  if (!chkIndex(idx)) return nullptr;
  std::unique_ptr<CLayerData> ld = popAt(idx);
  chkCurIndex();
  renumberIndex();
  return ld;
}

void CLayerMngr::deleteAt(Integer idx) {
  if (!chkIndex(idx)) return;
  // The entry has left the list before it is destroyed, so the list holds no freed entry while the
  // destructor runs.
  std::unique_ptr<CLayerData> ld = popAt(idx);
  ld.reset();
}

bool CLayerMngr::deleteLayer(Integer idx) {
  if (!chkIndex(idx)) return false;
  deleteAt(idx);
  chkCurIndex();
  renumberIndex();
  return true;
}

Integer CLayerMngr::deleteAll() {
  const Integer n = getLayerCount();
  // Top down, so each freed set entry's partner is still alive when it unhooks itself.
  while (!FItems.empty()) FItems.pop_back();
  // With the list empty, this sets the active index to -1.
  chkCurIndex();
  return n;
}

std::unique_ptr<CLayerData> CLayerMngr::__replaceLayerData(Integer idx,
                                                           std::unique_ptr<CLayerData> ld) {
  std::unique_ptr<CLayerData> old = std::move(FItems[static_cast<std::size_t>(idx)]);
  // Kept because ld is empty once it has moved into the list, and the partner must be linked to
  // the new entry.
  CLayerData* nld = ld.get();
  FItems[static_cast<std::size_t>(idx)] = std::move(ld);
  if (nld != nullptr && nld->isSetEntry() && old != nullptr) {
    CLayerData* partner = old->LayerSetPair();
    if (partner != nullptr) {
      partner->setLayerSetPair(nld);
      nld->setLayerSetPair(partner);
      // The entry handed back is out of the set: a link kept to the partner would let its later
      // destruction hide the live set, or reach the partner after it has been freed.
      old->setLayerSetPair(nullptr);
    }
  }
  renumberIndex();
  return old;
}

// ---------------------------------------------------------------------------------------
// Reordering and copying

Integer CLayerMngr::moveLayer(Integer dst, Integer src) {
  if (dst == src || !chkIndex(src)) return -1;
  // Clamped against the length before the removal. With 5 entries, src 1 and dst 9 give target 4;
  // after popAt only 0..3 are valid, so insertAt appends and the entry still lands at 4. For the
  // same reason an upward move needs no correction for the gap left by src.
  const Integer target = clampInt(dst, 0, getMaxIndex());
  std::unique_ptr<CLayerData> ld = popAt(src);
  insertAt(target, std::move(ld));
  renumberIndex();
  return target;
}

// Exchanges the owning pointers, not the layer contents, so ids, captions and set links travel
// with the entries. The active indexes of both lists stay as they are.
bool CLayerMngr::swapLayer(Integer idx0, CLayerMngr* mngr, Integer idx1, bool renum) {
  if (mngr == nullptr || !chkIndex(idx0) || !mngr->chkIndex(idx1)) return false;
  std::swap(FItems[static_cast<std::size_t>(idx0)], mngr->FItems[static_cast<std::size_t>(idx1)]);
  renumberIndex();
  if (renum) mngr->renumberIndex();
  return true;
}

bool CLayerMngr::copyLayer(Integer dst, Integer src) {
  if (!chkIndex(dst) || !chkIndex(src)) return false;
  if (dst == src) return true;  // already a copy of itself
  // An exception during the copy is turned into false, so callers have one failure result to
  // handle.
  try {
    return getLayer(dst)->copy(getLayer(src));
  } catch (...) {
    return false;
  }
}

void CLayerMngr::renumberIndex() {
  for (Integer i = 0; i < getLayerCount(); ++i) getLayer(i)->__setIndex(i);
}

// ---------------------------------------------------------------------------------------
// Ids

Integer CLayerMngr::index2id(Integer idx) const {
  return chkIndex(idx) ? getLayer(idx)->getUniqueID() : -1;
}

Integer CLayerMngr::findLayer(Integer id) const {
  for (Integer i = 0; i < getLayerCount(); ++i)
    if (getLayer(i)->getUniqueID() == id) return i;
  return -1;
}

bool CLayerMngr::findLayer(Integer id, Integer& idx, CLayerData*& ld) const {
  // Both outputs are written in either case: a missing id leaves idx at -1 and ld null.
  idx = findLayer(id);
  ld = idx >= 0 ? getLayer(idx) : nullptr;
  return idx >= 0;
}

// ---------------------------------------------------------------------------------------
// Captions

std::string CLayerMngr::makeDefaultCaption(Integer d) const {
  // The sum goes through Cardinal so that an overflow wraps instead of being undefined as in
  // signed arithmetic; a negative d works too.
  const auto n = static_cast<Integer>(static_cast<Cardinal>(totalNum) + static_cast<Cardinal>(d));
  return std::string(kLayerCaptionText) + std::to_string(n);
}

bool CLayerMngr::setDefaultCaption(Integer idx, Integer d) {
  if (!chkIndex(idx)) return false;
  // The counter is advanced first and the caption then built with offset 0, so d is not counted
  // twice: totalNum 4 with d = 2 becomes 6, and the caption ends in 6.
  totalNum = static_cast<Integer>(static_cast<Cardinal>(totalNum) + static_cast<Cardinal>(d));
  getLayer(idx)->setCaption(makeDefaultCaption(0));
  return true;
}

bool CLayerMngr::copyCaption(Integer dst, Integer src) {
  if (!chkIndex(dst) || !chkIndex(src)) return false;
  getLayer(dst)->setCaption(getLayer(src)->Caption());
  return true;
}

// ---------------------------------------------------------------------------------------
// Visibility

void CLayerMngr::SetLayerVisible(Integer AIndex, bool AVisible) {
  if (!chkIndex(AIndex)) return;
  CLayerData* ld = getLayer(AIndex);
  ld->setVisible(AVisible);
  // Both entries of a set take the same flag, whichever of them was named.
  if (ld->isSetEntry() && ld->LayerSetPair() != nullptr) ld->LayerSetPair()->setVisible(AVisible);
}

bool CLayerMngr::visAll(bool vis) {
  for (auto& ld : FItems) ld->setVisible(vis);
  return getLayerCount() > 0;
}

bool CLayerMngr::visFlip() {
  Integer i = 0;
  while (i < getLayerCount()) {
    CLayerData* ld = getLayer(i);
    if (ld->LayerType() == ltSetBegin) {
      // The set is handled as a unit and the walk resumes above its end entry: for a set at 2..5
      // the next index is 6. Without the jump its members would be flipped a second time.
      visFlipLayerSet(i);
      const Integer e = pairIndex(i);
      i = e > i ? e + 1 : i + 1;
    } else {
      ld->setVisible(!ld->Visible());
      ++i;
    }
  }
  return getLayerCount() > 0;
}

// A hidden set is just shown, with its members left alone. A visible set stays visible and its
// members are flipped instead: in a set at 2..5 with 3 hidden and 4 visible, 3 is shown and 4
// hidden. Nested sets follow the same rule by recursion.
void CLayerMngr::visFlipLayerSet(Integer idx) {
  if (!chkIndex(idx)) return;
  CLayerData* ld = getLayer(idx);
  if (!ld->isSetEntry()) return;
  if (!ld->Visible()) {
    ld->setVisible(true);
    return;
  }
  const Integer e = pairIndex(idx);
  // Stops for a missing partner (-1) and for a visible end entry, whose partner lies below it.
  if (e <= idx) return;
  Integer i = idx + 1;
  while (i < e) {
    CLayerData* m = getLayer(i);
    if (m->LayerType() == ltSetBegin) {
      visFlipLayerSet(i);
      const Integer ne = pairIndex(i);
      i = ne > i ? ne + 1 : i + 1;
    } else {
      m->setVisible(!m->Visible());
      ++i;
    }
  }
}

// Shows idx and the begin entries of the sets around it, and hides the rest. For a set at 1..4 and
// idx 2, entry 1 is shown and entered, 2 shown and 3 hidden. Entry 4 is hidden for visOnly, but
// keeps its flag for visOnlyEx, which passes keepEnds.
void CLayerMngr::visOnlyWalk(Integer idx, bool keepEnds) {
  Integer i = 0;
  while (i < getLayerCount()) {
    CLayerData* ld = getLayer(i);
    if (ld->LayerType() != ltSetBegin) {
      if (!(keepEnds && ld->LayerType() == ltSetEnd)) ld->setVisible(i == idx);
      ++i;
      continue;
    }
    const Integer e = pairIndex(i);
    if (e <= i) {  // a begin entry without its end: nothing to skip
      ld->setVisible(i == idx);
      ++i;
    } else if (idx == i || idx == e) {
      // When the set itself is chosen, its members are skipped and keep their own flags.
      ld->setVisible(true);
      i = e + 1;
    } else if (i < idx && idx < e) {
      ld->setVisible(true);
      ++i;
    } else {
      // Hiding the begin entry stands for the whole set; the members' flags survive for when it is
      // shown again.
      ld->setVisible(false);
      i = e + 1;
    }
  }
}

bool CLayerMngr::visOnly(Integer idx) {
  if (!chkIndex(idx)) return false;
  visOnlyWalk(idx, false);
  return true;
}

bool CLayerMngr::visOnlyEx(Integer AIndex) {
  if (!chkIndex(AIndex)) return false;
  visOnlyWalk(AIndex, true);
  return true;
}

bool CLayerMngr::clampRange(Integer idx, Integer& cnt) const {
  if (!chkIndex(idx) || cnt <= 0) return false;
  // Comparing with the remaining length avoids adding idx and a large cnt, which could overflow.
  // With 10 entries, idx 7 and cnt 5 leave 3.
  cnt = std::min(cnt, getLayerCount() - idx);
  return true;
}

Integer CLayerMngr::changeVis(Integer idx, Integer cnt, bool vis) {
  if (!clampRange(idx, cnt)) return 0;
  for (Integer i = idx; i < idx + cnt; ++i) getLayer(i)->setVisible(vis);
  return cnt;
}

bool CLayerMngr::makeVisBackup(std::unique_ptr<Byte[]>& buffer, bool /*bk*/) const {
  buffer.reset();
  const Integer n = getLayerCount();
  if (n <= 0) return false;
  // The nothrow form yields null when memory runs out, which becomes a false result instead of an
  // exception.
  buffer.reset(new (std::nothrow) Byte[static_cast<std::size_t>(n)]);
  if (buffer == nullptr) return false;
  for (Integer i = 0; i < n; ++i)
    buffer[static_cast<std::size_t>(i)] = getLayer(i)->Visible() ? 1 : 0;
  return true;
}

Integer CLayerMngr::getVisibleCount() const {
  Integer n = 0;
  for (const auto& ld : FItems)
    if (ld->Visible()) ++n;
  return n;
}

// Counts raster and text layers that are visible themselves and lie in no hidden set. If a set at
// 1..4 among six entries is hidden and 0 and 5 are visible raster layers, the answer is 2,
// whatever flags the members have.
Integer CLayerMngr::getVisibleCountEx() const {
  Integer n = 0;
  Integer i = 0;
  while (i < getLayerCount()) {
    const CLayerData* ld = getLayer(i);
    if (ld->LayerType() == ltSetBegin && !ld->Visible()) {
      const Integer e = pairIndex(i);
      i = e > i ? e + 1 : i + 1;
      continue;
    }
    if ((ld->LayerType() == ltRaster || ld->LayerType() == ltText) && ld->Visible()) ++n;
    ++i;
  }
  return n;
}

// ---------------------------------------------------------------------------------------
// List-view rows

Integer CLayerMngr::getListviewableLayerCount() const {
  Integer rows = 0;
  // Walks from the top because the end entry carries the set's row: it is counted first, and a
  // collapsed set is then left by jumping below its begin entry. The expanded flag is read from
  // the end entry here but from the begin entry in the two row conversions, so both entries must
  // hold the same flag.
  Integer i = getMaxIndex();
  while (i >= 0) {
    const CLayerData* ld = getLayer(i);
    rows += rowWeight(ld);
    if (ld->LayerType() == ltSetEnd && !ld->IsExpand()) {
      const Integer b = pairIndex(i);
      i = (b >= 0 && b < i) ? b - 1 : i - 1;
    } else {
      --i;
    }
  }
  return rows;
}

// Walks upward counting rows. With a collapsed set at 1..4 between raster layers 0 and 5, each
// shown entry weighing one row, rows 0, 1 and 2 give entries 0, 4 and 5. A negative row gives 0,
// and a row past the last gives the entry count, which is not a valid index.
Integer CLayerMngr::ListviewIndex2LayerIndex(Integer AIndex) const {
  if (AIndex < 0) return 0;
  Integer row = 0;
  Integer i = 0;
  while (i < getLayerCount()) {
    const CLayerData* ld = getLayer(i);
    if (ld->LayerType() == ltSetBegin) {
      const Integer e = pairIndex(i);
      // A collapsed set jumps to its end entry, not past it, because that entry still has a row to
      // count.
      i = (!ld->IsExpand() && e > i) ? e : i + 1;
      continue;
    }
    if (row == AIndex) return i;
    row += rowWeight(ld);
    ++i;
  }
  return getLayerCount();
}

// Inverse walk of ListviewIndex2LayerIndex. A begin entry, or a member of a collapsed set, is
// never matched, so the walk runs out and answers the total number of rows.
Integer CLayerMngr::LayerIndex2ListviewIndex(Integer AIndex) const {
  if (!chkIndex(AIndex)) return -1;
  Integer row = 0;
  Integer i = 0;
  while (i < getLayerCount()) {
    const CLayerData* ld = getLayer(i);
    if (ld->LayerType() == ltSetBegin) {
      const Integer e = pairIndex(i);
      i = (!ld->IsExpand() && e > i) ? e : i + 1;
      continue;
    }
    if (i == AIndex) return row;
    row += rowWeight(ld);
    ++i;
  }
  return row;
}

// ---------------------------------------------------------------------------------------
// Previews, mipmaps, memory

bool CLayerMngr::resizeLayerPreview(Integer idx) {
  return resizeLayerPreview(idx, FMaxPreviewSize.x, FMaxPreviewSize.y);
}

bool CLayerMngr::resizeLayerPreview(Integer idx, Integer w, Integer h) {
  if (!chkIndex(idx)) return false;
  return getLayer(idx)->resizePreview(w, h);
}

void CLayerMngr::setPreviewSize(sSize size) {
  // An unchanged size returns early and spares resizing and redrawing the previews.
  if (size.x == FMaxPreviewSize.x && size.y == FMaxPreviewSize.y) return;
  FMaxPreviewSize = size;
  for (auto& ld : FItems) {
    ld->resizePreview(size.x, size.y);
    ld->updatePreview();
  }
}

Integer CLayerMngr::updatePreviewAll() {
  for (auto& ld : FItems) ld->updatePreview();
  return getLayerCount();
}

void CLayerMngr::makeAllLayersMipmap() {
  for (auto& ld : FItems) ld->updateMipmapCaches(true);
}

// A raster layer answers for itself, and a set, asked through its end entry, is true as soon as
// something inside it is. Begin entries and the remaining types answer false.
bool CLayerMngr::hasExtendSize(Integer AIndex) const {
  if (!chkIndex(AIndex)) return false;
  const CLayerData* ld = getLayer(AIndex);
  switch (ld->LayerType()) {
    case ltRaster:
      return ld->hasExtendSize();
    case ltSetEnd: {
      const Integer b = pairIndex(AIndex);
      if (b < 0 || b >= AIndex) return false;
      Integer i = AIndex - 1;
      while (i > b) {
        if (hasExtendSize(i)) return true;
        if (getLayer(i)->LayerType() == ltSetEnd) {
          // The recursive call has already covered the nested set, so the walk continues below it:
          // in a set at 2..8 with another at 4..6, the indexes tried are 7, 6 and 3.
          const Integer nb = pairIndex(i);
          i = (nb >= 0 && nb < i) ? nb - 1 : i - 1;
        } else {
          --i;
        }
      }
      return false;
    }
    default:
      return false;
  }
}

Cardinal CLayerMngr::calcMemSize() const {
  Cardinal sum = 0;
  for (const auto& ld : FItems) sum += ld->calcMemSize();
  return sum;
}

}  // namespace vg
