// The drawing window's normalised pen sample: what the tablet and the mouse deliver, in
// screen or client pixels with pressure and orientation scaled to 0..1. The brush engine
// reads X, Y, NPressure and Altitude; the pen-input code fills the rest.
#pragma once

#include "core/types.h"

namespace vg {

struct TNormalizePacket {
  Single X = 0;
  Single Y = 0;
  Single NPressure = 0;  // 0..1
  Single Azimuth = 0;
  Single Altitude = 1.0f;  // an initialised packet stands upright
  Single Twist = 0;
  Cardinal Status = 0;
  Integer Time = 0;
  Cardinal SerialNumber = 0;
  Cardinal Buttons = 0;
};
static_assert(sizeof(TNormalizePacket) == 40);

}  // namespace vg
