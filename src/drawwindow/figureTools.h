// The figure tools: a straight line, a quadratic curve, a polyline, a rectangle, an ellipse or
// a polygon drawn with the current brush. While the artist drags or clicks the window collects
// the figure's points in view pixels (the window's point list), shows a dotted guide over the
// view, and on completion hands them to the execute procedure, which paints them as one brush
// stroke. The point list, the multi-click protocol, the release, double-click, right-button,
// key and cancel procedures and the guide painters are shared with the selection and fill
// shape tools.
//
// In a multi-click figure the entries 0 .. posNum - 2 are the placed points and entry
// posNum - 1 is the moving end that follows the pointer.
#pragma once

#include <vector>

#include "core/modedef.h"
#include "drawwindow/drawWindow.h"
#include "core/types.h"
#include "drawwindow/eventProcs.h"
#include "drawwindow/figureGeometry.h"

namespace vg {

class TDrawInput;
class TMTC;

// The figure state of one window while a figure is made.
struct SFigureState {
  TPoint curvePos0{}, curvePos1{};  // the curve's chord
  bool FIsClosedLine = false;
  TPoint FScrollPos{};
  TPointF tmpFPos{}, tmpFPos2{};  // paper positions of the start and the current end
};

// The figure space of a window: its view conversions, modifier keys and snapping.
class TInputFigureSpace final : public IFigureSpace {
 public:
  explicit TInputFigureSpace(TDrawInput& AInput) : FIn(AInput) {}
  TPointF viewToPaper(TPoint AViewPos) const override;
  TPointF paperToView(TPointF APaperPos) const override;
  bool constrainKeyDown() const override;
  bool centerKeyDown() const override;
  bool gridSnapActive() const override;
  SGridSnapView gridView() const override;
  bool rulerSnapActive() const override;
  bool snapPaint(TPoint A, TPoint& B) override;
  void snapBox(TPointF A, TPointF B, std::array<TPointF, 4>& q) override;

 private:
  TDrawInput& FIn;
};

// Small helpers the tools share: a window state bit, a view point as floats and as a paper
// position (full size).
void setWindowBit(TDrawInput& w, TDrawWindowStateItem s, bool on);
bool windowBit(const TDrawInput& w, TDrawWindowStateItem s);
TPointF pointF(TPoint p);
TPointF paperPosOf(TDrawInput& w, TPoint p);

// The window's point list.
std::vector<TPoint>& figurePoints(TDrawInput& w);
Integer& figurePosNum(TDrawInput& w);

// The draw mode of the current tool sub-kind; false for tools that draw no figure.
bool figureDrawMode(const TDrawInput& w, eDRAWMODE& AMode);

// ---- Shared procedures (the selection and fill tools use them too) ----
bool inMultiSelect(const TDrawInput& w);
// Starts the point list at the press: both first entries at pos.
bool beginPosList(TDrawInput& w, TPoint APos);
void figureAddPoint(TDrawInput& w, TPoint APos);
void figureFinish(TDrawInput& w, TPoint APos);
void figureRemoveLastPoint(TDrawInput& w, TPoint APos);
void figureCancel(TDrawInput& w);
void appendLassoPoint(TDrawInput& w, TPoint APos);
void offsetPosList(TDrawInput& w, Integer dx, Integer dy);
void requestGuideRepaint(TDrawInput& w);
// Makes room for two more entries (the list grows by 10).
void growPosList(TDrawInput& w);

// ---- The DRAW record ----
void drawLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void drawLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void drawMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void figureLUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void figureDblClk(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void figureRDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void figureRHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void figureRUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void figureKeyDown(TDrawInput& w, Word AVKey, Integer AKeyData);
void drawShow(TDrawInput& w, TMTC& AImage);

// ---- Guides (dotted lines over the composition image) ----
void drawGuideOpen(TMTC& AImage, const TPoint* APoints, Integer n);
void drawGuideClosed(TMTC& AImage, const TPoint* APoints, Integer n);
// A closed outline whose gaps between the dots are white (the fill tools).
void drawGuideFilled(TMTC& AImage, const TPoint* APoints, Integer n);
void showGuideBox(TDrawInput& w, TMTC& AImage);
void showGuidePolygon(TDrawInput& w, TMTC& AImage);
void showGuideEllipse(TDrawInput& w, TMTC& AImage);
void showGuideOpen(TDrawInput& w, TMTC& AImage);

// ---- Figure strokes ----
// The DRAW record's exeProc: the figure of the tool's draw mode from the point list.
bool drawExecute(TDrawInput& w, const TPoint* A, const TPoint* B);
// Paints the figure of mode AMode from the point list (AP1 the final pointer position, which the
// line mode corrects); true when something was painted.
bool eventDrawExecute(TDrawInput& w, TPoint AP0, TPoint& AP1, eDRAWMODE AMode, bool ARecord);
// A figure from a prepared point list of ACount entries.
bool playDrawing(TDrawInput& w, eDRAWMODE AMode, TPoint AP0, TPoint AP1, Integer ACount);
// One stroke through the first ACount entries of the point list (closed for the polygon), or
// through float points (view pixels with AClientToPaper, else paper pixels).
bool paintPolyline(TDrawInput& w, Integer ACount);
bool paintPolygon(TDrawInput& w, Integer ACount);
bool paintPolylineF(TDrawInput& w, const TPointF* APoints, Integer ACount, bool AClientToPaper);
bool paintPolygonF(TDrawInput& w, const TPointF* APoints, Integer ACount, bool AClientToPaper);

}  // namespace vg
