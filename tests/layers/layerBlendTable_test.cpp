/*
 * Checks the per-mode table of blend routines that a layer manager binds to a document version.
 * Binding takes the default table, puts older routines into up to three of its cells and hands the
 * result on to layers that already exist. Most checks compare function pointers, so a wrong
 * binding shows without drawing; the last test recolours a small image instead.
 */
#include "layers/layerBlendTable.h"

#include <gtest/gtest.h>

#include "core/blendKernels.h"
#include "layers/layerMngr.h"

namespace vg {
namespace {

// Which of the three version-bound routines are the older ones after binding.
struct Swaps {
  bool passThroughMix, saturationBlt, saturationMix;
};

Swaps swapsOf(const TLayerParamTable& t) {
  return {t[LM_PASSTHROUGH].fnMix == &mixPixelPassThroughOld,
          t[LM_SATURATION].fnBlt == &bltPixelSaturationOld,
          t[LM_SATURATION].fnMix == &mixPixelSaturationOld};
}

// Two thresholds apply: pass-through mixing changes after 0x70000, both saturation routines after
// 0xA0000. The cases sit directly on either side of each.
TEST(LayerBlendTable, BindingSwapsExactlyTheListedRoutines) {
  struct Case {
    // Must be compared unsigned: 0xFFFFFFFF counts as the newest version, but as a signed -1 it
    // would rank as the oldest.
    Cardinal version;
    Swaps expect;
  };
  // clang-format off
  const Case cases[] = {
      {0x30003, {true, true, true}},  {0x70000, {true, true, true}},
      {0x70001, {false, true, true}}, {0xA0000, {false, true, true}},
      {0xA0001, {false, false, false}}, {0xC0000, {false, false, false}},
      {0xFFFFFFFF, {false, false, false}},
  };
  // clang-format on
  const TLayerParamTable& def = defaultLayerParamTable();
  for (const Case& c : cases) {
    CLayerMngr m(24, 16);
    m.SetLayerParamTable(c.version);
    EXPECT_EQ(m.BindVersion(), c.version);
    const TLayerParamTable& t = m.LayerParamTable();
    const Swaps s = swapsOf(t);
    EXPECT_EQ(s.passThroughMix, c.expect.passThroughMix) << std::hex << c.version;
    EXPECT_EQ(s.saturationBlt, c.expect.saturationBlt) << std::hex << c.version;
    EXPECT_EQ(s.saturationMix, c.expect.saturationMix) << std::hex << c.version;
    // Every other cell is the default's.
    for (int i = 0; i < LM_MAX_NUM; ++i) {
      const SLayerParam& a = t[i];
      const SLayerParam& d = def[i];
      EXPECT_EQ(a.mode, d.mode);
      EXPECT_EQ(a.Name, d.Name);
      EXPECT_EQ(a.bg.word(), d.bg.word());
      EXPECT_EQ(a.c0.word(), d.c0.word());
      EXPECT_EQ(a.fnPut, d.fnPut);
      EXPECT_EQ(a.fnPutA, d.fnPutA);
      // The version-bound cells are left out of this sweep, because swapsOf has already judged
      // them.
      if (i != LM_SATURATION) {
        EXPECT_EQ(a.fnBlt, d.fnBlt) << i;
      }
      if (i != LM_SATURATION && i != LM_PASSTHROUGH) {
        EXPECT_EQ(a.fnMix, d.fnMix) << i;
      }
    }
    // From here on no cell is swapped, so even the version-bound ones must match the default
    // table.
    if (c.version >= 0xA0001) {
      EXPECT_EQ(t[LM_SATURATION].fnBlt, def[LM_SATURATION].fnBlt);
      EXPECT_EQ(t[LM_PASSTHROUGH].fnMix, def[LM_PASSTHROUGH].fnMix);
    }
  }
}

TEST(LayerBlendTable, RebindingReappliesEveryEntry) {
  CLayerMngr m(24, 16);
  m.SetLayerParamTable(0xC0000);
  m.addLayer(8, 8, LM_SATURATION, false, 255, true);
  // A layer set [begin, end] in pass-through.
  auto b = std::make_unique<CLayerData>(0, false);
  auto e = std::make_unique<CLayerData>(0, false);
  b->setLayerType(ltSetBegin);
  e->setLayerType(ltSetEnd);
  // The two are linked before they are moved into the manager: get() on a moved-from unique_ptr is
  // null, while the objects themselves stay at the same address.
  b->setLayerSetPair(e.get());
  e->setLayerSetPair(b.get());
  // The mode is set on the end entry alone, yet after rebinding the begin entry at index 1 must
  // carry the pass-through mix as well.
  e->setMode(LM_PASSTHROUGH);
  m.insertAt(1, std::move(b));
  m.insertAt(2, std::move(e));
  m.renumberIndex();

  m.SetLayerParamTable(0x70000);
  EXPECT_EQ(m.getLayer(0)->GetBltFuncPtr(), &bltPixelSaturationOld);
  EXPECT_EQ(m.getLayer(0)->GetMixFuncPtr(), &mixPixelSaturationOld);
  EXPECT_EQ(m.getLayer(1)->GetMixFuncPtr(), &mixPixelPassThroughOld);
  EXPECT_EQ(m.getLayer(2)->GetMixFuncPtr(), &mixPixelPassThroughOld);

  // Binding a newer version again must replace the older pointers, so the swap works in both
  // directions.
  m.SetLayerParamTable(0xC0000);
  const TLayerParamTable& def = defaultLayerParamTable();
  EXPECT_EQ(m.getLayer(0)->GetBltFuncPtr(), def[LM_SATURATION].fnBlt);
  EXPECT_EQ(m.getLayer(1)->GetMixFuncPtr(), def[LM_PASSTHROUGH].fnMix);
  EXPECT_EQ(m.getLayer(2)->GetMixFuncPtr(), def[LM_PASSTHROUGH].fnMix);

  // SetLayerMode ignores bad indices and modes past the table.
  m.SetLayerMode(7, LM_STD);
  m.SetLayerMode(0, static_cast<TLayerMode>(200));
  EXPECT_EQ(m.getLayer(0)->mode(), LM_SATURATION);
  m.SetLayerMode(0, LM_SCR);
  EXPECT_EQ(m.getLayer(0)->mode(), LM_SCR);
}

TEST(LayerBlendTable, DefaultRecords) {
  EXPECT_EQ(getLayerParam(23), nullptr);
  EXPECT_EQ(getLayerParam(255), nullptr);
  EXPECT_EQ(getLayerParam(-1), nullptr);
  ASSERT_NE(getLayerParam(LM_OVLY), nullptr);
  EXPECT_EQ(getLayerParam(LM_OVLY)->mode, LM_OVLY);
  std::string name = "x";
  getLayerModeName(LM_STD, name);
  EXPECT_EQ(name, defaultLayerParamTable()[LM_STD].Name);
  // The string still holds the previous name, so an empty result proves that an unknown mode
  // clears it.
  getLayerModeName(static_cast<TLayerMode>(99), name);
  EXPECT_EQ(name, "");
}

TEST(LayerBlendTable, MaskImageWithModeColorKeepsAlpha) {
  TMTC img(3, 2);
  const Cardinal px[6] = {0x00123456, 0x80ABCDEF, 0xFF000000, 0x01FFFFFF, 0x7F7F7F7F, 0xFE010203};
  for (int i = 0; i < 6; ++i) static_cast<psBGRA>(img.seek(i % 3, i / 3))->setWord(px[i]);
  struct Case {
    TLayerMode mode;
    Cardinal colour;
  };
  for (const Case& c : {Case{LM_MUL, 0x00FFFFFFu}, Case{LM_OVLY, 0x007F7F7Fu}}) {
    // Each mode gets a fresh copy because the call overwrites the colours. 0x80ABCDEF becomes
    // 0x80FFFFFF for multiply and 0x807F7F7F for overlay, and a pixel of alpha 0 keeps its 0.
    TMTC t(&img);
    maskImageWithModeColor(&t, c.mode);
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(t.PixelGet(i % 3, i / 3), (px[i] & 0xFF000000u) | c.colour) << i;
  }
}

}  // namespace
}  // namespace vg
