// Snapping: the window's switch and target (grid or rulers), the predicates the tools and the
// stroke road ask, and the ruler snap of strokes and figures: a free-hand stroke is projected
// onto the ruler's direction once its direction is known (a perspective line, one of the
// parallel directions, a ray from a radial centre), and on a concentric-circle ruler the window
// paints the stroke itself along the ring of snap points.
#include <algorithm>
#include <cmath>

#include "brush/stroke.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/gridRulerDisplay.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/radiantRuler.h"

namespace vg {

namespace {

// The four rectangle and polygon sub-modes carry their own detail here, so the palette's current
// detail is not consulted for them. For another sub-mode the palette decides. canSnapRuler hands
// the result to the ruler together with the raw sub-mode.
TToolDetail snapToolDetail(const TDrawInput& w) {
  switch (w.GetToolSubMode()) {
    case tskFillRectangle:
      return tdFillRectangle;
    case tskFillPolygon:
      return tdFillPolygon;
    case tskSelectRectangle:
      return tdSelectRectangle;
    case tskSelectPolygon:
      return tdSelectPolygon;
    default:
      return w.palette().toolDetail();
  }
}

TPoint truncToPoint(TPointF p) { return {figureToInt(p.x), figureToInt(p.y)}; }

TStrokePacket ringPacket(TStrokeInfo AInfo, TPointF p, Single APressure) {
  TStrokePacket k;
  k.info = AInfo;
  k.x = p.x;
  k.y = p.y;
  k.pressure = APressure;
  k.tilt = 1.0f;
  return k;
}

}  // namespace

bool TDrawInput::canSnapGrid() const { return bSnap && isSnapGrid() && FGridVisible; }

bool TDrawInput::canSnapRuler() const {
  if (!bSnap || !isSnapRuler()) return false;
  const TPaper* p = FWindow.Paper();
  if (!canUseRuler(p)) return false;
  const TRulerData* r = p->getActiveRulerData();
  return r != nullptr && r->canSnap(snapToolDetail(*this), GetToolSubMode());
}

// Reads FIsSnapping, so on a circle ruler this stays false until a snapPaint call with AFix has
// been accepted.
bool TDrawInput::isSnapFigure() const {
  const TPaper* p = FWindow.Paper();
  const TRulerData* r = p != nullptr ? p->getActiveRulerData() : nullptr;
  return r != nullptr && FIsSnapping && r->rulerType() == typeRulerCircle;
}

void TDrawInput::changeSnap() {
  bSnap = !bSnap;
  stateSet(stSnap, bSnap);
}

// The argument is ignored: the call selects the target, even with false, and leaves bSnap as it
// was.
void TDrawInput::setSnapGrid(bool) { FSnapType = sntSnapGrid; }

void TDrawInput::setSnapRuler(bool) { FSnapType = sntSnapRuler; }

void TDrawInput::changeSnapRuler() {
  // Switches off only when ruler snapping is already in force. With bSnap on and the grid as
  // target, the result is true, so snapping stays on and moves to the rulers. When it does switch
  // off, the ruler remains the target for the next time.
  bSnap = !(bSnap && isSnapRuler());
  stateSet(stSnap, bSnap);
  setSnapRuler(bSnap);
}

void TDrawInput::initRulerSnap() { FIsSnapping = false; }

void TDrawInput::setRulerSnapBegin(Single X, Single Y) {
  // FIsSnapBegin keeps the first press: a repeated call changes nothing until setRulerSnapEnd
  // clears it.
  if (!canSnapRuler() || FIsSnapBegin) return;
  FFirstPos = {figureToInt(X), figureToInt(Y)};
  // FFirstPos above is in view coordinates, while this one is on the paper. snapCircle needs the
  // paper position for the press angle and the first packet.
  FSnapBeginPos = FWindow.geometry().ViewPos2PaperPos(TPointF{X, Y}, 0);
  FIsSnapping = false;
  FIsSnapBegin = true;
  // Interpolation stays off while the ruler guides the stroke; setRulerSnapEnd turns it on again.
  if (IStrokeDocument* d = strokes().document()) d->setInterpolate(false);
}

void TDrawInput::setRulerSnapEnd() {
  if (!canSnapRuler()) return;
  if (IStrokeDocument* d = strokes().document()) d->setInterpolate(true);
  FIsSnapBegin = false;
  FIsSnapping = false;
}

void TDrawInput::setSnapEnd() {
  if (isSnapGrid()) {
    FIsSnapping = false;
    FGridLock.end();
  } else {
    setRulerSnapEnd();
  }
}

// Integer front end of the floating-point snapPaint. AConvert says the points are view positions;
// otherwise they are taken as paper positions. APos0 is left alone, while APos1 is written back
// even when the answer is false.
bool TDrawInput::snapPaint(TPoint& APos0, TPoint& APos1, Single APrs, bool AFix, bool AConvert) {
  const TViewGeometry& g = FWindow.geometry();
  TPointF a = pointF(APos0), b = pointF(APos1);
  if (AConvert) {
    a = g.ViewPos2PaperPos(a, 0);
    b = g.ViewPos2PaperPos(b, 0);
  }
  const bool r = snapPaint(a, b, APrs, AFix);
  if (AConvert) b = g.PaperPos2ViewPos(b, 0);
  APos1 = truncToPoint(b);
  return r;
}

// AFix is false, so this call does not latch the direction, and the next one may choose another.
bool TDrawInput::snapPaintView(TPoint A, TPoint& B) { return snapPaint(A, B, 1.0f, false, true); }

// Works in two stages. While FIsSnapping is false, the ruler picks its direction from the two
// paper points, and false means no direction yet. Then APos1 is projected. AFix latches the
// choice, so later calls skip the first stage and the stroke cannot change direction midway.
bool TDrawInput::snapPaint(TPointF& APos0, TPointF& APos1, Single APrs, bool AFix) {
  TPaper* paper = FWindow.Paper();
  TRulerData* r = paper != nullptr ? paper->getActiveRulerData() : nullptr;
  if (r == nullptr) return false;
  const TViewGeometry& g = FWindow.geometry();
  eDRAWMODE dm;
  const bool figure = toolSubKindToDrawMode(dm, GetToolSubMode());
  const TRulerType kind = r->rulerType();
  const bool pers =
      kind == typeRulerPersOne || kind == typeRulerPersTwo || kind == typeRulerPersThree;
  if (!FIsSnapping) {
    // The start tests are given view positions, while the direction itself is set from the paper
    // positions. Figures skip the start tests.
    const TPointF v0 = g.PaperPos2ViewPos(APos0, 0), v1 = g.PaperPos2ViewPos(APos1, 0);
    if (pers) {
      auto& p = static_cast<TPerspectiveData&>(*r);
      setPersViewPos(p, g, false);
      if (!figure && !TPerspectiveData::canSnapStart(v0, v1)) return false;
      p.setSnapPaint(APos0, APos1);
    } else if (kind == typeRulerParallel) {
      // Two equal points give no direction, so the caller has to come back with a later sample.
      if (APos0 == APos1) return false;
      auto& p = static_cast<TParallelData&>(*r);
      if (!figure && !p.canSnapStart(v0, v1)) return false;
      p.setSnapType(APos0, APos1);
    } else if (kind == typeRulerRadiation) {
      if (APos0 == APos1) return false;
    } else if (kind == typeRulerCircle) {
      if (APos0 == APos1) return false;
      // Builds the ring from the current position, not from the press; snapCircle then indexes
      // into it.
      static_cast<TCircleRulerData&>(*r).makeSnapPoints(APos1);
    } else {
      return false;
    }
    FIsSnapping = AFix;
  }
  if (pers) {
    static_cast<TPerspectiveData&>(*r).snapPaint(APos0, APos1);
  } else if (kind == typeRulerParallel) {
    // The temporary copy keeps the caller's APos0 out of the ruler's reach.
    static_cast<TParallelData&>(*r).snapPaint(TPointF(APos0), APos1);
  } else if (kind == typeRulerRadiation) {
    static_cast<TRadiantData&>(*r).snapPaint(TPointF(APos0), APos1);
  } else if (kind == typeRulerCircle) {
    // APos1 goes in by value and comes back unprojected: on a circle the result is the paint
    // itself.
    snapCircle(APos1, APrs, false);
  }
  return true;
}

void TDrawInput::snapBox(TPointF APos1, TPointF APos2, std::array<TPointF, 4>& q) {
  TPaper* paper = FWindow.Paper();
  TRulerData* r = paper != nullptr ? paper->getActiveRulerData() : nullptr;
  if (r == nullptr) return;
  const TRulerType kind = r->rulerType();
  // On other rulers q keeps what the caller put there.
  if (kind != typeRulerPersOne && kind != typeRulerPersTwo && kind != typeRulerPersThree) return;
  auto& p = static_cast<TPerspectiveData&>(*r);
  p.setSnapBox(APos1, APos2);
  p.snapBox(APos1, APos2, q[0], q[1], q[2], q[3]);
}

void TDrawInput::paintSnapArc(const TPointF* ARing, Integer n, Integer AFrom, Integer ATo,
                              Single APressure, bool AClientToPaper, bool AStrokeEnd) {
  const Single p0 = FSnpaLastPressure;
  // Stored before the index checks, so a rejected or empty arc still moves the pressure on for the
  // next one.
  FSnpaLastPressure = APressure;
  if (AFrom < 0 || AFrom >= n || ATo < 0 || ATo >= n) return;
  if (AStrokeEnd) {
    // Zero is exempt because one less would be no ring index.
    if (ATo != AFrom && ATo != 0) ATo -= 1;
  } else if (AFrom == ATo) {
    return;
  }
  TStroke* stroke = mainWindow().stroke();
  if (stroke == nullptr) return;
  // Spreads the pressure change over the points, both ends included. From index 10 to 13 with
  // pressure going from 0.2 to 0.6, the step is 0.4 / 4 = 0.1, and the points get 0.3, 0.4, 0.5
  // and 0.6.
  const Single step = (APressure - p0) / static_cast<Single>(std::abs(ATo - AFrom) + 1);
  Single p = p0;
  auto put = [&](Integer i) {
    p += step;
    TStrokePacket k = ringPacket(siStroking, ARing[i], std::clamp(p, 0.0f, 1.0f));
    strokes().doPaint(k, stroke, false, AClientToPaper);
  };
  stateSet(stSnapFigure, true);
  Integer from = AFrom;
  const Integer quarter = n / 4, threeQuarters = n - n / 4;
  // A jump between the first and last quarter is taken as crossing the seam. With n = 360, going
  // from 2 to 357 walks 2, 1, 0, then continues from 359 down to 357. Without this the plain loop
  // would paint nearly the whole ring the other way round.
  if (from < quarter && ATo >= threeQuarters) {
    for (Integer i = from; i >= 0; --i) put(i);
    put(n - 1);
    from = n - 1;
  } else if (from >= threeQuarters && ATo < quarter) {
    for (Integer i = from; i <= n - 1; ++i) put(i);
    put(0);
    from = 0;
  }
  if (from <= ATo)
    for (Integer i = from; i <= ATo; ++i) put(i);
  else
    for (Integer i = from; i >= ATo; --i) put(i);
  stateSet(stSnapFigure, false);
}

void TDrawInput::snapCircle(TPointF APos, Single APressure, bool AStrokeEnd) {
  TPaper* paper = FWindow.Paper();
  TRulerData* r = paper != nullptr ? paper->getActiveRulerData() : nullptr;
  if (r == nullptr || r->rulerType() != typeRulerCircle) return;
  auto& c = static_cast<TCircleRulerData&>(*r);
  const TArrayCircleRulerList ring = c.snapPoints();
  Integer last = c.snapLastIndex() % kCircleRulerPoints;
  Integer cur = c.getSnapIndex(APos);
  const Single begin = c.getSnapAngle(FSnapBeginPos);
  // Keeps the arc from starting behind the press. If ring[4] lies at angle 40, the press at 43 and
  // cur is 8, last becomes 5. The second branch mirrors this for falling indices.
  if (cur > last && begin > c.getSnapAngle(ring[std::size_t(last)]))
    last += 1;
  else if (cur < last && begin < c.getSnapAngle(ring[std::size_t(last)]))
    last -= 1;
  const Single at = c.getSnapAngle(APos);
  // Keeps the arc from running past the pen: with ring[8] at angle 80 and the pen at 78, a rising
  // arc ends at 7.
  if (cur > last && c.getSnapAngle(ring[std::size_t(cur)]) > at)
    cur -= 1;
  else if (cur < last && at < c.getSnapAngle(ring[std::size_t(cur)]))
    cur += 1;
  // The one-point corrections above can step off either end of the ring.
  last = std::clamp(last, 0, kCircleRulerPoints - 1);
  cur = std::clamp(cur, 0, kCircleRulerPoints - 1);
  // Recorded before the stroke is looked up, so the next arc starts here even if nothing is
  // painted now.
  c.setSnapLastIndex(static_cast<Word>(cur));
  TStroke* stroke = mainWindow().stroke();
  if (stroke == nullptr) return;
  // A running stroke is continued or ended here. Without one, zero pressure paints nothing, and
  // only positive pressure reaches the begin below.
  if (strokes().isStrokingNow() || APressure <= 0) {
    if (APressure > 0) {
      if (last != cur)
        paintSnapArc(ring.data(), kCircleRulerPoints, last, cur, APressure, false, AStrokeEnd);
      stateSet(stSnapFigure, true);
      // The arc stops at whole ring points; this packet adds the pen's own snapped position.
      TStrokePacket k = ringPacket(siStroking, c.getSnapPos(APos), APressure);
      strokes().doPaint(k, stroke, false, false);
      stateSet(stSnapFigure, false);
      FSnpaLastPressure = APressure;
    }
    if (AStrokeEnd && strokes().isStrokingNow()) {
      stateSet(stSnapFigure, true);
      TStrokePacket k = ringPacket(siEndStroke, ring[std::size_t(cur)], APressure);
      strokes().chkStrokeEnd(k, stroke, false, true, false);
      stateSet(stSnapFigure, false);
    }
    return;
  }
  // The first accepted sample begins the stroke at the ring point of the press, pressure 0,
  // through the stroke road (the document's paint level picks the begin).
  stateSet(stSnapFigure, true);
  TStrokePacket k = ringPacket(siBeginStroke, c.getSnapPos(FSnapBeginPos), 0);
  strokes().doPaint(k, stroke, false, false);
  stateSet(stSnapFigure, false);
  // Lets the first arc ramp up from zero.
  FSnpaLastPressure = 0;
}

}  // namespace vg
