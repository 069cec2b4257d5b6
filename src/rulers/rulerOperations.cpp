// The document's recorded ruler operations: each checks its input, records the event and pushes
// the undo step (only for a user's edit) in its own order, and changes the ruler list. A ruler
// taken out of the list or copied for undo is owned by the undo record, or freed when the record
// cannot be pushed. Values from a replayed packet are outside input: a vanishing index naming no
// point, a command of the other family or a non-finite number is refused unrecorded.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/utfText.h"
#include "document/paper.h"
#include "platform/platform.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"
#include "rulers/rulerMngr.h"
#include "rulers/rulerRecords.h"

namespace vg {
namespace {

bool finitePt(TPointF p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A handle naming a ruler the list keeps (the recorder reads it and never frees it).
TUndoObject viewOf(TRulerData* r) { return TUndoObject::of<TRulerData>(r); }

// Both ranges include their ends. Codes outside them are refused by eventPersMove; the floor
// commands have their own test in eventPersMoveFloor.
bool isPointCommand(Integer c) {
  return (c >= pecEyeMove && c <= pecLine2Rot2) || (c >= pecHeight1 && c <= pecEyeLevelReset);
}

// Holds no data: each call finds the ruler list through the document it is given. With rec set, an
// edit also goes to the recorder, if the document has one, and to the undo list; without rec only
// the change itself is made. An undo copy or old value has to be taken before the change, while
// attributes that the recorder reads from the ruler's handle must already be set when the event is
// pushed.
class TRulerOperations final : public IRulerOperations {
 public:
  TRulerData* getRulerData(const TPaper& p, Integer i) const override {
    const TRulerMngr* m = list(p);
    return m != nullptr ? m->getRulerData(i) : nullptr;
  }
  Integer getActiveRulerIndex(const TPaper& p) const override {
    const TRulerMngr* m = list(p);
    return m != nullptr ? m->activeIndex() : -1;
  }
  Integer getSelectRulerIndex(const TPaper& p) const override {
    const TRulerMngr* m = list(p);
    return m != nullptr ? m->selectIndex() : -1;
  }
  void setSelectRulerIndex(TPaper& p, Integer i) override {
    if (TRulerMngr* m = list(p)) m->setSelectIndex(i);
  }
  Integer getRulerCount(const TPaper& p) const override {
    const TRulerMngr* m = list(p);
    return m != nullptr ? m->count() : 0;
  }

  // Fills the list with one ruler of each kind; version 0 leaves the circle ruler out, giving five
  // instead of six. Nothing is recorded.
  void setInitialtRuler(TPaper& p, Word version) override {
    TRulerMngr* m = list(p);
    if (m == nullptr) return;
    const TRect r{0, 0, p.PaperSize().x, p.PaperSize().y};
    // Titles whichever ruler is active, so each call has to follow directly on the creation it
    // belongs to.
    const auto titled = [&](std::u16string_view title) {
      if (TRulerData* a = m->getActiveData()) a->setTitle(title);
    };
    m->createParallelRuler(true);
    titled(u"平行線");
    m->createRadiantRuler(r, true);
    titled(u"放射線");
    if (version != 0) {
      m->createCircleRuler(r, true);
      titled(u"同心円");
    }
    m->createOnePointPers(r, true);
    titled(u"1点透視");
    m->createTwoPointPers(r, true);
    titled(u"2点透視");
    m->createThreePointPers(r, true);
    titled(u"3点透視");
  }

  void deleteInitialtRuler(TPaper& p) override {
    TRulerMngr* m = list(p);
    if (m == nullptr) return;
    // Runs from the end so that a removal never shifts an index still to be visited. Counting
    // upwards over six rulers would delete three and then find no ruler at index 3.
    for (Integer i = m->count() - 1; i >= 0; --i) m->deleteAt(i);
  }

  bool eventRulerActivate(TPaper& p, Integer i, bool visible, bool rec) override {
    TRulerMngr* m = list(p);
    TRulerData* r = m != nullptr ? m->getRulerData(i) : nullptr;
    if (r == nullptr) return false;
    // Asking for the state already in force is no edit: it leaves no event and no undo step, and
    // answers false.
    if (i == m->activeIndex() && r->visible() == visible) return false;
    if (rec) {
      if (IPaperRecorder* er = p.__getEventMngr()) er->pushEventRuler(i, viewOf(r), 4, visible, 0);
      // Carries the previous active index and visibility, so it must come before the two setters
      // below.
      p.pushUndo(TUndoObject(), udcnRulerActivate, i, r->uniqueID(), m->activeIndex(),
                 r->visible() ? 1 : 0, TUndoObject());
    }
    r->setVisible(visible);
    m->setActiveIndex(i);
    return true;
  }

  bool eventRulerMove(TPaper& p, Integer cur, Integer dst, bool rec) override {
    TRulerMngr* m = list(p);
    // Both ends must name existing rulers, so dst equal to the count is refused here although an
    // insertion would accept it.
    if (m == nullptr || m->getRulerData(cur) == nullptr || m->getRulerData(dst) == nullptr)
      return false;
    if (rec) {
      // Read before the move, so this is the ruler standing at the target position now, and its ID
      // goes into the undo step. The event's own index is the active ruler's, with cur and dst
      // passed as values.
      TRulerData* atNew = m->getRulerData(dst);
      if (IPaperRecorder* er = p.__getEventMngr())
        er->pushEventRuler(m->activeIndex(), viewOf(atNew), 3, cur, dst);
      p.pushUndo(TUndoObject(), udcnRulerMove, dst, atNew->uniqueID(), cur, 0, TUndoObject());
    }
    return m->moveData(cur, dst);
  }

  bool eventRulerDuplicate(TPaper& p, Integer i, bool rec) override {
    TRulerMngr* m = list(p);
    // The duplicate is made before anything is recorded, because its unique ID is needed for the
    // undo step and exists only afterwards. A failed duplication therefore leaves no trace.
    if (m == nullptr || m->getRulerData(i) == nullptr || !m->duplicateData(i)) return false;
    if (rec) {
      // The copy stands directly behind its source: duplicating index 2 records the undo step for
      // index 3.
      TRulerData* copy = m->getRulerData(i + 1);
      if (IPaperRecorder* er = p.__getEventMngr()) er->pushEventRuler(i, viewOf(copy), 1, 0, 0);
      p.pushUndo(TUndoObject(), udcnRulerDuplicate, i + 1, copy->uniqueID(), 0, 0, TUndoObject());
    }
    return true;
  }

  // The event, the undo record and the removal all take the ruler at the index.
  bool eventRulerRemove(TPaper& p, Integer i, bool rec) override {
    TRulerMngr* m = list(p);
    TRulerData* r = m != nullptr ? m->getRulerData(i) : nullptr;
    if (r == nullptr) return false;
    // Nobody needs the ruler afterwards, so the list frees it.
    if (!rec) return m->removeData(i, false);
    // Pushed while the ruler is still in the list, since the recorder reads index and attributes
    // through the handle.
    if (IPaperRecorder* er = p.__getEventMngr()) er->pushEventRuler(i, viewOf(r), 2, 0, 0);
    const Integer id = r->uniqueID();
    std::unique_ptr<TRulerData> taken;
    if (!m->removeData(i, true, &taken)) return false;
    TUndoObject held = TUndoObject::of<TRulerData>(taken.release());
    // A pushed record owns the ruler from here on. When the push fails the handle is the last
    // owner, and without the free the ruler would leak.
    if (!p.pushUndo(held, udcnRulerRemove, i, id, 0, 0, TUndoObject())) held.free();
    return true;
  }

  bool eventRulerChangeName(TPaper& p, Integer i, const std::u16string& name, bool rec) override {
    TRulerData* r = getRulerData(p, i);
    if (r == nullptr) return false;
    // Has to be read before setTitle replaces it. The new title is set before the event is pushed,
    // because event 5 passes no name and the recorder takes it from the ruler.
    const std::string oldTitle = utf16ToUtf8(r->title());
    r->setTitle(name);
    if (rec) {
      if (IPaperRecorder* er = p.__getEventMngr()) er->pushEventRuler(i, viewOf(r), 5, 0, 0);
      const std::string newTitle = utf16ToUtf8(name);
      // The record keeps copies of both titles.
      p.pushUndo(TUndoObject(), udcnRulerName, i, r->uniqueID(),
                 static_cast<Int64>(reinterpret_cast<std::intptr_t>(oldTitle.c_str())),
                 static_cast<Int64>(reinterpret_cast<std::intptr_t>(newTitle.c_str())),
                 TUndoObject());
    }
    return true;
  }

  // Dispatches on the type of the given ruler, whose pending values hold the new options. For
  // parallel, radiant and circle rulers those values are applied to the ruler at index i, which
  // must be of the same class; a perspective ruler is passed on itself. A type that disagrees with
  // the object's class is refused by the casts.
  bool eventRulerChangeOption(TPaper& p, Integer i, TRulerData& given, bool rec) override {
    switch (given.rulerType()) {
      case typeRulerPersOne:
      case typeRulerPersTwo:
      case typeRulerPersThree: {
        auto* pers = dynamic_cast<TPerspectiveData*>(&given);
        return pers != nullptr && eventPersChangeOption(p, i, *pers, rec);
      }
      case typeRulerParallel: {
        auto* par = dynamic_cast<TParallelData*>(&given);
        return par != nullptr &&
               eventParallelChangeOption(p, i, par->tmpData().color, par->tmpDens(),
                                         par->tmpData().space, rec);
      }
      case typeRulerRadiation: {
        auto* rad = dynamic_cast<TRadiantData*>(&given);
        return rad != nullptr &&
               eventRadiantChangeOption(p, i, rad->tmpData().color, rad->tmpDens(),
                                        rad->tmpData().space, rec);
      }
      case typeRulerCircle: {
        auto* cir = dynamic_cast<TCircleRulerData*>(&given);
        return cir != nullptr &&
               eventCircleRulerChangeOption(p, i, cir->tmpData().color, cir->tmpDens(),
                                            cir->tmpData().radius, rec);
      }
      default:
        return false;
    }
  }

  bool eventRulerChangeDens(TPaper& p, Integer i, Byte opacity, bool rec) override {
    TRulerData* r = getRulerData(p, i);
    if (r == nullptr) return false;
    if (rec) {
      if (IPaperRecorder* er = p.__getEventMngr()) er->pushEventRuler(i, viewOf(r), 6, opacity, 0);
      // Old and new density fit in the step's two numbers, so no copy of the ruler is kept. The
      // old one must be read before setDens.
      p.pushUndo(TUndoObject(), udcnRulerDens, i, r->uniqueID(), r->dens(), opacity, TUndoObject());
    }
    r->setDens(opacity);
    return true;
  }

  void eventRulerVisible(TPaper& p, Integer i, bool visible, bool rec) override {
    TRulerData* r = getRulerData(p, i);
    if (r == nullptr) return;
    // Set before recording, because event 7 passes no value and the recorder reads the visibility
    // from the ruler.
    r->setVisible(visible);
    if (!rec) return;
    if (IPaperRecorder* er = p.__getEventMngr()) er->pushEventRuler(i, viewOf(r), 7, 0, 0);
    // The old value is taken as the opposite of the new one: showing a ruler stores 0 and then 1.
    p.pushUndo(TUndoObject(), udcnRulerVisible, i, r->uniqueID(), visible ? 0 : 1, visible ? 1 : 0,
               TUndoObject());
  }

  // The index parameter is unused; the manager's create methods choose the position.
  bool eventRulerAddFast(TPaper& p, Integer, const std::u16string& name, Integer kind, Byte opacity,
                         const TRect& rect, bool rec) override {
    TRulerMngr* m = list(p);
    // The range check matters for create, which treats any kind it does not list as a circle.
    if (m == nullptr || kind < typeRulerPersOne || kind > typeRulerCircle) return false;
    create(*m, kind, rect);
    TRulerData* r = m->getActiveData();
    if (r == nullptr) return false;
    // Name, density and visibility are set before recordCreate, so the event describes the
    // finished ruler.
    r->setTitle(name);
    r->setDens(opacity);
    r->setVisible(true);
    if (rec) recordCreate(p, *m, rect, 9);
    return true;
  }

  bool eventCreateRuler(TPaper& p, Integer kind, const TRect& rect, bool rec) override {
    TRulerMngr* m = list(p);
    if (m == nullptr || kind < typeRulerPersOne || kind > typeRulerCircle) return false;
    // A parallel ruler is created without a rectangle, so the event is given an empty one too and
    // does not carry an area that had no effect.
    const TRect r = kind == typeRulerParallel ? TRect{} : rect;
    create(*m, kind, r);
    if (m->getActiveData() == nullptr) return false;
    if (rec) recordCreate(p, *m, r, 0);
    // Outside the rec test, so the new ruler ends up visible whether or not the creation is
    // recorded.
    m->getActiveData()->setVisible(true);
    return true;
  }

  // Moves one handle of a perspective ruler. All checks come before the recording, so a refused
  // packet leaves neither event nor undo step.
  bool eventPersMove(TPaper& p, Integer ri, Integer vi, Integer cmd, TPointF pos,
                     bool rec) override {
    TPerspectiveData* r = kindAt<TPerspectiveData>(p, ri);
    if (r == nullptr || !isPointCommand(cmd) || !finitePt(pos)) return false;
    // Only commands in this range address a vanishing point, so only they need vi to be a valid
    // index: with three points 0, 1 and 2 pass, while -1 and 3 are refused. For the other commands
    // vi is not checked.
    if (cmd >= pecVanishing && cmd <= pecLine2Rot2 &&
        (vi < 0 || vi >= Integer(r->vanishingPoints().size())))
      return false;
    if (rec) {
      if (IPaperRecorder* er = p.__getEventMngr())
        er->pushEventRulerPers(viewOf(r), 16, vi, cmd, pos);
      // Taken before movePoint, so that undo gets the ruler as it was.
      pushCopy(p, *r, udcnRulerPersEdit, ri);
    }
    // Without rec this single call is the whole edit, so it opens and closes the edit itself. With
    // rec neither step runs here and only the move is applied.
    if (!rec) r->prepareMovePoint();
    r->movePoint(pos, vi, cmd);
    if (!rec) r->completeMovePoint();
    return true;
  }

  // The pointer c must lead to four points, since all four are read. One non-finite coordinate
  // among the eight refuses the whole edit before it is recorded.
  bool eventPersMoveFloor(TPaper& p, Integer ri, Integer cmd, const TPointF* c, bool rec) override {
    TPerspectiveData* r = kindAt<TPerspectiveData>(p, ri);
    if (r == nullptr || c == nullptr || !TPerspectiveData::isFloorCommand(cmd)) return false;
    for (Integer k = 0; k < 4; ++k)
      if (!finitePt(c[k])) return false;
    if (rec) {
      if (IPaperRecorder* er = p.__getEventMngr()) er->pushEventRulerPers(viewOf(r), 17, cmd, c);
      pushCopy(p, *r, udcnRulerPersEdit, ri);
    }
    if (!rec) r->prepareMovePoint();
    r->movePointFloor(c[0], c[1], c[2], c[3], cmd);
    if (!rec) r->completeMovePoint();
    return true;
  }

  // Rotates the ruler passed in, not the one looked up: the index is only checked to name some
  // ruler and then stored in the undo step. Callers must pass the ruler that stands at i, as
  // eventPersRotAt does.
  bool eventPersRot(TPaper& p, Integer i, TPerspectiveData& r, Single angle, bool rec) override {
    if (getRulerData(p, i) == nullptr || !std::isfinite(angle)) return false;
    if (rec) {
      if (IPaperRecorder* er = p.__getEventMngr())
        er->pushEventRulerPers(viewOf(&r), 18, Integer(pecEyeAngle), angle);
      pushCopy(p, r, udcnRulerPersEdit, i);
    }
    if (!rec) r.prepareMovePoint();
    r.rotEyeLevel(angle, pecEyeAngle);
    if (!rec) r.completeMovePoint();
    return true;
  }

  // Takes no option values, because the caller has already put them into the pending copies of r;
  // completeMovePoint then puts them into effect. The undo copy has to be made before that.
  bool eventPersChangeOption(TPaper& p, Integer i, TPerspectiveData& r, bool rec) override {
    if (getRulerData(p, i) == nullptr) return false;
    if (rec) {
      if (IPaperRecorder* er = p.__getEventMngr()) er->pushEventRuler(i, viewOf(&r), 19, 0, 0);
      pushCopy(p, r, udcnRulerOption, i);
    }
    r.completeMovePoint();
    return true;
  }

  bool eventParallelRulerEdit(TPaper& p, Integer i, Single angle, bool rec) override {
    TParallelData* r = kindAt<TParallelData>(p, i);
    // An angle equal to the current one counts as no edit, so releasing the ruler where it was
    // adds no undo step. The non-finite test is needed as well, because a NaN compares unequal to
    // everything and would pass the last condition.
    if (r == nullptr || !std::isfinite(angle) || angle == r->data().angle) return false;
    if (rec) {
      if (IPaperRecorder* er = p.__getEventMngr())
        er->pushEventRulerParallel(viewOf(r), 33, angle, 0, 0, 0, 0);
      pushCopy(p, *r, udcnRulerParallelEdit, i);
    }
    r->setAngle(angle, false);
    return true;
  }

  bool eventParallelChangeOption(TPaper& p, Integer i, Cardinal color, Byte opacity, Word space,
                                 bool rec) override {
    TParallelData* r = kindAt<TParallelData>(p, i);
    if (r == nullptr) return false;
    if (rec) {
      // Must precede the setDens below, or the undo copy would already carry the edited opacity.
      pushCopy(p, *r, udcnRulerParallelEdit, i);
      // The attributes written with the event carry the edited opacity.
      r->setDens(r->tmpDens());
      if (IPaperRecorder* er = p.__getEventMngr()) {
        // The values applied below, which the replay applies again.
        er->pushEventRulerParallel(viewOf(r), 34, r->tmpData().angle, color, opacity, space, 0);
      }
    }
    r->setDens(opacity);
    r->setColor(color, false);
    r->setSpace(space, false);
    return true;
  }

  bool eventParallelChangeSnapWay(TPaper& p, Integer i, Byte way, bool rec) override {
    TParallelData* r = kindAt<TParallelData>(p, i);
    // Checked before the casts below, so no value above the last snap way reaches the ruler.
    if (r == nullptr || way > proWay3) return false;
    if (rec) {
      pushCopy(p, *r, udcnRulerParallelEdit, i);
      if (IPaperRecorder* er = p.__getEventMngr())
        er->pushEventRulerParallel(viewOf(r), 37, 0, 0, 0, 0, way);
    }
    // Written once with each flag value, so that the ruler's two sets of values agree on the snap
    // way.
    r->setSnapWay(TParallelRulerSnapWay(way), true);
    r->setSnapWay(TParallelRulerSnapWay(way), false);
    return true;
  }

  bool eventRadiantRulerMove(TPaper& p, Integer i, TPointF centre, bool rec) override {
    TRadiantData* r = kindAt<TRadiantData>(p, i);
    if (r == nullptr || !finitePt(centre)) return false;
    if (rec) {
      // The handle still shows the old position at this point, so the new centre travels as a
      // value of the event.
      if (IPaperRecorder* er = p.__getEventMngr())
        er->pushEventRulerRadiant(viewOf(r), 35, centre, 0, 0, 0);
      pushCopy(p, *r, udcnRulerRadiantEdit, i);
    }
    r->setRulerPos(centre);
    return true;
  }

  bool eventRadiantChangeOption(TPaper& p, Integer i, Cardinal color, Byte opacity, Word space,
                                bool rec) override {
    TRadiantData* r = kindAt<TRadiantData>(p, i);
    if (r == nullptr) return false;
    if (rec) {
      // The undo copy is made before any of the three setters runs, so one step restores colour,
      // spacing and density together.
      pushCopy(p, *r, udcnRulerRadiantEdit, i);
      if (IPaperRecorder* er = p.__getEventMngr()) {
        er->pushEventRulerRadiant(viewOf(r), 36, r->tmpData().pos, color, opacity, space);
      }
    }
    r->setColor(color, false);
    r->setSpace(space, false);
    r->setDens(opacity);
    return true;
  }

  bool eventCircleRulerEditMove(TPaper& p, Integer i, Integer cmd, TPointF v, bool rec) override {
    TCircleRulerData* r = kindAt<TCircleRulerData>(p, i);
    // The command arrives as a plain number and is cast to the enumeration below, so the range is
    // tested first.
    if (r == nullptr || !finitePt(v) || cmd < cmdNone || cmd > cmdLeft) return false;
    if (rec) {
      if (IPaperRecorder* er = p.__getEventMngr())
        er->pushEventRulerMoveCircle(viewOf(r), 38, cmd, v);
      pushCopy(p, *r, udcnRulerCircleEdit, i);
    }
    // Without rec the ruler has no edit under way, so one is opened and given its command. With
    // rec cmd goes only into the event, and the move follows the command that the ruler already
    // holds from the edit in progress.
    if (!rec) {
      r->prepareEdit();
      r->setEditCommand(TCircleRulerEditCommand(cmd));
    }
    r->move(v);
    r->endEdit();
    return true;
  }

  // Sets angle and both radii as one edit closed by endEdit, so a single undo step covers them.
  bool eventCircleRulerEditOpt(TPaper& p, Integer i, Single angle, const sFSize& radius,
                               bool rec) override {
    TCircleRulerData* r = kindAt<TCircleRulerData>(p, i);
    if (r == nullptr || !std::isfinite(angle) || !std::isfinite(radius.x) ||
        !std::isfinite(radius.y))
      return false;
    if (rec) {
      if (IPaperRecorder* er = p.__getEventMngr())
        er->pushEventRulerOptCircle(viewOf(r), 39, angle, radius);
      pushCopy(p, *r, udcnRulerCircleEdit, i);
    }
    if (!rec) r->prepareEdit();
    r->setAngle(angle, true);
    r->setRadius(radius, true);
    r->endEdit();
    return true;
  }

  bool eventCircleRulerChangeOption(TPaper& p, Integer i, Cardinal color, Byte opacity,
                                    const sFSize& radius, bool rec) override {
    TCircleRulerData* r = kindAt<TCircleRulerData>(p, i);
    if (r == nullptr || !std::isfinite(radius.x) || !std::isfinite(radius.y)) return false;
    if (rec) {
      // Opacity and colour share one 32-bit value with the opacity in the top byte: opacity 0x80
      // with colour 0x00123456 gives 0x80123456. The mask keeps a top byte in the colour from
      // mixing into the opacity.
      if (IPaperRecorder* er = p.__getEventMngr())
        er->pushEventRulerOptCircle2(viewOf(r), 40,
                                     (Cardinal(opacity) << 24) | (color & 0x00FFFFFFu), radius);
      pushCopy(p, *r, udcnRulerCircleEdit, i);
    }
    // As with the other circle edits, the edit is opened here only without rec, but endEdit closes
    // it in both cases.
    if (!rec) r->prepareEdit();
    r->setDens(opacity);
    r->setColor(color, true);
    r->setRadius(radius, true);
    r->endEdit();
    return true;
  }

  // ---- rulers in recordings ----
  bool rulerEventInfo(const TUndoObject& handle, SRulerEventInfo& info) const override {
    // The handle is untyped at this point and the cast is unchecked, so it must hold a TRulerData,
    // as the handles made by viewOf do.
    const auto* r = static_cast<const TRulerData*>(handle.get());
    if (r == nullptr) return false;
    info.index = r->index();
    info.kind = r->rulerType();
    info.dens = r->dens();
    info.visible = r->visible();
    info.title = r->title();
    info.record.clear();
    const Integer size = rulerRecordSize(info.kind);
    if (size > 0) {
      info.record.assign(std::size_t(size), 0);
      // A ruler that cannot be written leaves an empty record, while the attributes above stay
      // valid and the call still succeeds.
      if (!getKindRecord(*r, info.record.data())) info.record.clear();
    }
    // Cleared for every kind: other rulers report zeros, and persOptionBytes does not write the
    // bytes of vanishing points that a perspective ruler lacks.
    std::fill(std::begin(info.persOptions), std::end(info.persOptions), Byte(0));
    if (const auto* pers = dynamic_cast<const TPerspectiveData*>(r))
      persOptionBytes(*pers, info.persOptions);
    return true;
  }

  // The reverse of rulerEventInfo: builds a ruler from its stored record and attributes and hands
  // it to the document. The data must hold at least the full record of its kind; extra bytes are
  // ignored, and a short record is refused before anything is read.
  bool eventPasteRulerRecord(TPaper& p, Integer i, Integer kind, const Byte* rec, std::size_t n,
                             const std::u16string& title, Byte dens, bool visible) override {
    const Integer size = rulerRecordSize(kind);
    if (rec == nullptr || size <= 0 || n < std::size_t(size)) return false;
    std::unique_ptr<TRulerData> r;
    Byte status = 3;
    if (kind >= typeRulerPersOne && kind <= typeRulerPersThree) {
      r = std::make_unique<TPerspectiveData>(false);
      Byte buf[kPersRulerRecordSize];
      // Copies exactly one record into a buffer of the fixed size, after the length test above, so
      // the reader never works on the caller's memory.
      std::memcpy(buf, rec, sizeof buf);
      status = setPersRulerRecord(r.get(), kind, buf);
    } else if (kind == typeRulerParallel) {
      r = std::make_unique<TParallelData>(false);
      Byte buf[kParallelRulerRecordSize];
      std::memcpy(buf, rec, sizeof buf);
      status = setParallelRulerRecord(r.get(), buf);
    } else if (kind == typeRulerRadiation) {
      r = std::make_unique<TRadiantData>(TRect{}, false);
      Byte buf[kRadiantRulerRecordSize];
      std::memcpy(buf, rec, sizeof buf);
      status = setRadiantRulerRecord(r.get(), buf);
    } else {
      // Reached for the circle only as long as rulerRecordSize gives a positive size to no further
      // kind. A new ruler kind needs its own branch before this one.
      r = std::make_unique<TCircleRulerData>(TRect{}, false);
      Byte buf[kCircleRulerRecordSize];
      std::memcpy(buf, rec, sizeof buf);
      status = setCircleRulerRecord(r.get(), buf);
    }
    // Any status but 0 means the record was not accepted; the half-filled ruler is freed by its
    // unique_ptr and the list stays untouched.
    if (status != 0) return false;
    r->setTitle(title);
    // One class serves all three perspective kinds, so the exact type is set from the packet's
    // kind.
    r->setRulerType(TRulerType(kind));
    r->setDens(dens);
    r->setVisible(visible);
    // The release ends this function's ownership: the ruler now belongs to the handle given to the
    // document.
    return p.eventPasteNewRuler(i, TUndoObject::of<TRulerData>(r.release()), false);
  }

  // Reads the layout that persOptionBytes writes: colours of four bytes at offsets 0 to 24 and
  // visibility bytes at 28 to 34. The pointer comes without a length, so the caller must provide
  // at least 35 bytes.
  bool eventPersOptionPacket(TPaper& p, Integer i, const Byte* o) override {
    TPerspectiveData* r = kindAt<TPerspectiveData>(p, i);
    if (r == nullptr || o == nullptr) return false;
    const auto colorAt = [&](std::size_t at) {
      Cardinal c;
      // Copied bytewise, because the packet need not be aligned for a Cardinal. The bytes are
      // taken in the machine's own order, as persOptionBytes puts them.
      std::memcpy(&c, o + at, 4);
      return c;
    };
    // The pending copies are first reset from the live data, here and for the points and grid
    // below. Otherwise positions left over from an earlier edit would come into effect together
    // with the new colours.
    r->tmpEyeLevel() = r->eyeLevel();
    r->tmpEyeLevel().color = colorAt(0);
    r->tmpEyeLevel().visible = o[28] != 0;
    // The type decides how many points the packet describes: a two-point ruler reads colours at 4
    // and 8 and visibility at 29 and 30. The loop is also bounded by the size of the list itself.
    const std::size_t points = r->rulerType() == typeRulerPersOne   ? 1
                               : r->rulerType() == typeRulerPersTwo ? 2
                                                                    : 3;
    r->tmpVanishings() = r->vanishingPoints();
    for (std::size_t k = 0; k < points && k < r->tmpVanishings().size(); ++k) {
      SVanishingPoint& v = r->tmpVanishings()[k];
      // The packet has one colour and one visibility per vanishing point, so both of its lines get
      // the same; the writing side takes them from persLine1.
      v.persLine1.color = v.persLine2.color = colorAt(4 + 4 * k);
      v.persLine1.visible = v.persLine2.visible = o[29 + k] != 0;
    }
    SPersGridData& g = r->tmpGridPoint();
    g = r->gridPoint();
    g.floorColor = colorAt(16);
    g.wall1Color = colorAt(20);
    g.wall2Color = colorAt(24);
    g.floorVisible = o[32] != 0;
    g.wall1Visible = o[33] != 0;
    g.wall2Visible = o[34] != 0;
    // Applied without recording, since the packet already comes from a recorded event.
    return eventPersChangeOption(p, i, *r, false);
  }

  bool eventPersRotAt(TPaper& p, Integer i, Single angle) override {
    TPerspectiveData* r = kindAt<TPerspectiveData>(p, i);
    // A missing ruler or one of another kind ends here, before the reference is formed.
    return r != nullptr && eventPersRot(p, i, *r, angle, false);
  }

 private:
  // Each case writes into a buffer of its own record size and copies it out only on success, so a
  // failure leaves out unchanged. The caller must provide rulerRecordSize bytes for the ruler's
  // type.
  static bool getKindRecord(const TRulerData& r, Byte* out) {
    switch (r.rulerType()) {
      case typeRulerPersOne:
      case typeRulerPersTwo:
      case typeRulerPersThree: {
        Byte buf[kPersRulerRecordSize];
        if (getPersRulerRecord(&r, buf) != 0) return false;
        std::memcpy(out, buf, sizeof buf);
        return true;
      }
      case typeRulerParallel: {
        Byte buf[kParallelRulerRecordSize];
        if (getParallelRulerRecord(&r, buf) != 0) return false;
        std::memcpy(out, buf, sizeof buf);
        return true;
      }
      case typeRulerRadiation: {
        Byte buf[kRadiantRulerRecordSize];
        if (getRadiantRulerRecord(&r, buf) != 0) return false;
        std::memcpy(out, buf, sizeof buf);
        return true;
      }
      case typeRulerCircle: {
        Byte buf[kCircleRulerRecordSize];
        if (getCircleRulerRecord(&r, buf) != 0) return false;
        std::memcpy(out, buf, sizeof buf);
        return true;
      }
      default:
        return false;
    }
  }

  // The option packet of a perspective ruler's pending copies: seven colours, seven visibility
  // bytes; vanishing points it does not have stay zero.
  static void persOptionBytes(const TPerspectiveData& r, Byte (&o)[36]) {
    const auto put = [&](std::size_t at, Cardinal c) { std::memcpy(o + at, &c, 4); };
    put(0, r.tmpEyeLevel().color);
    o[28] = r.tmpEyeLevel().visible ? 1 : 0;
    const TArrayVanishingPoint& v = r.tmpVanishings();
    // The limit of three protects the layout: a fourth point would land on offset 16, the floor
    // colour, and on byte 32, the floor's visibility.
    for (std::size_t k = 0; k < 3 && k < v.size(); ++k) {
      put(4 + 4 * k, v[k].persLine1.color);
      o[29 + k] = v[k].persLine1.visible ? 1 : 0;
    }
    const SPersGridData& g = r.tmpGridPoint();
    put(16, g.floorColor);
    put(20, g.wall1Color);
    put(24, g.wall2Color);
    o[32] = g.floorVisible ? 1 : 0;
    o[33] = g.wall1Visible ? 1 : 0;
    o[34] = g.wall2Visible ? 1 : 0;
  }

  // Nil when the document's list is not a TRulerMngr, so callers test the result before using it.
  static TRulerMngr* list(const TPaper& p) { return rulerMngrOf(p.__getRulerMngr()); }

  template <class T>
  T* kindAt(const TPaper& p, Integer i) const {
    // The cast of nil is nil, so one test by the caller covers a bad index, a missing list and a
    // ruler of another kind.
    return dynamic_cast<T*>(getRulerData(p, i));
  }

  // Callers have already limited kind to the known range, which is why the default case can stand
  // for the circle. They then reach the new ruler as the active one.
  static void create(TRulerMngr& m, Integer kind, const TRect& r) {
    switch (kind) {
      case typeRulerPersOne:
        m.createOnePointPers(r, false);
        break;
      case typeRulerPersTwo:
        m.createTwoPointPers(r, false);
        break;
      case typeRulerPersThree:
        m.createThreePointPers(r, false);
        break;
      case typeRulerParallel:
        m.createParallelRuler(false);
        break;
      case typeRulerRadiation:
        m.createRadiantRuler(r, false);
        break;
      default:
        m.createCircleRuler(r, false);
        break;
    }
  }

  // Runs after the creation and takes the active ruler as the new one, so nothing may change the
  // active index in between. Both callers have checked that an active ruler exists, as r is used
  // here without a test. The undo step needs no object, because the ruler itself stays in the
  // list.
  static void recordCreate(TPaper& p, TRulerMngr& m, const TRect& rect, Byte code) {
    const Integer a = m.activeIndex();
    TRulerData* r = m.getRulerData(a);
    if (IPaperRecorder* er = p.__getEventMngr()) er->pushEventRuler(a, viewOf(r), rect, code);
    p.pushUndo(TUndoObject(), udcnRulerInsert, a, r->uniqueID(), 0, 0, TUndoObject());
  }

  // The undo step holding a copy of the ruler as it is (a perspective copy with its handles
  // inactive); the copy is freed when the step cannot be pushed.
  static void pushCopy(TPaper& p, const TRulerData& r, udCmdName cn, Integer i) {
    // Must be called before the edit, as the clone is the state that undo returns to. The step
    // stores the unique ID of the listed ruler, not that of the clone.
    std::unique_ptr<TRulerData> copy = r.clone();
    if (auto* pers = dynamic_cast<TPerspectiveData*>(copy.get())) pers->setActiveStatusAll(false);
    TUndoObject held = TUndoObject::of<TRulerData>(copy.release());
    if (!p.pushUndo(held, cn, i, r.uniqueID(), 0, 0, TUndoObject())) held.free();
  }
};

// One instance can serve all documents, since it keeps no state between calls.
TRulerOperations g_rulerOperations;

}  // namespace

IRulerOperations& rulerOperations() { return g_rulerOperations; }

}  // namespace vg
