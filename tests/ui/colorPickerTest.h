// Shared by the colour picker, cell and dialog tests: the themed headless application, a shown
// host window, and mouse events sent straight to a control.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "ui/appearanceManager.h"
#include "ui/colorValue.h"
#include "ui/theme.h"
#include "uiTestApp.h"

namespace vg::test {

// Tests that share this fixture also share the application, the palette and the one appearance
// manager; each test gets its own host, and controls created as its children go with it.
class ColorControls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    uiApp();
    QApplication::setPalette(fixedPalette());
    ui::SetThemeColor32(fixedPalette());
    // The null test lets several suites in one process run this set-up, creating the manager just
    // once.
    if (ui::AppearanceManager == nullptr) ui::CreateAppearanceManager();
  }
  void SetUp() override {
    host.resize(640, 480);
    host.show();
  }
  QWidget host;
};

inline const ui::TColorPickerValue kRed = ui::RGBToPickerValue({1, 0, 0});

inline void sendMouse(QWidget* w, QEvent::Type type, int x, int y,
                      Qt::MouseButton button = Qt::LeftButton) {
  // Qt reports a move without a causing button and a release without the released button among
  // those held, so a drag shows the button only in held.
  const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : button;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), b, held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}
inline void press(QWidget* w, int x, int y) { sendMouse(w, QEvent::MouseButtonPress, x, y); }
inline void drag(QWidget* w, int x, int y) { sendMouse(w, QEvent::MouseMove, x, y); }
inline void release(QWidget* w, int x, int y) { sendMouse(w, QEvent::MouseButtonRelease, x, y); }
// Both events go to w, so w must outlive its own press handler.
inline void click(QWidget* w, int x, int y) {
  press(w, x, y);
  release(w, x, y);
}

}  // namespace vg::test
