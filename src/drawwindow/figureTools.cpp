/*
 * Carries a figure from press to execution. drawLDown starts the point list, drawLHold moves its
 * last entry and figureLUp either executes the figure or, for shapes marked multi, places another
 * point and waits. Such a figure ends by double click, by key or, for a curve, by a further press.
 * The steps share the window's point list with its separate count, its state bits and
 * FIsCurveMode, and the input's FFirstPos and FLastpos. The guide functions draw that same list
 * over the image while the figure is open.
 */
#include "drawwindow/figureTools.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <new>

#include "core/TrueCnvs.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowAccess.h"
#include "platform/platform.h"

namespace vg {

namespace {

// What the handlers need to know of a shape: multi makes a release add a point instead of
// finishing, closed is handed on as FIsClosedLine, and guide draws the open figure.
struct SShapeInfo {
  bool multi, closed;
  void (*guide)(TDrawInput&, TMTC&);
};

// Indexed by eDRAWMODE.
const SShapeInfo& shapeInfo(eDRAWMODE m) {
  // The rows must stay in the order of eDRAWMODE; a mode beyond the table falls back to the box
  // row.
  static const SShapeInfo kShapes[] = {
      {false, true, showGuideBox},      // DRAWMODE_BOX
      {true, true, showGuidePolygon},   // DRAWMODE_POLYGON
      {false, true, showGuideEllipse},  // DRAWMODE_ELLIPSE
      {false, false, showGuideOpen},    // DRAWMODE_LINE
      {true, false, showGuideOpen},     // DRAWMODE_POLYLINE
      {true, false, showGuideOpen},     // DRAWMODE_CURVE
  };
  return kShapes[static_cast<std::size_t>(m) < std::size(kShapes) ? m : 0];
}

// Ends the button interaction inside a set left-button state (the figure is dropped or done).
void stopInsideLBtn(TDrawInput& w) {
  // The bit is off on return even if it was set on entry.
  setWindowBit(w, stLBtn, true);
  w.stopCurrentEvent();
  setWindowBit(w, stLBtn, false);
}

void dropCurve(TDrawInput& w) {
  // Were this flag left set, the next press in drawLDown would execute a curve instead of starting
  // one.
  w.window().FIsCurveMode = false;
  stopInsideLBtn(w);
}

void afterExecute(TDrawInput& w, bool AAnts) {
  TDrawWindow& win = w.window();
  if (AAnts)
    win.UpdatePaperView(nullptr);
  else
    win.view().UpdatePaperView(nullptr);
  TDrawWindowAccess::Repaint(win);
  if (win.Paper() != nullptr) {
    const sSize s = win.Paper()->PaperSize();
    const sRect r{0, 0, s.x, s.y};
    // The merge covers the whole paper, not just the figure's bounds.
    win.StartMergeThread(&r, true, false);
  }
}

bool isSelectMode(TDrawInput& w) {
  return toolSubKindToSysMode(w.GetToolSubMode()) == SYSMODE_SELECT;
}

// Dotted black lines through the points over an image whose rows run top-down.
template <class Fn>
void paintGuide(TMTC& AImage, Fn fn) {
  // The distance between the first two rows is measured below, so an image of one row cannot be
  // drawn on.
  if (AImage.Width() <= 0 || AImage.Height() <= 1) return;
  auto* row0 = reinterpret_cast<uchar*>(AImage.seekPixel(0, 0));
  auto* row1 = reinterpret_cast<uchar*>(AImage.seekPixel(0, 1));
  // QImage is given a top-down buffer of four bytes per pixel without gaps; an image laid out
  // otherwise gets no guide. The buffer is wrapped, not copied, so the painter writes straight
  // into AImage.
  if (row1 - row0 != qsizetype(AImage.Width()) * 4) return;
  QImage img(row0, AImage.Width(), AImage.Height(), qsizetype(AImage.Width()) * 4,
             QImage::Format_RGB32);
  QPainter p(&img);
  QPen pen(Qt::black, 0, Qt::DotLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  fn(p);
}

QPolygon polygonOf(const TPoint* APoints, Integer n) {
  QPolygon poly;
  poly.reserve(n);
  for (Integer i = 0; i < n; ++i) poly << QPoint(APoints[i].x, APoints[i].y);
  return poly;
}

// The number of entries in use; the vector itself may be longer because it holds spare entries.
Integer listCount(TDrawInput& w) { return TDrawWindowAccess::posNum(w.window()); }

}  // namespace

void setWindowBit(TDrawInput& w, TDrawWindowStateItem s, bool on) {
  if (on)
    w.window().FDrawWindowState |= stateBit(s);
  else
    w.window().FDrawWindowState &= ~stateBit(s);
}
bool windowBit(const TDrawInput& w, TDrawWindowStateItem s) { return hasState(w.window(), s); }
TPointF pointF(TPoint p) { return {static_cast<Single>(p.x), static_cast<Single>(p.y)}; }
TPointF paperPosOf(TDrawInput& w, TPoint p) { return w.window().geometry().ViewPos2PaperPos(p, 0); }

// ---------------------------------------------------------------------------------------
// The figure space

TPointF TInputFigureSpace::viewToPaper(TPoint v) const {
  return FIn.window().geometry().ViewPos2PaperPos(v, 0);
}
TPointF TInputFigureSpace::paperToView(TPointF p) const {
  return FIn.window().geometry().PaperPos2ViewPos(p, 0);
}
bool TInputFigureSpace::constrainKeyDown() const {
  return constrainKeyOf(FIn.keyDown(platform::kVkShift), FIn.keyDown(platform::kVkControl),
                        FIn.profile().UseOldShortCut);
}
bool TInputFigureSpace::centerKeyDown() const {
  return centerKeyOf(FIn.keyDown(platform::kVkShift), FIn.keyDown(platform::kVkControl),
                     FIn.profile().UseOldShortCut);
}
bool TInputFigureSpace::gridSnapActive() const { return FIn.canSnapGrid(); }
SGridSnapView TInputFigureSpace::gridView() const { return FIn.gridSnapView(); }
bool TInputFigureSpace::rulerSnapActive() const { return FIn.canSnapRuler(); }
bool TInputFigureSpace::snapPaint(TPoint A, TPoint& B) { return FIn.snapPaintView(A, B); }
void TInputFigureSpace::snapBox(TPointF A, TPointF B, std::array<TPointF, 4>& q) {
  FIn.snapBox(A, B, q);
}

// ---------------------------------------------------------------------------------------
// The point list

std::vector<TPoint>& figurePoints(TDrawInput& w) { return TDrawWindowAccess::posList(w.window()); }
Integer& figurePosNum(TDrawInput& w) { return TDrawWindowAccess::posNumRef(w.window()); }

bool figureDrawMode(const TDrawInput& w, eDRAWMODE& AMode) {
  // Modes after DRAWMODE_CURVE have no row in the shape table and are refused here. On false,
  // AMode is not to be used.
  return toolSubKindToDrawMode(AMode, w.GetToolSubMode()) && AMode <= DRAWMODE_CURVE;
}

bool inMultiSelect(const TDrawInput& w) { return windowBit(w, stMultiSelect); }

void growPosList(TDrawInput& w) {
  std::vector<TPoint>& list = figurePoints(w);
  const Integer n = figurePosNum(w);
  // Guarantees that the entries n and n + 1 can be written. With n = 8 and 10 entries, 8 + 2
  // reaches the size and the list grows to 20. Call it before taking element addresses, since
  // growing may move the elements.
  if (static_cast<std::size_t>(n) + 2 >= list.size()) list.resize(list.size() + 10);
}

bool beginPosList(TDrawInput& w, TPoint APos) {
  w.FLastpos = APos;
  if (!w.window().setupPosList(10)) {
    w.stopCurrentEvent();
    return false;
  }
  std::vector<TPoint>& list = figurePoints(w);
  figurePosNum(w) = 2;
  // The first entry is the placed start, the second the moving end that follows the pointer.
  list[0] = list[1] = APos;
  return true;
}

void requestGuideRepaint(TDrawInput& w) {
  setWindowBit(w, stShowGlyph, true);
  setWindowBit(w, stDirty, true);
  TDrawWindowAccess::Repaint(w.window());
}

void figureFinish(TDrawInput& w, TPoint APos) {
  // With stIgnore set the figure is not executed, but its guide is still taken down and the view
  // refreshed.
  if (!windowBit(w, stIgnore)) w.callExeProc(&w.FFirstPos, &APos);
  setWindowBit(w, stShowGlyph, false);
  setWindowBit(w, stDirty, false);
  afterExecute(w, isSelectMode(w));
}

void figureAddPoint(TDrawInput& w, TPoint APos) {
  growPosList(w);
  eDRAWMODE mode = DRAWMODE_BOX;
  const bool curve = figureDrawMode(w, mode) && mode == DRAWMODE_CURVE;
  std::vector<TPoint>& list = figurePoints(w);
  Integer& n = figurePosNum(w);
  TInputFigureSpace space(w);
  if (!curve) {
    if (w.canSnapGrid()) {
      snapViewPointToGrid(space, APos);
    } else if (w.canSnapRuler()) {
      // A point the ruler does not accept is not added; the list and the count stay as they were.
      if (!w.snapPaintView(w.FFirstPos, APos)) return;
    }
    // FFirstPos moves on to the newest point, so the next ruler snap starts there and figureLUp
    // compares the next release with it.
    w.FFirstPos = w.FLastpos = APos;
    n += 1;
    // The new point takes the place of the moving end and a fresh moving end is put on top of it.
    // From the start state n = 2, the count becomes 3 and entries 1 and 2 both hold the point.
    list[static_cast<std::size_t>(n - 2)] = list[static_cast<std::size_t>(n - 1)] = APos;
  } else if (w.window().FIsCurveMode) {
    dropCurve(w);
    return;
  } else {
    // The first release fixes the curve's far end, corrected from the start in list[0]. From now
    // on pointer moves bend the curve, and the next press executes it.
    TPoint q = APos;
    correctLinePos(space, list[0], q);
    w.FFigure.curvePos1 = q;
    list[2] = APos;
    n += 1;
    w.window().FIsCurveMode = true;
  }
  w.FFigure.tmpFPos = paperPosOf(w, APos);
}

void figureRemoveLastPoint(TDrawInput& w, TPoint APos) {
  eDRAWMODE mode = DRAWMODE_BOX;
  if (figureDrawMode(w, mode) && mode == DRAWMODE_CURVE) {
    dropCurve(w);
    return;
  }
  Integer& n = figurePosNum(w);
  if (n < 2) {
    w.stopCurrentEvent();
    return;
  }
  growPosList(w);
  std::vector<TPoint>& list = figurePoints(w);
  // The last placed point's entry becomes the moving end: with n = 4, entries 0 to 2 are placed
  // and 3 moves; afterwards n = 3 and entry 2 is the one drawLHold overwrites.
  n -= 1;
  list[static_cast<std::size_t>(n)] = APos;
  w.window().UpdateView();
  TDrawWindowAccess::Repaint(w.window());
  w.FFigure.tmpFPos = paperPosOf(w, list[static_cast<std::size_t>(n - 1)]);
}

void figureCancel(TDrawInput& w) {
  setWindowBit(w, stMultiSelect, false);
  w.window().restoreSmoothZoom();
  // Without stDirty no button interaction is cancelled; only the multi-point state, the zoom and
  // the view are dealt with.
  if (windowBit(w, stDirty)) {
    if (windowBit(w, stMBtn) && windowBit(w, stHookSysMode))
      w.cancelButton(mbMiddle, ssMiddle, nullptr);
    else
      w.cancelButtonLR(true, nullptr);
    setWindowBit(w, stShowGlyph, false);
    setWindowBit(w, stDirty, false);
  }
  w.window().UpdateView();
}

void appendLassoPoint(TDrawInput& w, TPoint APos) {
  growPosList(w);
  std::vector<TPoint>& list = figurePoints(w);
  Integer& n = figurePosNum(w);
  // Unlike in figureAddPoint, the second copy lies beyond the count, as a spare entry after the
  // last lasso point.
  list[static_cast<std::size_t>(n)] = list[static_cast<std::size_t>(n) + 1] = APos;
  n += 1;
}

void offsetPosList(TDrawInput& w, Integer dx, Integer dy) {
  if (figurePosNum(w) <= 0 || (dx == 0 && dy == 0)) return;
  TDrawWindowAccess::offsetPosList(w.window(), dx, dy);
}

// ---------------------------------------------------------------------------------------
// The DRAW record

void drawLDown(TDrawInput& w, TShiftState, const TPoint* APos) {
  if (APos == nullptr) return;
  w.tools().dragMoveObjectExecute();
  w.FFigure.FScrollPos = w.scrollPosition();
  eDRAWMODE mode;
  if (!figureDrawMode(w, mode)) return;
  // In curve mode this press supplies the bending point, so the curve is executed at once and then
  // closed.
  if (mode == DRAWMODE_CURVE && w.window().FIsCurveMode) {
    w.callExeProc(nullptr, APos);
    dropCurve(w);
    return;
  }
  // A figure in progress ignores the press; its point is added on release by figureLUp.
  if (inMultiSelect(w)) return;
  TPoint p = *APos;
  TInputFigureSpace space(w);
  if (w.canSnapGrid())
    snapViewPointToGrid(space, p);
  else if (w.canSnapRuler())
    w.initRulerSnap();
  // FFirstPos keeps the unsnapped position while the list gets the snapped one. figureLUp can thus
  // tell a click from a drag by comparing raw positions, and the box and ellipse calculations do
  // their own snapping.
  w.FFirstPos = *APos;
  if (!beginPosList(w, p)) return;
  const SShapeInfo& info = shapeInfo(mode);
  setWindowBit(w, stMultiSelect, info.multi);
  w.FFigure.FIsClosedLine = info.closed;
  setWindowBit(w, stFirst, false);
  setWindowBit(w, stShowGlyph, true);
  if (mode == DRAWMODE_CURVE) w.FFigure.curvePos0 = *APos;
  w.FDragging = true;
  w.FFigure.tmpFPos = paperPosOf(w, *APos);
}

void drawLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  // A pointer that has not moved changes nothing. Releasing or pressing a modifier key therefore
  // shows in the guide only with the next movement.
  if (APos == nullptr || *APos == w.FLastpos) return;
  stdMouseMove(w, AShift, APos);
  eDRAWMODE mode;
  if (!figureDrawMode(w, mode)) return;
  TInputFigureSpace space(w);
  std::vector<TPoint>& list = figurePoints(w);
  Integer& n = figurePosNum(w);
  if (inMultiSelect(w)) {
    if (mode == DRAWMODE_CURVE && w.window().FIsCurveMode) {
      // The flattened outline replaces the whole list, including the placed points. That is why
      // the two ends are kept apart in curvePos0 and curvePos1.
      makeCurveGuide(w.FFigure.curvePos0, w.FFigure.curvePos1, *APos, list);
      n = static_cast<Integer>(list.size());
    } else if (n > 1 || (mode == DRAWMODE_CURVE && n > 0)) {
      TPoint q = *APos;
      // A segment is corrected from the point placed before it, entry n - 2; the branch's test n >
      // 1 keeps that index valid after points were removed. A curve's chord starts at list[0].
      const TPoint from = mode == DRAWMODE_CURVE ? list[0] : list[static_cast<std::size_t>(n - 2)];
      correctLinePos(space, from, q);
      list[static_cast<std::size_t>(n - 1)] = q;
    }
    w.FFigure.tmpFPos2 = paperPosOf(w, *APos);
  } else if (mode == DRAWMODE_BOX) {
    const bool sq = space.constrainKeyDown(), ct = space.centerKeyDown();
    const std::array<TPoint, 4> c = calcBoxCorners(space, w.FFirstPos, *APos, sq, ct);
    if (list.size() < 5) list.resize(5);
    for (std::size_t i = 0; i < 4; ++i) list[i] = c[i];
    // A count of 4 marks the corners as ready. After a click without movement it is still 2, and
    // the box is neither shown nor painted.
    n = 4;
    w.FFigure.tmpFPos2 = paperPosOf(w, c[2]);
  } else if (mode == DRAWMODE_ELLIPSE) {
    n = makeEllipseGuide(space, w.FFirstPos, *APos, space.constrainKeyDown(), space.centerKeyDown(),
                         list);
    // makeEllipseGuide empties the list when the two points are too close. The entries added here
    // keep it usable, while n = 0 still hides the guide.
    if (list.size() < 4) list.resize(4);
  } else if (mode == DRAWMODE_LINE) {
    n = 2;
    TPoint q = *APos;
    correctLinePos(space, list[0], q);
    list[1] = q;
    w.FFigure.tmpFPos2 = paperPosOf(w, *APos);
  }
  setWindowBit(w, stShowGlyph, true);
  w.FLastpos = *APos;
  requestGuideRepaint(w);
  w.setAutoScroll(true);
}

// While a multi-point figure is open its moving end follows the pointer with no button held, so a
// plain move is treated like a hold.
void drawMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  if (inMultiSelect(w))
    drawLHold(w, AShift, APos);
  else
    stdMouseMove(w, AShift, APos);
}

void figureLUp(TDrawInput& w, TShiftState, const TPoint* APos) {
  if (APos == nullptr) return;
  w.FDragging = false;
  try {
    eDRAWMODE mode = DRAWMODE_BOX;
    const bool curve = figureDrawMode(w, mode) && mode == DRAWMODE_CURVE;
    // A single-drag shape is complete on release. Otherwise a release away from FFirstPos adds a
    // point; one exactly on it is a mere click, which adds nothing and gives up a curve.
    if (!inMultiSelect(w)) {
      figureFinish(w, *APos);
    } else if (!(*APos == w.FFirstPos)) {
      figureAddPoint(w, *APos);
      setWindowBit(w, stDirty, true);
    } else if (curve) {
      dropCurve(w);
    }
    w.setSnapEnd();
  } catch (const std::bad_alloc&) {
    w.stopOnOutOfMemory();
  } catch (...) {
    w.stopOnException();
  }
}

void figureDblClk(TDrawInput& w, TShiftState, const TPoint* APos) {
  // With the grabber control showing, a double click resets its scale and leaves the figure alone.
  if (w.palette().grabberControlVisible()) {
    w.palette().setGrabberScale(1.0f);
    return;
  }
  if (!inMultiSelect(w) || APos == nullptr) return;
  eDRAWMODE mode = DRAWMODE_BOX;
  if (figureDrawMode(w, mode) && mode == DRAWMODE_CURVE) {
    dropCurve(w);
    return;
  }
  try {
    TPoint p = *APos;
    // Executed before the interaction is ended, because the executors read the point list and its
    // count.
    w.callExeProc(&w.FFirstPos, &p);
    stopInsideLBtn(w);
    afterExecute(w, true);
  } catch (const std::bad_alloc&) {
    w.stopOnOutOfMemory();
  } catch (...) {
    w.stopOnException();
  }
}

void figureRDown(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  // While a multi-point figure is open the right button takes back points; only otherwise does it
  // pick. figureRHold and figureRUp make the same distinction, so they do nothing during such a
  // figure.
  if (inMultiSelect(w)) {
    if (APos != nullptr) figureRemoveLastPoint(w, *APos);
  } else {
    rbtnPickDown(w, AShift, APos);
  }
}

void figureRHold(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  if (!inMultiSelect(w)) rbtnPickHold(w, AShift, APos);
}

void figureRUp(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  if (!inMultiSelect(w)) rbtnPickUp(w, AShift, APos);
}

void figureKeyDown(TDrawInput& w, Word AVKey, Integer) {
  // A middle button counts as an interaction only together with stHookSysMode; without a middle
  // button, the left or the right one does. Keys are ignored when neither a button nor a
  // multi-point figure is active.
  const bool button = windowBit(w, stMBtn) ? windowBit(w, stHookSysMode)
                                           : (windowBit(w, stLBtn) || windowBit(w, stRBtn));
  if (!inMultiSelect(w) && !button) return;
  try {
    // Key 27 abandons the figure; key 32 executes it with the last pointer position as its end.
    if (AVKey == 27) {
      figureCancel(w);
    } else if (AVKey == 32) {
      TPoint p = w.FLastpos;
      w.callExeProc(&w.FFirstPos, &p);
      w.stopCurrentEvent();
      setWindowBit(w, stMultiSelect, false);
      setWindowBit(w, stShowGlyph, false);
      afterExecute(w, isSelectMode(w));
    }
  } catch (const std::bad_alloc&) {
    w.stopOnOutOfMemory();
  } catch (...) {
    w.stopOnException();
  }
}

void drawShow(TDrawInput& w, TMTC& AImage) {
  eDRAWMODE mode;
  if (figurePoints(w).empty() || !figureDrawMode(w, mode)) return;
  shapeInfo(mode).guide(w, AImage);
}

// ---------------------------------------------------------------------------------------
// Guides

void drawGuideOpen(TMTC& AImage, const TPoint* APoints, Integer n) {
  if (APoints == nullptr || n <= 0) return;
  paintGuide(AImage, [&](QPainter& p) { p.drawPolyline(polygonOf(APoints, n)); });
}

void drawGuideClosed(TMTC& AImage, const TPoint* APoints, Integer n) {
  if (APoints == nullptr || n <= 0) return;
  // drawPolygon joins the last point to the first, so the list need not repeat the first point.
  paintGuide(AImage, [&](QPainter& p) { p.drawPolygon(polygonOf(APoints, n)); });
}

void drawGuideFilled(TMTC& AImage, const TPoint* APoints, Integer n) {
  if (APoints == nullptr || n <= 0) return;
  paintGuide(AImage, [&](QPainter& p) {
    // The opaque background paints the gaps between the dots white, so the line shows on dark
    // areas too. The interior stays empty because paintGuide sets no brush.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(Qt::white);
    p.drawPolygon(polygonOf(APoints, n));
  });
}

void showGuideBox(TDrawInput& w, TMTC& AImage) {
  if (listCount(w) >= 4) drawGuideClosed(AImage, figurePoints(w).data(), 4);
}

// The polygon closes through its moving end back to the first point: what the execution paints.
void showGuidePolygon(TDrawInput& w, TMTC& AImage) {
  const Integer n = listCount(w);
  if (n > 1)
    drawGuideClosed(AImage, figurePoints(w).data(), n);
  else if (n == 1)
    drawGuideOpen(AImage, figurePoints(w).data(), 1);
}

void showGuideEllipse(TDrawInput& w, TMTC& AImage) {
  const Integer n = listCount(w);
  // A count of 0 from makeEllipseGuide means the ellipse is too small or degenerate, and nothing
  // is drawn.
  if (n > 1) drawGuideClosed(AImage, figurePoints(w).data(), n);
}

void showGuideOpen(TDrawInput& w, TMTC& AImage) {
  const Integer n = listCount(w);
  if (n >= 1) drawGuideOpen(AImage, figurePoints(w).data(), n);
}

}  // namespace vg
