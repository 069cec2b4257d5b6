/*
 * Holds the program's one collection of material sets and ties the material library to the global
 * profile. The profile adapter has no state of its own: each call goes to appProfile(), so a
 * changed file name, colour or gradient setting is seen at once. installMaterials() registers the
 * adapter and the icon store before it loads the sets, so both are in place while they load.
 */
#include "app/programMaterials.h"

#include "profile/appProfile.h"
#include "filters/toneFilters.h"
#include "materials/builtinIcons.h"
#include "materials/presetHooks.h"

namespace vg::app {

namespace {

// The preset files and folders of the global profile.
class TAppPresetProfile final : public IPresetProfile {
 public:
  std::string presetFile(ePresetKind kind) const override { return field(kind).toStdString(); }
  void setPresetFile(ePresetKind kind, const std::string& path) override {
    field(kind) = QString::fromStdString(path);
  }
  std::string presetPath() const override { return appProfile().presetPath.toStdString(); }
  std::string appPath() const override { return appProfile().appPath.toStdString(); }
  bool useInstaller() const override { return appProfile().UseInstaller; }
  SGradAttr gradAttr() const override {
    const CAppProfile& p = appProfile();
    // Starting from initGradAttr() gives a value to whatever the profile does not store; the four
    // stored settings then replace theirs.
    SGradAttr a = initGradAttr();
    a.gradType = eGradType(Byte(p.gradType));
    a.gradMap = eGradMap(Byte(p.gradMap));
    a.gradRep = eGradRep(Byte(p.gradRep));
    a.gradRepCnt = p.gradRepCnt;
    return a;
  }
  void setGradAttr(const SGradAttr& a) override {
    CAppProfile& p = appProfile();
    p.gradType = a.gradType;
    p.gradMap = a.gradMap;
    p.gradRep = a.gradRep;
    p.gradRepCnt = a.gradRepCnt;
  }
  Cardinal colorFG() const override { return appProfile().colorFG.word(); }
  Cardinal colorBG() const override { return appProfile().colorBG.word(); }

 private:
  // Returns a reference so that presetFile() and setPresetFile() share one mapping of kind to
  // profile field. A kind without a case of its own ends at the tone file.
  static QString& field(ePresetKind kind) {
    CAppProfile& p = appProfile();
    switch (kind) {
      case pkBrush:
        return p.brushFile;
      case pkNib:
        return p.nibFile;
      case pkGradient:
        return p.gradFile;
      case pkPalette:
        return p.palFile;
      default:
        return p.toneFile;
    }
  }
};

}  // namespace

// Built on the first call and kept until the program ends, so the address of a set, such as the
// one given to the gradient map filter, stays good after installMaterials() returns.
TProgramMaterials& programMaterials() {
  static TProgramMaterials materials;
  return materials;
}

void installMaterials() {
  // Static because its address is handed over on the next line and must outlive this call.
  static TAppPresetProfile profile;
  setPresetProfile(&profile);
  setBuiltinIconStore(&builtinIconStore());
  TProgramMaterials& m = programMaterials();
  m.brushes.loadDefault(true);
  m.nibs.loadDefault(true);
  m.tones.loadDefault(true);
  m.gradients.loadDefault(true);
  // The gradient map filter reads the program's gradient set.
  setFilterGradients(&m.gradients);
  m.swatches.LoadDefault(true);
}

}  // namespace vg::app
