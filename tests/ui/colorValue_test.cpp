// The colour value and its manager: the models kept together, the hue kept as set, the whole
// value copied as given, the equality classes and the byte forms.
#include "ui/colorValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vg::ui {
namespace {

void expectValue(const TColorPickerValue& v, TColorPickerSpace space, TComponents rgb,
                 TComponents hsv, TComponents hsl) {
  EXPECT_EQ(v.space, space);
  const TComponents got[3] = {ModelComponents(v, cmRGB), ModelComponents(v, cmHSV),
                              ModelComponents(v, cmHSL)};
  const TComponents want[3] = {rgb, hsv, hsl};
  for (int m = 0; m < 3; ++m) {
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[m][i], want[m][i]) << "model " << m << " " << i;
  }
}

TEST(ColorManager, NewManagerIsBlackInRGB) {
  TColorManager m;
  expectValue(m.Colors(), cpRGB, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(m.Color32().bgra(), 0u);
}

TEST(ColorManager, SettersRecomputeTheOtherModels) {
  TColorManager m;
  m.SetRgb({0, 0, 1});  // pure blue: both hues negative
  expectValue(m.Colors(), cpRGB, {0, 0, 1}, {-2 * std::numbers::pi_v<Single> / 3, 1, 1},
              {-2 * std::numbers::pi_v<Single> / 3, 1, 0.5f});

  // The stored components again: nothing is recomputed, the hand-set hues stay.
  TColorPickerValue v = m.Colors();
  v.hsv.h = 1.5f;
  v.hsl.h = -3.0f;
  m.SetColors(v);
  m.SetRgb({0, 0, 1});
  EXPECT_EQ(m.hsv().h, 1.5f);
  EXPECT_EQ(m.hsl().h, -3.0f);

  // A grey that differs: both hues 0.
  m.SetRgb({0.3f, 0.3f, 0.3f});
  expectValue(m.Colors(), cpRGB, {0.3f, 0.3f, 0.3f}, {0, 0, 0.3f}, {0, 0, 0.3f});

  // HSV with saturation 0: grey 0.5, the hue in both fields.
  m.SetHsv({2.5f, 0, 0.5f});
  expectValue(m.Colors(), cpRGB, {0.5f, 0.5f, 0.5f}, {2.5f, 0, 0.5f}, {2.5f, 0, 0.5f});
  // HSL mirrors it; the HSV saturation is the computed one, the set one stays.
  m.SetHsl({-1.0f, 1, 0});  // black
  expectValue(m.Colors(), cpRGB, {0, 0, 0}, {-1.0f, 0, 0}, {-1.0f, 1, 0});
}

TEST(ColorManager, SetValuesByGroupKeepsTheSpace) {
  TColorManager m;
  m.SetValues(0.2f, 0.4f, 0.6f, cpBRG);  // stored order, whatever the letters
  EXPECT_EQ(m.ColorSpace(), cpRGB);
  EXPECT_EQ(m.rgb().r, 0.2f);
  EXPECT_EQ(m.rgb().g, 0.4f);
  EXPECT_EQ(m.rgb().b, 0.6f);
  m.SetValues(2 * std::numbers::pi_v<Single> / 3, 1, 1, cpVHS);
  EXPECT_FLOAT_EQ(m.rgb().g, 1);
  EXPECT_EQ(m.hsv().h, 2 * std::numbers::pi_v<Single> / 3);
  m.SetValues(0, 1, 0.5f, cpLHS);
  EXPECT_FLOAT_EQ(m.rgb().r, 1);
  const TColorPickerValue before = m.Colors();
  for (Integer bad : {9, 15, 16, 255, -1}) m.SetValues(0.9f, 0.9f, 0.9f, bad);
  EXPECT_EQ(IsEqualPickerColor(m.Colors(), before), 0);
}

TEST(ColorManager, ColorsAreCopiedAsGiven) {
  TColorManager m;
  TColorPickerValue v = m.Colors();
  v.space = cpSHL;  // only the space
  m.SetColors(v);
  EXPECT_EQ(m.ColorSpace(), cpSHL);
  expectValue(m.Colors(), cpSHL, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
  TColorPickerValue odd;  // inconsistent in itself: stored inconsistent
  odd.space = cpHSV;
  odd.rgb = {1, 0, 0};
  odd.hsv = {1, 0.5f, 0.25f};
  odd.hsl = {3, 0.1f, 0.9f};
  m.SetColors(odd);
  expectValue(m.Colors(), cpHSV, {1, 0, 0}, {1, 0.5f, 0.25f}, {3, 0.1f, 0.9f});
}

TEST(ColorValue, EqualityClasses) {
  TColorPickerValue a = RGBToPickerValue({0.25f, 0.5f, 0.75f});
  TColorPickerValue b = a;
  EXPECT_EQ(IsEqualPickerColor(a, b), 0);
  b.space = cpLHS;
  EXPECT_EQ(IsEqualPickerColor(a, b), 1);
  // Any one component differs: 2, whatever the space.
  for (int model = 0; model < 3; ++model) {
    for (int i = 0; i < 3; ++i) {
      TColorPickerValue c = a;
      Single* comps[3][3] = {{&c.rgb.r, &c.rgb.g, &c.rgb.b},
                             {&c.hsv.h, &c.hsv.s, &c.hsv.v},
                             {&c.hsl.h, &c.hsl.s, &c.hsl.l}};
      *comps[model][i] += 0.001f;
      EXPECT_EQ(IsEqualPickerColor(a, c), 2) << model << " " << i;
      *comps[model][i] = std::nanf("");
      TColorPickerValue d = c;  // NaN at the same place: still different
      EXPECT_EQ(IsEqualPickerColor(c, d), 2) << model << " " << i;
    }
  }
}

TEST(ColorValue, ByteForms) {
  struct Case {
    Single c;
    int byte;
  };
  const Case cases[] = {{0.5f, 128},         {1, 255},       {0, 0},
                        {1.002f, 255},       {-0.01f, 0},    {std::nanf(""), 0},
                        {INFINITY, 255},     {-INFINITY, 0}, {1e30f, 255},
                        {127.4f / 255, 127}, {0.002f, 1},    {0.0019f, 0}};
  for (const Case& c : cases) {
    TColorPickerValue v;
    v.rgb = {c.c, 0, 1};
    EXPECT_EQ(PickerValueToColor32(v, 200), MakeColor32(255, 0, Byte(c.byte), 200)) << c.c;
    TColorManager m;
    m.SetRgb({0, c.c, 0});
    EXPECT_EQ(m.Color32(), MakeColor32(0, Byte(c.byte), 0, 0)) << c.c;
  }
  const TColorPickerValue o = Color32ToPickerValue(MakeColor32(0, 128, 255, 99));
  expectValue(o, cpRGB, {1, 128.0f / 255, 0},
              {Single(double(128.0f / 255) * std::numbers::pi / 3), 1, 1},
              {Single(double(128.0f / 255) * std::numbers::pi / 3), 1, 0.5f});
  TColorManager m;
  m.SetColors(RGBToPickerValue({0.1f, 0.2f, 0.3f}));
  m.SetColor32(MakeColor32(0, 128, 255, 7));  // alpha ignored, the space stays
  EXPECT_EQ(m.Color32(), MakeColor32(0, 128, 255, 0));
}

TEST(ColorValue, SpaceSets) {
  const TColorPickerSpaces s{cpRGB, cpHSV, cpLHS};
  EXPECT_EQ(s.Bits(), 0x0109);
  EXPECT_TRUE(s.Contains(cpHSV));
  EXPECT_FALSE(s.Contains(cpSHV));
  for (Integer v : {16, 17, 255, -1, 1000}) EXPECT_FALSE(s.Contains(v));
  EXPECT_EQ(ColorModelOf(cpSHL), cmHSL);
  EXPECT_EQ(ColorModelOf(9), -1);
}

}  // namespace
}  // namespace vg::ui
