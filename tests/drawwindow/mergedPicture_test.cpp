// A nib and a screen tone made from the open document while its strokes merge: the editors read
// the merged picture through the program's host, after the merge pass and under the document's
// composite lock (run in the ThreadSanitizer build too).
#include "drawwindow/mergedPicture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "brush/paintParam.h"
#include "inputFixture.h"
#include "materials/toneMngr.h"
#include "materialui/penNibEditorFrame.h"
#include "materialui/presetEditorHost.h"
#include "materialui/toneEditorForm.h"
#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"

namespace vg {
namespace {

using test::Window;

// The host as the program fills it, over one window.
struct WindowEditorHost : ui::IPresetEditorHost {
  TDrawWindow* window = nullptr;
  ui::IPresetEditorHost* old = nullptr;
  explicit WindowEditorHost(TDrawWindow* w) : window(w) { old = ui::installPresetEditorHost(this); }
  ~WindowEditorHost() override { ui::installPresetEditorHost(old); }
  bool HasDocument() const override { return window->Paper() != nullptr; }
  bool ReadMergedImage(const std::function<void(const TMTC&)>& read) override {
    return readMergedPicture(*window, read);
  }
  std::string DocumentName() const override { return "p"; }
};

void strokeAcross(Window& t, Integer y) {
  const TPoint a = t.at(5, y), b = t.at(70, y);
  t.in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
  for (Integer x = 10; x <= 70; x += 10) {
    const TPoint p = t.at(x, y);
    t.in().FormMouseMove(ssLeft, p.x, p.y);
  }
  t.in().FormMouseUp(mbLeft, ssLeft, b.x, b.y);
}

// The editors' glyphs and colours come from the themed managers, made and freed here.
class MergedPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    ui::SetThemeColor32(test::fixedPalette());
    ui::CreateAppearanceManager();
    ui::CreateGlyphManager();
  }
  static void TearDownTestSuite() {
    ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
  }
};

TEST_F(MergedPicture, ANibAndAToneFromADocumentWhileItsStrokesMerge) {
  Window t(80, 60);
  WindowEditorHost host(t.w.get());
  ui::TFramePenNibEditor nib;
  nib.SetPaintParam(TPaintParam(pmPencil5));
  ASSERT_TRUE(nib.BtnShapeCreate->isEnabled());
  CToneMngr tones;
  ASSERT_TRUE(tones.makeDefault());
  ui::TFormToneEditor toneEditor(nullptr, &tones);
  ASSERT_TRUE(toneEditor.BtnShapeCreate->isEnabled());

  // Each read follows a stroke at once, while its merge may still run.
  for (Integer y : {10, 20, 30, 40}) {
    strokeAcross(t, y);
    nib.BtnShapeCreateClick();
    ASSERT_NE(nib.ShapeImage(), nullptr);
    EXPECT_EQ(nib.ShapeImage()->Width(), 80);
    EXPECT_EQ(nib.ShapeImage()->Height(), 60);
    toneEditor.BtnShapeCreateClick();
    ASSERT_NE(toneEditor.Candidate(), nullptr);
    EXPECT_FALSE(toneEditor.IsPat8Tone());
    EXPECT_EQ(toneEditor.Candidate()->size.x, 80);
  }
  // Once merged, the strokes are in both: dark in the nib's luma, high in the pattern.
  t.waitMerge();
  nib.BtnShapeCreateClick();
  toneEditor.BtnShapeCreateClick();
  EXPECT_LT(*nib.ShapeImage()->at(40, 20), 128);
  EXPECT_GT(*nib.ShapeImage()->at(40, 50), 200);
  EXPECT_GT(*toneEditor.Candidate()->FPattern->at(40, 20), 128);
  EXPECT_EQ(toneEditor.EdtName->text(), QStringLiteral("p"));
}

}  // namespace
}  // namespace vg
