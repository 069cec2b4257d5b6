// TParallelData: parallel guide lines at one angle (one family, or two at 90 degrees, or three
// at 60 degrees), drawn across the whole view at a spacing in view pixels, one line through the
// view's centre. Strokes snap to the direction chosen when snapping starts.
#pragma once

#include "core/TrueCnvs.h"
#include "rulers/rulerData.h"

namespace vg {

enum TParallelRulerSnapWay : Byte { proWay1, proWay2, proWay3 };
enum TParallelRulerSnapType : Byte { prsSnap1, prsSnap2, prsSnap3 };

struct SParallelData {
  Single angle = 0;
  Cardinal color = 0xFFFF8080u;
  Word space = 50;
  TParallelRulerSnapWay snapWay = proWay1;
};

class TParallelData : public TRulerData {
 public:
  explicit TParallelData(bool initial);
  TParallelData(const TParallelData& source) = default;
  std::unique_ptr<TRulerData> clone() const override;

  bool canSnap(TToolDetail tool, TToolSubKind subKind) const override;
  void FlipHorizontal(TPointF centre) override;
  void FlipVertical(TPointF centre) override;
  void Rot90(TPointF centre) override;
  void Rot180(TPointF centre) override;
  void Rot270(TPointF centre) override;

  const SParallelData& data() const { return FRulerData; }
  const SParallelData& tmpData() const { return FTmpRulerData; }
  TParallelRulerSnapType snapType() const { return FSnapType; }
  void setAngle(Single angle, bool temporary);
  void setColor(Cardinal color, bool temporary);
  void setSpace(Word space, bool temporary);
  void setSnapWay(TParallelRulerSnapWay way, bool temporary);
  // An edit: the temporary data start from the stored data, and back (with the opacity).
  void prepareRot();
  void copyDataTmpToOrg();
  void copyData(const TParallelData& other);
  // Sets the temporary angle from a drag in view coordinates.
  void rotRuler(TPointF start, TPointF end, Single viewRad, bool viewFlip, bool correct);

  void drawRuler(TMTC& image, Single viewRad, Single viewScale, bool viewFlip, bool editing) const;

  bool canSnapStart(TPointF start, TPointF current) const;
  void setSnapType(TPointF start, TPointF current);
  void snapPaint(TPointF start, TPointF& current) const;

 private:
  SParallelData& pick(bool temporary) { return temporary ? FTmpRulerData : FRulerData; }

  SParallelData FRulerData;
  SParallelData FTmpRulerData;
  TParallelRulerSnapType FSnapType = prsSnap1;
};

}  // namespace vg
