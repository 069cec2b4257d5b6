// Drawing a perspective guide and its hit test, on an unturned view at scale 1 of the layouts of
// (0, 0, 1000, 800). With VG_RULER_DUMP set the images are written as PPM files there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/TTC.h"
#include "rulers/perspectiveRuler.h"

namespace vg {
namespace {

constexpr Cardinal kPersClear = 0x00FFFFFFu;

TPerspectiveData drawnLayout(TRulerType kind) {
  TPerspectiveData r(false);
  const TRect box{0, 0, 1000, 800};
  if (kind == typeRulerPersOne) r.initOnePointParam(box);
  if (kind == typeRulerPersTwo) r.initTwoPointParam(box);
  if (kind == typeRulerPersThree) r.initThreePointParam(box);
  return r;
}

// The window's preparation of the view copy: positions mapped (here unchanged), then the
// non-positional fields and the handle positions.
void toView(TPerspectiveData& r) {
  r.viewEyeLevel().movePoint.pos = r.eyeLevel().movePoint.pos;
  for (std::size_t i = 0; i < r.vanishingPoints().size(); ++i) {
    SVanishingPoint& v = r.viewVanishings()[i];
    const SVanishingPoint& s = r.vanishingPoints()[i];
    v.vanishingPoint.pos = s.vanishingPoint.pos;
    v.persLine1.movePoint.pos = s.persLine1.movePoint.pos;
    v.persLine2.movePoint.pos = s.persLine2.movePoint.pos;
  }
  const SPersGridData& g = r.gridPoint();
  SPersGridData& vg = r.viewGridPoint();
  for (auto [to, from] : {std::pair{&vg.floorPoint1, &g.floorPoint1},
                          {&vg.floorPoint2, &g.floorPoint2},
                          {&vg.floorPoint3, &g.floorPoint3},
                          {&vg.floorPoint4, &g.floorPoint4},
                          {&vg.heightPoint1, &g.heightPoint1},
                          {&vg.heightPoint2, &g.heightPoint2},
                          {&vg.widthPoint, &g.widthPoint}})
    to->pos = from->pos;
  r.initViewData(false);
  r.setPaperToViewAngle(false);
  r.calcRelativeControlPoint();
}

struct PersImage {
  TTC img{1000, 800, false};
  PersImage() { img.fillAll(kPersClear); }
  Integer count(Cardinal color) const {
    Integer n = 0;
    for (Integer y = 0; y < img.Height(); ++y)
      for (Integer x = 0; x < img.Width(); ++x) n += img.getColor(x, y) == color;
    return n;
  }
  void dump(const std::string& name) const {
    const char* dir = std::getenv("VG_RULER_DUMP");
    if (dir == nullptr) return;
    std::ofstream f(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
    f << "P6\n" << img.Width() << " " << img.Height() << "\n255\n";
    for (Integer y = 0; y < img.Height(); ++y)
      for (Integer x = 0; x < img.Width(); ++x) {
        const Cardinal c = img.getColor(x, y);
        const char px[3] = {char((c >> 16) & 0xFF), char((c >> 8) & 0xFF), char(c & 0xFF)};
        f.write(px, 3);
      }
  }
};

TEST(PerspectiveDraw, EachKindDrawsItsGuides) {
  for (TRulerType kind : {typeRulerPersOne, typeRulerPersTwo, typeRulerPersThree}) {
    TPerspectiveData r = drawnLayout(kind);
    toView(r);
    PersImage im;
    r.drawPers(im.img, 0, 1, false, true);
    im.dump("pers" + std::to_string(int(kind)));
    // A level horizon across the whole width at the anchor's row.
    const Integer y = Integer(r.eyeLevel().movePoint.pos.y);
    Integer row = 0;
    for (Integer x = 0; x < 1000; ++x) row += im.img.getColor(x, y) != kPersClear;
    EXPECT_EQ(row, 1000);
    EXPECT_GT(im.count(r.gridPoint().floorColor), 500) << kind;
    EXPECT_GT(im.count(r.gridPoint().wall1Color), 200) << kind;
    EXPECT_GT(im.count(0xFF0000FFu), 30) << kind;  // the corner markers in the image
    // The floor hidden: no grid lines, the walls still stand.
    r.setFloorVisible(false);
    toView(r);
    PersImage hidden;
    r.drawPers(hidden.img, 0, 1, false, false);
    EXPECT_EQ(hidden.count(r.gridPoint().floorColor), 0) << kind;
    EXPECT_GT(hidden.count(r.gridPoint().wall1Color), 200) << kind;
  }
}

TEST(PerspectiveDraw, HiddenEyeLevelDrawsAndHitsNothing) {
  TPerspectiveData r = drawnLayout(typeRulerPersTwo);
  r.eyeLevel().visible = false;
  toView(r);
  PersImage im;
  r.drawPers(im.img, 0, 1, false, true);
  const TPointF a = r.eyeLevel().movePoint.pos;
  Integer row = 0;
  for (Integer x = 0; x < 1000; ++x) row += im.img.getColor(x, Integer(a.y)) != kPersClear;
  EXPECT_LT(row, 1000);
  EXPECT_FALSE(r.isInsideControlPoints({Integer(a.x), Integer(a.y)}));
  EXPECT_FALSE(r.isInsideControlPoints({Integer(a.x) + 37, Integer(a.y)}));
}

TEST(PerspectiveDraw, HitSquaresAndNearestHandle) {
  TPerspectiveData r = drawnLayout(typeRulerPersOne);
  toView(r);
  const TPointF a = r.eyeLevel().movePoint.pos;  // whole pixels
  const TPoint p{Integer(a.x), Integer(a.y)};
  // The square's right and bottom borders are outside.
  EXPECT_TRUE(r.isInsideControlPoints({p.x + 6, p.y + 6}));
  EXPECT_TRUE(r.eyeLevel().movePoint.isActive);
  EXPECT_FALSE(r.isInsideControlPoints({p.x + 7, p.y}));
  EXPECT_FALSE(r.eyeLevel().movePoint.isActive);
  EXPECT_FALSE(r.isInsideControlPoints({p.x, p.y + 7}));
  EXPECT_TRUE(r.isInsideControlPoints({p.x - 7, p.y - 7}));
  // Two corners 4 apart: the nearer wins, on a tie the first tested.
  r.viewGridPoint().floorPoint1.pos = {100, 700};
  r.viewGridPoint().floorPoint2.pos = {104, 700};
  EXPECT_TRUE(r.isInsideControlPoints({103, 700}));
  EXPECT_FALSE(r.gridPoint().floorPoint1.isActive);
  EXPECT_TRUE(r.gridPoint().floorPoint2.isActive);
  EXPECT_TRUE(r.isInsideControlPoints({102, 700}));
  EXPECT_TRUE(r.gridPoint().floorPoint1.isActive);
  EXPECT_FALSE(r.gridPoint().floorPoint2.isActive);
  // The flags reach the stored copy: an edit starts from them.
  r.prepareMovePoint();
  Integer vi = 0, cmd = 0;
  r.getEditCommand(vi, cmd, 0);
  EXPECT_EQ(cmd, pecFloor1);
}

TEST(PerspectiveDraw, DamagedGeometryDrawsWithoutFaults) {
  TPerspectiveData r = drawnLayout(typeRulerPersThree);
  toView(r);
  const Single nan = std::nanf("");
  r.viewGridPoint().floorPoint3.pos = {nan, 5};
  r.viewVanishings()[1].vanishingPoint.pos = {3e38f, -3e38f};
  r.viewGridPoint().heightPoint1.pos = r.viewVanishings()[2].vanishingPoint.pos;
  PersImage im;
  r.drawPers(im.img, 0.3f, 0.0625f, true, true);
  EXPECT_FALSE(r.isInsideControlPoints({-2147483647, 2147483647}));
}

}  // namespace
}  // namespace vg
