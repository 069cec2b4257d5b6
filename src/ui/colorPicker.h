// The colour pickers: the base every kind derives from (a manager of its own, the space shown,
// the colouring of its bars, change notification), the plane-and-bar picker (kind 0) and the
// slider picker (kind 1), and the swap of one kind for another keeping the colour. The hue-circle
// kinds 2 and 3 are in hueCirclePicker.h. Each picker composes its picture off-screen whenever
// the colour, space or size changes and copies it when painted.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

#include "ui/colorValue.h"
#include "ui/memoryGraphic.h"
#include "ui/pickerGeometry.h"

namespace vg::ui {

class TCustomColorPicker : public QWidget {
 public:
  using Notify = std::function<void(QObject* sender)>;
  // The context-menu request at a client point; set handled to keep the popup menu closed.
  using ContextPopupEvent = std::function<void(QObject* sender, QPoint pos, bool& handled)>;

  explicit TCustomColorPicker(TColorPickerSpace space, QWidget* parent = nullptr);
  ~TCustomColorPicker() override;

  // Takes the manager as its own, freeing the current one; nothing is redrawn or notified.
  void AttachManager(std::unique_ptr<TColorManager> manager);
  // Hands the manager to the caller; until another is attached the picker ignores input and
  // draws nothing.
  std::unique_ptr<TColorManager> DetachManager();
  TColorManager* Manager() const { return FManager.get(); }

  // Moves and sizes the picker, then lays it out.
  void SetBounds(Integer left, Integer top, Integer width, Integer height);

  TColorPickerSpace ColorSpace() const { return FType; }
  // A space the kind does not support (or 16 and above) is refused silently; no notification.
  virtual void SetColorSpace(Integer space);
  virtual TColorPickerSpaces GetSupportSpaces() const { return {}; }
  TColorPickerSpaces SupportSpaces() const { return GetSupportSpaces(); }
  bool SliderColorChange() const { return FSliderColorChange; }
  virtual void SetSliderColorChange(bool value);
  // Kept for the host only (it shows RGB fields while set).
  bool AlwaysRgbPal() const { return FAlwaysRgbPal; }
  virtual void SetAlwaysRgbPal(bool value);
  virtual TColorPickerValue GetColors() const;
  TColorPickerValue Colors() const { return GetColors(); }
  // Notifies also when only the space differs; does not change the space shown.
  virtual void SetColors(const TColorPickerValue& value);

  // Lays the picture out for the current size and redraws the background; False when nothing
  // could be drawn.
  virtual bool UpdateImage() = 0;

  const Notify& OnChange() const { return FOnChange; }
  void SetOnChange(Notify e) { FOnChange = std::move(e); }
  const Notify& OnClick() const { return FOnClick; }
  void SetOnClick(Notify e) { FOnClick = std::move(e); }
  const ContextPopupEvent& OnContextPopup() const { return FOnContextPopup; }
  void SetOnContextPopup(ContextPopupEvent e) { FOnContextPopup = std::move(e); }
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

  // The background and the finished picture (background and markers), and where the picture
  // sits in the control.
  const TMemoryGraphic& Work() const { return FWork; }
  const TMemoryGraphic& Image() const { return FImage; }
  TPoint Margin() const { return FMargin; }
  // Composes the finished picture from the background and the markers.
  void ComposeImage();

 protected:
  void DoChange();
  // Repaints at once.
  void Paint();
  // Resizes both surfaces (clearing the background when the size is unchanged and clear is
  // set); False when the picture has no width or the surfaces cannot be had.
  bool PrepareSurfaces(Integer width, Integer height, bool clear = true);

  // The inputs of the costly part of a background (a plane, a disc, the ring, the palette).
  class TBackgroundKey {
   public:
    TBackgroundKey& operator<<(Integer v);
    TBackgroundKey& operator<<(Single v);  // by its bits: the same NaN is the same input
    TBackgroundKey& operator<<(TColor32 c);
    bool operator==(const TBackgroundKey&) const = default;

   private:
    std::array<Cardinal, 12> FValues{};
    Integer FCount = 0;
  };
  // The costly part of the background is drawn into FBack over a cleared surface of FWork's size
  // and kept while its key (plus the size and the theme colours) stays the same. True when it
  // must be drawn anew (FBack is then sized and cleared); False when FBack still holds it.
  bool BeginBackground(TBackgroundKey key);
  // Copies FBack into FWork; the rest of the background is then drawn over it.
  bool UseBackground();
  virtual void DrawMarkers() = 0;
  void BlendMarker(TPoint topLeft);
  Integer MarkerWidth() const;
  Integer MarkerHeight() const;
  // The components of the model the picker edits, in stored order.
  TComponents Components() const { return FManager->Components(FType); }
  Integer Model() const { return ColorModelOf(FType); }
  bool IsHueComponent(Integer index) const { return Model() != cmRGB && index == 0; }
  // The component as a fraction of its range (a hue divided by 2pi).
  Single Fraction(Integer index) const;
  // Paints a one-pixel window-frame frame around r and a sunken frame around that, into g.
  static void DrawSunkenFrame(TMemoryGraphic& g, const TRect& r);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

  TColorPickerSpace FType;
  std::unique_ptr<TColorManager> FManager;
  TMemoryGraphic* FPos = nullptr;  // the theme's marker image (not owned; none without a theme)
  bool FSliderColorChange = true;
  bool FAlwaysRgbPal = false;
  TMemoryGraphic FImage;
  TMemoryGraphic FWork;
  TMemoryGraphic FBack;
  TPoint FMargin;

 private:
  Notify FOnChange;
  Notify FOnClick;
  ContextPopupEvent FOnContextPopup;
  QPointer<QMenu> FPopupMenu;
  QSize m_laidOut;
  TBackgroundKey FBackKey;
  bool FBackValid = false;
};

enum TColorPickerPart { cpNone, cpSquare, cpBar };

// Kind 0: a square plane of two components and a vertical bar of the third, in any space.
class TColorPicker : public TCustomColorPicker {
 public:
  explicit TColorPicker(QWidget* parent = nullptr);

  bool UpdateImage() override;
  TColorPickerSpaces GetSupportSpaces() const override;
  // Re-applies the bar and the square after the base: up to three notifications.
  void SetColors(const TColorPickerValue& value) override;

  const TRect& SquareRect() const { return FSquareRect; }
  const TRect& BarRect() const { return FBarRect; }
  void SquarePosToValue(TPoint q);
  void BarPosToValue(TPoint q);
  // Replace the axis components or the bar component; always notify and redraw.
  void SetSquareValue(Single x, Single y);
  void SetBarValue(Single v);
  TPoint GetSquarePos() const;
  TPoint GetBarPos() const;

 protected:
  // The square or the bar of the RGB spaces, or of the HSV and HSL spaces, into g.
  void DrawRGBImage(TMemoryGraphic& g, TColorPickerPart part);
  void DrawHSVImage(TMemoryGraphic& g, TColorPickerPart part);
  void DrawMarkers() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Integer markerAxis() const;  // E: the square's side less one

  TRect FSquareRect{0, 0, 1, 1};
  TRect FBarRect{0, 0, 1, 1};
  Integer FAH = 0;
  TColorPickerPart FDragPart = cpNone;
};

// Kind 1: three horizontal bars, one per component of RGB, HSV or HSL, over a palette.
class TSliderColorPicker : public TCustomColorPicker {
 public:
  explicit TSliderColorPicker(QWidget* parent = nullptr);

  bool UpdateImage() override;
  TColorPickerSpaces GetSupportSpaces() const override;
  void SetColors(const TColorPickerValue& value) override;

  const TRect& BarRect(Integer k) const { return FLayout.bars[k]; }
  const TRect& AreaRect() const { return FLayout.area; }
  // Sets component k when it differs: notifies, redraws and answers True.
  bool SetComponent(Integer k, Single value);
  TPoint GetMarkerPos(Integer k) const;

 protected:
  void DrawRGBBar(Integer k);
  void DrawHSVBar(Integer k, bool isHSV);
  void DrawMarkers() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void pickPalette(Integer x, Integer y);
  void barTo(Integer k, Integer x);
  TSliderLayout FLayout;
  Integer FDragIndex = -1;
};

// 0 plane and bar, 1 sliders, 2 ring with area, 3 disc with bar; 0 for anything else.
Integer GetColorPickerKind(const QObject* picker);
// Replaces the picker by one of the kind, handing over its manager (the colour and its stored
// space), flags, bounds, menu and callbacks, and shows it in the space when the kind supports
// it. The old picker is hidden and unparented at once and freed after the current event, so a
// swap from its own callback is safe. The same kind: True, nothing changes; a kind beyond 0..3:
// False, the old picker stays and is shown.
bool ChangeColorPickerKind(TCustomColorPicker*& picker, Integer kind, Integer space);

}  // namespace vg::ui
