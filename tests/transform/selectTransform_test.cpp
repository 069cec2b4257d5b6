// The free-transform object: defaults, the start of the geometry, ripmap levels, the anchor
// setting, properties, snapshots and boxes.
#include "transform/selectTransform.h"

#include <gtest/gtest.h>

#include "core/vch.h"
#include "core/vtc.h"
#include "transform/transformSettings.h"

namespace vg {
namespace {

// Stands in for the settings with one fixed anchor choice. It is declared before the transform
// that takes its address, so it outlives it.
struct AnchorSetting : ITransformSettings {
  Cardinal v;
  explicit AnchorSetting(Cardinal x) : v(x) {}
  Cardinal TransformAnchorPos() const override { return v; }
};

TEST(SelectTransform, Defaults) {
  TSelectTransform t(nullptr, nullptr, 3);
  EXPECT_EQ(t.transformCommand(), tcDoNothing);
  EXPECT_EQ(t.scaleW(), 100.0f);
  EXPECT_EQ(t.scaleH(), 100.0f);
  EXPECT_EQ(t.MappingType(), mmAnisotropic);
  EXPECT_EQ(t.PerspectiveRatio(), 100);
  EXPECT_EQ(t.snapPerspectiveRatio(), 0);
  EXPECT_EQ(t.TransformProcVersion(), 3u);
  EXPECT_TRUE(t.isNewTransformProc());
  EXPECT_TRUE(t.isSimpleMove());
  EXPECT_FALSE(t.isSetFirstParam());
  EXPECT_EQ(t.FActiveLayerIndex, 3);
}

TEST(SelectTransform, FirstParamBuildsTheFrame) {
  TSelectTransform t(nullptr, nullptr, 0);
  ASSERT_TRUE(t.setFirstParam({10, 20, 110, 70}, ttLayerImage, {400, 300}, mmNearestNeighbor));
  // Four corners clockwise from the top left, then the middles of the top, right, bottom and left
  // edges. The last two entries are both the centre, ((10 + 110) / 2, (20 + 70) / 2) = (60, 45).
  // Before any edit the three point sets agree.
  const TPointF want[10] = {{10, 20},  {110, 20}, {110, 70}, {10, 70}, {60, 20},
                            {110, 45}, {60, 70},  {10, 45},  {60, 45}, {60, 45}};
  for (Integer k = 0; k < 10; ++k) {
    EXPECT_EQ(t.getFirstMarkerPoint(eMarkerType(k)), want[k]) << k;
    EXPECT_EQ(t.getViewMarkerPoint(eMarkerType(k)), want[k]) << k;
    EXPECT_EQ(t.getTransformMarkerPoint(eMarkerType(k)), want[k]) << k;
  }
  EXPECT_EQ(t.FFirstWidth, 100);
  EXPECT_EQ(t.FFirstHeight, 50);
  EXPECT_TRUE(t.isSetFirstParam());
  EXPECT_EQ(t.Target(), ttLayerImage);
  // Nearest-neighbour mapping writes the paper layout: it is there.
  EXPECT_GE(t.FTransformInfoArray.size, 400u * 300u);
  EXPECT_EQ(t.FRipmapArray.size(), 0u);
}

TEST(SelectTransform, RipmapLevels) {
  // The target decides which pyramids are built; only the combined target fills both kinds.
  struct Case {
    eTransformTarget target;
    std::size_t images, selections;
  } cases[] = {{ttLayerImage, 42, 0},
               {ttSelection, 0, 42},
               {ttLayerImageWithSelection, 42, 42},
               {ttLayerMask, 42, 0}};
  for (const Case& c : cases) {
    TSelectTransform t(nullptr, nullptr, 0);
    ASSERT_TRUE(t.setFirstParam({10, 20, 110, 70}, c.target, {400, 300}, mmAnisotropic));
    // Each level halves the length, rounding up, and the last is 2: 100, 50, 25, 13, 7, 4, 2 gives
    // 7 widths, and 50 down to 2 gives 6 heights. The axes shrink independently, hence 7 x 6 = 42
    // images.
    EXPECT_EQ(t.FXRipmapCount, 7);
    EXPECT_EQ(t.FYRipmapCount, 6);
    ASSERT_EQ(t.FRipmapArray.size(), c.images);
    ASSERT_EQ(t.FRipmapMaskArray.size(), c.images);
    ASSERT_EQ(t.FRipmapSelectionArray.size(), c.selections);
    const Integer widths[7] = {100, 50, 25, 13, 7, 4, 2}, heights[6] = {50, 25, 13, 7, 4, 2};
    for (Integer yl = 0; yl < 6; ++yl)
      for (Integer xl = 0; xl < 7; ++xl) {
        // Levels lie row by row: width level 3 with height level 1 is entry 3 + 1 * 7 = 10, an
        // image of 13 x 25.
        const CBlockImage* im =
            c.images ? static_cast<const CBlockImage*>(t.FRipmapArray[xl + yl * 7].get())
                     : t.FRipmapSelectionArray[xl + yl * 7].get();
        EXPECT_EQ(im->Width(), widths[xl]);
        EXPECT_EQ(im->Height(), heights[yl]);
      }
  }
}

TEST(SelectTransform, AnchorFromTheSettings) {
  // Setting 0 puts the anchor at the centre of the rectangle, setting 1 at the centre of the 1000
  // x 800 paper, (500, 400). In the third case both centres coincide, so the anchor counts as
  // lying on the centre marker.
  struct Case {
    Cardinal setting;
    sRect rect;
    TPointF anchor;
    eMarkerType on;
  } cases[] = {{0, {10, 20, 110, 70}, {60, 45}, mtCenter},
               {1, {10, 20, 110, 70}, {500, 400}, mtNone},
               {1, {400, 300, 600, 500}, {500, 400}, mtCenter}};
  for (const Case& c : cases) {
    AnchorSetting s(c.setting);
    TSelectTransform t(nullptr, nullptr, 0, &s);
    ASSERT_TRUE(t.setFirstParam(c.rect, ttLayerImage, {1000, 800}, mmAnisotropic));
    EXPECT_EQ(t.getFirstMarkerPoint(mtAnchor), c.anchor);
    EXPECT_EQ(t.getViewMarkerPoint(mtAnchor), c.anchor);
    // Where the anchor sits shows in a later move: on the centre it follows, elsewhere not.
    t.setTransformOfs({5, 0});
    const TPointF moved = t.getViewMarkerPoint(mtAnchor);
    EXPECT_EQ(moved.x, c.on == mtCenter ? c.anchor.x + 5 : c.anchor.x);
  }
}

TEST(SelectTransform, PropertyWriters) {
  TSelectTransform t(nullptr, nullptr, 0);
  ASSERT_TRUE(t.setFirstParam({0, 0, 40, 40}, ttLayerImage, {64, 64}, mmAnisotropic));
  // Raised by hand to see which writers drop it. An equal value or a refused one, such as 250,
  // leaves it up; an accepted new value clears it.
  t.FPosCalculated = true;
  t.setPerspectiveRatio(100);
  EXPECT_TRUE(t.FPosCalculated);  // the same value: nothing
  t.setPerspectiveRatio(250);
  EXPECT_EQ(t.PerspectiveRatio(), 100);
  EXPECT_TRUE(t.FPosCalculated);
  t.setPerspectiveRatio(40);
  EXPECT_FALSE(t.FPosCalculated);
  t.FPosCalculated = true;
  EXPECT_TRUE(t.setMappingType(mmAnisotropic));
  EXPECT_TRUE(t.FPosCalculated);
  EXPECT_TRUE(t.setMappingType(mmNearestNeighbor));
  EXPECT_FALSE(t.FPosCalculated);
  EXPECT_FALSE(t.setTransformMode(6));
  EXPECT_FALSE(t.setTransformMethod(3));
}

TEST(SelectTransform, SnapshotsAndRestoredPoints) {
  TSelectTransform t(nullptr, nullptr, 0);
  ASSERT_TRUE(t.setFirstParam({0, 0, 40, 40}, ttLayerImage, {64, 64}, mmAnisotropic));
  bool changed = false;
  t.SnapViewPoints(changed);
  EXPECT_TRUE(changed);  // the ratio differs (100 against 0)
  // Reset by hand so that the true from the first call can't be mistaken for a new change.
  changed = false;
  t.SnapViewPoints(changed);
  EXPECT_FALSE(changed);
  t.setTransformPoints({1, 0}, {40, 0}, {40, 40}, {0, 40});
  // Edge middles are derived from the corners: (1 + 40) / 2 = 20.5.
  EXPECT_EQ(t.getViewMarkerPoint(mtTop), (TPointF{20.5f, 0}));
  t.SnapViewPoints(changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(t.snapViewPoints()[mtTopLeft], (TPointF{1, 0}));
  // The player's form copies at most ten points into all three sets.
  TPointF pts[12];
  for (Integer i = 0; i < 12; ++i) pts[i] = {Single(i), Single(-i)};
  t.FPosCalculated = t.FAllPosCalculated = true;
  t.setTransformPoints(pts, 12);
  EXPECT_FALSE(t.FPosCalculated || t.FAllPosCalculated);
  for (Integer i = 0; i < 10; ++i) {
    EXPECT_EQ(t.getViewMarkerPoint(eMarkerType(i)), pts[i]);
    EXPECT_EQ(t.getTransformMarkerPoint(eMarkerType(i)), pts[i]);
    EXPECT_EQ(t.snapViewPoints()[i], pts[i]);
  }
}

TEST(SelectTransform, Boxes) {
  TSelectTransform t(nullptr, nullptr, 0);
  ASSERT_TRUE(t.setFirstParam({10, 10, 50, 30}, ttLayerImage, {200, 200}, mmAnisotropic));
  t.setTransformPoints({60.4f, 5.5f}, {90, 8}, {95.5f, 40}, {58, 44.6f});
  sRect r;
  t.getAllUpdateRect(r);
  // Joins the start rectangle with the current frame: left stays 10, while the points give top 5.5
  // as 6, right 95.5 as 96 and bottom 44.6 as 45.
  EXPECT_EQ(r, (sRect{10, 6, 96, 45}));
  t.FLastUdtBox = {100, 100, 5, 5};
  // Boxes hold a position and a size. The last update box ends at 105 on both axes, so its union
  // with the start rectangle measures 105 - 10 = 95. The top is 10, not 6, because the current
  // points take no part.
  EXPECT_EQ(t.getTransformBox(), (sBox{10, 10, 95, 95}));
  EXPECT_EQ(TSelectTransform::getUpdateBox({0, 0, 2, 2}, {5, 5, 1, 1}), (sBox{0, 0, 6, 6}));
  // An empty box is left out of the union; counting its corner would give {0, 0, 6, 6}.
  EXPECT_EQ(TSelectTransform::getUpdateBox({0, 0, 0, 0}, {5, 5, 1, 1}), (sBox{5, 5, 1, 1}));
}

}  // namespace
}  // namespace vg
