// Colour cells: small swatch controls. The picker cell shows one colour (or the initial colour
// above the new one) and opens the colour picker dialog when clicked; the twin cell is the
// foreground and background pair with an exchange corner, an active part, and pickups that
// preview colours before they are committed.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "ui/colorValue.h"
#include "ui/memoryGraphic.h"
#include "ui/pickerGeometry.h"

namespace vg::ui {

class TCustomColorCell : public QWidget {
 public:
  using Notify = std::function<void(QObject* sender)>;
  using MouseEvent = std::function<void(QObject* sender, Qt::MouseButton button,
                                        Qt::KeyboardModifiers shift, Integer x, Integer y)>;

  explicit TCustomColorCell(QWidget* parent = nullptr);
  ~TCustomColorCell() override;

  // Redraws the picture; the base draws nothing and answers whether the cell has a parent.
  virtual bool UpdateImage();
  virtual TColorPickerValue GetSelectColor() const;
  // A value equal to the current one does nothing; otherwise notifies and repaints.
  virtual void SetSelectColor(const TColorPickerValue& value);
  virtual TColorPickerValue GetPickupColor() const;
  virtual void SetPickupColor(const TColorPickerValue& value);
  TColorPickerValue SelectColor() const { return GetSelectColor(); }
  TColorPickerValue PickupColor() const { return GetPickupColor(); }

  void SetBounds(Integer left, Integer top, Integer width, Integer height);
  void SetOnChange(Notify e) { FOnChange = std::move(e); }
  void SetOnMouseDown(MouseEvent e) { FOnMouseDown = std::move(e); }
  const TMemoryGraphic& Image() const { return FImage; }

 protected:
  void DoChange();
  void DoMouseDown(QMouseEvent* event);
  // Repaints at once.
  void Paint();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  std::unique_ptr<TColorManager> FSelectColor;
  std::unique_ptr<TColorManager> FPickupColor;
  TMemoryGraphic FImage;

 private:
  Notify FOnChange;
  MouseEvent FOnMouseDown;
};

enum TPickerColorCellPart { pccNonClient, pccSelectColor, pccInitialColor };

class TPickerColorCell : public TCustomColorCell {
 public:
  explicit TPickerColorCell(QWidget* parent = nullptr);

  bool UpdateImage() override;
  TColorPickerValue InitialColor() const { return FInitialColor->Colors(); }
  // Never notifies.
  void SetInitialColor(const TColorPickerValue& value);
  bool CallPickerDialog() const { return FCallPickerDialog; }
  void SetCallPickerDialog(bool value) { FCallPickerDialog = value; }
  bool DrawInitialColor() const { return FDrawInitialColor; }
  void SetDrawInitialColor(bool value);
  bool IsOpenDialog() const { return FOpenDialog; }
  TPickerColorCellPart GetPartFromPoint(TPoint pos) const;

 protected:
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool FCallPickerDialog = true;
  bool FDrawInitialColor = false;
  std::unique_ptr<TColorManager> FInitialColor;
  bool FOpenDialog = false;
};

enum TTwinColorCellPart { tccNonClient, tccForegroundColor, tccBackgroundColor, tccExchangeColor };
enum TTwinColorCelStatusFlag : Byte {
  tccsPickupForegroundColor = 1,
  tccsPickupBackgroundColor = 2
};

class TTwinColorCell : public TCustomColorCell {
 public:
  explicit TTwinColorCell(QWidget* parent = nullptr);

  bool UpdateImage() override;
  // The background colour while the background is active, else the foreground.
  TColorPickerValue GetSelectColor() const override;
  void SetSelectColor(const TColorPickerValue& value) override;
  // The pickup colour while that pickup runs, else the colour itself.
  TColorPickerValue GetForegroundColor() const;
  void SetForegroundColor(const TColorPickerValue& value);
  TColorPickerValue GetBackgroundColor() const;
  void SetBackgroundColor(const TColorPickerValue& value);
  bool Activate() const { return FActivate; }
  void SetActivate(bool value);
  TTwinColorCellPart ActivePart() const { return FActivePart; }
  void SetActivePart(TTwinColorCellPart part);
  void SetOnActivePartChange(Notify e) { FOnActivePartChange = std::move(e); }
  Byte Status() const { return FStatus; }

  // The active colour's manager gets SetValues; always notifies and repaints.
  void SetSelectColors(Single a1, Single a2, Single a3, Integer space);
  // Swaps foreground and background (pickups stay); always notifies and repaints.
  void ExchangeColors();
  TTwinColorCellPart GetPartFromPoint(TPoint pos) const;

  // A pickup starts from the colour it previews; the end commits the last colour shown and
  // notifies once.
  void StartPickupForeground();
  void EndPickupForeground();
  void StartPickupBackground();
  void EndPickupBackground();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void endPickup(Byte flag);
  std::unique_ptr<TColorManager> FBackgroundColor;
  std::unique_ptr<TColorManager> FBGPickupColor;
  bool FActivate = true;
  TTwinColorCellPart FActivePart = tccForegroundColor;
  Byte FStatus = 0;
  Notify FOnActivePartChange;
};

}  // namespace vg::ui
