/*
 * Keeps a stroke's pen settings, touched ranges and rub pen tips within the limits the drawing
 * code relies on. Two tables indexed by draw mode steer it: one tells which settings a mode offers
 * and its spacing, the other holds the values initPenSetting loads. Setters that differ from the
 * stored value raise m_changed, which stays up until SetChanged clears it. For a segment,
 * setStrokePos places two samples, MinimumRectUpdate widens the ranges around them, and the range
 * getters turn those into even-aligned boxes. The pen surface holds pointers to the gamma and air
 * map tables, so these must be refreshed when the tables are switched.
 */
#include "brush/stroke.h"

#include <algorithm>
#include <cmath>

#include "brush/airMap.h"
#include "brush/pixelSetters.h"

namespace vg {

namespace {

// What each draw mode offers; spacing −1: the stroke's own spacing.
struct DrawModeRow {
  // Read only by the compile-time order check; look-ups go by position.
  TDrawMode mode;
  Single spacing;
  // What the mode offers, not what is switched on: GetPenWidth needs both ifSize here and
  // m_penIfSize in the stroke.
  bool penMin, ifSize, ifTrans, ifEdge, effect, env, speed, tone, gradation;
};

// clang-format off
constexpr DrawModeRow kDrawModes[] = {
  //                          min    size   trans  edge   effect env    speed  tone   grad
  {DM_PEN,      1.0f / 6,     true,  true,  true,  false, false, false, false, true,  true},
  {DM_WC,       1.0f / 12,    true,  true,  true,  true,  true,  true,  true,  true,  true},
  {DM_BLUR,     0.25f,        true,  true,  false, false, true,  false, false, true,  false},
  {DM_ERASE,    0.25f,        true,  true,  true,  true,  false, false, false, false, false},
  {DM_BLUR2,    0.25f,        false, false, false, false, false, false, false, false, false},
  {DM_AIRBRUSH, -1,           true,  true,  true,  false, true,  false, false, true,  true},
  {DM_RUBPEN,   -1,           true,  true,  true,  false, true,  false, false, true,  false},
  {DM_DARKEN,   -1,           true,  true,  true,  false, true,  true,  false, true,  false},
  {DM_LIGHTEN,  -1,           true,  true,  true,  false, true,  true,  false, true,  false},
};

// The settings initPenSetting gives a draw mode after its reset; −1: keep the reset value;
// airMap ABMAP_MAX_NUM: leave the air map.
struct PenDefaultsRow {
  TDrawMode mode;
  // min is a percentage of width: the DM_WC row, 33.3 of 16, lets the pen shrink to about 5.3.
  Single min, width, effect, env, speed, spacing, opacity;
  bool ifSize, ifTrans, ifEdge;
  eAirMap airMap;
};

// The settings in the DM_BLUR2 row are not used, since initPenSetting returns before the look-up;
// the row keeps the later ones at their enumeration positions.
constexpr PenDefaultsRow kPenDefaults[] = {
  //                      min    width effect env  speed spacing opacity size   trans  edge
  {DM_PEN,                75,    1,    0,     0,   0,    -1,     -1,     true,  true,  false, ABMAP_MAX_NUM},
  {DM_WC,                 33.3f, 16,   65,    40,  30,   -1,     -1,     true,  true,  false, ABMAP_MAX_NUM},
  {DM_BLUR,               100,   12,   10,    0,   0,    -1,     -1,     false, false, false, ABMAP_MAX_NUM},
  {DM_ERASE,              100,   12,   0,     0,   0,    -1,     -1,     false, true,  true,  ABMAP_MAX_NUM},
  {DM_BLUR2,              0,     0,    0,     0,   0,    -1,     -1,     false, false, false, ABMAP_MAX_NUM},
  {DM_AIRBRUSH,           60,    30,   0,     0,   0,    0.15f,  0.1f,   true,  true,  false, ABMAP_LINEAR},
  {DM_RUBPEN,             60,    15,   0,     0,   0,    0.04f,  0.6f,   false, true,  false, ABMAP_LINEAR},
  {DM_DARKEN,             60,    25,   50,    0,   0,    0.15f,  0.2f,   true,  true,  false, ABMAP_CIRCLE},
  {DM_LIGHTEN,            60,    25,   50,    0,   0,    0.15f,  0.2f,   true,  true,  false, ABMAP_CIRCLE},
};
// clang-format on
static_assert(std::size(kDrawModes) == DM_MAX_NUM);
static_assert(std::size(kPenDefaults) == DM_MAX_NUM);
// Both tables are indexed directly by the enumeration value, so a misplaced row would quietly give
// one mode another's settings. This turns that into a compile error.
constexpr bool drawModeRowsInOrder() {
  for (int i = 0; i < DM_MAX_NUM; ++i)
    if (kDrawModes[i].mode != i || kPenDefaults[i].mode != i) return false;
  return true;
}
static_assert(drawModeRowsInOrder());

// A draw mode outside the enumeration (from a recording) reads the DM_PEN row.
const DrawModeRow& modeRow(TDrawMode m) { return kDrawModes[m < DM_MAX_NUM ? m : DM_PEN]; }

// NaN goes to the low end, ±∞ to the ends.
Single clampS(Single v, Single lo, Single hi) {
  // Tested first because both comparisons below are false for NaN, which would then pass through
  // unchanged.
  if (std::isnan(v)) return lo;
  return v < lo ? lo : (v > hi ? hi : v);
}
// A plain setting never holds NaN.
Single notNaN(Single v) { return std::isnan(v) ? 0.0f : v; }

// Raises the mark but never lowers it, so changes add up over several setters. NaN differs from
// itself and would mark the stroke on each call, hence the notNaN around the plain Single
// settings.
template <typename T>
void setMarked(T& field, T value, bool& changed) {
  if (field != value) {
    field = value;
    changed = true;
  }
}

// Floor or Ceil of a range edge as an Integer, kept far enough inside the Integer range that
// the box's width (right - left, each edge up to 2^29 + 2 from 0) cannot overflow.
Integer edgeInt(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kLimit = 1 << 29;
  // The limit comes before the cast, since converting a double outside the Integer range is
  // undefined.
  return static_cast<Integer>(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
}
// Rounds towards minus infinity for negative values too: 11 gives 10 and -3 gives -4.
Integer downToEven(Integer v) { return v & ~1; }

// Grows the range outwards to even edges. x from 11.7 to 20.2 gives left 10 and right 22 (ceil 21,
// plus 1), so width 12; an x1 of exactly 20 stays at 20. A range still in its empty start state
// gives a negative width and height.
void rangeToBox(const SUpdateRange& r, sBox& box) {
  const Integer left = downToEven(edgeInt(std::floor(r.x0)));
  const Integer top = downToEven(edgeInt(std::floor(r.y0)));
  const Integer right = downToEven(edgeInt(std::ceil(r.x1)) + 1);
  const Integer bottom = downToEven(edgeInt(std::ceil(r.y1)) + 1);
  box = {left, top, right - left, bottom - top};
}

// fmin and fmax pass over a NaN operand, so a damaged sample does not spoil the range gathered so
// far. The inverted bounds of an empty range give way to any coordinates within ±65535.
void unionRange(SUpdateRange& r, const SUpdateRange& o) {
  r.x0 = std::fmin(r.x0, o.x0);
  r.y0 = std::fmin(r.y0, o.y0);
  r.x1 = std::fmax(r.x1, o.x1);
  r.y1 = std::fmax(r.y1, o.y1);
}

}  // namespace

TStroke::TStroke(Integer ver) : m_versionID(ver) {
  setOpaque(1.0f);
  buildPenGamma(1.0f);
  m_surface.airMap = airMapTable(m_abMap);
}

void TStroke::buildPenGamma(Single exponent) {
  buildPenGammaTable(exponent, m_penGammaTable);
  // The surface points into this object's own array, so the pointer lives as long as the stroke,
  // and a rebuild changes the curve in place.
  m_surface.penGamma = m_penGammaTable.data();
}

TStroke::~TStroke() = default;

void TStroke::SetDrawColor(Cardinal color) { setMarked(m_drawColor, color, m_changed); }

void TStroke::setOpaque(Single v) { m_opaque = clampS(v, 0.01f, 1.0f); }

// The field is stored before selectPixelSetters runs, because that call is given the stroke itself
// to choose from. Passing updt as false lets a caller flip several switches and reselect once.
bool TStroke::switchScreenTone(bool sw, bool updt) {
  if (m_bUseTone == sw) return false;
  m_bUseTone = sw;
  m_changed = true;
  if (updt) selectPixelSetters(*this);
  return true;
}

bool TStroke::switchGradation(bool sw, bool updt) {
  if (m_bUseGradation == sw) return false;
  m_bUseGradation = sw;
  m_changed = true;
  if (updt) selectPixelSetters(*this);
  return true;
}

// Unlike the tone and gradation switches, this one leaves m_changed alone.
bool TStroke::switchMaskProtection(bool sw, bool updt) {
  if (m_bProtectMask == sw) return false;
  m_bProtectMask = sw;
  if (updt) selectPixelSetters(*this);
  return true;
}

bool TStroke::isScreenToneSupported() const { return modeRow(m_drawMode).tone; }
bool TStroke::isGradationSupported() const { return modeRow(m_drawMode).gradation; }

void TStroke::SetDrawMode(TDrawMode dm) { setMarked(m_drawMode, dm, m_changed); }
void TStroke::SetPenMin(Single size) { setMarked(m_penMin, notNaN(size), m_changed); }
void TStroke::SetPenIfSize(bool enabled) { setMarked(m_penIfSize, enabled, m_changed); }
void TStroke::SetPenIfTrans(bool enabled) { setMarked(m_penIfTrans, enabled, m_changed); }
void TStroke::SetPenIfEdge(bool enabled) { setMarked(m_penIfEdge, enabled, m_changed); }
void TStroke::SetPenEffect(Single effect) { setMarked(m_penEffect, notNaN(effect), m_changed); }
void TStroke::SetPenEnv(Single env) { setMarked(m_penEnv, notNaN(env), m_changed); }
void TStroke::SetPenSpeed(Single speed) { setMarked(m_penSpeed, notNaN(speed), m_changed); }

void TStroke::SetPenWidth(Single width) {
  // Compares the width as asked for, before the clamp: with 500 stored, a request for 600 marks
  // the stroke and stores 500 again.
  if (m_penWidth != width) m_changed = true;
  m_penWidth = clampS(width, 0.1f, 500.0f);
}

void TStroke::SetPenGamma(Single gamma) {
  if (m_penGamma == gamma) return;
  m_penGamma = clampS(gamma, 0.01f, 6.0f);
  m_changed = true;
}

void TStroke::setPenSpacing(Single sp) { m_penSpacing = clampS(sp, 0.02f, 2.0f); }

// The adders clamp the sum and do not touch m_changed. As SetPenMin and its like store values
// unclamped, an adder also pulls an out-of-range setting back: 120 plus 5 becomes 100.
void TStroke::SetPenMinAdd(Single add) { m_penMin = clampS(m_penMin + add, 0, 100); }
void TStroke::SetPenEffectAdd(Single add) { m_penEffect = clampS(m_penEffect + add, 0, 100); }
void TStroke::SetPenEnvAdd(Single add) { m_penEnv = clampS(m_penEnv + add, 0, 100); }
void TStroke::SetPenSpeedAdd(Single add) { m_penSpeed = clampS(m_penSpeed + add, 0, 100); }
void TStroke::SetPenWidthAdd(Single add) { m_penWidth = clampS(m_penWidth + add, 0.1f, 500.0f); }

Single TStroke::getPenSpacing() const {
  Single s = modeRow(m_drawMode).spacing;
  // A negative row value, as for DM_AIRBRUSH, hands over to the stroke's own spacing; the other
  // modes ignore m_penSpacing.
  if (s < 0) s = m_penSpacing;
  return s < 0.02f ? 0.02f : s;
}

Single TStroke::getOpaque() const {
  const IPaintWindow* w = m_surface.window;
  // A window at this paint level draws at full opacity; m_opaque is kept and applies again at
  // other levels.
  if (w && w->paintLevel() == PAINT_LEVEL_kX1) return 1.0f;
  return m_opaque;
}

Integer TStroke::OpaqueDWORD() const {
  const IPaintWindow* w = m_surface.window;
  if (w && w->paintLevel() == PAINT_LEVEL_kX1) return 255;
  // Truncates: 0.5 gives 127 and the lowest opacity, 0.01, gives 2.
  return static_cast<Integer>(getOpaque() * 255.0f);
}

bool TStroke::IfPenMinEnabled() const { return modeRow(m_drawMode).penMin; }
bool TStroke::IfPenIfSizeEnabled() const { return modeRow(m_drawMode).ifSize; }
bool TStroke::IfPenIfTransEnabled() const { return modeRow(m_drawMode).ifTrans; }
bool TStroke::IfPenIfEdgeEnabled() const { return modeRow(m_drawMode).ifEdge; }
bool TStroke::IfPenEffectEnabled() const { return modeRow(m_drawMode).effect; }
bool TStroke::IfPenEnvEnabled() const { return modeRow(m_drawMode).env; }
bool TStroke::IfPenSpeedEnabled() const { return modeRow(m_drawMode).speed; }

Single TStroke::GetPenWidth(Single p) const {
  if (!IfPenIfSizeEnabled() || !m_penIfSize) return m_penWidth;
  // The minimum is a share of the width (a damaged recording's is held to 0..100 %).
  const Single m = m_penWidth * clampS(m_penMin, 0, 100) / 100.0f;
  // Linear from the minimum at pressure 0 to the full width at 1: width 10, minimum 30 % and p 0.5
  // give 3 + 0.5 * 7 = 6.5. A NaN pressure gives the minimum.
  return m + clampS(p, 0.0f, 1.0f) * (m_penWidth - m);
}

// Resets the pen settings, then loads the row of dm. It does not store dm as the draw mode, so
// that remains the caller's step. Going through the setters raises m_changed where a value
// differs, and the width of 0 is stored as 0.1.
void TStroke::initPenSetting(TDrawMode dm) {
  SetPenMin(0);
  SetPenWidth(0);
  SetPenEffect(0);
  SetPenEnv(0);
  SetPenSpeed(0);
  SetPenIfSize(false);
  SetPenIfTrans(false);
  SetPenIfEdge(false);
  SetPenGamma(1);
  switchScreenTone(false, true);
  switchGradation(false, true);
  setOpaque(1.0f);
  setPenSpacing(0.5f);
  // These modes keep the plain reset values, and the air map stays as it was.
  if (dm >= DM_MAX_NUM || dm == DM_BLUR2) return;
  const PenDefaultsRow& r = kPenDefaults[dm];
  SetPenMin(r.min);
  SetPenWidth(r.width);
  SetPenEffect(r.effect);
  SetPenEnv(r.env);
  SetPenSpeed(r.speed);
  SetPenIfSize(r.ifSize);
  SetPenIfTrans(r.ifTrans);
  SetPenIfEdge(r.ifEdge);
  if (r.spacing >= 0) setPenSpacing(r.spacing);
  if (r.opacity >= 0) setOpaque(r.opacity);
  if (r.airMap != ABMAP_MAX_NUM) switchAirMap(&m_abMap, r.airMap);
  // The surface reads the table through its own pointer, so a new m_abMap has no effect on it
  // until this assignment.
  m_surface.airMap = airMapTable(m_abMap);
}

void TStroke::getSD(SStrokeData& sd, Integer idx) const {
  // An index outside the eight samples is held to the nearest end: -3 reads sample 0 and 9 reads
  // sample 7.
  sd = strokeData[static_cast<std::size_t>(idx < 0 ? 0 : (idx > 7 ? 7 : idx))];
}

// Lower indices are newer, so the segment's start goes to slot 2 and its end to slot 1, the pair
// MinimumRectUpdate reads. The other samples are left alone.
void TStroke::setStrokePos(Single x1, Single y1, Single p1, Single x2, Single y2, Single p2) {
  strokeData[2] = {x1, y1, p1};
  strokeData[1] = {x2, y2, p2};
}

void TStroke::MinimumRectUpdate() {
  const Single d = m_penWidth + 2;
  const SStrokeData& a = strokeData[1];
  const SStrokeData& b = strokeData[2];
  // The initialiser follows the field order x0, x1, y0, y1. Width 10 with samples at (50, 50) and
  // (60, 50) gives x 38 to 72 and y 38 to 62.
  const SUpdateRange ra{a.x - d, a.x + d, a.y - d, a.y + d};
  const SUpdateRange rb{b.x - d, b.x + d, b.y - d, b.y + d};
  // The segment range starts afresh here, while updtRangeAll only ever grows in this method.
  updtRange = ra;
  unionRange(updtRange, rb);
  unionRange(updtRangeAll, ra);
  unionRange(updtRangeAll, rb);
}

void TStroke::GetMinimumMoveRange(sBox& box) const { rangeToBox(updtRange, box); }
void TStroke::GetMinimumStrokeRange(sBox& box) const { rangeToBox(updtRangeAll, box); }

// Rub pen tips ----------------------------------------------------------------------------

namespace {
TPoint wholePosition(Single x, Single y) {
  auto whole = [](Single v) {
    // Truncates towards zero, so -0.5 and 0.5 count as the same position. The clamp keeps the cast
    // within the Integer range.
    return std::isfinite(v) ? static_cast<Integer>(std::clamp(v, -1.0e9f, 1.0e9f)) : 0;
  };
  return {whole(x), whole(y)};
}
}  // namespace

// Tip 1 stays cleared until the double pen's first move. Storing lastPos makes a following call on
// the same whole pixel answer false without a capture.
void TStroke::initRubPen(const TMTC* dst, Single x, Single y, Single /*p*/, Single r) {
  actPenTC = 0;
  lastPos = wholePosition(x, y);
  penTC[0].clear();
  penTC[1].clear();
  penTC[0].init(dst, x, y, r);
}

bool TStroke::nextSingleRubPen(const TMTC* dst, Single x, Single y, Single r) {
  const TPoint pos = wholePosition(x, y);
  if (pos.x == lastPos.x && pos.y == lastPos.y) return false;
  lastPos = pos;
  // Held at 1 rather than counted up, as this pen has a single tip; getLastPenTC then answers tip
  // 0.
  actPenTC = 1;
  penTC[0].init(dst, x, y, r);
  return true;
}

bool TStroke::nextDoubleRubPen(const TMTC* dst, Single x, Single y, Single r) {
  const TPoint pos = wholePosition(x, y);
  if (pos.x == lastPos.x && pos.y == lastPos.y) return false;
  lastPos = pos;
  // Treats the -1 of a stroke without initRubPen as 0.
  const Integer k = std::max(actPenTC, 0);
  actPenTC = k + 1;
  // Overwrites the older tip: the first move captures into tip 1, the second into tip 0, the third
  // into tip 1 again.
  penTC[1 - (k % 2)].init(dst, x, y, r);
  return true;
}

bool TStroke::nextDoubleRubPen(const TMTC* dst, Single x, Single y) {
  return nextDoubleRubPen(dst, x, y, m_penWidth);
}

CPenTC* TStroke::getPenTC(Integer idx) {
  return idx >= 0 && idx <= 1 ? &penTC[static_cast<std::size_t>(idx)] : nullptr;
}

CPenTC* TStroke::getLastPenTC() {
  if (actPenTC <= 0) return nullptr;
  // Picks the tip nextDoubleRubPen did not just write: after the first move actPenTC is 1 and tip
  // 0 holds the start, after the second it is 2 and tip 1 holds the move before.
  return &penTC[actPenTC % 2 == 1 ? 0 : 1];
}

}  // namespace vg
