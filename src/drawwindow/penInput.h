// The pen road: Qt's tablet events become TNormalizePacket samples, and one routing step
// decides what each sample does in the window (paint through the stroke road, or act as the
// mouse for the other tools). The main window may replace routePenPacket with its own rules;
// nothing else sends pen packets.
#pragma once

#include "brush/penPacket.h"
#include "core/types.h"

class QTabletEvent;

namespace vg {

class TDrawInput;

// Azimuth (0..1 of a turn clockwise from the top of the screen) and altitude (1 upright, 0
// lying flat) of a pen tilted by xTilt, yTilt degrees.
void tiltToOrientation(Single AXTilt, Single AYTilt, Single& AAzimuth, Single& AAltitude);

// The sample of a tablet event at its canvas position: with ASubPixel clear the position is
// the cursor's pixel. Pressure 1 without a pressure axis; altitude negative for an eraser.
TNormalizePacket tabletPacket(const QTabletEvent& AEvent, bool ASubPixel);

enum TPenPhase : Byte { ppPress, ppMove, ppRelease };

// The routing step: a pen sample of a phase in this window.
void routePenPacket(TDrawInput& w, const TNormalizePacket& APacket, TPenPhase APhase);

}  // namespace vg
