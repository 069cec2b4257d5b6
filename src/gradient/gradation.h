// The gradient evaluator: a colour-slot group, an attribute and two end points (16.16 canvas
// pixels) give a colour for every position. The document fills and strokes with it, the
// gradient-map filter samples it and the gradient lists draw thumbnails with it; a replay goes
// through the same arithmetic, so every step's width and rounding is part of the result.
//
// A position's colour: t from the shape (linear, angular, elliptic), then the repetition, then
// the map; t * 65536 rounded (not-a-number and infinities to 0, finite values wrapped in 32 bits)
// is the position in the group's stops.
#pragma once

#include "core/gradationSource.h"
#include "core/types.h"

namespace vg {

class CColorSlotGroup;
class CGradObj;
class TMTC;

class CGradation : public CGradationSource {
 public:
  // Linear from (0, 0) to (100, 0).
  explicit CGradation(CColorSlotGroup* group);
  CGradation(TPoint p0, TPoint p1, CColorSlotGroup* group);

  void init(eGradType type, TPoint p0, TPoint p1, CColorSlotGroup* group);
  void init(eGradType type, CColorSlotGroup* group);

  // The group is borrowed; it must be refreshed and packed while colours are asked.
  void setGradGroup(CColorSlotGroup* group) { crsGroup = group; }
  CColorSlotGroup* GradGroup() const { return crsGroup; }
  // False (nothing changed) unless type <= 2, map <= 1, rep <= 1 (each taken as a byte) and
  // count > 0. The shape's scale and the direction are not recomputed.
  bool setGradType(Integer type, Integer map, Integer rep, Integer count);
  const SGradAttr& GradAttr() const { return gradAttr; }
  // The direction is taken with the scale the previous setPos left; the elliptic shape's scale
  // follows the vector only when the type is already elliptic.
  void setPos(TPoint p0, TPoint p1);
  void getPosFX(TPoint& p0, TPoint& p1) const {
    p0 = fxpos0;
    p1 = fxpos1;
  }

  Cardinal getColor(TPoint pos) const override;
  Cardinal getColor(TPointF pos) const;
  // getColor at each of count points (the gradient map's table); rising positions along the
  // gradient walk its stops once.
  void getColors(const TPoint* pos, Integer count, Cardinal* out) const;
  // t of the shape, repetition and map at an offset from the start point, and its colour.
  Single calcT(TPointF d) const;
  Cardinal calcColor(TPointF d) const;

  // Every pixel of box (clipped to the image, in place) takes swapRB of its colour. False when
  // nothing is left.
  bool drawGradation(TMTC& image, sBox& box) const;
  // The gradient's thumbnail over the whole image; false (nothing drawn) when its attribute is
  // out of range.
  static bool drawGradPreview(TMTC& image, const CGradObj& grad);
  // The same with the attribute given in place of the gradient's own.
  static bool drawGradPreview(TMTC& image, const CGradObj& grad, const SGradAttr& attr);

  // Boxes of at least this many pixels are filled through the stop table.
  static constexpr std::int64_t kTableFillArea = 65536;

  TPointF unitSize() const { return unitSz; }
  Single Angle() const { return angle; }

 private:
  using FnShape = Single (CGradation::*)(TPointF) const;
  using FnT = Single (CGradation::*)(Single) const;

  Single calcLinear(TPointF d) const;
  Single calcRotation(TPointF d) const;
  Single calcGrade(TPointF d) const;
  Single calcAngle(TPointF p) const;
  Single repTimes(Single t) const;
  Single repEndless(Single t) const;
  Single repRotation(Single t) const;
  Single mapNormal(Single t) const;
  Single mapReturn(Single t) const;
  // The fill of a large box through a table of the stops' colours, one loop per shape,
  // repetition and map; the plain fill asks getColor per pixel.
  template <int Type, int Rep, int Map>
  void drawRows(TMTC& image, const sBox& box, const Cardinal* lut) const;
  void drawGradationPlain(TMTC& image, const sBox& box) const;

  SGradAttr gradAttr = initGradAttr();
  Single rotUnit = 1;
  FnShape fnCalc = &CGradation::calcLinear;
  FnT fnRep = &CGradation::repTimes;
  FnT fnMap = &CGradation::mapNormal;
  CColorSlotGroup* crsGroup = nullptr;
  TPoint fxpos0, fxpos1;
  TPointF fpos0, fpos1;
  TPointF unitSz;  // x, y scales of the elliptic shape
  TPoint v;
  TPointF FV;
  Single R2 = 0;
  Single angle = 0;
};

}  // namespace vg
