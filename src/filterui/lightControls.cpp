/*
 * Shows and edits one light in two widgets, a top view over a reduced picture and a side view of
 * its height and tilt. A mouse press picks a part of the handle by its distance from the handle's
 * centre, and later moves go to the drag code of that part. A drag stores the new values,
 * recomputes the handle points derived from them, calls the owner's callback and then repaints an
 * off-screen surface, which paintEvent merely copies out. Each view sizes its surface through
 * ensureSurface, so values can be set before the widget is shown.
 */
#include "filterui/lightControls.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/exUtils.h"
#include "core/scaleImage.h"
#include "document/flowImage.h"
#include "filters/filterCore.h"
#include "filters/lightingFilters.h"
#include "ui/theme.h"

namespace vg::filterui {

using namespace vg::ui;

namespace {

constexpr double kLightUiPi = 3.14159265358979323846;
// The outer cone discs sit 32 pixels from the centre and reach 2 more, so the handle needs 34
// pixels on each side of its centre pixel: 34 + 1 + 34 = 69.
constexpr Integer kHandleSide = 69;
constexpr Integer kHandleCentre = 34;
const TColor32 kHandleLight = TColor32::fromBgra(0xFFFFFFFFu);
const TColor32 kHandleDark = TColor32::fromBgra(0xFF000000u);
const TColor32 kCheckLight = TColor32::fromBgra(0xFFFFFFFFu);
const TColor32 kCheckDark = TColor32::fromBgra(0xFFCCCCCCu);

TPointSingle pointSingle(TPointF p) { return {p.x, p.y}; }

double lightDegrees(double r) { return r * 180 / kLightUiPi; }
double lightRadians(double d) { return d * kLightUiPi / 180; }

// An angle in degrees brought into -180 .. 180 by one turn.
double wrapDegrees(double t) {
  // One turn is enough for input from -540 up to, but not including, 540. The result includes -180
  // and excludes 180: a heading of 170 and a pointer at -170 differ by 340, which becomes -20, the
  // short way round.
  if (t < -180) t += 360;
  if (t >= 180) t -= 360;
  return t;
}

// For an odd diameter, d / 2 puts the middle pixel on the floored centre: with d = 5 the box
// starts 2 pixels before it. Floor, unlike a cast, also rounds down left of or above zero.
void drawDisc(TMemoryGraphic& g, TPointF c, Integer d, TColor32 col) {
  g.FillCircle(TPoint{Integer(std::floor(c.x)) - d / 2, Integer(std::floor(c.y)) - d / 2}, d, col,
               BlendByte, BlendByte);
}

void drawRing(TMemoryGraphic& g, TPointF c, Integer d, TColor32 col) {
  g.DrawCircle(TPoint{Integer(std::floor(c.x)) - d / 2, Integer(std::floor(c.y)) - d / 2}, d, 1,
               col, BlendByte, BlendByte);
}

// Centre discs of diameters 5 and 3, in contrasting colours.
void drawCentre(TMemoryGraphic& g, TPointF c) {
  drawDisc(g, c, 5, kHandleDark);
  drawDisc(g, c, 3, kHandleLight);
}

void drawFrames(TMemoryGraphic& g, Integer w, Integer h) {
  g.DrawRectangle({0, 0, w, h}, 1, clBtnShadow32, clBtnHighlight32, BlendCopy, BlendKeep);
  g.DrawRectangle({1, 1, w - 1, h - 1}, 1, clWindowFrame32, BlendCopy, BlendKeep);
}

// The sum is made in 64 bits and clamped before it is narrowed, so it can't wrap: 200 + 100 - 20 =
// 280 is stored as 255, and a strongly negative shift ends at 0.
Byte addLight(Byte ASource, Integer ALight, std::int64_t AShift) {
  return Byte(std::clamp<std::int64_t>(std::int64_t(ASource) + ALight + AShift, 0, 255));
}

}  // namespace

// clang-format off
const SLightKindDefaults lightKindDefaults[3] = {
  // colour      Z   intensity range heading tilt diffuse
  {0xFFFCF9E9u, 50,  300,      100,  0,      0,   0},
  {0xFFFCF9E9u, 50,  180,      200,  120,    30,  10},
  {0xFFFCF9E9u, 50,  180,      200,  120,    30,  10},
};
// clang-format on

// ---- TLightPreview ----

TLightPreview::TLightPreview(QWidget* parent) : QWidget(parent), FImage(clBtnFace32) {
  // Qt won't erase the background before painting, so paintEvent has to cover the whole widget;
  // the surface is made at least as large as the widget for that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  const SLightKindDefaults& d = lightKindDefaults[lkPoint];
  FZ = d.z;
  FHeading = Single(d.heading);
  FPitch = Single(d.tilt);
  FDiffuse = Single(d.diffuse);
  FSourceColor = TColor32::fromBgra(d.color);
  FIntensity = d.intensity;
  FRange = d.range;
  FAmbientColor = TColor32::fromBgra(kLightDefaultAmbient);
  FPosImage.SetSize(kHandleSide, kHandleSide);
  UpdatePos();
  UpdateAnglePos();
}

// Fits the masked rectangle into the preview square and keeps a scaled copy of it as the source
// for DrawWork. Nothing is painted here; the picture appears with the next DrawImages. On failure
// the sizes may already have changed, which is why DrawWork compares them with the copy.
bool TLightPreview::Attach(CFlt4Core* AMngr) {
  if (AMngr == nullptr || !AMngr->CheckParams()) return false;
  const sRect& m = AMngr->maskRect();
  FSrcSize = {m.x1 - m.x0, m.y1 - m.y0};
  const Integer w = FSrcSize.x, h = FSrcSize.y;
  if (w < 1 || h < 1) return false;
  const Integer S = kLightPreviewSide;
  // The longer side becomes 160 and the other follows in proportion: 400 x 300 gives 160 x 120.
  // The lower clamp matters for thin strips: for 1000 x 2 the height comes to 0.82, which
  // truncates to 0 and is raised to 1, so later divisions by the target size hold.
  if (w > h)
    FTargetSize = {S, std::clamp(truncToInt(double(h) * S / w + 0.5), 1, S)};
  else if (h > w)
    FTargetSize = {std::clamp(truncToInt(double(w) * S / h + 0.5), 1, S), S};
  else
    FTargetSize = {S, S};
  FTargetPos = {(width() - FTargetSize.x) / 2, (height() - FTargetSize.y) / 2};
  const TMTC* flow = AMngr->FlowImage()->getImage(0);
  if (flow == nullptr || !FSrcTC.Resize(FTargetSize.x, FTargetSize.y)) return false;
  CScaleImageTMTC scaler(flow, &FSrcTC);
  const sBox src{m.x0, m.y0, w, h}, dst{0, 0, FTargetSize.x, FTargetSize.y};
  if (!scaler.scale(&src, &dst)) return false;
  FWork.SetSize(FTargetSize.x, FTargetSize.y);
  // FPos is measured in target pixels, so it is stale as soon as FTargetSize changes.
  UpdatePos();
  return true;
}

void TLightPreview::SetParams(const SFltLight& AParam, TColor32 AAmbient, Integer ALightness,
                              bool AUpdate) {
  FKind = TLightKind(AParam.kind);
  // The record counts from the picture's left and top edges, with 0.5 in the middle, while this
  // view counts from the centre. A posx of 0.75 is therefore stored as 0.25.
  FRelativePos = {std::clamp(AParam.posx - 0.5f, -1.5f, 1.5f),
                  std::clamp(AParam.posy - 0.5f, -1.5f, 1.5f)};
  FZ = AParam.posz;
  // The sign flips because the record's angle runs with y pointing down, while the heading here
  // grows anticlockwise, so a heading of 90 points up on the screen. DrawWork flips it back.
  FHeading = Single(lightDegrees(-AParam.theta));
  FPitch = Single(lightDegrees(AParam.phi));
  // The width is stored without SetDiffuse's lower limit of 3, so a point light can keep its 0.
  FDiffuse = Single(AParam.wide);
  FSourceColor = TColor32::fromBgra(AParam.color.word());
  FIntensity = AParam.power;
  FRange = AParam.range;
  FAmbientColor = AAmbient;
  FLightness = ALightness;
  UpdatePos();
  UpdateAnglePos();
  // With AUpdate false the values and handle points are stored silently, which lets a caller make
  // several changes and paint once. DrawHandle has to precede DrawImages, which blends the
  // finished handle picture.
  if (AUpdate) {
    DoChange();
    DrawHandle();
    DrawImages();
  }
}

void TLightPreview::DoChange() {
  if (FOnChange) FOnChange(this);
}

void TLightPreview::SetKind(TLightKind AValue) {
  if (AValue == FKind) return;
  FKind = AValue;
  DoChange();
  DrawHandle();
  DrawImages();
}

void TLightPreview::SetX(Single AValue) {
  // The handle picture is drawn around its own centre, so a move only changes where DrawImages
  // blends it and needs no DrawHandle.
  FRelativePos.x = std::clamp(AValue, -1.5f, 1.5f);
  UpdatePos();
  DoChange();
  DrawImages();
}

void TLightPreview::SetY(Single AValue) {
  FRelativePos.y = std::clamp(AValue, -1.5f, 1.5f);
  UpdatePos();
  DoChange();
  DrawImages();
}

void TLightPreview::SetDiffuse(Single AValue) {
  const Single v = std::clamp(AValue, 3.0f, 180.0f);
  if (v == FDiffuse) return;
  FDiffuse = v;
  UpdateDiffusePos();
  DoChange();
  DrawHandle();
  DrawImages();
}

// Stores a value and tells whether it differed, so that setters can skip a costly repaint when
// nothing changed.
template <class T>
static bool storeChanged(T& AField, T AValue) {
  if (AField == AValue) return false;
  AField = AValue;
  return true;
}

// This setter and the five after it repaint without calling DoChange. Their values have no part on
// this view's handle, so a drag here can't alter them and the owner already knows them.
void TLightPreview::SetZ(Integer AValue) {
  if (storeChanged(FZ, AValue)) DrawImages();
}
void TLightPreview::SetSourceColor(TColor32 AValue) {
  if (storeChanged(FSourceColor, AValue)) DrawImages();
}
void TLightPreview::SetIntensity(Integer AValue) {
  if (storeChanged(FIntensity, AValue)) DrawImages();
}
void TLightPreview::SetRange(Integer AValue) {
  if (storeChanged(FRange, AValue)) DrawImages();
}
void TLightPreview::SetAmbientColor(TColor32 AValue) {
  if (storeChanged(FAmbientColor, AValue)) DrawImages();
}
void TLightPreview::SetLightness(Integer AValue) {
  if (storeChanged(FLightness, AValue)) DrawImages();
}

void TLightPreview::UpdatePos() {
  const Integer cx = width() / 2, cy = height() / 2;
  FPos.x = std::clamp(truncToInt(double(FRelativePos.x) * FTargetSize.x + width() / 2.0 + 0.5),
                      cx - FTargetSize.x, cx + FTargetSize.x);
  FPos.y = std::clamp(truncToInt(double(FRelativePos.y) * FTargetSize.y + height() / 2.0 + 0.5),
                      cy - FTargetSize.y, cy + FTargetSize.y);
}

void TLightPreview::UpdateAnglePos() {
  // cos(90 - tilt) is the sine of the tilt, so the heading disc lies at the centre for a tilt of 0
  // and on the 24-pixel ring for 90. Heading 120 with tilt 30 gives a radius of 12 and the offset
  // (-6, -10.4), up and to the left.
  const double r = std::cos(lightRadians(90 - double(FPitch))) * 24;
  const double a = lightRadians(-double(FHeading));
  FAnglePos = {Single(std::cos(a) * r), Single(std::sin(a) * r)};
  UpdateDiffusePos();
}

void TLightPreview::UpdateDiffusePos() {
  // The cone's edges lie half its width to either side of the heading, on the 32-pixel ring. They
  // depend on the heading too, so UpdateAnglePos ends by calling this method.
  const double b0 = lightRadians(-double(FHeading) - double(FDiffuse) / 2);
  const double b1 = lightRadians(-double(FHeading) + double(FDiffuse) / 2);
  FDiffusePos0 = {Single(32 * std::cos(b0)), Single(32 * std::sin(b0))};
  FDiffusePos1 = {Single(32 * std::cos(b1)), Single(32 * std::sin(b1))};
}

void TLightPreview::DrawHandle() {
  // Clearing to zero alpha leaves the space between the rings transparent, so the lit picture
  // shows through when the handle is blended over it.
  FPosImage.SetColor(TColor32::fromBgra(0));
  FPosImage.Clear();
  const TPointF c{Single(kHandleCentre), Single(kHandleCentre)};
  drawRing(FPosImage, c, 65, kHandleLight);
  if (FKind != lkPoint) {
    drawRing(FPosImage, c, 49, kHandleLight);
    for (const TPointF& d : {FDiffusePos0, FDiffusePos1}) {
      const TPointF e{c.x + d.x, c.y + d.y};
      FPosImage.DrawLine(pointSingle(c), pointSingle(e), kHandleLight, BlendByte, BlendByte);
      drawDisc(FPosImage, e, 5, kHandleLight);
    }
    drawDisc(FPosImage, {c.x + FAnglePos.x, c.y + FAnglePos.y}, 5, kHandleDark);
  }
  // The centre is drawn last so that it covers the start of the two cone lines.
  drawCentre(FPosImage, c);
}

void TLightPreview::DrawWork() {
  const Integer tw = FTargetSize.x, th = FTargetSize.y;
  // The loops below walk FSrcTC by the target size, so a copy of any other size, as after a failed
  // Attach, must not be read.
  if (!FWork.Prepared() || FSrcTC.Width() != tw || FSrcTC.Height() != th) return;
  FWork.FillCheckBoard({0, 0, tw, th}, {8, 8}, kCheckLight, kCheckDark, BlendCopy, BlendCopy);
  SFltLight l;
  clearFltLight(l);
  l.kind = FKind;
  l.power = FIntensity;
  l.color = sBGRA::fromWord(FSourceColor.bgra());
  l.range = FRange;
  // The light is placed from the handle's pixel, not from FRelativePos, so the lighting agrees
  // with the handle on screen. A handle at 140 over a picture starting at 20 and 160 wide gives
  // 120 / 160 = 0.75.
  l.posx = Single(FPos.x - FTargetPos.x) / Single(tw);
  l.posy = Single(FPos.y - FTargetPos.y) / Single(th);
  l.posz = FZ;
  l.theta = Single(lightRadians(-double(FHeading)));
  l.phi = Single(lightRadians(double(FPitch)));
  l.wide = truncToInt(double(FDiffuse) + 0.5);
  const std::unique_ptr<TLight4> model = createLight4(l, tw, th);
  if (model == nullptr) return;
  // The ambient colour and lightness give one shift per channel that is the same for the whole
  // picture, so it is worked out once, outside the pixel loops.
  const std::int64_t ab = ambientShift(FAmbientColor.b, FLightness);
  const std::int64_t ag = ambientShift(FAmbientColor.g, FLightness);
  const std::int64_t ar = ambientShift(FAmbientColor.r, FLightness);
  TMemoryGraphic lit(tw, th);
  for (Integer i = 0; i < th; ++i) {
    const sBGRA* s = FSrcTC.seekPixel(0, i);
    PColor32 d = lit.Seek(0, i);
    for (Integer j = 0; j < tw; ++j, ++s, ++d) {
      // The zeros matter because CalcPixel's result isn't checked here: a pixel it leaves alone
      // still gets the ambient shift.
      Integer R = 0, G = 0, B = 0;
      model->CalcPixel(R, G, B, j, i);
      *d = MakeColor32(addLight(s->b, B, ab), addLight(s->g, G, ag), addLight(s->r, R, ar), s->a);
    }
  }
  // The lit pixels keep the source's alpha, so blending them lets the checkerboard show through
  // where the picture is transparent.
  FWork.BlendImage(0, 0, tw, th, lit, 0, 0, BlendByte, BlendKeep);
}

void TLightPreview::ensureSurface() {
  const Integer w = std::max(width(), 4), h = std::max(height(), 4);
  if (FImage.Width() == w && FImage.Height() == h) return;
  FImage.SetSize(w, h);
  // Attach may have run while the widget had another size, so the picture is centred again and
  // FPos is rebuilt from FRelativePos. The light thus keeps its place in the picture when the
  // widget is resized.
  FTargetPos = {(width() - FTargetSize.x) / 2, (height() - FTargetSize.y) / 2};
  UpdatePos();
  DrawHandle();
}

// Rebuilds the whole surface from back to front: background, lit picture, handle, frame. The frame
// comes last so that a handle near the border is cut off by it. The light is computed again for
// each call, so callers avoid needless ones.
void TLightPreview::DrawImages() {
  ensureSurface();
  if (!FImage.Prepared()) return;
  FImage.SetColor(clBtnFace32);
  FImage.Clear();
  if (FWork.Prepared()) {
    DrawWork();
    FImage.BlendImage(FTargetPos.x, FTargetPos.y, FWork.Width(), FWork.Height(), FWork, 0, 0,
                      BlendByte, BlendKeep);
  }
  // Offsetting by the handle's centre of 34 puts its middle pixel exactly on FPos.
  FImage.BlendImage(FPos.x - kHandleCentre, FPos.y - kHandleCentre, kHandleSide, kHandleSide,
                    FPosImage, 0, 0, BlendByte, BlendKeep);
  drawFrames(FImage, FImage.Width(), FImage.Height());
  update();
}

void TLightPreview::paintEvent(QPaintEvent*) {
  if (!FImage.Prepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

void TLightPreview::resizeEvent(QResizeEvent*) { DrawImages(); }

TLightPreviewPart TLightPreview::HitTest(Integer x, Integer y) const {
  // A point light has no direction, so the whole view moves it. For the other kinds, up to 4
  // pixels from the centre moves the light, up to 28 turns and tilts it, up to 36 sets the cone,
  // and anything farther out moves it again, which makes the light jump to the click.
  if (FKind == lkPoint) return lppPos;
  const double d = std::hypot(double(x - FPos.x), double(y - FPos.y));
  if (d <= 4) return lppPos;
  if (d <= 28) return lppAngle;
  if (d <= 36) return lppDiffuse;
  return lppPos;
}

void TLightPreview::DragPos(Integer x, Integer y) {
  if (x == FPos.x && y == FPos.y) return;
  const Integer cx = width() / 2, cy = height() / 2;
  FPos = {std::clamp(x, cx - FTargetSize.x, cx + FTargetSize.x),
          std::clamp(y, cy - FTargetSize.y, cy + FTargetSize.y)};
  // FPos is set straight from the pointer and the relative place is derived from it, the reverse
  // of UpdatePos. In a widget 200 wide with a target of 160, x = 180 gives 80 / 160 = 0.5.
  FRelativePos = {std::clamp(Single((x - width() / 2.0) / FTargetSize.x), -1.5f, 1.5f),
                  std::clamp(Single((y - height() / 2.0) / FTargetSize.y), -1.5f, 1.5f)};
  DoChange();
  DrawHandle();
  DrawImages();
}

void TLightPreview::DragAngle(Integer x, Integer y) {
  const double dy = FPos.y - y - 1, dx = x - FPos.x + 1;
  const double heading = lightDegrees(std::atan2(dy, dx));
  // Inverse of the radius in UpdateAnglePos: 12 pixels from the centre gives 90 - acos(0.5) = 30
  // degrees. The cap at 24 keeps acos within its domain and holds the tilt at 90 outside the ring.
  const double tilt =
      90 - lightDegrees(std::acos(std::min(std::sqrt(dx * dx + dy * dy), 24.0) / 24));
  SetAngle(Single(heading), Single(tilt));
}

void TLightPreview::SetAngle(Single AHeading, Single APitch) {
  const Single p = std::clamp(APitch, 0.0f, 90.0f);
  if (AHeading == FHeading && p == FPitch) return;
  FHeading = AHeading;
  FPitch = p;
  UpdateAnglePos();
  DoChange();
  DrawHandle();
  DrawImages();
}

void TLightPreview::DragDiffuse(Integer x, Integer y) {
  // The pointer marks one edge of the cone, so its angle from the heading is half the width. Which
  // side it lies on doesn't matter: with heading 120, a pointer at 90 or at 150 gives 60.
  const double t =
      wrapDegrees(double(FHeading) - lightDegrees(std::atan2(FPos.y - y - 1.0, x - FPos.x + 1.0)));
  SetDiffuse(Single(std::abs(t) * 2));
}

void TLightPreview::moveTo(Integer x, Integer y) {
  // The part was chosen at the press, so a drag keeps its meaning even when the pointer crosses
  // into another ring.
  switch (FDragPart) {
    case lppPos:
      DragPos(x, y);
      break;
    case lppAngle:
      DragAngle(x, y);
      break;
    case lppDiffuse:
      DragDiffuse(x, y);
      break;
    default:
      break;
  }
}

void TLightPreview::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // HitTest measures from FPos, which must match the current widget size first.
  ensureSurface();
  const QPoint p = event->position().toPoint();
  FDragPart = HitTest(p.x(), p.y());
  moveTo(p.x(), p.y());
}

void TLightPreview::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) == 0) return;
  const QPoint p = event->position().toPoint();
  moveTo(p.x(), p.y());
}

void TLightPreview::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FDragPart = lppNull;
}

// ---- TLightControl ----

TLightControl::TLightControl(QWidget* parent) : QWidget(parent), FImage(clBtnFace32) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLightControl::DoChange() {
  if (FOnChange) FOnChange(this);
}

bool TLightControl::ensureSurface() {
  const Integer w = std::max(width(), 4), h = std::max(height(), 4);
  if (FImage.Width() == w && FImage.Height() == h) return false;
  FImage.SetSize(w, h);
  // The light picture leaves a border of 2 pixels on each side. The 38 pixels kept free above and
  // below the inner area leave room for the handle at both ends; in a widget 76 or less in height
  // the inner height is zero or negative, and its users check for that.
  FWork.SetSize(std::max(width() - 4, 1), std::max(height() - 4, 1));
  FInnerTop = 38;
  FInnerHeight = height() - 76;
  UpdateDistancePos();
  DrawPreview();
  return true;
}

void TLightControl::resizeEvent(QResizeEvent*) { Redraw(); }

// Distance 1 is the top of the inner area and 0 the ground. At a height of 250 the inner height is
// 174, so 0.5 gives y = 87 + 38 = 125. The pitch and cone points are offsets from this one, so
// each update calls the next.
void TLightControl::UpdateDistancePos() {
  FDistancePos = {Single(width() / 2),
                  Single(truncToInt(double(FInnerHeight) * (1 - double(FDistance)) + FInnerTop))};
  UpdatePitchPos();
}

void TLightControl::UpdatePitchPos() {
  // Here sine goes to x and cosine to y, so a pitch of 0 points straight down and 90 points right.
  const double p = lightRadians(FPitch);
  FPitchPos = {Single(FDistancePos.x + 24.5 * std::sin(p)),
               Single(FDistancePos.y + 24.5 * std::cos(p))};
  UpdateDiffusePos();
}

void TLightControl::UpdateDiffusePos() {
  const double q0 = lightRadians(double(FPitch) - double(FDiffuse) / 2);
  const double q1 = lightRadians(double(FPitch) + double(FDiffuse) / 2);
  FDiffusePos0 = {Single(FDistancePos.x + 32.5 * std::sin(q0)),
                  Single(FDistancePos.y + 32.5 * std::cos(q0))};
  FDiffusePos1 = {Single(FDistancePos.x + 32.5 * std::sin(q1)),
                  Single(FDistancePos.y + 32.5 * std::cos(q1))};
}

void TLightControl::SetParams(Single ADistance, Single AIntensity, Single ARange, Single APitch,
                              Single ADiffuse) {
  ensureSurface();
  // A point light drops both angles whatever the caller passes, so a change to an angled kind must
  // reach SetKind before the new angles arrive here.
  if (FKind == lkPoint) APitch = ADiffuse = 0;
  // Each result is taken on its own line because joining the calls with || would stop at the first
  // change and leave the later fields unset.
  const bool d = storeChanged(FDistance, ADistance);
  const bool i = storeChanged(FIntensity, AIntensity);
  const bool r = storeChanged(FRange, ARange);
  const bool p = storeChanged(FPitch, APitch);
  const bool f = storeChanged(FDiffuse, ADiffuse);
  // Handing back the values the control already holds ends here without a report, which damps
  // echoes between linked controls.
  if (!(d || i || r || p || f)) return;
  // One branch is enough, since each update also runs those that depend on it.
  if (d)
    UpdateDistancePos();
  else if (p)
    UpdatePitchPos();
  else if (f)
    UpdateDiffusePos();
  DoChange();
  DrawPreview();
  Redraw();
}

void TLightControl::SetDistance(Single AValue) {
  SetParams(AValue, FIntensity, FRange, FPitch, FDiffuse);
}
void TLightControl::SetIntensity(Single AValue) {
  SetParams(FDistance, AValue, FRange, FPitch, FDiffuse);
}
void TLightControl::SetRange(Single AValue) {
  SetParams(FDistance, FIntensity, AValue, FPitch, FDiffuse);
}
void TLightControl::SetPitch(Single AValue) {
  SetParams(FDistance, FIntensity, FRange, AValue, FDiffuse);
}
void TLightControl::SetDiffuse(Single AValue) {
  SetParams(FDistance, FIntensity, FRange, FPitch, AValue);
}

void TLightControl::SetKind(TLightKind AValue) {
  if (AValue == FKind) return;
  FKind = AValue;
  Redraw();
}

void TLightControl::DrawPreview() {
  if (!FWork.Prepared()) return;
  FWork.SetColor(TColor32::fromBgra(0xFF000000u));
  FWork.Clear();
  // The model is built for a square a third of the inner height, 58 at a height of 250, though the
  // loops cover all of FWork. Positions are therefore in units of M and can exceed 1: y = 125
  // gives (125 - 2) / 58, about 2.12, where the 2 is FWork's offset in the widget.
  const Integer M = FInnerHeight / 3;
  if (M < 1) return;
  SFltLight l;
  clearFltLight(l);
  l.kind = FKind;
  l.power = truncToInt(double(FIntensity) * 100 + 0.5);
  l.color = sBGRA::fromWord(0xFFFFFFFFu);
  l.range = truncToInt(double(FRange) * 100 + 0.5);
  l.posx = Single((double(FDistancePos.x) - 2) / M);
  l.posy = Single((double(FDistancePos.y) - 2) / M);
  l.posz = 0;
  // A phi of 90 degrees lays the beam in the plane of the picture, and theta turns it there: pitch
  // 0 becomes 90 degrees, which is down because y grows downwards.
  l.theta = Single(lightRadians(90 - double(FPitch)));
  l.phi = Single(kLightUiPi / 2);
  l.wide = truncToInt(double(FDiffuse) + 0.5);
  const std::unique_ptr<TLight4> model = createLight4(l, M, M);
  if (model == nullptr) return;
  for (Integer i = 0; i < FWork.Height(); ++i) {
    PColor32 d = FWork.Seek(0, i);
    for (Integer j = 0; j < FWork.Width(); ++j, ++d) {
      Integer R = 0, G = 0, B = 0;
      // Pixels the model rejects stay black. The others get half the light, so a channel reaches
      // 255 at a value of 510.
      if (!model->CalcPixel(R, G, B, j, i)) continue;
      d->r = addLight(d->r, R / 2, 0);
      d->g = addLight(d->g, G / 2, 0);
      d->b = addLight(d->b, B / 2, 0);
    }
  }
}

void TLightControl::Redraw() {
  ensureSurface();
  if (!FImage.Prepared()) return;
  const Integer w = FImage.Width(), h = FImage.Height();
  FImage.SetColor(clBtnFace32);
  FImage.Clear();
  if (FWork.Prepared())
    FImage.BlendImage(2, 2, FWork.Width(), FWork.Height(), FWork, 0, 0, BlendByte, BlendKeep);
  // The horizontal line marks distance 0 and the vertical one is the path the handle's centre
  // follows.
  const Integer ground = FInnerTop + FInnerHeight;
  FImage.FillRectangle({10, ground, w - 10, ground + 1}, kHandleLight, BlendCopy, BlendKeep);
  FImage.FillRectangle({w / 2, FInnerTop, w / 2 + 1, ground}, kHandleLight, BlendCopy, BlendKeep);
  drawFrames(FImage, w, h);
  drawRing(FImage, FDistancePos, 65, kHandleLight);
  if (FKind != lkPoint) {
    drawRing(FImage, FDistancePos, 49, kHandleLight);
    for (const TPointF& e : {FDiffusePos0, FDiffusePos1}) {
      FImage.DrawLine(pointSingle(FDistancePos), pointSingle(e), kHandleLight, BlendByte,
                      BlendByte);
      drawDisc(FImage, e, 5, kHandleLight);
    }
    drawDisc(FImage, FPitchPos, 5, kHandleDark);
  }
  drawCentre(FImage, FDistancePos);
  update();
}

void TLightControl::paintEvent(QPaintEvent*) {
  if (!FImage.Prepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

TLightControlPart TLightControl::HitTest(Integer x, Integer y) const {
  if (FKind == lkPoint) return lcpDistance;
  const double d = std::hypot(double(x) - FDistancePos.x, double(y) - FDistancePos.y);
  if (d <= 4) return lcpDistance;
  // Both rings accept 4 pixels either way, and at exactly 28 the pitch wins because it is tested
  // first. Unlike the top view, the space from 4 to 20 pixels belongs to the distance.
  if (std::abs(d - 24) <= 4) return lcpPitch;
  if (std::abs(d - 32) <= 4) return lcpDiffuse;
  return lcpDistance;
}

void TLightControl::dragTo(Integer x, Integer y) {
  const double a =
      lightDegrees(std::atan2(-(double(y) - FDistancePos.y), double(x) - FDistancePos.x));
  switch (FDragPart) {
    case lcpDistance:
      // Inverse of UpdateDistancePos: y = 125 gives (174 + 38 - 125) / 174 = 0.5. The test avoids
      // dividing by an inner height of zero.
      if (FInnerHeight > 0)
        SetDistance(
            Single(std::clamp(double(FInnerHeight + FInnerTop - y) / FInnerHeight, 0.0, 1.0)));
      break;
    case lcpPitch: {
      double t = a + 90;
      if (t < -180) t += 360;
      SetPitch(Single(std::clamp(t, 0.0, 90.0)));
      break;
    }
    case lcpDiffuse: {
      // The pointer's own pitch is a + 90, and adding 270 equals subtracting 90 after whole turns
      // are removed. Pitch 30 with a = -40 gives 340, then -20, so the cone becomes 40 degrees
      // wide.
      double t = double(FPitch) - a + 270;
      while (t >= 180) t -= 360;
      while (t < -180) t += 360;
      SetDiffuse(Single(std::clamp(std::abs(t) * 2, 3.0, 180.0)));
      break;
    }
    default:
      break;
  }
  FLastPos = {x, y};
}

void TLightControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  if (ensureSurface()) Redraw();
  FDragPart = HitTest(p.x(), p.y());
  FLastPos = {p.x(), p.y()};
  dragTo(p.x(), p.y());
}

void TLightControl::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) == 0 || FDragPart == lcpNull) return;
  const QPoint p = event->position().toPoint();
  dragTo(p.x(), p.y());
}

void TLightControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FDragPart = lcpNull;
}

}  // namespace vg::filterui
