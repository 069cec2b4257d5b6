/*
 * Works out layer groups from one level byte per entry, and changes them by editing those bytes
 * and copying them back to the layers. The array functions do the scanning, and the CLayerMngr
 * methods run them over groupAry. A true mk refills groupAry from the layers first, while a false
 * mk takes it as it stands, so a chain of calls rebuilds once and then passes false. Moving a
 * group instead pops and reinserts its layers and shifts their levels to suit the new place.
 */
#include "layers/groupLevels.h"

#include <algorithm>

#include "core/dynArray.h"
#include "layers/layerMngr.h"
#include "platform/warning.h"

namespace vg {

Integer countGroupMemberAry(const Byte* ary, Integer n, Integer idx) {
  if (ary == nullptr || idx < 0 || idx >= n) return -1;
  Integer m = 0;
  // The run ends at the first equal or lower level: with levels 0,1,2,1,0 index 0 has 3 members,
  // index 1 has 1 and index 4 has none.
  for (Integer i = idx + 1; i < n && ary[i] > ary[idx]; ++i) ++m;
  return m;
}

Integer findGroupParentAry(const Byte* ary, Integer n, Integer idx, Integer* lvlmax) {
  if (ary == nullptr || idx < 0 || idx >= n) return -1;
  for (Integer j = idx - 1; j >= 0; --j) {
    if (ary[j] >= ary[idx]) continue;
    // The range takes in idx itself, so it is not empty. With levels 0,2,1 and idx 2 the parent is
    // 0 and lvlmax becomes 2.
    if (lvlmax != nullptr) *lvlmax = *std::max_element(ary + j + 1, ary + idx + 1);
    return j;
  }
  return -1;
}

namespace {

const Byte* levels(const SDynArray& a) { return static_cast<const Byte*>(a.ptr); }
Byte* levels(SDynArray& a) { return static_cast<Byte*>(a.ptr); }

}  // namespace

// ---------------------------------------------------------------------------------------
// The level array

bool CLayerMngr::makeGroupAry() {
  const Integer n = getLayerCount();
  if (n <= 0 || !allocDynArray(groupAry, 1, n)) return false;
  Byte* a = levels(groupAry);
  for (Integer i = 0; i < n; ++i) a[i] = static_cast<Byte>(getLayer(i)->getGroupLevel() & 0xFF);
  return true;
}

bool CLayerMngr::initGroupAry(bool mk) {
  if (mk) return makeGroupAry();
  // Presence is checked here, not age: after layers were added, removed or regrouped the caller
  // has to pass mk true.
  return isDynArrayValid(groupAry) && groupAry.num > 0;
}

Integer CLayerMngr::getMaxGroupLevel() {
  if (!makeGroupAry()) return -1;
  const Byte* a = levels(groupAry);
  return *std::max_element(a, a + groupAry.num);
}

// ---------------------------------------------------------------------------------------
// Queries

Integer CLayerMngr::countGroupMember(Integer idx, bool mk) {
  if (!initGroupAry(mk)) return -1;
  return countGroupMemberAry(levels(groupAry), groupAry.num, idx);
}

Integer CLayerMngr::findGroupParent(Integer idx, Integer* lvlmax, bool mk) {
  if (!initGroupAry(mk)) return -1;
  return findGroupParentAry(levels(groupAry), groupAry.num, idx, lvlmax);
}

Integer CLayerMngr::findGroupVisibleParent(Integer idx, bool mk) {
  Integer p = idx;
  bool rebuild = mk;
  for (;;) {
    // A parent has a smaller index than its child, so the climb ends. The array is rebuilt on the
    // first step at most.
    p = findGroupParent(p, nullptr, rebuild);
    rebuild = false;
    if (p < 0) return -1;
    if (chkIndex(p) && getLayer(p)->Visible()) return p;
  }
}

// True when the climb reaches a level 0 parent and the parents met on the way are visible. The
// visibility of idx itself is not looked at, and an entry without a parent gives false.
bool CLayerMngr::isTopParentVis(Integer idx, bool mk) {
  Integer p = idx;
  bool rebuild = mk;
  while (p > 0) {
    const Integer q = findGroupParent(p, nullptr, rebuild);
    rebuild = false;
    if (q < 0 || !chkIndex(q)) return false;
    const CLayerData* ld = getLayer(q);
    if (!ld->Visible()) return false;
    if (ld->getGroupLevel() == 0) return true;
    p = q;
  }
  return false;
}

bool CLayerMngr::canGroupInAry(Integer idx) const {
  if (!chkIndex(idx) || idx <= 0 || !isDynArrayValid(groupAry) || idx >= groupAry.num) return false;
  const Byte* a = levels(groupAry);
  // The limit is tested over the whole array, so one deep entry anywhere blocks grouping in
  // everywhere.
  if (*std::max_element(a, a + groupAry.num) >= kGroupInLevelLimit) return false;
  // An entry directly above its own parent is refused, since raising it would skip a level: with
  // levels 0,1,1 index 1 is refused and index 2 accepted.
  return findGroupParentAry(a, groupAry.num, idx, nullptr) < 0 || a[idx - 1] >= a[idx];
}

bool CLayerMngr::canGroupIn(Integer idx, bool mk) { return initGroupAry(mk) && canGroupInAry(idx); }

bool CLayerMngr::canGroupOut(Integer idx, bool mk) {
  if (!initGroupAry(mk)) return false;
  return chkIndex(idx) && idx > 0 && getLayer(idx)->getGroupLevel() > 0;
}

// ---------------------------------------------------------------------------------------
// Changes

bool CLayerMngr::changeGroupLevel(const Byte* tbl, Integer idx, Integer cnt) {
  if (tbl == nullptr || !clampRange(idx, cnt)) return false;
  // tbl is indexed by list position, so it has to reach idx + cnt, not just hold cnt entries.
  for (Integer i = idx; i < idx + cnt; ++i) getLayer(i)->setGroupLevel(tbl[i]);
  return true;
}

bool CLayerMngr::doGroup(Integer idx, bool _in, bool mk) {
  if (!initGroupAry(mk)) return false;
  if (_in ? !canGroupInAry(idx) : !canGroupOut(idx, true)) return false;
  // Members are counted before any level changes, because raising the parent first would shorten
  // the run.
  const Integer m = countGroupMember(idx, false);
  if (m + 1 <= 0) return false;
  Byte* a = levels(groupAry);
  const Byte step = _in ? 1 : 255;  // lowering is an addition of 255 modulo 256
  // Taking level 3 out gives 3 + 255 = 258, which is stored as 2.
  for (Integer i = idx; i <= idx + m; ++i) a[i] = static_cast<Byte>(a[i] + step);
  return changeGroupLevel(a, idx, m + 1);
}

Integer CLayerMngr::modifyGroup(Integer idx, Integer cnt, Integer d, bool mk) {
  if (!initGroupAry(mk) || !clampRange(idx, cnt)) return 0;
  // The array may be older than the list: stay inside it.
  if (idx >= groupAry.num) return 0;
  cnt = std::min(cnt, groupAry.num - idx);
  Byte* a = levels(groupAry);
  for (Integer i = idx; i < idx + cnt; ++i)
    a[i] = static_cast<Byte>(static_cast<Cardinal>(a[i]) + static_cast<Cardinal>(d));
  changeGroupLevel(a, idx, cnt);
  return cnt;
}

bool CLayerMngr::canMoveLayers(Integer dst, Integer src, Integer cnt, bool mk) {
  if (!chkIndex(src) || dst < 0 || dst > getLayerCount()) return false;
  const Integer m = countGroupMember(src, mk);
  if (m < 0 || cnt != m + 1) return false;
  // dst is a slot counted before removal. With src 2 and cnt 3, slots 2 to 5 would leave the group
  // where it is or put it inside itself.
  return dst < src || dst > src + cnt;
}

Integer CLayerMngr::moveLayers(Integer dst, Integer src, Integer cnt) {
  try {
    if (!canMoveLayers(dst, src, cnt, true)) return -1;
    Integer target = 0;
    if (dst > 0) {
      target = getLayer(dst - 1)->getGroupLevel();
      // Above an entry that has members, the group lands as its first member, one level deeper;
      // otherwise it becomes a sibling.
      if (countGroupMember(dst - 1, false) > 0) ++target;
    }
    const Integer d = target - getLayer(src)->getGroupLevel();
    Integer result;
    if (src < dst) {
      for (Integer i = 0; i < cnt; ++i) {
        // The rest close up after each pop, so src stays the place to pop. Moving A B from ABCD to
        // slot 4 gives BCDA, then CDAB, with result 2.
        std::unique_ptr<CLayerData> ld = popAt(src);
        ld->addGroupLevel(d);
        insertAt(dst - 1, std::move(ld));
      }
      result = dst - cnt;
    } else {
      for (Integer i = 0; i < cnt; ++i) {
        // Each insertion below pushes the remaining layers up by one, hence src + i.
        std::unique_ptr<CLayerData> ld = popAt(src + i);
        ld->addGroupLevel(d);
        insertAt(dst + i, std::move(ld));
      }
      result = dst;
    }
    renumberIndex();
    return result;
  } catch (...) {
    showWarning(kLayerMoveFailedText);
    return -1;
  }
}

}  // namespace vg
