/*
 * Draws brush dabs into a four-channel canvas or a single-channel plane, one dab per call. The
 * setters store the nib, mode and colours beforehand; startRender then prepares what the mode
 * needs for the stroke, render or render1 is called per dab, and endRender puts an image nib's
 * zoom back. A dab is first reduced to fixed-point numbers and a clipped box in renderParam, next
 * the nib maps are built, and then the routine of the mode multiplies map value by pressure and
 * writes pixels through the current pen surface. Colour pick-up and captured canvas tips are kept
 * in the stroke, so water colour and rub dabs draw nothing without one.
 */
#include "brush/penRender.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "brush/airMap.h"
#include "brush/stroke.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/penTC.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "platform/warning.h"

namespace vg {

namespace {

// 30000 becomes 1,966,080,000 in 16.16, under the signed 32-bit limit of 2,147,483,647; 32768
// would already pass it.
constexpr Single kMaxDabPosition = 30000;  // 16.16 positions must not wrap

// Compares bytes, not values, which suits the packed records it is used on: they have no padding
// whose stray content could report a false change.
template <typename T>
bool storeChanged(T& field, const T& value) {
  if (std::memcmp(&field, &value, sizeof(T)) == 0) return false;
  field = value;
  return true;
}

// The stored effect is a word of 0..65535, so 250 counts as 100 here and the formulas built on it
// keep their range.
Single effectPercent(const SPenRenderAttr& a, Integer index) {
  return std::min<Single>(getPenRenderEffect(a, index), 100.0f);
}

// Moves v (16.16) towards target by step; reaches it when closer than step.
fixp stepToward(fixp v, fixp target, fixp step) {
  // The difference is taken in 64 bits because two distant fixed-point values could overflow 32.
  // From 10.0 towards 12.0 a step of 5.0 lands on 12.0 instead of overshooting; a step of 0 leaves
  // v where it is.
  if (std::abs(Int64(target) - v) < step) return target;
  return target > v ? v + step : v - step;
}

// Hands set(x, y, w) every pixel of the standard dab's box whose weight (16.16) reaches one
// step, with the weight as a byte.
template <class Weight, class Set>
void forEachStdWeight(const sRect& rect, Weight&& weightAt, Set&& set) {
  for (Integer y = rect.y0; y < rect.y1; ++y)
    for (Integer x = rect.x0; x < rect.x1; ++x) {
      const fixp t = weightAt(x, y);
      // Negative weights have already failed the test above, so the conversion to unsigned cannot
      // turn them into large ones. A weight of 2.5 is passed on as 2.
      if (t >= kFixOne) set(x, y, std::min<Cardinal>(t >> 16, 255));
    }
}

}  // namespace

// shapeMap is given the address of mapObj, so mapObj must stay declared before shapeMap in the
// class: members are constructed in declaration order, not in the order of this list.
CPenRender::CPenRender(TStroke* stroke, bool useStdOnly)
    : Fstroke(stroke), mapObj(2048), shapeMap(&mapObj), FUseStdOnly(useStdOnly) {
  penColor.fgCol = sBGRA::fromWord(0x00FFFFFF);
  penColor.bgCol = sBGRA::fromWord(0);
  initPenParam(penParam, 10);
  clearPenAttr(penAttr);
  buildPenGammaTable(1.0f, FGamma);
  shapeMap.switchAreaMap(true);
  shapeMap.switchRadiusMap(true);
  shapeMap.switchGradeMap(true);
  initPenRenderAttr(renderAttr);
  renderAttr.renderVersion = prVersion4;
}

CPenRender::~CPenRender() = default;

// The stroke is borrowed and not deleted here. The previous one is returned so that a caller can
// put it back.
TStroke* CPenRender::setStroke(TStroke* stroke) {
  TStroke* old = Fstroke;
  Fstroke = stroke;
  return old;
}

// Fills the same three records that setPenShapeData takes. The image nib is not part of them.
void CPenRender::getPenShapeData(SPenShapeData& out) const {
  out.map = mapObj.param();
  out.param = penParam;
  out.attr = penAttr;
}

bool CPenRender::changePenParam(const SPenParam& p) { return storeChanged(penParam, p); }
bool CPenRender::changePenAttr(const SPenAttr& p) { return storeChanged(penAttr, p); }
bool CPenRender::changePenColor(const SPenColor& p) { return storeChanged(penColor, p); }

// shapeMap works from mapObj, so a changed grade parameter has to be followed by updateGradeMap;
// an unchanged one skips that work.
bool CPenRender::changeGradeParam(const SGradeMapParam& p) {
  if (!mapObj.setParam(p)) return false;
  shapeMap.updateGradeMap();
  return true;
}

bool CPenRender::setPenShapeData(const SPenShapeData& d) {
  // The three results are stored before they are combined: joining the calls with || would stop at
  // the first change and leave the later records unset.
  const bool a = changeGradeParam(d.map);
  const bool b = changePenParam(d.param);
  const bool c = changePenAttr(d.attr);
  return a || b || c;
}

// Selects an image nib, or goes back to the round one when obj is null or has no image. The
// pointer is kept and used by later dabs, so the object must outlive its use here. An object
// without an image still hands over the records asked for by grade, prm and atr.
bool CPenRender::setPenShapeObj(CPenShapeObj* obj, bool grade, bool prm, bool atr) {
  bool changed = false;
  if (obj != nullptr && obj->hasImage()) {
    changed = shapeObj != obj || !bShapeImg;
    shapeObj = obj;
    bShapeImg = true;
    shapeMap.buildImage(obj, true);
  } else {
    changed = bShapeImg;
    shapeObj = nullptr;
    bShapeImg = false;
    shapeImgR = 0;
  }
  if (obj != nullptr) {
    if (prm) changed |= changePenParam(obj->penParam);
    if (atr) changed |= changePenAttr(obj->penAttr);
    if (grade) changed |= changeGradeParam(obj->gradMap);
  }
  return changed;
}

bool CPenRender::changeMode(Byte ren, Byte shp, Integer sub, Byte rentype) {
  return changePenRenderMode(renderAttr, ren, shp, sub, rentype);
}

bool CPenRender::changeRenderMode(const SPenRenderAttr& a) {
  return changeMode(a.renderMode, a.shapeMode, a.subRenderMode, a.renderType);
}

bool CPenRender::changeRenderParam(const SPenRenderAttr& a, Integer mask) {
  return changePenRenderParam(renderAttr, a, mask);
}

bool CPenRender::changeRenderAttr(const SPenRenderAttr& a, Integer mask) {
  // Both calls must run, so their results are combined afterwards and not short-circuited.
  const bool m = changeRenderMode(a);
  const bool p = changeRenderParam(a, mask);
  return m || p;
}

bool CPenRender::updatePenColor() {
  if (Fstroke == nullptr) return false;
  penColor.fgCol = sBGRA::fromWord(Fstroke->m_drawColor);
  penColor.bgCol = sBGRA::fromWord(Fstroke->m_bgCol);
  return true;
}

// The blur reach is effect 1 as a percentage of r: a radius of 20 with effect 50 gives 10 pixels.
// A non-finite product gives 0, which blurDab raises to 1. The image is kept by pointer and read
// at each blur dab, so it has to live until the stroke is done.
void CPenRender::setBlurParam(Single r, const CBlockVMTC* img) {
  const Single len = r * effectPercent(renderAttr, 0) / 100.0f;
  blurLen = std::isfinite(len) ? roundToInt(std::clamp(len, 0.0f, 1.0e6f)) : 0;
  refImage = img;
}

// For an image nib the answer is a zoom rate in percent, not pixels: the one startRender saved,
// unaffected by the zoom changes of the dabs.
Single CPenRender::getPenRadius() const {
  if (bShapeImg) return static_cast<Single>(shapeImgR);
  return static_cast<Single>(penParam.radius) / 100.0f;
}

// An image nib shrinks between its smallest zoom and its current one, and r is ignored: with a
// minimum of 10, a zoom of 110 and radiusMin 500 the result is 10 + 100 × 50 / 100 = 60. A round
// nib scales r directly, so 20 pixels become 10.
Single CPenRender::getPenMinRadius(Single r) const {
  if (bShapeImg && shapeObj != nullptr) {
    const Integer zmin = shapeObj->zoomRng.min, zoom = shapeObj->zoomRate;
    return static_cast<Single>(zmin + (zoom - zmin) * (penParam.radiusMin / 10) / 100);
  }
  return r * static_cast<Single>(penParam.radiusMin) / 1000.0f;
}

// An image nib's r is a zoom rate, so the pixel radius is worked out first: image radius 50 at
// zoom 200 is 100 pixels, and a spacing of 0.1 gives 10.
Single CPenRender::calcPenSpacing(Single r, Single spc) const {
  if (bShapeImg && shapeObj != nullptr)
    return static_cast<Single>(shapeObj->imageRadius) * static_cast<Single>(shapeObj->zoomRate) *
           0.01f * spc;
  return r * spc;
}

void CPenRender::calcEffectivePenSize(Single r, sSize& size) const {
  if (bShapeImg) {
    const sSize s = shapeMap.ShapeSize();
    size = {fixCeil(s.x), fixCeil(s.y)};
    return;
  }
  // Clamped before the cast, since converting a float outside the Integer range is undefined. A
  // radius of 7.2 gives 8.
  const Integer c = static_cast<Integer>(std::ceil(std::clamp(r, -1.0e6f, 1.0e6f)));
  size = {c, c};
}

// ---- Drawing ----

void CPenRender::warnOnce() {
  // The flag is cleared by startRender, so a stroke whose dabs keep failing shows one message
  // instead of one per dab.
  if (FWarned) return;
  FWarned = true;
  showWarning(u"アサートの失敗 (pen, 825)");
}

void CPenRender::startRender(TMTC* tc, Single x, Single y, Single /*p*/, Cardinal eraseColor) {
  // updateShape changes the object's zoom at each dab, so the zoom set by the user of the nib is
  // saved here for endRender to restore.
  shapeImgR = bShapeImg && shapeObj != nullptr ? shapeObj->zoomRate : 0;
  FWarned = false;
  switch (renderAttr.renderMode) {
    case PRMODE_GammaL: {
      // The exponent runs from 1.0 at effect 0 to 1.2 at effect 100. Sub-mode 0 uses it as it is
      // and the others its reciprocal, so effect 50 gives 1.1 or about 0.909.
      const Single k = 1.0f + 0.002f * effectPercent(renderAttr, 0);
      buildPenGammaTable(renderAttr.subRenderMode == 0 ? k : 1.0f / k, FGamma);
      break;
    }
    case PRMODE_WC:
      startWaterColour(tc, x, y);
      break;
    case PRMODE_RubSingle:
    case PRMODE_RubDouble:
      if (Fstroke != nullptr)
        Fstroke->initRubPen(tc, x, y, 0, static_cast<Single>(penParam.radius) / 100.0f);
      break;
    default:
      break;
  }
  FEraseColor = eraseColor;
}

// Must be paired with startRender, because it writes back the zoom saved there.
void CPenRender::endRender() {
  if (bShapeImg && shapeObj != nullptr) shapeObj->changeZoom(shapeImgR);
}

// Turns a dab into the fixed-point values and clipped box that the drawing routines share. False
// means there is nothing to draw: no pressure, an unusable number, or a box wholly outside the
// target.
bool CPenRender::prepareDab(sSize target, const SPenLocus& locus, Single rx, Single ry,
                            Cardinal col) {
  // Written as a negated comparison so that a NaN pressure is refused too.
  if (!(locus.z > 0)) return false;
  if (!std::isfinite(locus.x) || !std::isfinite(locus.y) || !std::isfinite(rx) ||
      !std::isfinite(ry) || std::fabs(locus.x) > kMaxDabPosition ||
      std::fabs(locus.y) > kMaxDabPosition || rx > kMaxDabPosition || ry > kMaxDabPosition ||
      locus.z > kMaxDabPosition)
    return false;
  // A tenth of a pixel is the smallest radius, which keeps zero and negative radii from giving an
  // empty or inverted box.
  rx = std::max(rx, 0.1f);
  ry = std::max(ry, 0.1f);
  SPenRenderParam& d = renderParam;
  d.pos = {floatToFix(locus.x), floatToFix(locus.y)};
  d.pres = floatToFix(locus.z);
  d.sizeR = {floatToFix(rx), floatToFix(ry)};
  d.color = sBGRA::fromWord(col);
  // The box covers partly touched pixels: a centre of 10.5 with radius 3 spans 7.5 to 13.5 and
  // gives columns 7 up to, but not including, 14.
  const Integer x0 = fixFloor(d.pos.x - d.sizeR.x), y0 = fixFloor(d.pos.y - d.sizeR.y);
  const Integer x1 = fixCeil(d.pos.x + d.sizeR.x), y1 = fixCeil(d.pos.y + d.sizeR.y);
  d.rect = {std::max(x0, 0), std::max(y0, 0), std::min(x1, target.x), std::min(y1, target.y)};
  // Remembers the rows and columns lost to clipping, which drawRubDab needs to stay aligned with
  // its tip. A box starting at -2 is cut to 0 and gets an offset of 2.
  d.ofs = {d.rect.x0 - x0, d.rect.y0 - y0};
  return d.rect.x0 < d.rect.x1 && d.rect.y0 < d.rect.y1;
}

bool CPenRender::buildShape() {
  // Flatness is reduced to whole percent and the angle to whole degrees, so 15.9 degrees is drawn
  // as 15. A flat rate of 999 becomes 99 and takes the ellipse path; 1000 takes the round one.
  const Integer flat = penParam.flatRate / 10, angle = penParam.degree / 10;
  // In this mode the dab's position goes into the map as well as its radius, so renderParam must
  // already hold the current dab.
  const bool realTime = renderAttr.shapeMode == PSMODE_RealTimeXY;
  const SPenRenderParam& d = renderParam;
  if (flat == 100)
    return realTime ? shapeMap.makeCircleMap(d.pos.x, d.pos.y, d.sizeR.x, bShapeDirX)
                    : shapeMap.buildRound(d.sizeR.x);
  return realTime ? shapeMap.makeEllipseMap(d.pos.x, d.pos.y, d.sizeR.x, flat, -angle, bShapeDirX)
                  : shapeMap.buildEllipse(d.sizeR.x, flat, -angle);
}

bool CPenRender::updateShape(Single r) {
  if (bShapeImg && shapeObj != nullptr) {
    // For an image nib r is a zoom rate. Adding a half before truncation rounds it to a whole
    // percent, so 49.6 becomes 50; the clamp keeps the cast in range.
    const Single z = r + 0.5f;
    shapeObj->changeZoom(std::isfinite(z) ? static_cast<Integer>(std::clamp(z, -1.0e6f, 1.0e6f))
                                          : 0);
    return shapeMap.buildImage(shapeObj, false);
  }
  return buildShape();
}

Integer CPenRender::applyAntiOff(Integer v) const {
  if (penAttr.antiOff == 0) return v;
  // 16711680 is 255 in 16.16, the full weight. Map values below antiOff drop to nothing and the
  // rest become full, which removes the soft edge. With antiOff 1, a value of 0 stays 0 and 1
  // becomes full.
  return static_cast<Cardinal>(v) < static_cast<Cardinal>(penAttr.antiOff) ? 0 : 16711680;
}

fixp CPenRender::weightAt(Integer x, Integer y) const {
  const SPenRenderParam& d = renderParam;
  // The added 32768 is half a pixel, so the distance is measured from the pixel's centre: pixel 10
  // with the dab at 10.25 gives 10.5 - 10.25 = 0.25. The map value is then scaled by pressure, so
  // a full 255 at pressure 0.5 weighs 127.5.
  const fixp dx = x * kFixOne - d.pos.x + 32768, dy = y * kFixOne - d.pos.y + 32768;
  return fixMul(applyAntiOff(shapeMap.getValueCenter(dx, dy)), d.pres);
}

// weightAt once the nib maps are known to be ready.
inline fixp CPenRender::weightAtReady(Integer x, Integer y) const {
  const SPenRenderParam& d = renderParam;
  const fixp dx = x * kFixOne - d.pos.x + 32768, dy = y * kFixOne - d.pos.y + 32768;
  return fixMul(applyAntiOff(shapeMap.valueCenterReady(dx, dy)), d.pres);
}

// An image nib's maps first (their size is the dab's); a round nib's after the dab, whose
// radius they read. Maps that cannot be built warn once per stroke.
bool CPenRender::prepareShapedDab(sSize size, const SPenLocus& locus, Single r, Cardinal col) {
  if (bShapeImg && shapeObj != nullptr) {
    if (!updateShape(r)) {
      warnOnce();
      return false;
    }
    const sSize s = shapeMap.ShapeSize();
    return prepareDab(size, locus, fixToFloat(s.x), fixToFloat(s.y), col);
  }
  // A round dab that misses the target returns here quietly, before maps are built and without a
  // warning.
  if (!prepareDab(size, locus, r, r, col)) return false;
  if (!updateShape(r)) {
    warnOnce();
    return false;
  }
  return true;
}

bool CPenRender::render(TMTC* tc, const SPenLocus& locus, Single r, Cardinal col) {
  if (tc == nullptr || !tc->isEnable()) return false;
  if (!prepareShapedDab({tc->Width(), tc->Height()}, locus, r, col)) return false;
  switch (renderAttr.renderMode) {
    case PRMODE_Std:
      drawStdDab(tc);
      break;
    case PRMODE_WC:
      drawWaterColourDab(tc);
      break;
    case PRMODE_Blur:
      drawBlurDab(tc);
      break;
    case PRMODE_Erase:
      drawEraseDab(tc);
      break;
    case PRMODE_GammaL:
      drawGammaDab(tc);
      break;
    case PRMODE_RubSingle:
      drawSpreadDab(tc);
      break;
    case PRMODE_RubDouble:
      drawFingerDab(tc);
      break;
    default:
      break;
  }
  // True means that the dab met the target and its maps were built, not that pixels changed: a
  // blur dab without a reference image still answers true.
  return true;
}

// Draws the standard dab whatever the render mode is.
bool CPenRender::render1(TChannel* ch, const SPenLocus& locus, Single r, Cardinal col) {
  if (ch == nullptr || !ch->isEnable()) return false;
  if (!prepareShapedDab({ch->Width(), ch->Height()}, locus, r, col)) return false;
  drawStdDab1(ch);
  return true;
}

bool CPenRender::renderPen1(TChannel* ch, const SPenLocus& locus, Single r, Cardinal col) {
  const ePenShapeMode saved = renderAttr.shapeMode;
  // buildShape passes bShapeDirX on only in this mode, so it is forced for the call and the stored
  // mode is put back afterwards.
  renderAttr.shapeMode = PSMODE_RealTimeXY;
  // Nibs from 0.5 up to, but not including, 3 pixels are drawn twice, first with the direction
  // flag set and then without it, so both passes add to the same pixels. The answer is that of the
  // second pass.
  if (r >= 0.5f && r < 3.0f) {
    bShapeDirX = true;
    render1(ch, locus, r, col);
    bShapeDirX = false;
  }
  const bool ok = render1(ch, locus, r, col);
  renderAttr.shapeMode = saved;
  return ok;
}

void CPenRender::drawStdDab(TMTC* tc) {
  // FUseStdOnly bypasses the surface's own setter, but the final put below still comes from the
  // surface. The eraser and gamma dabs rely on that to change how a pixel is written.
  const fptrSetPixelEx4 setter = FUseStdOnly ? &callSetPixel4 : currentPenSurface().setPixel4;
  const SPenRenderParam& d = renderParam;
  const Cardinal col = d.color.word();
  // Without maps every weight is 0.
  if (!shapeMap.isMapReady()) return;
  auto each = [&](auto&& set) {
    forEachStdWeight(
        d.rect, [&](Integer x, Integer y) { return weightAtReady(x, y); }, set);
  };
  // The plain chain's setter only hands the pixel to the final put: call that directly.
  const fptrPixelPut4core put = currentPenSurface().finalPut4;
  // The choice is made once per dab, outside the pixel loops, and the commonest put can then be
  // inlined.
  if (setter == &callSetPixel4 && put == &putPixelStd)
    each([&](Integer x, Integer y, Cardinal w) { putPixelStdInline(tc->seekPixel(x, y), col, w); });
  else if (setter == &callSetPixel4)
    each([&](Integer x, Integer y, Cardinal w) { put(tc->seekPixel(x, y), col, w); });
  else
    each([&](Integer x, Integer y, Cardinal w) { setter(tc->seekPixel(x, y), x, y, col, w); });
}

void CPenRender::drawStdDab1(TChannel* ch) {
  const fptrSetPixelEx1 setter = FUseStdOnly ? &callSetPixel1 : currentPenSurface().setPixel1;
  const SPenRenderParam& d = renderParam;
  // A single-channel plane takes just the blue byte of the colour, so 0x00102030 writes 0x30.
  const Cardinal value = d.color.b;
  if (!shapeMap.isMapReady()) return;
  auto each = [&](auto&& set) {
    forEachStdWeight(
        d.rect, [&](Integer x, Integer y) { return weightAtReady(x, y); }, set);
  };
  const fptrPixelPut1core put = currentPenSurface().finalPut1;
  if (setter == &callSetPixel1)
    each([&](Integer x, Integer y, Cardinal w) { put(ch->at(x, y), value, w); });
  else
    each([&](Integer x, Integer y, Cardinal w) { setter(ch->at(x, y), x, y, value, w); });
}

void CPenRender::drawEraseDab(TMTC* tc) {
  TPenSurface s = currentPenSurface();
  // Without mask protection the eraser lowers alpha through its own put. With it the current put
  // stays, and the dab paints the erase colour instead.
  if (Fstroke == nullptr || !Fstroke->isMaskProtected()) s.finalPut4 = &erasePixelAlpha;
  const PenSurfaceScope scope(s);
  // Replaces the colour passed to render with the one given to startRender. This has to come
  // before drawStdDab, which reads it from renderParam.
  renderParam.color = sBGRA::fromWord(FEraseColor);
  drawStdDab(tc);
}

void CPenRender::drawGammaDab(TMTC* tc) {
  TPenSurface s = currentPenSurface();
  s.finalPut4 = &putPixelLightnessGamma;
  // The surface gets a pointer to the member table, which startRender fills when the stroke begins
  // in this mode.
  s.penGamma = FGamma.data();
  const PenSurfaceScope scope(s);
  drawStdDab(tc);
}

void CPenRender::drawBlurDab(TMTC* tc) {
  // Under mask protection plain colour averages go through the current put. Otherwise alpha is
  // blurred as well, which needs the weighted sums and a put that blends alpha.
  if (Fstroke != nullptr && Fstroke->isMaskProtected()) {
    blurDab<false>(tc);
    return;
  }
  TPenSurface s = currentPenSurface();
  s.finalPut4 = &blendPixelLerpAlpha;
  const PenSurfaceScope scope(s);
  blurDab<true>(tc);
}

// Box blur of the reference image over a square of 2L + 1 pixels a side, written with the nib's
// weights. The weighted form multiplies colours by alpha before summing, so transparent pixels do
// not tint the result.
template <bool Weighted>
void CPenRender::blurDab(TMTC* tc) {
  const SPenRenderParam& d = renderParam;
  if (d.pres == 0 || refImage == nullptr) return;
  const Integer L = blurLen <= 0 ? 1 : blurLen;
  // A reach of 2 gives a side of 5 and an area of 25. At the largest reach, 1,000,000, the area is
  // about 4 × 10^12, hence the 64-bit arithmetic.
  const Int64 n = 2 * Int64(L) + 1, N = n * n;
  struct Cell {
    Int64 r = 0, g = 0, b = 0, a = 0;
  };
  std::vector<Cell> cells;
  try {
    cells.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    showWarning(u"メモリ不足によりぼかしの実行に失敗しました");
    return;
  }
  // Sums one vertical strip of the square, so that moving right by a pixel costs one new strip
  // instead of the whole square.
  auto column = [&](Integer cx, Integer y) {
    Cell c;
    for (Integer j = y - L; j <= y + L; ++j) {
      const sBGRA p = sBGRA::fromWord(refImage->PixelGet(cx, j));
      if constexpr (Weighted) {
        c.r += mul255(p.a, p.r);
        c.g += mul255(p.a, p.g);
        c.b += mul255(p.a, p.b);
        c.a += p.a;
      } else {
        c.r += p.r;
        c.g += p.g;
        c.b += p.b;
      }
    }
    return c;
  };
  const fptrSetPixelEx4 setter = currentPenSurface().setPixel4;
  for (Integer y = d.rect.y0; y < d.rect.y1; ++y) {
    // The strips form a ring with head at the oldest. The first pixel of a row with enough weight
    // fills it completely; from then on each step subtracts the oldest strip, overwrites it with
    // the one entering at x + L and moves head on.
    bool started = false;
    Cell total;
    std::size_t head = 0;
    for (Integer x = d.rect.x0; x < d.rect.x1; ++x) {
      const fixp t = weightAt(x, y);
      if (!started) {
        if (t < kFixOne) continue;
        started = true;
        total = {};
        head = 0;
        for (Integer k = 0; k < n; ++k) {
          cells[k] = column(x - L + k, y);
          total.r += cells[k].r, total.g += cells[k].g, total.b += cells[k].b,
              total.a += cells[k].a;
        }
      } else {
        Cell& old = cells[head];
        total.r -= old.r, total.g -= old.g, total.b -= old.b, total.a -= old.a;
        old = column(x + L, y);
        total.r += old.r, total.g += old.g, total.b += old.b, total.a += old.a;
        head = head + 1 == cells.size() ? 0 : head + 1;
      }
      const Cardinal w = std::min<Cardinal>(t >> 16, 255);
      // Tested after the window has moved, not before: skipping the move for an unweighted pixel
      // would leave the sums one column behind for the rest of the row.
      if (w == 0) continue;
      Cardinal col;
      if constexpr (Weighted) {
        // A fully transparent square has no colour to recover, and the divisions below would be by
        // zero.
        if (total.a == 0) continue;
        // Alpha is averaged over the area, while colours are divided by the alpha sum to undo the
        // weighting. One opaque pixel of red 200 among nine gives alpha 255 / 9 = 28 but keeps red
        // at 200.
        col = Cardinal(total.a / N) << 24 | Cardinal(total.r * 255 / total.a) << 16 |
              Cardinal(total.g * 255 / total.a) << 8 | Cardinal(total.b * 255 / total.a);
      } else {
        col = Cardinal(total.r / N) << 16 | Cardinal(total.g / N) << 8 | Cardinal(total.b / N);
      }
      setter(tc->seekPixel(x, y), x, y, col, w);
    }
  }
}

// Sets the stroke's starting colours from the canvas around the first point. blendCol[0] then
// stays the base for the stroke, while penCol is carried on from dab to dab.
void CPenRender::startWaterColour(TMTC* tc, Single x, Single y) {
  if (Fstroke == nullptr) return;
  SWaterColorWork& wc = Fstroke->m_wcWork;
  Cardinal R = 0, G = 0, B = 0;
  if (tc != nullptr && tc->isEnable() && tc->Width() > 0 && tc->Height() > 0 && std::isfinite(x) &&
      std::isfinite(y)) {
    const Integer cx = truncToInt(std::clamp(x, -1.0e6f, 1.0e6f));
    const Integer cy = truncToInt(std::clamp(y, -1.0e6f, 1.0e6f));
    for (Integer j = -5; j <= 5; ++j)
      for (Integer i = -5; i <= 5; ++i) tc->PixelGetAdd(cx + i, cy + j, R, G, B);
  }
  // 121 is the 11 × 11 square just summed. Without a usable canvas or position the sums are 0 and
  // the start colour is black.
  R /= 121, G /= 121, B /= 121;
  wc.firstCol = sBGRA{static_cast<Byte>(B), static_cast<Byte>(G), static_cast<Byte>(R), 0};
  wc.penCol = sfRGBA{static_cast<Single>(R), static_cast<Single>(G), static_cast<Single>(B), 0};
  wc.blendCol[0] = wc.firstCol;
  // The pen colour's share falls as effect 1 rises: 255 at effect 0, 153 at 40 and 0 at 100.
  const Cardinal w =
      255u - static_cast<Cardinal>(truncToInt(effectPercent(renderAttr, 0) * 255.0f / 100.0f));
  putPixelStd(&wc.blendCol[0], penColor.fgCol.word(), w);
}

void CPenRender::drawWaterColourDab(TMTC* tc) {
  if (Fstroke == nullptr) return;
  SWaterColorWork& wc = Fstroke->m_wcWork;
  SPenRenderParam& d = renderParam;
  const Single e2 = effectPercent(renderAttr, 1), e3 = effectPercent(renderAttr, 2);
  // a. Back towards the drawing colour over effect 3 diameters of progress.
  const Single D = e3 * (static_cast<Single>(penParam.radius) / 100.0f) * 2.0f;
  fixp E = kFixOne;
  if (D != 0) {
    // With effect 3 at 5 and a radius of 10 pixels, D is 100. After 25 pixels of progress E is
    // 0.25, which becomes a byte weight of 63. A zero D leaves E at one, the full drawing colour.
    const Single q = Fstroke->m_penProgress / D;
    E = std::isfinite(q) ? std::clamp(floatToFix(std::clamp(q, 0.0f, 2.0f)), 0, kFixOne) : kFixOne;
  }
  // Starts again from the base colour at each dab, so the return depends on progress along the
  // stroke and not on the number of dabs drawn.
  wc.blendCol[1] = wc.blendCol[0];
  putPixelStd(&wc.blendCol[1], d.color.word(), static_cast<Cardinal>((Int64(E) * 255) >> 16));
  // b. Pick-up at the four ends of the dab's axes.
  const Integer cx = d.pos.x >> 16, cy = d.pos.y >> 16;
  sdRGBA sum;
  tc->sumPixel(cx, (d.pos.y - d.sizeR.y + 1) >> 16, sum);
  tc->sumPixel(cx, (d.pos.y + d.sizeR.y + 1) >> 16, sum);
  tc->sumPixel((d.pos.x - d.sizeR.x + 1) >> 16, cy, sum);
  tc->sumPixel((d.pos.x + d.sizeR.x + 1) >> 16, cy, sum);
  // c. The pen colour moves towards it by effect 2 / 10 per dab.
  const fixp S = floatToFix(e2 / 10.0f);
  const fixp r = stepToward(floatToFix(wc.penCol.R), (sum.R / 4) * kFixOne, S);
  const fixp g = stepToward(floatToFix(wc.penCol.G), (sum.G / 4) * kFixOne, S);
  const fixp b = stepToward(floatToFix(wc.penCol.B), (sum.B / 4) * kFixOne, S);
  // Stored back in the stroke as the starting point of the next dab, which is how picked-up colour
  // lags behind the canvas.
  wc.penCol.R = fixToFloat(r);
  wc.penCol.G = fixToFloat(g);
  wc.penCol.B = fixToFloat(b);
  // d. Mixed in by effect 2.
  const Cardinal mix = Cardinal(std::clamp(r >> 16, 0, 255)) << 16 |
                       Cardinal(std::clamp(g >> 16, 0, 255)) << 8 |
                       Cardinal(std::clamp(b >> 16, 0, 255));
  putPixelStd(&wc.blendCol[1], mix, static_cast<Cardinal>(truncToInt(e2 * 2.55f)));
  // e. A third of the pressure.
  const fixp p = Fstroke->m_penIfTrans ? d.pres : floatToFix(Fstroke->getOpaque());
  // 22937 / 65536 is about 0.35, so a full map value of 255 at pressure 1 ends as weight 89.
  // Pressure and colour are overwritten in renderParam because drawStdDab takes both from there.
  d.pres = fixMul(p, 22937);
  d.color = wc.blendCol[1];
  drawStdDab(tc);
}

// ---- Rub pens: the dab takes the canvas captured around the previous position.

void CPenRender::drawSpreadDab(TMTC* tc) {
  // Draws from the tip already held and only then moves the rub pen on, so this dab lays down
  // earlier canvas content and the next one gets its tip. The surface scope closes before that
  // step.
  if (Fstroke == nullptr) return;
  {
    TPenSurface s = currentPenSurface();
    if (!Fstroke->isMaskProtected()) s.finalPut4 = &blendPixelLerpAlpha;
    const PenSurfaceScope scope(s);
    drawRubDab(tc, Fstroke->getPenTC(0));
  }
  const SPenRenderParam& d = renderParam;
  Fstroke->nextSingleRubPen(tc, fixToFloat(d.pos.x), fixToFloat(d.pos.y), fixToFloat(d.sizeR.x));
}

void CPenRender::drawFingerDab(TMTC* tc) {
  if (Fstroke == nullptr) return;
  const SPenRenderParam& d = renderParam;
  // Here the rub pen moves on before drawing, and the tip used is the one it reports as last;
  // drawSpreadDab works the other way round.
  Fstroke->nextDoubleRubPen(tc, fixToFloat(d.pos.x), fixToFloat(d.pos.y), fixToFloat(d.sizeR.x));
  const CPenTC* tip = Fstroke->getLastPenTC();
  if (tip == nullptr) return;
  TPenSurface s = currentPenSurface();
  if (!Fstroke->isMaskProtected()) s.finalPut4 = &blendPixelLerpAlpha;
  const PenSurfaceScope scope(s);
  drawRubDab(tc, tip);
}

bool CPenRender::drawRubDab(TMTC* tc, const CPenTC* tip) {
  const SPenRenderParam& d = renderParam;
  sSize o;
  if (d.pres <= 0 || tip == nullptr || !tip->isEnable() ||
      !tip->getOffset(o, sSize{d.sizeR.x, d.sizeR.y}))
    return false;
  // The first tip pixel to read is the offset for this dab size plus what clipping removed. With
  // two columns cut off at the canvas edge, reading starts two columns further right in the tip.
  const TPoint s{o.x + d.ofs.x, o.y + d.ofs.y};
  // An origin outside the tip is a fault of the capture: the dab is skipped with a warning.
  if (s.x < 0 || s.y < 0 || s.x >= tip->Width() || s.y >= tip->Height()) {
    warnOnce();
    return false;
  }
  // Together with the origin test this keeps the reads below inside the tip. A tip too small for
  // the box skips the dab without a warning.
  if (s.x + (d.rect.x1 - d.rect.x0) > tip->Width() || s.y + (d.rect.y1 - d.rect.y0) > tip->Height())
    return false;
  const fptrSetPixelEx4 setter = currentPenSurface().setPixel4;
  const Cardinal own = d.color.word();
  for (Integer y = d.rect.y0; y < d.rect.y1; ++y)
    for (Integer x = d.rect.x0; x < d.rect.x1; ++x) {
      const fixp t = weightAt(x, y);
      const sBGRA& p = *tip->seekPixel(s.x + x - d.rect.x0, s.y + y - d.rect.y0);
      // A tip pixel with zero alpha holds no captured colour, so the dab's own colour takes its
      // place.
      const Cardinal col = p.a != 0 ? p.word() : own;
      setter(tc->seekPixel(x, y), x, y, col, std::clamp<fixp>(t >> 16, 0, 255));
    }
  return true;
}

}  // namespace vg
