// The least routing of pen samples: the free-hand paint tool paints with the pen (pressure
// above 0 begins or continues the stroke, pressure 0 or the release ends it); every other tool,
// or a temporary tool picked by the keys, gets the pen as the left mouse button. Turning the pen
// to its eraser end (or back) tells the main window to switch the tool.
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/penInput.h"

#include <cmath>

namespace vg {

void routePenPacket(TDrawInput& w, const TNormalizePacket& APacket, TPenPhase APhase) {
  const bool eraser = APacket.Altitude < 0;
  if (eraser != w.FPenInverted) {
    w.FPenInverted = eraser;
    w.mainWindow().SetStylusSwitch(eraser);
  }
  const TPoint pos{static_cast<Integer>(std::floor(APacket.X)),
                   static_cast<Integer>(std::floor(APacket.Y))};
  const bool painting = w.effectiveToolSubMode() == tskDrawLocus && !w.isHookSysMode() &&
                        (w.window().FDrawWindowState & stateBit(stLBtn)) == 0;
  if (w.FPenPainting || (painting && APhase != ppRelease)) {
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
