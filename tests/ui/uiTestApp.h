// The headless application the user-interface tests run in (QT_QPA_PLATFORM=offscreen).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"

namespace vg::test {

inline QApplication& uiApp() {
  if (QApplication::instance() == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "ui_test";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
  }
  return *static_cast<QApplication*>(QApplication::instance());
}

// A palette with every colour the theme reads set to a known value.
inline QPalette fixedPalette() {
  QPalette p;
  const auto set = [&](QPalette::ColorRole role, QColor c) {
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      p.setColor(g, role, c);
  };
  set(QPalette::Window, QColor(240, 240, 240));
  set(QPalette::WindowText, QColor(0, 0, 0));
  set(QPalette::Base, QColor(20, 200, 255));
  set(QPalette::Text, QColor(10, 20, 30));
  set(QPalette::Button, QColor(212, 208, 200));
  set(QPalette::ButtonText, QColor(0, 0, 0));
  set(QPalette::Light, QColor(255, 255, 255));
  set(QPalette::Midlight, QColor(227, 227, 227));
  set(QPalette::Dark, QColor(128, 128, 128));
  set(QPalette::Mid, QColor(160, 160, 160));
  set(QPalette::Shadow, QColor(64, 64, 64));
  set(QPalette::Highlight, QColor(0, 120, 215));
  set(QPalette::HighlightedText, QColor(255, 255, 255));
  set(QPalette::Link, QColor(0, 102, 204));
  set(QPalette::ToolTipBase, QColor(255, 255, 225));
  set(QPalette::ToolTipText, QColor(0, 0, 0));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(109, 109, 109));
  return p;
}

// A suite of control tests: the application with the fixed palette and the appearance manager
// made once for the suite, and the glyph manager made afresh too when Glyphs is set.
template <bool Glyphs>
class ThemedControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    uiApp();
    QApplication::setPalette(fixedPalette());
    ui::CreateAppearanceManager();
    if (Glyphs) {
      ui::FreeGlyphManager();
      ui::CreateGlyphManager();
    }
  }
  static void TearDownTestSuite() {
    if (Glyphs) ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
  }
};

}  // namespace vg::test
