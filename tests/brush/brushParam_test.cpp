/*
 * Checks how a brush record becomes a fixed byte image and back, and how single fields are set
 * from loosely typed values. Most tests start from Init, change fields directly or through
 * SetField, and compare the bytes Serialize returns, so a write that lands in the wrong field
 * shows up as a changed offset. The trip through Deserialize must drop the pyramid pointer and
 * bring out-of-range numbers within bounds. The last test pins byte offsets of the separate record
 * used for rendering a dab.
 */
#include "brush/brushParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace vg {
namespace {

// The record's shared layout, written out field by field.
TBrushParam::Bytes expectedInitBytes() {
  // Value-initialised to zero, so an offset not written below is expected to be zero after Init,
  // for instance the angle at 9, the brush colour at 41 and the pyramid bytes 101 to 108.
  TBrushParam::Bytes b{};
  auto putF = [&](std::size_t off, float v) { std::memcpy(&b[off], &v, 4); };
  auto putU = [&](std::size_t off, std::uint32_t v) {
    // Writes the low byte first whatever the host's byte order, while putF copies the float as the
    // host holds it; the two agree on a little-endian machine.
    for (int i = 0; i < 4; ++i) b[off + i] = Byte(v >> (8 * i));
  };
  b[0] = 0;                                                            // mode
  putF(1, 1.0f);                                                       // diameter
  putF(5, 1.0f);                                                       // roundness
  putF(21, 1.0f);                                                      // opacity
  putF(25, 10.0f);                                                     // space
  putU(29, 2);                                                         // smooth
  // A true LongBool is expected with all 32 bits set, not as 1, and the byte comparison tells the
  // two apart.
  putU(33, 0xFFFFFFFF);                                                // antiAlias
  putF(37, 1.0f);                                                      // pressureGamma
  putU(45, 0xFFFFFFFF);                                                // bgcolor
  putU(49, 0xFFFFFFFF);                                                // mixColor
  for (std::size_t off : {69u, 73u, 77u, 85u}) putU(off, 0xFFFFFFFF);  // diameterChange,
  // opacityChange, autoCalcSpace, sprayBiplane
  putF(93, 1.0f);  // nibPatternWidth
  putF(97, 1.0f);  // nibPatternScale
  return b;
}

TEST(BrushParam, InitSerialisesToTheSharedLayout) {
  TBrushParam p;
  p.Init();
  const auto bytes = p.Serialize();
  const auto expected = expectedInitBytes();
  for (std::size_t i = 0; i < TBrushParam::kBytes; ++i)
    EXPECT_EQ(bytes[i], expected[i]) << "offset " << i;
  // Spot checks of the float bit patterns, independent of the helper above.
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(bytes[3], 0x80);
  EXPECT_EQ(bytes[4], 0x3F);   // 1.0f = 0x3F800000
  EXPECT_EQ(bytes[28], 0x41);  // 10.0f = 0x41200000
  EXPECT_EQ(bytes[27], 0x20);
}

TEST(BrushParam, ByteCopyRoundTripsExactly) {
  TBrushParam p;
  p.Init();
  p.color = sBGRA::fromWord(0x80402010);
  p.angle = -33.25f;
  p.sprayJitter = 2.5f;
  p.angleDirection = 7;  // any non-zero LongBool survives a byte copy as it is
  const auto bytes = p.Serialize();
  const TBrushParam q = TBrushParam::Deserialize(bytes);
  EXPECT_EQ(q.Serialize(), bytes);
  EXPECT_EQ(q.color.word(), 0x80402010u);
  EXPECT_EQ(Integer(q.angleDirection), 7);
  EXPECT_TRUE(TBrushParam::isTrue(q.angleDirection));
}

TEST(BrushParam, PyramidReferenceNeverTravelsAsBytes) {
  TNibRipmap pyramid;
  TBrushParam p;
  p.Init();
  // A real address is needed here: with a null pointer the zero bytes checked below would prove
  // nothing.
  p.nibPatternRipmap = &pyramid;
  const auto bytes = p.Serialize();
  for (std::size_t i = 101; i < 109; ++i) EXPECT_EQ(bytes[i], 0) << i;
  auto hostile = bytes;
  for (std::size_t i = 101; i < 109; ++i) hostile[i] = 0xAB;
  const TNibRipmap* read = TBrushParam::Deserialize(hostile).nibPatternRipmap;
  EXPECT_EQ(read, nullptr);
}

TEST(BrushParam, SetFieldConvertsByFieldType) {
  TBrushParam p;
  p.Init();
  EXPECT_TRUE(p.SetField(bptDiameter, 12.5));
  EXPECT_EQ(Single(p.diameter), 12.5f);
  EXPECT_TRUE(p.SetField(bptAngle, std::int64_t{-45}));
  EXPECT_EQ(Single(p.angle), -45.0f);
  EXPECT_TRUE(p.SetField(bptOpacity, std::string("37.5")));
  EXPECT_EQ(Single(p.opacity), 37.5f);
  EXPECT_TRUE(p.SetField(bptSaturationJitter, 0.1));
  EXPECT_EQ(Single(p.saturationJitter), 0.1f);  // through double, then narrowed

  EXPECT_TRUE(p.SetField(bptMode, std::int64_t{2}));
  EXPECT_EQ(p.mode, 2);
  EXPECT_TRUE(p.SetField(bptMode, 1.0));
  EXPECT_EQ(p.mode, 1);

  EXPECT_TRUE(p.SetField(bptSmooth, std::int64_t{4}));
  EXPECT_EQ(Integer(p.smooth), 4);
  EXPECT_TRUE(p.SetField(bptSmooth, 2.5));  // fractions round half to even
  EXPECT_EQ(Integer(p.smooth), 2);

  EXPECT_TRUE(p.SetField(bptAntiAlias, false));
  EXPECT_EQ(Integer(p.antiAlias), 0);
  EXPECT_TRUE(p.SetField(bptAntiAlias, std::int64_t{5}));
  EXPECT_TRUE(TBrushParam::isTrue(p.antiAlias));
  EXPECT_TRUE(p.SetField(bptDrawPattern, std::string("True")));
  EXPECT_TRUE(TBrushParam::isTrue(p.drawPattern));

  // Colours keep the low 32 bits of the integer.
  EXPECT_TRUE(p.SetField(bptColor, std::int64_t{0x1FF336699}));
  // 0x1FF336699 needs 33 bits; dropping bit 32 leaves 0xFF336699. In the same way the 64-bit -1
  // below leaves 32 set bits.
  EXPECT_EQ(p.color.word(), 0xFF336699u);
  EXPECT_TRUE(p.SetField(bptBGColor, std::int64_t{-1}));
  EXPECT_EQ(p.bgcolor.word(), 0xFFFFFFFFu);
}

TEST(BrushParam, SetFieldFailuresLeaveTheRecordUnchanged) {
  TBrushParam p;
  p.Init();
  p.nibPatternRipmap = nullptr;
  const auto before = p.Serialize();
  // Values that must be refused include a missing one, text with trailing letters, a number above
  // the Integer maximum of 2147483647, NaN for an integer field, an unknown word for a flag, and a
  // field type outside the enumeration.
  struct Case {
    TBrushParamType type;
    TBrushParamValue value;
    // clang-format off
  } cases[] = {
      {bptDiameter, std::monostate{}},
      {bptDiameter, std::string("wide")},
      {bptDiameter, std::string("3x")},
      {bptSmooth, 1e12},  // does not fit an Integer
      {bptSmooth, std::numeric_limits<double>::quiet_NaN()},
      {bptAntiAlias, std::string("maybe")},
      {bptColor, std::string("")},
      {bptPatternRipmap, std::int64_t{1234}},  // set through the stroke manager only
      {static_cast<TBrushParamType>(200), 1.0},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_FALSE(p.SetField(c.type, c.value)) << int(c.type);
    // The same record serves all the cases, so a refused call that still wrote a byte shows
    // against the snapshot taken before the loop.
    EXPECT_EQ(p.Serialize(), before) << int(c.type);
  }
}

// A single-field update rewrites that field's bytes and no others, also on the zero-filled
// record a new stroke manager starts with (whose roundness 0 must survive other updates).
TEST(BrushParam, SetFieldTouchesOnlyItsOwnBytes) {
  struct Case {
    TBrushParamType type;
    // A half-open byte range in the serialised record: diameter, with offset 1 and size 4, owns
    // bytes 1 to 4. The values are non-zero because the record starts as zeros and the field has
    // to change.
    std::size_t offset, size;
    TBrushParamValue value;
    // clang-format off
  } cases[] = {
      {bptMode, 0, 1, std::int64_t{1}},         {bptDiameter, 1, 4, 3.0},
      {bptRoundness, 5, 4, 0.5},                {bptAngle, 9, 4, 30.0},
      {bptHardness, 13, 4, 0.5},                {bptMinimumDiameter, 17, 4, 0.5},
      {bptOpacity, 21, 4, 50.0},                {bptSpace, 25, 4, 2.0},
      {bptSmooth, 29, 4, std::int64_t{3}},      {bptAntiAlias, 33, 4, true},
      {bptColor, 41, 4, std::int64_t{0x123456}}, {bptBGColor, 45, 4, std::int64_t{7}},
      {bptMixColor, 49, 4, true},               {bptColorMixIntensity, 53, 4, 0.5},
      {bptColorMixInfuluence, 57, 4, 0.5},      {bptWaterEdgeIntensity, 61, 4, 0.5},
      {bptEffectIntensity, 65, 4, 0.5},         {bptDiameterChange, 69, 4, true},
      {bptOpacityChange, 73, 4, true},          {bptAutoCalcSpace, 77, 4, true},
      {bptAngleDirection, 81, 4, true},         {bptSprayBiplane, 85, 4, true},
      {bptDrawPattern, 89, 4, true},            {bptPatternWidth, 93, 4, 8.0},
      {bptPatternScale, 97, 4, 2.0},            {bptDiameterJitter, 109, 4, 5.0},
      {bptOpacityJitter, 113, 4, 5.0},          {bptRoundnessJitter, 117, 4, 5.0},
      {bptAngleJitter, 121, 4, 5.0},            {bptSprayJitter, 125, 4, 5.0},
      {bptHueJitter, 129, 4, 5.0},              {bptSaturationJitter, 133, 4, 5.0},
  };
  // clang-format on
  ASSERT_EQ(std::size(cases), std::size_t(kBrushParamTypeCount - 1));  // all but the pyramid
  for (const Case& c : cases) {
    TBrushParam p;
    // Init is left out on purpose: it would set roundness to 1. With zeros, a SetField that also
    // brought the other fields within their bounds could rewrite bytes 5 to 8 and fail the
    // comparison.
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    const auto before = p.Serialize();
    ASSERT_TRUE(p.SetField(c.type, c.value)) << int(c.type);
    const auto after = p.Serialize();
    // Gathered over the field's bytes, since a value need not alter all of them: 3.0f is
    // 0x40400000, so only the upper two of the four diameter bytes leave zero.
    bool changed = false;
    for (std::size_t i = 0; i < TBrushParam::kBytes; ++i) {
      if (i >= c.offset && i < c.offset + c.size)
        changed |= after[i] != before[i];
      else
        EXPECT_EQ(after[i], before[i]) << "type " << int(c.type) << " offset " << i;
    }
    EXPECT_TRUE(changed) << int(c.type);
  }
}

TEST(BrushParam, ValuesFromOutsideStayWithinTheTables) {
  TBrushParam p;
  p.Init();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Out-of-range numbers are clamped here, and SetField still returns true. A smooth of 1e6 fits
  // an Integer and is cut to the maximum, whereas 1e12 in the failure test does not fit and is
  // refused. NaN becomes the lower bound for hardness and roundness, but is refused for smooth.
  struct Case {
    TBrushParamType type;
    double in;
    double out;
    // clang-format off
  } cases[] = {
      {bptHardness, 1.5, 1.0},       {bptHardness, -0.2, 0.0}, {bptHardness, nan, 0.0},
      {bptHardness, 0.25, 0.25},     {bptRoundness, 0.0, kBrushMinRoundness},
      {bptRoundness, -3.0, kBrushMinRoundness},                {bptRoundness, nan, kBrushMinRoundness},
      {bptRoundness, 0.5, 0.5},      {bptSmooth, -4, 0},       {bptSmooth, 1e6, kBrushMaxSmooth},
      {bptSmooth, 30, 30},
  };
  // clang-format on
  for (const Case& c : cases) {
    ASSERT_TRUE(p.SetField(c.type, c.in)) << int(c.type) << ' ' << c.in;
    const double got = c.type == bptHardness    ? p.hardness
                       : c.type == bptRoundness ? p.roundness
                                                : p.smooth;
    // The expected value is narrowed to float first, because a bound that float cannot hold
    // exactly would differ from the stored Single when compared as a double.
    EXPECT_EQ(got, static_cast<double>(static_cast<float>(c.out))) << int(c.type) << ' ' << c.in;
  }

  // Whole records read from a recording are brought within the same bounds.
  TBrushParam q;
  q.Init();
  // Direct assignment bypasses the limits in SetField, so the bounds checked below must come from
  // the trip through Serialize and Deserialize.
  q.hardness = 7.0f;
  q.roundness = -1.0f;
  q.smooth = 0x7FFFFFFF;
  const TBrushParam r = TBrushParam::Deserialize(q.Serialize());
  EXPECT_EQ(Single(r.hardness), 1.0f);
  EXPECT_EQ(Single(r.roundness), kBrushMinRoundness);
  EXPECT_EQ(Integer(r.smooth), kBrushMaxSmooth);
}

TEST(ShapeRenderParam, LayoutIsFortyBytes) {
  TShapeRenderParam s{};
  s.opacity = 200;
  s.drawPattern = true;
  s.color = sBGRA::fromWord(0x11223344);
  Byte raw[40];
  std::memcpy(raw, &s, 40);
  EXPECT_EQ(raw[32], 200);
  EXPECT_EQ(raw[35], 1);
  // The colour word 0x11223344 lies low byte first in bytes 36 to 39, so 0x44 comes first and 0x11
  // last.
  EXPECT_EQ(raw[36], 0x44);
  EXPECT_EQ(raw[39], 0x11);
}

}  // namespace
}  // namespace vg
