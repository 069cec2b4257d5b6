// Shared pieces of the preset editor tests: a fake program host and a brush set builder.
#pragma once

#include <functional>
#include <string>

#include "core/TrueCnvs.h"
#include "materialListTest.h"
#include "materials/penMethodMngr.h"
#include "materialui/presetEditorHost.h"

namespace vg::ui::edtest {

// The host the program would install: the sets, a document picture and a chosen file.
struct FakeEditorHost : IPresetEditorHost {
  CPenMethodMngr* brushes = nullptr;
  CPenShapeMngr* nibs = nullptr;
  const TPaintParam* palette = nullptr;
  const TMTC* document = nullptr;
  std::string chosenFile;
  int reads = 0;
  IPresetEditorHost* old = nullptr;

  FakeEditorHost() { old = installPresetEditorHost(this); }
  ~FakeEditorHost() override { installPresetEditorHost(old); }
  CPenMethodMngr* BrushSet() const override { return brushes; }
  CPenShapeMngr* NibSet() const override { return nibs; }
  const TPaintParam* PaletteBrush() const override { return palette; }
  bool HasDocument() const override { return document != nullptr; }
  bool ReadMergedImage(const std::function<void(const TMTC&)>& read) override {
    if (document == nullptr) return false;
    ++reads;
    read(*document);
    return true;
  }
  bool ChooseImageFile(std::string& path) override {
    if (chosenFile.empty()) return false;
    path = chosenFile;
    return true;
  }
};

// The default presets of the modes in order, named by their place ("B0", "B1" ...).
inline void fillEditorBrushes(CPenMethodMngr& set, std::initializer_list<TPaintMode> modes) {
  CPenMethodMngr defaults;
  ASSERT_TRUE(defaults.makeDefault());
  int i = 0;
  for (TPaintMode mode : modes) {
    const CPenMethodObj* source = nullptr;
    for (Integer k = 0; k < defaults.count() && source == nullptr; ++k) {
      TPaintMode m;
      if (getPenMethodPaintMode(m, defaults.getObj(k)) && m == mode) source = defaults.getObj(k);
    }
    ASSERT_NE(source, nullptr) << int(mode);
    const Integer at = set.appendMethodDup(source);
    ASSERT_GE(at, 0);
    set.getObj(at)->setName("B" + std::to_string(i++));
  }
  set.setCurIndex(0);
  set.setModified(false);
}

}  // namespace vg::ui::edtest
