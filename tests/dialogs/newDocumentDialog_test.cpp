// The new-document dialog on a profile's slots: the list's rows and separators, the fixed
// sizes found from a typed size in any unit and resolution, the master size that survives unit
// switches, the slots written back on every close and the row only on OK, the clipboard's
// picture size, the name filter, and slots from a damaged store made safe.
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <limits>

#include "dialogs/dlgNew.h"
#include "modalDriver.h"
#include "ui/goldenImage.h"
#include "ui/uiTestApp.h"

namespace vg::dialogs {
namespace {

// The slots as a new profile has them.
struct PaperSlots {
  // The values are unit, resolution, width, height and transparency, so this is 640 × 480 pixels
  // at 72 dpi. The constructor copies it into the user slots, which is why a first open shows
  // these numbers.
  SPaperDef custom{0, 72, 640, 480, true};
  SPaperDef user[kUserSlotCount];
  SPresetPaperSizeInfo preset[kFixedSizeCount];
  // No row is stored yet. The dialog answers -1 by opening on user slot 1, list row 2.
  Integer active = -1;
  sSize clip{0, 0};
  PaperSlots() {
    for (SPaperDef& u : user) u = custom;
    // Orientation 1 is horizontal and 0 vertical; the fixed sizes start horizontal at 350 dpi, so
    // A4 first reads 297 × 210.
    for (SPresetPaperSizeInfo& p : preset) p = {1, 350, true};
  }
  // The dialog gets pointers into this object and writes through them, and the clipboard callback
  // captures this. A PaperSlots must therefore outlive each form made from it and stay where it
  // is.
  SNewDocumentSlots paperSlots() {
    SNewDocumentSlots s;
    s.Custom = &custom;
    s.User = user;
    s.Preset = preset;
    s.ActiveIndex = &active;
    s.ClipboardSize = [this](sSize& size) {
      size = clip;
      // With the default clip of 0 × 0 this reports no picture, so tests that leave clip alone
      // open on the stored row.
      return clip.x > 0;
    };
    return s;
  }
};

class NewDocumentDialog : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is made, and the tests build forms
  // directly.
  static void SetUpTestSuite() { test::uiApp(); }
  // Static, so that the captureless lambdas given to whenModal can call it. The keys arrive one by
  // one, so a field passes through 2 and 21 on its way to 210.
  static void type(QLineEdit* e, const char* text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromUtf8(text));
  }
  static QString typeName(const TFormNew& f) { return f.CmbType->currentText(); }
  PaperSlots paper;
};

TEST_F(NewDocumentDialog, RowMappings) {
  struct Row {
    Integer type, row;
  };
  // The samples sit around the separators: user slot 5 is row 6 and QVGA is row 8, because row 7
  // is a separator. Size types are numbered without such gaps, so the two numberings drift apart
  // down the list.
  const Row rows[] = {{dstCustom, 0},  {dstUser1, 2}, {dstUser5, 6}, {dstQVGA, 8},
                      {dstQFHD, 16},   {dstA6, 18},   {dstA4, 20},   {dstB6, 22},
                      {dstB4_JIS, 28}, {dstF0, 30},   {dstP4, 40},   {dstJP_POSTCARD, 42},
                      {dstLEGAL, 44},  {dstL, 46},    {dst11x14, 52}};
  for (const Row& r : rows) {
    EXPECT_EQ(SizeTypeToItemIndex(r.type), r.row) << r.type;
    EXPECT_EQ(ItemIndexToSizeType(r.row), r.type) << r.row;
  }
  Integer separators = 0;
  // The round trip over every type shows that no two types share a row and that none lands on a
  // separator.
  for (Integer t = 0; t < kDocumentSizeTypeCount; ++t) {
    EXPECT_EQ(ItemIndexToSizeType(SizeTypeToItemIndex(t)), t);
    EXPECT_FALSE(IsSeparatorRow(SizeTypeToItemIndex(t)));
  }
  for (Integer r = 0; r < kDocumentSizeRowCount; ++r) separators += IsSeparatorRow(r);
  EXPECT_EQ(separators, 10);
  TFormNew f(paper.paperSlots());
  EXPECT_EQ(f.CmbType->count(), kDocumentSizeRowCount);
  EXPECT_EQ(f.CmbType->itemText(20), QString::fromUtf8("A4"));
  // Separators are real items of the combo box with an empty text, so they count towards its rows.
  EXPECT_EQ(f.CmbType->itemText(45), QString());
  EXPECT_EQ(f.CmbType->itemText(52), QString::fromUtf8("大四切り"));
  EXPECT_EQ(f.RowSizeText(20), QString::fromUtf8("297 × 210 mm"));
  EXPECT_EQ(f.RowSizeText(43), QString::fromUtf8("11 × 8.5 in"));
  EXPECT_EQ(f.RowSizeText(2), QString::fromUtf8("640 × 480 px"));
}

TEST_F(NewDocumentDialog, FirstOpenIsUserSlotOne) {
  TFormNew f(paper.paperSlots());
  EXPECT_EQ(f.CmbType->currentIndex(), 2);
  EXPECT_EQ(typeName(f), "1");
  EXPECT_EQ(f.ResultWidth(), 640);
  EXPECT_EQ(f.ResultHeight(), 480);
  EXPECT_EQ(f.ResultDPI(), 72);
  EXPECT_TRUE(f.RadTransparent->isChecked());
  EXPECT_EQ(f.CmbWidth->currentText(), "pixel");
  // The orientation belongs to the fixed sizes. On a user slot or the custom row, width and height
  // are taken as typed and the buttons are disabled.
  EXPECT_FALSE(f.RadHorizontal->isEnabled());
  EXPECT_EQ(f.GrpImage->title(), QString::fromUtf8("画像サイズ ( 640 × 480 px )"));
}

TEST_F(NewDocumentDialog, DamagedSlotsAreReadSafely) {
  // Rows 1 and 45 are separators and 99 lies past the end of the list; each falls back to user
  // slot 1.
  for (Integer row : {1, 99, 45}) {
    SCOPED_TRACE(row);
    // A new set for each row: forms write their slots back, and a repaired slot from one pass
    // would hide the damage from the next.
    PaperSlots p;
    // Unit 9, resolution 0 and a width that is not a number must come back as pixel, 72 and 640.
    // The fixed size's orientation 7 below is read as horizontal.
    p.user[0] = {9, 0, std::numeric_limits<Single>::quiet_NaN(), 480, true};
    p.preset[0].orientation = 7;
    p.active = row;
    TFormNew f(p.paperSlots());
    EXPECT_EQ(typeName(f), "1");
    EXPECT_EQ(f.ResultWidth(), 640);
    EXPECT_EQ(f.ResultHeight(), 480);
    EXPECT_EQ(f.ResultDPI(), 72);
    EXPECT_EQ(f.CmbWidth->currentText(), "pixel");
    f.CmbType->setCurrentIndex(SizeTypeToItemIndex(dstQVGA));
    EXPECT_TRUE(f.RadHorizontal->isChecked());
  }
}

TEST_F(NewDocumentDialog, UnitSwitchesKeepThePixels) {
  paper.user[0] = {0, 350, 1377, 999, false};
  TFormNew f(paper.paperSlots());
  f.CmbWidth->setCurrentIndex(utmm);
  EXPECT_EQ(f.CmbHeight->currentIndex(), utmm);
  // 1377 pixels at 350 dpi are 1377 / 350 × 25.4 = 99.9309 mm. The text is rounded, so the way
  // back through inches has to use the kept master size, not the field, to give exactly 1377.
  EXPECT_EQ(f.EdtWidth->text(), "99.9309");
  f.CmbHeight->setCurrentIndex(utinch);
  f.CmbWidth->setCurrentIndex(utpixel);
  EXPECT_EQ(f.EdtWidth->text(), "1377");
  EXPECT_EQ(f.EdtHeight->text(), "999");
  EXPECT_EQ(f.ResultWidth(), 1377);
}

TEST_F(NewDocumentDialog, TypedSizesFindTheFixedSizes) {
  for (const char* dpi : {"72", "350", "600"}) {
    SCOPED_TRACE(dpi);
    TFormNew f(paper.paperSlots());
    // The search starts from a fixed size because a user slot would keep its row whatever is
    // typed.
    f.CmbType->setCurrentIndex(SizeTypeToItemIndex(dstA5));
    type(f.EdtResolution, dpi);
    // The lengths are rarely whole pixels: 210 mm is 595.28 at 72 dpi and 4960.63 at 600 dpi. A4
    // must be found at each resolution all the same.
    f.CmbWidth->setCurrentIndex(utmm);
    type(f.EdtWidth, "210");
    type(f.EdtHeight, "297");
    EXPECT_EQ(typeName(f), "A4");
    EXPECT_TRUE(f.RadVertical->isChecked());
    EXPECT_TRUE(f.RadVertical->isEnabled());
    // Between the two entries the fields hold 297 × 297, so the row has to find its way back to A4
    // once the height is complete.
    type(f.EdtWidth, "297");
    type(f.EdtHeight, "210");
    EXPECT_EQ(typeName(f), "A4");
    EXPECT_TRUE(f.RadHorizontal->isChecked());
  }
  TFormNew f(paper.paperSlots());
  f.CmbType->setCurrentIndex(SizeTypeToItemIndex(dstQVGA));
  type(f.EdtWidth, "640");
  type(f.EdtHeight, "480");
  EXPECT_EQ(typeName(f), "VGA");
  type(f.EdtWidth, "641");
  EXPECT_EQ(typeName(f), QString::fromUtf8("カスタム"));
  EXPECT_FALSE(f.RadHorizontal->isEnabled());
  // The custom row can be left for the size it came from.
  f.CmbType->setCurrentIndex(SizeTypeToItemIndex(dstVGA));
  // Picking the row loads the fixed width again; the typed 641 is dropped.
  EXPECT_EQ(f.ResultWidth(), 640);
}

TEST_F(NewDocumentDialog, AUserSlotKeepsItsRowAndTheSize) {
  TFormNew f(paper.paperSlots());
  f.CmbType->setCurrentIndex(SizeTypeToItemIndex(dstUser3));
  type(f.EdtWidth, "800");
  type(f.EdtHeight, "600");
  // 800 × 600 is also SVGA, but a user slot is not exchanged for a fixed size. Its row text, row 4
  // for slot 3, follows the typing while the dialog is open.
  EXPECT_EQ(typeName(f), "3");
  EXPECT_EQ(f.RowSizeText(4), QString::fromUtf8("800 × 600 px"));
}

TEST_F(NewDocumentDialog, AMillimetreSizeKeepsItsLengthOverAResolutionChange) {
  {
    TFormNew f(paper.paperSlots());
    f.CmbType->setCurrentIndex(SizeTypeToItemIndex(dstA4));
    EXPECT_EQ(f.ResultDPI(), 350);
    EXPECT_EQ(f.EdtWidth->text(), "297");
    type(f.EdtResolution, "150");
    // The size is held as a length here, so the new resolution changes the pixel count and leaves
    // the millimetres: the height gives 210 / 25.4 × 150 = 1240.
    EXPECT_EQ(f.EdtWidth->text(), "297");
    EXPECT_EQ(typeName(f), "A4");
    EXPECT_EQ(f.ResultWidth(), 1754);  // 297 mm at 150 dpi
    EXPECT_EQ(f.GrpImage->title(), QString::fromUtf8("画像サイズ ( 1754 × 1240 px )"));
    f.CmbType->setCurrentIndex(SizeTypeToItemIndex(dstA5));
    f.RadVertical->click();
    EXPECT_EQ(f.EdtWidth->text(), "148");
  }
  // The preset array begins at QVGA, hence the subtraction. The slots are read after the block has
  // destroyed the form, when its changes have been written back.
  EXPECT_EQ(paper.preset[dstA4 - dstQVGA].dpi, 150);
  EXPECT_EQ(paper.preset[dstA5 - dstQVGA].orientation, 0);
}

TEST_F(NewDocumentDialog, SeparatorsAreSkippedBothWays) {
  TFormNew f(paper.paperSlots());
  f.CmbType->setCurrentIndex(SizeTypeToItemIndex(dstUser5));
  // A separator is passed in the direction of the move: from row 6 the selection goes on to 8, and
  // from 8 back to 6. Always skipping downwards would trap a user moving up the list.
  f.CmbType->setCurrentIndex(7);
  EXPECT_EQ(f.CmbType->currentIndex(), 8);
  f.CmbType->setCurrentIndex(7);
  EXPECT_EQ(f.CmbType->currentIndex(), 6);
  f.CmbType->setCurrentIndex(1);
  EXPECT_EQ(f.CmbType->currentIndex(), 0);
  EXPECT_EQ(f.RowSizeText(7), QString());
}

TEST_F(NewDocumentDialog, TheNameTakesNoPathCharacters) {
  TFormNew f(paper.paperSlots());
  f.EdtFileName->clear();
  QTest::keyClicks(f.EdtFileName, QString::fromUtf8("a\\/:*?\"<>|b"));
  EXPECT_EQ(f.EdtFileName->text(), "ab");
  // Inserted text is filtered character by character too: only the slash is lost, and the rest is
  // not refused with it.
  f.EdtFileName->insert(QStringLiteral("c/d"));
  EXPECT_EQ(f.EdtFileName->text(), "abcd");
}

TEST_F(NewDocumentDialog, SlotsAreKeptOnCancelAndTheRowOnlyOnOK) {
  paper.active = SizeTypeToItemIndex(dstUser2);
  TNewDocumentValue v;
  v.Name = "untitled";
  // The driver has to be armed before the call, which blocks in the dialog until it is closed.
  test::whenModal<TFormNew>([](TFormNew& f) {
    type(f.EdtWidth, "1000");
    f.CmbType->setCurrentIndex(SizeTypeToItemIndex(dstSVGA));
    f.RadWhite->click();
    f.ButtonCancel->click();
  });
  EXPECT_FALSE(ShowNewDocumentDialog(v, paper.paperSlots()));
  EXPECT_EQ(v.Width, 0);
  // The width was typed while user slot 2 was selected, so it stays there although the row changed
  // to SVGA before the cancel.
  EXPECT_EQ(paper.user[1].w, 1000.0f);
  EXPECT_FALSE(paper.preset[dstSVGA - dstQVGA].transparent);
  EXPECT_EQ(paper.active, SizeTypeToItemIndex(dstUser2));

  test::whenModal<TFormNew>([](TFormNew& f) {
    EXPECT_EQ(f.CmbType->currentText(), "2");
    f.CmbType->setCurrentIndex(SizeTypeToItemIndex(dstSVGA));
    f.EdtFileName->setText("picture");
    f.ButtonOK->click();
  });
  EXPECT_TRUE(ShowNewDocumentDialog(v, paper.paperSlots()));
  EXPECT_EQ(v.Name, "picture");
  EXPECT_EQ(v.Width, 800);
  EXPECT_EQ(v.Height, 600);
  EXPECT_EQ(v.DPI, 350);
  // The white background chosen in the cancelled round is still in the SVGA slot and reaches the
  // result of this one.
  EXPECT_FALSE(v.Transparent);
  EXPECT_EQ(paper.active, SizeTypeToItemIndex(dstSVGA));
}

TEST_F(NewDocumentDialog, TheClipboardsPictureSizeIsProposed) {
  paper.clip = {800, 600};
  {
    TFormNew f(paper.paperSlots());
    EXPECT_EQ(typeName(f), "SVGA");
    EXPECT_TRUE(f.RadHorizontal->isChecked());
    EXPECT_EQ(f.ResultWidth(), 800);
  }
  // No fixed size is 1000 × 700, so the proposal goes to the custom row, with the 72 dpi that the
  // custom slot holds.
  paper.clip = {1000, 700};
  TFormNew f(paper.paperSlots());
  EXPECT_EQ(typeName(f), QString::fromUtf8("カスタム"));
  EXPECT_EQ(f.EdtWidth->text(), "1000");
  EXPECT_EQ(f.EdtHeight->text(), "700");
  EXPECT_EQ(f.ResultDPI(), 72);
}

TEST_F(NewDocumentDialog, Screens) {
  // The fixed palette keeps the pictures independent of the desktop's colours.
  test::uiApp().setPalette(test::fixedPalette());
  struct Shot {
    const char* name;
    Integer row;
  };
  const Shot shots[] = {{"new_document_user", SizeTypeToItemIndex(dstUser1)},
                        {"new_document_fixed", SizeTypeToItemIndex(dstA4)},
                        {"new_document_custom", SizeTypeToItemIndex(dstCustom)}};
  for (const Shot& s : shots) {
    PaperSlots p;
    p.active = s.row;
    TFormNew f(p.paperSlots());
    f.EdtFileName->setText("untitled-1");
    // Row 0 is the custom row. A typed length in centimetres puts a fraction and another unit into
    // its picture.
    if (s.row == 0) {
      f.CmbWidth->setCurrentIndex(utcm);
      type(f.EdtWidth, "12.5");
    }
    test::keepShot(f, s.name);
    test::expectGolden(f.grab().toImage(), (std::string(s.name) + ".png").c_str());
  }
}

}  // namespace
}  // namespace vg::dialogs
