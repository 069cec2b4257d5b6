// Answers the next new-document dialog as a user fills it: the unit picked, the width, height
// and resolution typed, the background clicked, then OK.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>

#include "dialogs/dlgNew.h"

namespace vg::app::test {

struct NewDocumentAnswer {
  const char* width = "1200";
  const char* height = "900";
  const char* dpi = "350";
  TUnitType unit = utpixel;
  bool transparent = false;
};

inline void typeInto(QLineEdit* e, const char* text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, QString::fromLatin1(text));
}

inline void answerNewDocument(NewDocumentAnswer a = {}) {
  auto* t = new QTimer(qApp);
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, t, [t, a] {
    auto* d = dynamic_cast<dialogs::TFormNew*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    t->stop();
    t->deleteLater();
    d->CmbWidth->setCurrentIndex(Integer(a.unit));
    typeInto(d->EdtWidth, a.width);
    typeInto(d->EdtHeight, a.height);
    typeInto(d->EdtResolution, a.dpi);
    (a.transparent ? d->RadTransparent : d->RadWhite)->click();
    QTest::keyClick(d->EdtResolution, Qt::Key_Return);
  });
  t->start();
}

}  // namespace vg::app::test
