// Layer compositing routes: one table row per way into the drivers (entry point, mode, tone,
// mask, dithering), each checked byte for byte against a flat model: a plain loop over the
// destination that finds the source pixel, its mask and tone values, folds the weight in the
// order the row names and calls the row's kernel. A wrong driver, kernel, weight, mask or
// pattern position, or a lost factor, shows as a byte difference.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/patObj.h"
#include "layers/layerBlendTable.h"
#include "layers/layerComposite.h"
#include "layers/layerData.h"
#include "support/layerFixture.h"

namespace vg {
namespace {

using test::makeDest;
using test::makeLayer;
using test::Rng;

constexpr Cardinal kVersion = 0xC0000;
constexpr Integer kW = 128, kH = 128;  // layers, masks and flat sources
constexpr Byte kDefault = 77;          // the layer mask's value outside itself
constexpr Cardinal kOpacity = 250;     // the caller's opacity
constexpr Byte kLayerOpacity = 230;

enum class Entry {
  BltToEx,          // layer into a flat image
  BltToExWithMask,  // ... with a given channel
  MixToEx,
  MixToExWithMask,
  BlendToExWithMask,
  BltWithEx,  // layer into a layer
  MixWithEx,
  MixWithExWithMask,  // ... through a given block mask
  BltLayerImage,      // a flat source with a layer's attributes
  BltLayerImageWithMask,
  BltLayerImageWithChannel,
  MixLayerImage,
  MixLayerImageWithMask,
  MixLayerImageWithChannel,
};

enum class MaskUse { None, Layer, Channel, Block };

// Factors of the weight after the opacity, in order: T tone, S source alpha, M mask.
struct Route {
  const char* name;
  Entry entry;
  TLayerMode mode;
  bool tone;
  MaskUse mask;
  bool dither;
  const char* stored;       // a stored source pixel (under a stored mask pixel)
  const char* uniform;      // a pixel of a uniform source block
  const char* uniformMask;  // a stored source pixel under a uniform mask block
};

// clang-format off
const Route kRoutes[] = {
    // Layer into a flat image: opacity, tone, source alpha, mask last; a uniform block folds its
    // alpha in first.
    {"blt",                     Entry::BltToEx,           LM_MUL,         false, MaskUse::None,    false, "S",   "S",   "S"},
    {"blt tone",                Entry::BltToEx,           LM_SCR,         true,  MaskUse::None,    false, "TS",  "ST",  "TS"},
    {"blt layer mask",          Entry::BltToEx,           LM_STD,         false, MaskUse::Layer,   false, "SM",  "SM",  "SM"},
    {"blt tone layer mask",     Entry::BltToEx,           LM_MUL,         true,  MaskUse::Layer,   false, "TSM", "STM", "TSM"},
    {"blt channel",             Entry::BltToExWithMask,   LM_STD,         false, MaskUse::Channel, false, "SM",  "SM",  "SM"},
    {"blt tone channel",        Entry::BltToExWithMask,   LM_SCR,         true,  MaskUse::Channel, false, "TSM", "STM", "TSM"},
    {"mix",                     Entry::MixToEx,           LM_OVLY,        false, MaskUse::None,    false, "S",   "S",   "S"},
    {"mix tone",                Entry::MixToEx,           LM_MUL,         true,  MaskUse::None,    false, "TS",  "ST",  "TS"},
    {"mix channel",             Entry::MixToExWithMask,   LM_SCR,         false, MaskUse::Channel, false, "SM",  "SM",  "SM"},
    {"mix tone channel",        Entry::MixToExWithMask,   LM_STD,         true,  MaskUse::Channel, false, "TSM", "STM", "TSM"},
    // Pass-through mixes through the blend drivers: no source-alpha factor.
    {"pass",                    Entry::MixToEx,           LM_PASSTHROUGH, false, MaskUse::None,    false, "",    "",    ""},
    {"pass tone",               Entry::MixToEx,           LM_PASSTHROUGH, true,  MaskUse::None,    false, "T",   "T",   "T"},
    {"pass layer mask",         Entry::MixToEx,           LM_PASSTHROUGH, false, MaskUse::Layer,   false, "M",   "M",   "M"},
    {"pass tone layer mask",    Entry::MixToEx,           LM_PASSTHROUGH, true,  MaskUse::Layer,   false, "TM",  "TM",  "TM"},
    {"pass tone channel",       Entry::MixToExWithMask,   LM_PASSTHROUGH, true,  MaskUse::Channel, false, "TM",  "TM",  "TM"},
    {"blend channel",           Entry::BlendToExWithMask, LM_MUL,         false, MaskUse::Channel, false, "M",   "M",   "M"},
    {"blend tone channel",      Entry::BlendToExWithMask, LM_SCR,         true,  MaskUse::Channel, false, "TM",  "TM",  "TM"},
    {"blend tone layer mask",   Entry::BlendToExWithMask, LM_STD,         true,  MaskUse::Layer,   false, "TM",  "TM",  "TM"},
    // Dithering wins over mask and tone: the plain blt at a stochastic subset of the pixels.
    {"dither tone layer mask",  Entry::BltToEx,           LM_STD,         true,  MaskUse::Layer,   true,  "S",   "S",   "S"},
    // Layer into a layer: the mask comes first for the blt drivers, after the tone for the blend
    // drivers; a uniform source block: its alpha, tone, mask.
    {"merge blt",               Entry::BltWithEx,         LM_MUL,         false, MaskUse::None,    false, "S",   "S",   "S"},
    {"merge blt tone",          Entry::BltWithEx,         LM_SCR,         true,  MaskUse::None,    false, "TS",  "ST",  "TS"},
    {"merge blt layer mask",    Entry::BltWithEx,         LM_STD,         false, MaskUse::Layer,   false, "MS",  "SM",  "MS"},
    {"merge blt tone mask",     Entry::BltWithEx,         LM_MUL,         true,  MaskUse::Layer,   false, "MTS", "STM", "MTS"},
    {"merge mix tone",          Entry::MixWithEx,         LM_OVLY,        true,  MaskUse::None,    false, "TS",  "ST",  "TS"},
    {"merge mix layer mask",    Entry::MixWithEx,         LM_SCR,         false, MaskUse::Layer,   false, "MS",  "SM",  "MS"},
    {"merge pass tone",         Entry::MixWithEx,         LM_PASSTHROUGH, true,  MaskUse::None,    false, "T",   "T",   "T"},
    {"merge pass mask",         Entry::MixWithEx,         LM_PASSTHROUGH, false, MaskUse::Layer,   false, "M",   "M",   "M"},
    {"merge pass tone mask",    Entry::MixWithEx,         LM_PASSTHROUGH, true,  MaskUse::Layer,   false, "TM",  "TM",  "TM"},
    {"merge given mask",        Entry::MixWithExWithMask, LM_MUL,         false, MaskUse::Block,   false, "MS",  "SM",  "MS"},
    {"merge pass given mask",   Entry::MixWithExWithMask, LM_PASSTHROUGH, false, MaskUse::Block,   false, "M",   "M",   "M"},
    // A flat source: every pixel stored; the mask before the tone, the source alpha last; the
    // block-mask blend with a tone weighs a uniform mask value before the tone.
    {"image blt",               Entry::BltLayerImage,            LM_SCR,         false, MaskUse::None,    false, "S",   "",  "S"},
    {"image blt tone",          Entry::BltLayerImage,            LM_MUL,         true,  MaskUse::None,    false, "TS",  "",  "TS"},
    {"image blt tone dither",   Entry::BltLayerImage,            LM_STD,         true,  MaskUse::None,    true,  "TS",  "",  "TS"},
    {"image blt block mask",    Entry::BltLayerImageWithMask,    LM_STD,         true,  MaskUse::Block,   false, "MTS", "",  "MTS"},
    {"image blt channel",       Entry::BltLayerImageWithChannel, LM_MUL,         true,  MaskUse::Channel, false, "MTS", "",  "MTS"},
    {"image mix tone",          Entry::MixLayerImage,            LM_OVLY,        true,  MaskUse::None,    false, "TS",  "",  "TS"},
    {"image pass tone",         Entry::MixLayerImage,            LM_PASSTHROUGH, true,  MaskUse::None,    false, "T",   "",  "T"},
    {"image mix block mask",    Entry::MixLayerImageWithMask,    LM_SCR,         false, MaskUse::Block,   false, "MS",  "",  "MS"},
    {"image pass block mask",   Entry::MixLayerImageWithMask,    LM_PASSTHROUGH, true,  MaskUse::Block,   false, "TM",  "",  "MT"},
    {"image pass channel",      Entry::MixLayerImageWithChannel, LM_PASSTHROUGH, true,  MaskUse::Channel, false, "TM",  "",  "TM"},
    {"image mix tone channel",  Entry::MixLayerImageWithChannel, LM_STD,         true,  MaskUse::Channel, false, "MTS", "",  "MTS"},
};
// clang-format on

bool layerSource(Entry e) { return e < Entry::BltLayerImage; }
bool intoLayer(Entry e) {
  return e == Entry::BltWithEx || e == Entry::MixWithEx || e == Entry::MixWithExWithMask;
}
bool usesFnMix(Entry e) {
  return e != Entry::BltToEx && e != Entry::BltToExWithMask && e != Entry::BltWithEx &&
         e != Entry::BltLayerImage && e != Entry::BltLayerImageWithMask &&
         e != Entry::BltLayerImageWithChannel;
}

// A 128 x 128 block mask of edge 64: two blocks of stored random bytes, two uniform (200 and
// 30); outside it the value def.
std::unique_ptr<CBlockVCH> makeMask(Integer edge, Byte def, uint32_t seed) {
  auto m = std::make_unique<CBlockVCH>(kW, kH, edge, def);
  Rng r{seed};
  for (Integer y = 0; y < kH; ++y)
    for (Integer x = 0; x < kW; ++x)
      if ((x < 64) == (y < 64)) m->setPixel(x, y, r() & 0xFF);
  sBox u0{64, 0, 64, 64}, u1{0, 64, 64, 64};
  m->fillArea(&u0, 200);
  m->fillArea(&u1, 30);
  return m;
}

// Gives ld a layer mask (level 0 as makeMask, the other levels uniform) at mask view position
// mvp, enabled, default kDefault.
void attachMask(CLayerData& ld, TPoint mvp) {
  auto list = std::make_unique<TBlockVCHList>();
  Integer w = kW, h = kH;
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    list->push_back(k == 0 ? makeMask(64, kDefault, 5)
                           : std::make_unique<CBlockVCH>(w, h, 64 >> k, kDefault));
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
  ld.LayerMaskData()->Masks = std::move(list);
  ld.LayerMaskData()->Enabled = true;
  ld.LayerMaskData()->DefaultValue = kDefault;
  ld.LayerMaskData()->ViewPos = mvp;
}

// What the model needs of a mask: its value at a mask point, and whether it is stored there.
struct MaskRead {
  bool covered = true;  // false: the pixel is not drawn (outside a given channel)
  Cardinal value = 255;
  bool stored = true;
};

struct RouteRun {
  const Route& r;
  std::unique_ptr<CLayerData> ld;        // the layer (and the source of the layer routes)
  std::unique_ptr<CLayerData> dstLayer;  // destination of the merges
  std::unique_ptr<TMTC> flatSrc;         // source of the flat routes
  std::unique_ptr<TMTC> dst;             // destination of the other routes
  std::unique_ptr<TChannel> channel;
  std::unique_ptr<CBlockVCH> blockMask;
  TPoint dp, maskPos;
  sBox box;

  explicit RouteRun(const Route& route) : r(route) {
    ld = makeLayer(kW, kH, r.mode, 31 + Cardinal(r.entry));
    ld->setOpacity(kLayerOpacity);
    ld->setViewPos({3, 2});
    ld->SetEffectTone(r.tone);
    // The flat procedures take a given mask only while the layer's own mask is enabled.
    if (r.mask == MaskUse::Layer || r.mask == MaskUse::Channel ||
        (r.mask == MaskUse::Block && !layerSource(r.entry)))
      attachMask(*ld, {30, -10});
    if (r.dither) {
      ld->setDitherEnable(true);
      ld->setDither(150);
    }
    if (r.mask == MaskUse::Channel) {
      channel = std::make_unique<TChannel>(kW + 6, kH + 4);
      Rng g{77};
      for (Integer y = 0; y < channel->Height(); ++y)
        for (Integer x = 0; x < channel->Width(); ++x) *channel->at(x, y) = Byte(g());
      maskPos = {5, 3};
    }
    if (r.mask == MaskUse::Block) {
      blockMask = makeMask(layerSource(r.entry) ? 64 : 32, 99, 88);
      maskPos = {-10, 7};
    }
    if (intoLayer(r.entry)) {
      dstLayer = makeLayer(kW, kH, LM_STD, 55);
      dp = {4, 6};
      box = {10, 5, 100, 110};
    } else if (layerSource(r.entry)) {
      dst = makeDest(110, 100, 56, r.mode != LM_PASSTHROUGH);
      dp = {0, 0};
      box = {ld->GetMipmapOriginX(0), ld->GetMipmapOriginY(0), 110, 100};
    } else {
      flatSrc = makeDest(kW, kH, 57, false);
      dst = makeDest(kW, kH, 58, r.mode != LM_PASSTHROUGH);
      dp = {0, 0};
      box = {0, 0, kW, kH};
    }
  }

  fptrPixelPut4core kernel() const {
    if (!layerSource(r.entry) && !usesFnMix(r.entry)) return getLayerParam(r.mode)->fnBlt;
    return usesFnMix(r.entry) ? ld->GetMixFuncPtr() : ld->GetBltFuncPtr();
  }
  Cardinal weight() const {
    if (intoLayer(r.entry)) return kLayerOpacity;
    if (usesFnMix(r.entry) && layerSource(r.entry)) return mul255(kOpacity, kLayerOpacity);
    return mul255(std::min<Cardinal>(kOpacity, 255), kLayerOpacity);
  }

  // The mask at source pixel s (box origin bo).
  MaskRead maskAt(TPoint s) const {
    MaskRead m;
    const TPoint o{s.x - box.x, s.y - box.y};
    const CBlockVCH* bm = nullptr;
    Integer mx = 0, my = 0;
    Cardinal outside = kDefault;
    if (r.mask == MaskUse::None || r.dither) return m;
    if (r.mask == MaskUse::Channel) {
      mx = maskPos.x + o.x;
      my = maskPos.y + o.y;
      if (mx < 0 || my < 0 || mx >= channel->Width() || my >= channel->Height())
        return {false, 0, true};
      m.value = *channel->at(mx, my);
      return m;
    }
    if (r.mask == MaskUse::Layer) {
      bm = ld->LayerMask();
      const TPoint mvp = ld->MaskViewPos(), vp = ld->ViewPos();
      mx = s.x + mvp.x - vp.x;
      my = s.y + mvp.y - vp.y;
    } else {
      bm = blockMask.get();
      mx = maskPos.x + o.x;
      my = maskPos.y + o.y;
      outside = layerSource(r.entry) ? ld->DefaultMaskValue() : bm->getBgAlpha();
    }
    if (mx < 0 || my < 0 || mx >= bm->Width() || my >= bm->Height()) {
      m.value = outside;
      m.stored = false;
      return m;
    }
    m.value = bm->getColor(mx, my);
    m.stored = bm->seekBlock(mx, my)->commit;
    return m;
  }

  // The tone at source pixel s drawn at destination d.
  Cardinal toneAt(TPoint s, TPoint d) const {
    const CPat8* t = ld->Tone();
    if (intoLayer(r.entry)) {
      const TPoint vp = ld->ViewPos();
      return t->getValue(s.x - vp.x, s.y - vp.y, 0);
    }
    return t->getValue(d.x, d.y, 0);
  }

  void run() {
    TPoint p = dp, mp = maskPos;
    sBox b = box;
    const TPoint* mpp = r.mask == MaskUse::None ? nullptr : &mp;
    CLayerData& L = *ld;
    switch (r.entry) {
      case Entry::BltToEx:
        L.bltToEx(dst.get(), 0, &p, &b, kVersion, kOpacity, nullptr);
        break;
      case Entry::BltToExWithMask:
        L.bltToExWithMask(dst.get(), channel.get(), 0, &p, mpp, &b, kVersion, kOpacity, nullptr);
        break;
      case Entry::MixToEx:
        EXPECT_TRUE(L.mixToEx(dst.get(), 0, &p, &b, kVersion, kOpacity, nullptr));
        break;
      case Entry::MixToExWithMask:
        EXPECT_TRUE(L.mixToExWithMask(dst.get(), channel.get(), 0, &p, mpp, &b, kVersion, kOpacity,
                                      nullptr));
        break;
      case Entry::BlendToExWithMask:
        EXPECT_TRUE(L.blendToExWithMask(dst.get(), channel.get(), 0, &p, mpp, &b, kVersion,
                                        kOpacity, nullptr));
        break;
      case Entry::BltWithEx:
        EXPECT_TRUE(dstLayer->bltWithEx(&L, &p, &b, kVersion));
        break;
      case Entry::MixWithEx:
        EXPECT_TRUE(dstLayer->mixWithEx(&L, &p, &b, kVersion));
        break;
      case Entry::MixWithExWithMask:
        EXPECT_TRUE(dstLayer->mixWithExWithMask(&L, blockMask.get(), &p, &mp, &b));
        break;
      case Entry::BltLayerImage:
        bltLayerImage(dst.get(), flatSrc.get(), &p, &b, &L, 0, kVersion, kOpacity, false, nullptr);
        break;
      case Entry::BltLayerImageWithMask:
        bltLayerImageWithMask(dst.get(), flatSrc.get(), blockMask.get(), &p, &b, &mp, &L, 0,
                              kVersion, kOpacity, false, nullptr);
        break;
      case Entry::BltLayerImageWithChannel:
        bltLayerImageWithChannel(dst.get(), flatSrc.get(), channel.get(), &p, &b, &mp, &L, 0,
                                 kVersion, kOpacity, false, nullptr);
        break;
      case Entry::MixLayerImage:
        EXPECT_TRUE(
            mixLayerImage(dst.get(), flatSrc.get(), &L, &p, &b, 0, kVersion, kOpacity, nullptr));
        break;
      case Entry::MixLayerImageWithMask:
        EXPECT_TRUE(mixLayerImageWithMask(dst.get(), flatSrc.get(), blockMask.get(), &L, &p, &b,
                                          &mp, 0, kVersion, kOpacity, nullptr));
        break;
      case Entry::MixLayerImageWithChannel:
        EXPECT_TRUE(mixLayerImageWithChannel(dst.get(), flatSrc.get(), channel.get(), &L, &p, &b,
                                             &mp, 0, kVersion, kOpacity, nullptr));
        break;
    }
  }
};

// The flat model of a route: the destination pixels as the route must leave them.
std::unique_ptr<TMTC> model(RouteRun& s, bool* dithered) {
  const Route& r = s.r;
  const fptrPixelPut4core fn = s.kernel();
  const Cardinal A = s.weight();
  const bool blendRoute = usesFnMix(r.entry) && r.mode == LM_PASSTHROUGH;
  auto out = s.dstLayer ? std::make_unique<TMTC>(kW, kH) : std::make_unique<TMTC>(s.dst.get());
  TMTC& o = *out;
  if (s.dstLayer)
    for (Integer y = 0; y < o.Height(); ++y)
      for (Integer x = 0; x < o.Width(); ++x)
        o.seekPixel(x, y)->setWord(s.dstLayer->Image()->getColor(x, y));
  *dithered = r.dither && layerSource(r.entry);
  for (Integer i = 0; i < s.box.h; ++i)
    for (Integer j = 0; j < s.box.w; ++j) {
      const TPoint src{s.box.x + j, s.box.y + i}, d{s.dp.x + j, s.dp.y + i};
      if (d.x >= o.Width() || d.y >= o.Height()) continue;
      Cardinal c;
      bool stored = true;
      if (s.flatSrc) {
        c = s.flatSrc->getColor(src.x, src.y);
      } else {
        const CBlockVMTC* img = s.ld->Image();
        if (src.x >= img->Width() || src.y >= img->Height()) continue;
        c = img->getColor(src.x, src.y);
        stored = img->seekBlock(src.x, src.y)->commit;
      }
      const MaskRead m = s.maskAt(src);
      if (!m.covered) continue;
      const char* order = !stored ? r.uniform : (m.stored ? r.stored : r.uniformMask);
      if (!stored) {
        // A uniform block of alpha 0 is skipped when drawn into a flat image; a merge skips a
        // uniform block whose weight is 0 (blt drivers only).
        if (!s.dstLayer && (c >> 24) == 0) continue;
        if (s.dstLayer && !blendRoute && mul255(A, c >> 24) == 0) continue;
      }
      Cardinal t = A;
      for (const char* f = order; *f; ++f) {
        if (*f == 'T' && r.tone) t = mul255(t, s.toneAt(src, d));
        if (*f == 'S') t = mul255(t, c >> 24);
        if (*f == 'M') t = mul255(t, m.value);
      }
      fn(o.seekPixel(d.x, d.y), c, t);
    }
  return out;
}

void PrintTo(const Route& r, std::ostream* os) { *os << r.name; }

class CompositeRoutes : public ::testing::TestWithParam<Route> {};

TEST_P(CompositeRoutes, MatchTheFlatModel) {
  const Route& r = GetParam();
  RouteRun s(r);
  if (r.tone) {
    ASSERT_NE(s.ld->Tone(), nullptr);
  }
  bool dithered = false;
  const auto before =
      s.dstLayer ? std::make_unique<TMTC>(kW, kH) : std::make_unique<TMTC>(s.dst.get());
  const auto wantImg = model(s, &dithered);
  const TMTC& want = *wantImg;
  s.run();
  Integer differ = 0, drawn = 0, skipped = 0;
  for (Integer y = 0; y < want.Height(); ++y)
    for (Integer x = 0; x < want.Width(); ++x) {
      const Cardinal got = s.dstLayer ? s.dstLayer->Image()->getColor(x, y) : s.dst->getColor(x, y);
      const Cardinal w = want.getColor(x, y);
      if (dithered && got != w) {
        // A dithered pixel is either drawn exactly as the plain blt draws it, or left alone.
        ASSERT_EQ(got, before->getColor(x, y)) << r.name << " at " << x << "," << y;
        ++skipped;
        continue;
      }
      if (dithered && w != before->getColor(x, y)) ++drawn;
      if (got != w && differ++ < 3)
        ADD_FAILURE() << r.name << " at " << x << "," << y << ": " << std::hex << got << ", model "
                      << w;
    }
  EXPECT_EQ(differ, 0) << r.name;
  if (dithered) {
    EXPECT_GT(skipped, 0) << r.name;
    EXPECT_GT(drawn, 0) << r.name;
  }
}

std::string routeName(const ::testing::TestParamInfo<Route>& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Table, CompositeRoutes, ::testing::ValuesIn(kRoutes), routeName);

}  // namespace
}  // namespace vg
