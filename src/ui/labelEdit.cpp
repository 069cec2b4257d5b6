#include "ui/labelEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/baseForms.h"

namespace vg::ui {
namespace {

TCaptureEdit*& captureEditSlot() {
  static TCaptureEdit* edit = nullptr;
  return edit;
}

}  // namespace

TCaptureEdit* CaptureEdit() {
  TCaptureEdit*& e = captureEditSlot();
  if (e == nullptr) {
    e = new TCaptureEdit();
    e->hide();
  }
  return e;
}

void FreeCaptureEditors() {
  delete captureEditSlot();
  captureEditSlot() = nullptr;
}

TCaptureEdit::TCaptureEdit(QWidget* parent) : QLineEdit(parent) {}

TCaptureEdit::~TCaptureEdit() {
  if (FDown) DoExit();
}

void TCaptureEdit::DoEnter() {
  if (FDown) return;
  FDown = true;
  // A new edit has no result yet: a plain focus loss must not report the previous one.
  FEditResult = 0;
  FHandlers.TakeOver(
      [this](const platform::qt::AppMessage& msg, bool& handled) { AppMessage(msg, handled); },
      [this](QKeyEvent* key, bool& handled) { AppShortCut(key, handled); },
      [this](QObject* sender) { AppDeactivate(sender); });
}

void TCaptureEdit::DoExit() {
  if (!FDown) return;
  FDown = false;
  // A copy: the notification may replace or clear the handler while it runs.
  const auto onExit = FOnExit;
  if (onExit) onExit(this);
  FHandlers.Restore();
  if (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}

void TCaptureEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  DoExit();
}

void TCaptureEdit::AppMessage(const platform::qt::AppMessage& msg, bool&) {
  QEvent* e = msg.event;
  if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::NonClientAreaMouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() != Qt::LeftButton && m->button() != Qt::RightButton) return;
    const QPoint local = mapFromGlobal(m->globalPosition().toPoint());
    if (!rect().contains(local)) {
      FEditResult = 1;
      DoExit();  // the press still reaches what was clicked
    }
    return;
  }
  if (e->type() != QEvent::KeyPress) return;
  const Integer result = KeyCloseResult(static_cast<QKeyEvent*>(e)->key());
  if (result != 0) {
    FEditResult = result;
    DoExit();
  }
}

void TCaptureEdit::AppShortCut(QKeyEvent* key, bool& handled) {
  handled = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
}

void TCaptureEdit::AppDeactivate(QObject* sender) {
  FEditResult = 1;
  DoExit();
  const auto restored = platform::qt::AppEventFilter::instance().deactivateHandler();
  if (restored) restored(sender);
}

TCustomLabelEdit::TCustomLabelEdit(QWidget* parent) : QLabel(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Base));
  setPalette(p);
}

bool TCustomLabelEdit::IsEditing() const { return CaptureEdit()->isVisible(); }

void TCustomLabelEdit::NotifyEditEnter() {
  if (FOnEditEnter) FOnEditEnter(this);
}
void TCustomLabelEdit::NotifyEditExit() {
  if (FOnEditExit) FOnEditExit(this);
}
void TCustomLabelEdit::NotifyChange() {
  if (FOnChange) FOnChange(this);
}

void TCustomLabelEdit::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  if (event->button() != Qt::LeftButton || !CanGraphicHover(this) || FReadOnly || IsEditing()) {
    return;
  }
  TCaptureEdit* e = CaptureEdit();
  e->setFrame(true);
  e->setFont(font());
  e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
  e->setText(text());
  e->SetOnExit([this](TCaptureEdit* ed) { EditExit(ed); });
  e->setParent(parentWidget());
  e->setGeometry(geometry());
  e->show();
  e->setGeometry(geometry());
  e->setFocus(Qt::MouseFocusReason);
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  e->DoEnter();
  NotifyEditEnter();
}

void TCustomLabelEdit::EditExit(TCaptureEdit* editor) {
  NotifyEditExit();
  if (editor->EditResult() == 1 && editor->text() != text()) {
    setText(editor->text());
    NotifyChange();
  }
  editor->SetOnExit(nullptr);
  editor->hide();
  editor->setParent(nullptr);
}

}  // namespace vg::ui
