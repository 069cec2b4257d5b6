// Figure strokes: a completed figure becomes one ordinary brush stroke (a begin packet, a move
// packet per point, an end packet) through the window's stroke road, so it is recorded, undone
// and redone like a free-hand stroke of the same brush. For the figure the brush's pressure
// response, interpolation, correction and smoothing are off, so that the stroke passes exactly
// through the figure's points at pressure 1.
#include <new>
#include <vector>

#include "brush/stroke.h"
#include "brush/strokeMngr4.h"
#include "brush/strokeMngr5.h"
#include "document/olderStrokeMngr.h"
#include "document/rotEllipse.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/figureTools.h"
#include "drawwindow/windowAccess.h"

namespace vg {

namespace {

TStrokePacket figurePacket(TStrokeInfo AInfo, Single x, Single y) {
  TStrokePacket k;
  k.info = AInfo;
  k.x = x;
  k.y = y;
  k.pressure = 1.0f;
  k.tilt = 1.0f;
  return k;
}

// The stroke through the points, closed back to the first when AClose and the ends differ.
template <class Pt>
bool paintPoints(TDrawInput& w, const Pt* APoints, Integer ACount, bool AClose,
                 bool AClientToPaper) {
  TStroke* stroke = w.mainWindow().stroke();
  if (stroke == nullptr || APoints == nullptr || ACount <= 0) return false;
  TStrokePackets& road = w.strokes();
  for (Integer i = 0; i < ACount; ++i) {
    TStrokePacket k =
        figurePacket(i == 0 ? siBeginStroke : siStroking, static_cast<Single>(APoints[i].x),
                     static_cast<Single>(APoints[i].y));
    road.doPaint(k, stroke, false, AClientToPaper);
  }
  const Pt last = APoints[ACount - 1];
  if (AClose && !(APoints[0].x == last.x && APoints[0].y == last.y)) {
    TStrokePacket k = figurePacket(siStroking, static_cast<Single>(APoints[0].x),
                                   static_cast<Single>(APoints[0].y));
    road.doPaint(k, stroke, false, AClientToPaper);
  }
  TStrokePacket end =
      figurePacket(siEndStroke, static_cast<Single>(last.x), static_cast<Single>(last.y));
  road.chkStrokeEnd(end, stroke, false, false, AClientToPaper);
  return true;
}

bool snappingActive(TDrawInput& w) { return w.canSnapRuler() || w.canSnapGrid(); }

bool drawExecBox(TDrawInput& w) {
  if (figurePosNum(w) <= 3) return false;
  return paintPolygon(w, 4);
}

// The count of entries to paint, the pointer stored as the moving end unless the placed
// (already snapped) points make the figure.
Integer figureCount(TDrawInput& w, TPoint APointer, bool APlacedOnly) {
  std::vector<TPoint>& list = figurePoints(w);
  const Integer posNum = TDrawWindowAccess::posNum(w.window());
  if (posNum <= 0 || list.empty()) return 0;
  Integer n;
  if (APlacedOnly) {
    n = posNum - 2;
  } else {
    list[static_cast<std::size_t>(posNum - 1)] = APointer;
    n = posNum - 1;
  }
  if (n >= 1 && n < posNum &&
      !(list[static_cast<std::size_t>(n - 1)] == list[static_cast<std::size_t>(n)]))
    n += 1;
  return n;
}

bool drawExecPolygon(TDrawInput& w, TPoint APointer) {
  const Integer n = figureCount(w, APointer, snappingActive(w));
  return n > 1 && paintPolygon(w, n);
}

bool drawExecLine(TDrawInput& w, TPoint APointer, eDRAWMODE AMode) {
  const bool placed = snappingActive(w) && AMode == DRAWMODE_POLYLINE;
  const Integer n = figureCount(w, APointer, placed);
  return n > 1 && paintPolyline(w, n);
}

bool drawExecEllipse(TDrawInput& w, TPoint APointer) {
  TInputFigureSpace space(w);
  const SEllipseAxis e = calcEllipseAxisPoints(
      space, w.FFirstPos, APointer, space.constrainKeyDown(), space.centerKeyDown(), false);
  std::vector<TPointF> outline(4 * 1025);
  Integer n = 0;
  if (!makeEllipsePoints(outline.data(), static_cast<Integer>(outline.size()), e.left, e.right,
                         e.top, n, true) ||
      n <= 0)
    return false;
  paintPolygonF(w, outline.data(), n, false);
  return true;
}

bool drawExecCurve(TDrawInput& w, TPoint APointer) {
  TDrawWindow& win = w.window();
  if (!hasState(win, stMultiSelect)) return false;
  const TViewGeometry& g = win.geometry();
  const TPointF A = g.ViewPos2PaperPos(w.FFigure.curvePos0, 0);
  const TPointF B = g.ViewPos2PaperPos(w.FFigure.curvePos1, 0);
  const TPointF C = g.ViewPos2PaperPos(APointer, 0);
  win.FDrawWindowState &= ~stateBit(stMultiSelect);
  std::vector<TPointF> pts;
  makeCurvePaperPoints(pts, A, B, C);
  if (pts.size() <= 1) return false;
  paintPolylineF(w, pts.data(), static_cast<Integer>(pts.size()), false);
  return true;
}

// The older stroke managers take a figure's settings: no pressure on size or opacity, linear
// interpolation, no smoothing or correction. The current generation is left as it is.
void prepareStrokeManager(TPaper& APaper) {
  const ePaintLevel level = APaper.getActPaintLevel();
  IOlderStrokeMngr* m = APaper.getStrokeMngr();
  if (m == nullptr) return;
  SStrokeParam p{};
  if (level == PAINT_LEVEL_kX5) {
    if (CStrokeMngr5* e = m->engine5()) {
      e->getParam(p);
      p.enbPrsRadius = 0;
      p.enbPrsOpaque = 0;
      e->setParam(p);
      e->setInterpolateType(iptLinear);
      e->setSmoothLevel(0);
    }
  } else if (level == PAINT_LEVEL_kX1 || level == PAINT_LEVEL_kX2 || level == PAINT_LEVEL_kX4) {
    if (CStrokeMngr* e = m->engine4()) {
      e->getParam(p);
      p.enbPrsRadius = 0;
      p.enbPrsOpaque = 0;
      p.interpolateType = iptLinear;
      p.smooth = 0;
      e->setParam(p);
      e->setCorrection(corRaw);
    }
  }
}

// A figure that failed part-way: a stroke it began is ended (what was painted stays, as one
// stroke); true when there was one.
bool endAfterFailure(TDrawInput& w, TStroke* AStroke) {
  TStrokePackets& road = w.strokes();
  if (!road.isStrokingNow()) return false;
  try {
    TStrokePacket end = figurePacket(siEndStroke, 0, 0);
    road.chkStrokeEnd(end, AStroke, false, false, false);
  } catch (...) {
    // The end failing too leaves the stroke as the document has it.
  }
  return true;
}

}  // namespace

bool paintPolyline(TDrawInput& w, Integer ACount) {
  return paintPoints(w, figurePoints(w).data(), std::min(ACount, Integer(figurePoints(w).size())),
                     false, true);
}

bool paintPolygon(TDrawInput& w, Integer ACount) {
  const Integer n = std::min(ACount, Integer(figurePoints(w).size()));
  return paintPoints(w, figurePoints(w).data(), n, n > 2, true);
}

bool paintPolylineF(TDrawInput& w, const TPointF* APoints, Integer ACount, bool AClientToPaper) {
  return paintPoints(w, APoints, ACount, false, AClientToPaper);
}

bool paintPolygonF(TDrawInput& w, const TPointF* APoints, Integer ACount, bool AClientToPaper) {
  return paintPoints(w, APoints, ACount, ACount > 2, AClientToPaper);
}

bool eventDrawExecute(TDrawInput& w, TPoint, TPoint& AP1, eDRAWMODE AMode, bool) {
  TDrawWindow& win = w.window();
  TPaper* paper = win.Paper();
  TStroke* stroke = w.mainWindow().stroke();
  if (paper == nullptr || stroke == nullptr) return false;
  const bool ifTrans = stroke->PenIfTrans(), ifSize = stroke->PenIfSize();
  IStrokeDocument* doc = w.strokes().document();
  if (doc != nullptr) doc->setInterpolate(false);
  stroke->m_bRawPoint = true;
  stroke->m_bDrawShape = true;
  stroke->SetPenIfTrans(false);
  stroke->SetPenIfSize(false);
  bool done = false;
  try {
    prepareStrokeManager(*paper);
    switch (AMode) {
      case DRAWMODE_BOX:
        done = drawExecBox(w);
        break;
      case DRAWMODE_POLYGON:
        done = drawExecPolygon(w, AP1);
        break;
      case DRAWMODE_ELLIPSE:
        done = drawExecEllipse(w, AP1);
        break;
      case DRAWMODE_LINE: {
        TInputFigureSpace space(w);
        if (!figurePoints(w).empty()) correctLinePos(space, figurePoints(w)[0], AP1);
        done = drawExecLine(w, AP1, AMode);
        break;
      }
      case DRAWMODE_POLYLINE:
        done = drawExecLine(w, AP1, AMode);
        break;
      case DRAWMODE_CURVE:
        done = drawExecCurve(w, AP1);
        break;
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    done = endAfterFailure(w, stroke);
    w.stopOnOutOfMemory();
  } catch (...) {
    done = endAfterFailure(w, stroke);
    w.stopOnException();
  }
  stroke->SetPenIfTrans(ifTrans);
  stroke->SetPenIfSize(ifSize);
  stroke->m_bRawPoint = false;
  stroke->m_bDrawShape = false;
  if (doc != nullptr) doc->setInterpolate(true);
  if (done) win.setModified(true);
  return done;
}

bool drawExecute(TDrawInput& w, const TPoint* A, const TPoint* B) {
  eDRAWMODE mode;
  if (!figureDrawMode(w, mode)) return false;
  const TPoint p0 = A != nullptr ? *A : w.FFirstPos;
  TPoint p1 = B != nullptr ? *B : w.FLastpos;
  return eventDrawExecute(w, p0, p1, mode, true);
}

bool playDrawing(TDrawInput& w, eDRAWMODE AMode, TPoint AP0, TPoint AP1, Integer ACount) {
  figurePosNum(w) = ACount;
  w.FFirstPos = AP0;
  return eventDrawExecute(w, AP0, AP1, AMode, false);
}

}  // namespace vg
