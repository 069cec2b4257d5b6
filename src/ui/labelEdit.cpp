/*
 * Lets a label be edited in place by laying a shared line editor over it, one editor for text and
 * one for numbers. A press on a label fills the editor, moves it under the label's parent, gives
 * it the focus and calls DoEnter, which takes over the application's event handlers. A closing
 * key, a press outside, a focus loss or the application's deactivation ends the edit, and the
 * stored result tells the exit callback whether to keep the text. The callback must then hide and
 * detach the editor so that the next label can use it.
 */
#include "ui/labelEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/theme.h"

namespace vg::ui {
namespace {

// Returns a reference to the pointer, so that creating and freeing the editor change the same
// slot.
TCaptureEdit*& captureEditSlot() {
  static TCaptureEdit* edit = nullptr;
  return edit;
}

TCaptureNumEdit*& captureNumEditSlot() {
  static TCaptureNumEdit* edit = nullptr;
  return edit;
}

// The screen cursor of an open editor: the I-beam while the pointer is over it.
void setScreenIBeam() {
  // Replaces an existing override instead of pushing another, so entering the editor repeatedly
  // does not pile up cursors.
  if (QGuiApplication::overrideCursor() != nullptr) {
    QGuiApplication::changeOverrideCursor(Qt::IBeamCursor);
  } else {
    QGuiApplication::setOverrideCursor(Qt::IBeamCursor);
  }
}

// Empties the whole override stack, including cursors pushed by other code.
void resetScreenCursor() {
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}

// A press of the left or right button outside the editor's client rectangle.
bool pressOutside(const QWidget* editor, QEvent* e) {
  if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::NonClientAreaMouseButtonPress) {
    return false;
  }
  auto* m = static_cast<QMouseEvent*>(e);
  if (m->button() != Qt::LeftButton && m->button() != Qt::RightButton) return false;
  // The watched press may belong to another widget, so its position is compared through global
  // coordinates.
  return !editor->rect().contains(editor->mapFromGlobal(m->globalPosition().toPoint()));
}

// The keys that end editing are the filter's; the editor itself does not act on them.
bool isCloseKey(QEvent* e) {
  return e->type() == QEvent::KeyPress && KeyCloseResult(static_cast<QKeyEvent*>(e)->key()) != 0;
}

// Ctrl and Alt shortcuts are swallowed while editing; others pass on.
void editorShortCut(QKeyEvent* key, bool& handled) {
  handled = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
}

// The label edits' frame: one pixel of the client rectangle in the gray-text colour.
void drawGrayFrame(QWidget* w) {
  QPainter p(w);
  p.setPen(SystemColorOf(w->palette(), COLOR_GRAYTEXT));
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline in Qt covers one more column and row than the size given, hence the minus
  // one.
  p.drawRect(0, 0, w->width() - 1, w->height() - 1);
}

void drawLabelEditText(QLabel* label) {
  QPainter p(label);
  const TRect r = LabelEditTextRect({0, 0, label->width(), label->height()}, label->alignment());
  p.setFont(label->font());
  p.setPen(label->palette().color(label->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                  QPalette::WindowText));
  const Qt::Alignment h = label->alignment() & Qt::AlignHorizontal_Mask;
  p.drawText(QRect(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0), int(h | Qt::AlignTop), label->text());
}

}  // namespace

// Creates the editor on first use, without a parent. After FreeCaptureEditors the next call makes
// a new one, so callers should fetch it each time and not store the pointer.
TCaptureEdit* CaptureEdit() {
  TCaptureEdit*& e = captureEditSlot();
  if (e == nullptr) {
    e = new TCaptureEdit();
    e->hide();
  }
  return e;
}

TCaptureNumEdit* CaptureNumEdit() {
  TCaptureNumEdit*& e = captureNumEditSlot();
  if (e == nullptr) {
    e = new TCaptureNumEdit();
    e->hide();
  }
  return e;
}

void FreeCaptureEditors() {
  // The slot is cleared after the delete, not before: the destructor of an open editor runs its
  // exit callback, which fetches the editor through the slot and would otherwise create a second
  // one.
  delete captureEditSlot();
  captureEditSlot() = nullptr;
  delete captureNumEditSlot();
  captureNumEditSlot() = nullptr;
}

// For a client of {0, 0, 100, 20}, left-aligned text gets {3, 2, 96, 22}, right-aligned {4, 2, 97,
// 22} and centred {0, 2, 100, 22}.
TRect LabelEditTextRect(const TRect& client, Qt::Alignment alignment) {
  TRect r{client.x0, client.y0 + 2, client.x1, client.y1 + 2};
  if (alignment & Qt::AlignRight) {
    r.x0 = std::max(r.x0 - 3, client.x0 + 4);
    r.x1 -= 3;
  } else if (!(alignment & Qt::AlignHCenter)) {
    r.x0 += 3;
    r.x1 = std::min(r.x1 + 3, client.x1 - 4);
  }
  return r;
}

// --- the in-place editors

template <class Edit>
TCaptureEditor<Edit>::~TCaptureEditor() {
  if (FDown) DoExit();
}

template <class Edit>
void TCaptureEditor<Edit>::DoEnter() {
  // FDown marks an edit in progress, so a second call cannot take over the handlers twice.
  if (FDown) return;
  FDown = true;
  // A new edit has no result yet: a plain focus loss must not report the previous one.
  FEditResult = 0;
  FHandlers.TakeOver(
      [this](const platform::qt::AppMessage& msg, bool& handled) { AppMessage(msg, handled); },
      editorShortCut, [this](QObject* sender) { AppDeactivate(sender); });
}

template <class Edit>
void TCaptureEditor<Edit>::DoExit() {
  if (!FDown) return;
  // Cleared before anything else because leaving the focus, or hiding the editor in the callback,
  // can bring focusOutEvent back here; that nested call then returns at once.
  FDown = false;
  LeaveFocus();
  // A copy: the notification may replace or clear the handler while it runs.
  const auto onExit = FOnExit;
  if (onExit) onExit();
  endHandlers();
}

template <class Edit>
void TCaptureEditor<Edit>::endHandlers() {
  FHandlers.Restore();
  resetScreenCursor();
}

template <class Edit>
bool TCaptureEditor<Edit>::event(QEvent* event) {
  if (isCloseKey(event)) return true;
  return Edit::event(event);
}

// A focus loss sets no result of its own. If none was stored before, it is still 0 and the exit
// code drops the typed text.
template <class Edit>
void TCaptureEditor<Edit>::focusOutEvent(QFocusEvent* event) {
  Edit::focusOutEvent(event);
  DoExit();
}

template <class Edit>
void TCaptureEditor<Edit>::enterEvent(QEnterEvent* event) {
  Edit::enterEvent(event);
  if (BeginControlHover(this)) setScreenIBeam();
}

template <class Edit>
void TCaptureEditor<Edit>::leaveEvent(QEvent* event) {
  Edit::leaveEvent(event);
  if (CanControlHover(this)) resetScreenCursor();
}

// Sees input meant for the whole application while an edit is open. It never sets the handled
// flag, so the events it reacts to still travel on.
template <class Edit>
void TCaptureEditor<Edit>::AppMessage(const platform::qt::AppMessage& msg, bool&) {
  if (!WatchesInput()) return;
  if (pressOutside(this, msg.event)) {
    FEditResult = 1;
    DoExit();  // the press still reaches what was clicked
    return;
  }
  if (msg.event->type() != QEvent::KeyPress) return;
  auto* key = static_cast<QKeyEvent*>(msg.event);
  const Integer result = KeyCloseResult(key->key());
  if (result != 0) EndByKey(key, result);
}

template <class Edit>
void TCaptureEditor<Edit>::EndByKey(QKeyEvent*, Integer result) {
  FEditResult = result;
  DoExit();
}

template <class Edit>
void TCaptureEditor<Edit>::AppDeactivate(QObject* sender) {
  // Switching to another application counts as accepting the text, with the same result as a press
  // outside.
  FEditResult = 1;
  DoExit();
  // DoExit has given the handlers back by now, so this reads the deactivation handler that was in
  // place before the edit and passes the event on to it.
  const auto restored = platform::qt::AppEventFilter::instance().deactivateHandler();
  if (restored) restored(sender);
}

// The member bodies live here and not in a header, so the two variants in use are instantiated
// explicitly.
template class TCaptureEditor<QLineEdit>;
template class TCaptureEditor<TCustomNumEdit>;

TCaptureNumEdit::~TCaptureNumEdit() {
  // Ends as a focus loss would, while the numeric editor is still whole.
  if (FDown) DoExit();
}

void TCaptureNumEdit::LeaveFocus() {
  // The focus goes to the parent first (the edit's own focus-out commits its text there).
  if (QWidget* p = parentWidget()) p->setFocus(Qt::OtherFocusReason);
}

void TCaptureNumEdit::EndByKey(QKeyEvent* key, Integer result) {
  // Tab and Shift+Tab take a separate way out that tells the owner the direction; other closing
  // keys end the edit in the usual way.
  if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
    TCaptureEditor::EndByKey(key, result);
    return;
  }
  FEditResult = result;
  TabExit(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
}

void TCaptureNumEdit::TabExit(bool shift) {
  if (!FDown) return;
  FDown = false;
  LeaveFocus();
  // Unlike DoExit, this restores the handlers before notifying. The tab callback can start the
  // next edit in this same editor, and restoring afterwards would undo the takeover of that new
  // edit.
  endHandlers();
  // Both callbacks are copied because EndNumEdit clears them while they run. Just one is called,
  // so a tab callback must also do the closing work of the exit callback.
  const auto onTabExit = FOnTabExit;
  const auto onExit = FOnExit;
  if (onTabExit) {
    onTabExit(shift);
  } else if (onExit) {
    onExit();
  }
}

// --- the text label edit

TCustomLabelEdit::TCustomLabelEdit(QWidget* parent) : QLabel(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, SystemColorOf(p, COLOR_WINDOW));
  setPalette(p);
}

// The editor is shared, so this is true while any text label is being edited, not just this one.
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
  // Set before the text, which the editor would cut to its current limit. A label without a
  // positive limit gets 32767, QLineEdit's default.
  e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
  e->setText(text());
  e->SetOnExit([this] { EditExit(); });
  e->setParent(parentWidget());
  e->setGeometry(geometry());
  e->show();
  e->setGeometry(geometry());
  e->setFocus(Qt::MouseFocusReason);
  // While another widget holds a mouse grab, clicks would not reach the editor.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  e->DoEnter();
  NotifyEditEnter();
  event->accept();  // the press that started editing goes no further up
}

// OnEditExit fires while the editor is still visible and the label still has its old text. The
// text is taken over only for result 1 and only if it differs, so an unchanged text fires no
// OnChange.
void TCustomLabelEdit::EditExit() {
  TCaptureEdit* editor = CaptureEdit();
  NotifyEditExit();
  if (editor->EditResult() == 1 && editor->text() != text()) {
    setText(editor->text());
    NotifyChange();
  }
  editor->SetOnExit(nullptr);
  editor->hide();
  // A Qt parent deletes its children, so the shared editor must not stay attached once the edit is
  // over.
  editor->setParent(nullptr);
}

void TCustomLabelEdit::paintEvent(QPaintEvent*) {
  drawLabelEditText(this);
  drawGrayFrame(this);
}

void TCustomLabelEdit::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  if (BeginControlHover(this) && !FReadOnly) {
    // Keeps the cursor to give back in leaveEvent, which tests the read-only flag in the same way.
    FOldCursor = cursor();
    setCursor(Qt::IBeamCursor);
  }
}

void TCustomLabelEdit::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  if (CanControlHover(this) && !FReadOnly) setCursor(FOldCursor);
}

// --- the numeric editing shared by the label edit and the popup's value field

void BeginNumEdit(TNumMngr* model, const TNumEditRequest& request) {
  TCaptureNumEdit* e = CaptureNumEdit();
  e->SetAssociate(model);
  e->setGeometry(request.bounds);
  e->setFrame(request.frame);
  e->setFont(request.font);
  e->SetFormatString(request.formatString);
  e->setMaxLength(request.maxLength > 0 ? request.maxLength : 32767);
  e->SetOnExit(request.onExit);
  e->SetOnTabExit(request.onTabExit);
  e->setParent(request.parent);
  e->show();
  // Set a second time because setParent moves a widget to the origin of its new parent.
  e->setGeometry(request.bounds);
  // Filled in after the model and the format string are set, so the edit starts from the text of
  // the request.
  e->setText(request.text);
  e->setFocus(Qt::MouseFocusReason);
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  e->DoEnter();
}

// Result 1 parses the typed text as a decimal number with the interface's separator; any other
// result puts back the value from before the edit. The editor is released even when there is no
// model.
void EndNumEdit(TNumMngr* model, Single oldValue) {
  TCaptureNumEdit* editor = CaptureNumEdit();
  if (model != nullptr) {
    if (editor->EditResult() == 1) {
      model->SetString(editor, editor->text().toStdU16String(), 10, uiDecimalSeparator().unicode());
    } else {
      model->SetValue(oldValue);
    }
  }
  editor->SetOnExit(nullptr);
  editor->SetOnTabExit(nullptr);
  editor->hide();
  editor->setParent(nullptr);
  // Detaches the model, so the shared editor does not keep pointing at it between edits.
  editor->SetAssociate(nullptr);
}

// Sends a synthetic left press, handled before the call returns, so a label reached by Tab starts
// editing just as if clicked. A null control, as at the end of a tab chain, does nothing.
void PressAtCentre(QWidget* control) {
  if (control == nullptr) return;
  const QPoint local(control->width() / 2, control->height() / 2);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(control->mapToGlobal(local)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(control, &press);
}

// --- the numeric label edit

TCustomNumLabelEdit::TCustomNumLabelEdit(QWidget* parent) : TCustomNumLabel(parent) {}

void TCustomNumLabelEdit::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  ApplyReadOnlyToMouse(this, value);
}

bool TCustomNumLabelEdit::IsEditing() const { return CaptureNumEdit()->isVisible(); }

void TCustomNumLabelEdit::NotifyEditEnter() {
  if (FOnEditEnter) FOnEditEnter(this);
}
void TCustomNumLabelEdit::NotifyEditExit() {
  if (FOnEditExit) FOnEditExit(this);
}

void TCustomNumLabelEdit::mousePressEvent(QMouseEvent* event) {
  TCustomNumLabel::mousePressEvent(event);
  // Editing needs the model's value: without a model the label stays a label.
  if (event->button() != Qt::LeftButton || !CanGraphicHover(this) || IsEditing() ||
      Associate() == nullptr) {
    return;
  }
  // Read before the edit begins, because the editor works on the same model and this is the value
  // a cancelled edit returns to.
  FOldValue = Associate()->Value();
  TNumEditRequest r;
  r.parent = parentWidget();
  r.bounds = geometry();
  r.font = font();
  r.formatString = FFormatString;
  r.maxLength = FMaxLength;
  r.text = text();
  r.onExit = [this] { EditExit(); };
  r.onTabExit = [this](bool shift) { EditTabExit(shift); };
  BeginNumEdit(Associate(), r);
  NotifyEditEnter();
  event->accept();  // the press that started editing goes no further up
}

void TCustomNumLabelEdit::EditExit() {
  // The handler runs before EndNumEdit, so the model does not yet have its final value at this
  // point.
  NotifyEditExit();
  EndNumEdit(Associate(), FOldValue);
}

void TCustomNumLabelEdit::EditTabExit(bool shift) {
  // Has to finish first: the next label ignores a press while the shared editor is still visible.
  EditExit();
  PressAtCentre(shift ? FTabPrev.data() : FTabNext.data());
}

void TCustomNumLabelEdit::paintEvent(QPaintEvent*) {
  {
    // The inner block ends this painter before the helpers open their own, as Qt allows one active
    // painter per widget.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
  }
  drawLabelEditText(this);
  drawGrayFrame(this);
}

void TCustomNumLabelEdit::enterEvent(QEnterEvent* event) {
  TCustomNumLabel::enterEvent(event);
  if (BeginControlHover(this)) {
    FOldCursor = cursor();
    setCursor(Qt::IBeamCursor);
  }
}

void TCustomNumLabelEdit::leaveEvent(QEvent* event) {
  TCustomNumLabel::leaveEvent(event);
  if (CanControlHover(this)) setCursor(FOldCursor);
}

}  // namespace vg::ui
