// Drives the next modal dialog of a type: once it is up, the action runs on it (a user's
// clicks and keys); the action closes it or leaves it to the caller's runner.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <cstdlib>
#include <functional>

namespace vg::test {

template <class TForm>
void whenModal(std::function<void(TForm&)> act) {
  auto* t = new QTimer(qApp);
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, t, [t, act] {
    auto* d = dynamic_cast<TForm*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    t->stop();
    t->deleteLater();
    act(*d);
  });
  t->start();
}

// The field's text replaced by typed keys, as a user selects it all and types.
inline void typeInto(QLineEdit* e, const char* text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, QString::fromUtf8(text));
}

// With VG_DIALOG_SHOTS set, the widget's picture goes there as a PNG file.
inline void keepShot(QWidget& w, const char* name) {
  if (const char* dir = std::getenv("VG_DIALOG_SHOTS"))
    w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

}  // namespace vg::test
