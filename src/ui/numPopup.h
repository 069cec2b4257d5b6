// The value controls that edit a TNumMngr through a small popup holding a track bar: the arrow
// button (TCustomNumPopupButton), the compact value field with an arrow (TNumLabelEditPopup:
// a press on the value types in place, a press on the arrow opens the popup), the popup itself
// (TTrackPopupForm), and the up-down pair of arrow buttons with auto-repeat (TCustomNumUpDown).
// Esc in a popup undoes what was done in it; every other way of closing keeps it.
#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "ui/baseForms.h"
#include "ui/labelEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"
#include "ui/uiClock.h"

namespace vg::ui {

enum eNUDStatus { nudInactive, nudNone, nudHot, nudPushed };

class TTrackPopupForm : public TPopupBaseForm {
 public:
  explicit TTrackPopupForm(QWidget* owner = nullptr);
  ~TTrackPopupForm() override;

  void SetAssociate(TNumMngr* model) { FAssociate = model; }
  TNumMngr* Associate() const { return FAssociate; }
  TGraphicTrackbar* TrackBar() const { return FTrackBar; }
  void SetOrientation(TGraphicTrackbarOrientation value) { FOrientation = value; }
  void SetAlignRot(TGraphicTrackbarAlignRot value) { FAlignRot = value; }
  void SetCenterLine(bool value) { FCenterLine = value; }
  void SetOnInFilter(TPositionFilterEvent e);
  void SetOnOutFilter(TPositionFilterEvent e);

  void ShowPopUp(Integer x, Integer y, const TRect* exclude) override;
  void ClosePopUp() override;
  // The track bar at the model's value.
  virtual void UpdateValues();

 protected:
  void TrackBarChange();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TNumMngr* FAssociate = nullptr;
  TGraphicTrackbar* FTrackBar;
  TGraphicTrackbarOrientation FOrientation = gtVertical;
  TGraphicTrackbarAlignRot FAlignRot = gtTop;
  bool FCenterLine = false;
  TPositionFilterEvent FOnInFilter;
};

// The arrow button: a press opens a track popup on the model.
class TCustomNumPopupButton : public QWidget, public TNumAssociate {
 public:
  using Notify = std::function<void(QObject* sender)>;

  explicit TCustomNumPopupButton(QWidget* parent = nullptr);
  ~TCustomNumPopupButton() override;

  void UpdateValues() override;
  eNUDStatus Status() const { return FStatus; }
  bool ReadOnly() const { return FReadOnly; }
  virtual void SetReadOnly(bool value);
  virtual bool IsPopupShown() const;
  TTrackPopupForm* PopupForm() const { return FForm; }
  void SetOrientation(TGraphicTrackbarOrientation value) { FOrientation = value; }
  void SetAlignRot(TGraphicTrackbarAlignRot value) { FAlignRot = value; }
  void SetCenterLine(bool value) { FCenterLine = value; }
  void SetOnPopupOpen(Notify e) { FOnPopupOpen = std::move(e); }
  void SetOnPopupClose(Notify e) { FOnPopupClose = std::move(e); }
  void SetOnInFilter(TPositionFilterEvent e) { FOnInFilter = std::move(e); }
  void SetOnOutFilter(TPositionFilterEvent e) { FOnOutFilter = std::move(e); }

 protected:
  virtual void DrawButton(QPainter& p);
  virtual void PopupOpen(TPopupBaseForm* sender);
  virtual void PopupClose(TPopupBaseForm* sender);
  virtual void RefreshStatus();
  // The press handling of the button: opens the popup when none is shown.
  void pressButton(QPoint pos);

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

  TTrackPopupForm* FForm = nullptr;
  Single FOldValue = 0;
  eNUDStatus FStatus = nudInactive;
  bool FHover = false;
  bool FReadOnly = false;
  TGraphicTrackbarOrientation FOrientation = gtHorizontal;
  TGraphicTrackbarAlignRot FAlignRot = gtTop;
  bool FCenterLine = false;
  Notify FOnPopupOpen, FOnPopupClose;
  TPositionFilterEvent FOnInFilter, FOnOutFilter;

 private:
  // Ends the popup's life: undoes unless accepted, notifies, and frees it (later when called
  // from its own close notification).
  void finishPopup(bool deferDelete);
};

class TNumPopupButton : public TCustomNumPopupButton {
 public:
  using TCustomNumPopupButton::TCustomNumPopupButton;
};

// The value field: the formatted value on the left, a small arrow button on the right.
class TCustomNumLabelEditPopup : public TCustomNumPopupButton {
 public:
  explicit TCustomNumLabelEditPopup(QWidget* parent = nullptr);

  void UpdateValues() override;
  bool IsPopupShown() const override;
  QString FormatString() const { return FFormatString; }
  void SetFormatString(const QString& pattern);
  QString Text() const { return FText; }
  const TRect& LabelRect() const { return FLabelRect; }
  const TRect& ButtonRect() const { return FButtonRect; }
  void SetMaxLength(Integer value) { FMaxLength = value; }
  void SetTabNext(QWidget* control) { FTabNext = control; }
  void SetTabPrev(QWidget* control) { FTabPrev = control; }
  void SetOnEditEnter(Notify e) { FOnEditEnter = std::move(e); }
  void SetOnEditExit(Notify e) { FOnEditExit = std::move(e); }

 protected:
  virtual void NotifyEditEnter();
  virtual void NotifyEditExit();
  void DrawButton(QPainter& p) override;
  void EditExit();
  void EditTabExit(bool shift);
  void beginTyping();
  void layoutRects();

  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString FText = QStringLiteral("0");
  QString FFormatString = QStringLiteral("%1.0f");
  bool FDown = false;
  TRect FLabelRect, FButtonRect;
  QCursor FOldCursor;
  Integer FMaxLength = 16;
  Notify FOnEditEnter, FOnEditExit;
  QPointer<QWidget> FTabNext, FTabPrev;
};

class TNumLabelEditPopup : public TCustomNumLabelEditPopup {
 public:
  using TCustomNumLabelEditPopup::TCustomNumLabelEditPopup;
};

// A light control with mouse-enter and mouse-leave notifications.
class TGraphicControlEx : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  virtual void NotifyMouseEnter() {}
  virtual void NotifyMouseLeave() {}
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
};

enum TUpDownDirection { updNone, updUp, updDown };
enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = std::function<void(QObject* sender, TUDBtnType button)>;

// Two arrow buttons over a model; a held button repeats every 100 ms.
class TCustomNumUpDown : public TGraphicControlEx, public TNumAssociate {
 public:
  explicit TCustomNumUpDown(QWidget* parent = nullptr);
  ~TCustomNumUpDown() override;

  void UpdateValues() override { RefreshStatus(); }
  eNUDStatus NextStatus() const { return FNextStatus; }
  eNUDStatus PrevStatus() const { return FPrevStatus; }
  bool CanIncrement() const { return FNextStatus != nudInactive; }
  bool CanDecrement() const { return FPrevStatus != nudInactive; }
  void SetOnClick(TUDClickEvent e) { FOnClick = std::move(e); }
  void SetOnMouseEnter(TUDClickEvent e) { FOnMouseEnter = std::move(e); }
  void SetOnMouseLeave(TUDClickEvent e) { FOnMouseLeave = std::move(e); }

 protected:
  void RefreshStatus();
  void StepUp(bool isShift);
  void StepDown(bool isShift);
  void RepeatTimer();
  void NotifyMouseEnter() override;
  void NotifyMouseLeave() override;
  void Click();
  TUpDownDirection halfAt(QPoint p) const;
  void layoutRects();

  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::unique_ptr<TUiTimer> FTimer;
  TRect FNextRect, FPrevRect;
  eNUDStatus FNextStatus = nudInactive, FPrevStatus = nudInactive;
  TUpDownDirection FDirection = updNone;
  TUpDownDirection FHover = updNone;
  TUDClickEvent FOnClick, FOnMouseEnter, FOnMouseLeave;
};

class TNumUpDown : public TCustomNumUpDown {
 public:
  using TCustomNumUpDown::TCustomNumUpDown;
};

}  // namespace vg::ui
