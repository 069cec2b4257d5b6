// The colour-range dialog over a small document: the first preview from the drawing colour,
// picks in new, add and remove mode with their limits, the keys that switch the pick mode, the
// delayed re-render after range changes, and the command from OK to a recorded, undoable
// selection.
#include "filterui/colorMaskDialog.h"

#include "filterui/previewFrame.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "brush/stroke.h"
#include "core/vtc.h"
#include "document/paper.h"
#include "document/paperFixture.h"
#include "filters/filterFixture.h"
#include "layers/maskData.h"
#include "support/hooks.h"
#include "ui/numMngr.h"
#include "ui/uiTestApp.h"

namespace vg::test {
namespace {

Cardinal gMaskNow = 5000;
Cardinal maskNow() { return gMaskNow; }

// A 40 x 30 paper with one layer: black, a white 8 x 6 box at (10, 5), a red 6 x 6 box at
// (24, 12), and a transparent column at x = 0; the drawing colour is white.
struct MaskDoc {
  std::unique_ptr<TPaper> paper = makePaper();
  TStroke stroke;
  Integer layer = 0;
  FakeFilterWindow window{nullptr};
  MaskDoc() : window(nullptr) {
    paper->eventEditCreate("m", paper->FlowImage(), 40, 30, 72, false, false);
    stroke.setFgCol(0xFFFFFFFFu);
    paper->setActiveStroke(&stroke);
    layer = paper->CreateLayer(paper->getLayerCount(), 40, 30, LM_STD, 255, true);
    CBlockVMTC* img = paper->getLayer(layer)->Image();
    for (Integer y = 0; y < 30; ++y)
      for (Integer x = 0; x < 40; ++x) {
        Cardinal c = 0xFF000000u;
        if (x >= 10 && x < 18 && y >= 5 && y < 11) c = 0xFFFFFFFFu;
        if (x >= 24 && x < 30 && y >= 12 && y < 18) c = 0xFFFF0000u;
        if (x == 0) c = 0;
        img->setPixel(x, y, c);
      }
    paper->EventLayerActive(paper->FlowImage(), layer, emLayerImage);
    window = FakeFilterWindow(paper.get());
  }
  const CMaskData* active() const { return paper->getActiveMaskData(); }
};

class ColorMaskDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiApp();
    old = ui::setTimeSource(&maskNow);
  }
  void TearDown() override {
    ui::setTimeSource(old);
    filterui::setColorMaskDialogShow({});
  }
  static void advance(Cardinal ms) {
    for (Cardinal i = 0; i < ms; i += 10) {
      gMaskNow += 10;
      ui::runDueTimers();
    }
  }
  // The preview point of a layer pixel (the 40 x 30 source fills the box's width).
  static QPoint previewOf(const filterui::TFormColorMask& f, Integer x, Integer y) {
    const sBox& b = f.PreviewBox();
    return {int(b.x + (x * b.w + b.w / 2) / 40), int(b.y + (y * b.h + b.h / 2) / 30)};
  }
  static void click(filterui::TFormColorMask& f, Integer x, Integer y) {
    const QPoint p = previewOf(f, x, y);
    f.PreviewSMouseDown(p.x(), p.y());
  }
  static Integer alphaAt(const filterui::TFormColorMask& f, Integer x, Integer y) {
    const QPoint p = previewOf(f, x, y);
    const sBox& b = f.PreviewBox();
    return Integer(f.PreviewAlpha().getColor(p.x() - b.x, p.y() - b.y));
  }
  ui::TimeSource old = nullptr;
};

TEST_F(ColorMaskDialogTest, FirstPreviewIsTheDrawingColourWithTheRememberedRange) {
  MaskDoc d;
  filterui::TFormColorMask f;
  f.SetParams(&d.window, d.paper->FlowImage(), d.layer, d.paper->getLayer(d.layer));
  ASSERT_EQ(f.PickCount(), 1);
  EXPECT_EQ(f.Pick(0).col.word() & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(f.Pick(0).sign, 1);
  EXPECT_EQ(f.Pick(0).range, 50);
  EXPECT_EQ(f.PreviewBox().w, 200);
  EXPECT_EQ(f.PreviewBox().h, 150);  // 40 x 30 keeps its proportions
  EXPECT_EQ(alphaAt(f, 13, 8), 255);
  EXPECT_EQ(alphaAt(f, 3, 25), 0);
  EXPECT_EQ(alphaAt(f, 26, 15), 0);
  // Greyscale shows the selection; colour over black shows the source where selected.
  const sBox& b = f.PreviewBox();
  const QPoint in = previewOf(f, 13, 8), out = previewOf(f, 3, 25);
  EXPECT_EQ(f.PreviewImage().getColor(in.x(), in.y()), 0xFFFFFFFFu);
  EXPECT_EQ(f.PreviewImage().getColor(out.x(), out.y()), 0xFF000000u);
  const char* shots = std::getenv("VG_SCREENSHOT_DIR");
  if (shots != nullptr) f.grab().save(QString::fromUtf8(shots) + QStringLiteral("/colorMask0.png"));
  f.ComboBoxS->setCurrentIndex(1);
  EXPECT_EQ(f.PreviewImage().getColor(out.x(), out.y()), 0xFFFFFFFFu);  // white background
  EXPECT_EQ(f.PreviewImage().getColor(in.x(), in.y()), 0xFFFFFFFFu);    // the white source
  EXPECT_EQ(f.PreviewImage().getColor(b.x - 1, b.y), 0xFFC0C0C0u);
  if (shots != nullptr) f.grab().save(QString::fromUtf8(shots) + QStringLiteral("/colorMask1.png"));
  f.ComboBoxS->setCurrentIndex(2);
  EXPECT_EQ(f.PreviewImage().getColor(out.x(), out.y()), 0xFF000000u);  // black background
  EXPECT_EQ(f.PreviewImage().getColor(in.x(), in.y()), 0xFFFFFFFFu);
  if (shots != nullptr) f.grab().save(QString::fromUtf8(shots) + QStringLiteral("/colorMask2.png"));
}

TEST_F(ColorMaskDialogTest, OkKeepsRangeDisplayAndTargetForTheNextDialog) {
  MaskDoc d;
  {
    filterui::TFormColorMask f;
    f.SetParams(&d.window, d.paper->FlowImage(), d.layer, d.paper->getLayer(d.layer));
    f.NumR.SetValue(80);
    f.ComboBoxS->setCurrentIndex(2);
    f.ButtonOKClick();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
  }
  {
    filterui::TFormColorMask f;
    f.SetParams(&d.window, d.paper->FlowImage(), d.layer, d.paper->getLayer(d.layer));
    EXPECT_EQ(f.Pick(0).range, 80);
    EXPECT_EQ(f.ComboBoxS->currentIndex(), 2);
    EXPECT_EQ(f.PreviewLayer1->ComboBox1->currentIndex(), 0);
    // Cancel keeps nothing.
    f.NumR.SetValue(20);
    f.ButtonCancel->click();
  }
  filterui::TFormColorMask f;
  f.SetParams(&d.window, d.paper->FlowImage(), d.layer, d.paper->getLayer(d.layer));
  EXPECT_EQ(f.Pick(0).range, 80);
  f.ButtonResetClick();
  EXPECT_EQ(f.Pick(0).range, 50);
  f.ComboBoxS->setCurrentIndex(0);
  f.ButtonOKClick();
}

// The dialog as the user sees it: every control inside the window and none over another.
TEST_F(ColorMaskDialogTest, ControlsFitTheWindowWithoutOverlap) {
  MaskDoc d;
  filterui::TFormColorMask f;
  f.SetParams(&d.window, d.paper->FlowImage(), d.layer, d.paper->getLayer(d.layer));
  f.show();
  const std::vector<QWidget*> top = {f._PreviewS,     f.LabelS,    f.ComboBoxS,
                                     f.RadioGroupM,   f.GroupBoxC, f.ButtonReset,
                                     f.PreviewLayer1, f.ButtonOK,  f.ButtonCancel};
  for (QWidget* w : top) {
    EXPECT_TRUE(f.rect().contains(w->geometry())) << w->metaObject()->className();
    for (QWidget* o : top) {
      if (o != w) {
        EXPECT_FALSE(o->geometry().intersects(w->geometry()))
            << w->metaObject()->className() << " / " << o->metaObject()->className();
      }
    }
  }
  if (const char* out = std::getenv("VG_SCREENSHOT_DIR"))
    f.grab().save(QString::fromUtf8(out) + QStringLiteral("/colorMaskDialog.png"));
}

TEST_F(ColorMaskDialogTest, PicksInNewAddAndRemoveMode) {
  MaskDoc d;
  WarningCapture warnings;
  filterui::TFormColorMask f;
  f.SetParams(&d.window, d.paper->FlowImage(), d.layer, d.paper->getLayer(d.layer));
  // A transparent pixel changes nothing.
  click(f, 0, 10);
  EXPECT_EQ(f.PickCount(), 1);
  // New: the red box becomes the only colour.
  click(f, 26, 15);
  ASSERT_EQ(f.PickCount(), 1);
  EXPECT_EQ(f.Pick(0).col.r, 255);
  EXPECT_EQ(f.Pick(0).col.g, 0);
  EXPECT_EQ(alphaAt(f, 26, 15), 255);
  EXPECT_EQ(alphaAt(f, 13, 8), 0);
  // Add: white joins; red again moves to the end with the current range.
  f.RadioGroupMClick(1);
  click(f, 13, 8);
  EXPECT_EQ(f.PickCount(), 2);
  f.NumR.SetValue(30);
  click(f, 26, 15);
  ASSERT_EQ(f.PickCount(), 2);
  EXPECT_EQ(f.Pick(0).col.g, 255);
  EXPECT_EQ(f.Pick(1).col.g, 0);
  EXPECT_EQ(f.Pick(1).range, 30);
  EXPECT_EQ(alphaAt(f, 13, 8), 255);
  EXPECT_EQ(alphaAt(f, 26, 15), 255);
  // Remove: a second, removing entry for white takes it out of the preview.
  f.RadioGroupMClick(2);
  click(f, 13, 8);
  ASSERT_EQ(f.PickCount(), 3);
  EXPECT_EQ(f.Pick(2).sign, 0);
  EXPECT_EQ(alphaAt(f, 13, 8), 0);
  EXPECT_EQ(alphaAt(f, 26, 15), 255);
  EXPECT_TRUE(warnings.warnings().empty());
}

TEST_F(ColorMaskDialogTest, TheColourPastTheLastIsRefused) {
  MaskDoc d;
  WarningCapture warnings;
  filterui::TFormColorMask f;
  f.SetParams(&d.window, d.paper->FlowImage(), d.layer, d.paper->getLayer(d.layer));
  // 255 new colours in add mode after the drawing colour.
  f.RadioGroupMClick(1);
  for (Integer v = 0; f.PickCount() < 256; ++v) {
    const Integer before = f.PickCount();
    f.PickColour(sBGRA::fromWord(0xFF000000u | Cardinal(v * 7 + 3)));
    ASSERT_EQ(f.PickCount(), before + 1);
  }
  EXPECT_TRUE(warnings.warnings().empty());
  f.PickColour(sBGRA::fromWord(0xFF123456u));
  EXPECT_EQ(f.PickCount(), 256);
  ASSERT_EQ(warnings.warnings().size(), 1u);
  EXPECT_EQ(QString::fromStdU16String(warnings.warnings()[0]),
            QString::fromUtf8("これ以上色を追加できません"));
}

TEST_F(ColorMaskDialogTest, KeysSwitchThePickModeWhileHeld) {
  MaskDoc d;
  filterui::TFormColorMask f;
  f.SetParams(&d.window, d.paper->FlowImage(), d.layer, d.paper->getLayer(d.layer));
  EXPECT_EQ(f.PickCursorId(), 28);
  f.KeysChanged(Qt::ShiftModifier);
  EXPECT_EQ(f.PicMode(), filterui::modePlus);
  EXPECT_EQ(f.PickCursorId(), 29);
  f.KeysChanged(Qt::NoModifier);
  EXPECT_EQ(f.PicMode(), filterui::modeNomal);
  f.KeysChanged(Qt::ControlModifier);
  EXPECT_EQ(f.PickCursorId(), 30);
  f.KeysChanged(Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(f.IsMoveMode());
  EXPECT_EQ(f.PickCursorId(), -1);
  // In move mode a click picks nothing and a press in the frame goes to its
  // panning.
  click(f, 26, 15);
  EXPECT_EQ(f.PickCount(), 1);
  EXPECT_EQ(f.Pick(0).col.g, 255);
  f.PreviewLayer1PaintBox1MouseDown(Qt::LeftButton, f.PreviewLayer1->DstLeft() + 2,
                                    f.PreviewLayer1->DstTop() + 2);
  EXPECT_EQ(f.PickCount(), 1);
  EXPECT_EQ(f.PreviewLayer1->LastX(), f.PreviewLayer1->DstLeft() + 2);  // the frame took the press
  f.PreviewLayer1->PaintBox1MouseUp();
  // With the add item chosen the keys leave the mode alone.
  f.KeysChanged(Qt::NoModifier);
  f.RadioGroupMClick(1);
  f.KeysChanged(Qt::ControlModifier);
  EXPECT_EQ(f.PicMode(), filterui::modePlus);
}

TEST_F(ColorMaskDialogTest, RangeEditsRenderAgainOnlyAfterAPause) {
  MaskDoc d;
  filterui::TFormColorMask f;
  f.SetParams(&d.window, d.paper->FlowImage(), d.layer, d.paper->getLayer(d.layer));
  click(f, 26, 15);  // red, range 50: the black around it (distance 255² > 1.5 T) stays 0
  EXPECT_EQ(alphaAt(f, 3, 25), 0);
  f.NumR.SetValue(255);
  advance(300);
  f.NumR.SetValue(250);
  advance(400);
  EXPECT_EQ(alphaAt(f, 3, 25), 0);  // the last change is 400 ms old
  EXPECT_EQ(f.Pick(0).range, 250);
  // The half-second timer renders at its first tick 500 ms or more after the last change.
  advance(400);
  EXPECT_EQ(alphaAt(f, 3, 25), 255);  // black is within range 250 of red
  EXPECT_EQ(f.TrackR->GetPosition(), f.NumR.Position());
}

TEST_F(ColorMaskDialogTest, CommandMakesTheSelectionFromThePicks) {
  MaskDoc d;
  filterui::setColorMaskDialogShow([](filterui::TFormColorMask& f) {
    f.RadioGroupMClick(0);
    const sBox& b = f.PreviewBox();
    f.PreviewSMouseDown(b.x + (26 * b.w + b.w / 2) / 40, b.y + (15 * b.h + b.h / 2) / 30);
    return int(QDialog::Accepted);
  });
  recorderLog().clear();
  ASSERT_TRUE(filterui::execColorRangeSelection(&d.window, d.paper->FlowImage(), d.layer));
  const CMaskData* md = d.active();
  ASSERT_TRUE(maskHasImage(md));
  EXPECT_EQ(md->getMaskValue(26, 15), 255u);
  EXPECT_EQ(md->getMaskValue(13, 8), 0u);
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 1);
  EXPECT_EQ(d.window.calls.back(), "redraw");

  // Cancel changes nothing; so does a window that takes no edit.
  filterui::setColorMaskDialogShow(
      [](filterui::TFormColorMask&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(filterui::execColorRangeSelection(&d.window, d.paper->FlowImage(), d.layer));
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 1);
  d.window.accept = false;
  EXPECT_FALSE(filterui::execColorRangeSelection(&d.window, d.paper->FlowImage(), d.layer));
}

TEST_F(ColorMaskDialogTest, CommandRefusesASelectionMissingTheLayer) {
  MaskDoc d;
  WarningCapture warnings;
  bool shown = false;
  filterui::setColorMaskDialogShow([&](filterui::TFormColorMask&) {
    shown = true;
    return int(QDialog::Accepted);
  });
  // A selection entirely off the layer.
  auto md = std::make_unique<CMaskData>(0, 4, 4);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 4; ++x) md->Image()->setPixel(x, y, 255);
  md->setViewPos({-100, -100});
  CMaskMngr* mm = d.paper->__getMaskMngr();
  const Integer idx = d.paper->getActiveMaskIndex();
  while (mm->getMaskCount() <= idx) mm->insertMask(mm->getMaskCount());
  mm->replaceAt(idx, std::move(md));
  EXPECT_FALSE(filterui::execColorRangeSelection(&d.window, d.paper->FlowImage(), d.layer));
  EXPECT_FALSE(shown);
  ASSERT_EQ(warnings.warnings().size(), 1u);
  EXPECT_EQ(QString::fromStdU16String(warnings.warnings()[0]),
            QString::fromUtf8("有効な選択範囲がありません"));
}

}  // namespace
}  // namespace vg::test
