// The colour stops of a gradient. A stop (sCRSlot) is a 24-byte record that the gradient-set
// file and the event stream store raw; a group (CColorSlotGroup) holds the stops in order and
// lays out each enabled stop's start and share of the whole gradient (16.16 fixed point), which
// the evaluator reads.
//
// A group is refreshed when refresh laid out at least one enabled stop; it is packed when it is
// refreshed and every slot up to slotMaxIdx is an enabled stop. The evaluator, the set writer
// and CopyAll need packed groups.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/types.h"

namespace vg {

class TMTC;

// One colour stop, little-endian, 24 bytes.
struct sCRSlot {
  Byte enable = 0;     // takes part in the gradient
  Byte used = 0;       // the slot holds a stop
  Byte unionFlag = 1;  // 1 independent, 0 joined to the following stop
  Byte opaque = 255;
  Integer id = 0;
  Cardinal col = 0xFF000000u;  // bytes red, green, blue, source (0 fore-, 1 background, 255 fixed)
  Integer width = 0;           // segment to the next stop; the last stop's is ignored
  Integer left = 0;            // set by refresh
  Integer rate = 0;            // set by refresh
  friend bool operator==(const sCRSlot&, const sCRSlot&) = default;
};
static_assert(sizeof(sCRSlot) == 24);

inline constexpr Integer kMaxColorSlots = 2729;
inline constexpr Byte kColorSourceFG = 0, kColorSourceBG = 1, kColorSourceFixed = 255;

void initSlot(sCRSlot& slot, Integer id);
// An enabled stop; col's top byte is its colour source.
void makeSlot(sCRSlot& slot, Integer id, Cardinal col, Integer width, Byte opacity);
// Red, green, blue of the stop and its opacity in the top byte.
constexpr Cardinal slotColor(const sCRSlot& s) {
  return Cardinal(s.opaque) << 24 | (s.col & 0xFFFFFFu);
}
// A fixed colour; the opacity from col's top byte when useAlpha, else 255.
void setSlotFixedColor(sCRSlot& slot, Cardinal col, bool useAlpha);
// Each byte c0 + ((c1 - c0) * w >> 16), w in 0..65536.
Cardinal colorLerp(Cardinal c0, Cardinal c1, Integer w);

class CColorSlotGroup {
 public:
  explicit CColorSlotGroup(Integer growNum = 16) { initGroup(growNum); }

  // Frees the stops and starts empty with the growth step (the current one for a value <= 0).
  bool reset(Integer growNum);
  void setName(const std::string& name) { FName = name; }
  const std::string& name() const { return FName; }

  // Stores the stop at index, growing the array; false at index 2729 or above.
  bool setColor(Integer index, const sCRSlot& slot);
  bool setColor(Integer index, Cardinal col, Integer width, Byte opacity);
  // Stops of source 0 take the foreground's colour, of source 1 the background's; then refresh.
  // False (nothing changed) with fewer than two slots.
  bool setColors(Cardinal fg, Cardinal bg);
  const sCRSlot* getSlot(Integer index) const;
  // The raw stops 0..slotMaxIdx; false (nullptr, 0) when empty.
  bool getSlotImage(const Byte*& data, Integer& length) const;
  // Replaces the stops by the raw 24-byte records of data (a multiple of 24 long) and refreshes;
  // false when there are none or too many.
  bool setSlotImage(const Byte* data, std::size_t length);

  Integer findNext(Integer index) const;
  Integer findPrev(Integer index) const;

  bool refresh();
  // A packed copy of the enabled stops with this group's name; nullptr when refresh fails.
  std::unique_ptr<CColorSlotGroup> makePacked();
  bool isRefreshed() const;
  bool isPacked() const;
  bool compare(const CColorSlotGroup& other) const;
  // The target takes this packed group's name and stops and is refreshed.
  bool CopyAll(CColorSlotGroup* target) const;

  // The colour at f (16.16 position along the gradient) of a packed group: the stops scanned
  // from the first. CSlotColorWalk gives the same colours for a series of positions.
  Cardinal getColor(Integer f) const;

  Integer getWidth(Integer index) const;
  Integer getLeft(Integer index) const;
  void setWidth(Integer index, Integer value);
  void setLeft(Integer index, Integer value);
  Cardinal getSlotColor(Integer index) const;
  void setSlotColor(Integer index, Cardinal col, bool useAlpha);

  Integer getPrevIdx_Pos(Integer pos) const;
  Integer getNextIdx_Pos(Integer pos) const;
  Integer getNearIdx_Pos(Integer pos) const;
  void getIdxRange(Integer lo, Integer hi, Integer& first, Integer& last) const;

  // A fixed-colour stop at position left splitting the segment of the stop before index.
  bool InsertSlot(Integer index, Integer left, Cardinal col, bool useAlpha);
  // Removes a stop between the first and the last; the one before takes its segment.
  bool DeleteSlot(Integer index);

  // A horizontal strip, the first column the first stop; box is clipped to the image.
  bool drawPreview(TMTC& image, sBox& box) const;

  Integer growNum() const { return FGrowNum; }
  Integer slotMaxIdx() const { return FSlotMaxIdx; }
  Integer allocated() const { return Integer(FSlots.size()); }
  Integer widthSum() const { return FWidthSum; }
  Integer topIdx() const { return FTopIdx; }
  Integer endIdx() const { return FEndIdx; }
  Integer enbNum() const { return FEnbNum; }

 private:
  friend class CSlotColorWalk;

  void initGroup(Integer growNum);
  bool ensureSlots(Integer n);
  bool insertSlotAt(Integer i);
  bool removeSlotAt(Integer i);
  bool isStop(Integer i) const;
  bool inStops(Integer i) const { return FTopIdx >= 0 && i >= FTopIdx && i <= FEndIdx; }
  Integer firstStop() const;
  Integer lastStop() const;

  Integer FGrowNum = 16;
  Integer FSlotMaxIdx = -1;
  std::vector<sCRSlot> FSlots;
  Integer FWidthSum = 0;
  Integer FTopIdx = -1;
  Integer FEndIdx = -1;
  Integer FEnbNum = 0;
  std::string FName;
};

// getColor of a packed group at a series of positions (a colour table, a row of samples). When
// the stops' ends (left + rate) are in order, the search for a position starts at the stop found
// for the one before, or at the first stop when the position fell, so a rising series walks the
// stops once. Ends out of order (the editor may set a stop's left directly) leave every position
// to getColor's scan. The group must not change while the walk is in use.
class CSlotColorWalk {
 public:
  explicit CSlotColorWalk(const CColorSlotGroup& group);
  Cardinal getColor(Integer f);
  bool walks() const { return FWalks; }

 private:
  const CColorSlotGroup& FGroup;
  const sCRSlot* FSlots = nullptr;
  Integer FLastIdx = 0;  // the last stop; the search ends before it
  Cardinal FFirst = 0, FLast = 0;
  Integer FIdx = 0, FPrev = 0;
  bool FWalks = false;
};

}  // namespace vg
