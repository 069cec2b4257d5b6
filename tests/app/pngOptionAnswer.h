// Answers the next PNG options dialog as a user does: "with alpha" or "24 bit" clicked, then
// OK. What the dialog showed when it came up is kept in the shared answer.
#pragma once

#include <QApplication>
#include <QTimer>

#include <memory>

#include "dialogs/jpegOpt.h"

namespace vg::app::test {

struct PngOptionSeen {
  bool shown = false;
  bool startedTransparent = false;
};

inline std::shared_ptr<PngOptionSeen> answerPngOptions(bool transparent) {
  auto seen = std::make_shared<PngOptionSeen>();
  auto* t = new QTimer(qApp);
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, t, [t, transparent, seen] {
    auto* d = dynamic_cast<dialogs::TFormPngOption*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    t->stop();
    t->deleteLater();
    seen->shown = true;
    seen->startedTransparent = d->Bpp32Button->isChecked();
    (transparent ? d->Bpp32Button : d->Bpp24Button)->click();
    d->ButtonOK->click();
  });
  t->start();
  return seen;
}

}  // namespace vg::app::test
