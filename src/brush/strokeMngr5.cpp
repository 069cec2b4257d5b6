/*
 * Smooths pen samples, fits a curve or straight line through them, and places dabs along it at
 * distances measured in pixels. InitStroke must come before start, since it clears the counters,
 * rectangles and leftover distance that start leaves alone. Each add passes a sample through
 * CSmoother into CInterpolater, and stroker then draws the newest piece with renderSegment.
 * FResidueDist carries the unfinished gap from one segment to the next, so spacing does not depend
 * on where samples fall.
 */
#include "brush/strokeMngr5.h"

#include <algorithm>
#include <cmath>

#include "brush/stroke.h"
#include "brush/strokeMngr4.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"

namespace vg {

namespace {

// Lengths below this many pixels count as zero, which keeps renderSegment from dividing by a
// vanishing length.
constexpr Single kTiny = 1.0f / 128;

Single sq(Single v) { return v * v; }

}  // namespace

// ---- CSmoother ----

bool CSmoother::setSmoothLevel(Integer k) {
  // start sizes the window from this level, so the level has to be set before start and left alone
  // during a stroke.
  if (k < 0 || k > kMaxSmoothLevel5) return false;
  sampleCount = k;
  return true;
}

bool CSmoother::start(const SStrokeData& sd) {
  // Filling all 2k + 1 slots with the first sample gives the average full neighbours on both sides
  // from the outset.
  window.assign(static_cast<std::size_t>(2 * sampleCount + 1), sd);
  dataCount = 0;
  isFirstCalc = true;
  prevXSum = prevYSum = 0;
  return true;
}

bool CSmoother::add(const SStrokeData& sd) {
  if (window.empty()) return false;
  // The newest sample sits at index 0 and the oldest drops off the end.
  for (std::size_t i = window.size() - 1; i > 0; --i) window[i] = window[i - 1];
  window[0] = sd;
  ++dataCount;
  if (!isEnabled()) return false;
  calcAverage();
  return true;
}

// Replaces the position of the middle sample by the mean of its 2k neighbours, itself excluded;
// its pressure stays as recorded. The result is written in place, so samples older than the middle
// are already smoothed when they enter later means.
void CSmoother::calcAverage() {
  const Integer k = sampleCount;
  if (k < 1) return;
  const Integer m = 2 * k + 1;
  Single Sx = prevXSum, Sy = prevYSum;
  if (isFirstCalc) {
    for (Integer i = 0; i < m; ++i) {
      if (i == k) continue;
      Sx += window[static_cast<std::size_t>(i)].x;
      Sy += window[static_cast<std::size_t>(i)].y;
    }
    isFirstCalc = false;
  } else {
    Sx += window[0].x;
    Sy += window[0].y;
  }
  SStrokeData& mid = window[static_cast<std::size_t>(k)];
  mid.x = Sx / static_cast<Single>(m - 1);
  mid.y = Sy / static_cast<Single>(m - 1);
  const SStrokeData& oldest = window[static_cast<std::size_t>(m - 1)];
  const SStrokeData& next = window[static_cast<std::size_t>(k - 1)];
  // Prepares the sum for the next shift: the oldest leaves, the next middle is excluded, and the
  // smoothed middle joins. With k 1 and x values 6, 2, 1 the sum is 7 and the middle becomes 3.5,
  // leaving 3.5; a new sample 8 then gives 11.5, which is 8 + 3.5.
  prevXSum = Sx - oldest.x - next.x + mid.x;
  prevYSum = Sy - oldest.y - next.y + mid.y;
}

bool CSmoother::getData(SStrokeData& sd, Integer index) const {
  if (!isEnabled() || index < 0 || index >= static_cast<Integer>(window.size())) return false;
  sd = window[static_cast<std::size_t>(index)];
  return true;
}

// Measures the path from the smoothed middle to the oldest sample through the midpoints of
// neighbouring pairs, which cuts the corners of the polyline.
Single CSmoother::getLastDistance() const {
  if (!isEnabled()) return 0;
  const Integer k = sampleCount;
  Single len = 0;
  SStrokeData at = window[static_cast<std::size_t>(k)];
  for (Integer i = k; i < 2 * k; ++i) {
    const SStrokeData& a = window[static_cast<std::size_t>(i)];
    const SStrokeData& b = window[static_cast<std::size_t>(i + 1)];
    const SStrokeData mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
    len += std::sqrt(sq(mid.x - at.x) + sq(mid.y - at.y));
    at = mid;
  }
  const SStrokeData& last = window.back();
  return len + std::sqrt(sq(last.x - at.x) + sq(last.y - at.y));
}

// ---- CInterpolater ----

CInterpolater::CInterpolater() : store(1024) {}

bool CInterpolater::setType(eInterpolateType t) {
  const bool changed = t != iptType;
  iptType = t;
  return changed;
}

bool CInterpolater::start(const SStrokeData& sd) {
  // Four equal control points make the first curve pieces grow out of the starting position.
  for (SStrokeData& c : control) c = sd;
  dataCount = 1;
  return true;
}

void CInterpolater::add(const SStrokeData& sd) {
  for (Integer i = 3; i > 0; --i) control[i] = control[i - 1];
  control[0] = sd;
  ++dataCount;
}

// Uniform cubic B-spline whose weights sum to 6. At t 0 it gives (P3 + 4 P2 + P1) / 6, so x values
// 0, 6, 12 yield 6; at t 1 the same holds one point later, so successive pieces join. Pressure is
// not splined: it runs linearly from P1's to P0's.
SStrokeData CInterpolater::bSplineAt(Single t) const {
  const Single t2 = t * t, t3 = t2 * t;
  const Single b3 = -t3 + 3 * t2 - 3 * t + 1;
  const Single b2 = 3 * t3 - 6 * t2 + 4;
  const Single b1 = -3 * t3 + 3 * t2 + 3 * t + 1;
  const Single b0 = t3;
  const SStrokeData &P0 = control[0], &P1 = control[1], &P2 = control[2], &P3 = control[3];
  SStrokeData r;
  r.x = (P3.x * b3 + P2.x * b2 + P1.x * b1 + P0.x * b0) / 6;
  r.y = (P3.y * b3 + P2.y * b2 + P1.y * b1 + P0.y * b0) / 6;
  r.p = P0.p * t + P1.p * (1 - t);
  return r;
}

// Inserts curve points between a and b, where index is b's place in the list, until the curve is
// nearly straight or the parameter interval falls below 1/16.
void CInterpolater::subdivide(std::vector<const SStrokeData*>& list, std::size_t index,
                              const SStrokeData* a, const SStrokeData* b, Single t0, Single t1) {
  if (t1 - t0 < 0.0625f) return;
  if (used >= store.size()) return;  // the store holds far more than a piece needs
  const Single tm = (t0 + t1) * 0.5f;
  SStrokeData* p = &store[used++];
  *p = bSplineAt(tm);
  const Single mx = (a->x + b->x) * 0.5f, my = (a->y + b->y) * 0.5f;
  // A curve point less than half a pixel from the chord's midpoint is dropped: 0.4 off is skipped,
  // 0.6 off is kept and split further.
  if (0.5f * 0.5f > sq(p->x - mx) + sq(p->y - my)) return;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), p);
  // The later half goes first: its insertions land behind p, so index still names p's place when
  // the earlier half is handled.
  subdivide(list, index + 1, p, b, tm, t1);
  subdivide(list, index, a, p, t0, tm);
}

bool CInterpolater::getInterpolatePoints(std::vector<const SStrokeData*>* list) {
  if (list == nullptr) return false;
  switch (iptType) {
    case iptLinear:
      list->clear();
      // These pointers refer to the live control points, so the next add changes what they show.
      list->push_back(&control[1]);
      list->push_back(&control[0]);
      return true;
    case iptBSpline: {
      // The curve needs the starting sample and three further ones.
      if (dataCount < 4) return false;
      list->clear();
      list->reserve(17);
      store[0] = bSplineAt(0);
      store[1] = bSplineAt(1);
      used = 2;
      list->push_back(&store[0]);
      list->push_back(&store[1]);
      subdivide(*list, 1, &store[0], &store[1], 0, 1);
      return true;
    }
    default:
      return true;
  }
}

// ---- CStrokeMngr5 ----

CStrokeMngr5::CStrokeMngr5(TStroke* stroke, CPenRender5* render)
    : Fstroke(stroke), FPenRender(render) {
  initStrokeParam(strokeParam);
  FInterpolater.setType(iptBSpline);
  FSmoother.setSmoothLevel(0);
}

void CStrokeMngr5::setObject(TStroke* stroke, bool) {
  Fstroke = stroke;
  if (FPenRender) FPenRender->setStroke(stroke);
}

// Changes the stored parameter alone; start passes it to the smoother, so a running stroke keeps
// its level.
bool CStrokeMngr5::setSmoothLevel(Integer l) {
  if (l < 0 || l == strokeParam.smooth) return false;
  strokeParam.smooth = l;
  return true;
}

bool CStrokeMngr5::setInterpolateType(eInterpolateType t) {
  if (t == strokeParam.interpolateType) return false;
  strokeParam.interpolateType = t;
  return true;
}

void CStrokeMngr5::setPenShapeObj(CPenShapeObj* shape) {
  if (FPenRender) FPenRender->setPenShapeObj(shape, false, false, false);
}

void CStrokeMngr5::SetDrawMode(TPenDrawMode mode) {
  if (FPenRender) FPenRender->setPenDrawMode(mode);
}

bool CStrokeMngr5::InitStroke(Integer layerIndex, TMTC* image, TChannel* channel, TStroke* stroke) {
  setTarget(image, channel);
  setObject(stroke, true);
  return ResetStroke(layerIndex);
}

bool CStrokeMngr5::ResetStroke(Integer layerIndex) {
  penCount = 0;
  penPutCount = 0;
  // No leftover distance puts the first dab right at the beginning of the first segment.
  FResidueDist = 0;
  FInterpolater.reset();
  updtRect = {};
  updtRectAll = {};
  layerIdx = Fstroke ? Fstroke->m_drawLayer : layerIndex;
  return true;
}

bool CStrokeMngr5::start(const SStrokeData& sd, const IPaintSelection* mask, Integer maskOffsetX,
                         Integer maskOffsetY, Cardinal eraseColor) {
  // A level from a damaged recording is held to the largest one.
  FSmoother.setSmoothLevel(std::clamp(strokeParam.smooth, 0, kMaxSmoothLevel5));
  FInterpolater.setType(strokeParam.interpolateType);
  if (!FSmoother.start(sd)) return false;
  FInterpolater.start(sd);
  if (Fstroke) Fstroke->setPenProgress(0);
  syncStroke();
  if (FPenRender)
    FPenRender->startRender(FTargetImage, sd.x, sd.y, sd.p, mask, maskOffsetX, maskOffsetY,
                            eraseColor);
  return true;
}

void CStrokeMngr5::add(const SStrokeData& sd) {
  FSmoother.add(sd);
  SStrokeData s;
  if (FSmoother.getSmoothData(s)) FInterpolater.add(s);
}

Integer CStrokeMngr5::stroker() {
  if (!FSmoother.isEnabled() || !FPenRender) return 0;
  if (!FInterpolater.getInterpolatePoints(&FPoints) || FPoints.size() < 2) return 0;
  // Lets the first dab of this call restart the changed rectangle, while later segments extend it.
  isFirst = true;
  Integer placed = 0;
  // Copies: the points live in the interpolater's store.
  const std::vector<const SStrokeData*> pts = FPoints;
  if (FInterpolater.getType() == iptLinear)
    placed += renderSegment(*pts[0], *pts[1]);
  else
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) placed += renderSegment(*pts[i], *pts[i + 1]);
  return placed;
}

Integer CStrokeMngr5::renderSegment(const SStrokeData& A, const SStrokeData& B) {
  // Rejects points that are not finite or lie too far outside the image, which bounds the number
  // of dabs a segment can ask for. Pressure is checked here too, because clamping would let a NaN
  // through.
  auto near = [this](const SStrokeData& s) {
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.p)) return false;
    const Single w = FTargetImage ? static_cast<Single>(FTargetImage->Width()) : 0.0f;
    const Single h = FTargetImage ? static_cast<Single>(FTargetImage->Height()) : 0.0f;
    return s.x >= -kFarOutside && s.y >= -kFarOutside && s.x <= w + kFarOutside &&
           s.y <= h + kFarOutside;
  };
  if (!FPenRender || !near(A) || !near(B)) return 0;
  addUpdateRect(roundToInt(A.x), roundToInt(A.y), 8, 8, isFirst);
  const Single gamma = static_cast<Single>(strokeParam.prsGamma) / 100;
  auto curve = [gamma](Single p) {
    return static_cast<Single>(std::pow(std::clamp(p, 0.0f, 1.0f), gamma));
  };
  Single g = curve(A.p);
  const Single dg = curve(B.p) - g;
  const Single dx = B.x - A.x, dy = B.y - A.y;
  const Single L = std::sqrt(dx * dx + dy * dy);
  const Single R = FPenRender->getRadius();
  if (!(R > 0)) return 0;
  Single base = R, span = 0;
  if (strokeParam.enbPrsRadius) {
    base = FPenRender->getMinRadius();
    span = R - base;
  }
  const Single spacing = static_cast<Single>(strokeParam.spacing) / 1000;
  Single r = 0, w = 0;
  // Sets r and w for the given curved pressure and returns the distance to the next dab. The floor
  // of 0.1 on r keeps the fallback step r / 2 above zero. For r 0.8 and a computed step of 0.1,
  // the step becomes 0.4.
  auto dabTerms = [&](Single gv) {
    r = std::max(base + span * gv, 0.1f);
    w = strokeParam.enbPrsOpaque ? gv : 1.0f;
    Single d = FPenRender->calcPenSpace(r, spacing);
    if (r <= 1 && d < r / 2) d = r / 2;
    // A step that is not positive would never advance: the small radius's step.
    if (!(d > 0)) d = r / 2;
    return d;
  };
  auto afterDab = [&](Single x, Single y) {
    sSize sz;
    FPenRender->getRenderingSize(sz);
    addUpdateRect(roundToInt(x), roundToInt(y), sz.x, sz.y, isFirst);
    isFirst = false;
    ++penPutCount;
  };
  // A pen that has hardly moved still leaves one dab, and the leftover distance stays as it was.
  if (L < kTiny) {
    const Single d = dabTerms(g);
    putDab(A.x, A.y, r, w);
    afterDab(A.x, A.y);
    if (Fstroke) Fstroke->AddPenProgress(d);
    return 1;
  }
  // s is the distance from A to the next dab. A leftover of 7 on a segment of length 5 places
  // nothing and leaves 2.
  Single s = FResidueDist;
  if (s > L) {
    FResidueDist = s - L;
    return 0;
  }
  const Single ux = dx / L, uy = dy / L, ug = dg / L;
  Single x = A.x, y = A.y;
  if (s > kTiny) {
    x += ux * s;
    y += uy * s;
    g += s * ug;
  }
  Integer placed = 0;
  // With length 10, leftover 3 and a constant step of 4, dabs fall at 3 and 7; s ends at 11, so
  // the next segment starts its first dab 1 pixel in.
  while (s < L) {
    const Single d = dabTerms(g);
    putDab(x, y, r, w);
    s += d;
    afterDab(x, y);
    ++placed;
    x += ux * d;
    y += uy * d;
    g = std::clamp(g + d * ug, 0.0f, 1.0f);
    if (Fstroke) Fstroke->AddPenProgress(d);
  }
  FResidueDist = s - L;
  return placed;
}

bool CStrokeMngr5::putDab(Single x, Single y, Single r, Single w) {
  const Single pressure = w * static_cast<Single>(strokeParam.opaque) / 1000;
  SPenColor colours;
  FPenRender->getPenColor(colours);
  const SStrokeData dab{x, y, pressure};
  if (FPenRender->getRenderMode() != PRMODE_WC || Fstroke == nullptr)
    return FPenRender->Rendering(FTargetImage, FTargetChannel, dab, r, colours.fgCol.word());
  const bool saved = Fstroke->m_penIfTrans;
  Fstroke->m_penIfTrans = strokeParam.enbPrsOpaque != 0;
  // The destructor restores the stroke's flag after Rendering has produced the return value, and
  // also if it throws.
  struct Restore {
    TStroke* s;
    bool v;
    ~Restore() { s->m_penIfTrans = v; }
  } restore{Fstroke, saved};
  return FPenRender->Rendering(FTargetImage, FTargetChannel, dab, r, colours.fgCol.word());
}

void CStrokeMngr5::addUpdateRect(Integer cx, Integer cy, Integer rx, Integer ry, bool restart) {
  addStrokeUpdateRect(updtRect, updtRectAll, penPutCount == 0, cx, cy, rx, ry, restart);
}

void CStrokeMngr5::syncStroke() {
  if (Fstroke) {
    // Converts opacity to the thousandths that putDab divides out again.
    const Integer v = static_cast<Integer>(Fstroke->getOpaque() * 1000);
    if (v != strokeParam.opaque) strokeParam.opaque = v;
  }
  if (FPenRender) FPenRender->updatePenColor();
}

void CStrokeMngr5::getUpdateBox(sBox& box) const { rectToEvenBox(updtRect, box); }
void CStrokeMngr5::getUpdateAllBox(sBox& box) const { rectToEvenBox(updtRectAll, box); }

void CStrokeMngr5::clearFlowAlpha(const sBox* box, bool force) {
  // Without force, the channel is cleared just when the renderer reports that mode; with no target
  // channel nothing happens.
  if (!FTargetChannel || !(force || (FPenRender && FPenRender->isEnbRender1()))) return;
  clearChannelBox(FTargetChannel, box);
}

void CStrokeMngr5::endStroke() {
  if (FPenRender) FPenRender->endRender();
}

}  // namespace vg
