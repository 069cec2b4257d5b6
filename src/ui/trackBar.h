// Owner-drawn track bars carrying a position 0..1: TGraphicTrackbar (a groove with a thumb,
// horizontal or vertical, or a dial) and TLabeledGraphicTrackbar (a bar filling from the left
// with an icon and a caption). The owner converts between its value and the position; two
// filters may map positions on the way in and out. Both paint an off-screen surface.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "ui/memoryGraphic.h"

namespace vg::ui {

enum TGraphicTrackbarOrientation { gtHorizontal, gtVertical, gtClockWise, gtCounterClockWise };
enum TGraphicTrackbarAlignRot { gtTop, gtRight, gtBottom, gtLeft };
using TPositionFilterEvent = std::function<void(QObject* sender, Single& position)>;

class TGraphicTrackbar : public QWidget {
 public:
  explicit TGraphicTrackbar(QWidget* parent = nullptr);

  TGraphicTrackbarOrientation Orientation() const { return FOrientation; }
  virtual void SetOrientation(TGraphicTrackbarOrientation value);
  TGraphicTrackbarAlignRot AlignRot() const { return FAlignRot; }
  virtual void SetAlignRot(TGraphicTrackbarAlignRot value);
  // Clamped to 0..1, through OnInFilter; an unchanged result does nothing.
  virtual void SetPosition(Single value);
  // The position through OnOutFilter.
  virtual Single GetPosition() const;
  bool CenterLine() const { return FCenterLine; }
  void SetCenterLine(bool value);
  void SetFocusControl(QWidget* control) { FFocusControl = control; }
  void SetOnInFilter(TPositionFilterEvent e) { FOnInFilter = std::move(e); }
  void SetOnOutFilter(TPositionFilterEvent e) { FOnOutFilter = std::move(e); }
  void SetOnChange(std::function<void(QObject*)> e) { FOnChange = std::move(e); }
  // Set from outside by the popup track while a drag-open is in progress.
  void SetDown(bool down) { FDown = down; }
  bool Down() const { return FDown; }

  // The position under a point in client coordinates, unclamped where the layout allows.
  virtual Single PointToPosition(Integer x, Integer y) const;
  const TMemoryGraphic& Surface() const { return FImage; }
  const TRect& InnerRect() const { return FInnerRect; }
  // Redraws the surface (nothing reaches the screen until the next paint).
  virtual void DrawImage();

 protected:
  virtual void NotifyChange();
  virtual void UpdateLayout();
  void ensureLayout();
  // The press/drag update: the position under the pointer, stored as is, drawn and notified.
  virtual void TrackTo(Integer x, Integer y);
  Single dialPosition(Integer x, Integer y) const;
  void drawGrooveOrDial(Single position);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  TGraphicTrackbarOrientation FOrientation = gtHorizontal;
  TGraphicTrackbarAlignRot FAlignRot = gtTop;
  Single FPosition = 0;
  bool FDown = false;
  TRect FInnerRect{3, 3, 3, 3};
  TMemoryGraphic FImage;
  bool FCenterLine = false;
  QPointer<QWidget> FFocusControl;
  TPositionFilterEvent FOnInFilter;
  TPositionFilterEvent FOnOutFilter;
  std::function<void(QObject*)> FOnChange;
};

enum TLabelAlign { laLeft, laRight };
enum TGradationType { GradHorizontal, GradVertical };
enum TkXTrackbarType { Type1, Type2, Type3 };

class TLabeledGraphicTrackbar : public TGraphicTrackbar {
 public:
  explicit TLabeledGraphicTrackbar(QWidget* parent = nullptr);

  bool HasIconImage() const {
    return !FPngIcon.isNull() && FPngIcon.width() > 0 && FPngIcon.height() > 0;
  }
  void SetIconImage(const QImage& png);
  void SetLabelAlign(TLabelAlign value);
  Integer MinimumWidth() const { return FMinimumWidth; }
  void SetMinimumWidth(Integer value);
  Single PositionMax() const { return FPositionMax; }
  void SetPositionMax(Single value) { FPositionMax = value; }
  TColor32 BarColor1() const { return FBarColor1; }
  void SetBarColor1(TColor32 c);
  TColor32 BarColor2() const { return FBarColor2; }
  void SetBarColor2(TColor32 c);
  TGradationType GradationType() const { return FGradationType; }
  void SetGradationType(TGradationType value);
  void SetDrawType(TkXTrackbarType value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& text);
  Cardinal LabelFormat() const { return FLabelFormat; }

  // Redraws the surface, then paints.
  void Repaint();
  Single PointToPosition(Integer x, Integer y) const override;
  void DrawImage() override;

 protected:
  void UpdateLayout() override;
  void TrackTo(Integer x, Integer y) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool onIcon(Integer x) const { return HasIconImage() && x <= FPngIcon.width(); }

  QImage FPngIcon;
  Cardinal FLabelFormat = 0x24;  // DT_VCENTER | DT_SINGLELINE
  TLabelAlign FLabelAlign = laLeft;
  TColor32 FInnerRectBgColor;
  TColor32 FBarColor1 = TColor32::fromBgra(0xFFC8E3F3);
  TColor32 FBarColor2 = TColor32::fromBgra(0xFF80C4F7);
  TGradationType FGradationType = GradHorizontal;
  TColor32 FTopLeftColor, FTopRightColor, FBottomLeftColor, FBottomRightColor;
  TkXTrackbarType FType = Type1;
  bool FIsCursorEnter = false;
  Integer FMinimumWidth = 0;
  Single FPositionMax = 1;
  QString FCaption;
};

// Blends a block of a picture into a surface by the picture's alpha (copies it when opaque);
// the surface's alpha stays. Clipped on both sides.
void BlendPngImage(TMemoryGraphic& surface, Integer dx, Integer dy, const QImage& png, Integer sx,
                   Integer sy, Integer w, Integer h);
// Diagonal stripes of cell w x h in two colours.
bool FillStripes(TMemoryGraphic& surface, const TRect& r, sSize cell, TColor32 c1, TColor32 c2,
                 TBlendProc blendRGB, TBlendProc blendA);

}  // namespace vg::ui
