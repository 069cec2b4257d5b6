/*
 * Draws a stroke segment by segment through the pen renderer and records which pixels changed.
 * reset sets the targets and zeroes the counters and rectangles, start feeds the first sample and
 * opens the renderer, stroker turns the newest corrected segment into putDab calls, and endStroke
 * closes the renderer. penCount counts walking steps and decides where dabs fall, while
 * penPutCount counts dabs and tells addUpdateRect when to begin fresh rectangles. The free
 * rectangle and channel helpers also serve the version-5 manager.
 */
#include "brush/strokeMngr4.h"

#include <algorithm>
#include <cmath>

#include "brush/stroke.h"
#include "core/channel.h"

namespace vg {

namespace {
// A walk longer than this (in steps) comes from a damaged recording; nothing is drawn.
constexpr Single kMaxSegment = 1.0e6f;
}  // namespace

void rectToEvenBox(const sRect& r, sBox& box) {
  // Clearing the lowest bit rounds down for negative values too, so -3 becomes -4. Edges 3 and 5
  // become 2 and 6, a width of 4.
  const Integer x0 = r.x0 & ~1, y0 = r.y0 & ~1;
  const Integer x1 = (r.x1 + 1) & ~1, y1 = (r.y1 + 1) & ~1;
  box = {x0, y0, x1 - x0, y1 - y0};
}

CStrokeMngr::CStrokeMngr(TStroke* stroke, CPenRender* render) : Fstroke(stroke), penRender(render) {
  initStrokeParam(strokeParam);
  correcter.setType(corAvr);
}

void CStrokeMngr::setObject(TStroke* stroke, bool /*inDraw*/) {
  Fstroke = stroke;
  if (penRender) penRender->setStroke(stroke);
}

void CStrokeMngr::setTarget(TMTC* image, TChannel* channel, const CBlockVMTC* srcImage) {
  FTargetImage = image;
  FTargetChannel = channel;
  FSrcImage = srcImage;
}

void CStrokeMngr::setPenShapeObj(CPenShapeObj* shape) {
  if (penRender) penRender->setPenShapeObj(shape, false, false, false);
}

bool CStrokeMngr::reset(Integer layerIndex, TMTC* image, TChannel* channel,
                        const CBlockVMTC* srcImage, TStroke* stroke) {
  setTarget(image, channel, srcImage);
  penCount = 0;
  penPutCount = 0;
  bDirWold = -1;
  updtRect = {};
  updtRectAll = {};
  layerIdx = layerIndex;
  setObject(stroke, true);
  return true;
}

void CStrokeMngr::syncStroke() {
  if (Fstroke) setStrokeParamOpaque(strokeParam, Fstroke->getOpaque());
  if (penRender) penRender->updatePenColor();
}

bool CStrokeMngr::start(const SStrokeData& sd, Cardinal eraseColor) {
  if (!correcter.start()) return false;
  add(sd);
  if (Fstroke) Fstroke->setPenProgress(0);
  // Opacity and pen colour are brought up to date before the renderer opens the stroke.
  syncStroke();
  if (penRender) penRender->startRender(FTargetImage, sd.x, sd.y, sd.p, eraseColor);
  return true;
}

void addStrokeUpdateRect(sRect& part, sRect& all, bool beforeFirstDab, Integer cx, Integer cy,
                         Integer rx, Integer ry, bool restart) {
  const sRect r{cx - rx - 2, cy - ry - 2, cx + rx + 2, cy + ry + 2};
  auto unite = [](sRect& a, const sRect& b) {
    a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
  };
  // The zero-filled rectangles of a new stroke must be replaced, not united: a union would stretch
  // them to the canvas origin.
  if (beforeFirstDab) {
    part = r;
    all = r;
    return;
  }
  if (restart)
    part = r;
  else
    unite(part, r);
  unite(all, r);
}

void clearChannelBox(TChannel* ch, const sBox* box) {
  if (box) {
    sBox b = *box;
    ch->fillBox(&b, 0);
  } else {
    ch->PixelFill(0);
  }
}

void CStrokeMngr::addUpdateRect(Integer cx, Integer cy, Integer rx, Integer ry, bool restart) {
  addStrokeUpdateRect(updtRect, updtRectAll, penPutCount == 0, cx, cy, rx, ry, restart);
}

bool CStrokeMngr::putDab(Single x, Single y, Single r, Single w) {
  if (!penRender || !Fstroke) return false;
  // Opacity is held in thousandths: w 0.5 with opaque 800 gives a pressure of 0.4.
  const Single pressure = w * static_cast<Single>(strokeParam.opaque) / 1000.0f;
  // The stroke's flag is borrowed for this one dab and put back after rendering, so the override
  // does not outlive the call.
  const bool savedIfTrans = Fstroke->m_penIfTrans;
  SPenRenderAttr attr;
  penRender->getRenderAttr(attr);
  if (attr.renderMode == PRMODE_WC && FIsInfluenceOpaque)
    Fstroke->m_penIfTrans = strokeParam.enbPrsOpaque != 0;
  else if (attr.renderMode == PRMODE_Blur)
    penRender->setBlurParam(r, FSrcImage);
  penRender->SetShapeDirX(!bDirW);
  SPenColor colours;
  penRender->getPenColor(colours);
  const SPenLocus locus{x, y, pressure};
  const bool ok = penRender->isEnbRender1()
                      ? penRender->renderPen1(FTargetChannel, locus, r, 255)
                      : penRender->render(FTargetImage, locus, r, colours.fgCol.word());
  Fstroke->m_penIfTrans = savedIfTrans;
  return ok;
}

Integer CStrokeMngr::stroker() {
  SStrokeData P0, P1;
  if (!correcter.getP0(P0) || !correcter.getP1(P1) || !penRender) return 0;
  if (!std::isfinite(P0.x) || !std::isfinite(P0.y) || !std::isfinite(P1.x) ||
      !std::isfinite(P1.y) || std::fabs(P0.x) > kMaxSegment || std::fabs(P0.y) > kMaxSegment)
    return 0;
  // Marks a small area round P0 even if no dab follows; the first dab placed below restarts the
  // call's rectangle.
  addUpdateRect(roundToInt(P0.x), roundToInt(P0.y), 8, 8, true);
  const Single gamma = getStrokeParamPrsGamma(strokeParam);
  auto curve = [gamma](Single p) {
    const Single q = std::isfinite(p) ? std::clamp(p, 0.0f, 1.0f) : 0.0f;
    return static_cast<Single>(std::pow(q, gamma));
  };
  const Single g0 = curve(P0.p), g1 = curve(P1.p);
  const Single dx = P1.x - P0.x, dy = P1.y - P0.y, dg = g1 - g0;
  const Single M = std::max(std::fabs(dx), std::fabs(dy));
  // M divides below, so a segment without length stops here, as does one whose far end lies too
  // far away.
  if (!(M > 0) || M > kMaxSegment) return 0;
  bDirW = std::fabs(dx) >= std::fabs(dy);
  Single sx = dx, sy = dy, sg = dg;
  // The longer axis advances one pixel per step: dx 10, dy 4 gives 10 steps of (1, 0.4). A segment
  // shorter than a pixel keeps its full delta as a single step.
  if (M >= 1) {
    sx = dx / M;
    sy = dy / M;
    sg = dg / M;
  }
  Integer n = static_cast<Integer>(std::ceil(M));
  Single x = P0.x + 0.25f, y = P0.y + 0.25f, g = g0;
  // Progress weight from the ratio of true length to longer axis: 4 along an axis, about 5.66 on a
  // diagonal.
  const Single A = 4.0f * std::sqrt(dx * dx + dy * dy) / M;
  const Single R = penRender->getPenRadius();
  Single base = R, span = 0, r0 = R, r1 = R;
  if (strokeParam.enbPrsRadius) {
    // Radius runs from the minimum at pressure 0 to R at 1: with R 10 and minimum 2, a curved
    // pressure of 0.5 gives 6.
    base = penRender->getPenMinRadius(R);
    span = R - base;
    r1 = base + span * g1;
    r0 = base + span * g0;
  }
  const Single spacing =
      penRender->calcPenSpacing(R, static_cast<Single>(strokeParam.spacing) / 1000.0f);
  // F is the number of steps from dab to dab. Clamping precedes the cast because a float outside
  // the integer range has no defined conversion.
  Integer F = std::isfinite(spacing)
                  ? static_cast<Integer>(std::ceil(std::clamp(spacing, 0.0f, 1.0e6f)))
                  : 1;
  if (static_cast<Single>(strokeParam.everyFreqR) > r1 ||
      static_cast<Single>(strokeParam.everyFreqR) > r0)
    F = 1;
  F = std::max(F, 1);  // a spacing of 0 would never step
  if (static_cast<Single>(strokeParam.highDensityR) > r1 ||
      static_cast<Single>(strokeParam.highDensityR) > r0) {
    // Thin lines take finer steps: with k 3, 10 steps of one pixel become 30 of a third, over the
    // same distance.
    const Integer k = std::min(r0, r1) > 0.7f ? 2 : 3;
    n *= k;
    sx /= static_cast<Single>(k);
    sy /= static_cast<Single>(k);
    sg /= static_cast<Single>(k);
  }
  Integer placed = 0;
  for (Integer i = 0; i < n; ++i) {
    const Single radius = base + span * g;
    const Single w = strokeParam.enbPrsOpaque ? g : 1.0f;
    // penCount is not zeroed between segments: with F 4, a 10-step segment places dabs at counts
    // 0, 4 and 8, and the next segment places its first on its third step, at count 12.
    if (penCount % F == 0) {
      putDab(x, y, radius, w);
      sSize size;
      penRender->calcEffectivePenSize(radius, size);
      addUpdateRect(roundToInt(x), roundToInt(y), size.x, size.y, placed == 0);
      // Raised after addUpdateRect, which takes a count of 0 as the stroke's first dab.
      ++penPutCount;
      ++placed;
    }
    bDirWold = bDirW;
    x += sx;
    y += sy;
    lastPos = {x, y};
    g = std::clamp(g + sg, 0.0f, 1.0f);
    if (Fstroke) Fstroke->AddPenProgress(A * g);
    ++penCount;
  }
  return placed;
}

void CStrokeMngr::clearFlowAlpha(const sBox* box, bool force) {
  if (!FTargetChannel || !(force || (penRender && penRender->isEnbRender1()))) return;
  clearChannelBox(FTargetChannel, box);
}

void CStrokeMngr::endStroke() {
  if (penRender) penRender->endRender();
}

}  // namespace vg
