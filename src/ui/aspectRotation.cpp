/*
 * Implements a control that shows a brush tip as an ellipse and lets the user drag its size,
 * minimum size, aspect and rotation. Free functions hold the arithmetic for clamping, geometry and
 * drag steps. Setters pass through SetParams, which clamps, stores, recomputes the outline points,
 * notifies the owner and redraws. Drawing goes to an off-screen image that paintEvent only copies.
 * The same point arrays and rectangles serve drawing and hit testing, so they must be current
 * before either. A press picks the part in FDragPart, moves change its value step by step, and the
 * release clears it.
 */
#include "ui/aspectRotation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "brush/paintParam.h"
#include "platform/displaySurface.h"
#include "ui/baseForms.h"
#include "ui/labelEdit.h"
#include "ui/singleCompare.h"
#include "ui/theme.h"

namespace vg::ui {

namespace {

constexpr Single kNibDegToRad = std::numbers::pi_v<Single> / 180.0f;

// Trunc(v + 0.5) of a handle coordinate, held to the Integer range.
Integer roundHandle(Single v) {
  // Adds a half and cuts toward zero, so 40.6 becomes 41 but -1.7 becomes -1.
  const double r = std::trunc(double(v) + 0.5);
  // The negated test also catches NaN, whose conversion to an integer would be undefined. The
  // limit of a thousand million leaves IsHandleHit room to add its margins without overflow.
  if (!(r > -1e9)) return -1000000000;
  if (r > 1e9) return 1000000000;
  return Integer(r);
}

// Left and top edges belong to the rectangle, right and bottom do not, so adjoining rectangles
// never both claim a point and an empty one claims none.
bool insideRect(const TRect& r, TPoint p) {
  return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}

TRect movedRect(const TRect& r, Integer dx, Integer dy) {
  return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

// The short hint and the status-line text of each part.
struct PartHint {
  const char16_t* hint;
};
// Indexed by TAspectRotationPart, so the entries must keep the order of that enum. UpdateHint
// splits at the bar: the left side becomes the tool tip, the right side the status text. An entry
// that begins with the bar has no tool tip.
constexpr PartHint kPartHints[] = {
    {u""},
    {u"|ダブルクリック: 扁平率と回転角をリセット"},
    {u"ブラシサイズ|左方向にドラッグ: ブラシサイズを小さく, 右方向にドラッグ: "
     u"ブラシサイズを大きく"},
    {u"拡大縮小率|左方向にドラッグ: 拡大縮小率を減少, 右方向にドラッグ: 拡大縮小率を増加"},
    {u"最小サイズ|左方向にドラッグ: 最小サイズを小さく, 右方向にドラッグ: 最小サイズを大きく, "
     u"Shift + ドラッグ: アジャスト"},
    {u"扁平率と回転角|ドラッグ: 扁平率と回転角を変更, Ctrl + ドラッグ: 扁平率のみ変更, Alt + "
     u"ドラッグ: 回転角のみ変更, Shift + ドラッグ: アジャスト"},
    {u"表示切替|クリック: 最大・最小半径表示とマッピング表示を切り替え"},
    {u"ペン先リスト|クリック: ペン先リストを表示"},
    {u"扁平率|扁平率を変更"},
    {u"回転角|回転角を変更"},
};

}  // namespace

// --- values and geometry

Single ClampNibRadius(Single radius, Single maxRadius) {
  // A radius that is not finite becomes 1, not a limit. The upper limit comes last and so wins
  // over the others; ClampNibMaxRadius keeps it from falling below 0.1.
  if (!std::isfinite(radius)) radius = 1;
  if (double(radius) <= 0.1) radius = 0.1f;
  if (!(double(radius) < double(maxRadius))) radius = maxRadius;
  return radius;
}

Single ClampNibMaxRadius(Single value) {
  if (value > 500) value = 500;
  // Written as a negation so that NaN, which fails every comparison, ends at 0.1 as well.
  if (!(value >= 0.1f)) value = 0.1f;
  return value;
}

// Infinity also yields byDefault and not the nearer limit. SetShapeScale passes its current value
// there, so bad input changes nothing.
Single ClampNibValue(Single v, Single lo, Single hi, Single byDefault) {
  if (!std::isfinite(v)) return byDefault;
  return std::min(std::max(v, lo), hi);
}

// Brings an angle into the range from -180 up to but not including 180: 540 leaves 180 and becomes
// -180, and -190 becomes 170. After the remainder each loop runs at most once.
Single WrapNibRotation(Single degrees) {
  if (!std::isfinite(degrees)) return 0;
  // The remainder is exact, so the steps after it are those the value would have taken.
  Single r = Single(std::fmod(double(degrees), 360.0));
  while (r >= 180) r -= 360;
  while (r < -180) r += 360;
  return r;
}

// The middle of the preview area in pixel-centre coordinates, leaving out the frame and the label
// strip at the bottom. An 86 x 88 image gives 42.5, 36.
TPointSingle AspectRotationCenter(Integer w, Integer h) {
  return {Single(w - 2) / 2 + 0.5f, Single(h - 17) / 2 + 0.5f};
}

// Keeps the handles 4 pixels clear of the edge: 36 - 4 = 32 for an 86 x 88 image. For a tiny
// control the result can be zero or negative.
Single AspectRotationHandleRadius(Integer w, Integer h) {
  const TPointSingle c = AspectRotationCenter(w, h);
  return std::min(c.x, c.y) - 4;
}

// Writes n points whose last one repeats the first, so a polyline through them closes; n must be
// at least 2. Point 0 lies on the rx axis. The drag formulas expect FPoints[8] a quarter turn
// further, which takes 32 steps of 11.25 degrees, or n = 33.
void MakeEllipsePoints(TPointSingle* points, TPointSingle c, Single rx, Single ry, Single angle,
                       Integer n) {
  const Single phi = angle * kNibDegToRad;
  const Single cp = std::cos(phi), sp = std::sin(phi);
  for (Integer k = 0; k < n; ++k) {
    const Single theta = 360.0f / Single(n - 1) * Single(k) * kNibDegToRad;
    const Single x = std::cos(theta) * rx, y = std::sin(theta) * ry;
    points[k] = {cp * x - sp * y + c.x, sp * x + cp * y + c.y};
  }
}

// The target is 12 x 12 pixels, larger than the drawn handle and reaching further right and down:
// a handle at x = 41 is hit from 37 to 48.
bool IsHandleHit(TPointSingle handle, TPoint p) {
  const Integer hx = roundHandle(handle.x), hy = roundHandle(handle.y);
  return p.x >= hx - 4 && p.x < hx + 8 && p.y >= hy - 4 && p.y < hy + 8;
}

// The step per pixel grows with the radius, for fine control of small brushes: 1.5 moved by 3
// pixels gives 1.8, while 30 moved by -2 gives 26. The result may leave the valid range; SetRadius
// clamps it.
Single DragNibRadius(Single r, Integer dx) {
  const Single d = Single(dx);
  if (r < 2) return r + d / 10;
  if (r < 5) return r + d / 5;
  if (r < 10) return r + d / 2;
  if (r < 20) return r + d;
  if (r < 50) return r + 2 * d;
  return r + 5 * d;
}

// Works in percent and has one more step than the radius: from 100 up a pixel counts 10, so 150
// moved by 1 gives 160.
Single DragNibShapeScale(Single s, Integer dx) {
  const Single d = Single(dx);
  if (s < 2) return s + d / 10;
  if (s < 5) return s + d / 5;
  if (s < 10) return s + d / 2;
  if (s < 20) return s + d;
  if (s < 50) return s + 2 * d;
  if (s < 100) return s + 5 * d;
  return s + 10 * d;
}

Single DragNibMinRadius(Single m, Integer dx, bool shift) {
  if (!shift) return m + Single(dx);
  // Shift works in multiples of five. The integer division drops the rest, so 52 moved by 1 pixel
  // gives (10 + 1) * 5 = 55, and with no movement it falls to 50.
  return Single((roundHandle(m) / 5 + dx) * 5);
}

// Aspect is the flattening in percent: 0 with the pointer at handle distance, rising toward the
// centre. With a handle radius of 32, a distance of 24 gives 25.
Single DragNibAspect(TPoint p, TPointSingle c, Single handleRadius, bool shift) {
  const Single dx = Single(p.x) - c.x, dy = Single(p.y) - c.y;
  const Single d = std::sqrt(dx * dx + dy * dy);
  Single a = 100 - (d / handleRadius) * 100;
  // Catches pointers beyond the handle radius and also NaN, which arises when both the distance
  // and the handle radius are zero. The cap at 99 keeps the ellipse from collapsing to a line.
  if (!(a >= 0)) a = 0;
  if (a > 99) a = 99;
  // Snaps down to a multiple of five: 27 becomes 25, and the cap of 99 becomes 95.
  if (shift) a = Single(Integer(a + 0.5f) / 5 * 5);
  return a;
}

Single DragNibRotation(TPoint p, TPointSingle c, bool shift) {
  const Single t = std::atan2(Single(p.y) - c.y, Single(p.x) - c.x) / kNibDegToRad;
  // The dragged handle sits a quarter turn ahead of the rotation, so 90 is taken off: a pointer
  // straight below the centre means 0. Angles of -90 or less take the other branch to stay within
  // a half turn: -120 becomes 150, not -210.
  Single v = t > -90 ? t - 90 : t + 270;
  // Snaps to multiples of 15 toward zero, so 40 becomes 30 and -40 becomes -30.
  if (shift) v = Single(Integer(v + 0.5f) / 15 * 15);
  return v;
}

// --- the control

TAspectRotation::TAspectRotation(QWidget* parent)
    : QWidget(parent),
      FImage(86, 88, clBtnFace32),
      FWork(clWhite32),
      FBodyHeavy(TColor32::fromBgra(0xFF555555)),
      FBodyLight(TColor32::fromBgra(0xFFAAAAAA)),
      FBorderColor(clHighlightText32),
      FBorderEdge(clHighlight32),
      FAspectUnit(QStringLiteral("%")),
      FRotationUnit(QStringLiteral("°")) {
  // paintEvent covers the whole widget from FImage, so Qt need not erase the background first,
  // which would flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Hints, cursor and hover marks depend on moves with no button held, which Qt reports only with
  // tracking on.
  setMouseTracking(true);
  QFont f = parent != nullptr ? parent->font() : font();
  SetUIFont(f, 128);
  // Must come before the measuring below, because MeasureText uses font().
  setFont(f);
  FAspect.SetValueMin(0);
  FAspect.SetValueMax(99);
  FAspect.SetValueDefault(0);
  FAspect.SetAmount(1);
  // The model accepts more than the wrap range of -180 to 180, so a larger angle can be entered as
  // a number.
  FRotation.SetValueMin(-999);
  FRotation.SetValueMax(999);
  FRotation.SetValueDefault(0);
  FRotation.SetAmount(1);
  FRotation.SetWrapMin(-180);
  FRotation.SetWrapMax(180);
  FRotation.SetWrapAround(true);
  FAspect.SetOnChange([this](TNumMngr*) { NumMngrChange(); });
  FRotation.SetOnChange([this](TNumMngr*) { NumMngrChange(); });
  // The labels are sized for their widest numbers, so they do not shift as the values change. Only
  // the sizes count here; resizeEvent sets the positions.
  FAspectRect = MeasureText(QStringLiteral("999"), 14);
  FRotationRect = MeasureText(QStringLiteral("-999"), 14);
  FAspectUnitWidth = MeasureWidth(FAspectUnit, 12);
  FRotationUnitWidth = MeasureWidth(FRotationUnit, 12);
  // Set last: until then NumMngrChange ignores notifications, so the set-up of the models cannot
  // draw or call the owner.
  FEditReady = true;
}

TAspectRotation::~TAspectRotation() {
  // An edit still open holds a callback into this object and a pointer to one of its models, so it
  // has to end before they go.
  if (FEditModel != nullptr) EndNumEdit(FEditModel, FOldValue);
}

TRect TAspectRotation::MeasureText(const QString& text, Integer boxHeight) {
  // With the calculation flag DrawText only adjusts the rectangle. It starts at 0, 0, which is why
  // MeasureWidth can return x1 as the width.
  TRect r{0, 0, 86, boxHeight};
  FImage.DrawText(text, r, font(), clWindowText32, platform::kDtCalcRect | platform::kDtSingleLine);
  return r;
}

Integer TAspectRotation::MeasureWidth(const QString& text, Integer boxHeight) {
  return MeasureText(text, boxHeight).x1;
}

void TAspectRotation::SetShapeScale(Single value) {
  Single lo = 0, hi = 0;
  getShapeImageScaleRange(lo, hi, FShapeSize);
  // The limits depend on the shape size and arrive as factors, while FShapeScale is in percent,
  // hence the 100.
  const Single v = ClampNibValue(value, lo * 100, hi * 100, FShapeScale);
  if (same(v, FShapeScale)) return;
  FShapeScale = v;
  // The owner is told before the preview is drawn, so its preview handler can already work with
  // the new value. SetParams keeps the same order.
  DoChange();
  DrawShape();
  DrawImages();
}

void TAspectRotation::SetRadius(Single value) {
  SetParams(value, FMinRadius, Aspect(), Rotation(), FFlat, FAdd, FAntiAlias);
}
void TAspectRotation::SetMinRadius(Single value) {
  SetParams(FRadius, value, Aspect(), Rotation(), FFlat, FAdd, FAntiAlias);
}
void TAspectRotation::SetAspect(Single value) { SetAspectRotation(value, Rotation()); }
void TAspectRotation::SetRotation(Single value) { SetAspectRotation(Aspect(), value); }
void TAspectRotation::SetAspectRotation(Single aspect, Single rotation) {
  SetParams(FRadius, FMinRadius, aspect, rotation, FFlat, FAdd, FAntiAlias);
}
void TAspectRotation::SetFlat(Single value) {
  SetParams(FRadius, FMinRadius, Aspect(), Rotation(), value, FAdd, FAntiAlias);
}
void TAspectRotation::SetAdd(Single value) {
  SetParams(FRadius, FMinRadius, Aspect(), Rotation(), FFlat, value, FAntiAlias);
}
void TAspectRotation::SetAntiAlias(bool value) {
  SetParams(FRadius, FMinRadius, Aspect(), Rotation(), FFlat, FAdd, value);
}

// Only stores the limit. The present radius is clamped against it the next time SetParams runs.
void TAspectRotation::SetMaxRadius(Single value) { FMaxRadius = ClampNibMaxRadius(value); }

// A choice of display and not a brush value, so the owner gets no change notification; the preview
// is drawn again in the new mode.
void TAspectRotation::SetGradient(bool value) {
  if (value == FGradient) return;
  FGradient = value;
  DrawShape();
  DrawImages();
}

void TAspectRotation::SetDisplayScale(Single value) {
  if (same(value, FDisplayScale)) return;
  FDisplayScale = value;
  // A hidden control only stores the scale, which saves drawing a preview nobody sees.
  if (isVisible()) {
    DrawShape();
    DrawImages();
  }
}

void TAspectRotation::SetBodyHeavy(TColor32 value) {
  if (value == FBodyHeavy) return;
  FBodyHeavy = value;
  DrawShape();
  DrawImages();
}

void TAspectRotation::SetBodyLight(TColor32 value) {
  if (value == FBodyLight) return;
  FBodyLight = value;
  DrawShape();
  DrawImages();
}

// The border colour is used for the handles only, so the preview itself need not be drawn again,
// unlike with the body colours.
void TAspectRotation::SetBorderColor(TColor32 value) {
  if (value == FBorderColor) return;
  FBorderColor = value;
  DrawImages();
}

void TAspectRotation::SetSupportDrop(bool value) {
  if (value == FSupportDrop) return;
  FSupportDrop = value;
  DrawImages();
}

void TAspectRotation::SetSupportAspect(bool value) {
  if (value == FSupportAspect) return;
  FSupportAspect = value;
  DrawImages();
}

void TAspectRotation::SetAspectUnit(const QString& value) {
  if (value == FAspectUnit) return;
  FAspectUnit = value;
  FAspectUnitWidth = MeasureWidth(value, 12);
  // The width is taken before x0 moves, since the rotation label keeps its size and only shifts.
  // The gap of 8 must match the one in resizeEvent.
  const Integer w = FRotationRect.x1 - FRotationRect.x0;
  FRotationRect.x0 = FAspectRect.x1 + FAspectUnitWidth + 8;
  FRotationRect.x1 = FRotationRect.x0 + w;
  DrawImages();
}

void TAspectRotation::SetRotationUnit(const QString& value) {
  if (value == FRotationUnit) return;
  FRotationUnit = value;
  FRotationUnitWidth = MeasureWidth(value, 12);
  DrawImages();
}

void TAspectRotation::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  SetNoStdEvents(this, value);
}

void TAspectRotation::SetParams(Single radius, Single minRadius, Single aspect, Single rotation,
                                Single flat, Single add, bool antiAlias) {
  // Values from presets and recordings that are not finite take the defaults.
  radius = ClampNibRadius(radius, FMaxRadius);
  // The minimum radius is a percentage, from 1 to 100.
  minRadius = ClampNibValue(minRadius, 1, 100, 50);
  aspect = ClampNibValue(aspect, 0, 99, 0);
  rotation = WrapNibRotation(rotation);
  flat = ClampNibValue(flat, 0, 100, 0);
  add = ClampNibValue(add, 0, 100, 0);
  bool turned = false;
  const bool changed =
      StoreValues(radius, minRadius, aspect, rotation, flat, add, antiAlias, turned);
  // The outline must follow the new aspect and rotation before DrawImages uses the points.
  if (turned) UpdatePoints();
  // With a shape image the owner is notified and the preview redrawn even if no value changed.
  if (changed || turned || FUseShapeImage) {
    DoChange();
    DrawShape();
    DrawImages();
  }
}

bool TAspectRotation::StoreValues(Single radius, Single minRadius, Single aspect, Single rotation,
                                  Single flat, Single add, bool antiAlias, bool& turned) {
  bool changed = false;
  const auto store = [&](Single& field, Single v) {
    if (same(field, v)) return;
    field = v;
    changed = true;
  };
  // The plain fields are stored before the models, because setting a model can call the owner
  // through NumMngrChange, and it should find the other values up to date. While the aspect is
  // being set the rotation is still the old one.
  store(FRadius, radius);
  store(FMinRadius, minRadius);
  store(FFlat, flat);
  store(FAdd, add);
  if (antiAlias != FAntiAlias) {
    FAntiAlias = antiAlias;
    changed = true;
  }
  // The value models notify on their own.
  turned = false;
  if (!same(aspect, Aspect())) {
    FAspect.SetValue(aspect);
    turned = true;
  }
  if (!same(rotation, Rotation())) {
    FRotation.SetValue(rotation);
    turned = true;
  }
  return changed;
}

// Takes over a whole parameter set and converts its units: fractions become percent, and the
// aspect is turned round, so FAspect 0.75 becomes 25. Values are clamped as in the other
// SetParams, but the owner is notified once at the end, besides what the models report.
void TAspectRotation::SetParams(const TPaintParam& params, bool updatePreview) {
  const TPoint cursor = GetCursorPosInControl(this);
  bool changed = false;
  const bool image = params.hasShapeImage();
  const sSize size = image ? params.ShapeImageSize() : sSize{0, 0};
  const Single scale = image ? params.GetShapeImageParam().ShapeImageScale * 100 : 100;
  // Compared before the fields are overwritten below, otherwise the change would go unnoticed.
  if (image != FUseShapeImage || size.x != FShapeSize.x || size.y != FShapeSize.y ||
      !same(scale, FShapeScale))
    changed = true;
  FUseShapeImage = image;
  FShapeSize = size;
  FShapeScale = scale;
  // Needs the new FUseShapeImage, which disables the display toggle. It may redraw the control
  // even when updatePreview is false.
  UpdateGlyphStates(cursor);
  const Single radius = ClampNibRadius(params.GetRadius(), FMaxRadius);
  const Single minRadius = ClampNibValue(params.FMinRadius * 100, 1, 100, 50);
  const Single aspect = ClampNibValue(100 - params.FAspect * 100, 0, 99, 0);
  const Single rotation = WrapNibRotation(params.FRotation);
  const Single flat = ClampNibValue(params.FFlat * 100, 0, 100, 0);
  const Single add = ClampNibValue(params.FAdd * 100, 0, 100, 0);
  bool turned = false;
  if (StoreValues(radius, minRadius, aspect, rotation, flat, add, !params.FDigitize, turned))
    changed = true;
  if (turned) UpdatePoints();
  if (changed || turned) DoChange();
  // Redraws on request even if nothing changed, and leaves the preview alone otherwise, however
  // much changed.
  if (updatePreview) {
    DrawShape();
    DrawImages();
  }
}

void TAspectRotation::SetShapeImage(bool useShapeImage, sSize shapeSize, Single shapeScale) {
  const TPoint cursor = GetCursorPosInControl(this);
  FUseShapeImage = useShapeImage;
  if (useShapeImage) {
    FShapeSize = shapeSize;
    FShapeScale = shapeScale;
  } else {
    // The same neutral values SetParams uses when there is no shape image, so the two ways of
    // setting it compare equal.
    FShapeSize = {0, 0};
    FShapeScale = 100;
  }
  UpdateGlyphStates(cursor);
  DoChange();
}

// Reached from both value models, for typed numbers as well as for values set by StoreValues.
void TAspectRotation::NumMngrChange() {
  if (!FEditReady) return;
  UpdatePoints();
  DoChange();
  DrawShape();
  DrawImages();
}

void TAspectRotation::UpdatePoints() {
  const Integer w = FImage.Width(), h = FImage.Height();
  const TPointSingle c = AspectRotationCenter(w, h);
  const Single r = AspectRotationHandleRadius(w, h);
  // The inverse of DragNibAspect: with r = 32 and an aspect of 25 the short axis is 24, where the
  // pointer was.
  const Single e = r * (100 - Aspect()) / 100;
  MakeEllipsePoints(FPoints.data(), c, r, e, Rotation(), Integer(FPoints.size()));
  // The inner ellipse always has half the size. Handle positions show aspect and rotation only,
  // not the radius or minimum radius, which change by drag distance.
  MakeEllipsePoints(FMinPoints.data(), c, r / 2, e / 2, Rotation(), Integer(FMinPoints.size()));
}

// The order decides overlaps: handles win over the glyphs and labels, and the preview comes last
// because it also covers both glyph rectangles. A disabled display toggle is passed over, so its
// place counts as preview.
TAspectRotationPart TAspectRotation::GetAreaType(TPoint p) const {
  if (IsHandleHit(FPoints[0], p)) return FUseShapeImage ? arShapeScale : arRadius;
  if (IsHandleHit(FMinPoints[0], p)) return arMinRadius;
  if (FSupportAspect && IsHandleHit(FPoints[8], p)) return arAspectRotation;
  if (FSupportDrop && insideRect(FDropArrowRect, p)) return arDrop;
  if (FGradientState != gsDisabled && insideRect(FGradientRect, p)) return arGradient;
  if (FSupportAspect && insideRect(FAspectRect, p)) return arAspectLabel;
  if (FSupportAspect && insideRect(FRotationRect, p)) return arRotationLabel;
  if (insideRect(FPreviewRect, p)) return arPreview;
  return arNone;
}

// During a drag the part stays the one picked at the press, so hint and cursor hold even when the
// pointer leaves it.
TAspectRotationPart TAspectRotation::PartFor(TPoint p) const {
  return FDragPart != arNone ? FDragPart : GetAreaType(p);
}

// The owner paints the brush through FOnDrawPreview; without a handler the preview stays white.
void TAspectRotation::DrawShape() {
  FWork.SetColor(clWhite32);
  FWork.Clear();
  if (FOnDrawPreview) FOnDrawPreview(this);
}

void TAspectRotation::DrawImages() {
  // Builds the image from back to front: frame, background, label strip, labels, preview, then
  // outline, handles and glyphs. Later layers cover earlier ones, so the preview must precede the
  // handles.
  if (!FImage.GetPrepared()) return;
  const Integer w = FImage.Width(), h = FImage.Height();
  FImage.DrawRectangle(TRect{0, 0, w, h}, 1, clGrayText32, BlendCopy, BlendCopy);
  FImage.FillRectangle(TRect{1, 1, w - 1, h - 1}, clWindow32, BlendCopy, BlendCopy);
  FImage.FillRectangle(TRect{2, h - 16, w - 2, h - 2}, clBtnFace32, BlendCopy, BlendCopy);
  const TColor32 text = FSupportAspect ? clWindowText32 : clGrayText32;
  const Cardinal format = platform::kDtRight | platform::kDtSingleLine;
  TRect r = FAspectRect;
  // The stored rectangle covers only the number, which is also the area that can be clicked; the
  // copy is widened so the right-aligned text has room for its unit.
  r.x1 += FAspectUnitWidth;
  FImage.DrawText(QString::asprintf("%1.0f", double(Aspect())) + FAspectUnit, r, font(), text,
                  format);
  r = FRotationRect;
  r.x1 += FRotationUnitWidth;
  FImage.DrawText(QString::asprintf("%1.0f", double(Rotation())) + FRotationUnit, r, font(), text,
                  format);
  if (FWork.GetPrepared())
    FImage.BlendImage(2, 2, FWork.Width(), FWork.Height(), FWork, 0, 0, BlendCopy, BlendCopy);
  if (FHover || FDragPart != arNone) {
    const TColor32 c{FBorderEdge.b, FBorderEdge.g, FBorderEdge.r, 128};
    FImage.DrawPolyLine(FPoints.data(), Integer(FPoints.size()), c, BlendByte, BlendKeep);
    FImage.DrawLine(FMinPoints[0], FPoints[0], c, BlendByte, BlendKeep);
    const auto handle = [&](TPointSingle p) {
      // A larger disc under a smaller one gives the handle a one-pixel rim.
      FImage.FillCircle(p, 2.25f, FBorderEdge, BlendByte, BlendKeep);
      FImage.FillCircle(p, 1.25f, FBorderColor, BlendByte, BlendKeep);
    };
    handle(FPoints[0]);
    handle(FMinPoints[0]);
    if (FSupportAspect) handle(FPoints[8]);
  }
  if (AppearanceManager != nullptr) {
    const auto glyph = [&](TArrowPosType dir, TGlyphState state, const TRect& at) {
      const TMemoryGraphic& g = AppearanceManager->GetArrowImage(dir, state);
      FImage.BlendImage(at.x0, at.y0, g.Width(), g.Height(), g, 0, 0, BlendByte, BlendKeep);
    };
    if (FSupportDrop) glyph(apDown, FDropArrowState, FDropArrowRect);
    glyph(apLeftRight, FGradientState, FGradientRect);
  }
  if (parentWidget() != nullptr) update();
}

void TAspectRotation::DoChange() {
  if (FOnChange) FOnChange(this);
}

void TAspectRotation::DoShowPopupForm() {
  if (!FOnShowPopupForm) return;
  // The popup is anchored at the top of the label strip, in screen coordinates.
  const QPoint p = mapToGlobal(QPoint(0, height() - 16));
  FOnShowPopupForm(this, p.x(), p.y());
}

void TAspectRotation::UpdateCursor(TPoint p) {
  switch (PartFor(p)) {
    case arRadius:
    case arMinRadius:
    case arAspectRotation:
      setCursor(Qt::PointingHandCursor);
      break;
    case arAspectLabel:
    case arRotationLabel:
      setCursor(Qt::IBeamCursor);
      break;
    default:
      unsetCursor();
  }
}

void TAspectRotation::UpdateGlyphStates(TPoint p) {
  const TGlyphState arrow = insideRect(FDropArrowRect, p) ? gsActive : gsNone;
  const TGlyphState toggle = FUseShapeImage                 ? gsDisabled
                             : insideRect(FGradientRect, p) ? gsActive
                                                            : gsNone;
  // Called on every mouse move, so it redraws only when a glyph really changes state.
  if (arrow == FDropArrowState && toggle == FGradientState) return;
  FDropArrowState = arrow;
  FGradientState = toggle;
  DrawImages();
}

void TAspectRotation::UpdateHint(TPoint p) {
  const TAspectRotationPart part = PartFor(p);
  if (part == arNone) {
    FHintArea = arNone;
    setToolTip(QString());
    setStatusTip(QString());
    return;
  }
  // Setting the same texts again on each move is avoided, unless both have been cleared in the
  // meantime.
  if (part == FHintArea && !(toolTip().isEmpty() && statusTip().isEmpty())) return;
  FHintArea = part;
  // A tool tip still on screen belongs to the previous part.
  QToolTip::hideText();
  const QString text = QString::fromUtf16(kPartHints[part].hint);
  const qsizetype bar = text.indexOf(QLatin1Char('|'));
  setToolTip(text.left(bar));
  setStatusTip(text.mid(bar + 1));
}

void TAspectRotation::StartEdit(TAspectRotationPart part) {
  // One edit at a time: FEditModel and FOldValue have room for a single one.
  if (FEditModel != nullptr) return;
  FEditModel = part == arAspectLabel ? &FAspect : &FRotation;
  FOldValue = FEditModel->Value();
  // The editor becomes a child of the parent widget, so the label rectangle is shifted by the
  // position of this control.
  const TRect r = movedRect(part == arAspectLabel ? FAspectRect : FRotationRect, x(), y());
  TNumEditRequest request;
  request.parent = parentWidget();
  request.bounds = QRect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
  request.frame = false;
  request.font = font();
  request.formatString = QStringLiteral("%1.0f");
  request.text = QString::asprintf("%1.0f", double(FOldValue));
  request.onExit = [this] { EditExit(); };
  BeginNumEdit(FEditModel, request);
}

void TAspectRotation::EditExit() {
  TNumMngr* model = FEditModel;
  // Cleared before the edit is ended, so the destructor cannot end the same edit a second time and
  // StartEdit is free again.
  FEditModel = nullptr;
  EndNumEdit(model, FOldValue);
  if (parentWidget() != nullptr) parentWidget()->setFocus();
}

void TAspectRotation::paintEvent(QPaintEvent*) {
  if (parentWidget() == nullptr || !isVisible() || !FImage.GetPrepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

void TAspectRotation::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const Integer w = std::max(width(), 1), h = std::max(height(), 1);
  // The image already has a size from the constructor. FLaidOut makes the first resize run the
  // layout even if it happens to bring that same size.
  if (FLaidOut && w == FImage.Width() && h == FImage.Height()) return;
  FLaidOut = true;
  FImage.SetSize(w, h);
  // The preview fills what the frame and label strip leave: 86 x 88 gives 82 x 69.
  FWork.SetSize(std::max(w - 4, 1), std::max(h - 19, 1));
  DrawShape();
  UpdatePoints();
  FPreviewRect = {2, 2, 2 + FWork.Width(), 2 + FWork.Height()};
  // Both glyph rectangles are 11 x 11, the size of the arrow images, and sit in the lower corners
  // of the preview.
  FDropArrowRect = {w - 13, h - 28, w - 2, h - 17};
  FGradientRect = {2, h - 28, 13, h - 17};
  // Moves by the difference to the wanted place, which keeps the measured size and gives the same
  // result on every resize. The rotation label is placed from the aspect label, so it has to
  // follow.
  FAspectRect = movedRect(FAspectRect, 6 - FAspectRect.x0, h - 15 - FAspectRect.y0);
  const Integer left = FAspectRect.x1 + FAspectUnitWidth + 8;
  FRotationRect = movedRect(FRotationRect, left - FRotationRect.x0, h - 15 - FRotationRect.y0);
  DrawImages();
}

void TAspectRotation::mousePressEvent(QMouseEvent* event) {
  const TPoint p{Integer(event->position().x()), Integer(event->position().y())};
  if (!CanGraphicHover(this) || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // Start of the first drag step; mouseMoveEvent measures from here.
  FLastPos = p;
  FDragPart = GetAreaType(p);
  switch (FDragPart) {
    case arNone:
      // An ignored press goes on to the parent widget.
      event->ignore();
      return;
    case arDrop:
      DoShowPopupForm();
      break;
    case arGradient:
      SetGradient(!FGradient);
      break;
    case arAspectLabel:
    case arRotationLabel:
      StartEdit(FDragPart);
      break;
    default:
      break;
  }
}

void TAspectRotation::mouseMoveEvent(QMouseEvent* event) {
  if (!BeginGraphicHover(this)) return;
  const TPoint p{Integer(event->position().x()), Integer(event->position().y())};
  // Distance since the last move and not since the press, because the drag functions add to the
  // current value. FLastPos is therefore advanced at the end of every handled move.
  const Integer dx = p.x - FLastPos.x;
  const Qt::KeyboardModifiers mods = event->modifiers();
  const bool shift = mods.testFlag(Qt::ShiftModifier);
  const TPointSingle c = AspectRotationCenter(FImage.Width(), FImage.Height());
  const Single handleRadius = AspectRotationHandleRadius(FImage.Width(), FImage.Height());
  switch (FDragPart) {
    case arRadius:
      SetRadius(DragNibRadius(FRadius, dx));
      break;
    case arShapeScale:
      SetShapeScale(DragNibShapeScale(FShapeScale, dx));
      break;
    case arMinRadius:
      SetMinRadius(DragNibMinRadius(FMinRadius, dx, shift));
      break;
    case arAspectRotation:
      if (mods.testFlag(Qt::ControlModifier)) {
        SetAspect(DragNibAspect(p, c, handleRadius, shift));
      } else if (mods.testFlag(Qt::AltModifier)) {
        SetRotation(DragNibRotation(p, c, shift));
      } else {
        // Both values go through one SetParams call. They come from the pointer position, so no
        // error builds up as the drag goes on.
        SetAspectRotation(DragNibAspect(p, c, handleRadius, shift), DragNibRotation(p, c, shift));
      }
      break;
    default:
      UpdateHint(p);
      UpdateCursor(p);
      UpdateGlyphStates(p);
      if (!FHover) {
        FHover = true;
        DrawImages();
      }
  }
  FLastPos = p;
}

void TAspectRotation::mouseReleaseEvent(QMouseEvent* event) {
  if (FReadOnly || event->button() != Qt::LeftButton) return;
  const TPoint p{Integer(event->position().x()), Integer(event->position().y())};
  // Cleared first, so that hint and cursor go by the part under the pointer and no longer by the
  // dragged one.
  FDragPart = arNone;
  UpdateHint(p);
  UpdateCursor(p);
  DrawImages();
}

void TAspectRotation::mouseDoubleClickEvent(QMouseEvent* event) {
  if (FReadOnly || event->button() != Qt::LeftButton) return;
  const TPoint p{Integer(event->position().x()), Integer(event->position().y())};
  // The display toggle lies inside the preview rectangle, so clicking it twice quickly must not
  // reset the brush. FLastPos still holds the point of the last press or move.
  if (insideRect(FPreviewRect, p) && GetAreaType(FLastPos) != arGradient) {
    SetRotation(0);
    SetAspect(0);
  }
}

void TAspectRotation::HoverChange(bool hover) {
  // Entering has to start the hover, while leaving only needs it to be permitted.
  if (!(hover ? BeginGraphicHover(this) : CanGraphicHover(this))) return;
  FHover = hover;
  const TPoint p = GetCursorPosInControl(this);
  UpdateHint(p);
  UpdateCursor(p);
  UpdateGlyphStates(p);
  DrawImages();
}

void TAspectRotation::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  HoverChange(true);
}

void TAspectRotation::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  HoverChange(false);
}

void TAspectRotation::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange)
    setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
}

}  // namespace vg::ui
