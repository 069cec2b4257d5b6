/*
 * Turns a Qt tablet event into one TNormalizePacket. tabletPacket fills the packet field by field,
 * asking for the device's capabilities before it reads pressure, tilt or rotation, and hands the
 * tilt to tiltToOrientation. The sign of the altitude carries the eraser end to the routing step,
 * so the eraser step must follow the tilt step.
 */
#include "drawwindow/penInput.h"

#include <QInputDevice>
#include <QPointingDevice>
#include <QTabletEvent>
#include <cmath>

namespace vg {

void tiltToOrientation(Single AXTilt, Single AYTilt, Single& AAzimuth, Single& AAltitude) {
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  // The tangents are the pen's sideways lean per unit of height. An X tilt of 45 with no Y tilt
  // gives a lean of 1, azimuth 0.25 and altitude 0.5.
  const double tx = std::tan(AXTilt * kRad);
  const double ty = std::tan(AYTilt * kRad);
  const double lean = std::sqrt(tx * tx + ty * ty);
  if (lean == 0) {
    AAzimuth = 0;
    AAltitude = 1.0f;
    return;
  }
  double az = std::atan2(tx, -ty) / (2 * 3.14159265358979323846);
  if (az < 0) az += 1.0;
  AAzimuth = static_cast<Single>(az);
  AAltitude = static_cast<Single>(std::atan2(1.0, lean) / (90.0 * kRad));
}

TNormalizePacket tabletPacket(const QTabletEvent& AEvent, bool ASubPixel) {
  TNormalizePacket p;
  const QPointF pos = AEvent.position();
  p.X = static_cast<Single>(ASubPixel ? pos.x() : std::floor(pos.x()));
  p.Y = static_cast<Single>(ASubPixel ? pos.y() : std::floor(pos.y()));
  const QPointingDevice* dev = AEvent.pointingDevice();
  const QInputDevice::Capabilities caps =
      dev != nullptr ? dev->capabilities() : QInputDevice::Capabilities{};
  p.NPressure = caps.testFlag(QInputDevice::Capability::Pressure)
                    ? static_cast<Single>(AEvent.pressure())
                    : 1.0f;
  // A release carries no pressure, even where the missing axis gave 1 above.
  if (AEvent.type() == QEvent::TabletRelease) p.NPressure = 0;
  if (caps.testFlag(QInputDevice::Capability::XTilt) ||
      caps.testFlag(QInputDevice::Capability::YTilt))
    tiltToOrientation(static_cast<Single>(AEvent.xTilt()), static_cast<Single>(AEvent.yTilt()),
                      p.Azimuth, p.Altitude);
  if (dev != nullptr && dev->pointerType() == QPointingDevice::PointerType::Eraser)
    p.Altitude = -std::fabs(p.Altitude);
  if (caps.testFlag(QInputDevice::Capability::Rotation)) {
    double t = AEvent.rotation() / 360.0;
    // Taking off the floor wraps negative turns too: -90 degrees is -0.25, which becomes 0.75.
    t -= std::floor(t);
    p.Twist = static_cast<Single>(t);
  }
  p.Time = static_cast<Integer>(AEvent.timestamp());
  p.Buttons = static_cast<Cardinal>(AEvent.buttons().toInt());
  p.SerialNumber = dev != nullptr ? static_cast<Cardinal>(dev->systemId()) : 0;
  return p;
}

}  // namespace vg
