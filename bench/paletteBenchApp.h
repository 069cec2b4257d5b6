// The headless application the palette benchmarks run in: offscreen, the theme colours, the
// appearance and glyph managers and the ruler list's factory, made once per process; and a
// palette with a drawing window of its own.
#pragma once

#include <QApplication>
#include <QWidget>

#include <memory>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "toolpalette/toolForm.h"

#include "rulers/rulerMngr.h"
#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"

namespace vgbench {

inline void ensurePaletteApp() {
  if (QApplication::instance() != nullptr) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "palette_bench";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);
  vg::ui::SetThemeColor32();
  vg::ui::CreateAppearanceManager();
  vg::ui::CreateGlyphManager();
  vg::installRulerListFactory();
}

// The palette and an 800 x 600 drawing window linked to it, whose new document is side x side;
// the palette is attached by whoever has finished the document.
struct PaletteWindow {
  std::unique_ptr<QWidget> owner;
  vg::TToolForm* form = nullptr;
  std::unique_ptr<vg::TDrawWindow> window;
  explicit PaletteWindow(vg::Integer side) {
    ensurePaletteApp();
    owner = std::make_unique<QWidget>();
    form = vg::createToolForm(owner.get(), nullptr, 96);
    form->InitFirstTime();
    vg::SDrawWindowLinks links;
    links.palette = form;
    window = std::make_unique<vg::TDrawWindow>(links);
    window->input().setPalette(form);
    window->resize(800, 600);
    window->CreateNewPaper("bench", side, side, 72, false, false);
  }
  PaletteWindow(const PaletteWindow&) = delete;
  PaletteWindow& operator=(const PaletteWindow&) = delete;
  ~PaletteWindow() {
    form->SetWindow(nullptr);
    window->StopMergeThread();
    window.reset();
    vg::destroyToolForm(form);
  }
};

}  // namespace vgbench
