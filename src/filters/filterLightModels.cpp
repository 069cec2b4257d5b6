// The light models of the lighting filter. Every step is rounded to single precision where the
// model stores it, so that the kernel, its reference and the dialog's views agree bit for bit.
#include <cmath>
#include <cstdint>
#include <memory>

#include "core/exUtils.h"
#include "filters/lightingFilters.h"

namespace vg {
namespace {

constexpr double kLightPi = 3.14159265358979323846;

// Colour byte * power / 100 in 64 bits (a recorded power may be any 32-bit value).
Single lightStrength(Byte AByte, Integer APower) {
  return Single(double(std::int64_t(AByte) * APower) / 100.0);
}

}  // namespace

Single lightDistanceFilter(Single d) {
  const double c = std::cos(double(d) * kLightPi / 2);
  return Single(c * c);
}

Single warmLightFilter(Single ADistance, Single ADotProduct) {
  const double a = double(ADotProduct);
  return Single(std::cos(double(ADistance) * kLightPi / 2) * std::pow(1 - a * a, 1.2));
}

Single spotLightFilter(Single ADistance, Single ADotProduct) {
  const double a = double(ADotProduct);
  const double e = a < 0.9 ? 1 - a * 2 / 9 : a < 0.95 ? 11.6 - 12 * a : 4 - 4 * a;
  return Single(std::cos(double(ADistance) * kLightPi / 2) * e);
}

Single TLight4::DistanceFilter(Single d) const { return lightDistanceFilter(d); }

void TLight4::SetParam(const SFltLight& ALight, Integer X, Integer Y) {
  const std::int64_t M = std::max(X, Y);
  FR = lightStrength(ALight.color.r, ALight.power);
  FG = lightStrength(ALight.color.g, ALight.power);
  FB = lightStrength(ALight.color.b, ALight.power);
  FRange = Single(100.0 / double(M * ALight.range));
  FX = Single(X) * ALight.posx;
  FY = Single(Y) * ALight.posy;
  FZ = Single(double(M * ALight.posz) / 100.0);
}

bool TLight4::CalcPixel(Integer& R, Integer& G, Integer& B, Integer X, Integer Y) const {
  R = G = B = 0;
  const double dx = double(FX) - X, dy = double(FY) - Y, dz = double(FZ);
  const Single d = Single(std::sqrt(dx * dx + dy * dy + dz * dz) * double(FRange));
  // Past the radius, or no radius at all (NaN from a zero radius on the light's own spot).
  if (!(d < 1)) return false;
  if (d <= 0) {
    R = truncToInt(FR);
    G = truncToInt(FG);
    B = truncToInt(FB);
    return true;
  }
  const Single f = DistanceFilter(d);
  R = truncToInt(FR * f);
  G = truncToInt(FG * f);
  B = truncToInt(FB * f);
  return true;
}

void TDirLight4::SetParam(const SFltLight& ALight, Integer X, Integer Y) {
  TLight4::SetParam(ALight, X, Y);
  const Single s = Single(std::sin(double(ALight.phi)));
  FU = Single(double(s) * std::cos(double(ALight.theta)));
  FV = Single(double(s) * std::sin(double(ALight.theta)));
  FW = Single(-std::cos(double(ALight.phi)));
  FWide = Single(1.0 / (1.0 - std::cos(double(ALight.wide) / 2 * kLightPi / 180)));
}

bool TDirLight4::CalcPixel(Integer& R, Integer& G, Integer& B, Integer X, Integer Y) const {
  R = G = B = 0;
  const Single dx = Single(double(FX) - X), dy = Single(double(FY) - Y);
  // The light's own foot point with the light in the image plane: no direction.
  if (dx == 0 && dy == 0 && FZ == 0) return false;
  const double ddx = dx, ddy = dy, ddz = FZ;
  const Single D = Single(std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz));
  const Single c = Single((double(FU) * ddx + double(FV) * ddy + double(FW) * ddz) / double(D));
  const Single d = Single(double(D) * double(FRange));
  const Single a = Single((double(c) + 1) * double(FWide));
  if (!(d < 1 && a < 1)) return false;
  const Single g = Filter(d, a);
  R = truncToInt(FR * g);
  G = truncToInt(FG * g);
  B = truncToInt(FB * g);
  return true;
}

Single TWarmLight::Filter(Single ADistance, Single ADotProduct) const {
  return warmLightFilter(ADistance, ADotProduct);
}

Single TSpotLight::Filter(Single ADistance, Single ADotProduct) const {
  return spotLightFilter(ADistance, ADotProduct);
}

std::unique_ptr<TLight4> createLight4(const SFltLight& ALight, Integer X, Integer Y) {
  std::unique_ptr<TLight4> light;
  switch (ALight.kind) {
    case flkPoint:
      light = std::make_unique<TLight4>();
      break;
    case flkWarm:
      light = std::make_unique<TWarmLight>();
      break;
    case flkSpot:
      light = std::make_unique<TSpotLight>();
      break;
    default:
      return nullptr;
  }
  light->SetParam(ALight, X, Y);
  return light;
}

std::int64_t ambientShift(Byte AByte, Integer ALightness) {
  return std::int64_t(AByte) * ALightness / 100 - 255;
}

}  // namespace vg
