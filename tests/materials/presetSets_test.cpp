// The nib and brush sets: current index, inserts and deletes with their notifications, the
// built-in sets, check and the default-set lookup through the profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "brush/paintParam.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/presetFiles.h"
#include "materials/presetHooks.h"
#include "materials/toneMngr.h"
#include "support/hooks.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

// The profile of a test: files by kind, a preset folder, a program folder.
class FakePresetProfile : public IPresetProfile {
 public:
  std::string presetFile(ePresetKind kind) const override {
    const auto it = files.find(kind);
    return it == files.end() ? std::string() : it->second;
  }
  void setPresetFile(ePresetKind kind, const std::string& path) override { files[kind] = path; }
  std::string presetPath() const override { return preset; }
  std::string appPath() const override { return app; }
  bool useInstaller() const override { return installer; }

  std::map<ePresetKind, std::string> files;
  std::string preset, app;
  bool installer = false;
};

struct ScopedPresetProfile {
  explicit ScopedPresetProfile(IPresetProfile* p) { setPresetProfile(p); }
  ~ScopedPresetProfile() { setPresetProfile(nullptr); }
};

std::unique_ptr<CPenMethodObj> presetOf(TPaintMode mode) {
  TPaintParam settings(mode);
  auto p = std::make_unique<CPenMethodObj>();
  p->attachShape(std::make_unique<CPenShapeObj>());
  EXPECT_TRUE(settings.Write(p.get()));
  return p;
}

TEST(PresetSetList, CurrentIndexInsertDeleteAndNotifications) {
  CPenMethodMngr set;
  int notes = 0;
  set.setOnChange([&](const void* sender) {
    EXPECT_EQ(sender, static_cast<const void*>(&set));
    ++notes;
  });
  EXPECT_EQ(set.insertMethod(1, presetOf(pmPencil6)), -1);  // count + 1
  EXPECT_EQ(notes, 0);
  EXPECT_EQ(set.insertMethod(0, presetOf(pmPencil6)), 0);
  EXPECT_EQ(set.appendMethod(presetOf(pmEraser6)), 1);
  EXPECT_EQ(set.insertMethod(2, presetOf(pmAirBrush6)), 2);  // count appends
  EXPECT_EQ(notes, 3);
  EXPECT_TRUE(set.Modified());
  // An invalid index keeps the current one and still notifies.
  ASSERT_TRUE(set.setCurIndex(2));
  notes = 0;
  EXPECT_FALSE(set.setCurIndex(3));
  EXPECT_FALSE(set.setCurIndex(-1));
  EXPECT_EQ(set.getCurIndex(), 2);
  EXPECT_EQ(notes, 2);
  // Modified always notifies; LastPath only on a change.
  notes = 0;
  set.setModified(true);
  set.setLastPath("a");
  set.setLastPath("a");
  EXPECT_EQ(notes, 2);
  // Deleting the current last item moves to the new last; deleting the only one leaves -1.
  const Integer id1 = set.getObj(1)->ID();
  EXPECT_TRUE(set.deleteMethod(2));
  EXPECT_EQ(set.getCurIndex(), 1);
  EXPECT_EQ(set.findIndex(id1), 1);
  Integer at = -2;
  EXPECT_EQ(set.getObjFromID(id1, at), set.getObj(1));
  EXPECT_EQ(at, 1);
  EXPECT_EQ(set.getObjFromID(-5, at), nullptr);
  EXPECT_EQ(at, -1);
  EXPECT_FALSE(set.deleteMethod(5));
  EXPECT_EQ(set.deleteAll(), 2);
  EXPECT_EQ(set.getCurIndex(), -1);
  EXPECT_EQ(set.appendMethod(presetOf(pmPencil6)), 0);
  set.setCurIndex(0);
  EXPECT_TRUE(set.deleteMethod(0));
  EXPECT_EQ(set.getCurIndex(), -1);
  // Duplicates are copies with identities of their own.
  const auto src = presetOf(pmWaterColor6);
  EXPECT_EQ(set.appendMethodDup(src.get()), 0);
  EXPECT_NE(set.getObj(0)->ID(), src->ID());
  EXPECT_EQ(set.appendMethodDup(nullptr), -1);
}

TEST(PresetSetBrushes, MakeDefaultAndCheck) {
  CPenMethodMngr set;
  ASSERT_TRUE(set.makeDefault());
  const TPaintMode order[] = {pmBlur4,   pmFingerTip4, pmSpread4,     pmBurn4,    pmDodge4,
                              pmPencil6, pmEraser6,    pmWaterColor6, pmAirBrush6};
  ASSERT_EQ(set.count(), 9);
  for (Integer i = 0; i < 9; ++i) {
    TPaintMode m;
    ASSERT_TRUE(getPenMethodPaintMode(m, set.getObj(i)));
    EXPECT_EQ(m, order[i]) << i;
    EXPECT_TRUE(set.getObj(i)->hasShape());
    EXPECT_FALSE(set.getObj(i)->Name().empty());
  }
  EXPECT_EQ(set.getCurIndex(), 0);
  EXPECT_FALSE(set.Modified());
  const SPenRenderAttr& blur = set.getObj(0)->getRenderAttr();
  EXPECT_EQ(blur.renderVersion, prVersion4);
  EXPECT_EQ(set.getObj(5)->getRenderAttr().renderType & 1, 1);  // the pencil
  EXPECT_EQ(set.getObj(8)->getRenderAttr().renderType & 1, 0);  // the air brush
  EXPECT_TRUE(set.check());
  EXPECT_EQ(set.getItemCount(pmEraser6), 1);

  // A set with an eraser gets the other eight.
  CPenMethodMngr partial;
  partial.appendMethod(presetOf(pmEraser6));
  ASSERT_TRUE(partial.makeDefault());
  EXPECT_EQ(partial.count(), 9);
  EXPECT_EQ(partial.getItemCount(pmEraser6), 1);

  // check drops a retired preset without marking the set or moving the current index.
  CPenMethodMngr old;
  old.appendMethod(presetOf(pmPencil6));
  old.appendMethod(presetOf(pmPencil5));
  old.setCurIndex(1);
  old.setModified(false);
  int notes = 0;
  old.setOnChange([&](const void*) { ++notes; });
  EXPECT_FALSE(old.check());
  EXPECT_EQ(old.count(), 1);
  EXPECT_FALSE(old.Modified());
  EXPECT_EQ(notes, 0);
  EXPECT_EQ(old.getCurIndex(), 1);
  EXPECT_EQ(old.getCurObj(), nullptr);
}

TEST(PresetSetNibs, DefaultsAndCurrentIndex) {
  CPenShapeMngr set;
  EXPECT_FALSE(set.setCurIndex(-1));
  ASSERT_TRUE(set.makeDefault());
  ASSERT_EQ(set.count(), 7);
  EXPECT_EQ(set.getCurIndex(), 0);
  EXPECT_FALSE(set.Modified());
  EXPECT_EQ(set.getObj(1)->getRadiusIntX100(), 1600);
  EXPECT_EQ(set.getObj(6)->gradMap.mapType, GMAP_CIRCLE);
  const Integer minRadius = set.getObj(0)->penParam.radiusMin;
  EXPECT_EQ(minRadius, 750);
  EXPECT_TRUE(set.setCurIndexEx(-1));
  EXPECT_EQ(set.getCurIndex(), -1);
  EXPECT_EQ(set.getCurObj(), nullptr);
  EXPECT_FALSE(set.setCurIndexEx(7));
  // The set's getData copies a disabled nib's records too.
  auto disabled = std::make_unique<CPenShapeObj>();
  SPenShapeData data;
  EXPECT_FALSE(disabled->getData(data));
  set.appendShape(std::move(disabled));
  EXPECT_TRUE(set.getData(7, data));
  EXPECT_FALSE(set.getData(8, data));
  const Integer before = set.count();
  EXPECT_EQ(set.appendShape(data), before);
  EXPECT_TRUE(set.getObj(before)->isEnable());
}

TEST(PresetSetDefaults, LoadDefaultThroughTheProfile) {
  test::TempDir dir("vg-presets");
  FakePresetProfile profile;
  profile.preset = dir.file("user/preset");
  profile.app = dir.file("program");
  ScopedPresetProfile scope(&profile);
  test::WarningCapture warnings;

  // Nothing anywhere, no installer: false and the set as it was; the brush file names the
  // preset folder's default.
  CPenMethodMngr brushes;
  EXPECT_FALSE(brushes.loadDefault(false));
  EXPECT_EQ(brushes.count(), 0);
  EXPECT_EQ(profile.files[pkBrush], profile.preset + "/default.pmt");
  // With make: the built-in set, the brush file kept.
  EXPECT_TRUE(brushes.loadDefault(true));
  EXPECT_EQ(brushes.count(), 9);
  EXPECT_EQ(profile.files[pkBrush], profile.preset + "/default.pmt");
  // Nibs: the seven, no configured file, no LastPath.
  profile.files[pkNib] = dir.file("gone.psh");
  CPenShapeMngr nibs;
  nibs.setLastPath("x");
  EXPECT_TRUE(nibs.loadDefault(true));
  EXPECT_EQ(nibs.count(), 7);
  EXPECT_EQ(profile.files[pkNib], "");
  EXPECT_EQ(nibs.LastPath(), "");
  // Tones alike: the two built-in patterns, no configured file, no LastPath.
  CToneMngr tones;
  tones.setLastPath("y");
  EXPECT_TRUE(tones.loadDefault(true));
  EXPECT_EQ(tones.count(), 2);
  EXPECT_EQ(profile.files[pkTone], "");
  EXPECT_EQ(tones.LastPath(), "");
  CToneMngr none;
  EXPECT_FALSE(none.loadDefault(false));
  EXPECT_EQ(none.count(), 0);
  EXPECT_EQ(warnings.count(), 0);

  // Installed: the program folder's default is copied into a new preset folder and loaded.
  std::filesystem::create_directories(profile.app + "/preset");
  CPenShapeMngr saved;
  saved.makeDefault();
  saved.getObj(2)->setName("installed");
  ASSERT_EQ(savePenShapeFile(profile.app + "/preset/default.psh", saved), 0);
  profile.installer = true;
  CPenShapeMngr fresh;
  EXPECT_TRUE(fresh.loadDefault(false));
  EXPECT_EQ(fresh.count(), 7);
  EXPECT_EQ(fresh.getObj(2)->Name(), "installed");
  EXPECT_EQ(profile.files[pkNib], profile.preset + "/default.psh");
  EXPECT_TRUE(std::filesystem::exists(profile.preset + "/default.psh"));
  EXPECT_EQ(fresh.LastPath(), profile.preset + "/default.psh");
  EXPECT_FALSE(fresh.Modified());
  // A configured file that exists is used as it is.
  saved.getObj(2)->setName("configured");
  ASSERT_EQ(savePenShapeFile(dir.file("mine.psh"), saved), 0);
  profile.files[pkNib] = dir.file("mine.psh");
  CPenShapeMngr mine;
  EXPECT_TRUE(mine.loadDefault(false));
  EXPECT_EQ(mine.getObj(2)->Name(), "configured");
  // A damaged default warns once and, with make, falls back to the built-in set.
  std::ofstream(dir.file("mine.psh"), std::ios::binary | std::ios::trunc) << "PSST";
  CPenShapeMngr damaged;
  EXPECT_TRUE(damaged.loadDefault(true));
  EXPECT_EQ(damaged.count(), 7);
  EXPECT_EQ(warnings.count(), 1);
}

TEST(PresetSetDialogs, LoadAndSaveAskThroughTheDialogHook) {
  test::TempDir dir("vg-presets");
  static std::string chosen;
  static TOpenFilterType asked;
  chosen = dir.file("picked.psh");
  setPresetFileDialog([](std::string& path, TOpenFilterType kind) {
    asked = kind;
    if (chosen.empty()) return false;
    path = chosen;
    return true;
  });
  CPenShapeMngr set;
  set.makeDefault();
  EXPECT_TRUE(set.save());
  EXPECT_EQ(asked, ofPenShapesW);
  EXPECT_EQ(set.LastPath(), chosen);
  CPenShapeMngr back;
  EXPECT_TRUE(back.load(false));
  EXPECT_EQ(asked, ofPenShapesR);
  EXPECT_EQ(back.count(), 7);
  chosen.clear();
  EXPECT_FALSE(back.load(true));  // cancelled
  EXPECT_EQ(back.count(), 7);
  setPresetFileDialog(nullptr);
  EXPECT_FALSE(back.save());
}

}  // namespace
}  // namespace vg
