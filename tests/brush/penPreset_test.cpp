// Nib and brush presets as the preset sets keep them: identities, zoom ranges of image nibs,
// copies, the density profile of the classic attribute pair and the preset's icon pair.
#include <gtest/gtest.h>

#include <memory>

#include "brush/penMethod.h"
#include "brush/penShape.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"

namespace vg {
namespace {

std::unique_ptr<TChannel> greyNib(Integer w, Integer h, Byte v = 40) {
  auto c = std::make_unique<TChannel>(w, h);
  if (w > 0 && h > 0) c->PixelFill(v);
  return c;
}

TEST(PenPresetNib, ZoomRangeAndRadiusOfAttachedPictures) {
  struct Case {
    Integer w, h, min, max, zoom;
  };
  const Case cases[] = {
      {100, 40, 10, 500, 100}, {1000, 1000, 1, 204, 100}, {2, 2, 200, 500, 200},
      {40, 100, 10, 500, 100}, {1, 300, 400, 500, 400},
  };
  for (const Case& c : cases) {
    CPenShapeObj nib;
    const Integer before = nib.ID();
    ASSERT_TRUE(nib.attachImage(greyNib(c.w, c.h), true)) << c.w << "x" << c.h;
    EXPECT_EQ(nib.zoomRng.min, c.min) << c.w << "x" << c.h;
    EXPECT_EQ(nib.zoomRng.max, c.max) << c.w << "x" << c.h;
    EXPECT_EQ(nib.zoomRate, c.zoom) << c.w << "x" << c.h;
    EXPECT_EQ(nib.imageRadius, std::max(c.w, c.h));
    const Integer radius = nib.penParam.radius;
    EXPECT_EQ(radius, c.zoom * 100);
    EXPECT_NE(nib.ID(), before);  // a new picture, a new identity
    EXPECT_FLOAT_EQ(nib.GetRealDiameter(), std::max(c.w, c.h) * c.zoom / 100.0f);
  }
  // Zoom changes: outside the range or to the zoom held change nothing.
  CPenShapeObj nib;
  ASSERT_TRUE(nib.attachImage(greyNib(100, 40), false));
  EXPECT_FALSE(nib.changeZoom(9));
  EXPECT_FALSE(nib.changeZoom(501));
  EXPECT_FALSE(nib.changeZoom(100));
  EXPECT_EQ(nib.zoomRate, 100);
  EXPECT_TRUE(nib.changeZoom(250));
  EXPECT_EQ(nib.zoomRate, 250);
  // A picture with an empty side or above 10000 a side is refused; the nib stays as it was.
  EXPECT_FALSE(nib.attachImage(greyNib(0, 5), true));
  EXPECT_FALSE(nib.attachImage(greyNib(10001, 1), true));
  EXPECT_TRUE(nib.hasImage());
  EXPECT_EQ(nib.zoomRate, 250);
  // Dropping the picture resets the zoom.
  nib.clearImage();
  EXPECT_EQ(nib.zoomRate, 100);
  EXPECT_EQ(nib.zoomRng.min, 100);
  EXPECT_EQ(nib.imageRadius, 0);
  EXPECT_FLOAT_EQ(nib.GetRealDiameter(), 20.0f);
}

TEST(PenPresetNib, IdentitiesAndCopies) {
  CPenShapeObj a, b;
  EXPECT_GT(a.ID(), 0);
  EXPECT_EQ(b.ID(), a.ID() + 1);
  const Integer old = a.setNewID();
  EXPECT_EQ(old, b.ID() - 1);
  EXPECT_GT(a.ID(), b.ID());

  CPenShapeObj src;
  SPenParam pen;
  initPenParam(pen, 7);
  pen.degree = 450;
  src.setData(nullptr, &pen, nullptr);
  ASSERT_TRUE(src.attachImage(greyNib(30, 20, 77), false));
  ASSERT_TRUE(src.changeZoom(150));
  src.setName("source");
  ASSERT_NE(src.GetImageRipmap(), nullptr);
  CPenShapeObj dst;
  dst.setName("mine");
  const Integer dstId = dst.ID();
  ASSERT_TRUE(dst.copy(src));
  EXPECT_TRUE(dst.hasImage());
  EXPECT_NE(dst.shapeCH.get(), src.shapeCH.get());
  EXPECT_EQ(*dst.shapeCH->at(29, 19), 77);
  EXPECT_EQ(dst.zoomRate, 150);
  EXPECT_NE(dst.ID(), dstId);
  EXPECT_NE(dst.ID(), src.ID());
  EXPECT_FALSE(dst.hasRipmap());
  EXPECT_EQ(dst.Name(), "mine");
  const Integer degree = dst.penParam.degree;
  EXPECT_EQ(degree, 450);
  // A standard source drops the picture and takes the attribute pair.
  CPenShapeObj plain;
  plain.setData(TkX2PenAttr{ABMAP_PINTOP, 1}, &pen, nullptr);
  ASSERT_TRUE(dst.copy(plain));
  EXPECT_FALSE(dst.hasImage());
  EXPECT_EQ(dst.formerAttr.AirMapType, ABMAP_PINTOP);
  // A disabled source copies nothing.
  CPenShapeObj disabled;
  EXPECT_FALSE(dst.copy(disabled));
  SPenShapeData data;
  EXPECT_FALSE(disabled.getData(data));
  EXPECT_TRUE(dst.getData(data));
}

TEST(PenPresetNib, RadiusAndClassicProfiles) {
  CPenShapeObj nib;
  EXPECT_FALSE(nib.setRadiusSingle(10.0f));
  EXPECT_TRUE(nib.setRadiusSingle(3.456f));
  EXPECT_EQ(nib.getRadiusIntX100(), 346);
  ASSERT_TRUE(nib.attachImage(greyNib(50, 10), true));
  nib.setRadiusSingle(25.0f);
  EXPECT_FLOAT_EQ(nib.shapeScale, 0.5f);

  struct Case {
    eAirMap air;
    Byte smooth;
    eGradeMap map;
    Integer flat;
  };
  const Case cases[] = {
      {ABMAP_FLAT90, 0, GMAP_ROUNDTOP, 1000}, {ABMAP_CIRCLE, 0, GMAP_CIRCLE, 0},
      {ABMAP_ROUNDTOP, 0, GMAP_ROUNDTOP, 0},  {ABMAP_LINEAR, 0, GMAP_LINEAR, 0},
      {ABMAP_PINTOP, 0, GMAP_PINTOP, 0},      {ABMAP_LINEAR, 1, GMAP_ROUNDTOP, 0},
  };
  for (const Case& c : cases) {
    CPenShapeObj n;
    n.gradMap.addRate = 300;
    n.setFormerData(TkX2PenAttr{c.air, c.smooth});
    n.ConvertToNewAirMapType();
    EXPECT_EQ(n.gradMap.mapType, c.map) << int(c.air);
    const Integer flat = n.gradMap.flatRate, add = n.gradMap.addRate;
    EXPECT_EQ(flat, c.flat) << int(c.air);
    EXPECT_EQ(add, 0);
  }
}

TEST(PenPresetMethod, IdentityNibAndCopy) {
  CPenMethodObj a;
  CPenMethodObj b;
  EXPECT_EQ(b.ID(), a.ID() + 1);
  EXPECT_FALSE(a.hasShape());
  EXPECT_FALSE(a.isEnable());
  // Copying a disabled preset changes nothing.
  a.setName("kept");
  EXPECT_FALSE(a.copy(b));
  EXPECT_EQ(a.Name(), "kept");

  SPenRenderAttr attr;
  initPenRenderAttr(attr);
  attr.renderMode = PRMODE_WC;
  b.setData(&attr, nullptr, nullptr);
  b.setName("wet");
  // A source without nib: the settings copy, the nib copy fails.
  EXPECT_FALSE(a.copy(b));
  EXPECT_EQ(a.Name(), "wet");
  EXPECT_TRUE(a.isEnable());
  auto nib = std::make_unique<CPenShapeObj>();
  SPenParam pen;
  initPenParam(pen, 4);
  nib->setData(nullptr, &pen, nullptr);
  ASSERT_TRUE(b.attachShape(std::move(nib)));
  TMTC icon(128, 128);
  icon.fillAll(0xFF0000FFu);
  ASSERT_TRUE(b.setIcon(&icon));
  CPenMethodObj c;
  ASSERT_TRUE(c.copy(b));
  ASSERT_TRUE(c.hasShape());
  EXPECT_NE(c.shapeObj.get(), b.shapeObj.get());
  EXPECT_EQ(c.shapeObj->getRadiusIntX100(), 400);
  ASSERT_TRUE(c.hasIcon());
  EXPECT_EQ(c.orgIconTC->getColor(5, 5), 0xFF0000FFu);
  EXPECT_NE(c.ID(), b.ID());
  SPenShapeData data;
  EXPECT_TRUE(c.getShape(data));
  // setData without attributes disables the preset.
  EXPECT_FALSE(c.setData(nullptr, nullptr, nullptr));
  EXPECT_FALSE(c.isEnable());
}

TEST(PenPresetMethod, IconIsFittedIntoTheStoredSquare) {
  CPenMethodObj p;
  TMTC wide(64, 32);
  wide.fillAll(0xFF102030u);
  ASSERT_TRUE(p.setIcon(&wide));
  ASSERT_TRUE(p.hasIcon());
  ASSERT_EQ(p.orgIconTC->Width(), 128);
  ASSERT_EQ(p.orgIconTC->Height(), 128);
  // Enlarged to 128 × 64 in the middle rows, transparent black above and below.
  Integer painted = 0;
  for (Integer y = 0; y < 128; ++y)
    if (p.orgIconTC->getColor(64, y) == 0xFF102030u) ++painted;
  EXPECT_EQ(painted, 64);
  EXPECT_EQ(p.orgIconTC->getColor(64, 0), 0u);
  EXPECT_EQ(p.orgIconTC->getColor(64, 127), 0u);
  EXPECT_EQ(p.orgIconTC->getColor(0, 64), 0xFF102030u);
  EXPECT_EQ(p.orgIconTC->getColor(127, 64), 0xFF102030u);
  ASSERT_EQ(p.currentIcon()->Width(), 32);
  ASSERT_EQ(p.currentIcon()->Height(), 32);
  // No image: no icon, true.
  EXPECT_TRUE(p.setIcon(nullptr));
  EXPECT_FALSE(p.hasIcon());
}

}  // namespace
}  // namespace vg
