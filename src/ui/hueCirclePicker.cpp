/*
 * Draws and drives two colour pickers that show hue as an angle: a ring around a square or
 * triangle, and a disc beside a bar. UpdateImage computes the layout, redraws FBack when its key
 * has changed, and then draws the colour-dependent parts on FWork. A mouse press chooses the part
 * to drag, positions are turned into components, and the setters store these in FManager, call
 * DoChange and repaint. FManager may be null once DoChange returns, so the setters test it again
 * before they touch the picture.
 */
#include "ui/hueCirclePicker.h"

#include <QMouseEvent>

#include "ui/colorModel.h"
#include "ui/theme.h"

namespace vg::ui {
namespace {

constexpr TColor32 kGrey = MakeColor32(128, 128, 128, 255);

}  // namespace

// --- ring with area

TTriangleColorPicker::TTriangleColorPicker(QWidget* parent) : TCustomColorPicker(cpHSL, parent) {}

bool TTriangleColorPicker::UpdateImage() {
  if (!FManager) return false;
  const bool hsl = FType == cpHSL;
  const TTriangleLayout l = TriangleLayout(width(), height(), MarkerWidth(), hsl);
  FMargin = l.margin;
  FAW = l.aw;
  if (!PrepareSurfaces(l.aw, l.aw, false)) return false;
  const Integer aw = l.aw, e = FRing = l.ring;
  FAreaRect = l.area;
  // The ring shows every hue whatever the colour: drawn once per size and model.
  TBackgroundKey key;
  key << Integer(hsl) << e;
  if (BeginBackground(key)) {
    // The shadow and highlight circles are equal in size but 2 pixels apart, so shadow shows at
    // the upper left and highlight at the lower right. The frame circle between them comes last
    // and covers the overlap.
    FBack.DrawCircle({0, 0}, aw - 2, 2, clBtnShadow32, BlendByte, BlendKeep);
    FBack.DrawCircle({2, 2}, aw - 2, 2, clBtnHighlight32, BlendByte, BlendKeep);
    FBack.DrawCircle({1, 1}, aw - 2, 2, clWindowFrame32, BlendByte, BlendKeep);
    // The hue ring drawn next covers the outer part of this circle and leaves a thin grey line
    // inside. With aw = 200 and e = 20 the grey starts at 21, while the ring reaches from 2 to 22.
    FBack.DrawCircle({e + 1, e + 1}, aw - 2 - 2 * e, 2, kGrey, BlendByte, BlendKeep);
    // Pure hues lie at lightness 0.5 in HSL and at value 1 in HSV, which is why the model belongs
    // in the key.
    FBack.DrawHueCircle({2, 2}, aw - 4, e, 0, 1, hsl ? 0.5f : 1.0f, 1, BlendByte, BlendKeep, !hsl);
  }
  // From here on drawing goes to FWork, so FBack holds nothing that depends on the colour and can
  // be used again for the next hue.
  if (!UseBackground()) return false;
  const TComponents c = Components();
  const TRect& box = FAreaRect;
  if (!hsl) {
    FWork.DrawRectangle(GrowRect(box, 1), 1, kGrey, BlendCopy, BlendCopy);
    FWork.FillSaturationValueRectangle(box, c[0], 1, adLeftRight, adBottomTop, BlendCopy, BlendCopy,
                                       true);
  } else {
    const TRect border{box.x0, box.y0 - 1, box.x1 + 2, box.y1 + 1};  // grown by 1, 1 to the right
    // A grey triangle slightly larger than the area goes down first; the coloured one drawn over
    // it leaves a rim as the outline.
    FWork.FillIsoscelesTriangle(border, kGrey, adLeftRight, BlendByte, BlendKeep);
    // Both triangles start at the same left column, so the outline on that side needs a column of
    // its own.
    FWork.FillRectangle({border.x0 - 1, border.y0, border.x0, border.y1}, kGrey, BlendCopy,
                        BlendCopy);
    // The triangle is shaded between white, black and the current hue at full saturation and
    // lightness 0.5.
    TColor32 pure{0, 0, 0, 255};
    HSLToRGBBytes(pure.r, pure.g, pure.b, c[0], 1, 0.5f);
    FWork.FillIsoscelesTriangle(box, MakeColor32(255, 255, 255, 255), pure,
                                MakeColor32(0, 0, 0, 255), adLeftRight, BlendByte, BlendKeep);
  }
  return true;
}

TPoint TTriangleColorPicker::GetRingPos() const {
  return RingMarker(FAW, Components()[0], MarkerWidth(), MarkerHeight());
}

TPoint TTriangleColorPicker::GetAreaPos() const {
  const TComponents c = Components();
  return TriangleAreaMarker(FAreaRect, c[1], c[2], FType == cpHSL, MarkerWidth());
}

void TTriangleColorPicker::DrawMarkers() {
  if (!editable()) return;
  BlendMarker(GetRingPos());
  BlendMarker(GetAreaPos());
}

void TTriangleColorPicker::SetColors(const TColorPickerValue& value) {
  TCustomColorPicker::SetColors(value);
  if (!FManager) return;
  const TComponents c = Components();
  SetSatValue(c[1], c[2]);
  if (FManager) SetHue(Components()[0]);
}

bool TTriangleColorPicker::SetHue(Single h) {
  if (!FManager || !editable()) return false;
  const TComponents c = Components();
  if (c[0] == h) return false;
  FManager->SetValues(h, c[1], c[2], FType);
  DoChange();
  // The value has been stored by now, so the answer is true even when there is no longer a picture
  // to update.
  if (!FManager) return true;
  UpdateImage();  // the area's picture follows the hue
  Paint();
  return true;
}

bool TTriangleColorPicker::SetSatValue(Single s, Single v) {
  if (!FManager || !editable()) return false;
  const TComponents c = Components();
  if (c[1] == s && c[2] == v) return false;
  FManager->SetValues(c[0], s, v, FType);
  DoChange();
  if (FManager) Paint();  // the background does not depend on them
  return true;
}

void TTriangleColorPicker::RingPosToValue(Integer x, Integer y) {
  // The margin is taken off to turn client into picture coordinates: with a left margin of 10,
  // client x 35 is picture x 25.
  SetHue(RingHue(FAW, x - FMargin.x, y - FMargin.y));
}

void TTriangleColorPicker::AreaPosToValue(Integer x, Integer y) {
  Single s = 0, v = 0;
  // The vertical argument counts upwards from the area's bottom row, since value and lightness
  // grow upwards. For an area from y 40 to 140 and a top margin of 5, client y 144 gives 0 and
  // client y 45 gives 99.
  if (TriangleAreaValue(FAreaRect, x - FAreaRect.x0 - FMargin.x, FAreaRect.y1 - y + FMargin.y - 1,
                        FType == cpHSL, s, v)) {
    SetSatValue(s, v);
  }
}

void TTriangleColorPicker::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !FManager) return;
  const QPoint p = event->position().toPoint();
  // The part found at the press stays in force until the left button is released, so a drag begun
  // on the ring goes on setting the hue while the pointer crosses the area. A press on neither
  // part starts no drag.
  switch (TrianglePartAt(FAW, p.x() - FMargin.x, p.y() - FMargin.y)) {
    case 1:
      FDragPart = tcpArea;
      AreaPosToValue(p.x(), p.y());
      break;
    case 2:
      FDragPart = tcpCircle;
      RingPosToValue(p.x(), p.y());
      break;
    default:
      FDragPart = tcpNone;
      break;
  }
}

void TTriangleColorPicker::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!FManager) return;
  const QPoint p = event->position().toPoint();
  if (FDragPart == tcpCircle) {
    RingPosToValue(p.x(), p.y());
  } else if (FDragPart == tcpArea) {
    AreaPosToValue(p.x(), p.y());
  }
}

void TTriangleColorPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FDragPart = tcpNone;
  TCustomColorPicker::mouseReleaseEvent(event);
}

// --- disc and bar

TCircleColorPicker::TCircleColorPicker(QWidget* parent) : TCustomColorPicker(cpLHS, parent) {}

bool TCircleColorPicker::UpdateImage() {
  if (!FManager) return false;
  const Integer a = MarkerWidth() / 2;
  const TPlaneBarLayout l = PlaneBarLayout(width(), height(), a);
  FMargin = l.margin;
  FAH = l.ah;
  if (!PrepareSurfaces(l.aw, l.ah, false)) return false;
  FCircleRect = l.square;
  FBarRect = l.bar;
  const Integer d = RectWidth(FCircleRect);
  const bool edit = editable();
  const bool hsv = Model() == cmHSV;
  const TComponents c = Components();
  // The disc shows hue and the radial component at the bar's component, which a drag on the
  // disc keeps. It lies left of the bar's frames: drawing order between them does not matter.
  const bool byValue = kSpaceAxes[FType].y == 2;  // value or lightness by radius
  TBackgroundKey key;
  // The key holds the one component that the disc does not show. A drag on the disc therefore
  // reuses the background, while a move of the bar redraws it. When the space is not editable only
  // frames are drawn, so a constant 0 stands in and colour changes cause no redraw.
  key << Integer(FType) << d << Integer(edit) << (edit ? c[byValue ? 1 : 2] : 0.0f);
  if (BeginBackground(key)) {
    // With a = 5 and d = 100 the shadow spans 3 to 106, the highlight 4 to 107, the frame 4 to 106
    // and the disc 5 to 105, so the later circles leave a thin edge of the earlier ones.
    FBack.DrawCircle({a - 2, a - 2}, d + 3, 2, clBtnShadow32, BlendByte, BlendKeep);
    FBack.DrawCircle({a - 1, a - 1}, d + 3, 2, clBtnHighlight32, BlendByte, BlendKeep);
    FBack.DrawCircle({a - 1, a - 1}, d + 2, 2, clWindowFrame32, BlendByte, BlendKeep);
    if (edit && byValue) {
      FBack.FillHueValueCircle({a, a}, d, 0, c[1], 1, BlendByte, BlendKeep, hsv);
    } else if (edit) {
      FBack.FillHueSaturationCircle({a, a}, d, 0, c[2], 1, BlendByte, BlendKeep, hsv);
    }
  }
  if (!UseBackground()) return false;
  FWork.DrawRectangle(GrowRect(FBarRect, 2), 1, clBtnShadow32, clBtnHighlight32, BlendCopy,
                      BlendCopy);
  FWork.DrawRectangle(GrowRect(FBarRect, 1), 1, clWindowFrame32, BlendCopy, BlendCopy);
  // Other spaces get the empty frames, which still count as a valid picture.
  if (!edit) return true;
  const bool scc = FSliderColorChange;
  if (byValue) {  // saturation on the bar
    // Without FSliderColorChange the bar ignores the component shown by radius: here it runs at
    // value 1 or lightness 0.5, and in the other case at saturation 0, as a scale of greys.
    FWork.FillSaturationRectangle(FBarRect, c[0], scc ? c[2] : (hsv ? 1.0f : 0.5f), 1, adBottomTop,
                                  BlendCopy, BlendCopy, hsv);
  } else {  // value or lightness on the bar
    FWork.FillValueRectangle(FBarRect, c[0], scc ? c[1] : 0.0f, 1, adBottomTop, BlendCopy,
                             BlendCopy, hsv);
  }
  return true;
}

TPoint TCircleColorPicker::GetCirclePos() const {
  const TComponents c = Components();
  return CircleMarker(FAH, MarkerWidth(), MarkerHeight(), c[0], c[kSpaceAxes[FType].y]);
}

TPoint TCircleColorPicker::GetBarPos() const {
  // This is the distance from the bar's first to its last row, and larger values sit higher. With
  // FAH = 110 and a marker width of 11 it is 99; a component of 1 gives 0, and 0.25 gives 74.25.
  const Integer e = FAH - 2 * (MarkerWidth() / 2) - 1;
  const Single fe = Single(e);
  return {FAH + 3, AxisMarker(e, fe - fe * Components()[kSpaceAxes[FType].bar])};
}

void TCircleColorPicker::DrawMarkers() {
  if (!editable()) return;
  BlendMarker(GetCirclePos());
  BlendMarker(GetBarPos());
}

void TCircleColorPicker::SetColors(const TColorPickerValue& value) {
  TCustomColorPicker::SetColors(value);
  if (!FManager || !editable()) return;
  SetBarValue(Components()[kSpaceAxes[FType].bar]);
  if (!FManager) return;
  const TComponents c = Components();
  SetCircleValue(c[0], c[kSpaceAxes[FType].y]);
}

// Hue and radius are stored in one step, so a drag causes a single DoChange per move; the bar's
// component is passed on as it was.
bool TCircleColorPicker::SetCircleValue(Single h, Single r) {
  if (!FManager || !editable()) return false;
  TComponents c = Components();
  const Integer radial = kSpaceAxes[FType].y;
  if (c[0] == h && c[radial] == r) return false;
  c[0] = h;
  c[radial] = r;
  FManager->SetValues(c[0], c[1], c[2], FType);
  DoChange();
  if (!FManager) return true;
  // The disc comes from the cached background here, but the bar's colours can depend on the new
  // hue and must be drawn again.
  UpdateImage();
  Paint();
  return true;
}

bool TCircleColorPicker::SetBarValue(Single v) {
  if (!FManager || !editable()) return false;
  TComponents c = Components();
  const Integer bar = kSpaceAxes[FType].bar;
  if (c[bar] == v) return false;
  c[bar] = v;
  FManager->SetValues(c[0], c[1], c[2], FType);
  DoChange();
  if (!FManager) return true;
  // The bar's component is in the background key, so this redraws the disc at the new value.
  UpdateImage();
  Paint();
  return true;
}

void TCircleColorPicker::CirclePosToValue(Integer x, Integer y) {
  Single h = 0, r = 0;
  if (CircleValue(FAH, MarkerWidth(), x, y, h, r)) SetCircleValue(h, r);
}

// The horizontal position is ignored, so a bar drag follows the pointer's height even when it
// strays sideways.
void TCircleColorPicker::BarPosToValue(Integer, Integer y) {
  Single v = 0;
  if (CircleBarValue(FBarRect, y, v)) SetBarValue(v);
}

void TCircleColorPicker::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !FManager) return;
  const QPoint p = event->position().toPoint();
  // The methods called below take picture coordinates, so the margin comes off here; those of
  // TTriangleColorPicker subtract it themselves.
  const Integer x = p.x() - FMargin.x, y = p.y() - FMargin.y;
  // The drawn picture serves as the hit test: a press on a transparent pixel starts no drag. The
  // bounds are tested before the pixel is read.
  if (x < 0 || y < 0 || !FWork.GetContains(x, y) || FWork.GetPixel(x, y).a == 0) return;
  if (x > FAH) {
    BarPosToValue(x, y);
    FDragPart = ccpBar;
  } else {
    CirclePosToValue(x, y);
    FDragPart = ccpCircle;
  }
}

void TCircleColorPicker::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!FManager) return;
  const QPoint p = event->position().toPoint();
  const Integer x = p.x() - FMargin.x, y = p.y() - FMargin.y;
  // Moves skip the pixel test made at the press, so a drag can continue outside the disc; points
  // that CircleValue refuses change nothing.
  if (FDragPart == ccpCircle) {
    CirclePosToValue(x, y);
  } else if (FDragPart == ccpBar) {
    BarPosToValue(x, y);
  }
}

void TCircleColorPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FDragPart = ccpNone;
  TCustomColorPicker::mouseReleaseEvent(event);
}

}  // namespace vg::ui
