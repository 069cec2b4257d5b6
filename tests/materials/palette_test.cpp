// Palette files and the swatch set: the four kinds read and written, the text tokens, the
// colour spaces of colour-swatch files, the CMYK question, the layout values, the built-in
// palette, and the mends: a native count is bounded by the file and a failed save keeps the old
// file.
#include "materials/paletteFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec/chunkUtil.h"
#include "materials/presetChunks.h"
#include "materials/presetHooks.h"
#include "materials/swatchMngr.h"
#include "support/hooks.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

// Feeds hand-made bytes to the palette readers, sends small colour lists through the writers and
// back, and drives the swatch set that builds on both. Colours travel as 32-bit words whose low
// three bytes are the colour; the top byte is kept by the native format and marks the source
// colour space after reading a colour-swatch file. The readers answer a count and report losses
// through the warning hook, which the tests capture. Swatch set operations answer a code, with 0
// for success, or a bool, and notify a listener of changes.
std::vector<Byte> nativeHeader(Integer count, Byte w = 16, Byte h = 16, Byte c = 8, Byte r = 8) {
  std::vector<Byte> b(20, 0);
  std::memcpy(b.data(), "ZPAL", 4);
  putLE32(b.data() + 4, 12 + 4 * Cardinal(count));
  b[8] = w, b[9] = h, b[10] = c, b[11] = r;
  putLE32(b.data() + 12, Cardinal(count));
  return b;
}

void writeFile(const std::string& path, const std::vector<Byte>& b) {
  // The temporary stream is closed at the end of the statement, so the file is complete when the
  // caller opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
std::vector<Byte> textBytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(PaletteFile, KindsComeFromTheExtension) {
  // Letter case does not matter, and only the last path part is looked at: a folder named dir.zpl
  // does not make its file a palette.
  EXPECT_EQ(getPaletteFileKind("a/b.ZPL"), pfNative);
  EXPECT_EQ(getPaletteFileKind("b.pcs"), pfTextCR);
  EXPECT_EQ(getPaletteFileKind("b.Txt"), pfTextCRLF);
  EXPECT_EQ(getPaletteFileKind("b.aco"), pfAco);
  EXPECT_EQ(getPaletteFileKind("b.bmp"), pfNone);
  EXPECT_EQ(getPaletteFileKind("dir.zpl/b"), pfNone);
}

TEST(PaletteFile, NativeCountsAndLayouts) {
  test::WarningCapture warnings;
  std::vector<Cardinal> colors;
  sSize item{20, 20}, rep{5, 5};
  struct Case {
    Integer declared, held;
    Integer result;
    std::u16string warning;
  };
  // A count of zero or less is a bad header and answers -1, while a good header without colours
  // answers 0. Otherwise the smaller of declared and held is read and the rest is reported: 10 - 7
  // = 3, and 0x7FFFFFFF - 3 = 2147483644.
  const Case cases[] = {
      {5, 0, 0, u"扱えないパレットデータ形式でした"},
      {0, 0, -1, u"パレットファイルのロードに失敗しました"},
      {-5, 3, -1, u"パレットファイルのロードに失敗しました"},
      {10, 7, 7, u"3個のパレットが読み込めませんでした"},
      {0x7FFFFFFF, 3, 3, u"2147483644個のパレットが読み込めませんでした"},
      {2, 2, 2, u""},
  };
  for (const Case& c : cases) {
    // Zero item sizes and repeats of 200 and 100 lie outside the limits on both sides, so a good
    // header must come back as 8 x 8 items and 64 x 64 repeats.
    std::vector<Byte> b = nativeHeader(c.declared, 0, 0, 200, 100);
    for (Integer i = 0; i < c.held; ++i) b.insert(b.end(), {Byte(i), 2, 3, 0x7F});
    warnings.clear();
    // The reader changes the layout in place, so each case starts from a known one; that is what
    // lets the bad headers prove they left it alone.
    item = {20, 20};
    rep = {5, 5};
    const Integer n = readPaletteData(pfNative, b.data(), b.size(), colors, item, rep);
    EXPECT_EQ(n, c.result) << c.declared;
    // The declared count must not size the list by itself, or the case of 0x7FFFFFFF would ask for
    // gigabytes of memory.
    EXPECT_LE(colors.size(), std::size_t(std::max(c.held, 0)) + 0u) << "no room beyond the file";
    if (c.warning.empty()) {
      EXPECT_EQ(warnings.count(), 0);
    } else {
      ASSERT_EQ(warnings.count(), 1) << c.declared;
      EXPECT_EQ(warnings.warnings()[0], c.warning);
    }
    if (n >= 0) {
      EXPECT_EQ(item, (sSize{8, 8}));
      EXPECT_EQ(rep, (sSize{64, 64}));
      if (n > 1) {
        // The file's bytes 1, 2, 3, 0x7F form a little-endian word, top byte included.
        EXPECT_EQ(colors[1], 0x7F030201u);
      }
    } else {
      EXPECT_EQ(item, (sSize{20, 20})) << "a bad header keeps the layout";
    }
  }
  // The layout's limits.
  sSize lo{0, 0}, loRep{0, 0}, hi{200, 200}, hiRep{100, 100};
  // Item sizes are held to 8 to 64 and repeats to 1 to 64, so a repeat of 0 becomes 1.
  clampPaletteLayout(lo, loRep);
  clampPaletteLayout(hi, hiRep);
  EXPECT_EQ(lo, (sSize{8, 8}));
  EXPECT_EQ(loRep, (sSize{1, 1}));
  EXPECT_EQ(hi, (sSize{64, 64}));
  EXPECT_EQ(hiRep, (sSize{64, 64}));
  // The tag is right but the header ends after it, so the length must be checked before any field
  // is read.
  const std::vector<Byte> tiny = {'Z', 'P', 'A', 'L'};
  EXPECT_EQ(readPaletteData(pfNative, tiny.data(), tiny.size(), colors, item, rep), -1);
}

TEST(PaletteFile, TextTokens) {
  Integer num = 0, used = 0;
  EXPECT_EQ(parsePaletteToken("  rows 12x", num, used), ptRows);
  EXPECT_EQ(num, 12);
  // Two blanks, "rows", a blank and "12" make 9 characters; the x is left for the next call.
  EXPECT_EQ(used, 9);
  EXPECT_EQ(parsePaletteToken("ROWS abc def", num, used), ptNone);
  // A keyword without a number is no token, but the word after it is consumed too: "ROWS abc" is 8
  // characters.
  EXPECT_EQ(used, 8);
  EXPECT_EQ(parsePaletteToken(" ,b:1", num, used), ptNone);
  // Only the blank and the comma are consumed, so the next call starts right at the b.
  EXPECT_EQ(used, 2);
  EXPECT_EQ(parsePaletteToken("hello world", num, used), ptNone);
  EXPECT_EQ(used, 5);

  std::vector<Cardinal> colors;
  sSize item{16, 16}, rep{4, 6};
  Integer declared = 0;
  const auto one = textBytes("r:7, g:300 ,b:12\r\n");
  EXPECT_EQ(readTextPalette(one.data(), one.size(), colors, declared, item, rep), 1);
  // Components keep their low 8 bits and are not limited to 255: 300 - 256 = 44, which is 0x2C.
  EXPECT_EQ(colors[0] & 0xFFFFFF, 0x072C0Cu);
  // A lone carriage return ends a line, and each line is a colour of its own with missing
  // components taken as 0.
  const auto two = textBytes("R:1\rG:2\r");
  EXPECT_EQ(readTextPalette(two.data(), two.size(), colors, declared, item, rep), 2);
  EXPECT_EQ(colors[0], 0x010000u);
  EXPECT_EQ(colors[1], 0x000200u);
  // ROWS 0 and COLS without a number leave the repeats as they were, WIDTH 200 is cut to 64, and
  // the unknown line is passed over without ending the read.
  const auto layout = textBytes("ROWS 0\nWIDTH 200\nCOLS x\nfoo bar\nR:1, G:2, B:3\n");
  EXPECT_EQ(readTextPalette(layout.data(), layout.size(), colors, declared, item, rep), 1);
  EXPECT_EQ(rep, (sSize{4, 6}));
  EXPECT_EQ(item, (sSize{64, 16}));
  const auto none = textBytes("WIDTH 10\nnothing\n");
  item = {16, 16};
  EXPECT_EQ(readTextPalette(none.data(), none.size(), colors, declared, item, rep), 0);
  EXPECT_EQ(item, (sSize{16, 16})) << "without colours the layout stays";
  // More colours than the first allocation.
  std::string many;
  for (int i = 0; i < 300; ++i) many += "R:" + std::to_string(i) + "\n";
  const auto m = textBytes(many);
  EXPECT_EQ(readTextPalette(m.data(), m.size(), colors, declared, item, rep), 300);
  EXPECT_EQ(colors[299], Cardinal(299 & 0xFF) << 16);
}

TEST(PaletteFile, ColourSwatchSpacesAndTheCmykQuestion) {
  auto entry = [](std::vector<Byte>& b, Word space, Word w, Word x, Word y, Word z) {
    // An entry is five words, the colour space and four components, each with its high byte first,
    // unlike the native palette.
    for (Word v : {space, w, x, y, z}) b.insert(b.end(), {Byte(v >> 8), Byte(v)});
  };
  // Version 1 with five entries.
  std::vector<Byte> b = {0, 1, 0, 5};
  entry(b, 0, 65535, 32768, 0, 0);
  entry(b, 8, 10000, 0, 0, 0);
  entry(b, 7, 1, 2, 3, 4);                  // Lab: skipped
  entry(b, 2, 65535, 65535, 65535, 65535);  // no ink: white, tagged CMYK
  entry(b, 0, 65535, 0, 0, 0);
  test::WarningCapture warnings;
  std::vector<Cardinal> colors;
  sSize item, rep;
  bool yes = false;
  // The hook's lambda captures nothing and reaches the reply through this static pointer, so the
  // test can change the answer between two reads by setting yes.
  static bool* answer = nullptr;
  answer = &yes;
  test::ScopedHooks ask([](platform::Hooks& h) {
    h.askYesNo = [](std::u16string_view t) {
      EXPECT_EQ(
          t,
          u"CMYKパレットは正常に色を変換できません\rCMYKパレットは破棄してよいですか？ (4色中1色)");
      return *answer;
    };
  });
  // Of five entries the Lab one is skipped, which leaves four. The answer is no, so the CMYK
  // colour stays, with 3 in its top byte.
  EXPECT_EQ(readPaletteData(pfAco, b.data(), b.size(), colors, item, rep), 4);
  EXPECT_EQ(colors[0], 0x00FF7F00u);
  EXPECT_EQ(colors[1], 0x02FFFFFFu);
  EXPECT_EQ(colors[2], 0x03FFFFFFu);
  EXPECT_EQ(colors[3], 0x00FF0000u);
  EXPECT_EQ(warnings.warnings().back(), u"1個のパレットが読み込めませんでした");
  yes = true;
  // With yes the CMYK colour is dropped, and the red behind it moves from index 3 to 2.
  EXPECT_EQ(readPaletteData(pfAco, b.data(), b.size(), colors, item, rep), 3);
  EXPECT_EQ(colors[2], 0x00FF0000u);
  // Hue, saturation and brightness: full red, and cyan half way round.
  std::vector<Byte> hsb = {0, 1, 0, 2};
  entry(hsb, 1, 0, 65535, 65535, 0);
  // 32768 is half of the 16-bit hue circle, opposite red, which gives cyan; the top byte 1 marks
  // this colour space.
  entry(hsb, 1, 32768, 65535, 65535, 0);
  EXPECT_EQ(readPaletteData(pfAco, hsb.data(), hsb.size(), colors, item, rep), 2);
  EXPECT_EQ(colors[0], 0x01FF0000u);
  EXPECT_EQ(colors[1], 0x0100FFFFu);
  std::vector<Byte> v2 = {0, 2, 0, 0};
  EXPECT_EQ(readPaletteData(pfAco, v2.data(), v2.size(), colors, item, rep), 0);
  EXPECT_EQ(warnings.warnings()[warnings.count() - 2], u"Invalid ACO version!");
}

// A memory stream whose nth write fails.
class FailingStream : public TMemoryStream {
 public:
  explicit FailingStream(int failAt) : failAt_(failAt) {}
  std::size_t write(const void* p, std::size_t n) override {
    // Calls are counted, not bytes, and only the one chosen call answers 0. Later writes succeed
    // again, so a writer has to check every result to notice the failure.
    return ++writes_ == failAt_ ? 0 : TMemoryStream::write(p, n);
  }

 private:
  int failAt_, writes_ = 0;
};

TEST(PaletteFile, WritersReadBackAndAFailedWriteKeepsTheOldFile) {
  const std::vector<Cardinal> colors = {0x00FF0A05u, 0x7F010203u, 0x00FFFFFFu, 0x00000000u};
  const sSize item{24, 12}, rep{10, 3};
  for (TPaletteFileKind kind : {pfNative, pfTextCR, pfTextCRLF, pfAco}) {
    TMemoryStream s;
    bool ok = kind == pfNative ? writeNativePalette(s, colors.data(), 4, item, rep)
              : kind == pfAco
                  ? writeAcoPalette(s, colors.data(), 4)
                  : writeTextPalette(s, colors.data(), 4, item, rep, kind == pfTextCRLF);
    ASSERT_TRUE(ok);
    std::vector<Cardinal> back;
    sSize bi{0, 0}, br{0, 0};
    ASSERT_EQ(readPaletteData(kind, s.bytes().data(), s.bytes().size(), back, bi, br), 4) << kind;
    for (int i = 0; i < 4; ++i) {
      // Only the native format carries the top byte; for the others the comparison is limited to
      // the three colour bytes.
      const Cardinal want =
          kind == pfNative ? colors[std::size_t(i)] : colors[std::size_t(i)] & 0xFFFFFF;
      EXPECT_EQ(back[std::size_t(i)] & (kind == pfNative ? ~0u : 0xFFFFFFu), want)
          << kind << " " << i;
      if (kind == pfAco) {
        EXPECT_EQ(back[std::size_t(i)] >> 24, 0u);
      }
    }
    // A colour-swatch file has no layout to give back.
    if (kind != pfAco) {
      EXPECT_EQ(bi, item);
      EXPECT_EQ(br, rep);
    }
    // The third record or line cannot be written.
    FailingStream f(3);
    ok = kind == pfNative ? writeNativePalette(f, colors.data(), 4, item, rep)
         : kind == pfAco  ? writeAcoPalette(f, colors.data(), 4)
                          : writeTextPalette(f, colors.data(), 4, item, rep, kind == pfTextCRLF);
    EXPECT_FALSE(ok);
  }
  const std::vector<Cardinal> one = {0x00050AFFu};
  TMemoryStream pcs, txt;
  ASSERT_TRUE(writeTextPalette(pcs, one.data(), 1, item, rep, false));
  ASSERT_TRUE(writeTextPalette(txt, one.data(), 1, item, rep, true));
  const std::string p(pcs.bytes().begin(), pcs.bytes().end());
  const std::string t(txt.bytes().begin(), txt.bytes().end());
  // With a repeat of 10 x 3 the columns are 10 and the rows 3, and 0x00050AFF is written as 005,
  // 010, 255, red first. Comparing the whole text also fixes the lone carriage return at each
  // line's end.
  EXPECT_EQ(p,
            "ROWS 3\rCOLS 10\rWIDTH 24\rHEIGHT 12\rTEXTHEIGHT 0\rSPACING 1\rR:005, G:010, B:255\r");
  EXPECT_NE(t.find("SPACING 1\r\nR:005, G:010, B:255\r\n"), std::string::npos);

  // Through the file: a failure at the third record or line leaves the old bytes.
  test::TempDir dir("vg-pal");
  for (const char* name : {"p.zpl", "p.pcs", "p.txt", "p.aco"}) {
    const std::string path = dir.file(name);
    const TPaletteFileKind kind = getPaletteFileKind(path);
    ASSERT_TRUE(writePaletteFile(path, kind, colors.data(), 4, item, rep));
    const auto old = test::fileBytes(path);
    // Six different colours, so that a file replaced in whole or in part could not equal the old
    // bytes.
    const std::vector<Cardinal> other = {1, 2, 3, 4, 5, 6};
    const Byte code = replaceWithStream(path, [&](TStream& s) -> Byte {
      FailingStream f(3);
      const bool done = kind == pfNative ? writeNativePalette(f, other.data(), 6, item, rep)
                        : kind == pfAco
                            ? writeAcoPalette(f, other.data(), 6)
                            : writeTextPalette(f, other.data(), 6, item, rep, kind == pfTextCRLF);
      // The failing stream's bytes are passed on only if the writer succeeded. The callback's 64
      // must come back as the result and keep the replacement from happening.
      return done && s.writeAll(f.bytes().data(), f.bytes().size()) ? 0 : 64;
    });
    EXPECT_EQ(code, 64);
    EXPECT_EQ(test::fileBytes(path), old) << name;
  }
}

TEST(PaletteFile, TagsAreCountedAndRemovedInOrder) {
  std::vector<Cardinal> c = {0x03000001u, 0x00000002u, 0x03000003u, 0x01000004u};
  // The 3 is compared with the top byte, so the second word, whose low byte is 2, and the fourth,
  // with tag 1, do not count.
  EXPECT_EQ(countColorTag(c, 4, 3), 2);
  EXPECT_EQ(removeColorTag(c, 4, 3), 2);
  // The remaining colours move to the front in their old order.
  EXPECT_EQ(c[0], 0x00000002u);
  EXPECT_EQ(c[1], 0x01000004u);
}

// ---- the swatch set ----

TEST(SwatchSet, EditingAndNotification) {
  TSwatchMngr set;
  int changes = 0;
  set.setOnChange([&](const void*) { ++changes; });
  // Index -1 appends, as does an index equal to the count; inserting 3 at 0 then gives the order
  // 3, 1, 2.
  EXPECT_TRUE(set.InsertItem(-1, 1));
  EXPECT_TRUE(set.InsertItem(set.ItemCount(), 2));
  EXPECT_TRUE(set.InsertItem(0, 3));
  EXPECT_EQ(set.GetColor(0), 3u);
  EXPECT_EQ(set.GetColor(2), 2u);
  EXPECT_EQ(set.GetItem(0)->FName, "Undefined");
  EXPECT_EQ(changes, 3);
  EXPECT_FALSE(set.DeleteItem(-1));
  EXPECT_FALSE(set.DeleteItem(set.ItemCount()));
  EXPECT_EQ(changes, 3);
  set.SetLastPath("x");
  set.SetLastPath("x");
  // Three insertions and one path change: the refused deletions and the repeated path notify
  // nobody.
  EXPECT_EQ(changes, 4);
}

TEST(SwatchSet, BuiltInPalette) {
  TSwatchMngr set;
  set.InsertItem(-1, 0x123456u);
  ASSERT_TRUE(set.MakeDefault());
  // The 256 colours are added behind the one already there, hence 257 and the offset of 1 in the
  // indexes below.
  ASSERT_EQ(set.ItemCount(), 257);
  EXPECT_FALSE(set.Modified());
  EXPECT_EQ(set.GetColor(1) & 0xFFFFFF, 0x000000u);
  // The index within the palette holds red in its low three bits, green in the next three and blue
  // in the top two, so 7, 56 and 192 are the pure colours.
  EXPECT_EQ(set.GetColor(1 + 7) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(set.GetColor(1 + 56) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(set.GetColor(1 + 192) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(set.GetColor(1 + 255) & 0xFFFFFF, 0xFFFFFFu);
  // 9 is 1 + 8, one step of red and one of green out of seven: 255 / 7 = 36, or 0x24.
  EXPECT_EQ(set.GetColor(1 + 9) & 0xFFFFFF, 0x242400u);
}

TEST(SwatchSet, ImportAndExport) {
  test::TempDir dir("vg-swatch");
  test::WarningCapture warnings;
  TSwatchMngr set;
  // An empty set answers 37 and leaves no file, while an unknown extension answers 15.
  EXPECT_EQ(set.exportFile(dir.file("e.zpl")), 37);
  EXPECT_FALSE(std::filesystem::exists(dir.file("e.zpl")));
  for (Cardinal c : {1u, 2u, 3u}) set.InsertItem(-1, c);
  EXPECT_EQ(set.exportFile(dir.file("e.bmp")), 15);
  ASSERT_EQ(set.exportFile(dir.file("three.txt")), 0);
  EXPECT_FALSE(set.Modified());
  TSwatchMngr five;
  for (Cardinal c : {10u, 11u, 12u, 13u, 14u}) five.InsertItem(-1, c);
  ASSERT_EQ(five.importFile(dir.file("three.txt"), true), 0);
  // Appending puts the file's three colours behind the five, so its first one is at index 5, and
  // the set counts as changed; replacing leaves it clean and takes over the path.
  EXPECT_EQ(five.ItemCount(), 8);
  EXPECT_EQ(five.GetColor(5), 1u);
  EXPECT_TRUE(five.Modified());
  ASSERT_EQ(five.importFile(dir.file("three.txt"), false), 0);
  EXPECT_EQ(five.ItemCount(), 3);
  EXPECT_FALSE(five.Modified());
  EXPECT_EQ(five.LastPath(), dir.file("three.txt"));
  EXPECT_EQ(five.importFile(dir.file("none.zpl"), false), 4);
  writeFile(dir.file("x.bmp"), {1, 2});
  EXPECT_EQ(five.importFile(dir.file("x.bmp"), false), 15);
  writeFile(dir.file("bad.zpl"), nativeHeader(0));
  // A native file whose header declares no colours fails, and the replacing import keeps the three
  // colours already in the set.
  EXPECT_EQ(five.importFile(dir.file("bad.zpl"), false), 37);
  EXPECT_EQ(five.ItemCount(), 3);
  // Load and Save wrap importFile and exportFile: they answer false and put the code into a
  // warning.
  EXPECT_FALSE(five.Load(dir.file("bad.zpl"), false));
  EXPECT_EQ(warnings.warnings().back(), u"色見本の読み込みに失敗しました (err=37)");
  EXPECT_FALSE(set.Save(dir.file("e.bmp")));
  EXPECT_EQ(warnings.warnings().back(), u"パレットファイルの保存に失敗しました (err=15)");
}

// A profile of plain values for the default palette.
struct PaletteProfile : IPresetProfile {
  std::string file, preset, app;
  bool installer = true;
  std::string presetFile(ePresetKind) const override { return file; }
  void setPresetFile(ePresetKind, const std::string& p) override { file = p; }
  std::string presetPath() const override { return preset; }
  std::string appPath() const override { return app; }
  bool useInstaller() const override { return installer; }
};

TEST(SwatchSet, LoadDefault) {
  test::TempDir dir("vg-swatch");
  PaletteProfile profile;
  profile.preset = dir.file("user/presets");
  profile.app = dir.file("app");
  setPresetProfile(&profile);
  {
    TSwatchMngr none;
    EXPECT_FALSE(none.LoadDefault(false));
    EXPECT_EQ(none.ItemCount(), 0);
    TSwatchMngr made;
    EXPECT_TRUE(made.LoadDefault(true));
    EXPECT_EQ(made.ItemCount(), 256);
    EXPECT_EQ(profile.file, "");
    EXPECT_EQ(made.LastPath(), "");
    // A first start: the installed palette is copied into the new preset folder and read.
    std::filesystem::create_directories(dir.file("app/preset"));
    TSwatchMngr src;
    // A single colour tells the installed palette from the built-in one of 256.
    src.InsertItem(-1, 0x010203u);
    ASSERT_EQ(src.exportFile(dir.file("app/preset/default.zpl")), 0);
    TSwatchMngr first;
    EXPECT_TRUE(first.LoadDefault(true));
    EXPECT_EQ(first.ItemCount(), 1);
    EXPECT_EQ(profile.file, dir.file("user/presets/default.zpl"));
    EXPECT_TRUE(std::filesystem::exists(profile.file));
  }
  // The profile is a local of this test, so the global hook must let go of it; the sets of the
  // inner block are gone by then.
  setPresetProfile(nullptr);
}

}  // namespace
}  // namespace vg
