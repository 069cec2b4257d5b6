// Screenshots of the preset editors, checked once by eye and kept as goldens.
#include <gtest/gtest.h>

#include <QPainter>

#include <vector>

#include "materials/gradMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/toneMngr.h"
#include "materialui/brushEditorForm.h"
#include "materialui/gradEditorForm.h"
#include "materialui/toneEditorForm.h"
#include "materialui/toneListView.h"
#include "presetEditorTest.h"
#include "profile/appProfile.h"
#include "ui/goldenImage.h"
#include "ui/gradientEdit.h"
#include "ui/graphicTabControl.h"

namespace vg::ui {
namespace {

// The shots in a grid of two columns on a grey ground.
QImage editorSheet(const std::vector<QImage>& shots) {
  // The first pass only measures. A row starts with a margin of 4 and each shot adds its width and
  // a gap of 4, so shots 100 and 120 wide need 4 + 104 + 124 = 232. A last odd shot gets a row
  // alone, because the inner loop stops at the end of the vector.
  int w = 0, h = 0;
  for (size_t i = 0; i < shots.size(); i += 2) {
    int rw = 4, rh = 0;
    for (size_t k = i; k < std::min(i + 2, shots.size()); ++k) {
      rw += shots[k].width() + 4;
      rh = std::max(rh, shots[k].height());
    }
    w = std::max(w, rw);
    h += rh + 4;
  }
  // One row 50 high gives h = 54; the extra 4 leaves a margin below the row, which is drawn from 4
  // to 54.
  QImage sheet(w, h + 4, QImage::Format_ARGB32);
  sheet.fill(QColor(90, 90, 90));
  QPainter p(&sheet);
  int y = 4;
  // The second pass must step exactly as the first did, or shots would run over the measured
  // sheet.
  for (size_t i = 0; i < shots.size(); i += 2) {
    int x = 4, rh = 0;
    for (size_t k = i; k < std::min(i + 2, shots.size()); ++k) {
      p.drawImage(x, y, shots[k]);
      x += shots[k].width() + 4;
      rh = std::max(rh, shots[k].height());
    }
    y += rh + 4;
  }
  return sheet;
}

class PresetEditorScreens : public mltest::MaterialListTest {};

TEST_F(PresetEditorScreens, BrushEditorTabsAndNibEditor) {
  CPenMethodMngr brushes;
  edtest::fillEditorBrushes(brushes, {pmPencil6, pmEraser6, pmWaterColor6, pmBlur4, pmAirBrush6});
  CPenShapeMngr nibs;
  mltest::fillNibs(nibs, {2, 5, 9, 14});
  edtest::FakeEditorHost app;
  app.brushes = &brushes;
  app.nibs = &nibs;
  // The list layouts come from the profile, so they are fixed before the forms are built;
  // otherwise the pictures would depend on what the profile held.
  appProfile().EdtBrushListType = lvListS;
  appProfile().EdtPenNibListType = lvListM;
  std::vector<QImage> shots;
  {
    TPaintParam working;
    working.Read(brushes.getObj(0), false);
    TFormBrushEditor f(nullptr, &brushes, &nibs, working);
    f.SetEditorType(beEditPenMtd);
    f.show();
    for (int tab = 0; tab < 3; ++tab) {
      f.Tab()->SetActiveIndex(tab);
      f.TabChange();
      shots.push_back(f.grab().toImage());
    }
  }
  {
    TPaintParam working;
    TFormBrushEditor f(nullptr, &brushes, &nibs, working);
    f.SetEditorType(beEditPenNib);
    f.show();
    shots.push_back(f.grab().toImage());
  }
  test::expectGolden(editorSheet(shots), "brush_editor.png");
}

TEST_F(PresetEditorScreens, ToneEditorWithAToneAndAPattern) {
  CToneMngr tones;
  SToneAttr a;
  a.pattern = tptRound;
  a.dpi = 320;
  a.line = 40;
  a.percent = 20;
  a.degree = 45;
  a.band = 10;
  ASSERT_GE(tones.appendTone(a, true, nullptr), 0);
  // A plain pattern: a diagonal stripe of 24 x 24.
  TChannel stripe(24, 24);
  // Four of every twelve diagonals are set. As 24 is a multiple of 12, the stripe continues
  // without a break when the pattern is tiled.
  for (Integer y = 0; y < 24; ++y)
    for (Integer x = 0; x < 24; ++x) *stripe.at(x, y) = ((x + y) % 12 < 4) ? 255 : 0;
  ASSERT_GE(tones.appendPattern(&stripe, 100, nullptr), 0);
  tones.changeName(1, "stripe");
  // Starts from the tone at index 0; the second shot then selects the stripe at index 1.
  tones.setCurPat(0);
  appProfile().EdtToneListType = lvListS;
  std::vector<QImage> shots;
  TFormToneEditor f(nullptr, &tones);
  f.show();
  shots.push_back(f.grab().toImage());
  f.ToneList()->SelectItem(1, true);
  shots.push_back(f.grab().toImage());
  test::expectGolden(editorSheet(shots), "tone_editor.png");
}

TEST_F(PresetEditorScreens, GradientEditorWithAJoinedPair) {
  CGradMngr grads;
  grads.appendGrad(0xFF2040C0u, 0xFFF0E020u);
  grads.appendGrad(0xFFFF0000u, 0xFF00FF00u);
  grads.setCurGrad(0);
  appProfile().EdtGradListType = lvListS;
  TFormGradEditor f(nullptr, &grads);
  f.show();
  TGradientEdit& e = *f.GradEdit();
  // The two new positions fall between the ends 0 and 3, so they are indices 1 and 2, which the
  // calls below colour and join.
  e.AddPosition(0.4f, false);
  e.AddPosition(0.6f, false);
  e.SetColor(RGBToPickerValue({0.9f, 0.1f, 0.1f}), 1);
  e.SetColor(RGBToPickerValue({0.1f, 0.1f, 0.9f}), 2);
  e.SetSelectIndex(1);
  e.UnionRight(1);
  // The edits above went straight to the control; this hands them to the form before the picture
  // is taken.
  f.ValueChange(&e);
  test::expectGolden(editorSheet({f.grab().toImage()}), "grad_editor.png");
}

}  // namespace
}  // namespace vg::ui
