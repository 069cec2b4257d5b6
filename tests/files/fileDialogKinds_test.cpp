/*
 * Checks how a file dialog kind determines its extensions, its filter text and its class of
 * dialog. getFilterString gives one text of descriptions and pattern lists separated by bars;
 * splitFilterString cuts it into entries, and nameFilterText turns an entry into a name with one
 * bracketed list. For saving, getFilterExt maps a filter index to an extension, and replaceFileExt
 * puts an extension on a file name. The kinds run from 0 to 20, so 21 serves throughout as the
 * first value out of range. The tests share no state and can run in any order.
 */
#include "files/fileDialogKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace vg {
namespace {

// The extension must come with its dot: ".PMT" is accepted for ofPenMethodsR in any case, but
// "pmt" is not. An empty extension and a kind out of range are refused.
TEST(FileDialogKinds, CheckFileExtKnowsEachKindsExtensionsInAnyCase) {
  struct Case {
    const char* ext;
    TOpenFilterType kind;
    bool accepted;
  };
  const Case cases[] = {
      {".PMT", ofPenMethodsR, true},
      {".pmt", ofPenShapesR, false},
      {".ani", ofCursorR, true},
      {".cur", ofCursorR, true},
      {".Jfif", ofAllImagesR, true},
      {".wpb", ofGeneralImagesR, false},
      {".psd", ofGeneralImagesW, true},
      {".qa4", ofEventsR, true},
      {".zv6", ofEventsR, false},
      {".zv4", ofEventsW, true},
      {".txt", ofColorPalettesW, true},
      {".aco", ofDefaultPaletteR, false},
      {".png", ofLayerImagesW, true},
      {".jpg", ofLayerImagesW, false},
      {"pmt", ofPenMethodsR, false},
      {"", ofAllImagesR, false},
      {".kxi", TOpenFilterType(21), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checkFileExt(c.ext, c.kind), c.accepted) << c.ext << " " << int(c.kind);
}

// Default extensions come without a dot, unlike the ones getFilterExt returns. An unknown kind
// gives an empty string.
TEST(FileDialogKinds, DefaultExtensionsAndDialogClasses) {
  EXPECT_EQ(getFilterDefaultExt(ofCursorR), "cur");
  EXPECT_EQ(getFilterDefaultExt(ofDefaultPaletteR), "zpl");
  EXPECT_EQ(getFilterDefaultExt(ofAllImagesW), "kxi");
  EXPECT_EQ(getFilterDefaultExt(ofEventsR), "zv4");
  EXPECT_EQ(getFilterDefaultExt(ofLayerImagesW), "bmp");
  EXPECT_EQ(getFilterDefaultExt(TOpenFilterType(21)), "");
  int saves = 0;
  for (int k = 0; k < kOpenFilterTypeCount; ++k) {
    const auto kind = TOpenFilterType(k);
    // The save kinds by number: 9 to 17 and 19. Inserting a kind in the enumeration shifts these
    // numbers and the preview list below.
    const bool save = (k >= 9 && k <= 17) || k == 19;
    EXPECT_EQ(isSaveFilterType(kind), save) << k;
    saves += save;
    const eFileDialogClass c = fileDialogClass(kind);
    // Kinds 0 to 2 open with a preview, and 9, 10, 11 and 19 save with one.
    const bool preview = k <= 2 || k == 9 || k == 10 || k == 11 || k == 19;
    // This check and the one on save below settle the class between them: kind 10 must be
    // PreviewSave, while kind 12, a save without preview, must be PlainSave.
    EXPECT_EQ(c == eFileDialogClass::PreviewOpen || c == eFileDialogClass::PreviewSave, preview)
        << k;
    EXPECT_EQ(c == eFileDialogClass::PreviewSave || c == eFileDialogClass::PlainSave, save) << k;
  }
  // Nine kinds from 9 to 17 plus kind 19 make 10.
  EXPECT_EQ(saves, 10);
  EXPECT_FALSE(isOpenFilterType(21));
  EXPECT_FALSE(isOpenFilterType(-1));
  EXPECT_FALSE(isSaveFilterType(TOpenFilterType(200)));
}

// Compares whole strings, because the order of the entries matters: getFilterExt picks an
// extension by an entry's position.
TEST(FileDialogKinds, FilterStringsAreTheProgramsTextsWithItsName) {
  const std::string bmp = "BMP (*.bmp)|*.bmp";
  const std::string jpeg =
      "JPEG (*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi)|*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi";
  const std::string png = "PNG (*.png)|*.png";
  const std::string kxi = "Verdigrain (*.kxi)|*.kxi";
  const std::string psd = "Photoshop (*.psd)|*.psd";
  const std::string zv6 = "Verdigrain6 イベント (*.zv6)|*.zv6";
  const std::string zpl = "Verdigrain パレット (*.zpl)|*.zpl";
  // Shared by both palette kinds; the reading kind adds one more entry that joins all the
  // patterns.
  const std::string palettes =
      zpl + "|Adobe 色見本 (*.aco)|*.aco|Painter カラーセット (*.pcs/*.txt)|*.pcs;*.txt";
  const std::pair<TOpenFilterType, std::string> cases[] = {
      {ofAllImagesR,
       kxi + "|Verdigrain1.1 (*.wpb)|*.wpb|" + bmp + "|" + jpeg + "|" + png + "|" + psd +
           "|すべての画像|*.kxi;*.wpb;*.bmp;*.jpg;*.jpeg;*.jpe;*.jif;*.jfif;*.jfi;*.png;*.psd"
           "|すべてのファイル|*.*"},
      {ofAllImagesW, kxi + "|" + bmp + "|" + jpeg + "|" + png + "|" + psd},
      {ofGeneralImagesR, bmp + "|" + jpeg + "|" + png},
      {ofGeneralImagesW, bmp + "|" + jpeg + "|" + png},
      {ofEventsR, zv6 + "|Verdigrain5 イベント (*.zv5/*.qne)|*.zv5;*.qne"
                        "|Verdigrain4 イベント (*.zv4/*.qa4)|*.zv4;*.qa4"
                        "|Verdigrain3 イベント (*.zv3/*.qa3)|*.zv3;*.qa3"
                        "|Verdigrain2.2 イベント (*.zvs)|*.zvs|Verdigrain1.1 イベント (*.dud)|*.dud"
                        "|すべてのイベント|*.dud;*.zvs;*.zv3;*.qa3;*.zv4;*.zv5;*.zv6;*.qa4;*.qne"},
      {ofEventsW, zv6},
      {ofPenMethodsR, "Verdigrain ブラシ集 (*.pmt)|*.pmt"},
      {ofPenMethodsW, "Verdigrain ブラシ集 (*.pmt)|*.pmt"},
      {ofPenShapesR, "Verdigrain ペン先集 (*.psh)|*.psh"},
      {ofPenShapesW, "Verdigrain ペン先集 (*.psh)|*.psh"},
      {ofColorPalettesR, palettes + "|すべてのパレット|*.zpl;*.aco;*.pcs;*.txt"},
      {ofColorPalettesW, palettes},
      {ofDefaultPaletteR, zpl},
      {ofGradientsR, "Verdigrain グラデーション集 (*.zgs)|*.zgs"},
      {ofGradientsW, "Verdigrain グラデーション集 (*.zgs)|*.zgs"},
      {ofScreenTonesR, "Verdigrain トーン集 (*.zts)|*.zts"},
      {ofScreenTonesW, "Verdigrain トーン集 (*.zts)|*.zts"},
      {ofShortCutR, "Verdigrain ショートカット集 (*.zsl)|*.zsl"},
      {ofShortCutW, "Verdigrain ショートカット集 (*.zsl)|*.zsl"},
      {ofLayerImagesW, bmp + "|" + png},
      {ofCursorR, "カーソル (*.cur)|*.cur"},
      {TOpenFilterType(21), ""},
  };
  // 21 kinds plus the one out of range make 22 rows. Raising the kind count without adding a row
  // stops the build.
  static_assert(std::size(cases) == kOpenFilterTypeCount + 1);
  for (const auto& [kind, text] : cases) EXPECT_EQ(getFilterString(kind), text) << int(kind);
}

// The index counts from 1. For ofAllImagesW, 3 is the JPEG entry and gives the first of its
// extensions, ".jpg"; 0 and 6 lie outside its five entries and give an empty string. ofPenMethodsW
// has a single entry and gives ".pmt" even for index 7. The reading kinds tried here give an empty
// string.
TEST(FileDialogKinds, FilterExtensionFollowsTheSaveIndex) {
  struct Case {
    TOpenFilterType kind;
    Integer index;
    const char* ext;
  };
  const Case cases[] = {
      {ofAllImagesW, 1, ".kxi"},     {ofAllImagesW, 3, ".jpg"},     {ofAllImagesW, 4, ".png"},
      {ofAllImagesW, 5, ".psd"},     {ofAllImagesW, 6, ""},         {ofAllImagesW, 0, ""},
      {ofGeneralImagesW, 3, ".png"}, {ofColorPalettesW, 2, ".aco"}, {ofColorPalettesW, 4, ""},
      {ofLayerImagesW, 2, ".png"},   {ofPenMethodsW, 7, ".pmt"},    {ofShortCutW, 1, ".zsl"},
      {ofEventsW, 1, ".zv6"},        {ofAllImagesR, 1, ""},         {ofCursorR, 1, ""},
      {TOpenFilterType(21), 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(getFilterExt(c.kind, c.index), c.ext) << int(c.kind) << " " << c.index;
}

// The bracketed list already in a description is replaced, not doubled, and semicolons become
// spaces. An entry without brackets gains them, and the pattern *.* becomes a plain *.
TEST(FileDialogKinds, EntriesBecomeNameFiltersWithOneBracketedList) {
  const std::vector<SFileFilterEntry> all = splitFilterString(getFilterString(ofAllImagesR));
  // Must stop the test on a mismatch, as the loop below reads expected, which has eight items, by
  // the same index.
  ASSERT_EQ(all.size(), 8u);
  const char* expected[] = {
      "Verdigrain (*.kxi)",
      "Verdigrain1.1 (*.wpb)",
      "BMP (*.bmp)",
      "JPEG (*.jpg *.jpeg *.jpe *.jif *.jfif *.jfi)",
      "PNG (*.png)",
      "Photoshop (*.psd)",
      "すべての画像 (*.kxi *.wpb *.bmp *.jpg *.jpeg *.jpe *.jif *.jfif *.jfi *.png *.psd)",
      "すべてのファイル (*)",
  };
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(nameFilterText(all[i]), expected[i]);
  const std::vector<SFileFilterEntry> pal = splitFilterString(getFilterString(ofColorPalettesW));
  ASSERT_EQ(pal.size(), 3u);
  EXPECT_EQ(nameFilterText(pal[2]), "Painter カラーセット (*.pcs *.txt)");
  EXPECT_TRUE(splitFilterString("").empty());
  // A description without its pattern list is dropped.
  EXPECT_EQ(splitFilterString("A|*.a|B").size(), 1u);
}

// Only the last dot after the last slash starts the extension, so "a.b.kxi" loses just ".kxi" and
// the dot in the folder "/x.d" is left alone. A name without an extension gets the new one
// appended. In ".hidden" the leading dot counts as the start of an extension, so the whole name is
// replaced.
TEST(FileDialogKinds, ReplaceFileExtTouchesOnlyTheNamePart) {
  EXPECT_EQ(replaceFileExt("a.kxi", ".jpg"), "a.jpg");
  EXPECT_EQ(replaceFileExt("b", ".png"), "b.png");
  EXPECT_EQ(replaceFileExt("a.b.kxi", ""), "a.b");
  EXPECT_EQ(replaceFileExt("/x.d/name", ".zv6"), "/x.d/name.zv6");
  EXPECT_EQ(replaceFileExt("/x.d/.hidden", ".png"), "/x.d/.png");
}

}  // namespace
}  // namespace vg
