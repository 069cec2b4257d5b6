/*
 * Tests how a nib's image moves between a nib object, the paint settings and a stored preset, and
 * how the pyramid of reduced images behind it is built, shared and copied. The pyramid tests come
 * first, comparing levels with hand-worked bytes and a fast reduction with a plain one. Later
 * tests read a nib into TPaintParam, write it out again, and compare pixels, sizes and pyramid
 * addresses; equal addresses mean a shared pyramid, different ones a copy. The icon test installs
 * a store that outlives single calls, so it has to be taken out again before the test ends.
 */
#include "brush/penShape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "brush/nibRipmap.h"
#include "brush/paintParam.h"
#include "brush/penMethod.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"

namespace vg {
namespace {

// The factors 7 and 31 differ so that swapped axes or a wrong row stride change the bytes. Values
// wrap at 256: pixel (3, 19) is 21 + 589 = 610, stored as 98.
std::unique_ptr<TChannel> ramp(Integer w, Integer h) {
  auto ch = std::make_unique<TChannel>(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) *ch->at(x, y) = static_cast<Byte>((x * 7 + y * 31) % 256);
  return ch;
}

TEST(NibRipmap, RowsOfAFiveByThreeNibByHand) {
  // Worked by hand from the bilinear steps: every read lies halfway between two pixels on both
  // axes, blank 255 outside the source; means round to nearest, ties to even.
  TChannel img(5, 3);
  // Values run from 10 at the top left to 150 at the bottom right, so no source pixel equals the
  // blank 255.
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 5; ++x) *img.at(x, y) = static_cast<Byte>(10 + 10 * x + 50 * y);
  const auto store = MakeRipmap(img);
  ASSERT_TRUE(store);
  const TNibRipmap& p = store->levels();
  struct Level {
    std::size_t row, index;
    Integer w, h;
    std::vector<Byte> bytes;  // top row first
  };
  // An odd side is read from half a pixel outside the source. The first byte of level 0/1 averages
  // 10 and 20 with two blanks: 540 / 4 = 135. The first of 1/0 has three blanks and 10: 775 / 4 =
  // 193.75, stored as 194. Level 2/0 is made from the rounded bytes of 1/0 and shows the ties: 874
  // / 4 = 218.5 becomes 218, while 510 / 4 = 127.5 becomes 128.
  const Level want[] = {
      {0, 0, 5, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150}},
      {0, 1, 5, 2, {135, 140, 145, 150, 204, 90, 100, 110, 120, 190}},
      {1, 0, 3, 2, {194, 140, 150, 170, 100, 120}},
      {2, 0, 2, 1, {218, 128}},
  };
  // The shape is checked with ASSERT because the loop below indexes these rows. Moving to the next
  // row halves both sides (5 × 3, 3 × 2, 2 × 1); moving along row 0 halves the height alone.
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].size(), 2u);
  EXPECT_EQ(p[1].size(), 1u);
  EXPECT_EQ(p[2].size(), 1u);
  for (const Level& l : want) {
    const TChannel* c = p[l.row][l.index];
    ASSERT_EQ(c->Width(), l.w) << l.row << "/" << l.index;
    ASSERT_EQ(c->Height(), l.h) << l.row << "/" << l.index;
    for (Integer y = 0; y < l.h; ++y)
      for (Integer x = 0; x < l.w; ++x)
        EXPECT_EQ(*c->at(x, y), l.bytes[std::size_t(y * l.w + x)])
            << l.row << "/" << l.index << " at " << x << "," << y;
  }
  // The deep copy holds equal levels in channels of its own.
  TNibRipmapStore copy;
  ASSERT_TRUE(copy.assignCopy(p));
  ASSERT_EQ(copy.levels().size(), p.size());
  // Different addresses show that the channels are not shared; the byte compared next shows that
  // the content still came across.
  EXPECT_NE(copy.levels()[0][0], p[0][0]);
  EXPECT_EQ(*copy.levels()[1][0]->at(2, 1), *p[1][0]->at(2, 1));
  // No pyramid of an empty channel; a thin nib has row 0 only.
  TChannel empty;
  EXPECT_FALSE(MakeRipmap(empty));
  // Sides halve rounding up, so height 9 goes through 5 and 3 to 2, where the row ends. A width of
  // 2 gets no narrower row.
  const auto thin = MakeRipmap(*ramp(2, 9));
  ASSERT_TRUE(thin);
  ASSERT_EQ(thin->levels().size(), 1u);
  EXPECT_EQ(thin->levels()[0].back()->Height(), 2);
}

TEST(NibRipmap, RowFormsEqualTheBilinearRead) {
  // Widths about the sixteen-column steps of the row form, even and odd.
  for (const sSize s :
       {sSize{1, 1}, sSize{2, 1}, sSize{1, 2}, sSize{3, 3}, sSize{7, 4}, sSize{8, 9}, sSize{16, 3},
        sSize{17, 4}, sSize{31, 5}, sSize{32, 2}, sSize{33, 17}, sSize{34, 3}, sSize{63, 6},
        sSize{64, 64}, sSize{65, 7}, sSize{66, 5}, sSize{97, 8}, sSize{130, 9}}) {
    auto img = std::make_unique<TChannel>(s.x, s.y);
    // The seed depends on the size, so a failing size gives the same pixels on each run. Unsigned
    // arithmetic wraps at 32 bits by definition, and the pixel takes the top byte because the low
    // bits of such a generator repeat after very few steps.
    std::uint32_t seed = 12345u + static_cast<std::uint32_t>(s.x * 131 + s.y);
    for (Integer y = 0; y < s.y; ++y)
      for (Integer x = 0; x < s.x; ++x) {
        seed = seed * 1664525u + 1013904223u;
        *img->at(x, y) = static_cast<Byte>(seed >> 24);
      }
    for (const bool halveX : {false, true}) {
      // The plain form is the reference here: a change to the fast form has to keep matching it
      // byte for byte, including the blank border and the rounding.
      const auto fast = reduceNibChannel(*img, halveX);
      const auto plain = reduceNibChannelPlain(*img, halveX);
      ASSERT_TRUE(fast && plain);
      // Equal sizes are asserted first, since the loops take their bounds from the fast result and
      // use them to read the plain one.
      ASSERT_EQ(fast->Width(), plain->Width());
      ASSERT_EQ(fast->Height(), plain->Height());
      for (Integer y = 0; y < fast->Height(); ++y)
        for (Integer x = 0; x < fast->Width(); ++x)
          ASSERT_EQ(*fast->at(x, y), *plain->at(x, y))
              << s.x << "x" << s.y << " halveX " << halveX << " at " << x << "," << y;
    }
  }
}

TEST(PenShape, ZoomImageAndRipmaps) {
  CPenShapeObj nib;
  EXPECT_FALSE(nib.hasImage());
  EXPECT_EQ(nib.GetRealRadius(), 10.0f);
  EXPECT_FALSE(nib.changeZoom(150));  // a round nib has no zoom
  const auto img = ramp(40, 20);
  ASSERT_TRUE(nib.setImage(img.get(), true));
  EXPECT_TRUE(nib.hasImage());
  // The range has to admit the zoom rates used below. A refused rate leaves the nib as it was,
  // which is why zoomRate is still 150 after the attempt at 401.
  nib.zoomRng = {10, 400};
  EXPECT_TRUE(nib.changeZoom(150));
  // The test macros bind their arguments by reference, which a packed field does not allow, hence
  // the local copy. The radius follows the zoom: 150 is stored as 15000.
  const Integer raw = nib.penParam.radius;  // packed field: read by value
  EXPECT_EQ(raw, 15000);
  EXPECT_FALSE(nib.changeZoom(150));  // unchanged
  EXPECT_FALSE(nib.changeZoom(401));  // outside the range
  EXPECT_EQ(nib.zoomRate, 150);
  // Half the longer image side at the current zoom: 40 × 1.5 / 2 = 30.
  EXPECT_FLOAT_EQ(nib.GetRealRadius(), 30.0f);
  const TNibRipmap* own = nib.GetImageRipmap();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(nib.GetImageRipmap(), own);  // built once
  // Another nib referencing this pyramid, and one copying it.
  CPenShapeObj ref, copied;
  // The second argument chooses between sharing and copying: true keeps the given pyramid's
  // address, false builds channels of the nib's own.
  ASSERT_TRUE(ref.attachRipmap(own, true, true));
  EXPECT_EQ(ref.GetImageRipmap(), own);
  ASSERT_TRUE(copied.attachRipmap(own, false, false));
  EXPECT_NE(copied.GetImageRipmap(), own);
  EXPECT_EQ(copied.imageSize(), (sSize{40, 20}));
  TNibRipmap empty;
  EXPECT_FALSE(copied.attachRipmap(&empty, false, false));
  nib.clearImage();
  EXPECT_FALSE(nib.hasImage());
  EXPECT_EQ(nib.GetImageRipmap(), nullptr);
  EXPECT_EQ(nib.GetRealRadius(), 10.0f);
}

// A level-4 nib preset with a 40 × 20 image at zoom 50.
std::unique_ptr<CPenShapeObj> imageNib(const TChannel& img) {
  // The order matters: the shape data goes in first and the image is then set with false so that
  // it survives, and the zoom comes last because a nib without an image refuses one. Callers rely
  // on the results: longer side 40 at zoom 50 gives diameter 20, and Fid 77 is a marker to follow
  // through reads and writes.
  auto nib = std::make_unique<CPenShapeObj>();
  SGradeMapParam g;
  initGradeMapParam(g);
  g.mapType = GMAP_SQUARE;
  setGradeMapParamFlatRate(g, 0.25f);
  SPenParam pen;
  initPenParam(pen, 10);
  setPenParamDegree(pen, 45);
  setPenParamFlatRate(pen, 0.5f);
  SPenAttr a;
  clearPenAttr(a);
  nib->setData(&g, &pen, &a);
  nib->setImage(&img, false);  // keeps the rotation and flattening
  nib->changeZoom(50);
  nib->Fid = 77;
  return nib;
}

TEST(PaintParamNib, ReadImageNibReferencedOrCopied) {
  const auto img = ramp(40, 20);
  auto nib = imageNib(*img);
  TPaintParam p(pmPencil4);
  ASSERT_TRUE(p.Read(nib.get(), true));
  EXPECT_TRUE(p.hasShapeImage());
  EXPECT_EQ(p.ShapeImageSize(), (sSize{40, 20}));
  EXPECT_EQ(p.ShapeImage()[0], 255 - *img->at(0, 0));  // packed top row first, inverted
  // Row 19, column 3 of a 40-wide image is index 763; the ramp holds 98 there, so the packed byte
  // is 157.
  EXPECT_EQ(p.ShapeImage()[40 * 19 + 3], 255 - *img->at(3, 19));
  EXPECT_FLOAT_EQ(p.FShapeScale, 0.5f);
  EXPECT_FLOAT_EQ(p.GetDiameter(), 20.0f);
  EXPECT_FLOAT_EQ(p.FRotation, 45.0f);
  EXPECT_FLOAT_EQ(p.FAspect, 0.5f);
  EXPECT_EQ(p.FAirMap, pamSquare);
  EXPECT_FLOAT_EQ(p.FFlat, 0.25f);
  EXPECT_EQ(p.FShapeId, 77);
  EXPECT_TRUE(p.RefRipmaps());
  EXPECT_EQ(p.ShapeRipmaps(), nib->GetImageRipmap());
  // A copy survives the nib.
  TPaintParam c(pmPencil4);
  ASSERT_TRUE(c.Read(nib.get(), false));
  EXPECT_FALSE(c.RefRipmaps());
  ASSERT_NE(c.ShapeRipmaps(), nullptr);
  EXPECT_NE(c.ShapeRipmaps(), nib->GetImageRipmap());
  TPaintParam shared(pmPencil4);
  // Reading from other settings shares their pyramid instead of copying it again. The nib is
  // destroyed before the pointers are compared and followed, so a pyramid still tied to the nib
  // would show up here.
  shared.Read(&c);
  nib.reset();
  EXPECT_EQ(shared.ShapeRipmaps(), c.ShapeRipmaps());
  EXPECT_EQ((*shared.ShapeRipmaps())[0][0]->Width(), 40);
  // A classic mode takes the size and drops the image.
  auto nib2 = imageNib(*img);
  // The diameter still comes from the zoomed image, 40 × 0.5 = 20, although the image itself is
  // not taken; the flattening of 0.5 is dropped too, leaving aspect 1.
  TPaintParam k(pmBlur3);
  ASSERT_TRUE(k.Read(nib2.get(), false));
  EXPECT_FALSE(k.hasShapeImage());
  EXPECT_FLOAT_EQ(k.FDiameter, 20.0f);
  EXPECT_EQ(k.FAspect, 1);
  EXPECT_TRUE(k.FDigitize);
  // The cast selects the nib overload, as a bare nullptr would fit several Read overloads.
  EXPECT_FALSE(TPaintParam(pmPencil4).Read(static_cast<CPenShapeObj*>(nullptr), false));
}

TEST(PaintParamNib, WriteRoundTripsAndKeepsTheNibOnFailure) {
  const auto img = ramp(40, 20);
  // Image settings into a round nib, and read back.
  auto src = imageNib(*img);
  TPaintParam p(pmPencil5);
  ASSERT_TRUE(p.Read(src.get(), false));
  p.SetShapeImageScale(2.0f);
  CPenShapeObj nib;
  nib.zoomRng = {10, 400};
  ASSERT_TRUE(p.Write(&nib, true, false));
  EXPECT_TRUE(nib.enable);
  ASSERT_TRUE(nib.hasImage());
  // The settings hold inverted bytes, so the write has to invert them back for the nib's channel
  // to match the source image.
  EXPECT_EQ(*nib.shapeCH->at(5, 7), *img->at(5, 7));
  EXPECT_EQ(nib.zoomRate, 200);
  EXPECT_EQ(nib.Fid, 77);
  EXPECT_EQ(nib.gradMap.mapType, GMAP_SQUARE);
  EXPECT_EQ(p.ShapeRipmaps(), nullptr);  // detached
  TPaintParam back(pmPencil5);
  ASSERT_TRUE(back.Read(&nib, false));
  EXPECT_FLOAT_EQ(back.GetDiameter(), 80.0f);
  EXPECT_EQ(back.ShapeImage(), p.ShapeImage());

  // Round settings at level 4 with no air-map profile: False, the image nib kept.
  TPaintParam round(pmPencil4);
  round.FAirMap = pamNo;
  // Taken before the failing write: an unchanged count shows that the refusal came before anything
  // in the nib was touched, and the later successful write has to raise it.
  const Integer icons = nib.iconGeneration();
  EXPECT_FALSE(round.Write(&nib, false, false));
  EXPECT_TRUE(nib.hasImage());
  EXPECT_EQ(nib.zoomRate, 200);
  EXPECT_EQ(nib.iconGeneration(), icons);
  // With a profile the nib becomes round.
  round.FAirMap = pamLinear;
  ASSERT_TRUE(round.Write(&nib, false, false));
  EXPECT_FALSE(nib.hasImage());
  EXPECT_FLOAT_EQ(getPenParamDiameter(nib.penParam), 2.0f);
  EXPECT_GT(nib.iconGeneration(), icons);  // the icons are drawn again

  // Referenced pyramid: the nib attaches it without copying.
  auto owner = imageNib(*img);
  // The settings and the nib below both point into owner's pyramid. Locals are destroyed in
  // reverse order, so owner, declared first, outlives them.
  TPaintParam r(pmPencil6);
  ASSERT_TRUE(r.Read(owner.get(), true));
  CPenShapeObj user;
  ASSERT_TRUE(r.Write(&user, false, true));
  EXPECT_EQ(user.GetImageRipmap(), owner->GetImageRipmap());
  EXPECT_EQ(r.ShapeRipmaps(), owner->GetImageRipmap());  // not detached

  // Classic settings write the version-2 pair.
  TPaintParam e(pmEraser3);
  e.FSmoothEdge = true;
  CPenShapeObj classic;
  ASSERT_TRUE(e.Write(&classic, false, false));
  TkX2PenAttr former;
  ASSERT_TRUE(classic.getFormerData(former));
  EXPECT_EQ(former.AirMapType, ABMAP_CIRCLE);
  EXPECT_FALSE(e.Write(static_cast<CPenShapeObj*>(nullptr), false, false));
}

// A store whose icons are told apart by address, not by content. penIcon does no range check, so
// its index has to be 0 to 8.
struct FixedIcons : IBuiltinIconStore {
  TMTC pens[9];
  TMTC spread;
  FixedIcons() {
    for (auto& t : pens) t.Resize(32, 32);
    spread.Resize(32, 32);
  }
  const TMTC* penIcon(Integer i) const override { return &pens[i]; }
  const TMTC* icon(Integer i) const override { return i == 0 ? &spread : nullptr; }
};

TEST(PenMethod, IconsAndTypes) {
  EXPECT_EQ(getPenMethodIcon(pmPencil6), nullptr);  // no icon store
  FixedIcons icons;
  // The store is reached through a pointer set outside this test, so it is cleared at the end,
  // before icons goes out of scope.
  setBuiltinIconStore(&icons);
  struct Row {
    TPaintMode mode;
    const TMTC* icon;
  };
  // The icon follows the kind of tool and not its level, so the rows mix levels on purpose. The
  // last two values are not paint modes and give no icon.
  const Row rows[] = {{pmPencil3, &icons.pens[0]},
                      {pmWaterColor6, &icons.pens[1]},
                      {pmBlur1, &icons.pens[2]},
                      {pmEraser4, &icons.pens[3]},
                      {pmAirBrush5, &icons.pens[5]},
                      {pmFingerTip4, &icons.pens[6]},
                      {pmBurn3, &icons.pens[7]},
                      {pmDodge4, &icons.pens[8]},
                      {pmSpread4, &icons.spread},
                      {static_cast<TPaintMode>(26), nullptr},
                      {static_cast<TPaintMode>(255), nullptr}};
  for (const Row& r : rows) EXPECT_EQ(getPenMethodIcon(r.mode), r.icon) << int(r.mode);
  // Index 9 has to be refused before the store is asked, because penIcon would return a non-null
  // address past the array.
  EXPECT_EQ(getBuiltinPenIcon(9), nullptr);
  // Own icon or the built-in one.
  TPaintParam p(pmEraser6);
  EXPECT_EQ(p.GetIconImage(), &icons.pens[3]);
  TMTC own(16, 16);
  own.fillAll(0xFF112233);
  // The settings keep a copy: the address differs from own while the pixel matches. Passing null
  // later drops the copy and brings the built-in icon back.
  p.SetIconImage(&own);
  EXPECT_TRUE(p.UserIcon());
  ASSERT_NE(p.GetIconImage(), &own);
  EXPECT_EQ(p.GetIconImage()->getColor(3, 3), 0xFF112233u);
  p.SetIconImage(nullptr);
  EXPECT_FALSE(p.UserIcon());
  EXPECT_EQ(p.GetIconImage(), &icons.pens[3]);
  setBuiltinIconStore(nullptr);

  CPenMethodObj preset;
  // A new preset's render attributes: version 6, standard, render type 0: the air brush.
  EXPECT_EQ(getPenMethodTypeOf(&preset), paintModeToPenMethodType(pmAirBrush6));
  preset.methodData.renderAttr.renderVersion = static_cast<TPenRenderVersion>(0x7F);
  EXPECT_EQ(getPenMethodTypeOf(&preset), 255);  // no paint mode
  EXPECT_EQ(getPenMethodTypeOf(nullptr), 255);
  SPenRenderAttr a;
  paintModeToRenderAttr(a, pmSpread4);
  preset.setData(&a, nullptr, nullptr);
  // Starts as a different mode, so the comparison passes only if the call really stores its
  // result.
  TPaintMode m = pmPencil6;
  ASSERT_TRUE(getPenMethodPaintMode(m, &preset));
  EXPECT_EQ(m, pmSpread4);
  EXPECT_EQ(getPenMethodTypeOf(&preset), pmtSpread4);
}

TEST(PenMethod, PresetWriteThenRead) {
  const auto img = ramp(40, 20);
  TPaintParam p(pmWaterColor5);
  {
    // The nib lives only in this block. Reading with false copies its pyramid, so the settings can
    // still be written to the preset after the nib is gone.
    auto nib = imageNib(*img);
    ASSERT_TRUE(p.Read(nib.get(), false));
  }
  p.FItemName = "wash";
  p.FDensity = 0.42f;
  p.FEffect2 = 33;
  p.FUseTone = true;
  p.FSmoothLevel = 5;
  p.FInterpolateType = itLinear;
  TMTC own(64, 48);
  own.fillAll(0xFF445566);
  p.SetIconImage(&own);
  CPenMethodObj preset;
  EXPECT_FALSE(preset.hasShape());  // a new preset has no nib; the write gives it one
  ASSERT_TRUE(p.Write(&preset));
  ASSERT_TRUE(preset.hasShape());
  EXPECT_EQ(preset.methodName, "wash");
  ASSERT_TRUE(preset.hasIcon());
  EXPECT_EQ(preset.orgIconTC->Width(), kPenIconStoredSide);  // scaled to the stored size
  EXPECT_EQ(preset.currentIcon()->Width(), kPenIconSide);
  EXPECT_EQ(getPenMethodTypeOf(&preset), pmtWaterColor5);
  // A constructor has no return value, so success comes back through this flag; the blank preset
  // below sets it to false.
  bool ok = false;
  TPaintParam q(&preset, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(q.mode(), pmWaterColor5);
  EXPECT_EQ(q.FItemName, "wash");
  EXPECT_FLOAT_EQ(q.FDensity, 0.42f);
  EXPECT_FLOAT_EQ(q.FEffect2, 33.0f);
  EXPECT_TRUE(q.FUseTone);
  EXPECT_FALSE(q.FUseGradient);
  EXPECT_EQ(q.FSmoothLevel, 5);
  EXPECT_EQ(q.FInterpolateType, itLinear);
  EXPECT_TRUE(q.UserIcon());
  EXPECT_EQ(q.ShapeImage(), p.ShapeImage());
  EXPECT_TRUE(q.isSameParameters(p));
  // A preset without a paint mode.
  CPenMethodObj blank;
  blank.methodData.renderAttr.renderVersion = static_cast<TPenRenderVersion>(0x7F);
  TPaintParam r(&blank, ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(r.Read(&blank, false));
  EXPECT_FALSE(r.Write(static_cast<CPenMethodObj*>(nullptr)));
}

TEST(PaintParamNib, ShapeImageParams) {
  const auto img = ramp(40, 20);
  auto nib = imageNib(*img);
  TShapeImageParam p;
  initShapeImageParam(p);
  getNibShapeImageParam(p, nib.get());
  // The record is packed: its fields are read by value.
  {
    const bool use = p.UseShapeImage;
    const Byte* packed = p.ShapeImage;
    const Single scale = p.ShapeImageScale, radius = p.Radius, rotation = p.Rotation;
    const TPaintAirMap air = p.AirMap;
    EXPECT_TRUE(use);
    ASSERT_NE(packed, nullptr);
    // Index 41 is row 1, column 1 at width 40: the ramp gives 7 + 31 = 38, inverted to 217.
    EXPECT_EQ(packed[41], 255 - *img->at(1, 1));
    EXPECT_FLOAT_EQ(scale, 0.5f);
    EXPECT_FLOAT_EQ(radius, 10.0f);
    EXPECT_EQ(air, pamSquare);
    EXPECT_FLOAT_EQ(rotation, 45.0f);
  }
  // Frees the packed bytes that the nib read put in the record, and clears pointer and size. The
  // other fields stay, so Radius is still 10 afterwards.
  freeShapeImageParam(p);
  {
    const Byte* packed = p.ShapeImage;
    const Integer cx = p.ShapeImageSize.cx, cy = p.ShapeImageSize.cy;
    EXPECT_EQ(packed, nullptr);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
  }
  getNibShapeImageParam(p, nullptr);  // nothing
  const Single unchanged = p.Radius;
  EXPECT_FLOAT_EQ(unchanged, 10.0f);

  TPaintParam s(pmPencil6);
  s.SetShapeImage(img.get());
  // Unlike the record filled from a nib, this one borrows the bytes held by s. It is therefore not
  // freed here, and it is not read again once s is given another image.
  const TShapeImageParam q = s.GetShapeImageParam();
  const Byte* shared = q.ShapeImage;
  const Integer qx = q.ShapeImageSize.cx, qy = q.ShapeImageSize.cy;
  EXPECT_EQ(shared, s.ShapeImage().data());  // shared
  EXPECT_EQ(qx, 40);
  EXPECT_EQ(qy, 20);
  const auto back = s.ShapeImageChannel();
  ASSERT_TRUE(back);
  EXPECT_EQ(*back->at(39, 19), *img->at(39, 19));
  // Empty channels are no image nib.
  TChannel none;
  s.SetShapeImage(&none);
  EXPECT_FALSE(s.hasShapeImage());
  EXPECT_EQ(s.ShapeImageChannel(), nullptr);
}

}  // namespace
}  // namespace vg
