#include "brush/brushDispatch.h"

#include <gtest/gtest.h>

#include "brush/paintParam.h"
#include "brush/penShape.h"
#include "brush/stroke.h"

namespace vg {
namespace {

TBrushParam compose(const TPaintParam& p, const TStroke& s, CPenShapeObj* nib = nullptr) {
  return composeBrushParam(writeBrushRecords(p), s, nib);
}

// The first tool's brush, the pencil with its defaults, as the window's document receives it:
// a 2 px pencil at full opacity whose size and opacity follow the pressure, in the stroke's
// colours.
TEST(BrushDispatch, ThePencilsDefaultsReachTheVersion6Brush) {
  TStroke stroke(2);
  stroke.m_drawColor = 0x00123456;
  stroke.m_bgCol = 0x00FFFFFF;
  const TBrushParam b = compose(TPaintParam(pmPencil6), stroke);
  EXPECT_EQ(b.mode, 0);  // pencil: 8-bit coverage
  EXPECT_FLOAT_EQ(b.diameter, 2.0f);
  EXPECT_FLOAT_EQ(b.opacity, 100.0f);
  EXPECT_FLOAT_EQ(b.roundness, 1.0f);
  EXPECT_FLOAT_EQ(b.hardness, 1.0f);
  EXPECT_FLOAT_EQ(b.minimumDiameter, 0.1f);
  EXPECT_FLOAT_EQ(b.space, 0.1f);
  EXPECT_FLOAT_EQ(b.pressureGamma, 1.0f);
  EXPECT_EQ(Integer{b.smooth}, 2);  // a copy: the record is packed
  EXPECT_TRUE(TBrushParam::isTrue(b.antiAlias));
  EXPECT_TRUE(TBrushParam::isTrue(b.diameterChange));
  EXPECT_TRUE(TBrushParam::isTrue(b.opacityChange));
  EXPECT_TRUE(TBrushParam::isTrue(b.sprayBiplane));
  EXPECT_FALSE(TBrushParam::isTrue(b.mixColor));
  EXPECT_FALSE(TBrushParam::isTrue(b.drawPattern));
  EXPECT_EQ(b.color.word(), 0x00123456u);
  EXPECT_EQ(b.bgcolor.word(), 0x00FFFFFFu);
  EXPECT_FLOAT_EQ(b.nibPatternScale, 1.0f);  // kept from the defaults
}

// Mode by render mode, colour mixing of the water colour, and values through the records'
// steps.
TEST(BrushDispatch, ModesMixingAndTheRecordsSteps) {
  const TStroke stroke(2);
  struct Case {
    TPaintMode mode;
    Byte brushMode;
    bool mix;
  };
  for (const Case c : {Case{pmPencil6, 0, false}, Case{pmAirBrush6, 1, false},
                       Case{pmEraser6, 2, false}, Case{pmWaterColor6, 1, true}}) {
    SCOPED_TRACE(int(c.mode));
    TPaintParam p(c.mode);
    const TBrushParam b = compose(p, stroke);
    EXPECT_EQ(b.mode, c.brushMode);
    EXPECT_EQ(TBrushParam::isTrue(b.mixColor), c.mix);
    EXPECT_FLOAT_EQ(b.diameter, p.FDiameter);
    EXPECT_FLOAT_EQ(b.opacity, p.FDensity * 100);
  }
  const TBrushParam w = compose(TPaintParam(pmWaterColor6), stroke);
  EXPECT_FLOAT_EQ(w.colorMixIntensity, 0.3f);
  EXPECT_FLOAT_EQ(w.colorMixInfluence, 0.4f);

  TPaintParam p(pmPencil6);
  p.FDiameter = 7.3f;
  p.FAspect = 0.25f;
  p.FRotation = 30.5f;
  p.FDensity = 0.42f;
  p.FDigitize = true;
  p.FPrsGamma = 1.5f;
  p.FSprayJitter = 50;
  const TBrushParam b = compose(p, stroke);
  EXPECT_FLOAT_EQ(b.diameter, 7.3f);
  EXPECT_FLOAT_EQ(b.roundness, 0.25f);
  EXPECT_FLOAT_EQ(b.angle, 30.5f);
  EXPECT_FLOAT_EQ(b.opacity, 42.0f);
  EXPECT_FLOAT_EQ(b.pressureGamma, 1.5f);
  EXPECT_FLOAT_EQ(b.sprayJitter, 0.5f);
  EXPECT_FALSE(TBrushParam::isTrue(b.antiAlias));
}

}  // namespace
}  // namespace vg
