#include "ui/loupeControl.h"

#include <QPainter>

#include "core/pixelPut.h"
#include "platform/qt/qtDisplaySurface.h"
#include "ui/theme.h"

namespace vg::ui {

void DrawLoupeGrid(TMTC& image) {
  const Integer w = image.m_dwWidth, h = image.m_dwHeight;
  const Integer cx = w / 2, cy = h / 2;
  constexpr Cardinal black = 0xFF000000;
  image.drawLine(cx, 2, 128, cx, cy, 0, black, putPixelStd);
  image.drawLine(2, cy, 128, cx, cy, 0, black, putPixelStd);
  image.drawLine(cx, cy, 0, cx, h - 4, 128, black, putPixelStd);
  image.drawLine(cx, cy, 0, w - 4, cy, 128, black, putPixelStd);
}

void DrawLoupeView(TMTC& image, const TMTC& source, Integer x, Integer y, Single rot,
                   Single magnification, TLoupeBackground background, bool grid) {
  const sBox box = LoupeContentBox(image.m_dwWidth, image.m_dwHeight);
  const TPointF centre{Single(x), Single(y)};
  source.BltRotationPart(&image, &centre, &box, rot, magnification);
  sRect r{box.x, box.y, box.x + box.w, box.y + box.h};
  if (background == lbTransparent) {
    const TPoint phase{0, 0};
    const sSize cell{8, 8};
    image.mixInvCheckBoard(&r, &phase, &cell, 0xC8C8C8, 0xE0E0E0);
  } else if (background == lbNone) {
    image.mixInvFill(&r, 0xFFFFFF);
  }
  if (grid) DrawLoupeGrid(image);
}

TLoupeControl::TLoupeControl(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLoupeControl::SetMagnification(Single value) {
  // Not-a-number values count as a change.
  if (value == FMagnification) return;
  FMagnification = value;
  ClearImage();
}

void TLoupeControl::SetGrid(bool value) {
  if (value == FGrid) return;
  FGrid = value;
  ClearImage();
}

void TLoupeControl::SetBGStatus(bool visCanvasColor, bool visCheckerboard) {
  FBackground = visCanvasColor ? lbCanvas : visCheckerboard ? lbTransparent : lbNone;
}

void TLoupeControl::ClearImage() {
  if (!FImage.isEnable()) return;
  FImage.fillAll(0xCCCCCC);
  FImage.drawEdge(clBtnShadow32.bgra(), clBtnHighlight32.bgra(), 255);
  FImage.drawBox(1, 1, FImage.m_dwWidth - 2, FImage.m_dwHeight - 2, clWindowFrame32.bgra(), 255);
  if (FGrid) DrawLoupeGrid(FImage);
  if (parentWidget() != nullptr) update();
}

void TLoupeControl::DrawImages(const TMTC& image, Integer x, Integer y, Single rot) {
  if (!FImage.isEnable()) return;
  DrawLoupeView(FImage, image, x, y, rot, FMagnification, FBackground, FGrid);
  if (parentWidget() != nullptr) update();
}

void TLoupeControl::paintEvent(QPaintEvent*) {
  if (!isVisible() || parentWidget() == nullptr || !FImage.isEnable()) return;
  QPainter p(this);
  platform::qt::QPainterTarget target(p, size());
  target.blit(FImage.pixelRows(), 0, 0);
}

void TLoupeControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FImage.Resize(width() < 5 ? 4 : width(), height() < 5 ? 4 : height());
  ClearImage();
}

}  // namespace vg::ui
