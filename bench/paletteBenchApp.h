// The headless application the palette benchmarks run in: offscreen, the theme colours, the
// appearance and glyph managers and the ruler list's factory, made once per process.
#pragma once

#include <QApplication>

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

}  // namespace vgbench
