// The text label that turns into an edit when clicked, and the one shared in-place editor all
// such labels use. While the editor is open it takes over the application's message, shortcut
// and deactivate handlers; presses outside it, Tab, Enter and Space accept, Esc cancels.
#pragma once

#include <QLabel>
#include <QLineEdit>

#include <functional>

#include "base/types.h"
#include "ui/baseForms.h"

namespace vg::ui {

class TCaptureEdit : public QLineEdit {
 public:
  explicit TCaptureEdit(QWidget* parent = nullptr);
  ~TCaptureEdit() override;

  // 1 when editing ended with acceptance, 2 with Esc, 0 while editing and after a plain focus
  // loss.
  Integer EditResult() const { return FEditResult; }
  bool Editing() const { return FDown; }
  // Begins editing: the result is reset and the application's handlers are taken.
  void DoEnter();
  // Ends editing: OnExit, then the application's handlers are put back.
  void DoExit();
  void SetOnExit(std::function<void(TCaptureEdit*)> e) { FOnExit = std::move(e); }

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void AppMessage(const platform::qt::AppMessage& msg, bool& handled);
  void AppShortCut(QKeyEvent* key, bool& handled);
  void AppDeactivate(QObject* sender);

 private:
  Integer FEditResult = 0;
  bool FDown = false;
  TAppHandlers FHandlers;
  std::function<void(TCaptureEdit*)> FOnExit;
};

// The shared editor, made on first use (an application must exist).
TCaptureEdit* CaptureEdit();
void FreeCaptureEditors();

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
  void EditExit(TCaptureEdit* editor);
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Integer FMaxLength = 0;
  bool FReadOnly = false;
  std::function<void(QObject*)> FOnEditEnter, FOnEditExit, FOnChange;
};

class TLabelEdit : public TCustomLabelEdit {
 public:
  using TCustomLabelEdit::TCustomLabelEdit;
};

}  // namespace vg::ui
