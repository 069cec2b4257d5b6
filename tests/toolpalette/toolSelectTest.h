// A palette with the program's default shortcut table, a host that records what the palette
// asks of the main window, and held keys the test sets (the platform's key state answers
// from them); a drawing window is attached on request.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "platform/cursorFile.h"
#include "platform/platform.h"
#include "profile/shortCutMngr.h"
#include "toolpalette/paletteWindowTest.h"
#include "toolpalette/toolForm.h"
#include "ui/appearanceManager.h"
#include "ui/glyphManager.h"
#include "ui/theme.h"

namespace vg::tptest {

inline std::set<int>& heldKeys() {
  static std::set<int> keys;
  return keys;
}

class RecordingPaletteHost : public IPaletteHost {
 public:
  RecordingPaletteHost() { defaults.initShortCutAll(); }
  const CShortCutMngr* shortcuts() const override { return table; }
  void cropImage() override { ++crops; }
  void switchPaintLevel(ePaintLevel level) override { levels.push_back(level); }
  void setUserCursor(const platform::SCursorImage* image) override {
    userCursors.push_back(image != nullptr);
  }
  CShortCutMngr defaults;
  const CShortCutMngr* table = &defaults;
  std::vector<ePaintLevel> levels;
  std::vector<bool> userCursors;
  int crops = 0;
};

// A cursor file of one 32-bit image w x h with its hotspot, alpha opaque, and its mask.
inline std::vector<std::uint8_t> tinyCursorFile(int w, int h, int hotX, int hotY) {
  std::vector<std::uint8_t> f;
  auto u16 = [&](unsigned v) {
    f.push_back(std::uint8_t(v));
    f.push_back(std::uint8_t(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFFu);
    u16(v >> 16);
  };
  const std::uint32_t andStride = std::uint32_t(((w + 31) / 32) * 4);
  const std::uint32_t size = 40 + std::uint32_t(w * h * 4) + andStride * std::uint32_t(h);
  u16(0), u16(2), u16(1);
  f.push_back(std::uint8_t(w)), f.push_back(std::uint8_t(h)), f.push_back(0), f.push_back(0);
  u16(unsigned(hotX)), u16(unsigned(hotY)), u32(size), u32(22);
  u32(40), u32(std::uint32_t(w)), u32(std::uint32_t(2 * h)), u16(1), u16(32);
  for (int i = 0; i < 6; ++i) u32(0);
  for (int i = 0; i < w * h; ++i) u32(0xFF102030u);
  for (std::uint32_t i = 0; i < andStride * std::uint32_t(h); ++i) f.push_back(0);
  return f;
}

class ToolSelectTest : public PaletteWindowTest {
 protected:
  // The fixed theme and the glyphs, as the screenshots of the panes draw with them.
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    ui::SetThemeColor32(test::fixedPalette());
    // Managers an earlier test made on demand drew their surfaces in another theme.
    ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
    ui::CreateAppearanceManager();
    ui::CreateGlyphManager();
  }
  static void TearDownTestSuite() {
    ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
  }
  void SetUp() override {
    m_savedHooks = platform::hooks();
    platform::Hooks h = m_savedHooks;
    h.isKeyDown = [](int vk) { return heldKeys().count(vk) != 0; };
    platform::installHooks(h);
    heldKeys().clear();
    m_host = &host;
    PaletteWindowTest::SetUp();
    appProfile().ToolFindNext = true;
    appProfile().UseToolShift = true;
    appProfile().ToolShiftStartTime = 250;
    form->setLastTools();
    form->setNextDetails();
  }
  void TearDown() override {
    PaletteWindowTest::TearDown();
    heldKeys().clear();
    platform::installHooks(m_savedHooks);
  }

  std::set<int>& held = heldKeys();
  RecordingPaletteHost host;
  platform::Hooks m_savedHooks;
};

}  // namespace vg::tptest
