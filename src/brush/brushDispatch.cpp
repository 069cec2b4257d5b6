/*
 * Turns a brush's working settings into a version-6 brush record in two steps. The settings first
 * write themselves into five engine records; those values are then scaled and joined with the
 * stroke's two colours and the nib's image. Nothing is kept between calls. The result only refers
 * to the nib's pyramid, which must stay alive as long as the record is used.
 */
#include "brush/brushDispatch.h"

#include "brush/paintParam.h"
#include "brush/penShape.h"
#include "brush/stroke.h"

namespace vg {

namespace {

Single ratio(double value, double divisor) { return static_cast<Single>(value / divisor); }

// 0 pencil (8-bit coverage), 1 brush, 2 eraser.
Byte brushMode(const SPenRenderAttr& r) {
  switch (r.renderMode) {
    case PRMODE_Std:
      return (r.renderType & kRenderTypeFlowAlpha) != 0 ? 0 : 1;
    case PRMODE_Erase:
      return 2;
    default:
      // PRMODE_WC lands here too: it paints as a brush, and its colour pickup is switched on
      // separately through mixColor.
      return 1;
  }
}

}  // namespace

SBrushRecords writeBrushRecords(const TPaintParam& ASettings) {
  SBrushRecords r;
  ASettings.Write(r.stroke);
  ASettings.Write(r.pen);
  ASettings.Write(r.attr);
  // A fall-off without a profile leaves the fallback in the record, which is what is sent.
  ASettings.Write(r.grade);
  ASettings.Write(r.render);
  return r;
}

TBrushParam composeBrushParam(const SBrushRecords& ARecords, const TStroke& AStroke,
                              CPenShapeObj* ANib) {
  TBrushParam b;
  // Init comes first because fields not set below, such as nibPatternScale and hueJitter, keep its
  // defaults.
  b.Init();
  const SStrokeParam& s = ARecords.stroke;
  const SPenParam& pen = ARecords.pen;
  b.mode = brushMode(ARecords.render);
  // Dividing by 50 scales and doubles the stored radius at once: 500 gives a diameter of 10 px.
  b.diameter = ratio(pen.radius, 50);
  b.roundness = ratio(pen.flatRate, 1000);
  b.angle = ratio(pen.degree, 10);
  b.hardness = ratio(ARecords.grade.flatRate, 1000);
  b.minimumDiameter = ratio(pen.radiusMin, 1000);
  b.opacity = ratio(s.opaque, 10);
  b.space = ratio(s.spacing, 1000);
  b.smooth = s.smooth;
  b.antiAlias = TBrushParam::longBool(ARecords.attr.antiOff == 0);
  b.pressureGamma = ratio(s.prsGamma, 100);
  b.color = sBGRA::fromWord(AStroke.m_drawColor);
  b.bgcolor = sBGRA::fromWord(AStroke.m_bgCol);
  const bool water = ARecords.render.renderMode == PRMODE_WC;
  // Init leaves mixColor true, so it must be written for the other modes as well.
  b.mixColor = TBrushParam::longBool(water);
  b.colorMixIntensity = water ? ratio(ARecords.render.param1.w1, 100) : 0;
  b.colorMixInfluence = water ? ratio(ARecords.render.param2.w0, 100) : 0;
  b.diameterChange = TBrushParam::longBool(s.enbPrsRadius != 0);
  b.opacityChange = TBrushParam::longBool(s.enbPrsOpaque != 0);
  b.autoCalcSpace = TBrushParam::longBool(s.autoSpace != 0);
  b.angleDirection = TBrushParam::longBool(s.angleDirection != 0);
  b.sprayBiplane = TBrushParam::longBool(true);
  const bool pattern = ANib != nullptr && ANib->hasImage();
  b.drawPattern = TBrushParam::longBool(pattern);
  b.nibPatternWidth = pattern ? static_cast<Single>(ANib->imageSize().x) : 0;
  b.nibPatternRipmap = ANib != nullptr ? ANib->GetImageRipmap() : nullptr;
  b.diameterJitter = s.diameterJitter;
  b.opacityJitter = s.opacityJitter;
  b.roundnessJitter = s.roundnessJitter;
  b.angleJitter = s.angleJitter;
  b.sprayJitter = ratio(s.sprayJitter, 100);
  return b;
}

}  // namespace vg
