/*
 * Stores gradient stops in a growing array, lays them out on a 0..65536 scale and mixes colours
 * between neighbours. Edits change the records; refresh then finds the first and last enabled stop
 * and turns widths into left and rate, which the colour and position lookups read. Changing a
 * width or storing a stop does not refresh by itself, while InsertSlot, DeleteSlot, setColors and
 * setSlotImage do. makePacked drops the unused and disabled slots, because getColor and
 * CSlotColorWalk index the stops without gaps from slot 0.
 */
#include "gradient/colorSlot.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/TrueCnvs.h"
#include "core/colorConv.h"
#include "gradient/fixRound.h"

namespace vg {

void initSlot(sCRSlot& slot, Integer id) {
  slot = sCRSlot{};
  slot.id = id;
}

void makeSlot(sCRSlot& slot, Integer id, Cardinal col, Integer width, Byte opacity) {
  initSlot(slot, id);
  slot.enable = 1;
  slot.used = 1;
  slot.col = col;
  slot.opaque = opacity;
  slot.width = width;
}

// With useAlpha, 0x80102030 gives col 0xFF102030 and opaque 0x80: the top byte moves to opaque and
// the source byte takes its place.
void setSlotFixedColor(sCRSlot& slot, Cardinal col, bool useAlpha) {
  slot.col = (col & 0xFFFFFFu) | Cardinal(kColorSourceFixed) << 24;
  slot.opaque = useAlpha ? Byte(col >> 24) : 255;
}

Cardinal colorLerp(Cardinal c0, Cardinal c1, Integer w) {
  Cardinal out = 0;
  for (int k = 0; k < 32; k += 8) {
    const Integer a = Integer((c0 >> k) & 0xFF), b = Integer((c1 >> k) & 0xFF);
    // A falling channel wraps in unsigned arithmetic and the final mask brings it back: a = 200, b
    // = 100, w = 32768 gives step 65486, and 200 + 65486 masked to a byte is 150.
    const Cardinal step = (Cardinal(b - a) * Cardinal(w)) >> 16;
    out |= ((Cardinal(a) + step) & 0xFF) << k;
  }
  return out;
}

// ---- the group ----

void CColorSlotGroup::initGroup(Integer growNum) {
  // The floor also keeps the step positive, without which the growth loop in ensureSlots would not
  // end.
  FGrowNum = std::max<Integer>(growNum, 4);
  FSlotMaxIdx = FTopIdx = FEndIdx = -1;
  FWidthSum = FEnbNum = 0;
  FName = "untitled";
  // The array starts with real slots even in an empty group, so getColor can read slot 0 of it.
  FSlots.assign(std::size_t(FGrowNum), sCRSlot{});
  for (Integer i = 0; i < FGrowNum; ++i) FSlots[std::size_t(i)].id = i;
}

// The name goes back to "untitled" too: CopyAll therefore sets it after the reset, and
// setSlotImage leaves the group with the default name.
bool CColorSlotGroup::reset(Integer growNum) {
  try {
    FSlots.clear();
    FSlots.shrink_to_fit();
    initGroup(growNum > 0 ? growNum : FGrowNum);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Grows in whole steps up to the limit: with step 16, 17 slots make 32, and going beyond 2720
// stops at 2729. Growth may move the array, so pointers from getSlot or getSlotImage and a
// CSlotColorWalk must not be kept across it.
bool CColorSlotGroup::ensureSlots(Integer n) {
  if (n > kMaxColorSlots) return false;
  const Integer have = allocated();
  if (n <= have) return true;
  Integer want = have;
  while (want < n) want += FGrowNum;
  want = std::min(want, kMaxColorSlots);
  try {
    // If the allocation fails the vector is unchanged and the existing stops survive.
    FSlots.resize(std::size_t(want));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (Integer i = have; i < want; ++i) initSlot(FSlots[std::size_t(i)], i);
  return true;
}

// Copies the whole record, id, left and rate included, and leaves the layout to refresh. Writing
// past the end leaves the skipped slots unused, and isStop passes over them. The slot passed in
// must not lie in this group's own array, which may move while growing.
bool CColorSlotGroup::setColor(Integer index, const sCRSlot& slot) {
  if (index < 0 || !ensureSlots(index + 1)) return false;
  FSlots[std::size_t(index)] = slot;
  FSlotMaxIdx = std::max(FSlotMaxIdx, index);
  return true;
}

bool CColorSlotGroup::setColor(Integer index, Cardinal col, Integer width, Byte opacity) {
  sCRSlot s;
  makeSlot(s, index, col, width, opacity);
  return setColor(index, s);
}

bool CColorSlotGroup::setColors(Cardinal fg, Cardinal bg) {
  if (FSlotMaxIdx <= 0) return false;
  for (Integer i = 0; i <= FSlotMaxIdx; ++i) {
    sCRSlot& s = FSlots[std::size_t(i)];
    const Byte source = Byte(s.col >> 24);
    // The mask leaves 0 in the source byte, which is kColorSourceFG, so the stop still follows the
    // foreground at the next call.
    if (source == kColorSourceFG)
      s.col = fg & 0xFFFFFFu;
    else if (source == kColorSourceBG)
      s.col = (bg & 0xFFFFFFu) | Cardinal(kColorSourceBG) << 24;
  }
  return refresh();
}

const sCRSlot* CColorSlotGroup::getSlot(Integer index) const {
  return index >= 0 && index <= FSlotMaxIdx ? &FSlots[std::size_t(index)] : nullptr;
}

bool CColorSlotGroup::getSlotImage(const Byte*& data, Integer& length) const {
  if (FSlotMaxIdx < 0) {
    data = nullptr;
    length = 0;
    return false;
  }
  data = reinterpret_cast<const Byte*>(FSlots.data());
  length = (FSlotMaxIdx + 1) * Integer(sizeof(sCRSlot));
  return true;
}

// The count is checked before the reset, so a bad length leaves the old stops alone; leftover
// bytes are ignored (50 bytes load two records). The data must not point into this group, whose
// array the reset frees.
bool CColorSlotGroup::setSlotImage(const Byte* data, std::size_t length) {
  const std::size_t n = length / sizeof(sCRSlot);
  if (n == 0 || n > std::size_t(kMaxColorSlots) || !reset(FGrowNum)) return false;
  for (std::size_t i = 0; i < n; ++i) {
    sCRSlot s;
    // Copied bytewise because the data need not be aligned for sCRSlot.
    std::memcpy(&s, data + i * sizeof s, sizeof s);
    if (!setColor(Integer(i), s)) return false;
  }
  // The result is dropped: records without an enabled stop still load, but the group is then not
  // refreshed.
  refresh();
  return true;
}

bool CColorSlotGroup::isStop(Integer i) const {
  const sCRSlot& s = FSlots[std::size_t(i)];
  return s.used != 0 && s.enable != 0;
}

// Returns -1 for an index out of range as well as at the end, so the loops that step with it stop
// on -1, even in an empty group.
Integer CColorSlotGroup::findNext(Integer index) const {
  if (index < 0 || index > FSlotMaxIdx) return -1;
  for (Integer i = index + 1; i <= FSlotMaxIdx; ++i)
    if (isStop(i)) return i;
  return -1;
}

Integer CColorSlotGroup::findPrev(Integer index) const {
  if (index < 0 || index > FSlotMaxIdx) return -1;
  for (Integer i = index - 1; i >= 0; --i)
    if (isStop(i)) return i;
  return -1;
}

Integer CColorSlotGroup::firstStop() const {
  for (Integer i = 0; i <= FSlotMaxIdx; ++i)
    if (isStop(i)) return i;
  return -1;
}

Integer CColorSlotGroup::lastStop() const {
  for (Integer i = FSlotMaxIdx; i >= 0; --i)
    if (isStop(i)) return i;
  return -1;
}

// FEnbNum is cleared first and set only on success, so after a failure isRefreshed answers false
// although FTopIdx and FEndIdx may be set.
bool CColorSlotGroup::refresh() {
  FEnbNum = 0;
  FWidthSum = 0;
  FTopIdx = firstStop();
  FEndIdx = lastStop();
  if (FTopIdx < 0 || FEndIdx < 0) return false;
  if (FTopIdx == FEndIdx) {
    FEnbNum = 1;
    FWidthSum = 65536;
    FSlots[0].left = 0;
    FSlots[0].rate = 65536;
    return true;
  }
  // The widths are summed in 64 bits: a sum outside 1 .. 2^31 - 1 cannot be laid out, and the
  // group is then not refreshed.
  std::int64_t sum = 0;
  Integer n = 0;
  // Stops short of FEndIdx, as the last stop's width counts for nothing.
  for (Integer i = FTopIdx; i >= 0 && i < FEndIdx; i = findNext(i)) {
    ++n;
    sum += FSlots[std::size_t(i)].width;
  }
  if (sum <= 0 || sum > 0x7FFFFFFF) return false;
  FEnbNum = n + 1;
  FWidthSum = Integer(sum);
  Cardinal left = 0;
  for (Integer i = FTopIdx; i >= 0 && i < FEndIdx; i = findNext(i)) {
    sCRSlot& s = FSlots[std::size_t(i)];
    s.left = Integer(left);
    // Widths 1 and 2 give rates 21845 and 43691, so the second stop starts at 21845.
    s.rate = fixDivWrap(s.width, FWidthSum);
    left += Cardinal(s.rate);
  }
  // Fixed at 65536 instead of the running sum, which rounding can leave short: seven equal widths
  // give 7 * 9362 = 65534.
  FSlots[std::size_t(FEndIdx)].left = 65536;
  FSlots[std::size_t(FEndIdx)].rate = 0;
  return true;
}

// Refreshes this group too, hence not const. The stops keep their id from here, while left and
// rate are laid out afresh in the copy.
std::unique_ptr<CColorSlotGroup> CColorSlotGroup::makePacked() {
  if (!refresh()) return nullptr;
  auto packed = std::make_unique<CColorSlotGroup>(FGrowNum);
  // With room made for all the stops beforehand, the setColor calls below cannot fail and their
  // results are not checked.
  if (!packed->ensureSlots(FEnbNum)) return nullptr;
  Integer k = 0;
  for (Integer i = FTopIdx; i >= 0; i = findNext(i)) packed->setColor(k++, FSlots[std::size_t(i)]);
  if (!packed->refresh()) return nullptr;
  packed->FName = FName;
  return packed;
}

bool CColorSlotGroup::isRefreshed() const {
  return FEnbNum > 0 && FTopIdx >= 0 && FTopIdx <= FSlotMaxIdx && FEndIdx >= 0 &&
         FEndIdx <= FSlotMaxIdx;
}

bool CColorSlotGroup::isPacked() const {
  if (!isRefreshed()) return false;
  for (Integer i = 0; i <= FSlotMaxIdx; ++i)
    if (!isStop(i)) return false;
  return true;
}

// Compares raw bytes, so id, left and rate count as well as colour and width; the name does not.
// The record's 24 bytes have no padding that could differ.
bool CColorSlotGroup::compare(const CColorSlotGroup& other) const {
  if (!isRefreshed() || !other.isRefreshed() || FSlotMaxIdx != other.FSlotMaxIdx) return false;
  return std::memcmp(FSlots.data(), other.FSlots.data(),
                     std::size_t(FSlotMaxIdx + 1) * sizeof(sCRSlot)) == 0;
}

bool CColorSlotGroup::CopyAll(CColorSlotGroup* target) const {
  if (target == nullptr || !isPacked()) return false;
  // Must come before the reset, which would wipe the stops about to be copied.
  if (target == this) return true;
  if (!target->reset(target->FGrowNum)) return false;
  target->FName = FName;
  for (Integer i = FTopIdx; i <= FEndIdx; ++i)
    if (!target->setColor(i, FSlots[std::size_t(i)])) return false;
  return target->refresh();
}

Cardinal CColorSlotGroup::getColor(Integer f) const {
  const Integer n = FEnbNum;
  if (n < 2) return slotColor(FSlots[0]);
  if (f <= 0) return slotColor(FSlots[0]);
  if (f >= 65536 || FEndIdx < 0) return slotColor(FSlots[std::size_t(std::max(FEndIdx, 0))]);
  for (Integer i = 0; i + 1 < n; ++i) {
    const sCRSlot& s = FSlots[std::size_t(i)];
    // A position on a boundary belongs to the earlier segment, where w is 65536 and gives the next
    // stop's colour exactly. A stop of width 0 thus makes a hard edge: its own position shows its
    // colour, and the one after already starts from the following stop.
    if (std::int64_t(f) <= std::int64_t(s.left) + s.rate) {
      const Integer w = fixDivWrap(double(std::int64_t(f) - s.left), double(s.rate));
      return colorLerp(slotColor(s), slotColor(FSlots[std::size_t(i) + 1]), w);
    }
  }
  // Reached when rounding left the last segment short, such as f = 65535 with segments ending at
  // 65534.
  return slotColor(FSlots[std::size_t(FEndIdx)]);
}

// Each early return leaves FWalks false, and getColor then passes every position to the group. The
// walk keeps a raw pointer into the group's array.
CSlotColorWalk::CSlotColorWalk(const CColorSlotGroup& group) : FGroup(group) {
  const Integer n = group.FEnbNum;
  if (n < 2 || group.FEndIdx < 0) return;
  FSlots = group.FSlots.data();
  for (Integer i = 0; i + 2 < n; ++i)
    if (std::int64_t(FSlots[i].left) + FSlots[i].rate >
        std::int64_t(FSlots[i + 1].left) + FSlots[i + 1].rate)
      return;
  FLastIdx = n - 1;
  FFirst = slotColor(FSlots[0]);
  FLast = slotColor(FSlots[group.FEndIdx]);
  FWalks = true;
}

Cardinal CSlotColorWalk::getColor(Integer f) {
  if (!FWalks) return FGroup.getColor(f);
  if (f <= 0) return FFirst;
  if (f >= 65536) return FLast;
  // With ends at 21845 and 43691, the positions 10000, 30000 and 20000 find stop 0, then stop 1,
  // then restart and find stop 0.
  if (f < FPrev) FIdx = 0;
  FPrev = f;
  // Every stop before FIdx ends below FPrev, so below f.
  Integer i = FIdx;
  while (i < FLastIdx && std::int64_t(f) > std::int64_t(FSlots[i].left) + FSlots[i].rate) ++i;
  FIdx = i;
  if (i == FLastIdx) return FLast;
  const sCRSlot& s = FSlots[i];
  const Integer w = fixDivWrap(double(std::int64_t(f) - s.left), double(s.rate));
  return colorLerp(slotColor(s), slotColor(FSlots[i + 1]), w);
}

Integer CColorSlotGroup::getWidth(Integer index) const {
  return inStops(index) ? FSlots[std::size_t(index)].width : 0;
}
Integer CColorSlotGroup::getLeft(Integer index) const {
  return inStops(index) ? FSlots[std::size_t(index)].left : 0;
}
// Leaves left and rate at the old layout until the next refresh.
void CColorSlotGroup::setWidth(Integer index, Integer value) {
  if (inStops(index)) FSlots[std::size_t(index)].width = value;
}
// Lasts only until the next refresh, which computes left from the widths again.
void CColorSlotGroup::setLeft(Integer index, Integer value) {
  if (inStops(index)) FSlots[std::size_t(index)].left = value;
}
Cardinal CColorSlotGroup::getSlotColor(Integer index) const {
  return inStops(index) ? slotColor(FSlots[std::size_t(index)]) : 0;
}
// The stop becomes a fixed colour, so setColors no longer changes it.
void CColorSlotGroup::setSlotColor(Integer index, Cardinal col, bool useAlpha) {
  if (inStops(index)) setSlotFixedColor(FSlots[std::size_t(index)], col, useAlpha);
}

// A stop exactly at pos is not its own predecessor: with stops at 0, 32768 and 65536, pos 32768
// gives 0 here and 1 from getNextIdx_Pos. The result is the slot just below, which is a stop for
// certain only in a packed group.
Integer CColorSlotGroup::getPrevIdx_Pos(Integer pos) const {
  for (Integer i = FTopIdx; i >= 0; i = findNext(i))
    if (FSlots[std::size_t(i)].left >= pos) return std::max(i - 1, 0);
  return FTopIdx;
}

Integer CColorSlotGroup::getNextIdx_Pos(Integer pos) const {
  for (Integer i = FTopIdx; i >= 0; i = findNext(i))
    if (FSlots[std::size_t(i)].left >= pos) return i;
  return FEndIdx;
}

Integer CColorSlotGroup::getNearIdx_Pos(Integer pos) const {
  const Integer p = getPrevIdx_Pos(pos);
  const Integer n = findNext(p);
  // Also catches p = -1 in a group without stops, before p is used as an index.
  if (n < 0) return p;
  const std::int64_t toP = std::int64_t(pos) - FSlots[std::size_t(p)].left;
  const std::int64_t toN = std::int64_t(FSlots[std::size_t(n)].left) - pos;
  // A tie goes to the later stop: pos 16384 between 0 and 32768 gives the one at 32768.
  return toP < toN ? p : n;
}

// Both limits are inclusive, and first and last stay -1 when no stop lies between them. The scan
// runs to the end because setLeft can put stops out of order.
void CColorSlotGroup::getIdxRange(Integer lo, Integer hi, Integer& first, Integer& last) const {
  first = last = -1;
  for (Integer i = FTopIdx; i >= 0; i = findNext(i)) {
    const Integer l = FSlots[std::size_t(i)].left;
    if (l < lo || l > hi) continue;
    if (first < 0) first = i;
    last = i;
  }
}

bool CColorSlotGroup::insertSlotAt(Integer i) {
  if (i < 0 || i > FSlotMaxIdx || !ensureSlots(FSlotMaxIdx + 2)) return false;
  // Runs from the top down, so no slot is overwritten before it has been copied. The moved records
  // keep their old id.
  for (Integer k = FSlotMaxIdx; k >= i; --k) FSlots[std::size_t(k) + 1] = FSlots[std::size_t(k)];
  initSlot(FSlots[std::size_t(i)], i);
  ++FSlotMaxIdx;
  return true;
}

bool CColorSlotGroup::removeSlotAt(Integer i) {
  if (i < 1 || i > FSlotMaxIdx) return false;
  for (Integer k = i; k < FSlotMaxIdx; ++k) FSlots[std::size_t(k)] = FSlots[std::size_t(k) + 1];
  initSlot(FSlots[std::size_t(FSlotMaxIdx)], FSlotMaxIdx);
  --FSlotMaxIdx;
  return true;
}

bool CColorSlotGroup::InsertSlot(Integer index, Integer left, Cardinal col, bool useAlpha) {
  // The new stop needs a stop on either side once it is in: the slot now at index moves up and
  // is the next one, and a stop before index is the previous one.
  if (!inStops(index) || index == FTopIdx || !insertSlotAt(index)) return false;
  setColor(index, col, 0, 255);
  setSlotColor(index, col, useAlpha);
  // The last stop has moved up by one.
  FEndIdx = lastStop();
  const Integer p = findPrev(index), n = findNext(index);
  sCRSlot& s = FSlots[std::size_t(index)];
  s.left = left;
  // Between stops at 0 and 65536, a new one at 16384 makes widths 16384 and 49152. These are on
  // the 65536 scale, so other segments keep their share only if the widths already sum to 65536.
  FSlots[std::size_t(p)].width = Integer(Cardinal(left) - Cardinal(FSlots[std::size_t(p)].left));
  s.width = Integer(Cardinal(FSlots[std::size_t(n)].left) - Cardinal(left));
  return refresh();
}

bool CColorSlotGroup::DeleteSlot(Integer index) {
  if (FTopIdx < 0 || index <= FTopIdx || index >= FEndIdx) return false;
  // Taken before the removal shifts the slots: with lefts 0, 16384 and 65536, deleting slot 1
  // gives slot 0 the width 65536. It reads the adjacent slots directly, so both must be laid-out
  // stops.
  const Integer w = Integer(Cardinal(FSlots[std::size_t(index) + 1].left) -
                            Cardinal(FSlots[std::size_t(index) - 1].left));
  removeSlotAt(index);
  FEndIdx = lastStop();
  FSlots[std::size_t(index) - 1].width = w;
  return refresh();
}

bool CColorSlotGroup::drawPreview(TMTC& image, sBox& box) const {
  const Integer x0 = std::max(box.x, 0), y0 = std::max(box.y, 0);
  const Integer x1 = std::min<std::int64_t>(std::int64_t(box.x) + box.w, image.Width());
  const Integer y1 = std::min<std::int64_t>(std::int64_t(box.y) + box.h, image.Height());
  // The caller gets the clipped box back even when nothing is drawn. The gradient is fitted to
  // this box, so clipping squeezes it instead of cutting it off.
  box = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
  if (box.w <= 0 || box.h <= 0) return false;
  const double span = double(box.w - 1);
  for (Integer j = 0; j < box.w; ++j) {
    // Five columns sample 0, 16384, 32768, 49152 and 65536, so the last column shows the last
    // stop. A single column divides 0 by 0, which fixDivWrap turns into 0, the first stop.
    const Cardinal c = swapRB(getColor(fixDivWrap(double(j), span)));
    for (Integer y = y0; y < y1; ++y) image.seekPixel(x0 + j, y)->setWord(c);
  }
  return true;
}

}  // namespace vg
