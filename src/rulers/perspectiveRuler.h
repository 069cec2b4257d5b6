// TPerspectiveData: one-, two- and three-point perspective guides: an eye level (the horizon),
// one to three vanishing points with two guide lines each, and a floor-and-walls grid. Three
// copies of the geometry: stored (paper coordinates; what files, events and snapping read),
// temporary (what an edit changes) and view (view coordinates; what is drawn and hit-tested).
// The three vanishing-point arrays always have the same length.
#pragma once

#include <vector>

#include "rulers/circleRuler.h"
#include "rulers/rulerData.h"

namespace vg {

struct SPersLineData {
  SControlPoint movePoint, rotPoint1, rotPoint2;
  Single angle = 0;
  Cardinal color = 0xFF000000u;
  bool visible = true;
};

struct SVanishingPoint {
  SControlPoint vanishingPoint;
  SPersLineData persLine1, persLine2;
  bool isSnap = false;
};

struct SPersGridData {
  SControlPoint floorPoint1, floorPoint2, floorPoint3, floorPoint4, heightPoint1, heightPoint2,
      widthPoint, horizonLevel, groundLevel;
  Cardinal floorColor = 0xFF67C764u;
  Cardinal wall1Color = 0xFFFCA23Cu;
  Cardinal wall2Color = 0xFF75ADD1u;
  bool floorVisible = true, wall1Visible = true, wall2Visible = true;
  Single screenDistance = 0;
};

using TArrayVanishingPoint = std::vector<SVanishingPoint>;

enum TPersSnapState : Byte { pssFloor, pssWall1, pssWall2 };
using TPersSnapStateSet = Byte;  // bit per TPersSnapState, at most one set

// The number of vanishing points of a perspective kind (1, 2, 3), 0 for another kind.
Integer vanishingCountOf(Integer kind);

class TPerspectiveData : public TRulerData {
 public:
  explicit TPerspectiveData(bool initial);
  TPerspectiveData(const TPerspectiveData& source);
  std::unique_ptr<TRulerData> clone() const override;

  void FlipHorizontal(TPointF c) override;
  void FlipVertical(TPointF c) override;
  void Rot90(TPointF c) override;
  void Rot180(TPointF c) override;
  void Rot270(TPointF c) override;
  void changeSize(TPointF ratio) override;
  void movePos(TPoint offset) override;

  void initOnePointParam(const TRect& r);
  void initTwoPointParam(const TRect& r);
  void initThreePointParam(const TRect& r);
  void setVanishingLength(Integer count);
  void initTmpViewData(Integer kind);
  void initViewData(bool isEditing);
  void setPaperToViewAngle(bool isEditing);
  void calcRelativeControlPoint();
  void copyAll(const TPerspectiveData& source);
  // Clears every handle's active flag in the three copies.
  void clearActiveAll();

  void setEyeLevelColor(Cardinal color);
  void setVanishingsColor(Integer index, Cardinal color);
  void setFloorColor(Cardinal color);
  void setWall1Color(Cardinal color);
  void setWall2Color(Cardinal color);
  void setFloorVisible(bool v);
  void setWall1Visible(bool v);
  void setWall2Visible(bool v);
  void setLineOpacityAll(Byte alpha);

  // The vanishing point of 45° diagonals on the stored or the temporary copy; false (out left)
  // when it cannot be had.
  bool calcDiagonalPoint(bool temporary, TPointF& out) const;
  // The floor lies below the eye level (stored positions, the copy's eye angle).
  bool isFloorBelowEye(bool temporary) const;

  // The three copies; the record routines and the drawing window fill them.
  SPersLineData& eyeLevel() { return FEyeLevel; }
  const SPersLineData& eyeLevel() const { return FEyeLevel; }
  TArrayVanishingPoint& vanishingPoints() { return FVanishingPoints; }
  const TArrayVanishingPoint& vanishingPoints() const { return FVanishingPoints; }
  SPersGridData& gridPoint() { return FGridPoint; }
  const SPersGridData& gridPoint() const { return FGridPoint; }
  const SPersLineData& tmpEyeLevel() const { return FTmpEyeLevel; }
  const TArrayVanishingPoint& tmpVanishings() const { return FTmpVanishings; }
  const SPersGridData& tmpGridPoint() const { return FTmpGridPoint; }
  SPersLineData& viewEyeLevel() { return FViewEyeLevel; }
  TArrayVanishingPoint& viewVanishings() { return FViewVanishings; }
  SPersGridData& viewGridPoint() { return FViewGridPoint; }

  bool lockHeight() const { return FLockHeight; }
  void setLockHeight(bool v) { FLockHeight = v; }
  TPersSnapStateSet snapState() const { return FSnapState; }
  void setSnapState(TPersSnapStateSet s) { FSnapState = s; }
  bool isSnapEyeHorizon() const { return FIsSnapEyeHorizon; }
  void setSnapEyeHorizon(bool v) { FIsSnapEyeHorizon = v; }
  void setViewParams(Single rad, Single scale, bool flip) {
    FCanvasViewRad = rad, FCanvasViewScale = scale, FCanvasFlipHorizon = flip;
  }
  Single canvasViewRad() const { return FCanvasViewRad; }

 private:
  void layout(TRulerType kind, const TRect& r);
  // Every position of one copy of the geometry.
  template <class Fn>
  static void forEachControl(SPersLineData& eye, TArrayVanishingPoint& vps, SPersGridData& grid,
                             Fn fn);
  template <class Fn>
  static void forEachPoint(SPersLineData& eye, TArrayVanishingPoint& vps, SPersGridData& grid,
                           Fn fn);
  template <class Fn>
  void transformStoredAndView(Fn pointFn, Single (*angleFn)(Single));

  SPersLineData FEyeLevel;
  TArrayVanishingPoint FVanishingPoints;
  SPersGridData FGridPoint;
  bool FIsSnapEyeHorizon = false;
  // Kept with the other snap states; nothing reads them yet.
  [[maybe_unused]] bool FIsSnapEyeVetical = false;
  [[maybe_unused]] bool FSnapBoxHoriozon = false;
  [[maybe_unused]] bool FSnapBoxVertical = false;
  TPersSnapStateSet FSnapState = 0;
  SPersLineData FTmpEyeLevel;
  TArrayVanishingPoint FTmpVanishings;
  SPersGridData FTmpGridPoint;
  bool FLockHeight = false;
  SPersLineData FViewEyeLevel;
  TArrayVanishingPoint FViewVanishings;
  SPersGridData FViewGridPoint;
  Single FCanvasViewRad = 0;
  Single FCanvasViewScale = 1;
  bool FCanvasFlipHorizon = false;
};

}  // namespace vg
