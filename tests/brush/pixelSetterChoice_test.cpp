#include "brush/pixelSetters.h"

#include <gtest/gtest.h>

#include "brush/airMap.h"
#include "brush/stroke.h"

namespace vg {
namespace {

struct FakeSelection : IPaintSelection {
  bool mask = true;
  TPoint pos{10, 20};
  bool hasMask() const override { return mask; }
  TPoint viewPos() const override { return pos; }
  // Weight halves where x + y of the selection is odd.
  Cardinal effectMask(Integer x, Integer y, Cardinal w) const override {
    return ((x + y) & 1) ? w / 2 : w;
  }
};

struct FakeTone : IPaintTone {
  Cardinal effectScreenTone(Integer x, Integer, Cardinal w) const override {
    return (x % 3 == 0) ? 0 : w * 3 / 4;
  }
};

struct FakeWindow : IPaintWindow {
  FakeSelection sel;
  FakeTone tone;
  bool selectionOn = true;
  TEditMode mode = emLayerImage;
  ePaintLevel paintLevel() const override { return PAINT_LEVEL_kX6; }
  IPaintSelection* enabledSelection() const override {
    return selectionOn ? const_cast<FakeSelection*>(&sel) : nullptr;
  }
  TEditMode editMode() const override { return mode; }
  TPoint layerViewPos() const override { return {3, 4}; }
  TPoint layerMaskViewPos() const override { return {7, 1}; }
  // 0xAABBGGRR with alpha from x.
  Cardinal calcGradColor(Integer x, Integer) const override {
    return Cardinal(100 + x) << 24 | 0x00332211u;
  }
  IPaintTone* toneMngr() const override { return const_cast<FakeTone*>(&tone); }
};

struct PixelSettersTest : ::testing::Test {
  FakeWindow win;
};

TEST_F(PixelSettersTest, OffsetsPerEditMode) {
  TStroke s;
  const TPenSurface& surf = s.penSurface();
  bindPaintWindow(s, &win);
  EXPECT_EQ(surf.selection, &win.sel);
  EXPECT_EQ(surf.tone, &win.tone);
  EXPECT_EQ(surf.selectionOffset, (TPoint{7, 16}));
  win.mode = emLayerMask;
  bindPaintWindow(s, &win);
  EXPECT_EQ(surf.selectionOffset, (TPoint{3, 19}));
  win.mode = emOther;
  bindPaintWindow(s, &win);
  EXPECT_EQ(surf.selectionOffset, (TPoint{3, 19}));  // kept
  win.sel.mask = false;
  bindPaintWindow(s, &win);
  EXPECT_EQ(surf.selectionOffset, (TPoint{0, 0}));
  win.selectionOn = false;
  bindPaintWindow(s, &win);
  EXPECT_EQ(surf.selection, nullptr);
  // Unbound: no selection, no tone, no gradation source.
  win.selectionOn = true;
  bindPaintWindow(s, nullptr);
  EXPECT_EQ(surf.selection, nullptr);
  EXPECT_EQ(surf.tone, nullptr);
  EXPECT_EQ(surf.window, nullptr);
}

// Two strokes bound to two documents keep each its own selection, offset and tone: choosing
// the setters of one leaves the other's as they were.
TEST_F(PixelSettersTest, StrokesOfTwoDocumentsKeepTheirOwnState) {
  FakeWindow other;
  other.sel.pos = {40, 50};
  other.mode = emLayerMask;
  other.selectionOn = true;
  TStroke a, b;
  a.switchScreenTone(true, false);
  bindPaintWindow(a, &win);
  selectPixelSetters(a);
  bindPaintWindow(b, &other);
  selectPixelSetters(b);
  EXPECT_EQ(a.penSurface().selection, &win.sel);
  EXPECT_EQ(a.penSurface().selectionOffset, (TPoint{7, 16}));
  EXPECT_EQ(a.penSurface().setPixel4, setPixel4MaskedToned);
  EXPECT_EQ(b.penSurface().selection, &other.sel);
  EXPECT_EQ(b.penSurface().selectionOffset, (TPoint{33, 49}));
  EXPECT_EQ(b.penSurface().setPixel4, setPixel4Masked);
  // A switch on one stroke reselects through its own document only.
  b.switchScreenTone(true, true);
  EXPECT_EQ(b.penSurface().tone, &other.tone);
  EXPECT_EQ(a.penSurface().selectionOffset, (TPoint{7, 16}));
}

// Every cell of the choice table, and each chosen setter against a per-pixel reference of its
// row: selection weight (at the offset), then tone, then gradation colour and alpha.
TEST_F(PixelSettersTest, ChoiceTableAndSetters) {
  for (int cell = 0; cell < 8; ++cell) {
    const bool tone = cell & 4, grad = cell & 2, mask = cell & 1;
    win.sel.mask = mask;
    TStroke s;
    bindPaintWindow(s, &win);
    s.switchScreenTone(tone, false);
    s.switchGradation(grad, false);
    selectPixelSetters(s);
    const TPenSurface& surf = s.penSurface();
    PenSurfaceScope scope(surf);
    EXPECT_EQ(surf.finalPut4, blendPixelAlphaOver);
    for (Integer x = 0; x < 6; ++x) {
      for (Integer y = 0; y < 3; ++y) {
        const Cardinal col = 0xFF406080u;
        // The reference.
        Cardinal w = 200;
        if (mask) w = win.sel.effectMask(x + 7, y + 16, w);
        if (tone) w = win.tone.effectScreenTone(x, y, w);
        Cardinal c = col;
        if (grad) {
          c = 0x00112233u | Cardinal(100 + x) << 24;
          if (!tone) w = mul255(w, 100 + x);
        }
        sBGRA want{50, 60, 70, 255}, got = want;
        if (w) blendPixelAlphaOver(&want, c, w);
        surf.setPixel4(&got, x, y, col, 200);
        ASSERT_EQ(got, want) << "cell " << cell << " at " << x << "," << y;

        Byte b = 10, wantB = 10;
        Cardinal w1 = 200;
        if (mask) w1 = win.sel.effectMask(x + 7, y + 16, w1);
        if (tone) w1 = win.tone.effectScreenTone(x, y, w1);
        if (w1) surf.finalPut1(&wantB, 180, w1);
        surf.setPixel1(&b, x, y, 180, 200);
        ASSERT_EQ(b, wantB) << "cell " << cell << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(PixelSettersTest, ProtectionLockAndAirMap) {
  TStroke s;
  bindPaintWindow(s, &win);
  TPenSurface& surf = s.penSurface();
  s.switchMaskProtection(true, false);
  s.m_abMap = ABMAP_ROUNDTOP;
  selectPixelSetters(s);
  EXPECT_EQ(surf.finalPut4, putPixelStd);
  EXPECT_EQ(surf.airMap, airMapTable(ABMAP_ROUNDTOP));
  {
    // A transparent pixel stays transparent under protection.
    PenSurfaceScope scope(surf);
    sBGRA p{0, 0, 0, 0};
    win.sel.mask = false;
    selectPixelSetters(s);
    surf.setPixel4(&p, 0, 0, 0xFFFFFFFFu, 255);
    EXPECT_EQ(p.a, 0);
  }
  // Locked: the installed setters stay; the air map still follows the stroke.
  surf.setPixel4 = erasePixelMasked;
  surf.locked = true;
  s.m_abMap = ABMAP_PINTOP;
  s.switchScreenTone(true, true);
  EXPECT_EQ(surf.setPixel4, erasePixelMasked);
  EXPECT_EQ(surf.airMap, airMapTable(ABMAP_PINTOP));
  surf.locked = false;
  selectPixelSetters(s);
  EXPECT_EQ(surf.setPixel4, setPixel4Toned);
}

TEST_F(PixelSettersTest, PrepareAndReset) {
  TStroke s;
  bindPaintWindow(s, &win);
  const TPenSurface& surf = s.penSurface();
  s.switchGradation(true, false);
  s.m_abMap = ABMAP_CIRCLE;
  // Protected, keeping the put: the stroke's choice with putPixelStd; channel put 1.
  preparePixelSetters(s, true, true, 1);
  EXPECT_TRUE(s.isMaskProtected());
  EXPECT_EQ(surf.setPixel4, setPixel4MaskedGradation);
  EXPECT_EQ(surf.finalPut4, putPixelStd);
  EXPECT_EQ(surf.finalPut1, lerpByteInPlace);
  EXPECT_EQ(surf.airMap, airMapTable(ABMAP_CIRCLE));
  // Unprotected: blendPixelAlphaOver unless the put is not kept; other channel values leave it.
  preparePixelSetters(s, false, true, 7);
  EXPECT_EQ(surf.finalPut4, blendPixelAlphaOver);
  EXPECT_EQ(surf.finalPut1, lerpByteInPlace);
  preparePixelSetters(s, false, false, 0);
  EXPECT_EQ(surf.finalPut4, putPixelStd);
  EXPECT_EQ(surf.finalPut1, putChannelMax);
  // Reset: unprotected, the put kept.
  s.switchMaskProtection(true, false);
  resetPixelSetters(s);
  EXPECT_FALSE(s.isMaskProtected());
  EXPECT_EQ(surf.finalPut4, blendPixelAlphaOver);
  EXPECT_EQ(surf.finalPut1, putChannelMax);
}

TEST_F(PixelSettersTest, ErasePixelMasked) {
  TStroke s;
  bindPaintWindow(s, &win);
  TPenSurface surf = s.penSurface();
  surf.finalPut4 = putPixelStd;
  PenSurfaceScope scope(surf);
  sBGRA p{10, 20, 30, 200};
  erasePixelMasked(&p, 0, 0, 0xFF000000u, 255);  // (0 + 7) + (0 + 16) odd: weight 127
  EXPECT_EQ(p.a, mul255(200, 255 - 127));
  sBGRA q{10, 20, 30, 0};
  erasePixelMasked(&q, 1, 0, 0xFFFFFFFFu, 255);
  EXPECT_EQ(q.a, 0);
}

}  // namespace
}  // namespace vg
