// TRadiantData: rays from one centre at a fixed angular spacing (whole degrees), drawn across
// the view from 20 pixels off the centre, with a small cross on the centre. Strokes snap to the
// ray through their start.
#pragma once

#include <vector>

#include "core/TrueCnvs.h"
#include "rulers/rulerData.h"

namespace vg {

struct SRadiantData {
  TPointF pos;
  Cardinal color = 0xFFFF8080u;
  Word space = 10;
};

class TRadiantData : public TRulerData {
 public:
  TRadiantData(const TRect& r, bool initial);
  TRadiantData(const TRadiantData& source) = default;
  std::unique_ptr<TRulerData> clone() const override;

  bool canSnap(TToolDetail tool, TToolSubKind subKind) const override;
  void FlipHorizontal(TPointF c) override;
  void FlipVertical(TPointF c) override;
  void Rot90(TPointF c) override;
  void Rot180(TPointF c) override;
  void Rot270(TPointF c) override;
  void changeSize(TPointF ratio) override;
  void movePos(TPoint offset) override;

  const SRadiantData& data() const { return FRulerData; }
  const SRadiantData& tmpData() const { return FTmpRulerData; }
  void prepareMove();
  void move(TPointF pos) { FTmpRulerData.pos = pos; }
  void setRulerPos(TPointF pos) { FRulerData.pos = pos; }
  void setColor(Cardinal color, bool temporary);
  void setSpace(Word space, bool temporary);
  void copyData(const TRadiantData& other);
  void copyData(const SRadiantData& record);

  // centre: the centre in view coordinates.
  void drawRuler(TMTC& image, TPointF centre, Single viewRad, Single viewScale, bool viewFlip,
                 bool editing) const;
  void snapPaint(TPointF start, TPointF& current) const;

 private:
  SRadiantData FRulerData;
  SRadiantData FTmpRulerData;
};

// The view angles in degrees of the rays a spacing draws (a spacing of 0 counts as 1).
std::vector<Single> radiantRayAngles(Word space, Single viewRad, bool viewFlip);

}  // namespace vg
