// Screenshots compared with golden images in tests/ui/data, made once and checked by eye;
// VG_UPDATE_GOLDEN=1 writes them anew.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>
#include <QString>

#include <cstdlib>

namespace vg::test {

// Takes the pointer's hover and the keyboard focus off every widget of top's window, so that
// its shot looks the same whatever earlier tests did with the pointer and the focus.
inline void quietForShot(QWidget* top) {
  QWidget* window = top->window();
  if (QWidget* f = QApplication::focusWidget(); f != nullptr && window->isAncestorOf(f))
    f->clearFocus();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
  }
  QApplication::processEvents();
}

inline void expectGolden(const QImage& shot, const char* fileName) {
  const QImage image = shot.convertToFormat(QImage::Format_ARGB32);
  const QString path = QStringLiteral(VG_TEST_DATA_DIR "/") + QLatin1String(fileName);
  if (std::getenv("VG_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(image.save(path));
  }
  const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
  EXPECT_EQ(image, golden) << fileName;
}

}  // namespace vg::test
