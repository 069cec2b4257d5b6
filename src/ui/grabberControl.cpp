/*
 * Computes where the parts of a rotation and zoom control lie, draws them into an off-screen
 * picture and turns mouse input into a stored scale and rotation. Free functions hold the
 * geometry, and the widget feeds them its layout, its values and the size of the knob picture. A
 * press or move is first hit-tested; knobs then go through the drag path, buttons and icons
 * through the click path, and both end in the change callback. The picture holds everything but
 * the knobs, which are placed from the current values at each paint, so a drag never has to redraw
 * it.
 */
#include "ui/grabberControl.h"

#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <memory>

#include "core/exUtils.h"
#include "ui/baseForms.h"
#include "ui/controlColors.h"
#include "ui/theme.h"
#include "ui/windowFunctions.h"

// Registers the icons compiled into the library; outside any namespace, as the resource
// compiler names its function there.
static void initGrabberResources() { Q_INIT_RESOURCE(vg_ui_grabber); }

namespace vg::ui {

namespace {

// The module's icons, loaded on first use: 100 %, fit and flip, then the pressed flip; each
// normal and active.
enum TGrabberIcon { giZoomCancel, giActualPixel, giFlipHorizon, giFlipHorizonPress };
// In the order of TGrabberIcon: the loader takes name i / 2 and uses the odd i for the active
// picture, so i = 5 is the active flip icon.
constexpr const char* kIconNames[4] = {"Grabber_ZoomCancel", "Grabber_ActualPixel",
                                       "Grabber_FlipHorizon", "Grabber_FlipHorizon_Press"};
constexpr sSize kIconSize{21, 21};

// All eight pictures are loaded together on the first call and then shared by every grabber. A
// picture that cannot be read or sized is skipped and keeps its slot, so the index icon * 2 +
// active stays valid.
const TMemoryGraphic& iconImage(TGrabberIcon icon, bool active) {
  static const std::unique_ptr<TMemoryGraphic[]> images = [] {
    initGrabberResources();
    auto all = std::make_unique<TMemoryGraphic[]>(8);
    for (int i = 0; i < 8; ++i) {
      const QString path =
          QStringLiteral(":/grabber/%1_%2.png")
              .arg(QLatin1String(kIconNames[i / 2]))
              .arg(i % 2 != 0 ? QStringLiteral("active") : QStringLiteral("normal"));
      const QImage png = QImage(path).convertToFormat(QImage::Format_ARGB32);
      all[i].SetColor(clTransparent32);
      if (!png.isNull() && all[i].SetSize(png.width(), png.height())) {
        all[i].Clear();
        DrawPngImage(all[i], 0, 0, png, 0, 0, png.width(), png.height());
      }
    }
    return all;
  }();
  return images[icon * 2 + (active ? 1 : 0)];
}

// The right and bottom edges are outside, so two rectangles that share an edge never both claim a
// point.
bool inRect(const TRect& r, TPoint p) {
  return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}
TRect grown(const TRect& r, Integer d) { return {r.x0 - d, r.y0 - d, r.x1 + d, r.y1 + d}; }
TRect boxAt(TPoint p, sSize s) { return {p.x, p.y, p.x + s.x, p.y + s.y}; }

constexpr double kGrabberRadToDeg = 57.29577951308232;

}  // namespace

// Everything is derived from the button size, the icon size and the ring diameter d. With factor
// 1, 20 x 20 buttons and 21 x 21 icons, d is 101, the ring spans 23 to 124 both ways, the bar lies
// at y 155 to 175 and the whole control is 147 x 206.
TGrabberLayout CalcGrabberLayout(TGrabberSize sizeClass, sSize buttonSize, sSize iconSize) {
  static constexpr double kFactor[3] = {1.0, 1.2, 1.5};
  const Integer w = buttonSize.x, h = buttonSize.y, a = iconSize.x, b = iconSize.y;
  // Rounded half to even (101, 121, 152).
  const auto d = Integer(std::nearbyint(101.0 * kFactor[sizeClass]));
  TGrabberLayout l;
  l.circle = {w + 3, h + 3, w + 3 + d, h + 3 + d};
  l.bar = {w + 3, l.circle.y1 + h + 11, w + 3 + d, l.circle.y1 + h + 11 + h};
  // The width ends exactly at the right-hand buttons. The height leaves 2 pixels under the icons,
  // which the icon frames, drawn 2 pixels outside their rectangles, need.
  l.size = {w + l.bar.x1 + 3, b + l.bar.y1 + 10};
  const Integer cx = l.circle.x0 + (l.circle.x1 - l.circle.x0) / 2 - w / 2;
  const Integer cy = l.circle.y0 + (l.circle.y1 - l.circle.y0) / 2 - w / 2;
  l.buttons[gpDeg0] = boxAt({cx, 0}, buttonSize);
  l.buttons[gpDeg90] = boxAt({l.circle.x1 + 3, cy}, buttonSize);
  l.buttons[gpDeg180] = boxAt({cx, l.circle.y1 + 3}, buttonSize);
  l.buttons[gpDeg270] = boxAt({0, cy}, buttonSize);
  l.buttons[gpMinus] = boxAt({0, l.bar.y0}, buttonSize);
  l.buttons[gpPlus] = boxAt({l.bar.x1 + 3, l.bar.y0}, buttonSize);
  l.buttons[gpRound] = {};
  const Integer y0 = l.bar.y1 + 8;
  const Integer m = l.bar.x0 + (l.bar.x1 - l.bar.x0) / 2;
  // The middle icon is centred under the bar and the outer two stand 10 pixels away from it: with
  // the sizes above they start at x 32, 63 and 94.
  const Integer ix = m - a / 2;
  l.icons[0] = boxAt({ix - a - 10, y0}, iconSize);
  l.icons[1] = boxAt({ix, y0}, iconSize);
  l.icons[2] = boxAt({m + a / 2 + 11, y0}, iconSize);
  return l;
}

TPoint GrabberRingKnob(const TGrabberLayout& l, Single rotation, bool reverse, Integer knobWidth) {
  // An angle of 0 points to the right on the screen; taking 90 degrees off puts the knob at the
  // top for rotation 0.
  const Single theta = (rotation - 90.0f) * Single(M_PI) / 180.0f;
  // The radius is shortened by half a knob so that the knob stays inside the ring. It also makes
  // x0 + r the left edge of a knob centred on the ring, so adding dx and dy gives a top-left
  // corner. With d = 101, a knob of 20 and rotation 90, r is 40.5 and x is x0 + 80.
  const Single r = Single(l.circle.x1 - l.circle.x0) / 2.0f - Single(knobWidth) / 2.0f;
  Integer dx = Integer(std::cos(theta) * r);
  const Integer dy = Integer(std::sin(theta) * r);
  if (reverse) dx = -dx;
  return {l.circle.x0 + Integer(r) + dx, l.circle.y0 + Integer(r) + dy};
}

TPoint GrabberBarKnob(const TGrabberLayout& l, Single scale, Integer knobWidth) {
  // The inverse of the curve in GrabberBarScale: scale 1/32 gives 0, scale 1 gives 31 / 62 = 0.5
  // and scale 32 gives 1. Change both formulas together, or the knob no longer sits under the
  // pointer that set the scale.
  const Single t = (32.0f * scale - 1.0f) / (31.0f * scale + 31.0f);
  const Single span = Single(l.bar.x1 - l.bar.x0 - knobWidth);
  // Held to the bar's ends before it becomes an integer: the scale is stored unclamped.
  const double x = std::clamp(double(t * span + 0.5f), -1.0, double(span) + 1.0);
  // An infinite scale makes t not a number, which the clamp lets through; the knob then goes to
  // the left end.
  return {l.bar.x0 + Integer(std::isnan(x) ? 0.0 : x), l.bar.y0};
}

// The first match wins, in the order buttons, icons, bar knob, ring knob. Icons and knobs react 2
// pixels beyond their rectangles; for the icons this takes in the drawn frame.
TGrabberControlPart GrabberHitTest(const TGrabberLayout& l, TPoint p, TPoint ringKnob,
                                   TPoint barKnob, sSize knobSize) {
  // Indexed like the button rectangles, where zoom out stands before zoom in; TGrabberControlPart
  // has these two the other way round.
  static constexpr TGrabberControlPart kButtons[6] = {gcButton000, gcButton090,     gcButton180,
                                                      gcButton270, gcButtonZoomOut, gcButtonZoomIn};
  for (int i = 0; i < 6; ++i)
    if (inRect(l.buttons[i], p)) return kButtons[i];
  static constexpr TGrabberControlPart kIcons[3] = {gcZoomCancel, gcActualPixel, gcFlipHorizon};
  for (int i = 0; i < 3; ++i)
    if (inRect(grown(l.icons[i], 2), p)) return kIcons[i];
  if (inRect(grown(boxAt(barKnob, knobSize), 2), p)) return gcRoundScale;
  if (inRect(grown(boxAt(ringKnob, knobSize), 2), p)) return gcRoundRotation;
  return gcNone;
}

Single WrapGrabberRotation(Single value) {
  if (!std::isfinite(value)) return 0;
  // The value is shifted by 180, reduced and shifted back: 270 becomes 450, then 90, then -90. A
  // negative remainder is lifted by a full turn first, so -190 ends as 170, and 180 itself becomes
  // -180.
  double v = std::fmod(double(value) + 180.0, 360.0);
  if (v < 0) v += 360.0;
  auto r = Single(v - 180.0);
  // A value just below 180 may round up to it in single precision.
  if (r >= 180.0f) r -= 360.0f;
  return r;
}

Single GrabberBarScale(const TGrabberLayout& l, Integer x, bool snap, TZoomStep up,
                       TZoomStep down) {
  // The pointer position becomes a fraction of the bar, and the clamp lets a drag run past the
  // ends. On a bar from 23 to 124, x = 74 gives 45 / 90 = 0.5, so g is 15.5 and the scale 16.5 /
  // 16.5 = 1. As g is at most 31, the divisor never falls below 1.
  double t = double(x - l.bar.x0 - 6) / double(l.bar.x1 - l.bar.x0 - 11);
  t = std::clamp(t, 0.0, 1.0);
  const double g = 31.0 * t;
  const double scale = (g + 1.0) / (32.0 - g);
  return Single(snap ? SnapGrabberScale(scale, up, down) : scale);
}

double SnapGrabberScale(double scale, TZoomStep up, TZoomStep down) {
  // Both searches start just past the scale on the far side, so a scale that already lies on a
  // step can be found again by either of them. A null step function leaves its start value, less
  // than two units of 1/36000 from the scale.
  auto stepUp = Integer(std::floor(scale * 36000.0)) - 1;
  auto stepDown = Integer(std::ceil(scale * 36000.0)) + 1;
  if (up != nullptr) up(stepUp);
  if (down != nullptr) down(stepDown);
  // Compares the middle of the two steps with the scale without halving. Between steps at 18000
  // and 36000, a scale of 0.7 gives 54000 against 50400, so the lower step is nearer and the
  // result is 0.5.
  return double(stepUp) + double(stepDown) > scale * 72000.0 ? stepDown / 36000.0
                                                             : stepUp / 36000.0;
}

// For angles from 0 up this picks the nearest multiple: 52 gives 3.97, cut to 3, so 45, while 53
// gives 4.03, so 60.
double SnapGrabberAngle(double angle) { return std::trunc(angle / 15.0 + 0.5) * 15.0; }

Single GrabberRingRotation(const TGrabberLayout& l, TPoint p, bool reverse, bool snap) {
  Integer x = p.x;
  // A mirrored view mirrors the knob too, so the pointer is reflected about the ring's centre
  // before its angle is taken.
  if (reverse) x = l.circle.x0 + l.circle.x1 - x;
  const TPointF centre{Single(l.circle.x0) + Single(l.circle.x1 - l.circle.x0) / 2.0f,
                       Single(l.circle.y0) + Single(l.circle.y1 - l.circle.y0) / 2.0f};
  // The 90 degrees that GrabberRingKnob takes off are added back here. The sum may lie outside
  // [-180, 180); SetRotation wraps it.
  double angle =
      double(vectorAngle(centre, TPointF{Single(x), Single(p.y)})) * kGrabberRadToDeg + 90.0;
  if (snap) angle = SnapGrabberAngle(angle);
  return Single(angle);
}

QString GrabberHint(TGrabberControlPart part, bool reverse) {
  static const QString k90 = QStringLiteral("90° 回転|クリック: 時計回りに 90° 回転");
  static const QString kMinus90 = QStringLiteral("-90° 回転|クリック: 反時計回りに 90° 回転");
  switch (part) {
    case gcRotation:
    case gcRoundRotation:
      return QStringLiteral("表示回転|ドラッグ: 表示角度を変更, Shift + ドラッグ: アジャスト");
    case gcScale:
    case gcRoundScale:
      return QStringLiteral("表示倍率|ドラッグ: 表示倍率を変更, Shift + ドラッグ: アジャスト");
    case gcButton000:
      return QStringLiteral("角度をリセット|クリック: 表示角度をリセット");
    case gcButton090:
      // In a mirrored view the left and right buttons swap their directions, in step with the
      // signs used by clickPart.
      return reverse ? kMinus90 : k90;
    case gcButton180:
      return QStringLiteral("180° 回転|クリック: 180° 回転");
    case gcButton270:
      return reverse ? k90 : kMinus90;
    case gcButtonZoomIn:
      return QStringLiteral("拡大表示|クリック: 一段階拡大表示");
    case gcButtonZoomOut:
      return QStringLiteral("縮小表示|クリック: 一段階縮小表示");
    case gcZoomCancel:
      return QStringLiteral("等倍表示|クリック: 表示倍率を100%に変更");
    case gcActualPixel:
      return QStringLiteral(
          "ウィンドウサイズに合わせる|クリック: 表示倍率をウィンドウサイズに合わせる");
    case gcFlipHorizon:
      return QStringLiteral("左右反転表示|クリック: 左右反転表示");
    default:
      return {};
  }
}

TGrabberControl::TGrabberControl(QWidget* parent) : QWidget(parent), FImage(clBtnFaceClear32) {
  // The pictures must exist before layOut, which takes the button size from one of them.
  if (AppearanceManager == nullptr) CreateAppearanceManager();
  // Without tracking, moves would arrive only while a button is held and hovering could not
  // highlight parts.
  setMouseTracking(true);
  layOut();
}

void TGrabberControl::layOut() {
  const TMemoryGraphic& deg0 = AppearanceManager->GetGrabberImage(gpDeg0, FGrabberSizeType, gsNone);
  // The picture of the 0 degree button stands for all six, so every button of a size class has to
  // have the same size.
  FLayout = CalcGrabberLayout(FGrabberSizeType, {deg0.Width(), deg0.Height()}, kIconSize);
  FImage.SetSize(FLayout.size.x, FLayout.size.y);
  FImage.Clear();
  // This also moves the widget to its parent's top-left corner, so an owner that wants it
  // elsewhere must place it again after each change of size.
  setGeometry(0, 0, FLayout.size.x, FLayout.size.y);
  DrawImages();
}

bool TGrabberControl::changeSize(TGrabberSize value) {
  if (value == FGrabberSizeType) return false;
  FGrabberSizeType = value;
  // The new picture is drawn with every part in its normal look, so no part may still count as
  // highlighted.
  FActivePart = gcNone;
  layOut();
  return true;
}

void TGrabberControl::SetZoomSteps(TZoomStep up, TZoomStep down) {
  FZoomStepUp = up;
  FZoomStepDown = down;
}

void TGrabberControl::doChange() {
  if (FOnChange) FOnChange(this);
}

// The value is stored before the callback runs, so a handler reads the new one. Setting an equal
// value does nothing, which also ends the loop when an owner writes back what it was just told.
void TGrabberControl::SetScale(Single value) {
  if (value == FScale) return;
  FScale = value;
  doChange();
  update();
}

void TGrabberControl::SetRotation(Single value) {
  // Wrapping comes before the comparison, so 270 counts as unchanged when -90 is stored.
  value = WrapGrabberRotation(value);
  if (value == FRotation) return;
  FRotation = value;
  doChange();
  update();
}

// The knob picture belongs to the appearance manager and depends on the size class. Both knobs use
// it, in the normal state even while dragged.
TMemoryGraphic& TGrabberControl::knob() const {
  return AppearanceManager->GetGrabberImage(gpRound, FGrabberSizeType, gsNone);
}

TPoint TGrabberControl::RingKnobPos() const {
  return GrabberRingKnob(FLayout, FRotation, FIsReverse, knob().Width());
}
TPoint TGrabberControl::BarKnobPos() const {
  return GrabberBarKnob(FLayout, FScale, knob().Width());
}

TGrabberControlPart TGrabberControl::GetAreaType(Integer x, Integer y) const {
  const TMemoryGraphic& k = knob();
  return GrabberHitTest(FLayout, {x, y}, RingKnobPos(), BarKnobPos(), {k.Width(), k.Height()});
}

// Serves painters and images alike, so the widget and its owner get the same result. The knobs go
// on after the picture, the ring knob last.
template <class Target>
void TGrabberControl::paintOnto(Target& target, Integer x, Integer y) const {
  FImage.Draw(target, x, y, FImage.Width(), FImage.Height(), 0, 0, BlendByte, BlendKeep);
  const TMemoryGraphic& k = knob();
  for (const TPoint p : {BarKnobPos(), RingKnobPos()}) {
    k.Draw(target, x + p.x, y + p.y, k.Width(), k.Height(), 0, 0, BlendByte, BlendKeep);
  }
}

void TGrabberControl::PaintTo(QPainter& painter, Integer x, Integer y) const {
  paintOnto(painter, x, y);
}
void TGrabberControl::PaintTo(QImage& target, Integer x, Integer y) const {
  paintOnto(target, x, y);
}

// The two loops leave out gcRoundScale and gcRoundRotation, which lie between the ranges and would
// only draw the bar and the ring a second time.
void TGrabberControl::DrawImages() {
  for (Integer part = gcRotation; part <= gcButtonZoomOut; ++part) {
    DrawPart(TGrabberControlPart(part), false);
  }
  for (Integer part = gcZoomCancel; part <= gcFlipHorizon; ++part) {
    DrawPart(TGrabberControlPart(part), false);
  }
  update();
}

// Redraws one part in the stored picture, highlighted when hot; the caller asks for the repaint.
// gcNone draws nothing, so SetActivePart can pass it as the old or the new part.
void TGrabberControl::DrawPart(TGrabberControlPart part, bool hot) {
  const TControlColors colors = ControlColors();
  const TControlStateColors& state = hot ? colors.hot : colors.normal;
  const TGrabberLayout& l = FLayout;
  const Integer w = AppearanceManager->GetGrabberImage(gpDeg0, FGrabberSizeType, gsNone).Width();
  switch (part) {
    case gcRotation:
    case gcRoundRotation: {
      const TRect& c = l.circle;
      const Integer d = c.x1 - c.x0;
      // The circles are blended, so the square is wiped first; otherwise traces of the previous
      // state's colour would stay at their edges.
      FImage.FillRectangle(grown(c, 2), colors.background, BlendCopy, BlendCopy);
      FImage.DrawCircle({c.x0 - 2, c.y0 - 2}, d + 4, 1, colors.normal.face, BlendByte, BlendByte);
      // The button width sets the thickness of the ring. With w = 20 and d = 101 the outer line,
      // this inner line and the band have sizes 105, 55 and 101 at offsets -2, 23 and 0, so all
      // three share one centre.
      FImage.DrawCircle({c.x0 + w + 3, c.y0 + w + 3}, d - 2 * (w + 3), 1, colors.normal.face,
                        BlendByte, BlendByte);
      FImage.DrawCircle({c.x0, c.y0}, d, w + 2, state.stroke, BlendByte, BlendByte);
      break;
    }
    case gcScale:
    case gcRoundScale:
      FImage.FillRectangle(l.bar, state.stroke, BlendCopy, BlendCopy);
      FImage.DrawRectangle(grown(l.bar, 2), 1, colors.normal.face, BlendCopy, BlendCopy);
      break;
    case gcButton000:
    case gcButton090:
    case gcButton180:
    case gcButton270:
    case gcButtonZoomIn:
    case gcButtonZoomOut: {
      // In the order of the parts from gcButton000 on; the result picks both the rectangle and the
      // picture.
      static constexpr TGrabberPosType kPos[6] = {gpDeg0,   gpDeg90, gpDeg180,
                                                  gpDeg270, gpPlus,  gpMinus};
      const TGrabberPosType pos = kPos[part - gcButton000];
      const TRect& r = l.buttons[pos];
      const TMemoryGraphic& g =
          AppearanceManager->GetGrabberImage(pos, FGrabberSizeType, hot ? gsActive : gsNone);
      // The other state's picture goes first: the pictures are partly transparent.
      FImage.FillRectangle(r, FImage.Color(), BlendCopy, BlendCopy);
      FImage.BlendImage(r.x0, r.y0, g.Width(), g.Height(), g, 0, 0, BlendByte, BlendByte);
      break;
    }
    case gcZoomCancel:
    case gcActualPixel:
    case gcFlipHorizon: {
      const Integer i = part - gcZoomCancel;
      const TRect& r = l.icons[i];
      TGrabberIcon icon = TGrabberIcon(i);
      bool active = hot;
      const TControlStateColors* look = &state;
      // While the view is mirrored the flip icon keeps its pressed, highlighted look, whether or
      // not the pointer is over it.
      if (part == gcFlipHorizon && FIsReverse) {
        look = &colors.hot;
        icon = giFlipHorizonPress;
        active = true;
      }
      FImage.DrawRectangle(grown(r, 2), 1, look->frame, BlendCopy, BlendCopy);
      FImage.FillRectangle(grown(r, 1), look->face, BlendCopy, BlendCopy);
      const TMemoryGraphic& g = iconImage(icon, active);
      FImage.BlendImage(r.x0, r.y0, g.Width(), g.Height(), g, 0, 0, BlendByte, BlendKeep);
      break;
    }
    default:
      break;
  }
}

void TGrabberControl::SetActivePart(TGrabberControlPart part) {
  if (part == FActivePart) return;
  DrawPart(FActivePart, false);
  FActivePart = part;
  DrawPart(part, true);
  update();
}

void TGrabberControl::UpdateHint(TGrabberControlPart hit) {
  // The highlighted part goes before the one under the pointer. A knob drag leaves the highlight
  // alone, so its hint stays even when the pointer runs off the knob.
  const TGrabberControlPart part = FActivePart != gcNone ? FActivePart : hit;
  if (part == gcNone) {
    FHintPart = gcNone;
    FHint.clear();
    setToolTip({});
    setStatusTip({});
    return;
  }
  if (part == FHintPart && !FHint.isEmpty()) return;
  FHintPart = part;
  QToolTip::hideText();
  FHint = GrabberHint(part, FIsReverse);
  // The text before the bar becomes the tool tip and the rest the status line, while FHint keeps
  // both.
  const qsizetype bar = FHint.indexOf(QLatin1Char('|'));
  setToolTip(FHint.left(bar));
  setStatusTip(FHint.mid(bar + 1));
}

void TGrabberControl::dragKnob(TPoint p, bool shift) {
  // Shift reverses the default: the drag snaps when exactly one of the two flags is set.
  const bool snap = shift != FForceDispParam;
  if (FDragPart == gcRoundScale) {
    SetScale(GrabberBarScale(FLayout, p.x, snap, FZoomStepUp, FZoomStepDown));
  } else {
    SetRotation(GrabberRingRotation(FLayout, p, FIsReverse, snap));
  }
}

// The ring buttons set fixed angles and do not add to the current one, so a second click on the
// same button changes nothing.
void TGrabberControl::clickPart(TGrabberControlPart part) {
  switch (part) {
    case gcButton000:
      SetRotation(0);
      break;
    case gcButton090:
      SetRotation(FIsReverse ? -90 : 90);
      break;
    case gcButton180:
      SetRotation(-180);
      break;
    case gcButton270:
      SetRotation(FIsReverse ? 90 : -90);
      break;
    case gcButtonZoomIn: {
      // The start lies above the current scale, so the search moves on to the next step even when
      // single precision stored the present one slightly low. Scale 1 starts at 36001. Zooming out
      // mirrors this with floor and -1.
      auto s = Integer(std::ceil(double(FScale) * 36000.0)) + 1;
      if (FZoomStepUp != nullptr) FZoomStepUp(s);
      SetScale(Single(s / 36000.0));
      break;
    }
    case gcButtonZoomOut: {
      auto s = Integer(std::floor(double(FScale) * 36000.0)) - 1;
      if (FZoomStepDown != nullptr) FZoomStepDown(s);
      SetScale(Single(s / 36000.0));
      break;
    }
    case gcZoomCancel:
    case gcActualPixel:
    case gcFlipHorizon:
      // The icons change no value here; they only notify, and the owner has to do what was asked.
      doChange();
      break;
    default:
      break;
  }
}

// Only removes a highlight and never sets one. During a press it does nothing, so callers clear
// FDragPart first.
void TGrabberControl::hitTestAt(TPoint p) {
  if (FDragPart == gcNone && GetAreaType(p.x, p.y) == gcNone) SetActivePart(gcNone);
}

void TGrabberControl::mousePressEvent(QMouseEvent* event) {
  const TPoint p{Integer(event->position().x()), Integer(event->position().y())};
  const TGrabberControlPart hit = GetAreaType(p.x, p.y);
  // Between the parts the press belongs to the canvas below.
  if (hit == gcNone || !CanGraphicHover(this)) {
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // Set before the part acts, so that a change handler can read the pressed part through
  // DragPart().
  FDragPart = hit;
  if (hit == gcRoundScale || hit == gcRoundRotation) {
    // The owner hears of the drag before its first change. The knob then jumps to the pointer at
    // once, without waiting for a move.
    if (FOnGrabberEnter) FOnGrabberEnter(this);
    dragKnob(p, (event->modifiers() & Qt::ShiftModifier) != 0);
  } else {
    clickPart(hit);
  }
}

void TGrabberControl::mouseMoveEvent(QMouseEvent* event) {
  const TPoint p{Integer(event->position().x()), Integer(event->position().y())};
  const TGrabberControlPart hit = GetAreaType(p.x, p.y);
  if (BeginGraphicHover(this)) {
    UpdateHint(hit);
    if (FDragPart == gcRoundScale || FDragPart == gcRoundRotation) {
      dragKnob(p, (event->modifiers() & Qt::ShiftModifier) != 0);
      return;
    }
    SetActivePart(hit);
  }
  // Moves beside the parts go on to the window below, except during a press that began on a part.
  if (hit == gcNone && FDragPart == gcNone) event->ignore();
}

void TGrabberControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // The exit callback runs while DragPart() still names the knob. It is called for knob drags
  // alone, to pair with the enter callback.
  if ((FDragPart == gcRoundScale || FDragPart == gcRoundRotation) && FOnGrabberExit) {
    FOnGrabberExit(this);
  }
  const bool pressed = FDragPart != gcNone;
  FDragPart = gcNone;
  const TPoint p{Integer(event->position().x()), Integer(event->position().y())};
  hitTestAt(p);
  // A release whose press did not start on a part belongs to the window below, like the press
  // itself.
  if (!pressed) event->ignore();
}

// Qt sends this event in place of the second press, so without it quick clicks on a zoom button
// would lose every other step.
void TGrabberControl::mouseDoubleClickEvent(QMouseEvent* event) {
  const TPoint p{Integer(event->position().x()), Integer(event->position().y())};
  const TGrabberControlPart hit = GetAreaType(p.x, p.y);
  if (hit == gcNone || !CanGraphicHover(this)) {
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // Buttons and icons act as for a click; a knob does nothing.
  if (hit != gcRoundScale && hit != gcRoundRotation) clickPart(hit);
  FDragPart = gcNone;
  hitTestAt(p);
}

void TGrabberControl::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // A drag keeps its highlight when the pointer leaves the control; the release clears it if
  // nothing is hit there.
  if (FDragPart == gcNone) SetActivePart(gcNone);
}

// Shown or hidden, the window below repaints with or without the grabber.
void TGrabberControl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (parentWidget() != nullptr) parentWidget()->update(geometry());
}

void TGrabberControl::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (parentWidget() != nullptr) parentWidget()->update(geometry());
}

}  // namespace vg::ui
