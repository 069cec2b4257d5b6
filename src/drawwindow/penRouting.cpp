// The routing of pen samples. When the main window has pen rules it decides what a sample of
// the paint tool does (pen down, move or up; the eraser end; the auto-scroll timer); without
// them the least rules hold: the free-hand paint tool paints with the pen (pressure above 0
// begins or continues the stroke, pressure 0 or the release ends it) and turning the pen to its
// eraser end (or back) tells the main window to switch the tool. Every other tool, or a
// temporary tool picked by the keys, gets the pen as the left mouse button.
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/penInput.h"

#include <cmath>

namespace vg {

namespace {

void setStylus(TDrawInput& w, bool AEraser) {
  if (AEraser == w.FPenInverted) return;
  w.FPenInverted = AEraser;
  w.mainWindow().SetStylusSwitch(AEraser);
}

enum class TRouted : Byte { noRules, asMouse, done };

// The main window's rules: none, the stylus end set and the sample left to the mouse road, or
// the sample painted.
TRouted routeByMainWindow(TDrawInput& w, const TNormalizePacket& APacket, TPenPhase APhase,
                          bool APaintRoad, TPoint APos) {
  const bool pressed = APhase != ppRelease && APacket.NPressure > 0;
  const QPoint g = w.window().canvasWidget()->mapToGlobal(QPoint(0, 0));
  const TPointF screen{APacket.X + static_cast<Single>(g.x()),
                       APacket.Y + static_cast<Single>(g.y())};
  SPenRouteResult r;
  if (!w.mainWindow().routePen(pressed, APacket.Altitude < 0, screen, r)) return TRouted::noRules;
  if (r.setStylus) setStylus(w, r.eraser);
  if (!APaintRoad) return TRouted::asMouse;
  w.setAutoScroll(r.autoScroll);
  switch (r.stage) {
    case 1:
    case 2:
      w.strokes().AddPacket(APacket, w.FPenPainting ? siStroking : siBeginStroke, false);
      w.FPenPainting = true;
      break;
    case 3:
      w.strokes().AddPacket(APacket, siEndStroke, false);
      w.FPenPainting = false;
      break;
    default:
      if (!pressed && !w.FPenPainting && APhase == ppMove) w.FormMouseMove(0, APos.x, APos.y);
      break;
  }
  return TRouted::done;
}

}  // namespace

void routePenPacket(TDrawInput& w, const TNormalizePacket& APacket, TPenPhase APhase) {
  const TPoint pos{static_cast<Integer>(std::floor(APacket.X)),
                   static_cast<Integer>(std::floor(APacket.Y))};
  const bool painting = w.effectiveToolSubMode() == tskDrawLocus && !w.isHookSysMode() &&
                        (w.window().FDrawWindowState & stateBit(stLBtn)) == 0;
  const bool paintRoad = w.FPenPainting || (painting && APhase != ppRelease);
  const TRouted routed = routeByMainWindow(w, APacket, APhase, paintRoad, pos);
  if (routed == TRouted::done) return;
  if (routed == TRouted::noRules) setStylus(w, APacket.Altitude < 0);
  if (routed == TRouted::noRules && paintRoad) {
    if (APhase != ppRelease && APacket.NPressure > 0) {
      w.strokes().AddPacket(APacket, w.FPenPainting ? siStroking : siBeginStroke, false);
      w.FPenPainting = true;
    } else if (w.FPenPainting) {
      w.strokes().AddPacket(APacket, siEndStroke, false);
      w.FPenPainting = false;
    } else if (APhase == ppMove) {
      w.FormMouseMove(0, pos.x, pos.y);
    }
    return;
  }
  // Other tools: the pen is the left button.
  switch (APhase) {
    case ppPress:
      w.FormMouseDown(mbLeft, ssLeft, pos.x, pos.y);
      break;
    case ppMove:
      w.FormMouseMove(APacket.NPressure > 0 ? ssLeft : 0, pos.x, pos.y);
      break;
    case ppRelease:
      w.FormMouseUp(mbLeft, ssLeft, pos.x, pos.y);
      break;
  }
}

}  // namespace vg
