/*
 * Checks the starting values and equality rules of the filter parameter records, then the
 * rectangle of a layer that a selection covers. The initialiser tests dirty some fields first, so
 * a pass shows that they were really reset. The rectangle tests place a small selection over a 100
 * x 80 layer and read the result in image pixels and, from the Local variant, relative to the
 * paper origin.
 */
#include "document/filterRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/layerMaskedRect.h"
#include "layers/maskData.h"
#include "support/layerFixture.h"

namespace vg {
namespace {

TEST(FilterRecords, ComplexHeaderMatchesTheStreamLayout) {
  sFltObjComplex c;
  int tag = 0;
  c.data = &tag;
  c.data3.all = 77;
  c.resv1 = 9;
  // The data pointer must survive while data3 and the reserved word are cleared. allLen is count x
  // eachLen, so the later call with 3 cells of 56 gives 168. The unary plus hands EXPECT_EQ a copy
  // of the value, not a reference to the field.
  initFltObjComplex(c, 0, 56);
  EXPECT_EQ(+c.allLen, 0);
  EXPECT_EQ(+c.count, 0);
  EXPECT_EQ(+c.eachLen, 56);
  EXPECT_EQ(+c.data3.all, 0);
  EXPECT_EQ(+c.resv1, 0u);
  EXPECT_EQ(static_cast<const void*>(c.data), &tag);
  initFltObjComplex(c, 3, 56);
  EXPECT_EQ(+c.allLen, 168);
}

TEST(FilterRecords, CellEquality) {
  sFltObj4 a, b;
  clearFltObj4(a);
  clearFltObj4(b);
  EXPECT_TRUE(equalFltObj4(a, b));
  b.data3._float = -0.0f;  // equal as floats, not as integers
  EXPECT_FALSE(equalFltObj4(a, b));
}

TEST(FilterRecords, LightEqualityIgnoresReservedWordsAndNaN) {
  SFltLight a, b;
  clearFltLight(a);
  a.kind = flkSpot;
  a.posx = 3.25f;
  b = a;
  b.resv3 = 0xDEAD;
  EXPECT_TRUE(equalFltLight(a, b));
  b.wide = 1;
  EXPECT_FALSE(equalFltLight(a, b));
  a.posx = std::numeric_limits<Single>::quiet_NaN();
  // NaN differs even from itself, so this record is unequal to itself; a bytewise compare would
  // call it equal.
  EXPECT_FALSE(equalFltLight(a, a));
}

TEST(FilterRecords, FloorAndCustomInitialisers) {
  SFltFloor f;
  f.stex[1].dpi = 5;
  f.stex[1].path = u"x";
  initFltFloor(f);
  EXPECT_EQ(+f.sfloor.drawfar, 1);
  EXPECT_EQ(+f.sfloor.maxfar, 30);
  EXPECT_EQ(+f.sfloor.version, 0);
  EXPECT_EQ(f.stex[1].dpi, 0);
  EXPECT_TRUE(f.stex[1].path.empty());
  EXPECT_FALSE(hasFloorTexture0(f.sfloor) || hasFloorTexture1(f.sfloor));
  // A texture counts only when its bit is set in both flags: bit 0 for texture 0, bit 1 for
  // texture 1. Enable 3 with type 2 leaves 3 & 2 = 2, texture 1 alone; 2 with 1 leaves nothing.
  const struct {
    Byte enb, type;
    bool t0, t1;
  } cases[] = {{1, 0, false, false}, {0, 1, false, false}, {1, 1, true, false},
               {3, 2, false, true},  {3, 3, true, true},   {2, 1, false, false}};
  for (const auto& c : cases) {
    f.sfloor.texEnbFlag = c.enb;
    f.sfloor.texTypeFlag = c.type;
    EXPECT_EQ(hasFloorTexture0(f.sfloor), c.t0) << int(c.enb) << "," << int(c.type);
    EXPECT_EQ(hasFloorTexture1(f.sfloor), c.t1) << int(c.enb) << "," << int(c.type);
  }
  SFltCustom m;
  m.matrix[12] = 4;
  initFltCustom(m);
  EXPECT_EQ(+m.matrix[12], 0);
  EXPECT_EQ(+m.scale, 1);
  EXPECT_EQ(+m.offset, 0);
  sFltObjGradientMap g;
  g.protect = false;
  initFltObjGradientMap(g);
  EXPECT_TRUE(g.protect);
  EXPECT_FALSE(g.reverse);
  EXPECT_EQ(g.crsg, nullptr);
  SColorMask cm;
  cm.cnt = 3;
  cm.mode = 2;
  clearColorMaskParam(cm);
  const SColorMask zero{};
  // Comparing the raw bytes also covers the fields this test does not name.
  EXPECT_EQ(std::memcmp(&cm, &zero, sizeof cm), 0);
}

class LayerMaskedRect : public ::testing::Test {
 protected:
  std::unique_ptr<CLayerData> layer = test::blankLayer(100, 80);
  // A 50 x 40 selection image with value v over box, placed at paper (px, py).
  std::unique_ptr<CMaskData> selection(sBox box, Integer px, Integer py, Byte v = 200) {
    auto md = std::make_unique<CMaskData>(0, 50, 40);
    md->Image()->fillArea(&box, v);
    // The view position is the paper origin in image pixels, hence the minus: at paper (30, 40) it
    // is (-30, -40), and image pixel 5 lands on paper x 5 + 30 = 35.
    md->setViewPos({-px, -py});
    return md;
  }
};

TEST_F(LayerMaskedRect, NoSelectionIsTheWholeLayer) {
  sRect r;
  EXPECT_TRUE(getLayerMaskedRect(layer.get(), nullptr, r));
  EXPECT_EQ(r, (sRect{0, 0, 100, 80}));
  CMaskData none(0);  // an entry without an image
  layer->setViewPos({10, 20});
  EXPECT_TRUE(getLayerMaskedRect(layer.get(), &none, r));
  EXPECT_EQ(r, (sRect{0, 0, 100, 80}));
  EXPECT_TRUE(getLayerMaskedRectLocal(layer.get(), &none, r));
  // Local subtracts the layer's view position from the image rectangle: 0 - 10, 0 - 20, 100 - 10,
  // 80 - 20.
  EXPECT_EQ(r, (sRect{-10, -20, 90, 60}));
  EXPECT_FALSE(getLayerMaskedRect(nullptr, nullptr, r));
}

TEST_F(LayerMaskedRect, SelectionPlacedOnTheLayerAndClipped) {
  // Selection pixels (5..15, 6..10) at paper (30, 40) -> paper (35..45, 46..50); the layer's
  // paper origin sits at image (10, 20), so image (45..55, 66..70).
  layer->setViewPos({10, 20});
  auto sel = selection({5, 6, 10, 4}, 30, 40);
  sRect r;
  EXPECT_TRUE(getLayerMaskedRect(layer.get(), sel.get(), r));
  EXPECT_EQ(r, (sRect{45, 66, 55, 70}));
  EXPECT_TRUE(getLayerMaskedRectLocal(layer.get(), sel.get(), r));
  EXPECT_EQ(r, (sRect{35, 46, 45, 50}));
  // Partly over the right edge: clipped to the image.
  sel = selection({0, 0, 50, 40}, 80, 50);
  // Paper (80..130, 50..90) is image (90..140, 70..110), cut at 100 and 80.
  EXPECT_TRUE(getLayerMaskedRect(layer.get(), sel.get(), r));
  EXPECT_EQ(r, (sRect{90, 70, 100, 80}));
}

TEST_F(LayerMaskedRect, EmptyOrDisjointSelectionIsRefused) {
  sRect r;
  // An image full of zeros selects nothing and is refused, unlike an entry without an image, which
  // means the whole layer.
  auto empty = selection({0, 0, 50, 40}, 0, 0, 0);
  EXPECT_FALSE(getLayerMaskedRect(layer.get(), empty.get(), r));
  auto off = selection({0, 0, 10, 10}, 200, 0);
  EXPECT_FALSE(getLayerMaskedRect(layer.get(), off.get(), r));
  // Right and bottom bounds are exclusive, so columns 100..110 share no pixel with a layer of
  // columns 0..100.
  auto touching = selection({0, 0, 10, 10}, 100, 0);  // starts at the right edge
  EXPECT_FALSE(getLayerMaskedRect(layer.get(), touching.get(), r));
  auto above = selection({0, 0, 10, 10}, 0, -10);  // ends at the top edge
  EXPECT_FALSE(getLayerMaskedRect(layer.get(), above.get(), r));
}

}  // namespace
}  // namespace vg
