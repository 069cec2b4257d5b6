// TPerspectiveData: one-, two- and three-point perspective guides: an eye level (the horizon),
// one to three vanishing points with two guide lines each, and a floor-and-walls grid. Three
// copies of the geometry: stored (paper coordinates; what files, events and snapping read),
// temporary (what an edit changes) and view (view coordinates; what is drawn and hit-tested).
// The three vanishing-point arrays always have the same length.
#pragma once

#include <vector>

#include "core/TrueCnvs.h"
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

// The modifier bits an edit reads (the window's shift state): Shift, Alt, Ctrl, double click.
inline constexpr Word kPersShift = 0x01;
inline constexpr Word kPersAlt = 0x02;
inline constexpr Word kPersCtrl = 0x04;
inline constexpr Word kPersDouble = 0x40;

// Edit commands: what a drag of a handle changes (also what a recorded move names).
enum : Integer {
  pecNone = 0,
  pecEyeMove = 1,
  pecEyeRot1 = 2,
  pecEyeRot2 = 3,
  pecVanishing = 4,
  pecLine1Move = 5,
  pecLine1Rot1 = 6,
  pecLine1Rot2 = 7,
  pecLine2Move = 8,
  pecLine2Rot1 = 9,
  pecLine2Rot2 = 10,
  pecFloor1 = 11,  // .. 14
  pecHeight1 = 15,
  pecHeight2 = 16,
  pecWidth = 17,
  pecHorizon = 18,
  pecGround = 19,
  pecEyeLevelReset = 20,
  pecEyeAngle = 21,
  pecFloorCtrl1 = 22,  // .. 25
};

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

  // ---- Editing: a drag works on the temporary copy, recomputed from the stored one ----
  // Stored into temporary (active flags included); FTmpDens from FDens.
  void prepareMovePoint();
  // The command of the first active handle of the temporary copy (index of its vanishing point
  // for commands 4 to 10, else -1); 0 when none.
  void getEditCommand(Integer& vpIndex, Integer& command, Word shift) const;
  static bool isFloorCommand(Integer command);
  // The corrected target of a point command for the pen's displacement since the press (paper
  // coordinates); (0, 0) for commands without a rule.
  TPointF getCorrectpos(TPointF displacement, Integer vpIndex, Integer command, Word shift) const;
  // The four floor corners after a floor command's move (other commands leave them).
  void getCorrectposFLoor(TPointF& c1, TPointF& c2, TPointF& c3, TPointF& c4, TPointF displacement,
                          Integer command, Word shift);
  void movePoint(TPointF pos, Integer vpIndex, Integer command);
  void movePointFloor(TPointF c1, TPointF c2, TPointF c3, TPointF c4, Integer command);
  // Commands 20 and 21: the temporary eye angle becomes angle and the ruler turns with it.
  void rotEyeLevel(Single angle, Integer command);
  void initEyeLevelAngle() { rotEyeLevel(0, pecEyeLevelReset); }
  // Temporary into stored and view.
  void completeMovePoint();
  // Every active flag of the view copy.
  void setActiveStatusAll(bool flag);

  // ---- Snapping (stored copy, paper coordinates) ----
  bool canSnap(TToolDetail tool, TToolSubKind subKind) const override;
  // The pen has left a 10 view-pixel circle around the start.
  static bool canSnapStart(TPointF start, TPointF current);
  void setSnapPaint(TPointF start, TPointF current);
  void snapPaint(TPointF start, TPointF& current) const;
  void setSnapMode(bool floor, bool wall1, bool wall2);
  // Both corners, seen from a vanishing point at these directions, lie on one side of the
  // horizon (horizon) or of the upright through the point (vertical).
  bool checkCanSnapBox(Single angle1, Single angle2, bool& horizon, bool& vertical) const;
  void setSnapBox(TPointF c1, TPointF c2);
  void snapBox(TPointF c1, TPointF c2, TPointF& p1, TPointF& p2, TPointF& p3, TPointF& p4) const;
  bool isSnapEyeVertical() const { return FIsSnapEyeVetical; }
  bool snapBoxHorizon() const { return FSnapBoxHoriozon; }
  bool snapBoxVertical() const { return FSnapBoxVertical; }

  // ---- Drawing and hit tests (view copy, view pixels) ----
  void drawPers(TMTC& image, Single viewRad, Single viewScale, bool viewFlip, bool showControls);
  bool isInsideControlPoints(TPoint pos);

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
  // The option dialog writes its edited colours and visibility here.
  SPersLineData& tmpEyeLevel() { return FTmpEyeLevel; }
  TArrayVanishingPoint& tmpVanishings() { return FTmpVanishings; }
  SPersGridData& tmpGridPoint() { return FTmpGridPoint; }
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

  // Editing steps (perspectiveEdit.cpp).
  TPointF modifierRule(TPointF raw, TPointF base, TPointF disp, Integer command, Word shift) const;
  void turnAboutAnchor(Single d);
  void rederiveOtherCorners(Integer command);
  bool rederiveCornersOnLine(Integer vpIndex, Integer command);
  void rederiveHeights();
  void rederiveWidth();
  bool moveHorizonOrGround(TPointF pos, bool ground);
  void moveHeight(TPointF pos, Integer command);
  // Edit limits (perspectiveLimits.cpp), on the temporary copy.
  TPointF lineLimit(TPointF target, Integer vpIndex, Integer command) const;
  TPointF floorLimit(TPointF target, Integer command) const;
  TPointF heightLimit(TPointF target, Integer command, Word shift) const;
  TPointF widthLimit(TPointF target) const;
  bool floorCheck() const;
  // The horizon and ground handles' view positions, 17 pixels off the anchor and the floor.
  void levelHandles(TPointF& horizon, TPointF& ground) const;
  // Drawing steps (perspectiveDraw.cpp).
  Single viewAngle(Single a) const {
    const Single v = a - FCanvasViewRad;
    return FCanvasFlipHorizon ? kRulerPi - v : v;
  }
  // The upright of the walls in the view.
  Single uprightAngle() const;
  Single wallSpacing(Integer index, const std::vector<TPointF>& base) const;
  void drawFloorAndWall(TMTC& image, Integer index) const;
  void drawWall(TMTC& image, Integer index, const std::vector<TPointF>& base, Single w) const;
  void drawControls(TMTC& image) const;

  SPersLineData FEyeLevel;
  TArrayVanishingPoint FVanishingPoints;
  SPersGridData FGridPoint;
  bool FIsSnapEyeHorizon = false;
  bool FIsSnapEyeVetical = false;
  bool FSnapBoxHoriozon = false;
  bool FSnapBoxVertical = false;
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
