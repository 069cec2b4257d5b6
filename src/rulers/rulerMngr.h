// TRulerMngr: the document's ruler list. An ordered list that owns its rulers, with the active
// ruler (the one drawn and snapped to) and the selected row of the ruler list view. An index
// addresses a ruler when 0 <= index < count; inserting accepts 0..count. Operations addressing
// no ruler do nothing and answer nil, false or -1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/paperServices.h"
#include "document/undoRulerList.h"
#include "rulers/rulerData.h"

namespace vg {

// The list is also what the undo records change rulers through (CUndoRulerList); rulers travel
// in undo records as TUndoObject::of<TRulerData>.
class TRulerMngr : public IRulerList, public CUndoRulerList {
 public:
  TRulerMngr() = default;
  TRulerMngr(const TRulerMngr&) = delete;
  TRulerMngr& operator=(const TRulerMngr&) = delete;

  Integer getCount() const override { return FTotalNum; }
  Integer totalNum() const { return FTotalNum; }
  Integer activeIndex() const { return FActiveIndex; }
  Integer selectIndex() const { return FSelectIndex; }

  TRulerData* getRulerData(Integer index) const;
  TRulerData* getActiveData() const { return getRulerData(FActiveIndex); }
  // "定規" and the ruler counter less five, read when the name is made.
  static std::u16string getNewRulerName();

  // Names the ruler, inserts it (index 0 when outside 0..count) and makes it active; false when
  // index 0 stood in.
  bool addData(Integer index, std::unique_ptr<TRulerData> ruler);
  // Inserts without naming or activating; index + 1, or -1 with the ruler left to the caller.
  Integer insertData(Integer index, std::unique_ptr<TRulerData>& ruler);
  bool duplicateData(Integer index);
  bool deleteAt(Integer index);
  // As deleteAt; with extract the ruler is handed out instead of freed.
  bool removeData(Integer index, bool extract, std::unique_ptr<TRulerData>* taken = nullptr);
  bool moveData(Integer curIndex, Integer newIndex);
  void setActiveIndex(Integer index);
  void setSelectIndex(Integer index);

  void FlipHorizontal(TPointF centre);
  void FlipVertical(TPointF centre);
  void Rotate(TPointF centre, Integer degrees);

  void createOnePointPers(const TRect& r, bool initial);
  void createTwoPointPers(const TRect& r, bool initial);
  void createThreePointPers(const TRect& r, bool initial);
  void createParallelRuler(bool initial);
  void createRadiantRuler(const TRect& r, bool initial);
  void createCircleRuler(const TRect& r, bool initial);

  // The document-wide transforms: in place (nil), or on copies in a new list that keeps this
  // list's active index (nil when a ruler cannot be copied).
  std::unique_ptr<TRulerMngr> ChangeSizeAll(TPointF ratio, bool copy);
  std::unique_ptr<TRulerMngr> MovePosAll(TPoint offset, bool copy);
  std::unique_ptr<TRulerMngr> RotateAll(TPointF centre, Integer degrees, bool copy);
  std::unique_ptr<TRulerMngr> FlipHorizontalAll(TPointF centre, bool copy);
  std::unique_ptr<TRulerMngr> FlipVerticalAll(TPointF centre, bool copy);
  // The same through the document's view of the list.
  std::unique_ptr<IRulerList> transformAll(const SRulerListTransform& ATransform,
                                           bool ACopy) override;

  // CUndoRulerList
  Integer count() const override { return FTotalNum; }
  Integer uniqueID(Integer idx) const override;
  eUndoRulerKind kind(Integer idx) const override;
  TUndoObject takeOut(Integer idx) override;
  bool insert(Integer idx, TUndoObject ruler) override;
  bool move(Integer cur, Integer dst) override { return moveData(cur, dst); }
  void setActive(Integer idx) override { setActiveIndex(idx); }
  bool visible(Integer idx) const override;
  void setVisible(Integer idx, bool v) override;
  // The title as UTF-8.
  void setTitle(Integer idx, std::string_view title) override;
  void setDensity(Integer idx, Byte d) override;
  bool exchangeState(Integer idx, TUndoObject& stored, eUndoRulerState what) override;
  Integer storedUniqueID(const TUndoObject& stored) const override;

 private:
  template <class Fn>
  std::unique_ptr<TRulerMngr> transformEach(bool copy, Fn fn);
  void renumber();
  void afterRemoval(Integer index);

  std::vector<std::unique_ptr<TRulerData>> FList;
  Integer FTotalNum = 0;
  Integer FActiveIndex = -1;
  Integer FSelectIndex = -1;
};

// The document's ruler list, when it is this library's (nil otherwise).
TRulerMngr* rulerMngrOf(IRulerList* list);

// Makes every new document's ruler list a TRulerMngr and installs the document's recorded ruler
// operations (start-up).
void installRulerListFactory();
// The recorded ruler operations the document forwards to.
IRulerOperations& rulerOperations();

}  // namespace vg
