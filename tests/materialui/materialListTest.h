// Shared pieces of the material list tests: the themed headless application, nib and set
// builders, and the editor hooks' spies.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <vector>

#include "materials/builtinIcons.h"
#include "materials/penShapeMngr.h"
#include "materialui/presetEditorHooks.h"
#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"

namespace vg::ui::mltest {

// An enabled standard nib of radius r pixels.
inline std::unique_ptr<CPenShapeObj> roundNib(Single r) {
  auto nib = std::make_unique<CPenShapeObj>();
  nib->setData(nullptr, nullptr, nullptr);
  nib->setRadiusSingle(r);
  return nib;
}

// A nib set of nibs with the given radii, the first current.
inline void fillNibs(CPenShapeMngr& set, std::initializer_list<Single> radii) {
  for (Single r : radii) set.appendShape(roundNib(r));
  set.setCurIndex(0);
  set.setModified(false);
}

// Counts the editor hook calls; each answers ok.
struct EditorSpy {
  int brush = 0, nibAdded = 0, nibEdited = 0, tone = 0, grad = 0;
  bool ok = true;
  TPresetEditorHooks old;
  EditorSpy() {
    TPresetEditorHooks h;
    h.EditPenMethodPresets = [this](TPenMethodListView&) { return ++brush, ok; };
    h.AddAndEditPenNib = [this](TPenNibListView&, bool added) {
      ++(added ? nibAdded : nibEdited);
      return ok;
    };
    h.ShowToneEditor = [this](TToneListView&) { return ++tone, ok; };
    h.ShowGradEditor = [this](TGradientListView&) { return ++grad, ok; };
    old = installPresetEditorHooks(std::move(h));
  }
  ~EditorSpy() { installPresetEditorHooks(std::move(old)); }
};

class MaterialListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vg::test::uiApp();
    QApplication::setPalette(vg::test::fixedPalette());
    SetThemeColor32();
    CreateAppearanceManager();
    CreateGlyphManager();
    setBuiltinIconStore(&builtinIconStore());
  }
  static void TearDownTestSuite() {
    setBuiltinIconStore(nullptr);
    FreeGlyphManager();
    FreeAppearanceManager();
  }

  QWidget m_host;
};

}  // namespace vg::ui::mltest
