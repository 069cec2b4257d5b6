/*
 * Shows how far a long operation has come and connects that display to the engine's progress
 * hooks. showProgressDlg creates the dialog, sets its texts and starts it; after that each step
 * goes through setStep, which turns the count into a percentage. The operation holds the
 * user-interface thread, so changes call repaint() directly and do not wait for the event loop.
 * The hooks convert the engine's handle and UTF-16 texts and pass them to the same functions.
 */
#include "ui/progressDlg.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <string_view>

#include "platform/progress.h"

namespace vg::ui {
namespace {

// The QPointer becomes null when the window is destroyed, so setCaption and hookShow never see a
// dangling pointer.
QPointer<QWidget>& mainWindow() {
  static QPointer<QWidget> w;
  return w;
}

QLabel* makeLabel(QWidget* parent, int x, int y, int w, int h) {
  auto* l = new QLabel(parent);
  l->setGeometry(x, y, w, h);
  return l;
}

}  // namespace

void setProgressMainWindow(QWidget* w) { mainWindow() = w; }

// With CustomizeWindowHint only the hints named here apply, so the title bar has no close button.
TProgressDlg::TProgressDlg(QWidget* owner)
    : TBaseForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setFixedSize(272, 88);
  Label1 = makeLabel(this, 16, 12, 240, 13);
  Label2 = makeLabel(this, 16, 36, 240, 13);
  Label3 = makeLabel(this, 224, 61, 32, 13);
  Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label3->setText(QStringLiteral("100%"));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(16, 60, 205, 15);
  ProgressBar1->setRange(0, 100);
  // Label3 shows the percentage beside the bar.
  ProgressBar1->setTextVisible(false);
}

void TProgressDlg::setCaption(const QString& t) {
  QString caption = t;
  if (caption.isEmpty() && mainWindow() != nullptr) caption = mainWindow()->windowTitle();
  setWindowTitle(caption);
  repaint();
}

void TProgressDlg::setMsg1(TProgressDlg* dlg, const QString& t) {
  if (dlg == nullptr) return;
  dlg->Label1->setText(t);
  dlg->repaint();
}

void TProgressDlg::setMsg2(TProgressDlg* dlg, const QString& t) {
  if (dlg == nullptr) return;
  dlg->Label2->setText(t);
  dlg->repaint();
}

void TProgressDlg::setCaptions(const QString& t, const QString& s0, const QString& s1) {
  setCaption(t);
  setMsg1(this, s0);
  setMsg2(this, s1);
}

Integer TProgressDlg::reset(TProgressDlg* dlg, Integer stp, Integer val) {
  if (dlg == nullptr) return 0;
  // At least 1, because setStep divides by it.
  dlg->steps = std::max(stp, 1);
  return setStep(dlg, val);
}

bool TProgressDlg::start(QWidget* owner, Integer stp, Integer val, bool showTop) {
  ownerForm = owner;
  reset(this, stp, val);
  // Changing a window flag hides a visible window, so this must come before show().
  if (showTop) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (owner != nullptr) {
    const QRect o = owner->window()->frameGeometry();
    // Centres the dialog on the owner's window: a frame at (100, 100) of 800 x 600 has its centre
    // at (499, 399), and less the dialog's own (135, 43) that gives (364, 356).
    move(o.center() - rect().center());
  }
  show();
  repaint();
  return true;
}

Integer TProgressDlg::setStep(TProgressDlg* dlg, Integer v) {
  if (dlg == nullptr) return 0;
  dlg->value = v;
  // Multiplied in 64 bits so that large counts do not overflow, and rounded down: step 3 of 8
  // gives 300 / 8 = 37. Counts past the last step stay at 100.
  const Integer percent = std::min(Integer(std::int64_t(v) * 100 / dlg->steps), 100);
  dlg->ProgressBar1->setValue(percent);
  dlg->Label3->setText(QString::number(percent) + QLatin1Char('%'));
  dlg->repaint();
  return percent;
}

Integer TProgressDlg::incStep(Integer d) { return setStep(this, value + d); }

Integer TProgressDlg::incStep(TProgressDlg* dlg, Integer d) {
  return dlg == nullptr ? 0 : dlg->incStep(d);
}

TProgressDlg* showProgressDlg(QWidget* owner, Integer steps, const QString& msg1,
                              const QString& msg2, bool showTop) {
  TProgressDlg* dlg = nullptr;
  try {
    dlg = new TProgressDlg(owner);
    dlg->setCaptions(QString(), msg1, msg2);
    dlg->start(owner, steps, 0, showTop);
  } catch (...) {
    // Still null if the constructor threw, and deleting null does nothing.
    delete dlg;
    return nullptr;
  }
  return dlg;
}

namespace {

// The engine's opaque dialog handle is this dialog.
TProgressDlg* dialogOf(vg::TProgressDlg* d) { return reinterpret_cast<TProgressDlg*>(d); }

QString fromU16(std::u16string_view t) { return QString::fromUtf16(t.data(), qsizetype(t.size())); }

// A dialog that could not be created reaches the engine as null, which the other hooks accept.
vg::TProgressDlg* hookShow(Integer steps, std::u16string_view msg1, std::u16string_view msg2) {
  return reinterpret_cast<vg::TProgressDlg*>(
      showProgressDlg(mainWindow(), steps, fromU16(msg1), fromU16(msg2), false));
}

void hookClose(vg::TProgressDlg* d) { delete dialogOf(d); }

void hookSetMsg2(vg::TProgressDlg* d, std::u16string_view text) {
  TProgressDlg::setMsg2(dialogOf(d), fromU16(text));
}

void hookIncStep(vg::TProgressDlg* d, Integer n) { TProgressDlg::incStep(dialogOf(d), n); }

// Repaints and window-system work only: no click or key reaches the program meanwhile.
void hookPump() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

void installProgressHooks() {
  // The hooks are matched by position, so their order must follow the declaration of the hook
  // structure.
  setProgressHooks({hookShow, hookClose, hookSetMsg2, hookIncStep, hookPump});
}

}  // namespace vg::ui
