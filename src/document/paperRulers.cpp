// The document's ruler operations: every one goes to the ruler library's operations installed
// at start-up; without them the accessors answer nothing and the operations refuse.
#include "document/paper.h"
#include "platform/platform.h"

namespace vg {
namespace {

// Looked up again at each call and not kept, so operations installed later are picked up by the
// next call; the result can be null, which is why the callers test it.
IRulerOperations* rulerOps() { return platform::hooks().rulerOperations; }

}  // namespace

// Without the ruler library the index is -1 and the second lookup answers null, so callers must
// test the pointer.
TRulerData* TPaper::getActiveRulerData() const { return getRulerData(getActiveRulerIndex()); }

TRulerData* TPaper::getRulerData(Integer AIndex) const {
  IRulerOperations* ops = rulerOps();
  return ops != nullptr ? ops->getRulerData(*this, AIndex) : nullptr;
}

// Answers -1 rather than 0 without the library, so that the result cannot be taken for a ruler at
// index 0.
Integer TPaper::getActiveRulerIndex() const {
  IRulerOperations* ops = rulerOps();
  return ops != nullptr ? ops->getActiveRulerIndex(*this) : -1;
}

Integer TPaper::getSelectRulerIndex() const {
  IRulerOperations* ops = rulerOps();
  return ops != nullptr ? ops->getSelectRulerIndex(*this) : -1;
}

// Without the library the index is dropped without a sign, and getSelectRulerIndex goes on
// answering -1.
void TPaper::setSelectRulerIndex(Integer AIndex) {
  if (IRulerOperations* ops = rulerOps()) ops->setSelectRulerIndex(*this, AIndex);
}

// A count of 0 lets a loop over the rulers end before it asks getRulerData for one.
Integer TPaper::getRulerCount() const {
  IRulerOperations* ops = rulerOps();
  return ops != nullptr ? ops->getRulerCount(*this) : 0;
}

void TPaper::setInitialtRuler(Word ARulerVersion) {
  if (IRulerOperations* ops = rulerOps()) ops->setInitialtRuler(*this, ARulerVersion);
}

void TPaper::deleteInitialtRuler() {
  if (IRulerOperations* ops = rulerOps()) ops->deleteInitialtRuler(*this);
}

// Calls the operation, false without the ruler library.
#define VG_RULER_OP(call)             \
  IRulerOperations* ops = rulerOps(); \
  return ops != nullptr && ops->call;

// The macro is the whole body: it declares ops, returns, and brings its own semicolons, so nothing
// may follow it. The && leaves the call and its arguments unevaluated when ops is null, and false
// therefore means either no library or a false answer from the operation itself.
bool TPaper::eventRulerActivate(Integer AIndex, bool AVisible, bool ARecord) {
  VG_RULER_OP(eventRulerActivate(*this, AIndex, AVisible, ARecord))
}
bool TPaper::eventRulerMove(Integer ACurIndex, Integer ANewIndex, bool ARecord) {
  VG_RULER_OP(eventRulerMove(*this, ACurIndex, ANewIndex, ARecord))
}
bool TPaper::eventRulerDuplicate(Integer AIndex, bool ARecord) {
  VG_RULER_OP(eventRulerDuplicate(*this, AIndex, ARecord))
}
bool TPaper::eventRulerRemove(Integer AIndex, bool ARecord) {
  VG_RULER_OP(eventRulerRemove(*this, AIndex, ARecord))
}
bool TPaper::eventRulerChangeName(Integer AIndex, const std::u16string& AName, bool ARecord) {
  VG_RULER_OP(eventRulerChangeName(*this, AIndex, AName, ARecord))
}
// ARuler is a mutable reference and goes on as one, so the caller's own object may come back
// changed.
bool TPaper::eventRulerChangeOption(Integer AIndex, TRulerData& ARuler, bool ARecord) {
  VG_RULER_OP(eventRulerChangeOption(*this, AIndex, ARuler, ARecord))
}
bool TPaper::eventRulerChangeDens(Integer AIndex, Byte AOpacity, bool ARecord) {
  VG_RULER_OP(eventRulerChangeDens(*this, AIndex, AOpacity, ARecord))
}
// Written out because the macro returns a bool and this method has no result to give.
void TPaper::eventRulerVisible(Integer AIndex, bool AVisible, bool ARecord) {
  if (IRulerOperations* ops = rulerOps()) ops->eventRulerVisible(*this, AIndex, AVisible, ARecord);
}
bool TPaper::eventRulerAddFast(Integer AInsertIndex, const std::u16string& AName, Integer AKind,
                               Byte AOpacity, const TRect& ARect, bool ARecord) {
  VG_RULER_OP(eventRulerAddFast(*this, AInsertIndex, AName, AKind, AOpacity, ARect, ARecord))
}
// The six create methods share eventCreateRuler and differ in the kind number, 1 to 6 in the order
// they stand here. The installed operations receive nothing else that tells the kinds apart, so
// the numbers must match what they expect.
bool TPaper::eventCreateOnePointPers(const TRect& ARect, bool ARecord) {
  VG_RULER_OP(eventCreateRuler(*this, 1, ARect, ARecord))
}
bool TPaper::eventCreateTwoPointPers(const TRect& ARect, bool ARecord) {
  VG_RULER_OP(eventCreateRuler(*this, 2, ARect, ARecord))
}
bool TPaper::eventCreateThreePointPers(const TRect& ARect, bool ARecord) {
  VG_RULER_OP(eventCreateRuler(*this, 3, ARect, ARecord))
}
// Takes no rectangle from the caller, so a default TRect fills the parameter of the shared call.
bool TPaper::eventCreateParallelRuler(bool ARecord) {
  VG_RULER_OP(eventCreateRuler(*this, 4, TRect{}, ARecord))
}
bool TPaper::eventCreateRadiantRuler(const TRect& ARect, bool ARecord) {
  VG_RULER_OP(eventCreateRuler(*this, 5, ARect, ARecord))
}
bool TPaper::eventCreateCircleRuler(const TRect& ARect, bool ARecord) {
  VG_RULER_OP(eventCreateRuler(*this, 6, ARect, ARecord))
}
bool TPaper::eventPersMove(Integer ARulerIndex, Integer AVpIndex, Integer ACommand, TPointF APos,
                           bool ARecord) {
  VG_RULER_OP(eventPersMove(*this, ARulerIndex, AVpIndex, ACommand, APos, ARecord))
}
// The corners go on as the caller's pointer with no copy made here, so the array must stay alive
// until the call returns.
bool TPaper::eventPersMoveFloor(Integer ARulerIndex, Integer ACommand, const TPointF* ACorners4,
                                bool ARecord) {
  VG_RULER_OP(eventPersMoveFloor(*this, ARulerIndex, ACommand, ACorners4, ARecord))
}
bool TPaper::eventPersRot(Integer AIndex, TPerspectiveData& ARuler, Single AAngle, bool ARecord) {
  VG_RULER_OP(eventPersRot(*this, AIndex, ARuler, AAngle, ARecord))
}
bool TPaper::eventPersChangeOption(Integer AIndex, TPerspectiveData& ARuler, bool ARecord) {
  VG_RULER_OP(eventPersChangeOption(*this, AIndex, ARuler, ARecord))
}
bool TPaper::eventParallelRulerEdit(Integer AIndex, Single AAngle, bool ARecord) {
  VG_RULER_OP(eventParallelRulerEdit(*this, AIndex, AAngle, ARecord))
}
bool TPaper::eventParallelChangeOption(Integer AIndex, Cardinal AColor, Byte AOpacity, Word ASpace,
                                       bool ARecord) {
  VG_RULER_OP(eventParallelChangeOption(*this, AIndex, AColor, AOpacity, ASpace, ARecord))
}
// The snap way has its own call, apart from the options above: changing both takes two calls, each
// with its own ARecord.
bool TPaper::eventParallelChangeSnapWay(Integer AIndex, Byte ASnapWay, bool ARecord) {
  VG_RULER_OP(eventParallelChangeSnapWay(*this, AIndex, ASnapWay, ARecord))
}
bool TPaper::eventRadiantRulerMove(Integer AIndex, TPointF ACentre, bool ARecord) {
  VG_RULER_OP(eventRadiantRulerMove(*this, AIndex, ACentre, ARecord))
}
bool TPaper::eventRadiantChangeOption(Integer AIndex, Cardinal AColor, Byte AOpacity, Word ASpace,
                                      bool ARecord) {
  VG_RULER_OP(eventRadiantChangeOption(*this, AIndex, AColor, AOpacity, ASpace, ARecord))
}
bool TPaper::eventCircleRulerEditMove(Integer AIndex, Integer ACommand, TPointF AVector,
                                      bool ARecord) {
  VG_RULER_OP(eventCircleRulerEditMove(*this, AIndex, ACommand, AVector, ARecord))
}
bool TPaper::eventCircleRulerEditOpt(Integer AIndex, Single AAngle, const sFSize& ARadius,
                                     bool ARecord) {
  VG_RULER_OP(eventCircleRulerEditOpt(*this, AIndex, AAngle, ARadius, ARecord))
}
// The radius is passed here as well as in eventCircleRulerEditOpt, so a caller that changes just
// the colour still has to supply it.
bool TPaper::eventCircleRulerChangeOption(Integer AIndex, Cardinal AColor, Byte AOpacity,
                                          const sFSize& ARadius, bool ARecord) {
  VG_RULER_OP(eventCircleRulerChangeOption(*this, AIndex, AColor, AOpacity, ARadius, ARecord))
}

#undef VG_RULER_OP

}  // namespace vg
