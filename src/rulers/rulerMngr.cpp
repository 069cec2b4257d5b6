/*
 * Owns the rulers in one ordered list and keeps their indices and the total in step with it.
 * Insertions, removals and moves run renumber, and the clamping of the active and selected index
 * relies on the total it sets. The create methods hand a new ruler to addData at the place after
 * the active one, and it becomes active. Resizing, moving, turning and flipping either change the
 * rulers in place or, through transformEach, build a second manager from clones.
 */
#include "rulers/rulerMngr.h"

#include <algorithm>

#include "platform/platform.h"

#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"

namespace vg {

TRulerData* TRulerMngr::getRulerData(Integer index) const {
  if (index < 0 || index >= Integer(FList.size())) return nullptr;
  return FList[std::size_t(index)].get();
}

std::u16string TRulerMngr::getNewRulerName() {
  std::u16string name = u"定規";
  // addData calls this with the new ruler already constructed and counted: a counter of 6 gives 1,
  // and one of 3 gives -2. The 64-bit step keeps the subtraction from overflowing.
  for (char c : std::to_string(std::int64_t(rulerCounter()) - 5)) name.push_back(char16_t(c));
  return name;
}

void TRulerMngr::renumber() {
  for (std::size_t i = 0; i < FList.size(); ++i) FList[i]->setIndex(Integer(i));
  FTotalNum = Integer(FList.size());
}

// An index out of range still adds the ruler, at the front: index 7 in a list of 3 inserts at 0,
// makes it active and returns false. Only a null ruler adds nothing. The title the ruler came with
// is overwritten.
bool TRulerMngr::addData(Integer index, std::unique_ptr<TRulerData> ruler) {
  if (ruler == nullptr) return false;
  ruler->setTitle(getNewRulerName());
  const bool inRange = index >= 0 && index <= Integer(FList.size());
  if (!inRange) index = 0;
  FList.insert(FList.begin() + index, std::move(ruler));
  renumber();
  FActiveIndex = index;
  return inRange;
}

// On −1 the caller still owns the ruler, since it is moved out only after the checks. Its title
// and the active index stay as they were.
Integer TRulerMngr::insertData(Integer index, std::unique_ptr<TRulerData>& ruler) {
  if (ruler == nullptr || index < 0 || index > Integer(FList.size())) return -1;
  FList.insert(FList.begin() + index, std::move(ruler));
  renumber();
  return index + 1;
}

bool TRulerMngr::duplicateData(Integer index) {
  const TRulerData* src = getRulerData(index);
  if (src == nullptr || src->rulerType() == typeRulerUnknown || src->rulerType() >= typeRulerMax) {
    return false;
  }
  std::unique_ptr<TRulerData> copy = src->clone();
  TRulerData* dup = copy.get();
  addData(index + 1, std::move(copy));
  // addData has given the copy a new name, so the source's title is put back. Both pointers still
  // hold, because the insertion moves the owning pointers and not the rulers.
  dup->setTitle(src->title());
  renumber();
  return true;
}

void TRulerMngr::afterRemoval(Integer index) {
  renumber();
  // The ruler before the removed one becomes active, whichever was active before: removing index 2
  // of four gives 1. Removing index 0 gives 0, even when the list is then empty.
  FActiveIndex = index == 0 ? 0 : std::max(std::min(index - 1, FTotalNum - 1), -1);
}

bool TRulerMngr::deleteAt(Integer index) { return removeData(index, false); }

bool TRulerMngr::removeData(Integer index, bool extract, std::unique_ptr<TRulerData>* taken) {
  if (getRulerData(index) == nullptr) return false;
  std::unique_ptr<TRulerData> r = std::move(FList[std::size_t(index)]);
  FList.erase(FList.begin() + index);
  if (extract && taken != nullptr) *taken = std::move(r);
  afterRemoval(index);
  return true;
}

bool TRulerMngr::moveData(Integer curIndex, Integer newIndex) {
  if (getRulerData(curIndex) == nullptr || getRulerData(newIndex) == nullptr) return false;
  std::unique_ptr<TRulerData> r = std::move(FList[std::size_t(curIndex)]);
  FList.erase(FList.begin() + curIndex);
  // newIndex counts in the list after the removal: moving 0 to 2 in A B C D gives B C A D.
  FList.insert(FList.begin() + newIndex, std::move(r));
  FActiveIndex = newIndex;
  renumber();
  return true;
}

void TRulerMngr::setActiveIndex(Integer index) {
  // With a total of 0 the index is stored unchecked. transformEach depends on this, as it sets the
  // active index before inserting the clones.
  FActiveIndex = FTotalNum != 0 ? std::clamp(index, 0, FTotalNum - 1) : index;
}

void TRulerMngr::setSelectIndex(Integer index) {
  FSelectIndex = FTotalNum != 0 ? std::clamp(index, -1, FTotalNum - 1) : -1;
}

void TRulerMngr::FlipHorizontal(TPointF centre) {
  for (auto& r : FList) r->FlipHorizontal(centre);
}

void TRulerMngr::FlipVertical(TPointF centre) {
  for (auto& r : FList) r->FlipVertical(centre);
}

namespace {

void rotateRuler(TRulerData& r, TPointF centre, Integer degrees) {
  switch (degrees) {
    case 90:
      r.Rot90(centre);
      break;
    case 180:
      r.Rot180(centre);
      break;
    case 270:
      r.Rot270(centre);
      break;
    default:
      break;
  }
}

}  // namespace

void TRulerMngr::Rotate(TPointF centre, Integer degrees) {
  for (auto& r : FList) rotateRuler(*r, centre, degrees);
}

void TRulerMngr::createOnePointPers(const TRect& r, bool initial) {
  auto p = std::make_unique<TPerspectiveData>(initial);
  p->initOnePointParam(r);
  addData(FActiveIndex + 1, std::move(p));
}

void TRulerMngr::createTwoPointPers(const TRect& r, bool initial) {
  auto p = std::make_unique<TPerspectiveData>(initial);
  p->initTwoPointParam(r);
  addData(FActiveIndex + 1, std::move(p));
}

void TRulerMngr::createThreePointPers(const TRect& r, bool initial) {
  auto p = std::make_unique<TPerspectiveData>(initial);
  p->initThreePointParam(r);
  addData(FActiveIndex + 1, std::move(p));
}

void TRulerMngr::createParallelRuler(bool initial) {
  addData(FActiveIndex + 1, std::make_unique<TParallelData>(initial));
}

void TRulerMngr::createRadiantRuler(const TRect& r, bool initial) {
  addData(FActiveIndex + 1, std::make_unique<TRadiantData>(r, initial));
}

void TRulerMngr::createCircleRuler(const TRect& r, bool initial) {
  addData(FActiveIndex + 1, std::make_unique<TCircleRulerData>(r, initial));
}

template <class Fn>
std::unique_ptr<TRulerMngr> TRulerMngr::transformEach(bool copy, Fn fn) {
  // Null is the normal result of a change in place; with copy set it means that a clone or an
  // insertion failed.
  if (!copy) {
    for (auto& r : FList) fn(*r);
    return nullptr;
  }
  auto out = std::make_unique<TRulerMngr>();
  out->setActiveIndex(FActiveIndex);
  for (std::size_t i = 0; i < FList.size(); ++i) {
    std::unique_ptr<TRulerData> c = FList[i]->clone();
    if (c == nullptr) return nullptr;
    fn(*c);
    if (out->insertData(Integer(i), c) < 0) return nullptr;
  }
  return out;
}

std::unique_ptr<TRulerMngr> TRulerMngr::ChangeSizeAll(TPointF ratio, bool copy) {
  return transformEach(copy, [&](TRulerData& r) { r.changeSize(ratio); });
}

std::unique_ptr<TRulerMngr> TRulerMngr::MovePosAll(TPoint offset, bool copy) {
  return transformEach(copy, [&](TRulerData& r) { r.movePos(offset); });
}

std::unique_ptr<TRulerMngr> TRulerMngr::RotateAll(TPointF centre, Integer degrees, bool copy) {
  return transformEach(copy, [&](TRulerData& r) { rotateRuler(r, centre, degrees); });
}

std::unique_ptr<TRulerMngr> TRulerMngr::FlipHorizontalAll(TPointF centre, bool copy) {
  return transformEach(copy, [&](TRulerData& r) { r.FlipHorizontal(centre); });
}

std::unique_ptr<TRulerMngr> TRulerMngr::FlipVerticalAll(TPointF centre, bool copy) {
  return transformEach(copy, [&](TRulerData& r) { r.FlipVertical(centre); });
}

std::unique_ptr<IRulerList> TRulerMngr::transformAll(const SRulerListTransform& t, bool ACopy) {
  switch (t.kind) {
    case SRulerListTransform::ChangeSize:
      // point holds the size ratio here, but the centre for turns and flips.
      return ChangeSizeAll(t.point, ACopy);
    case SRulerListTransform::MovePos:
      return MovePosAll(t.offset, ACopy);
    case SRulerListTransform::Rotate:
      return RotateAll(t.point, t.degrees, ACopy);
    case SRulerListTransform::FlipHorizontal:
      return FlipHorizontalAll(t.point, ACopy);
    case SRulerListTransform::FlipVertical:
      return FlipVerticalAll(t.point, ACopy);
  }
  return nullptr;
}

TRulerMngr* rulerMngrOf(IRulerList* list) { return dynamic_cast<TRulerMngr*>(list); }

// Starts from the installed hooks and replaces two of them, so lists made through createRulerList
// are TRulerMngr objects that rulerMngrOf can cast back.
void installRulerListFactory() {
  platform::Hooks h = platform::hooks();  // the other hooks stay
  h.createRulerList = []() -> std::unique_ptr<IRulerList> {
    return std::make_unique<TRulerMngr>();
  };
  h.rulerOperations = &rulerOperations();
  platform::installHooks(h);
}

}  // namespace vg
