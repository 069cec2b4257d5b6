/*
 * Sets the filters' parameter records to their starting values and tests them for equality.
 * Records of plain bytes are zeroed whole and then given their non-zero defaults, so reserved
 * bytes are cleared as well. The floor record is set up from the initialisers of its parts.
 */
#include "document/filterRecords.h"

namespace vg {

void clearFltObj2(sFltObj2& r) { r = sFltObj2{}; }
void clearFltObj4(sFltObj4& r) { r = sFltObj4{}; }
void clearFltObj6(sFltObj6& r) { r = sFltObj6{}; }

bool equalFltObj2(const sFltObj2& a, const sFltObj2& b) {
  // Compares bits, so floats held in the cells differ when they are 0.0 and -0.0.
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool equalFltObj4(const sFltObj4& a, const sFltObj4& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool equalFltObj6(const sFltObj6& a, const sFltObj6& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void initFltObjComplex(sFltObjComplex& r, Word count, Word eachLen) {
  const void* data = r.data;
  r = sFltObjComplex{};
  r.count = count;
  r.eachLen = eachLen;
  // The product is kept in 16 bits: 300 * 300 = 90000 would be stored as 24464.
  r.allLen = static_cast<Word>(count * eachLen);
  r.data = data;
}

void initFltObjGradientMap(sFltObjGradientMap& r) { r = sFltObjGradientMap{}; }

void initFltCustom(SFltCustom& r) {
  std::memset(&r, 0, sizeof r);
  r.scale = 1;
}

void clearFltLight(SFltLight& r) { std::memset(&r, 0, sizeof r); }

bool equalFltLight(const SFltLight& a, const SFltLight& b) {
  return a.kind == b.kind && a.power == b.power && a.color == b.color && a.range == b.range &&
         a.posx == b.posx && a.posy == b.posy && a.posz == b.posz && a.theta == b.theta &&
         a.phi == b.phi && a.wide == b.wide;
}

void initFltFloorParam(SFltFloorParam& r) {
  std::memset(&r, 0, sizeof r);
  r.drawfar = 1;
  r.maxfar = 30;
}

// Set member by member because the path is a string object that must not be zeroed as bytes. The
// image is only let go, not freed.
void initFltTexture(SFltTexture& r) {
  r.dpi = 0;
  r.tc = nullptr;
  r.path.clear();
}

void initFltFloor(SFltFloor& r) {
  initFltFloorParam(r.sfloor);
  initFltTexture(r.stex[0]);
  initFltTexture(r.stex[1]);
}

bool hasFloorTexture0(const SFltFloorParam& r) { return (r.texEnbFlag & r.texTypeFlag & 1) != 0; }
bool hasFloorTexture1(const SFltFloorParam& r) { return (r.texEnbFlag & r.texTypeFlag & 2) != 0; }

void clearColorMaskParam(SColorMask& r) { std::memset(&r, 0, sizeof r); }

}  // namespace vg
