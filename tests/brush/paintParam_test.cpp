/*
 * Exercises TPaintParam, which holds the editable brush settings, and its conversion to and from
 * the packed numeric records and TStroke. Early tests pin single conversions: scaling, clamping,
 * defaults, image nib sizes and the comparison of settings. The later ones repeat write and read
 * over whole ranges or random settings and require identical numbers or bytes. Reading a stroke
 * record needs the render attribute too, since the paint mode comes from there.
 */
#include "brush/paintParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "brush/stroke.h"

namespace vg {
namespace {

// Compares raw memory, so a byte that a Write leaves unset counts as a difference too.
template <typename T>
bool sameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

TEST(PaintParam, DefaultsKeepTheJitters) {
  TPaintParam p(pmPencil6);
  p.FDiameterJitter = 33;
  p.FAutoSpace = true;
  // Switching the mode loads that mode's defaults, but the jitter and the automatic spacing set
  // above must survive.
  p.SetDefaultParam(pmWaterColor6);
  EXPECT_EQ(p.FEffect1, 0);
  EXPECT_EQ(p.FEffect2, 30);
  EXPECT_EQ(p.FEffect3, 40);
  EXPECT_EQ(p.FDiameter, 30);
  EXPECT_EQ(p.FDiameterJitter, 33);
  EXPECT_TRUE(p.FAutoSpace);
  EXPECT_EQ(p.PaintLevel(), pl6);
  EXPECT_EQ(p.FItemName, "透明水彩");
  EXPECT_EQ(p.GetEffectHint(1), "混色|混色の変更");
  p.SetDefaultParam(pmEraser3);
  EXPECT_EQ(p.FDiameter, 10);
  EXPECT_EQ(p.FMinRadius, 0.5f);
  EXPECT_EQ(p.FAirMap, pamNo);
}

TEST(PaintParam, Records) {
  TPaintParam p(pmPencil5);
  SStrokeParam sp;
  p.FSpace = 0.123f;
  p.Write(sp);
  // 0.123 is kept to two decimals and stored in thousandths: 0.12 becomes 120. The unary plus
  // makes a promoted copy, so the macro's reference does not bind to the field itself.
  EXPECT_EQ(+sp.spacing, 120);
  EXPECT_FLOAT_EQ(getStrokeParamSpacing(sp), 0.12f);

  SPenParam pen;
  p.FRotation = -90;
  p.FAspect = 1.2f;
  p.Write(pen);
  EXPECT_EQ(+pen.degree, 2701);  // Trunc(-900 + 0.5) = -899, plus 3600
  // The aspect of 1.2 is limited to 1 before it is scaled to thousandths.
  EXPECT_EQ(+pen.flatRate, 1000);

  TBrushParam b;
  TPaintParam wc(pmWaterColor6);
  wc.Write(b);
  EXPECT_EQ(+b.mixColor, -1);
  // The mixing values are the default effects 2 and 3 of this mode divided by 100: 30 gives 0.3
  // and 40 gives 0.4.
  EXPECT_FLOAT_EQ(+b.colorMixIntensity, 0.3f);
  EXPECT_FLOAT_EQ(+b.colorMixInfluence, 0.4f);
  EXPECT_EQ(+b.mode, 1);
  TPaintParam ab(pmAirBrush6);
  ab.FSprayJitter = 50;
  // The record still holds the watercolour values, so the zeros expected below prove that Write
  // clears the mixing fields for a brush that does not mix.
  ab.Write(b);
  EXPECT_EQ(+b.mixColor, 0);
  EXPECT_EQ(+b.mode, 1);
  EXPECT_FLOAT_EQ(+b.sprayJitter, 0.5f);
  EXPECT_EQ(+b.colorMixIntensity, 0);
  TPaintParam er(pmEraser6);
  er.Write(b);
  EXPECT_EQ(+b.mode, 2);

  SGradeMapParam g;
  TPaintParam e3(pmEraser3);
  // The record is filled even when the result is false, as the next checks show.
  EXPECT_FALSE(e3.Write(g));
  EXPECT_EQ(+g.mapType, GMAP_LINEAR);
  EXPECT_EQ(+g.flatRate, 900);
  // For pmEraser3 the edge switch picks the map: GMAP_LINEAR when off, GMAP_CIRCLE when on. Its
  // air map is pamNo by default and does not lead to 255 as it does for the airbrush below.
  e3.FSmoothEdge = true;
  EXPECT_FALSE(e3.Write(g));
  EXPECT_EQ(+g.mapType, GMAP_CIRCLE);
  TPaintParam a3(pmAirBrush3);
  a3.FAirMap = pamNo;
  EXPECT_FALSE(a3.Write(g));
  EXPECT_EQ(+g.mapType, 255);
  TPaintParam p4(pmPencil4);
  p4.FAirMap = pamGamma;
  EXPECT_TRUE(p4.Write(g));
  EXPECT_EQ(+g.mapType, GMAP_GAMMA);
}

TEST(PaintParam, ImageNibSizes) {
  Single lo, hi;
  // The upper limits fit 512 divided by the longer side: 512 / 200 = 2.56 and 512 / 1000 = 0.512.
  // The lower ones fit 4 divided by the shorter side, but at least 0.01: 4 / 2 = 2, while 0.004 is
  // raised to 0.01.
  getShapeImageScaleRange(lo, hi, {2, 200});
  EXPECT_FLOAT_EQ(lo, 2);
  EXPECT_FLOAT_EQ(hi, 2.56f);
  getShapeImageScaleRange(lo, hi, {1000, 1000});
  EXPECT_FLOAT_EQ(lo, 0.01f);
  EXPECT_FLOAT_EQ(hi, 0.512f);

  TPaintParam p(pmPencil6);
  std::vector<Byte> img(40 * 20, 7);
  p.SetShapeImage(img.data(), {40, 20});
  ASSERT_TRUE(p.hasShapeImage());
  // With a picture the diameter is the longer side times the scale, 40 × 0.5 = 20. Setting the
  // diameter works backwards and changes the scale: 80 / 40 = 2.
  p.SetShapeImageScale(0.5f);
  EXPECT_FLOAT_EQ(p.GetDiameter(), 20);
  EXPECT_FLOAT_EQ(p.GetRealRadius(), 10);
  p.SetDiameter(80);
  EXPECT_FLOAT_EQ(p.FShapeScale, 2);

  // A side of 0 is no image nib: nothing divides by zero.
  for (sSize s : {sSize{0, 40}, sSize{40, 0}}) {
    p.SetShapeImage(img.data(), s);
    EXPECT_FALSE(p.hasShapeImage());
    p.SetDiameter(12);
    for (Single v : {p.GetDiameter(), p.GetRealRadius(), p.GetRealRadiusMin(), p.GetRealRadiusMax(),
                     p.GetScaleMin(), p.GetScaleMax(), p.FShapeScale})
      EXPECT_TRUE(std::isfinite(v));
    EXPECT_FLOAT_EQ(p.GetDiameter(), 12);
  }
  getShapeImageScaleRange(lo, hi, {0, 40});
  EXPECT_FLOAT_EQ(lo, 0.01f);
  EXPECT_FLOAT_EQ(hi, 5);
}

TEST(PaintParam, ClassicStroke) {
  TStroke s;
  s.SetDrawMode(DM_WC);
  s.SetPenWidth(10);
  s.SetPenMin(40);
  TPaintParam p;
  ASSERT_TRUE(p.Read(&s));
  EXPECT_EQ(p.mode(), pmWaterColor3);
  // The stroke's pen width counts as a radius, so 10 becomes a diameter of 20 and is halved again
  // on writing.
  EXPECT_FLOAT_EQ(p.FDiameter, 20);
  EXPECT_FLOAT_EQ(p.FMinRadius, 0.4f);
  TStroke t;
  ASSERT_TRUE(p.Write(&t, false));
  EXPECT_FLOAT_EQ(t.PenWidth(), 10);
  EXPECT_EQ(t.DrawMode(), DM_WC);
  // The cast selects the stroke overload of Read, since a bare nullptr does not name a type.
  EXPECT_FALSE(p.Read(static_cast<const TStroke*>(nullptr)));
}

TEST(PaintParam, SameParametersCompareOnlySupportedSettings) {
  TPaintParam a(pmBlur1), b(pmBlur1);
  // pmBlur1 does not support ppSpace, so this difference is ignored. ppEffect1 is in its mask, so
  // the next change counts.
  b.FSpace = 0.7f;
  EXPECT_TRUE(a.isSameParameters(b));
  b.FEffect1 = 3;
  EXPECT_FALSE(a.isSameParameters(b));
  TPaintParam c(pmPencil6), d(pmPencil6);
  d.FSprayJitter = 1;
  EXPECT_FALSE(c.isSameParameters(d));
  EXPECT_FALSE(c.isSameParameters(a));
}

// Opacity and gamma read from a preset store the same numbers again.
TEST(PaintParam, StrokeRecordSurvivesReadThenWrite) {
  SPenRenderAttr attr;
  paintModeToRenderAttr(attr, pmPencil5);
  SGradeMapParam g;
  initGradeMapParam(g);
  SPenParam pen;
  initPenParam(pen, 5);
  SPenAttr pa{0};
  SStrokeParam in, out;
  initStrokeParam(in);
  TPaintParam p;
  // Runs through the whole range because a float product can land just below an integer, and plain
  // truncation would then lose one on some values only.
  for (Integer v = 0; v <= 1000; ++v) {
    in.opaque = v;
    ASSERT_TRUE(p.Read(attr, in, g, pen, pa));
    p.Write(out);
    ASSERT_EQ(+out.opaque, v);
  }
  for (Integer v = 1; v <= 600; ++v) {
    in.prsGamma = v;
    ASSERT_TRUE(p.Read(attr, in, g, pen, pa));
    p.Write(out);
    ASSERT_EQ(+out.prsGamma, v);
  }
}

// Random settings of every mode: write the records, read them back, write again: the same
// records.
TEST(PaintParam, RecordsRepeatAfterWriteReadWrite) {
  // The fixed seed repeats the same generator sequence on each run, though standard libraries may
  // map it to different floats.
  std::mt19937 rng(28);
  auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  for (int m = 0; m < kPaintModeCount; ++m) {
    for (int trial = 0; trial < 20; ++trial) {
      TPaintParam p(static_cast<TPaintMode>(m));
      p.FDensity = uni(0, 1);
      p.FSpace = uni(0.02f, 2);
      // Rounded because the render attribute stores effects as whole numbers.
      p.FEffect1 = std::round(uni(0, 100));
      p.FEffect2 = std::round(uni(0, 100));
      p.FEffect3 = std::round(uni(0, 100));
      p.FPrsGamma = uni(0.01f, 6);
      p.FPrsDensity = rng() & 1;
      p.FPrsRadius = rng() & 1;
      p.FDiameter = uni(1, 500);
      p.FMinRadius = uni(0, 1);
      p.FAspect = uni(0.01f, 1);
      p.FRotation = uni(0, 360);
      p.FAirMap = static_cast<TPaintAirMap>(rng() % 7);
      // pamFlat shares GMAP_CIRCLE with pamCircle in the grade map record and would be read back
      // as pamCircle.
      if (p.FAirMap == pamFlat) p.FAirMap = pamCircle;
      p.FFlat = uni(0, 1);
      p.FAdd = uni(0, 1);
      p.FDigitize = rng() & 1;
      p.FSmoothEdge = rng() & 1;
      p.FDiameterJitter = uni(0, 100);
      p.FSprayJitter = uni(0, 100);
      p.FAutoSpace = rng() & 1;
      if (isClassicPaintLevel(p.PaintLevel())) {  // a classic nib is round and soft
        p.FAspect = 1;
        p.FRotation = 0;
        p.FFlat = 0;
        p.FAdd = 0;
        p.FDigitize = true;
      }

      SStrokeParam s1, s2;
      SPenRenderAttr r1, r2;
      SPenParam n1, n2;
      SPenAttr a1, a2;
      SGradeMapParam g1, g2;
      p.Write(s1);
      ASSERT_TRUE(p.Write(r1));
      p.Write(n1);
      p.Write(a1);
      p.Write(g1);
      // Starts from the default mode, so the right mode can only come from the render attribute.
      TPaintParam q;
      ASSERT_TRUE(q.Read(r1, s1, g1, n1, a1)) << m;
      q.Write(s2);
      q.Write(r2);
      q.Write(n2);
      q.Write(a2);
      q.Write(g2);
      EXPECT_TRUE(sameBytes(s1, s2)) << m;
      EXPECT_TRUE(sameBytes(n1, n2)) << m;
      EXPECT_TRUE(sameBytes(g1, g2)) << m;
      if (!isClassicPaintLevel(p.PaintLevel())) {
        EXPECT_TRUE(sameBytes(a1, a2)) << m;
      }

      // The classic per-tool record.
      SPenParamKX2 k1{}, k2{};
      p.Write(k1);
      // No render attribute goes with this record, so the object is built with the mode in
      // advance.
      TPaintParam c(static_cast<TPaintMode>(m));
      c.Read(k1);
      c.Write(k2);
      EXPECT_TRUE(sameBytes(k1, k2)) << m;
    }
  }
}

}  // namespace
}  // namespace vg
