/*
 * Keeps a map and two amounts as an off-screen picture and turns mouse positions into new amounts.
 * The map and amount setters go through SetParams to LoadParams, which stores and calls DrawImage,
 * and then to DoChange. A drag goes through takePoint, which stores, draws and notifies on its
 * own. paintEvent merely copies FImage, so a changed value shows only after DrawImage.
 */
#include "ui/airMapControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/airMapProfile.h"
#include "ui/baseForms.h"
#include "ui/theme.h"
#include "ui/singleCompare.h"

namespace vg::ui {

namespace {
Single clamp01(Single v) { return std::min(std::max(v, 0.0f), 1.0f); }
}  // namespace

bool AirMapPadValues(Integer x, Integer y, Integer w, Integer h, Single& flat, Single& add) {
  // The check keeps both divisors at 1 or more. In a 98 x 96 pad, x = 47 gives 2 * 43 / 86 - 1 = 0
  // and x = 90 gives 1, while y = 4 gives add 1 and y = 88 gives 0.
  if (w < 13 || h < 13) return false;
  flat = clamp01(2.0f * Single(x - 4) / Single(w - 12) - 1.0f);
  add = clamp01(1.0f - Single(y - 4) / Single(h - 12));
  return true;
}

TPoint AirMapPadMarker(Single flat, Single add, Integer w, Integer h) {
  // The 7-pixel inset matches the profile's rectangle in DrawImage. For w = 98, flat 0 lands in
  // the middle at column 49 and flat 1 at column 91.
  const Integer l = 7, t = 7, r = w - 7, b = h - 7;
  return {Integer(Single(r - l) * (flat * 0.5f + 0.5f) + Single(l) + 0.5f),
          Integer(Single(b - t) * (1.0f - add) + Single(t) + 0.5f)};
}

TAirMapControl::TAirMapControl(QWidget* parent) : QWidget(parent), FImage(clWindow32) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAirMapControl::SetParams(TPaintAirMap map, Single flat, Single add) {
  if (map == FAirMap && same(flat, FFlat) && same(add, FAdd)) return;
  LoadParams(map, flat, add);
  DoChange();
}

void TAirMapControl::LoadParams(TPaintAirMap map, Single flat, Single add) {
  FAirMap = map;
  FFlat = flat;
  FAdd = add;
  DrawImage();
}

void TAirMapControl::SetAirMap(TPaintAirMap value) {
  if (value != FAirMap) SetParams(value, FFlat, FAdd);
}
void TAirMapControl::SetFlat(Single value) {
  if (!same(value, FFlat)) SetParams(FAirMap, value, FAdd);
}
void TAirMapControl::SetAdd(Single value) {
  if (!same(value, FAdd)) SetParams(FAirMap, FFlat, value);
}

void TAirMapControl::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  SetNoStdEvents(this, value);
}

void TAirMapControl::DoChange() {
  if (FOnChange) FOnChange(this);
}

void TAirMapControl::DrawImage() {
  // The values are already stored at this point; resizeEvent draws them once the image has a size.
  if (!FImage.GetPrepared()) return;
  const Integer w = FImage.Width(), h = FImage.Height();
  FImage.Clear();
  FImage.DrawRectangle(TRect{0, 0, w, h}, 1, clGrayText32, BlendCopy, BlendCopy);
  drawAirMapProfile(FImage, TRect{7, 7, w - 7, h - 7}, FAirMap, FFlat, FAdd, clGrayText32);
  if (!FReadOnly) {
    const TPoint m = AirMapPadMarker(FFlat, FAdd, w, h);
    const TColor32 half{clHighlight32.b, clHighlight32.g, clHighlight32.r, 128};
    FImage.FillRectangle(TRect{m.x, 2, m.x + 1, h - 2}, half, BlendByte, BlendKeep);
    FImage.FillRectangle(TRect{2, m.y, w - 2, m.y + 1}, half, BlendByte, BlendKeep);
    FImage.FillCircle(TPoint{m.x - 2, m.y - 2}, 5, clHighlight32, BlendByte, BlendKeep);
    FImage.FillCircle(TPoint{m.x - 1, m.y - 1}, 3, clHighlightText32, BlendByte, BlendKeep);
  }
  if (parentWidget() != nullptr) update();
}

void TAirMapControl::paintEvent(QPaintEvent*) {
  if (!isVisible() || !FImage.GetPrepared()) return;
  QPainter p(this);
  FImage.Draw(p, 0, 0, FImage.Width(), FImage.Height(), 0, 0);
}

void TAirMapControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const Integer w = std::max(width(), 1), h = std::max(height(), 1);
  if (w == FImage.Width() && h == FImage.Height()) return;
  FImage.SetSize(w, h);
  DrawImage();
}

void TAirMapControl::takePoint(QPointF pos) {
  Single flat = 0, add = 0;
  // A accepted point is stored directly instead of through SetParams, so it notifies even when the
  // amounts stay the same.
  if (!AirMapPadValues(Integer(pos.x()), Integer(pos.y()), width(), height(), flat, add)) return;
  FFlat = flat;
  FAdd = add;
  DrawImage();
  DoChange();
}

void TAirMapControl::mousePressEvent(QMouseEvent* event) {
  if (!CanGraphicHover(this)) {
    event->ignore();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // A drag has to start inside a 2-pixel border, but mouseMoveEvent does not repeat that test: a
  // pointer that leaves the pad keeps setting amounts, clamped to 0..1.
  const Integer x = Integer(event->position().x()), y = Integer(event->position().y());
  // Too small a pad has no room for the values and takes no drag.
  FDragging =
      width() >= 13 && height() >= 13 && x >= 2 && y >= 2 && x < width() - 2 && y < height() - 2;
  if (FDragging) takePoint(event->position());
}

void TAirMapControl::mouseMoveEvent(QMouseEvent* event) {
  if (FDragging && BeginGraphicHover(this)) takePoint(event->position());
}

void TAirMapControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FDragging = false;
}

}  // namespace vg::ui
