/*
 * Gives forms the user-interface font and runs dialogs, popups and the hover tests of custom
 * controls. A popup's life goes from ShowPopUp, which notifies, takes over the application's
 * handlers and places the window, to ClosePopUp, which gives the handlers back, hides and
 * notifies. In between, the installed handlers decide when to close and set FPopupResult before
 * calling ClosePopUp, so that the close notification can read it. They share FInModal, which
 * messages and deactivation refresh and the shortcut handler merely reads.
 */
#include "ui/baseForms.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "ui/qtRect.h"
#include "ui/theme.h"
#include "ui/uiClock.h"

namespace vg::ui {
namespace {

constexpr Byte kDefaultCharset = 1;

// Falls back to the primary screen, and to an empty rectangle when there is no screen at all.
TRect virtualScreenOf(const QWidget* w) {
  QScreen* s = w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
  return s != nullptr ? toRect(s->virtualGeometry()) : TRect{};
}

void applyUIFont(QWidget* w) {
  QFont f = w->font();
  if (SetUIFont(f, kDefaultCharset)) w->setFont(f);
}

}  // namespace

void TAppHandlers::TakeOver(platform::qt::MessageHandler message,
                            platform::qt::ShortCutHandler shortCut,
                            platform::qt::DeactivateHandler deactivate) {
  auto& filter = platform::qt::AppEventFilter::instance();
  // Only the first call saves the handlers in force. A second call without Restore replaces the
  // installed ones but keeps the first saved set; saving again would store the owner's own
  // handlers as the ones to return to.
  if (!FTaken) {
    FOldMessage = filter.messageHandler();
    FOldShortCut = filter.shortCutHandler();
    FOldDeactivate = filter.deactivateHandler();
    FTaken = true;
  }
  filter.setMessageHandler(std::move(message));
  filter.setShortCutHandler(std::move(shortCut));
  filter.setDeactivateHandler(std::move(deactivate));
}

void TAppHandlers::Restore() {
  if (!FTaken) return;
  FTaken = false;
  auto& filter = platform::qt::AppEventFilter::instance();
  filter.setMessageHandler(std::move(FOldMessage));
  filter.setShortCutHandler(std::move(FOldShortCut));
  filter.setDeactivateHandler(std::move(FOldDeactivate));
  // A moved-from std::function has an unspecified value, so the saved handlers are cleared
  // explicitly.
  FOldMessage = nullptr;
  FOldShortCut = nullptr;
  FOldDeactivate = nullptr;
}

TBaseForm::TBaseForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  applyUIFont(this);
}

TRect TBaseForm::virtualScreenRect() const { return virtualScreenOf(this); }
TRect TBaseForm::windowRect() const { return toRect(frameGeometry()); }
void TBaseForm::setLeftTop(TPoint p) { move(p.x, p.y); }

bool isAnyFormModal() { return QApplication::activeModalWidget() != nullptr; }

TDialogBaseForm::TDialogBaseForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  applyUIFont(this);
  resize(320, 80);
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setGeometry(216, 8, 88, 20);
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  ButtonCancel->setGeometry(216, 40, 88, 20);
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  // Calls done directly, past the reject override, which in dmOK would turn the cancel into an OK.
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TDialogBaseForm::SetDialogMode(TDialogMode value) {
  if (value == FDialogMode) return;
  FDialogMode = value;
  ButtonCancel->setVisible(value == dmOKCancel);
}

void TDialogBaseForm::ButtonOKClick() {
  // The focused control gets its focus-out (a numeric edit commits there) before the close.
  ButtonOK->setFocus(Qt::OtherFocusReason);
  // Delivers what the focus change has posted while the dialog is still open, so a commit that
  // relies on posted events is finished before accept.
  QApplication::sendPostedEvents();
  accept();
}

void TDialogBaseForm::reject() {
  // Esc stands for Cancel; in dmOK there is no Cancel and Esc triggers OK.
  if (FDialogMode == dmOK) {
    ButtonOKClick();
  } else {
    QDialog::reject();
  }
}

void TDialogBaseForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The buttons are anchored to the top and right edges (16 pixels from the right).
  ButtonOK->move(width() - 104, 8);
  // 104 is the button width 88 plus the margin 16: at the initial width 320 both buttons stand at
  // x = 216, as the constructor places them.
  ButtonCancel->move(width() - 104, 40);
}

TRect TDialogBaseForm::virtualScreenRect() const { return virtualScreenOf(this); }
TRect TDialogBaseForm::windowRect() const { return toRect(frameGeometry()); }
// For a window, move places the frame's corner, not the client area's, so it matches the corner
// that windowRect reports.
void TDialogBaseForm::setLeftTop(TPoint p) { move(p.x, p.y); }

TPopupBaseForm::TPopupBaseForm(QWidget* parent)
    : TBaseForm(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  resize(200, 80);
}

TPopupBaseForm::~TPopupBaseForm() {
  // A popup freed while shown leaves no handler of its own behind.
  FHandlers.Restore();
  FDown = false;
}

void TPopupBaseForm::DoPopupOpen() {
  if (FOnPopupOpen) FOnPopupOpen(this);
}

void TPopupBaseForm::DoPopupClose() {
  // A copy: the owner may clear the notification, or schedule the popup's end, while it runs.
  const Notify notify = FOnPopupClose;
  if (notify) notify(this);
}

void TPopupBaseForm::ShowPopUp(Integer x, Integer y, const TRect* exclude) {
  if (FDown) return;
  // Starts the clock that the button release is measured against.
  if (FDragClose) {
    FDragging = true;
    FLastPos = GetCursorPosInControl(this);
    FLastTime = timeGetTime();
  }
  DoPopupOpen();
  FDown = true;
  FPopupResult = 0;
  FHandlers.TakeOver(
      [this](const platform::qt::AppMessage& msg, bool& handled) { AppMessage(msg, handled); },
      [this](QKeyEvent* key, bool& handled) { AppShortCut(key, handled); },
      [this](QObject* sender) { AppDeactivate(sender); });
  LoadSettings();
  // Built after the open notification and LoadSettings, so a size set in either counts. At (100,
  // 50) a 200 x 80 popup gives 100, 50, 300, 130 before fitting.
  TRect r{x, y, x + width(), y + height()};
  const QPoint cursor = QCursor::pos();
  const TPoint p{cursor.x(), cursor.y()};
  if (exclude == nullptr) {
    FitRectToMonitor(r, p);
  } else {
    PlacePopupRect(r, p, *exclude);
  }
  setGeometry(r.x0, r.y0, width(), height());
  show();
  // Repeated after show, so that the computed position holds even if showing moved the window; the
  // size is read afresh.
  setGeometry(r.x0, r.y0, width(), height());
  // Drops any result set while the popup was being opened.
  FPopupResult = 0;
}

void TPopupBaseForm::ClosePopUp() {
  // Not shown: the saved handlers are empty and must not replace the application's.
  if (!FDown) return;
  // Restored before hide, so that a deactivation caused by hiding no longer reaches this popup.
  // FDown is cleared before the notification, which may therefore show the popup again.
  FHandlers.Restore();
  hide();
  FDown = false;
  DoPopupClose();
}

// Leaves the handled flag untouched, also when the message closes the popup.
void TPopupBaseForm::AppMessage(const platform::qt::AppMessage& msg, bool&) {
  FInModal = isAnyFormModal();
  QEvent* e = msg.event;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() != Qt::LeftButton && m->button() != Qt::RightButton) return;
      if (!frameGeometry().contains(m->globalPosition().toPoint())) {
        FPopupResult = 1;
        ClosePopUp();
      }
      return;
    }
    case QEvent::KeyPress: {
      if (FInModal) return;
      const Integer result = KeyCloseResult(static_cast<QKeyEvent*>(e)->key());
      if (result != 0) {
        FPopupResult = result;
        ClosePopUp();
      }
      return;
    }
    case QEvent::MouseButtonRelease: {
      if (FInModal || static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return;
      // With drag close armed, a release at least FDragCloseTime after opening closes the popup;
      // an earlier one disarms it and the popup stays. Opened at 5000, a release at 5400 (400 <
      // 1000) keeps it open, one at 6200 closes it. The unsigned difference also holds across a
      // wrap of the counter.
      if (FDragClose && FDragging && Cardinal(timeGetTime() - FLastTime) >= FDragCloseTime) {
        FPopupResult = 1;
        ClosePopUp();
      } else {
        FDragClose = false;
      }
      return;
    }
    default:
      return;
  }
}

void TPopupBaseForm::AppDeactivate(QObject* sender) {
  FInModal = isAnyFormModal();
  // A modal dialog keeps the popup open, and the deactivation is then not passed on.
  if (FInModal) return;
  FPopupResult = 1;
  ClosePopUp();
  // The restored handler still learns of the deactivation.
  const auto restored = platform::qt::AppEventFilter::instance().deactivateHandler();
  if (restored) restored(sender);
}

// Claims shortcuts while the popup is shown, except under a modal dialog; FInModal is as the last
// message or deactivation left it.
void TPopupBaseForm::AppShortCut(QKeyEvent*, bool& handled) { handled = !FInModal; }

Integer KeyCloseResult(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab and the keypad's key as Enter, apart from Return.
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      return 1;
    case Qt::Key_Escape:
      return 2;
    default:
      return 0;
  }
}

namespace {
constexpr char kNoStdEvents[] = "vgNoStdEvents";
}

void SetNoStdEvents(QWidget* control, bool on) { control->setProperty(kNoStdEvents, on); }
// A control that never had the property set yields an invalid variant, which reads as false.
bool HasNoStdEvents(const QWidget* control) { return control->property(kNoStdEvents).toBool(); }

void ApplyReadOnlyToMouse(QWidget* control, bool readOnly) {
  if (readOnly) {
    SetNoStdEvents(control, true);
  } else if (control->isEnabled()) {
    // On a disabled control the flag keeps its value, so this must be called again once the
    // control is enabled.
    SetNoStdEvents(control, false);
  }
}

void SendLeaveToSiblings(QWidget* control) {
  QWidget* parent = control->parentWidget();
  if (parent == nullptr) return;
  // A copy of the list, so the loop's iterators stay valid if a leave handler adds or removes
  // children.
  const QObjectList children = parent->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* w = qobject_cast<QWidget*>(*it);
    if (w == nullptr || w == control || w->isWindow()) continue;
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
  }
}

bool CanGraphicHover(const QWidget* control) {
  return control->isVisible() && control->isEnabled() && !HasNoStdEvents(control);
}

bool CanControlHover(const QWidget* control) {
  // Differs from the graphic test in that a mouse grab, even the control's own, rules out
  // hovering.
  return CanGraphicHover(control) && QWidget::mouseGrabber() == nullptr;
}

bool BeginControlHover(QWidget* control) {
  // Tested first, so a control that may not hover leaves its siblings' hover state alone.
  if (!CanControlHover(control)) return false;
  SendLeaveToSiblings(control);
  return true;
}

bool BeginGraphicHover(QWidget* control) {
  if (!CanGraphicHover(control)) return false;
  SendLeaveToSiblings(control);
  return true;
}

}  // namespace vg::ui
