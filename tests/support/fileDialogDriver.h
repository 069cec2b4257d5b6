// What the file dialog tests do as a user would: wait for the next modal file dialog, click a
// file in its list, pick a filter from its type box, type a name.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

namespace vg::test {

// Runs steps on the next modal file dialog once it is up (as a user acting on it).
inline void onNextFileDialog(std::function<void(QFileDialog&)> steps) {
  auto* t = new QTimer(qApp);
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, t, [t, steps] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (d == nullptr || !d->isVisible()) return;
    t->stop();
    t->deleteLater();
    steps(*d);
  });
  t->start();
}

inline QLineEdit* fileNameEdit(QFileDialog& d) {
  return d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Clicks the file in the dialog's list (waiting for the folder to be read); false when it
// never shows.
inline bool clickFile(QFileDialog& d, const QString& path) {
  auto* view = d.findChild<QListView*>(QStringLiteral("listView"));
  auto* model = d.findChild<QFileSystemModel*>();
  if (view == nullptr || model == nullptr) return false;
  for (int i = 0; i < 400; ++i) {
    const QModelIndex index = model->index(path);
    if (index.isValid() && view->model() == model) {
      view->scrollTo(index);
      const QRect r = view->visualRect(index);
      if (r.isValid()) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        return true;
      }
    }
    QTest::qWait(5);
  }
  return false;
}

// Picks the filter of the 1-based index from the type box with the keyboard.
inline void pickFilter(QFileDialog& d, int index) {
  auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (combo == nullptr) return;
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Home);
  for (int i = 1; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

// Types the name into the name field in place of what it holds.
inline void typeName(QFileDialog& d, const QString& name) {
  QLineEdit* edit = fileNameEdit(d);
  if (edit == nullptr) return;
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, name);
}

}  // namespace vg::test
