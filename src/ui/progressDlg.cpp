#include "ui/progressDlg.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>

namespace vg::ui {
namespace {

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
  dlg->steps = std::max(stp, 1);
  return setStep(dlg, val);
}

bool TProgressDlg::start(QWidget* owner, Integer stp, Integer val, bool showTop) {
  ownerForm = owner;
  reset(this, stp, val);
  if (showTop) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (owner != nullptr) {
    const QRect o = owner->window()->frameGeometry();
    move(o.center() - rect().center());
  }
  show();
  repaint();
  return true;
}

Integer TProgressDlg::setStep(TProgressDlg* dlg, Integer v) {
  if (dlg == nullptr) return 0;
  dlg->value = v;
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
    delete dlg;
    return nullptr;
  }
  return dlg;
}

}  // namespace vg::ui
