// The fixed palette as the application's, its theme colours and the appearance and glyph
// managers made in them, for as long as the object lives; the palette, colours and managers that
// were there before are put back after. Pictures the managers make once (the sliders' thumbs,
// the glyphs) and colours the controls take when they are made then no longer follow the test
// order: made before the controls (a fixture's member), it covers them whole.
#pragma once

#include <QApplication>
#include <QPalette>

#include <array>
#include <cstddef>
#include <utility>

#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"

namespace vg::test {

class FixedTheme {
 public:
  FixedTheme() {
    uiApp();
    FPalette = QApplication::palette();
    QApplication::setPalette(fixedPalette());
    for (std::size_t i = 0; i < kColours.size(); ++i) FKept[i] = *kColours[i];
    FManager = std::exchange(ui::AppearanceManager, nullptr);
    FGlyphs = std::exchange(ui::GlyphManager, nullptr);
    ui::SetThemeColor32(fixedPalette());
    ui::CreateAppearanceManager();
    ui::CreateGlyphManager();
  }
  ~FixedTheme() {
    for (std::size_t i = 0; i < kColours.size(); ++i) *kColours[i] = FKept[i];
    ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
    ui::GlyphManager = FGlyphs;
    ui::AppearanceManager = FManager;
    QApplication::setPalette(FPalette);
  }
  FixedTheme(const FixedTheme&) = delete;
  FixedTheme& operator=(const FixedTheme&) = delete;

 private:
  // clang-format off
  static inline const std::array<ui::TColor32*, 35> kColours{
      &ui::cl3DDkShadow32, &ui::clBtnFace32, &ui::clBtnHighlight32, &ui::cl3DLight32,
      &ui::clBtnShadow32, &ui::clActiveBorder32, &ui::clActiveCaption32, &ui::clAppWorkSpace32,
      &ui::clBackground32, &ui::clBtnText32, &ui::clCaptionText32,
      &ui::clGradientActiveCaption32, &ui::clGradientInactiveCaption32, &ui::clHighlight32,
      &ui::clHotLight32, &ui::clInactiveBorder32, &ui::clInactiveCaption32,
      &ui::clInactiveCaptionText32, &ui::clInfoBk32, &ui::clInfoText32, &ui::clMenu32,
      &ui::clMenuText32, &ui::clScrollBar32, &ui::clWindow32, &ui::clWindowFrame32,
      &ui::clWindowText32, &ui::clGrayText32, &ui::clHighlightText32, &ui::clHighlightHalf32,
      &ui::clGrayTextHalf32, &ui::clWindowDark32, &ui::clBtnFaceClear32, &ui::clBtnFaceHalf32,
      &ui::clBtnFaceThird32, &ui::clBtnFaceTwoThirds32};
  // clang-format on
  std::array<ui::TColor32, 35> FKept{};
  ui::TAppearanceManager* FManager = nullptr;
  ui::TkXGlyphManager* FGlyphs = nullptr;
  QPalette FPalette;
};

}  // namespace vg::test
