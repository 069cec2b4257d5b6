// CGradation: a gradient that answers a colour for every image position. The materials
// subsystem implements the colours; the image core only asks for them. The base keeps what
// every gradient shares: its two end points (16.16 fixed point), its attribute record and the
// colour-slot group it reads its colours from.
#pragma once

#include "core/types.h"

namespace vg {

class CColorSlotGroup;  // the colour slots of a gradient (materials)

enum eGradType : Byte { gtLinear, gtCircle, gtRect };
enum eGradMap : Byte { gmNormal, gmReverse };
enum eGradRep : Byte { grTimes, grLoop };

// The gradient's attributes as they travel packed in 8 bytes.
struct SGradAttr {
  bool enbAttr = false;
  eGradType gradType = gtLinear;
  eGradMap gradMap = gmNormal;
  eGradRep gradRep = grTimes;
  Integer gradRepCnt = 1;
  friend bool operator==(const SGradAttr&, const SGradAttr&) = default;
};
static_assert(sizeof(SGradAttr) == 8);

// enbAttr false, linear, normal map, repeat by times, count 1.
constexpr SGradAttr initGradAttr() { return SGradAttr{}; }

class CGradation {
 public:
  virtual ~CGradation() = default;
  // The gradient colour at pos, red in the low byte and alpha in the high byte (callers
  // exchange red and blue with swapRB to obtain an sBGRA word).
  virtual Cardinal getColor(TPoint pos) const = 0;

  // End points in 16.16 fixed point.
  virtual void setPos(TPoint AP0, TPoint AP1) {
    FP0 = AP0;
    FP1 = AP1;
  }
  void getPosFX(TPoint& AP0, TPoint& AP1) const {
    AP0 = FP0;
    AP1 = FP1;
  }
  // The group is not owned.
  virtual void setGradGroup(CColorSlotGroup* AGroup) { FGroup = AGroup; }
  CColorSlotGroup* GradGroup() const { return FGroup; }
  // Type 0..2, map 0..1 and repeat 0..1 are limited to their ranges; a count below 1 becomes 1.
  virtual void setGradType(Integer AType, Integer AMap, Integer ARep, Integer ACount);
  const SGradAttr& GradAttr() const { return FAttr; }

 protected:
  TPoint FP0, FP1;
  SGradAttr FAttr;
  CColorSlotGroup* FGroup = nullptr;
};

inline void CGradation::setGradType(Integer AType, Integer AMap, Integer ARep, Integer ACount) {
  auto lim = [](Integer v, Integer hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
  FAttr.gradType = static_cast<eGradType>(lim(AType, gtRect));
  FAttr.gradMap = static_cast<eGradMap>(lim(AMap, gmReverse));
  FAttr.gradRep = static_cast<eGradRep>(lim(ARep, grLoop));
  FAttr.gradRepCnt = ACount < 1 ? 1 : ACount;
}

}  // namespace vg
