// TCircleRulerData: concentric ellipses of one shape (two radii and a rotation) around a centre,
// with four handles on the axes. Strokes snap to the ellipse of that shape through the point
// where snapping begins. Three copies of the data: stored (paper), temporary (edited by a drag or
// the option dialog) and view (the handles in view coordinates, written by the drawing window).
#pragma once

#include <array>

#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "rulers/rulerData.h"

namespace vg {

struct SControlPoint {
  TPointF pos;
  bool isActive = false;
};

struct SCircleRulerData {
  sFSize radius;
  Single angle = 0;
  SControlPoint ctrlCenter, ctrlTop, ctrlBottom, ctrlRight, ctrlLeft;
  Cardinal color = 0xFFFF8080u;
};

enum TCircleRulerEditCommand : Byte { cmdNone, cmdCenter, cmdTop, cmdBottom, cmdRight, cmdLeft };

inline constexpr Integer kCircleRulerPoints = 1024;
using TArrayCircleRulerList = std::array<TPointF, kCircleRulerPoints + 1>;

class TCircleRulerData : public TRulerData {
 public:
  TCircleRulerData(const TRect& r, bool initial);
  TCircleRulerData(const TCircleRulerData& source);
  std::unique_ptr<TRulerData> clone() const override;

  bool canSnap(TToolDetail tool, TToolSubKind subKind) const override;
  void FlipHorizontal(TPointF c) override;
  void FlipVertical(TPointF c) override;
  void Rot90(TPointF c) override;
  void Rot180(TPointF c) override;
  void Rot270(TPointF c) override;
  void changeSize(TPointF ratio) override;
  void movePos(TPoint offset) override;

  const SCircleRulerData& data() const { return FRulerData; }
  const SCircleRulerData& tmpData() const { return FTmpRulerData; }
  SCircleRulerData& viewData() { return FViewRulerData; }
  TCircleRulerEditCommand editCommand() const { return FEditCommand; }
  void setEditCommand(TCircleRulerEditCommand c) { FEditCommand = c; }
  void copyData(const TCircleRulerData& other);
  void copyData(const SCircleRulerData& record);
  void prepareEdit();
  void endEdit() { FRulerData = FTmpRulerData; }
  // Hit test of the handles at their view positions; sets the stored and temporary flags.
  bool isInsideControlPoints(TPoint viewPoint, Single viewScale);
  // With Shift a handle drag keeps to its axis and the centre slides along the nearer axis.
  void correctMoveVal(TPointF& v, bool shift) const;
  void move(TPointF v);
  void setAngle(Single angle, bool temporary);
  void setRadius(sFSize radius, bool temporary);
  void setColor(Cardinal color, bool temporary);

  void drawRuler(TMTC& image, Single viewRad, Single viewScale, bool viewFlip, bool editing,
                 bool showHandles);
  const TArrayCircleRulerList& ellipsePoints() const { return FEllipsePoints; }

  Single getSnapAngle(TPointF p) const;
  // The ring index of the point's angle, rounded: 0 .. 1023 (past the last point, 0).
  Word getSnapIndex(TPointF p) const;
  void makeSnapPoints(TPointF pointer);
  TPointF getSnapPos(TPointF p) const;
  sFSize snapRadius() const { return FSnapRadius; }
  Word snapLastIndex() const { return FSnapLastIndex; }
  void setSnapLastIndex(Word i) { FSnapLastIndex = i; }
  const TArrayCircleRulerList& snapPoints() const { return FSnapPoints; }

  // The centre cross's arm and the centre's hit half-size at a view scale.
  static Single centreArm(Single viewScale);
  static Single centreHitHalf(Single viewScale) { return centreArm(viewScale) + 1; }

 private:
  // False for radii a damaged record may carry (not positive or not finite).
  bool usableRadii() const;
  template <class Fn>
  void forEachStoredPoint(Fn fn);

  SCircleRulerData FRulerData;
  SCircleRulerData FTmpRulerData;
  SCircleRulerData FViewRulerData;
  TArrayCircleRulerList FEllipsePoints{};
  TArrayCircleRulerList FSnapPoints{};
  sFSize FSnapRadius;
  Word FSnapLastIndex = 0;
  TCircleRulerEditCommand FEditCommand = cmdNone;
};

// The four handles of an ellipse from its centre, radii and angle.
void placeCircleHandles(SCircleRulerData& d);

}  // namespace vg
