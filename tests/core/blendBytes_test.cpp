// Every separable blit against its byte formula written out plainly, over all 256 x 256
// destination and source bytes, at full weight and at partial weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/blendKernels.h"
#include "core/blendTable.h"

using namespace vg;

namespace {

using Formula = Integer (*)(Integer d, Integer s);

// The byte results B(d, s), each as the mode's written rule in signed arithmetic.
Integer scr(Integer d, Integer s) { return ((65025 - (255 - d) * (255 - s)) * 32897ll) >> 23; }
Integer ovly(Integer d, Integer s) {
  return d >= 128 ? ((65025 - 2 * (255 - d) * (255 - s)) * 32897ll) >> 23
                  : (2 * d * s * 32897ll) >> 23;
}
Integer hardLight(Integer d, Integer s) {
  const Integer p = Integer((std::int64_t(d) * s * 65794) >> 23);  // 65794 = 2 x 32897
  return s >= 128 ? 2 * (d + s) - 255 - p : p;
}
Integer dif(Integer d, Integer s) { return std::abs(d - s); }
Integer exclusion(Integer d, Integer s) { return d + s - Integer((2ll * d * s * 32897) >> 23); }
Integer dark(Integer d, Integer s) { return std::min(d, s); }
Integer light(Integer d, Integer s) { return std::max(d, s); }
Integer burn(Integer d, Integer s) {
  if (s == 0) return d == 255 ? 255 : 0;
  const Integer q = (255 - d) * 255 / s;
  return q > 254 ? 0 : 255 - q;
}
Integer dodge(Integer d, Integer s) {
  if (s == 255) return d != 0 ? 255 : 0;
  const Integer q = d * 255 / (255 - s);
  return q > 254 ? 255 : q;
}
Integer linearLight(Integer d, Integer s) {
  const Integer e = 2 * s + d;
  return e <= 256 ? 0 : std::min(255, e - 256);
}
Integer vividLight(Integer d, Integer s) {
  if (s == 255) return 255;
  if (s >= 128) return std::min(255, (d * 255 / (255 - s)) >> 1);
  if (s == 0) return 0;
  return 255 - std::min(255, ((255 - d) * 255 / s) >> 1);
}
Integer pinLight(Integer d, Integer s) { return std::min(2 * s, std::max(2 * s - 255, d)); }

struct ModeRow {
  const char* name;
  fptrPixelPut4core blt;
  Formula formula;
};

// clang-format off
const ModeRow kModes[] = {
    {"Screen",      bltPixelScr,         scr},
    {"Overlay",     bltPixelOvly,        ovly},
    {"HardLight",   bltPixelHardLight,   hardLight},
    {"Difference",  bltPixelDif,         dif},
    {"Exclusion",   bltPixelExclusion,   exclusion},
    {"Darken",      bltPixelDark,        dark},
    {"Lighten",     bltPixelLight,       light},
    {"Burn",        bltPixelBurn,        burn},
    {"Dodge",       bltPixelDodge,       dodge},
    {"LinearLight", bltPixelLinearLight, linearLight},
    {"VividLight",  bltPixelVividLight,  vividLight},
    {"PinLight",    bltPixelPinLight,    pinLight},
};
// clang-format on

// The normal put of the blend result at weight a: ((B x a + d x (255 - a)) x 32897) >> 23.
Integer putAt(Integer b, Integer d, Integer a) {
  return Integer(((std::int64_t(b) * a + std::int64_t(d) * (255 - a)) * 32897) >> 23);
}

class SeparableBlit : public ::testing::TestWithParam<ModeRow> {};

// Each channel carries its own (d, s) pair, so a channel mix-up shows as well as a wrong byte.
TEST_P(SeparableBlit, EveryBytePairMatchesTheFormula) {
  const ModeRow& m = GetParam();
  for (Integer d = 0; d < 256; ++d) {
    for (Integer s = 0; s < 256; ++s) {
      const Integer db = d, sb = s, dg = s, sg = d, dr = 255 - d, sr = 255 - s;
      for (Integer a : {255, 0, 1, 128, 254}) {
        sBGRA px{Byte(db), Byte(dg), Byte(dr), 0x5A};
        const Cardinal col = 0xFF000000u | Cardinal(sr) << 16 | Cardinal(sg) << 8 | Cardinal(sb);
        m.blt(&px, col, Cardinal(a));
        const auto want = [&](Integer dd, Integer ss) {
          return a == 0 ? dd : putAt(m.formula(dd, ss), dd, a);
        };
        ASSERT_EQ(Integer(px.b), want(db, sb))
            << m.name << " d=" << db << " s=" << sb << " a=" << a;
        ASSERT_EQ(Integer(px.g), want(dg, sg))
            << m.name << " d=" << dg << " s=" << sg << " a=" << a;
        ASSERT_EQ(Integer(px.r), want(dr, sr))
            << m.name << " d=" << dr << " s=" << sr << " a=" << a;
        ASSERT_EQ(px.a, 0x5A) << m.name;  // a blit keeps the destination alpha
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SeparableBlit, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<ModeRow>& i) { return i.param.name; });

// The byte functions the brush puts share are the same rules.
TEST(BlendBytes, SharedByteFunctionsMatchTheFormulas) {
  struct Row {
    const char* name;
    Cardinal (*fn)(Cardinal, Cardinal);
    Formula formula;
  };
  const Row rows[] = {{"Burn", blendByteBurn, burn},
                      {"Dodge", blendByteDodge, dodge},
                      {"VividLight", blendByteVividLight, vividLight},
                      {"LinearLight", blendByteLinearLight, linearLight},
                      {"PinLight", blendBytePinLight, pinLight}};
  for (const Row& r : rows)
    for (Integer d = 0; d < 256; ++d)
      for (Integer s = 0; s < 256; ++s)
        ASSERT_EQ(Integer(r.fn(Cardinal(d), Cardinal(s))), r.formula(d, s))
            << r.name << " d=" << d << " s=" << s;
}

}  // namespace
