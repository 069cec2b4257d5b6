// The base forms: TBaseForm gives a form the user-interface font and its placement on the
// virtual screen; TDialogBaseForm is the modal dialog with OK and Cancel; TPopupBaseForm is the
// drop-down panel that closes when the user clicks elsewhere, presses Tab, Enter, Space or Esc,
// or switches to another application, taking over the application's message, shortcut and
// deactivate handlers while it is shown. Beside them, the hover tests of the custom controls.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <functional>

#include "core/vclUtil.h"
#include "platform/qt/qtAppFilter.h"

namespace vg::ui {

// The application's three handlers as a popup or an in-place editor takes them over: the ones in
// force are kept and the owner's installed; Restore puts the kept ones back (a stack of one).
class TAppHandlers {
 public:
  void TakeOver(platform::qt::MessageHandler message, platform::qt::ShortCutHandler shortCut,
                platform::qt::DeactivateHandler deactivate);
  // Nothing when nothing was taken over.
  void Restore();
  bool Taken() const { return FTaken; }

 private:
  bool FTaken = false;
  platform::qt::MessageHandler FOldMessage;
  platform::qt::ShortCutHandler FOldShortCut;
  platform::qt::DeactivateHandler FOldDeactivate;
};

// A form with the program's user-interface font.
class TBaseForm : public QWidget, public IFormPlacement {
 public:
  explicit TBaseForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  TRect virtualScreenRect() const override;
  TRect windowRect() const override;
  void setLeftTop(TPoint p) override;
};

// True while a modal dialog is up.
bool isAnyFormModal();

enum TDialogMode : Integer { dmOK, dmOKCancel };

class TDialogBaseForm : public QDialog, public IFormPlacement {
 public:
  explicit TDialogBaseForm(QWidget* parent = nullptr);
  TDialogMode DialogMode() const { return FDialogMode; }
  void SetDialogMode(TDialogMode value);
  // Moves the focus to OK first, so that the control being edited commits, then accepts.
  void ButtonOKClick();

  QPushButton* ButtonOK;
  QPushButton* ButtonCancel;

  TRect virtualScreenRect() const override;
  TRect windowRect() const override;
  void setLeftTop(TPoint p) override;

 protected:
  void reject() override;  // Esc and the window's close box; OK in dmOK
  void resizeEvent(QResizeEvent* event) override;

 private:
  TDialogMode FDialogMode = dmOKCancel;
};

class TPopupBaseForm : public TBaseForm {
 public:
  using Notify = std::function<void(TPopupBaseForm* sender)>;

  explicit TPopupBaseForm(QWidget* parent = nullptr);
  ~TPopupBaseForm() override;

  // Shows the popup with its top-left at the screen point, kept on the monitor and clear of
  // exclude (may be null). A shown popup is not shown again.
  virtual void ShowPopUp(Integer x, Integer y, const TRect* exclude);
  virtual void LoadSettings() {}
  virtual void SaveSettings() {}
  // Restores the application's handlers, hides the popup and fires the close notification;
  // PopupResult must be set before. Does nothing on a popup that is not shown.
  virtual void ClosePopUp();

  Integer PopupResult() const { return FPopupResult; }
  void SetPopupResult(Integer r) { FPopupResult = r; }
  bool IsDown() const { return FDown; }
  void SetOnPopupOpen(Notify n) { FOnPopupOpen = std::move(n); }
  void SetOnPopupClose(Notify n) { FOnPopupClose = std::move(n); }
  void SetDragClose(bool armed) { FDragClose = armed; }
  bool DragClose() const { return FDragClose; }
  bool Dragging() const { return FDragging; }

 protected:
  virtual void DoPopupOpen();
  virtual void DoPopupClose();
  virtual void AppDeactivate(QObject* sender);
  virtual void AppMessage(const platform::qt::AppMessage& msg, bool& handled);
  virtual void AppShortCut(QKeyEvent* key, bool& handled);

  bool FInModal = false;
  Integer FPopupResult = 0;
  bool FDown = false;
  bool FDragClose = false;
  bool FDragging = false;
  Cardinal FDragCloseTime = 1000;
  TPoint FLastPos;
  Cardinal FLastTime = 0xFFFFFFFFu;

 private:
  TAppHandlers FHandlers;
  Notify FOnPopupOpen;
  Notify FOnPopupClose;
};

// The result a key closes a popup or an in-place editor with: 1 for Tab, Enter and Space, 2
// for Esc, 0 for any other key.
Integer KeyCloseResult(int qtKey);

// Hover tests: only one control of a parent shows a hover state at a time. A control with the
// no-standard-events flag reacts to neither hover nor presses.
void SetNoStdEvents(QWidget* control, bool on);
bool HasNoStdEvents(const QWidget* control);
// Read-only controls take no mouse input; made writable again, a control takes it back only
// while enabled (a disabled one stays without mouse events).
void ApplyReadOnlyToMouse(QWidget* control, bool readOnly);
void SendLeaveToSiblings(QWidget* control);
bool BeginControlHover(QWidget* control);
bool CanControlHover(const QWidget* control);
bool BeginGraphicHover(QWidget* control);
bool CanGraphicHover(const QWidget* control);

}  // namespace vg::ui
