// The layer and selection properties dialog through its runners: position limits that never
// exclude the current position, a lock that keeps position and crop, the blend list of sets
// and other layers, opacity and position rounding, sheet colours without a list entry kept,
// the selection without mask data, and the record's pattern kept or replaced by a copy.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>

#include "brush/paintMode.h"
#include "core/patObj.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "dialogs/dlgLyrOpt.h"
#include "materials/toneMngr.h"
#include "modalDriver.h"
#include "ui/fixedTheme.h"
#include "ui/goldenImage.h"
#include "ui/uiTestApp.h"

namespace vg::dialogs {
namespace {

std::unique_ptr<CPat8> namedPattern(const char* name) {
  auto p = std::make_unique<CPat8>(8, 8, kPatFlagAlpha);
  p->setName(name);
  return p;
}

class LayerOptionDialog : public ::testing::Test {
 protected:
  // The dialogs are drawn in the fixed theme whatever ran before (their pictures are goldens).
  test::FixedTheme m_theme;
  static void SetUpTestSuite() { test::uiApp(); }
  void SetUp() override {
    tones.appendPattern(namedPattern("dots"));
    tones.appendPattern(namedPattern("lines"));
    tones.setCurPat(0);
    tones.setModified(false);
    setLayerOptionTones(&tones);
  }
  void TearDown() override { setLayerOptionTones(nullptr); }
  // Runs the layer runner on an image of w × h with the action on the shown form (OK after it
  // unless the action closed the form).
  bool runLayer(TLayerOptionValue& v, sSize image, sSize view,
                std::function<void(TFormLayerOption&)> act) {
    CBlockVMTC img(image.x, image.y);
    test::whenModal<TFormLayerOption>([act](TFormLayerOption& f) {
      act(f);
      if (f.isVisible()) f.ButtonOK->click();
    });
    return ShowLayerOptionDialog(v, &img, view);
  }
  static void type(QLineEdit* e, const char* text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, QString::fromUtf8(text));
  }
  CToneMngr tones;
};

TEST_F(LayerOptionDialog, PositionLimitsKeepTheCurrentPosition) {
  TLayerOptionValue v;
  Single lo = 0, hi = 0;
  runLayer(v, {6000, 100}, {100, 100}, [&](TFormLayerOption& f) {
    lo = f.NumX.ValueMin();
    hi = f.NumX.ValueMax();
    EXPECT_EQ(f.LblWidth->text(), "6000");
    EXPECT_TRUE(f.ChkCrop->isEnabled());
  });
  EXPECT_EQ(lo, -4000.0f);
  EXPECT_EQ(hi, 4000.0f);
  v.X = 4500;
  runLayer(v, {6000, 100}, {6000, 100}, [&](TFormLayerOption& f) {
    hi = f.NumX.ValueMax();
    EXPECT_TRUE(f.ChkCrop->isEnabled());  // enabled whenever the layer is not locked
  });
  EXPECT_EQ(hi, 4500.0f);
  EXPECT_EQ(v.X, 4500);
}

TEST_F(LayerOptionDialog, PositionRoundsHalfAwayFromZeroAndALockKeepsIt) {
  TLayerOptionValue v;
  ASSERT_TRUE(runLayer(v, {300, 300}, {100, 100}, [](TFormLayerOption& f) {
    // As pasted, the focus elsewhere: leaving a focused edit shows and reads whole pixels.
    f.ButtonOK->setFocus();
    f.EdtX->setText("-2.5");
    f.EdtY->setText("2.5");
    f.ChkCrop->setChecked(true);
  }));
  EXPECT_EQ(v.X, -3);
  EXPECT_EQ(v.Y, 3);
  EXPECT_TRUE(v.Crop);
  v.Crop = false;
  ASSERT_TRUE(runLayer(v, {300, 300}, {100, 100}, [](TFormLayerOption& f) {
    f.NumX.SetValue(40);
    f.ChkCrop->setChecked(true);
    f.ChkLock->setChecked(true);
    EXPECT_FALSE(f.EdtX->isEnabled());
    EXPECT_FALSE(f.ChkCrop->isEnabled());
  }));
  EXPECT_TRUE(v.Locked);
  EXPECT_EQ(v.X, -3);
  EXPECT_FALSE(v.Crop);
}

TEST_F(LayerOptionDialog, BlendListsAndLayouts) {
  struct Case {
    eLayerType type;
    int modes;
    bool positionShown, nameEditable;
  };
  const Case cases[] = {
      {ltRaster, 22, true, true}, {ltSetEnd, 23, false, true}, {ltText, 22, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    TLayerOptionValue v;
    v.LayerType = c.type;
    v.LayerMode = blendModeToLayerMode(bmScreen);
    ASSERT_TRUE(runLayer(v, {200, 100}, {200, 100}, [&](TFormLayerOption& f) {
      EXPECT_EQ(f.CmbDrawMode->count(), c.modes);
      EXPECT_EQ(f.GrpPositionSize->isVisible(), c.positionShown);
      EXPECT_EQ(f.EdtLayerName->isEnabled(), c.nameEditable);
      EXPECT_EQ(f.BoxGeneral->y(), c.positionShown ? 200 : 4);
      if (c.type == ltSetEnd) {
        f.CmbDrawMode->setCurrentIndex(0);
      }
    }));
    EXPECT_EQ(v.LayerMode, blendModeToLayerMode(c.type == ltSetEnd ? bmPassThrough : bmScreen));
  }
}

TEST_F(LayerOptionDialog, OpacityRoundTrips) {
  // Untouched, every byte comes back, also where the shown whole percent would give another.
  for (Byte o : {Byte(128), Byte(255), Byte(0), Byte(1), Byte(3)}) {
    TLayerOptionValue v;
    v.Opaque = o;
    QString shown;
    ASSERT_TRUE(
        runLayer(v, {64, 64}, {64, 64}, [&](TFormLayerOption& f) { shown = f.EdtOpaque->text(); }));
    EXPECT_EQ(v.Opaque, o);
    if (o == 128) {
      EXPECT_EQ(shown, "50");
    }
  }
  struct Typed {
    const char* percent;
    Byte byte;
  };
  for (const Typed& t :
       {Typed{"50", 128}, Typed{"100", 255}, Typed{"0", 0}, Typed{"50.196", 128}}) {
    TLayerOptionValue v;
    v.Opaque = 7;
    ASSERT_TRUE(runLayer(v, {64, 64}, {64, 64},
                         [&](TFormLayerOption& f) { type(f.EdtOpaque, t.percent); }));
    EXPECT_EQ(v.Opaque, t.byte) << t.percent;
  }
}

TEST_F(LayerOptionDialog, SheetColoursWithoutAnEntryAreKept) {
  TLayerOptionValue v;
  v.SheetColor = {lscGray, 0};
  ASSERT_TRUE(runLayer(v, {64, 64}, {64, 64}, [](TFormLayerOption& f) {
    EXPECT_EQ(f.CmbSheetColor->currentIndex(), -1);
  }));
  EXPECT_EQ(v.SheetColor, (TLayerSheetColorInfo{lscGray, 0}));
  v.SheetColor = {lscCustomRGB, 0x123456};
  ASSERT_TRUE(runLayer(v, {64, 64}, {64, 64}, [](TFormLayerOption&) {}));
  EXPECT_EQ(v.SheetColor, (TLayerSheetColorInfo{lscCustomRGB, 0x123456}));
  ASSERT_TRUE(runLayer(v, {64, 64}, {64, 64}, [](TFormLayerOption& f) {
    f.CmbSheetColor->setCurrentIndex(f.CmbSheetColor->findText(QString::fromUtf8("赤")));
  }));
  EXPECT_EQ(v.SheetColor.SheetColor, lscRed);
}

TEST_F(LayerOptionDialog, ASelectionWithoutMaskData) {
  TMaskOptionValue v;
  v.Name = u"選択1";
  test::whenModal<TFormLayerOption>([](TFormLayerOption& f) {
    EXPECT_FALSE(f.EdtX->isEnabled());
    EXPECT_FALSE(f.ChkCrop->isEnabled());
    EXPECT_FALSE(f.CmbDrawMode->isVisible());
    EXPECT_FALSE(f.GrpEffect->isVisible());
    EXPECT_EQ(f.height(), 250);
    // The placeholder: 200 × 100 as 112 × 56, centred.
    EXPECT_NE(f.FImage.pixel(56, 56), f.FImage.pixel(56, 10));
    test::keepShot(f, "selection_properties");
    f.EdtLayerName->setText("renamed");
    f.ButtonOK->click();
  });
  ASSERT_TRUE(ShowMaskOptionDialog(v, nullptr, {200, 100}));
  EXPECT_EQ(v.Name, u"renamed");
  EXPECT_EQ(v.X, 0);
  EXPECT_EQ(v.Y, 0);
  EXPECT_FALSE(ShowMaskOptionDialog(v, nullptr, {0, 100}));
  CBlockVCH ch(300, 200);
  v.X = 10;
  test::whenModal<TFormLayerOption>([](TFormLayerOption& f) {
    EXPECT_TRUE(f.EdtX->isEnabled());
    f.ButtonOK->setFocus();
    f.EdtX->setText("-7.5");
    f.ButtonOK->click();
  });
  ASSERT_TRUE(ShowMaskOptionDialog(v, &ch, {100, 100}));
  EXPECT_EQ(v.X, -8);
}

TEST_F(LayerOptionDialog, ThePatternIsKeptOrReplacedByACopy) {
  TLayerOptionValue v;
  v.Pattern = namedPattern("mine");
  CPat8* mine = v.Pattern.get();
  // Kept (the temporary entry stays selected), then cancelled: the record keeps its object.
  ASSERT_TRUE(runLayer(v, {64, 64}, {64, 64}, [&](TFormLayerOption& f) {
    EXPECT_EQ(tones.count(), 3);
    EXPECT_EQ(f.FToneListView->GetSelectIndex(), 2);
  }));
  EXPECT_EQ(v.Pattern.get(), mine);
  EXPECT_FALSE(runLayer(v, {64, 64}, {64, 64}, [](TFormLayerOption& f) {
    f.FToneListView->SetSelectIndex(1);
    f.ButtonCancel->click();
  }));
  EXPECT_EQ(v.Pattern.get(), mine);
  EXPECT_EQ(tones.count(), 2);
  // Another chosen: a copy named like it, the record's old object freed.
  ASSERT_TRUE(runLayer(v, {64, 64}, {64, 64},
                       [](TFormLayerOption& f) { f.FToneListView->SetSelectIndex(1); }));
  ASSERT_NE(v.Pattern, nullptr);
  EXPECT_NE(v.Pattern.get(), tones.getPattern(1));
  EXPECT_EQ(v.Pattern->Fname, "lines");
  EXPECT_EQ(tones.count(), 2);
  EXPECT_EQ(tones.getCurIndex(), 1);
  EXPECT_FALSE(tones.Modified());
}

TEST_F(LayerOptionDialog, Screens) {
  test::uiApp().setPalette(test::fixedPalette());
  struct Shot {
    const char* name;
    eLayerType type;
  };
  for (const Shot& s :
       {Shot{"layer_properties_raster", ltRaster}, Shot{"layer_properties_set", ltSetEnd},
        Shot{"layer_properties_text", ltText}}) {
    TLayerOptionValue v;
    v.Name = "レイヤー1";
    v.LayerType = s.type;
    v.Opaque = 200;
    v.SheetColor = {lscBlue, 0};
    v.X = 20;
    v.Y = 10;
    CBlockVMTC img(300, 200);
    QImage shot;
    test::whenModal<TFormLayerOption>([&](TFormLayerOption& f) {
      f.ButtonOK->setFocus();
      shot = f.grab().toImage();
      test::keepShot(f, s.name);
      f.ButtonCancel->click();
    });
    EXPECT_FALSE(ShowLayerOptionDialog(v, &img, {200, 150}));
    test::expectGolden(shot, (std::string(s.name) + ".png").c_str());
  }
}

}  // namespace
}  // namespace vg::dialogs
