#include "app/programMaterials.h"

#include "app/appProfile.h"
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

 private:
  static QString& field(ePresetKind kind) {
    CAppProfile& p = appProfile();
    return kind == pkBrush ? p.brushFile : kind == pkNib ? p.nibFile : p.toneFile;
  }
};

}  // namespace

TProgramMaterials& programMaterials() {
  static TProgramMaterials materials;
  return materials;
}

void installMaterials() {
  static TAppPresetProfile profile;
  setPresetProfile(&profile);
  setBuiltinIconStore(&builtinIconStore());
  TProgramMaterials& m = programMaterials();
  m.brushes.loadDefault(true);
  m.nibs.loadDefault(true);
  m.tones.loadDefault(true);
}

}  // namespace vg::app
