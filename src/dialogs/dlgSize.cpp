/*
 * Lets the user set a new image size and pick one of nine anchor cells. The two sides are
 * independent; each is stored as an absolute number with its unit and shown both in pixels and in
 * a unit or percent. ParamChange handles number, unit and relative-mode changes: it sets the
 * ranges, stores an edited side and refreshes the fields that depend on it. Relative mode only
 * subtracts the initial size from what is shown. InitValues must come first, because the
 * conversions need the initial size and FDPI.
 */
#include "dialogs/dlgSize.h"

#include <QMouseEvent>
#include <QPainter>

#include "dialogs/formControls.h"
#include "dialogs/unitList.h"

namespace vg::dialogs {

// ---------------------------------------------------------------------------------------
// Anchor cells

TSizePositionControl::TSizePositionControl(QWidget* parent) : QWidget(parent) {}

// Values beyond the last cell are ignored, and an unchanged one causes no repaint.
void TSizePositionControl::SetPosition(TImageSizePosition value) {
  if (value == FPosition || value > ispRightBottom) return;
  FPosition = value;
  update();
}

// Splits the area inside the 2 pixel frame into three columns and three rows, listed row by row.
// Right and bottom edges are exclusive, so neighbours share a boundary: a width of 84 gives the
// edges 2, 28, 55 and 82. Painting and hit testing both use these cells, and the index is cast to
// TImageSizePosition, so the order must match that type.
std::array<TRect, 9> TSizePositionControl::PositionRects() const {
  std::array<TRect, 9> rects{};
  const Integer w = width(), h = height();
  const Integer xs[4] = {2, (w - 4) * 2 / 6 + 2, (w - 4) * 2 / 3 + 2, w - 2};
  const Integer ys[4] = {2, (h - 4) * 2 / 6 + 2, (h - 4) * 2 / 3 + 2, h - 2};
  for (Integer i = 0; i < 9; ++i) {
    const Integer c = i % 3, r = i / 3;
    rects[size_t(i)] = TRect{xs[c], ys[r], xs[c + 1], ys[r + 1]};
  }
  return rects;
}

void TSizePositionControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const Integer w = width(), h = height();
  // The sunken two-line frame, unfilled.
  auto frame = [&](Integer x0, Integer y0, Integer x1, Integer y1, QColor tl, QColor br) {
    // x1 and y1 are exclusive, hence the minus one. The second colour is drawn last and so takes
    // the top right and bottom left corners.
    p.setPen(tl);
    p.drawLine(x0, y0, x1 - 1, y0);
    p.drawLine(x0, y0, x0, y1 - 1);
    p.setPen(br);
    p.drawLine(x0, y1 - 1, x1 - 1, y1 - 1);
    p.drawLine(x1 - 1, y0, x1 - 1, y1 - 1);
  };
  frame(0, 0, w, h, pal.color(QPalette::Mid), pal.color(QPalette::Light));
  frame(1, 1, w - 1, h - 1, pal.color(QPalette::Dark), pal.color(QPalette::Midlight));
  const std::array<TRect, 9> rects = PositionRects();
  for (Integer i = 0; i < 9; ++i) {
    const TRect& r = rects[size_t(i)];
    const QRect q(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    if (i == Integer(FPosition)) {
      p.fillRect(q, pal.color(QPalette::HighlightedText));
      p.setPen(pal.color(QPalette::Highlight));
      // With a one pixel pen drawRect covers one pixel more than the rectangle's width and height,
      // so the outline is shrunk to stay inside the cell.
      p.drawRect(q.adjusted(0, 0, -1, -1));
    } else {
      p.fillRect(q, pal.color(QPalette::Button));
      frame(r.x0, r.y0, r.x1, r.y1, pal.color(QPalette::Light), pal.color(QPalette::Mid));
    }
  }
}

void TSizePositionControl::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint pt = event->position().toPoint();
  // A press on the frame, outside every cell, is ignored.
  const std::array<TRect, 9> rects = PositionRects();
  for (Integer i = 0; i < 9; ++i) {
    const TRect& r = rects[size_t(i)];
    // With the far edges excluded, a point on a boundary hits one cell only: x = 28 in a control
    // 84 pixels wide belongs to the second column.
    if (pt.x() >= r.x0 && pt.x() < r.x1 && pt.y() >= r.y0 && pt.y() < r.y1) {
      if (TImageSizePosition(i) != FPosition) {
        FPosition = TImageSizePosition(i);
        update();
      }
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The form

namespace {

constexpr auto kPercentFirst = TUnitListKind::PercentFirst;

}  // namespace

TFormImageSize::TFormImageSize(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf8("画像サイズ"));
  // Enter in a number field closes the dialog with the field committed.
  placeLabel("現在のサイズ", this, 12, 8, 90);
  LblSize = placeLabel("", this, 104, 8, 160);

  for (ui::TNumMngr* m : {&NumWidth, &NumHeight}) {
    m->SetValues(nullptr, 100, 6.25f, 1600);
    m->SetValueDefault(100);
  }
  for (ui::TNumMngr* m : {&NumPixelW, &NumPixelH}) {
    m->SetValues(nullptr, 8, 8, 10000);
    m->SetValueDefault(8);
  }

  GrpImage = new QGroupBox(QString::fromUtf8("画像サイズ"), this);
  GrpImage->setGeometry(8, 32, 250, 84);
  auto* lw = placeLabel("幅(&I)", GrpImage, 12, 24);
  EdtWidth = placeNumEdit(NumWidth, "%1.5g", GrpImage, 76, 22);
  CmbWidth = makeUnitList(GrpImage, kPercentFirst);
  CmbWidth->setGeometry(154, 22, 80, 22);
  auto* lh = placeLabel("高さ(&E)", GrpImage, 12, 52);
  EdtHeight = placeNumEdit(NumHeight, "%1.5g", GrpImage, 76, 50);
  CmbHeight = makeUnitList(GrpImage, kPercentFirst);
  CmbHeight->setGeometry(154, 50, 80, 22);
  lw->setBuddy(EdtWidth);
  lh->setBuddy(EdtHeight);

  GrpPixel = new QGroupBox(QString::fromUtf8("ピクセル"), this);
  GrpPixel->setGeometry(8, 124, 250, 84);
  auto* pw = placeLabel("幅(&W)", GrpPixel, 12, 24);
  EdtPixelW = placeNumEdit(NumPixelW, "%1.0f", GrpPixel, 76, 22);
  placeLabel("pixel", GrpPixel, 154, 24);
  auto* ph = placeLabel("高さ(&H)", GrpPixel, 12, 52);
  EdtPixelH = placeNumEdit(NumPixelH, "%1.0f", GrpPixel, 76, 50);
  placeLabel("pixel", GrpPixel, 154, 52);
  pw->setBuddy(EdtPixelW);
  ph->setBuddy(EdtPixelH);

  ChkRelation = new QCheckBox(QString::fromUtf8("相対(&R)"), this);
  ChkRelation->setGeometry(16, 216, 120, 20);
  FPosition = new TSizePositionControl(this);
  FPosition->setGeometry(268, 124, 84, 84);

  // Connected after the controls are built, because ParamChange reads both unit lists and the
  // checkbox and writes the group title.
  for (ui::TNumMngr* m : {&NumWidth, &NumHeight, &NumPixelW, &NumPixelH})
    m->SetOnChange([this](ui::TNumMngr* s) { ParamChange(s); });
  connect(CmbWidth, &QComboBox::currentIndexChanged, this, [this] { ParamChange(CmbWidth); });
  connect(CmbHeight, &QComboBox::currentIndexChanged, this, [this] { ParamChange(CmbHeight); });
  connect(ChkRelation, &QCheckBox::toggled, this, [this] { ParamChange(ChkRelation); });
  resize(372, 246);
}

// The initial sizes and FDPI are set before the pixel fields, whose change handlers convert and
// divide with them. Both sizes must be above zero.
void TFormImageSize::InitValues(Integer AWidth, Integer AHeight, Integer ADPI) {
  FInitW = AWidth;
  FWidth = Single(AWidth);
  FInitH = AHeight;
  FHeight = Single(AHeight);
  FDPI = ADPI;
  NumPixelW.SetValue(Single(AWidth));
  NumPixelH.SetValue(Single(AHeight));
  LblSize->setText(
      QStringLiteral("%1 %2 %3 pixel").arg(AWidth).arg(QString::fromUtf8("×")).arg(AHeight));
}

// Converts at FDPI and rounds to the nearest pixel: 10 cm at 254 dots per inch give 1000.
Integer TFormImageSize::GetNewWidth() const {
  return Integer(ConvertUnit(FWidth, Single(FDPI), FWidthUnit, utpixel) + 0.5f);
}

Integer TFormImageSize::GetNewHeight() const {
  return Integer(ConvertUnit(FHeight, Single(FDPI), FHeightUnit, utpixel) + 0.5f);
}

// A stored side as its unit field shows it: percent of the current size, or the unit.
Single TFormImageSize::shownSide(Single AValue, TUnitType AUnit, Integer AInit,
                                 TUnitType AShown) const {
  // Percent refers to the initial side: 1200 pixels on an initial 800 show as 150.
  if (AShown == utpercent)
    return ConvertUnit(AValue, Single(FDPI), AUnit, utpixel) * 100.0f / Single(AInit);
  return ConvertUnit(AValue, Single(FDPI), AUnit, AShown);
}

void TFormImageSize::ParamChange(const void* ASender) {
  // The SetValue calls below can fire the other fields' handlers. The flag turns those nested
  // calls away, so only the control that changed first updates a stored side.
  if (FParamChanging) return;
  FParamChanging = true;
  const TUnitType uW = unitOfRow(CmbWidth, kPercentFirst);
  const TUnitType uH = unitOfRow(CmbHeight, kPercentFirst);
  const bool rel = ChkRelation->isChecked();
  const Single dpi = Single(FDPI);
  const Single pW = rel ? Single(FInitW) : 0.0f;
  const Single pH = rel ? Single(FInitH) : 0.0f;

  // The unit fields' ranges and their offsets in relative mode.
  auto unitRange = [&](TUnitType u, Integer init, Single& lo, Single& hi, Single& q) {
    // q is what the unit field leaves out in relative mode: 100 for percent, so 150 percent shows
    // as 50, otherwise the initial side converted into the unit.
    q = 0;
    if (u == utpercent) {
      GetSizeRange(lo, hi, dpi, utpixel);
      lo = lo * 100.0f / Single(init);
      hi = hi * 100.0f / Single(init);
      if (rel) q = 100;
    } else {
      GetSizeRange(lo, hi, dpi, u);
      if (rel) q = ConvertUnit(Single(init), dpi, utpixel, u);
    }
  };
  Single loW = 0, hiW = 0, qW = 0, loH = 0, hiH = 0, qH = 0;
  unitRange(uW, FInitW, loW, hiW, qW);
  unitRange(uH, FInitH, loH, hiH, qH);
  // The limits shift by the same offset as the values: for an initial width of 800 the relative
  // field runs from -792 to 9200, which is still 8 to 10000 in absolute pixels. They are set
  // before a new value is written, or a negative difference would meet the absolute lower limit.
  NumPixelW.SetValues(nullptr, NumPixelW.Value(), 8 - pW, 10000 - pW);
  NumPixelH.SetValues(nullptr, NumPixelH.Value(), 8 - pH, 10000 - pH);
  NumWidth.SetValues(nullptr, NumWidth.Value(), loW - qW, hiW - qW);
  NumHeight.SetValues(nullptr, NumHeight.Value(), loH - qH, hiH - qH);

  auto showWidth = [&] { NumWidth.SetValue(shownSide(FWidth, FWidthUnit, FInitW, uW) - qW); };
  auto showHeight = [&] { NumHeight.SetValue(shownSide(FHeight, FHeightUnit, FInitH, uH) - qH); };
  auto pixelsOfWidth = [&] {
    NumPixelW.SetValue(ConvertUnit(FWidth, dpi, FWidthUnit, utpixel) - pW);
  };
  auto pixelsOfHeight = [&] {
    NumPixelH.SetValue(ConvertUnit(FHeight, dpi, FHeightUnit, utpixel) - pH);
  };

  if (ASender == CmbWidth) {
    showWidth();
  } else if (ASender == CmbHeight) {
    showHeight();
  } else if (ASender == &NumPixelW) {
    // Adding the offset back keeps the stored side absolute: a relative 200 on an initial 800 is
    // stored as 1000 pixels.
    FWidth = NumPixelW.Value() + pW;
    FWidthUnit = utpixel;
    showWidth();
  } else if (ASender == &NumPixelH) {
    FHeight = NumPixelH.Value() + pH;
    FHeightUnit = utpixel;
    showHeight();
  } else if (ASender == &NumWidth) {
    if (uW == utpercent) {
      // In relative mode 50 on an initial 800 means 150 percent, stored as 1200 pixels.
      FWidth = (NumWidth.Value() + qW) * Single(FInitW) / 100.0f;
      FWidthUnit = utpixel;
    } else {
      FWidth = NumWidth.Value() + qW;
      FWidthUnit = uW;
    }
    pixelsOfWidth();
  } else if (ASender == &NumHeight) {
    if (uH == utpercent) {
      FHeight = (NumHeight.Value() + qH) * Single(FInitH) / 100.0f;
      FHeightUnit = utpixel;
    } else {
      FHeight = NumHeight.Value() + qH;
      FHeightUnit = uH;
    }
    pixelsOfHeight();
  } else if (ASender == ChkRelation) {
    // Switching the mode leaves the stored sides alone, but the four fields still hold numbers of
    // the other mode and are rebuilt from them: a stored 1000 on an initial 800 goes from 1000 to
    // 200.
    pixelsOfWidth();
    pixelsOfHeight();
    showWidth();
    showHeight();
  }
  // The title gives the absolute result in either mode, so the final size can be read while the
  // fields hold differences.
  GrpPixel->setTitle(QString::asprintf("%s ( %.0f × %.0f px )", "ピクセル",
                                       double(ConvertUnit(FWidth, dpi, FWidthUnit, utpixel)),
                                       double(ConvertUnit(FHeight, dpi, FHeightUnit, utpixel))));
  FParamChanging = false;
}

bool ShowImageSizeDialog(TImageSizeValue& AValue, Integer ADPI) {
  TFormImageSize form;
  form.InitValues(AValue.Width, AValue.Height, ADPI);
  if (form.exec() != QDialog::Accepted) return false;
  const Integer w = form.GetNewWidth(), h = form.GetNewHeight();
  // A new anchor with an unchanged size counts as no change: the result is false and the record
  // keeps its old Position.
  if (w == AValue.Width && h == AValue.Height) return false;
  AValue.Width = w;
  AValue.Height = h;
  AValue.Position = form.GetAnchor();
  return true;
}

}  // namespace vg::dialogs
