// The labels that turn into an edit when clicked (a text label and a numeric label), and the two
// shared in-place editors they use. While an editor is open it takes over the application's
// message, shortcut and deactivate handlers; presses outside it, Tab, Enter and Space accept,
// Esc cancels. Tab in the numeric editor goes on to the next label edit of a chain.
#pragma once

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <functional>

#include "base/types.h"
#include "ui/baseForms.h"
#include "ui/numEdit.h"

namespace vg::ui {

// What both in-place editors share, over the edit they are made from: editing begins with
// DoEnter (the result reset, the application's handlers taken) and ends with DoExit (OnExit,
// the handlers given back); presses outside, Enter, Space and deactivation accept, Esc cancels.
template <class Edit>
class TCaptureEditor : public Edit {
 public:
  explicit TCaptureEditor(QWidget* parent = nullptr) : Edit(parent) {}
  ~TCaptureEditor() override;

  // 1 when editing ended with acceptance, 2 with Esc, 0 while editing and after a plain focus
  // loss.
  Integer EditResult() const { return FEditResult; }
  bool Editing() const { return FDown; }
  void DoEnter();
  void DoExit();
  void SetOnExit(std::function<void()> e) { FOnExit = std::move(e); }

 protected:
  // Runs first when editing ends (the numeric editor gives the focus to its parent).
  virtual void LeaveFocus() {}
  // Whether the message filter still looks at input.
  virtual bool WatchesInput() const { return true; }
  // A key that ends editing, with its result.
  virtual void EndByKey(QKeyEvent* key, Integer result);
  void endHandlers();

  bool event(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void AppMessage(const platform::qt::AppMessage& msg, bool& handled);
  void AppDeactivate(QObject* sender);

  Integer FEditResult = 0;
  bool FDown = false;
  TAppHandlers FHandlers;
  std::function<void()> FOnExit;
};

// The text editor of the label edits.
class TCaptureEdit : public TCaptureEditor<QLineEdit> {
 public:
  using TCaptureEditor::TCaptureEditor;
};

// The numeric in-place editor: a numeric edit on the label's model. Tab and Shift+Tab end it
// through OnTabExit, which the label uses to go on to the next one.
class TCaptureNumEdit : public TCaptureEditor<TCustomNumEdit> {
 public:
  using TabExitEvent = std::function<void(bool shift)>;

  using TCaptureEditor::TCaptureEditor;
  ~TCaptureNumEdit() override;

  // Ends editing by Tab (Shift: backwards): OnTabExit, or OnExit without one.
  void TabExit(bool shift);
  void SetOnTabExit(TabExitEvent e) { FOnTabExit = std::move(e); }

 protected:
  void LeaveFocus() override;
  bool WatchesInput() const override { return FEditResult != 1 && FEditResult != 2; }
  void EndByKey(QKeyEvent* key, Integer result) override;

 private:
  TabExitEvent FOnTabExit;
};

// The shared editors, made on first use (an application must exist).
TCaptureEdit* CaptureEdit();
TCaptureNumEdit* CaptureNumEdit();
void FreeCaptureEditors();

// Where a label edit draws its text inside its client rectangle: 2 pixels down and kept clear
// of the frame on the side it is aligned to.
TRect LabelEditTextRect(const TRect& client, Qt::Alignment alignment);

class TCustomLabelEdit : public QLabel {
 public:
  explicit TCustomLabelEdit(QWidget* parent = nullptr);

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  void SetMaxLength(Integer value) { FMaxLength = value; }
  void SetOnEditEnter(std::function<void(QObject*)> e) { FOnEditEnter = std::move(e); }
  void SetOnEditExit(std::function<void(QObject*)> e) { FOnEditExit = std::move(e); }
  void SetOnChange(std::function<void(QObject*)> e) { FOnChange = std::move(e); }
  // True while the shared editor is shown.
  virtual bool IsEditing() const;

 protected:
  virtual void NotifyEditEnter();
  virtual void NotifyEditExit();
  virtual void NotifyChange();
  void EditExit();
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QCursor FOldCursor;
  Integer FMaxLength = 0;
  bool FReadOnly = false;
  std::function<void(QObject*)> FOnEditEnter, FOnEditExit, FOnChange;
};

class TLabelEdit : public TCustomLabelEdit {
 public:
  using TCustomLabelEdit::TCustomLabelEdit;
};

// What the numeric label edit and the popup's value field share: the editor opened over a
// model, and how it ends.
struct TNumEditRequest {
  QWidget* parent = nullptr;
  QRect bounds;
  bool frame = true;
  QFont font;
  QString formatString;
  Integer maxLength = 16;
  QString text;
  std::function<void()> onExit;
  TCaptureNumEdit::TabExitEvent onTabExit;
};
void BeginNumEdit(TNumMngr* model, const TNumEditRequest& request);
// Commits the typed text (result 1) or puts the old value back, then hides and detaches the
// editor.
void EndNumEdit(TNumMngr* model, Single oldValue);
// A left-button press at the control's centre, delivered to it directly (the next control of a
// Tab chain starts its own editing from it).
void PressAtCentre(QWidget* control);

class TCustomNumLabelEdit : public TCustomNumLabel {
 public:
  explicit TCustomNumLabelEdit(QWidget* parent = nullptr);

  bool ReadOnly() const { return FReadOnly; }
  virtual void SetReadOnly(bool value);
  void SetMaxLength(Integer value) { FMaxLength = value; }
  QWidget* TabNext() const { return FTabNext; }
  void SetTabNext(QWidget* control) { FTabNext = control; }
  QWidget* TabPrev() const { return FTabPrev; }
  void SetTabPrev(QWidget* control) { FTabPrev = control; }
  void SetOnEditEnter(std::function<void(QObject*)> e) { FOnEditEnter = std::move(e); }
  void SetOnEditExit(std::function<void(QObject*)> e) { FOnEditExit = std::move(e); }
  // True while the shared numeric editor is shown.
  virtual bool IsEditing() const;

 protected:
  virtual void NotifyEditEnter();
  virtual void NotifyEditExit();
  void EditExit();
  void EditTabExit(bool shift);
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool FReadOnly = false;
  QCursor FOldCursor;
  Single FOldValue = 0;
  Integer FMaxLength = 16;
  std::function<void(QObject*)> FOnEditEnter, FOnEditExit;
  QPointer<QWidget> FTabNext, FTabPrev;
};

class TNumLabelEdit : public TCustomNumLabelEdit {
 public:
  using TCustomNumLabelEdit::TCustomNumLabelEdit;
};

}  // namespace vg::ui
