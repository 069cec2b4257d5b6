// The gradient set and its file: what a reader skips and keeps, the older versions, the
// selection and deletion rules, the built-in set, and the mends: a failed save keeps the old
// file and a replacing load that reads no gradient keeps the set.
#include "materials/gradMngr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/chunkUtil.h"
#include "core/TrueCnvs.h"
#include "gradient/gradation.h"
#include "materials/gradSetFile.h"
#include "materials/presetChunks.h"
#include "materials/presetHooks.h"
#include "support/hooks.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

// A set file put together field by field.
struct ZgsWriter {
  // The header takes 32 bytes: an 8-byte chunk head (tag and size) and the 24 bytes that size
  // counts. Records are appended behind it, so the declared count can differ from what the file
  // really holds.
  std::vector<Byte> b = std::vector<Byte>(32, 0);
  ZgsWriter(Word version, Word count, Cardinal flags = 0, Word current = 0) {
    std::memcpy(b.data(), "GRST", 4);
    putLE32(b.data() + 4, 24);
    putLE16(b.data() + 8, version);
    putLE16(b.data() + 10, count);
    putLE32(b.data() + 12, flags);
    putLE16(b.data() + 16, current);
    putLE16(b.data() + 18, 0xFFFF);
  }
  // The stored length is that of the body alone, without the 8-byte head, and no padding follows,
  // so an odd body puts the next chunk at an odd offset.
  void chunk(const char* tag, const std::vector<Byte>& body) {
    const std::size_t at = b.size();
    b.resize(at + 8);
    std::memcpy(b.data() + at, tag, 4);
    putLE32(b.data() + at + 4, Cardinal(body.size()));
    b.insert(b.end(), body.begin(), body.end());
  }
  // A record of the given stops (colour, width), own-settings flag and type; an 8-bit name in
  // version 1.
  void grad(Word version, std::vector<std::pair<Cardinal, Integer>> stops, bool own = false,
            Word type = 0, const std::string& name = "g", std::vector<bool> off = {}) {
    // A record is a 28-byte head, the name, its padding and then one 24-byte slot for each stop.
    // The head holds the stop count at 22, the slot size at 24 and the name's length in bytes,
    // before padding, at 26.
    std::vector<Byte> body(28, 0);
    putLE16(body.data(), own ? 1 : 0);
    putLE16(body.data() + 2, version);
    putLE16(body.data() + 4, type);
    putLE16(body.data() + 10, 1);
    putLE16(body.data() + 22, Word(stops.size()));
    putLE16(body.data() + 24, 24);
    std::vector<Byte> nm;
    for (char c : name) {
      nm.push_back(Byte(c));
      if (version >= 2) nm.push_back(0);
    }
    putLE16(body.data() + 26, Word(nm.size()));
    body.insert(body.end(), nm.begin(), nm.end());
    // Pads the name to a multiple of four: "g" in version 2 is 2 bytes and gets 2 more, "second"
    // is 12 and gets none. The outer remainder keeps a full multiple from getting 4 needless
    // bytes.
    body.resize(body.size() + (4 - nm.size() % 4) % 4, 0);
    for (std::size_t i = 0; i < stops.size(); ++i) {
      sCRSlot s;
      makeSlot(s, Integer(i), stops[i].first, stops[i].second, 255);
      // The off list may be shorter than the stops; those past its end stay switched on.
      if (i < off.size() && off[i]) s.enable = 0;
      const std::size_t at = body.size();
      body.resize(at + 24);
      // The slot's memory image is the file format here, so sCRSlot has to keep its 24-byte layout
      // for these records to be valid.
      std::memcpy(body.data() + at, &s, 24);
    }
    chunk("ZGRD", body);
  }
};

// Two stops of equal width, the fewest a record may have and still be read as a gradient.
const std::vector<std::pair<Cardinal, Integer>> kTwo = {{0xFF0000FFu, 1}, {0xFFFF0000u, 1}};

// The bytes come from memory; the name is passed only so that a test can see what the set records
// as its last path.
Byte readBytes(const std::vector<Byte>& bytes, CGradMngr& set, bool append) {
  TMemoryStream s(bytes);
  return readGradSet(s, set, append, "file.zgs");
}

TEST(GradSet, BuiltInGradients) {
  CGradMngr set;
  ASSERT_TRUE(set.makeDefault());
  ASSERT_EQ(set.count(), 4);
  EXPECT_FALSE(set.Modified());
  EXPECT_EQ(set.getCurIndex(), 0);
  EXPECT_EQ(set.getGrad(3)->crsg().name(), "untitled4");
  const CColorSlotGroup& bands = set.getGrad(3)->crsg();
  ASSERT_TRUE(bands.isPacked());
  // Three equal bands over 0 to 65536 meet at 65536 / 3 = 21845.33, so 21845 still lies in the
  // first band and 21846 is the first position of the second.
  EXPECT_EQ(bands.getColor(21845), 0xFFFF0000u);
  EXPECT_EQ(bands.getColor(21846), 0xFF00FF00u);
  EXPECT_EQ(bands.getColor(65000), 0xFF0000FFu);
  EXPECT_EQ(set.getGrad(1)->crsg().getColor(65536), 0xFF00FFFFu);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(set.getGrad(i)->attr(), initGradAttr());
  ASSERT_NE(set.getModifiedGrad(), nullptr);
  EXPECT_TRUE(set.getModifiedGrad()->crsg().compare(set.getGrad(0)->crsg()));
}

TEST(GradSet, SpecialGradientAloneWritesNothing) {
  test::TempDir dir("vg-grad");
  CGradMngr set(true);
  EXPECT_TRUE(set.hasSpecialGrad());
  EXPECT_EQ(set.getGrad(0)->crsg().name(), kSpecialGradName);
  // The special gradient is not stored, so there is nothing to write: the save answers 37 and must
  // not leave an empty file behind.
  EXPECT_EQ(saveGradSetFile(dir.file("s.zgs"), set), 37);
  EXPECT_FALSE(std::filesystem::exists(dir.file("s.zgs")));
  // With the special gradient the set's own gradients are stored without it.
  set.appendGrad(0xFF000000u, 0xFFFFFFFFu);
  set.setCurGrad(1);
  TMemoryStream s;
  ASSERT_EQ(writeGradSet(s, set), 0);
  // The set holds two gradients but the file only one, and indexes are shifted to match: current
  // gradient 1 in the set is stored as 0.
  EXPECT_EQ(getLE16(s.bytes().data() + 10), 1);
  EXPECT_EQ(getLE16(s.bytes().data() + 16), 0);
  EXPECT_EQ(getLE16(s.bytes().data() + 18), 0);
}

TEST(GradSet, ReaderSkipsForeignChunksAndShortRecordsAndWarnsTheShortfall) {
  test::WarningCapture warnings;
  // Five gradients are declared. The foreign chunk and the one-stop record do not count, which
  // leaves three read and a shortfall of 5 - 3 = 2 in the warning.
  ZgsWriter w(2, 5);
  w.grad(2, kTwo);
  w.chunk("XTRA", {1, 2, 3, 4, 5});
  w.grad(2, {{0xFF00FF00u, 1}});  // one stop: skipped
  w.grad(2, kTwo, false, 0, "second");
  w.grad(2, kTwo);
  CGradMngr set;
  EXPECT_EQ(readBytes(w.b, set, false), 0);
  ASSERT_EQ(set.count(), 3);
  EXPECT_EQ(set.getGrad(1)->crsg().name(), "second");
  EXPECT_EQ(set.getCurIndex(), 0);
  EXPECT_FALSE(set.Modified());
  EXPECT_EQ(set.LastPath(), "file.zgs");
  ASSERT_EQ(warnings.count(), 1);
  EXPECT_EQ(warnings.warnings()[0], u"2個のグラデーション集が読み込めませんでした");
}

TEST(GradSet, OlderFilesStartWithTheDrawingColours) {
  // The file holds three gradients with number 2 current. The reader puts one of the drawing
  // colours in front, so the set has four and the current index moves to 3.
  ZgsWriter w(1, 3, 0, 2);
  for (int i = 0; i < 3; ++i) w.grad(1, kTwo);
  CGradMngr set;
  EXPECT_EQ(readBytes(w.b, set, false), 0);
  ASSERT_EQ(set.count(), 4);
  EXPECT_EQ(set.getCurIndex(), 3);
  const CColorSlotGroup& fb = set.getGrad(0)->crsg();
  // The top byte of these slots is no alpha but a mark of the drawing colour: 0 for the
  // foreground, 1 for the background.
  EXPECT_EQ(fb.getSlot(0)->col >> 24, 0u);
  EXPECT_EQ(fb.getSlot(1)->col >> 24, 1u);
  EXPECT_EQ(set.getGrad(1)->crsg().name(), "g");
  // Flag bit 0 selects the first gradient; version 2 always does.
  ZgsWriter f(1, 1, 1, 2);
  f.grad(1, kTwo);
  EXPECT_EQ(readBytes(f.b, set, false), 0);
  EXPECT_EQ(set.getCurIndex(), 0);
  ZgsWriter v2(2, 3, 0, 2);
  for (int i = 0; i < 3; ++i) v2.grad(2, kTwo);
  EXPECT_EQ(readBytes(v2.b, set, false), 0);
  EXPECT_EQ(set.getCurIndex(), 0);
  // The version in the set's header decides: 3 is refused with code 12 although the record inside
  // is an ordinary version 2 one.
  ZgsWriter v3(3, 1);
  v3.grad(2, kTwo);
  EXPECT_EQ(readBytes(v3.b, set, false), 12);
}

TEST(GradSet, OwnAttributesAndTheCommonOne) {
  ZgsWriter w(2, 2);
  w.grad(2, kTwo, true, 7);  // own settings, type out of range
  w.grad(2, kTwo, false, 2);
  CGradMngr set;
  SGradAttr common = initGradAttr();
  common.gradType = gtRot;
  common.gradRepCnt = 3;
  set.SetCommonAttr(common);
  EXPECT_EQ(readBytes(w.b, set, false), 0);
  EXPECT_EQ(set.getGrad(0)->attr().gradType, gtMaxNum);
  EXPECT_TRUE(set.getGrad(0)->attr().enbAttr);
  TMTC thumb(8, 4);
  // The marker colour shows that a refused preview draws nothing: an unknown type is kept on
  // loading as gtMaxNum and only the drawing turns it down.
  thumb.fillAll(0x12345678u);
  EXPECT_FALSE(CGradation::drawGradPreview(thumb, *set.getGrad(0)));
  EXPECT_EQ(thumb.getColor(7, 3), 0x12345678u);
  EXPECT_EQ(set.getGrad(1)->attr().gradType, gtRot) << "no settings of its own: the common ones";
  EXPECT_EQ(set.getGrad(1)->attr().gradRepCnt, 3);
}

TEST(GradSet, AppendMarksModifiedAndReplaceDoesNot) {
  ZgsWriter w(2, 2);
  w.grad(2, kTwo);
  w.grad(2, kTwo);
  CGradMngr set;
  set.makeDefault();
  EXPECT_EQ(readBytes(w.b, set, true), 0);
  EXPECT_EQ(set.count(), 6);
  EXPECT_TRUE(set.Modified());
  // Appending 2 to the built-in 4 does not make the file the set's own, so the path stays empty
  // and the set counts as changed.
  EXPECT_EQ(set.LastPath(), "");
  EXPECT_EQ(readBytes(w.b, set, false), 0);
  EXPECT_EQ(set.count(), 2);
  EXPECT_FALSE(set.Modified());
}

TEST(GradSet, AReplacingLoadThatReadsNothingKeepsTheSet) {
  ZgsWriter w(2, 1);
  w.grad(2, {{0xFF00FF00u, 1}});
  CGradMngr set;
  set.makeDefault();
  set.setCurGrad(2);
  // The only record has one stop, so nothing is read. The old gradients and the selection must
  // survive, which means the reader may not clear the set before it has a gradient to put in.
  EXPECT_EQ(readBytes(w.b, set, false), 37);
  EXPECT_EQ(set.count(), 4);
  EXPECT_EQ(set.getCurIndex(), 2);
  // Hostile records: widths past the 32-bit sum, a count of stops the file does not hold, a
  // chunk longer than the file.
  ZgsWriter h(2, 3);
  // The widths add up to 0x7FFFFFFF + 2 = 2147483649, two more than a signed 32-bit sum can hold,
  // so the record must be rejected and not wrap round.
  h.grad(2, {{0xFF0000FFu, 0x7FFFFFFF}, {0xFF0000FFu, 2}, {0xFF0000FFu, 0}});
  h.grad(2, kTwo);
  // The last chunk declares 80 bytes (28 head, 4 name with padding, 48 slots); the cut leaves 50
  // of them, so its second stop is incomplete.
  h.b.resize(h.b.size() - 30);
  EXPECT_EQ(readBytes(h.b, set, false), 37);
  EXPECT_EQ(set.count(), 4);
  // Stops switched off in the file are dropped; one stop left is no gradient.
  ZgsWriter p(2, 2);
  p.grad(2, kTwo, false, 0, "one", {false, true});
  p.grad(2, {{0xFF0000FFu, 1}, {0xFF00FF00u, 1}, {0xFFFF0000u, 1}}, false, 0, "g", {false, true});
  EXPECT_EQ(readBytes(p.b, set, false), 0);
  ASSERT_EQ(set.count(), 1);
  const CColorSlotGroup& packed = set.getGrad(0)->crsg();
  EXPECT_TRUE(packed.isPacked());
  // Of three stops the middle one is off, so two remain, closed up to indexes 0 and 1, and the old
  // third colour now ends the gradient.
  EXPECT_EQ(packed.endIdx(), 1);
  EXPECT_EQ(packed.getColor(65536), 0xFFFF0000u);
  // Every shorter piece of the file, from no bytes at all to one byte short, must give an error
  // code; a fresh set each time keeps the cuts independent.
  for (std::size_t cut = 0; cut < w.b.size(); ++cut) {
    std::vector<Byte> part(w.b.begin(), w.b.begin() + std::ptrdiff_t(cut));
    CGradMngr t;
    EXPECT_NE(readBytes(part, t, false), 0) << cut;
  }
}

TEST(GradSet, DeletionKeepsTheRightGradientCurrent) {
  CGradMngr set;
  set.makeDefault();
  set.setCurGrad(3);
  CGradObj* last = set.getGrad(2);
  // Removing the last gradient while it is current moves the selection back to the new last one,
  // index 2.
  ASSERT_TRUE(set.deleteGrad(3));
  EXPECT_EQ(set.getCurIndex(), 2);
  EXPECT_EQ(set.getActiveGrad(), last);
  CGradObj* cur = set.getGrad(2);
  // Removing a gradient in front of the current one lowers the index from 2 to 1, yet the same
  // object stays active.
  ASSERT_TRUE(set.deleteGrad(0));
  EXPECT_EQ(set.getCurIndex(), 1);
  EXPECT_EQ(set.getActiveGrad(), cur);
  ASSERT_TRUE(set.deleteGrad(1));  // the current one: the one now at its index
  EXPECT_EQ(set.getCurIndex(), 0);
  EXPECT_FALSE(set.deleteGrad(5));
  EXPECT_TRUE(set.Modified());
  const Integer d = set.duplicateGrad(0);
  EXPECT_EQ(d, 1);
  EXPECT_NE(set.getGrad(1)->ID(), set.getGrad(0)->ID());
}

TEST(GradSet, InsertionKeepsTheCurrentAndTheSpecialGradient) {
  CGradMngr set(true);
  set.makeDefault();
  set.setCurGrad(2);
  // The flag is cleared so that the later check for a modified set can only be met by the
  // insertion.
  set.SetModified(false);
  CGradObj* cur = set.getActiveGrad();
  const Integer n = set.count();
  EXPECT_EQ(set.insertGrad(1, std::make_unique<CGradObj>(0xFF000000u, 0xFFFFFFFFu, "new")), 1);
  EXPECT_EQ(set.getCurIndex(), 3);
  EXPECT_EQ(set.getActiveGrad(), cur);
  EXPECT_TRUE(set.isSpecialIdx(0));
  EXPECT_TRUE(set.Modified());
  // Index 0 is allowed even with a special gradient: that one moves to 1 and is still recognised
  // there, so code must ask isSpecialIdx and not assume index 0.
  EXPECT_EQ(set.insertGrad(0, std::make_unique<CGradObj>()), 0);
  EXPECT_TRUE(set.isSpecialIdx(1));
  // An index equal to the count appends. Two insertions came before, so the new gradient lands at
  // n + 2; one past the count is refused with -1.
  EXPECT_EQ(set.insertGrad(set.count(), std::make_unique<CGradObj>()), n + 2);
  EXPECT_EQ(set.insertGrad(set.count() + 1, std::make_unique<CGradObj>()), -1);
  EXPECT_EQ(set.insertGrad(0, nullptr), -1);
  EXPECT_EQ(set.count(), n + 3);
}

TEST(GradSet, FilesRoundTripAndAFailedSaveKeepsTheOldFile) {
  test::TempDir dir("vg-grad");
  test::WarningCapture warnings;
  CGradMngr set;
  set.makeDefault();
  set.getGrad(1)->crsg().setName("黄色");
  const std::string path = dir.file("g.zgs");
  ASSERT_EQ(saveGradSetFile(path, set), 0);
  EXPECT_EQ(set.LastPath(), path);
  CGradMngr back;
  ASSERT_TRUE(back.load(path, false));
  ASSERT_EQ(back.count(), 4);
  for (Integer i = 0; i < 4; ++i) {
    EXPECT_TRUE(back.getGrad(i)->crsg().compare(set.getGrad(i)->crsg())) << i;
    EXPECT_EQ(back.getGrad(i)->crsg().name(), set.getGrad(i)->crsg().name());
  }
  // The third gradient cannot be written: the old file stays.
  const auto old = test::fileBytes(path);
  // A switched-off stop makes the third gradient unwritable. The first one is renamed as well, so
  // the bytes would differ if any part of the new save reached the file.
  sCRSlot off = *set.getGrad(2)->crsg().getSlot(1);
  off.enable = 0;
  set.getGrad(2)->crsg().setColor(1, off);
  set.getGrad(0)->crsg().setName("changed");
  EXPECT_EQ(saveGradSetFile(path, set), 20);
  EXPECT_EQ(test::fileBytes(path), old);
  // The manager's save reports the same failure as a warning, while saveGradSetFile only returns
  // the code; hence exactly one warning after the two attempts.
  EXPECT_FALSE(set.save(path));
  ASSERT_EQ(warnings.count(), 1);
  EXPECT_EQ(warnings.warnings()[0], u"グラデーション集の保存に失敗しました (err=20)");
  EXPECT_EQ(loadGradSetFile(dir.file("none.zgs"), back, false), 4);
}

// A profile of plain values: the gradient file, folders, the common attribute and colours.
struct GradProfile : IPresetProfile {
  std::string file, preset, app;
  SGradAttr attr = initGradAttr();
  Cardinal fg = 0xFF000000u, bg = 0xFFFFFFFFu;
  std::string presetFile(ePresetKind) const override { return file; }
  void setPresetFile(ePresetKind, const std::string& p) override { file = p; }
  std::string presetPath() const override { return preset; }
  std::string appPath() const override { return app; }
  bool useInstaller() const override { return true; }
  SGradAttr gradAttr() const override { return attr; }
  void setGradAttr(const SGradAttr& a) override { attr = a; }
  Cardinal colorFG() const override { return fg; }
  Cardinal colorBG() const override { return bg; }
};

TEST(GradSet, TheProfilesAttributeColoursAndDefaultFile) {
  test::TempDir dir("vg-grad");
  GradProfile profile;
  profile.preset = dir.file("user/presets");
  profile.app = dir.file("app");
  profile.attr.gradType = gtGrade;
  profile.attr.gradRepCnt = 0;
  profile.fg = 0xFF102030u;  // sBGRA words: blue 0x10, green 0x20, red 0x30
  profile.bg = 0xFF405060u;
  // The hook keeps a pointer to this local profile, so changes made through it show up in the
  // fields below, and it has to be cleared before the profile goes out of scope.
  setPresetProfile(&profile);
  {
    // The common attribute comes from the profile (a count of 0 made 1) and goes back to it.
    CGradMngr set(true);
    EXPECT_EQ(set.getGrad(0)->attr().gradType, gtGrade);
    EXPECT_EQ(set.GetCommonAttr().gradRepCnt, 1);
    SGradAttr a = initGradAttr();
    a.gradMap = gmReturn;
    set.SetCommonAttr(a);
    EXPECT_EQ(profile.attr.gradMap, gmReturn);
    // The whole attribute is stored back, not only the changed field: the type returns to gtLinear
    // from initGradAttr.
    EXPECT_EQ(profile.attr.gradType, gtLinear);
    // An older file's first gradient runs between the profile's colours (red in the low byte).
    ZgsWriter w(1, 1);
    w.grad(1, kTwo);
    CGradMngr old;
    ASSERT_EQ(readBytes(w.b, old, false), 0);
    // The outer two colour bytes change places and the top byte becomes the mark: 0xFF102030 gives
    // 0x00302010, and the background 0xFF405060 gives 0x01605040.
    EXPECT_EQ(old.getGrad(0)->crsg().getSlot(0)->col, 0x00302010u);
    EXPECT_EQ(old.getGrad(0)->crsg().getSlot(1)->col, 0x01605040u);
    // No default file anywhere: the built-in set, no file configured.
    CGradMngr none;
    EXPECT_FALSE(none.loadDefault(false));
    EXPECT_EQ(none.count(), 0);
    CGradMngr made;
    EXPECT_TRUE(made.loadDefault(true));
    EXPECT_EQ(made.count(), 4);
    // Falling back to the built-in set must not configure a file that does not exist.
    EXPECT_EQ(profile.file, "");
    // A first start: the installed set is copied into the new preset folder and read.
    std::filesystem::create_directories(dir.file("app/preset"));
    CGradMngr src;
    src.makeDefault();
    // With three gradients the installed set can be told from the built-in four, so the count
    // below proves which one was loaded.
    src.deleteGrad(3);
    ASSERT_EQ(saveGradSetFile(dir.file("app/preset/default.zgs"), src), 0);
    CGradMngr first;
    EXPECT_TRUE(first.loadDefault(true));
    EXPECT_EQ(first.count(), 3);
    EXPECT_EQ(profile.file, dir.file("user/presets/default.zgs"));
    EXPECT_EQ(first.LastPath(), profile.file);
    EXPECT_TRUE(std::filesystem::exists(profile.file));
  }
  setPresetProfile(nullptr);
}

}  // namespace
}  // namespace vg
