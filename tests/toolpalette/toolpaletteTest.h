// Shared pieces of the document-bound list tests: the themed headless application and a
// drawing window with a document of its own, hosted without main window or palette.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>
#include <string>

#include "document/paper.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowUndo.h"
#include "rulers/rulerMngr.h"
#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"

namespace vg::tptest {

// The undo steps the window holds (undone and redone again to count them).
inline int undoSteps(TDrawWindow& w) {
  udUpdateType ut = 0;
  int n = 0;
  while (canUndo(w) && Undo(w, ut)) ++n;
  for (int i = 0; i < n; ++i) Redo(w, ut);
  return n;
}

class PaneListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    ui::SetThemeColor32(test::fixedPalette());
    ui::CreateAppearanceManager();
    ui::CreateGlyphManager();
    installRulerListFactory();
  }
  static void TearDownTestSuite() {
    ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
  }
  void SetUp() override {
    m_window = std::make_unique<TDrawWindow>(SDrawWindowLinks{});
    m_window->resize(300, 240);
    ASSERT_TRUE(m_window->CreateNewPaper("p", 64, 48, 72, false, false));
    m_window->UpdateFirstView();
  }
  void TearDown() override {
    if (m_window) m_window->StopMergeThread();
  }
  TDrawWindow& window() { return *m_window; }
  TPaper& paper() { return *m_window->Paper(); }
  bool undo() {
    udUpdateType ut = 0;
    return Undo(*m_window, ut);
  }
  bool redo() {
    udUpdateType ut = 0;
    return Redo(*m_window, ut);
  }
  bool modifiedCaption() const {
    const std::string c = m_window->caption();
    return c.find(" *") != std::string::npos;
  }

  std::unique_ptr<TDrawWindow> m_window;
};

}  // namespace vg::tptest
