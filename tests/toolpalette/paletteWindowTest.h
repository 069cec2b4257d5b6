// A palette made as the program makes it (its first show done), with a drawing window of its
// own attached on request; the profile starts fresh for every test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "toolpalette/toolForm.h"
#include "ui/uiTestApp.h"

namespace vg::tptest {

class PaletteWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static QTemporaryDir dir;
    ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1);
    test::uiApp();
    appProfile() = CAppProfile{};
    owner = std::make_unique<QWidget>();
    form = createToolForm(owner.get(), m_host, 96);
    form->InitFirstTime();
  }
  void TearDown() override {
    if (window != nullptr) form->SetWindow(nullptr);
    window.reset();
    destroyToolForm(form);
    owner.reset();
  }
  // A shown window with a white document of w x h, attached to the palette.
  TDrawWindow* attach(Integer w = 320, Integer h = 240, IDrawWindowTools* tools = nullptr) {
    SDrawWindowLinks links;
    links.palette = form;
    links.tools = tools;
    window = std::make_unique<TDrawWindow>(links);
    window->input().setPalette(form);
    window->resize(400, 300);
    window->show();
    EXPECT_TRUE(window->CreateNewPaper("doc", w, h, 72, false, false));
    form->SetWindow(window.get());
    return window.get();
  }

  // The main window's services the palette is made with (nullptr: its own defaults).
  IPaletteHost* m_host = nullptr;
  std::unique_ptr<QWidget> owner;
  std::unique_ptr<TDrawWindow> window;
  TToolForm* form = nullptr;
};

}  // namespace vg::tptest
