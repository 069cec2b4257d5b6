// Anti-aliased dab coverage: span values, span dabs, air-map profile dabs, the colour and the
// gradient through a coverage channel, the blur dabs and the legacy part-blit records.
#include "core/dabCoverage.h"

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "core/penPixel.h"
#include "core/penTC.h"
#include "core/gradationSource.h"
#include "core/oldBlt.h"
#include "core/pixelPut.h"
#include "core/vtc.h"

namespace vg {
namespace {

// One handed-over pixel: position, value or colour, weight.
struct Hit {
  Integer x, y;
  Cardinal v, w;
  bool operator==(const Hit&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Hit& h) {
  return os << "(" << h.x << "," << h.y << " v=" << std::hex << h.v << std::dec << " w=" << h.w
            << ")";
}

std::vector<Hit> g_hits;
const TChannel* g_ch = nullptr;
const TMTC* g_img = nullptr;

// Recorders for the setter slots. The final 8-bit put has no position; it is recovered from the
// address in the channel under test.
Byte recordFinal1(PByte dst, Cardinal value, Cardinal weight) {
  const Integer w = g_ch->Width();
  for (Integer y = 0; y < g_ch->Height(); ++y) {
    const PByte row = g_ch->at(0, y);
    if (dst >= row && dst < row + w) g_hits.push_back({Integer(dst - row), y, value, weight});
  }
  return *dst;
}
void recordSetter1(PByte dst, Integer x, Integer y, Cardinal value, Cardinal weight) {
  EXPECT_EQ(dst, g_ch->at(x, y));
  g_hits.push_back({x, y, value, weight});
}
void recordSetter4(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal weight) {
  EXPECT_EQ(dst, g_img->seekPixel(x, y));
  g_hits.push_back({x, y, col, weight});
}
void recordFinal4(psBGRA dst, Cardinal col, Cardinal weight) {
  const Integer off = Integer(dst - g_img->seekPixel(0, 0));
  g_hits.push_back({off % g_img->Width(), off / g_img->Width(), col, weight});
}

class DabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hits.clear();
    g_ch = &ch;
    g_img = &img;
    surface.finalPut1 = recordFinal1;
    surface.setPixel1 = recordSetter1;
    surface.setPixel4 = recordSetter4;
    surface.finalPut4 = recordFinal4;
    surface.airMap = airMap.data();
  }
  TChannel ch{12, 10};
  TMTC img{20, 16};
  std::array<Integer, kAirMapSize> airMap{};
  TPenSurface surface;
  PenSurfaceScope scope{surface};
};

std::vector<Hit> take() {
  std::vector<Hit> h;
  h.swap(g_hits);
  return h;
}

// ---------------------------------------------------------------------------------------
// Spans

TEST_F(DabTest, SpanRowValues) {
  struct Case {
    Single cx, cy, hw, density;
    std::vector<Hit> want;  // x, y, value 7
  };
  // clang-format off
  const Case cases[] = {
      // L = 2.25, Rt = 4.75: ends a quarter short
      {3.5f, 4.5f, 1.25f, 1.0f, {{2, 4, 7, 191}, {3, 4, 7, 255}, {4, 4, 7, 191}}},
      {3.5f, 4.5f, 1.25f, 0.5f, {{2, 4, 7, 95}, {3, 4, 7, 127}, {4, 4, 7, 95}}},
      // inside one pixel: both ends are the span's length
      {3.5f, 4.0f, 0.25f, 1.0f, {{3, 4, 7, 127}}},
      // cut on the left: the first pixel takes the full weight
      {0.5f, 0.0f, 1.25f, 1.0f, {{0, 0, 7, 255}, {1, 0, 7, 191}}},
      // cut on the right (width 12)
      {11.5f, 9.9f, 1.25f, 1.0f, {{10, 9, 7, 191}, {11, 9, 7, 255}}},
      // outside: row below 0, row past the bottom, wholly right of the channel, density 0
      {3.5f, -0.5f, 1.25f, 1.0f, {}},
      {3.5f, 10.0f, 1.25f, 1.0f, {}},
      {20.0f, 3.0f, 1.25f, 1.0f, {}},
      {3.5f, 3.0f, 1.25f, 0.0f, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    dabSpanRow(&ch, c.cx, c.cy, c.hw, 7, c.density);
    EXPECT_EQ(take(), c.want) << c.cx << " " << c.cy << " " << c.hw;
    // The fill form goes through the pen setter with the same pixels and weights.
    fillDabSpanRow(&ch, c.cx, c.cy, c.hw, 7, c.density);
    EXPECT_EQ(take(), c.want);
    // The column form is the same span turned (x and y exchanged).
    TChannel tc(10, 12);
    g_ch = &tc;
    dabSpanCol(&tc, c.cy, c.cx, c.hw, 7, c.density);
    std::vector<Hit> turned = take();
    for (Hit& h : turned) std::swap(h.x, h.y);
    EXPECT_EQ(turned, c.want);
    g_ch = &ch;
  }
}

// Records of a span dab, to compare with the spans it should consist of.
std::vector<Hit> spansOf(TChannel* ch, Single cx,
                         const std::vector<std::tuple<Integer, Single, Single>>& rows) {
  for (auto [row, hw, dens] : rows) dabSpanRow(ch, cx, Single(row), hw, 9, dens);
  return take();
}

TEST_F(DabTest, ChannelDabRowsAreSpansWeightedAtTheEnds) {
  // r = 2 about (5.5, 5.5): rows 3..7; row 3's top edge lies outside the circle, rows 4..6 at
  // full density, row 7 at half.
  drawDabChannelRows(&ch, 5.5f, 5.5f, 2.0f, 9, 1.0f);
  const std::vector<Hit> got = take();
  const Single hw = std::sqrt(1.75f);  // r^2 - (row - cy)^2 for rows 4 and 7
  const std::vector<Hit> want = spansOf(
      &ch, 5.5f,
      {{4, hw, 1.0f}, {5, std::sqrt(3.75f), 1.0f}, {6, std::sqrt(3.75f), 1.0f}, {7, hw, 0.5f}});
  EXPECT_EQ(got, want);
  EXPECT_EQ(got.front().y, 4);
  EXPECT_EQ(got.back().y, 7);

  // Below half a pixel: one span of half-length r at half density.
  drawDabChannelRows(&ch, 5.5f, 5.5f, 0.3f, 9, 1.0f);
  const std::vector<Hit> small = take();
  dabSpanRow(&ch, 5.5f, 5.5f, 0.3f, 9, 0.5f);
  EXPECT_EQ(small, take());
  ASSERT_EQ(small.size(), 1u);
  EXPECT_EQ(small[0].w, Cardinal(Single(5.8f - 5.2f) * 0.5f * 255.0f));

  drawDabChannelRows(&ch, 5.5f, 5.5f, 2.0f, 9, 0.0f);
  drawDabChannelRows(&ch, 5.5f, 5.5f, 2.0f, 9, -1.0f);
  EXPECT_TRUE(take().empty());
}

TEST_F(DabTest, ChannelDabColsAreRowsTurnedAndFillFormsUsePenSetter) {
  TChannel sq(12, 12);
  g_ch = &sq;
  for (const auto& [cx, cy, r, d] :
       {std::tuple{5.5f, 4.25f, 2.0f, 1.0f}, std::tuple{0.7f, 3.1f, 3.3f, 0.8f},
        std::tuple{11.2f, 10.9f, 4.6f, 0.6f}, std::tuple{6.0f, 6.0f, 0.4f, 1.0f}}) {
    drawDabChannelRows(&sq, cx, cy, r, 3, d);
    const std::vector<Hit> rows = take();
    EXPECT_FALSE(rows.empty());
    drawDabChannelCols(&sq, cy, cx, r, 3, d);
    std::vector<Hit> cols = take();
    for (Hit& h : cols) std::swap(h.x, h.y);
    std::sort(cols.begin(), cols.end(),
              [](const Hit& a, const Hit& b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    EXPECT_EQ(cols, rows) << cx << "," << cy << " r " << r;
    fillDabChannelRows(&sq, cx, cy, r, 3, d);
    EXPECT_EQ(take(), rows);
    fillDabChannelCols(&sq, cy, cx, r, 3, d);
    EXPECT_EQ(take().size(), rows.size());
  }
}

// ---------------------------------------------------------------------------------------
// Profile dabs

TEST_F(DabTest, DabRectClipsAndReportsTheShift) {
  TRect R;
  TPoint off{-99, -99};
  EXPECT_TRUE(dabRect(&img, 1.0f, 5.0f, 3.0f, R, off));
  EXPECT_EQ(R, (TRect{0, 2, 4, 8}));
  EXPECT_EQ(off, (TPoint{2, 0}));
  EXPECT_TRUE(dabRect(&img, 18.5f, -1.5f, 2.0f, R, off));
  EXPECT_EQ(R, (TRect{16, 0, 20, 1}));
  EXPECT_EQ(off, (TPoint{0, 4}));
  off = {-99, -99};
  EXPECT_FALSE(dabRect(&img, -5.0f, 5.0f, 2.0f, R, off));
  EXPECT_EQ(off, (TPoint{-99, -99}));
}

TEST_F(DabTest, ProfileDabWeightsComeFromTheAirMap) {
  // Small dab: the single pixel (10, 10), weight from entry 0.
  airMap[0] = 0xFF0000;
  drawDabTMTC(&img, 10.5f, 10.5f, 0.4f, 0xFF112233u, 1.0f);
  EXPECT_EQ(take(), (std::vector<Hit>{{10, 10, 0xFF112233u, 255}}));
  drawDabTMTC(&img, 10.5f, 10.5f, 0.4f, 0xFF112233u, 0.5f);
  EXPECT_EQ(take(), (std::vector<Hit>{{10, 10, 0xFF112233u, 127}}));
  drawDabTMTC(&img, 10.5f, 10.5f, 0.4f, 0xFF112233u, 0.0f);
  drawDabTMTCEx(&img, 10.5f, 10.5f, 0.4f, 0xFF112233u, -1.0f);
  EXPECT_TRUE(take().empty());

  // A ramp: entry i holds i * 0x10000 * 255 / 2047 (weight grows with the distance).
  for (Integer i = 0; i < kAirMapSize; ++i) airMap[i] = Integer(std::int64_t(i) * 0xFF0000 / 2047);
  drawDabTMTCEx(&img, 8.0f, 8.0f, 4.0f, 0x80FFFFFFu, 1.0f);
  const std::vector<Hit> hits = take();
  ASSERT_EQ(hits.size(), 64u);  // (4..11) x (4..11), every pixel handed over
  auto at = [&](Integer x, Integer y) {
    for (const Hit& h : hits)
      if (h.x == x && h.y == y) return h.w;
    ADD_FAILURE() << "missing " << x << "," << y;
    return 0u;
  };
  // (8, 8): centre (8.5, 8.5), d = sqrt(0.5) = 0.70710677, index Trunc(d * 2047 / 4) = 361.
  EXPECT_EQ(at(8, 8), Cardinal(airMap[361]) >> 16);
  // (10, 8): d = sqrt(2.5^2 + 0.5^2) = 2.5495098, index 1304.
  EXPECT_EQ(at(10, 8), Cardinal(airMap[1304]) >> 16);
  EXPECT_EQ(at(4, 4), 0u);       // outside the radius: weight 0, still handed over
  EXPECT_EQ(hits.front().y, 4);  // rows from the top
  // The plain form goes to the final put.
  drawDabTMTC(&img, 8.0f, 8.0f, 4.0f, 0x80FFFFFFu, 1.0f);
  EXPECT_EQ(take(), hits);
}

TEST_F(DabTest, OffsetDabReadsThePenTipShiftedByClipping) {
  CPenTC pen(16, 16);
  pen.iszR = {8, 8};
  pen.fracOfs = {0.0f, 0.0f};
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 16; ++x) pen.seekPixel(x, y)->setWord(0xFF000000u | (x << 8) | y);
  pen.seekPixel(9, 7)->setWord(0x00ABCDEFu);  // transparent: the dab's own colour shows
  for (Integer i = 0; i < kAirMapSize; ++i) airMap[i] = 0xFF0000;

  // r = 3: ofs = 8 - Ceil(3) = 5. Centre (1.5, 8.5): R = (-2, 5, 5, 12) clipped to x from 0, so
  // the tip is read 2 columns further right: image (x, y) <- tip (7 + x, y).
  drawDabTMTCOffset(&img, 1.5f, 8.5f, 3.0f, 0xFF445566u, &pen, 1.0f);
  const std::vector<Hit> hits = take();
  ASSERT_EQ(hits.size(), 5u * 7u);
  for (const Hit& h : hits) {
    const Integer tx = 7 + h.x, ty = h.y;
    const Cardinal want = (tx == 9 && ty == 7) ? 0xFF445566u : (0xFF000000u | (tx << 8) | ty);
    EXPECT_EQ(h.v, want) << h;
  }
  // A radius beyond the tip's half size draws nothing.
  drawDabTMTCOffset(&img, 8.5f, 8.5f, 8.5f, 0xFF445566u, &pen, 1.0f);
  EXPECT_TRUE(take().empty());
  sSize ofs{-1, -1};
  pen.fracOfs = {0.5f, 0.5f};
  EXPECT_TRUE(pen.getOffset(ofs, 3.0f));
  EXPECT_EQ(ofs, (sSize{5, 5}));  // Ceil(2.5) = 3
  EXPECT_TRUE(pen.getOffset(ofs, 8.0f));
  EXPECT_EQ(ofs, (sSize{0, 0}));
}

// ---------------------------------------------------------------------------------------
// Gradient through a coverage channel

// Red (low byte) = x, blue = y, alpha 0x80.
struct TestGradation : CGradationSource {
  Cardinal getColor(TPoint p) const override {
    return 0x80000000u | (Cardinal(p.y & 0xFF) << 16) | Cardinal(p.x & 0xFF);
  }
};

std::vector<Hit> g_puts;
void recordPut(psBGRA dst, Cardinal col, Cardinal a) {
  const Integer off = Integer(dst - g_img->seekPixel(0, 0));
  g_puts.push_back({off % g_img->Width(), off / g_img->Width(), col, a});
}

TEST_F(DabTest, GradientThroughCoverageSkipsEmptyBytesAndSwapsRedBlue) {
  TChannel cov(4, 3);
  *cov.at(1, 0) = 255;
  *cov.at(3, 2) = 100;
  TestGradation grad;
  g_puts.clear();
  TPoint dp{5, 6};
  sBox box{0, 0, 4, 3};
  EXPECT_TRUE(flowBltAlphaGradation(&img, &cov, &grad, recordPut, &dp, &box, 200));
  const std::vector<Hit> want = {
      {6, 6, 0x80000000u | (6u << 16) | 6u, mul255(mul255(255, 200), 0x80)},
      {8, 8, 0x80000000u | (8u << 16) | 8u, mul255(mul255(100, 200), 0x80)}};
  EXPECT_EQ(g_puts, want);

  // Clipping: the channel's first column falls left of the image.
  g_puts.clear();
  dp = {-1, 0};
  box = {0, 0, 4, 3};
  EXPECT_TRUE(flowBltAlphaGradation(&img, &cov, &grad, recordPut, &dp, &box, 255));
  EXPECT_EQ(dp, (TPoint{0, 0}));
  EXPECT_EQ(box.x, 1);
  ASSERT_EQ(g_puts.size(), 2u);
  EXPECT_EQ(g_puts[0].x, 0);  // channel byte (1, 0)
  dp = {100, 0};
  box = {0, 0, 4, 3};
  EXPECT_FALSE(flowBltAlphaGradation(&img, &cov, &grad, recordPut, &dp, &box, 255));
}

// ---------------------------------------------------------------------------------------
// Colour through a coverage channel

// One handed-over pixel of fillCoverageBox: the coordinates given, the image position of the
// address, the colour, the weight and the pixel's alpha at the moment of the call.
struct CovHit {
  Integer x, y, px, py;
  Cardinal col, w, alpha;
  bool operator==(const CovHit&) const = default;
};
std::ostream& operator<<(std::ostream& os, const CovHit& h) {
  return os << "(" << h.x << "," << h.y << " at " << h.px << "," << h.py << " w=" << h.w
            << " a=" << h.alpha << ")";
}
std::vector<CovHit> g_cov;
CovHit covAt(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w) {
  const Integer off = Integer(dst - g_img->seekPixel(0, 0));
  return {x, y, off % g_img->Width(), off / g_img->Width(), col, w, dst->a};
}
void recordCovSetter(psBGRA dst, Integer x, Integer y, Cardinal col, Cardinal w) {
  g_cov.push_back(covAt(dst, x, y, col, w));
}
void recordCovFinal(psBGRA dst, Cardinal col, Cardinal w) {
  g_cov.push_back(covAt(dst, -1, -1, col, w));  // the final put gets no position
}

TEST_F(DabTest, FillCoverageBoxHandsOverChannelPositionsAndRaisesAlpha) {
  TChannel cov(4, 3);
  const Byte bytes[3][4] = {{0, 255, 10, 0}, {128, 0, 0, 3}, {60, 40, 0, 255}};
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 4; ++x) *cov.at(x, y) = bytes[y][x];
  img.PixelFill(0x32102030u);  // alpha 50
  surface.setPixel4 = recordCovSetter;
  surface.finalPut4 = recordCovFinal;

  // Without raiseAlpha: every pixel, weight 0 included, alpha left alone; the coordinates are
  // the channel's, the address the image pixel at dpos.
  g_cov.clear();
  TPoint dp{5, 6};
  sBox box{0, 0, 4, 3};
  EXPECT_TRUE(fillCoverageBox(&img, &cov, &dp, &box, 0xFF445566u, 200, false, false));
  std::vector<CovHit> want;
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 4; ++x)
      want.push_back({x, y, 5 + x, 6 + y, 0xFF445566u, mul255(bytes[y][x], 200), 50});
  EXPECT_EQ(g_cov, want);

  // With raiseAlpha: only non-zero coverage, the pixel's alpha raised to it first.
  g_cov.clear();
  EXPECT_TRUE(fillCoverageBox(&img, &cov, &dp, &box, 0xFF445566u, 200, true, false));
  want.clear();
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 4; ++x)
      if (bytes[y][x] != 0)
        want.push_back({x, y, 5 + x, 6 + y, 0xFF445566u, mul255(bytes[y][x], 200),
                        std::max<Cardinal>(50, bytes[y][x])});
  EXPECT_EQ(g_cov, want);
  EXPECT_EQ(img.getColor(5, 6), 0x32102030u);  // coverage 0: alpha stays
  EXPECT_EQ(img.getColor(6, 6) >> 24, 255u);
  EXPECT_EQ(img.getColor(8, 7) >> 24, 50u);  // coverage 3 below alpha 50

  // finalPut: the final put, not the pen setter.
  g_cov.clear();
  img.PixelFill(0x32102030u);
  EXPECT_TRUE(fillCoverageBox(&img, &cov, &dp, &box, 0xFF445566u, 255, true, true));
  ASSERT_EQ(g_cov.size(), 7u);  // the non-zero bytes
  for (const CovHit& h : g_cov) EXPECT_EQ(h.x, -1) << h;
  EXPECT_EQ(g_cov[0].px, 6);
  EXPECT_EQ(g_cov[0].w, 255u);
}

// The alpha-raising put wrapped, so that fillCoverageBox cannot see it and goes pixel by pixel.
void alphaOverOneByOne(psBGRA dst, Cardinal col, Cardinal w) { blendPixelAlphaOver(dst, col, w); }

TEST(FillCoverageBoxRows, TheRowFormOfTheFinalPutGivesTheSameBytes) {
  std::mt19937 rng(45);
  for (int round = 0; round < 200; ++round) {
    const Integer cw = 1 + Integer(rng() % 300), chh = 1 + Integer(rng() % 6);
    TChannel cov(cw, chh);
    for (Integer y = 0; y < chh; ++y)
      for (Integer x = 0; x < cw; ++x) {
        const Cardinal pick = rng() % 4;
        *cov.at(x, y) = Byte(pick == 0 ? 0 : pick == 1 ? 255 : rng());
      }
    TMTC fast(280, 8), plain(280, 8);
    for (Integer y = 0; y < 8; ++y)
      for (Integer x = 0; x < 280; ++x) {
        const Cardinal pick = rng() % 3;
        const Cardinal a = pick == 0 ? 0 : pick == 1 ? 255 : rng() & 0xFF;
        fast.seekPixel(x, y)->setWord((a << 24) | (rng() & 0xFFFFFF));
      }
    plain.copyPixels(&fast);
    const Integer opacities[] = {255, 200, 1, 0};
    const Integer op = opacities[round % 4];
    const TPoint at{Integer(rng() % 40) - 20, Integer(rng() % 6) - 2};
    const Cardinal col = rng();
    for (const fptrPixelPut4core put : {blendPixelAlphaOver, alphaOverOneByOne}) {
      TPenSurface s;
      s.finalPut4 = put;
      const PenSurfaceScope scope(s);
      TPoint dp = at;
      sBox box{0, 0, cw, chh};
      fillCoverageBox(put == blendPixelAlphaOver ? &fast : &plain, &cov, &dp, &box, col, op, false,
                      true);
    }
    for (Integer y = 0; y < 8; ++y)
      for (Integer x = 0; x < 280; ++x)
        ASSERT_EQ(fast.getColor(x, y), plain.getColor(x, y)) << round << ": " << x << "," << y;
  }
}

TEST_F(DabTest, FillCoverageBoxClipsInPlace) {
  TChannel cov(4, 3);
  cov.PixelFill(100);
  surface.setPixel4 = recordCovSetter;
  g_cov.clear();
  // One column left of the image and one row below it (height 16).
  TPoint dp{-1, 14};
  sBox box{0, 0, 4, 3};
  EXPECT_TRUE(fillCoverageBox(&img, &cov, &dp, &box, 0xFF000000u, 255, false, false));
  EXPECT_EQ(dp, (TPoint{0, 14}));
  EXPECT_EQ(box, (sBox{1, 0, 3, 2}));
  ASSERT_EQ(g_cov.size(), 6u);
  EXPECT_EQ(g_cov.front(), (CovHit{1, 0, 0, 14, 0xFF000000u, 100, 0}));
  EXPECT_EQ(g_cov.back(), (CovHit{3, 1, 2, 15, 0xFF000000u, 100, 0}));
  dp = {20, 0};
  box = {0, 0, 4, 3};
  EXPECT_FALSE(fillCoverageBox(&img, &cov, &dp, &box, 0xFF000000u, 255, false, false));
}

// ---------------------------------------------------------------------------------------
// Blur dabs

std::vector<Hit> g_circle;
const TMTC* g_target = nullptr;
void recordCircle(TMTC* image, Integer x, Integer y, Cardinal col, Cardinal weight) {
  EXPECT_EQ(image, g_target);
  g_circle.push_back({x, y, col, weight});
}

class BlurDabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = getCirclePixelCallback();
    setCirclePixelCallback(recordCircle);
    g_target = &target;
    g_circle.clear();
  }
  void TearDown() override { setCirclePixelCallback(saved); }
  std::vector<Hit> take() {
    std::vector<Hit> h;
    h.swap(g_circle);
    return h;
  }
  fptrCirclePixel saved = nullptr;
  TMTC target{60, 50};
};

// The blur rules on a flat copy of the source: 16.16 distances, window read clamped.
std::vector<Hit> referenceBlur(const TMTC& F, Integer tw, Integer th, Single mx, Single my,
                               Single r, Single opacity, Integer win, bool alphaWeighted) {
  std::vector<Hit> out;
  if (win < 1) win = 1;
  const Integer x0 = std::max<Integer>(0, Integer(std::floor(Single(mx - r))));
  const Integer y0 = std::max<Integer>(0, Integer(std::floor(Single(my - r))));
  const Integer x1 = std::min<Integer>(tw, Integer(std::ceil(Single(mx + r))));
  const Integer y1 = std::min<Integer>(th, Integer(std::ceil(Single(my + r))));
  const std::int64_t MX = std::llrint(double(mx) * 65536), MY = std::llrint(double(my) * 65536);
  const std::int64_t RF = std::llrint(double(r) * 65536);
  const Cardinal A = Cardinal(Integer(Single(opacity * 255.0f)));
  for (Integer y = y0; y < y1; ++y)
    for (Integer x = x0; x < x1; ++x) {
      const std::int64_t ex = (std::int64_t(x) << 16) - MX + 0x8000;
      const std::int64_t ey = (std::int64_t(y) << 16) - MY + 0x8000;
      const std::int64_t d =
          std::llrint(std::sqrt(double(((ex * ex) >> 16) + ((ey * ey) >> 16)) / 65536.0) * 65536.0);
      if (d >= RF) continue;
      Cardinal s[4] = {0, 0, 0, 0}, alphaSum = 0, n = 0, last = 0;
      for (Integer j = -win; j <= win; ++j)
        for (Integer i = -win; i <= win; ++i) {
          const Integer sx = std::clamp(x + i, 0, F.Width() - 1);
          const Integer sy = std::clamp(y + j, 0, F.Height() - 1);
          const sBGRA p = sBGRA::fromWord(F.getColor(sx, sy));
          const Cardinal c[3] = {p.b, p.g, p.r};
          for (int k = 0; k < 3; ++k) s[k] += alphaWeighted ? (c[k] * p.a) * 32897u >> 23 : c[k];
          alphaSum += p.a;
          last = p.a;
          ++n;
        }
      Cardinal col;
      if (alphaWeighted) {
        if (alphaSum == 0) continue;
        col = (alphaSum / n) << 24 | (s[2] * 255 / alphaSum) << 16 | (s[1] * 255 / alphaSum) << 8 |
              (s[0] * 255 / alphaSum);
      } else {
        col = last << 24 | (s[2] / n) << 16 | (s[1] / n) << 8 | s[0] / n;
      }
      out.push_back({x, y, col, mul255(255 - Cardinal(d * 255 / RF), A)});
    }
  return out;
}

TEST_F(BlurDabTest, HandWorkedDab) {
  CBlockVMTC src(64, 64);
  src.FillAll(0x80C86432u);  // alpha 128, R 200, G 100, B 50
  // r = 2 about (5, 5): R = (3, 3)..(6, 6); the four corners lie outside the radius.
  EXPECT_TRUE(drawDabBlockImage(&target, &src, 5.0f, 5.0f, 2.0f, 1.0f, 1));
  std::vector<Hit> hits = take();
  ASSERT_EQ(hits.size(), 12u);
  EXPECT_EQ(hits.front().y, 3);
  // Pixel (5, 5): centre 0.5 off on both axes, d = Round(Sqrt(0.5) * 65536) = 46341,
  // weight 255 - 46341 * 255 div 131072 = 165. Colour: mul255(200, 128) = 100, times 255 div
  // 128 = 199; likewise 99 and 49; alpha 9 * 128 div 9.
  auto at = [&](Integer x, Integer y) {
    for (const Hit& h : hits)
      if (h.x == x && h.y == y) return h;
    ADD_FAILURE() << "missing " << x << "," << y;
    return Hit{};
  };
  EXPECT_EQ(at(5, 5), (Hit{5, 5, 0x80C76331u, 165}));
  // The plain average keeps the colour; half opacity: A = 127.
  EXPECT_TRUE(drawDabBlockImage2(&target, &src, 5.0f, 5.0f, 2.0f, 0.5f, 1));
  hits = take();
  EXPECT_EQ(at(5, 5), (Hit{5, 5, 0x80C86432u, mul255(165, 127)}));
}

TEST_F(BlurDabTest, TransparentWindowSkipsOnlyTheAlphaWeightedDab) {
  CBlockVMTC src(64, 64);  // new image: uniform 0x00FFFFFF
  EXPECT_TRUE(drawDabBlockImage(&target, &src, 10.0f, 10.0f, 3.0f, 1.0f, 2));
  EXPECT_TRUE(take().empty());
  EXPECT_TRUE(drawDabBlockImage2(&target, &src, 10.0f, 10.0f, 3.0f, 1.0f, 2));
  const std::vector<Hit> hits = take();
  ASSERT_FALSE(hits.empty());
  for (const Hit& h : hits) EXPECT_EQ(h.v, 0x00FFFFFFu);
  // One visible pixel in the window: its colour, alpha 255 div 9.
  src.setPixel(11, 11, 0xFF0080FFu);
  EXPECT_TRUE(drawDabBlockImage(&target, &src, 10.5f, 10.5f, 0.5f, 1.0f, 0));  // win 0 -> 1
  EXPECT_EQ(take(), (std::vector<Hit>{{10, 10, 0x1C0080FFu, 255}}));
  EXPECT_EQ(src.getCommitBlockCount(), 1);  // reading commits nothing more
}

TEST_F(BlurDabTest, EmptyRectangleAndNoCallback) {
  CBlockVMTC src(64, 64);
  src.FillAll(0xFF000000u);
  EXPECT_FALSE(drawDabBlockImage(&target, &src, -10.0f, 5.0f, 3.0f, 1.0f, 1));
  EXPECT_FALSE(drawDabBlockImage2(&target, &src, 5.0f, 80.0f, 3.0f, 1.0f, 1));
  EXPECT_TRUE(drawDabBlockImage(&target, &src, 5.5f, 5.5f, 0.0f, 1.0f, 1));  // r 0: all skipped
  EXPECT_TRUE(take().empty());
  setCirclePixelCallback(nullptr);
  EXPECT_TRUE(drawDabBlockImage(&target, &src, 5.0f, 5.0f, 3.0f, 1.0f, 1));
}

// Random sparse sources (uniform and committed blocks, reads clamped at every edge) against the
// rules run on a flat copy.
TEST_F(BlurDabTest, MatchesReferenceOnFlatCopy) {
  std::mt19937 rng(5);
  auto rnd = [&](Single lo, Single hi) {
    return lo + (hi - lo) * Single(rng() % 10000) / 10000.0f;
  };
  for (int round = 0; round < 200; ++round) {
    CBlockVMTC src(70, 45);  // edge blocks 6 and 13 pixels short
    for (Integer by = 0; by < src.repSize.y; ++by)
      for (Integer bx = 0; bx < src.repSize.x; ++bx) {
        psBlockPack p = src.seekBlockBP(bx, by, false);
        const Cardinal kind = rng() % 3;
        if (kind == 0) continue;
        if (kind == 1) {
          p->bgCol.setWord(rng() | (rng() % 2 ? 0xFF000000u : 0));
          continue;
        }
        for (Integer y = p->box.y; y < p->box.y + p->box.h; ++y)
          for (Integer x = p->box.x; x < p->box.x + p->box.w; ++x)
            src.setPixel(x, y, rng() % 4 == 0 ? rng() & 0x00FFFFFFu : rng());
      }
    TMTC F(70, 45);
    for (Integer y = 0; y < 45; ++y)
      for (Integer x = 0; x < 70; ++x) F.seekPixel(x, y)->setWord(src.getColor(x, y));
    const Single mx = rnd(-5, 65), my = rnd(-5, 55), r = rnd(0.2f, 9);
    const Single op = rnd(0, 1);
    const Integer win = Integer(rng() % 4);  // 0 counts as 1
    const bool weighted = rng() % 2;
    SCOPED_TRACE(::testing::Message() << round << ": " << mx << "," << my << " r " << r);
    if (weighted)
      drawDabBlockImage(&target, &src, mx, my, r, op, win);
    else
      drawDabBlockImage2(&target, &src, mx, my, r, op, win);
    ASSERT_EQ(take(), referenceBlur(F, 60, 50, mx, my, r, op, win, weighted));
  }
}

// Far from the centre the squared distances and d * 255 no longer fit 32 bits: the dab must
// still be the disc with a linear fall-off.
TEST_F(BlurDabTest, LargeRadiusKeepsTheDisc) {
  TMTC big(400, 400);
  g_target = &big;
  CBlockVMTC src(8, 8);
  src.FillAll(0xFF102030u);
  const Single r = 190.0f;
  EXPECT_TRUE(drawDabBlockImage2(&big, &src, 200.0f, 200.0f, r, 1.0f, 1));
  const std::vector<Hit> hits = take();
  std::vector<bool> seen(400 * 400);
  for (const Hit& h : hits) {
    const double dist = std::hypot(h.x + 0.5 - 200.0, h.y + 0.5 - 200.0);
    ASSERT_LT(dist, r + 0.01) << h;
    const double want = 255.0 * (1.0 - dist / r);
    ASSERT_NEAR(double(h.w), want, 1.5) << h;
    seen[h.y * 400 + h.x] = true;
  }
  for (Integer y = 0; y < 400; ++y)
    for (Integer x = 0; x < 400; ++x)
      if (std::hypot(x + 0.5 - 200.0, y + 0.5 - 200.0) < r - 0.01) {
        ASSERT_TRUE(seen[y * 400 + x]) << x << "," << y;
      }
}

// ---------------------------------------------------------------------------------------
// Legacy part-blits

TEST(OldBlt, RecordsByKind) {
  struct Case {
    Byte kind;
    fptrOldBltPart blt;
    fptrPixelPut4core put;
  };
  for (const Case& c :
       {Case{0, oldBltMulPart, putPixelMul}, Case{1, oldBltAddPart, putPixelAdd},
        Case{2, oldBltSubPart, putPixelSub}, Case{3, oldBltNormalPart, blendPixelBySourceAlpha},
        Case{22, oldBltNormalPart, blendPixelBySourceAlpha},
        Case{255, oldBltNormalPart, blendPixelBySourceAlpha}}) {
    const SOldBltRoutine* r = getOldBltRoutine(c.kind);
    EXPECT_EQ(r->fnBlt, c.blt) << int(c.kind);
    EXPECT_EQ(r->fnPut, c.put) << int(c.kind);
  }
}

// The layer composite of older documents draws committed blocks with a record's routine and
// uniform ones with its put: the two must agree pixel for pixel, with clipping.
TEST(OldBlt, PartBlitAgreesWithItsPutKernel) {
  TMTC src(6, 5), base(8, 7);
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 6; ++x)
      src.seekPixel(x, y)->setWord((Cardinal(x * 40 + y) << 24) |
                                   Cardinal(x * 0x2F1D0B + y * 0x0B0713));
  for (Integer y = 0; y < 7; ++y)
    for (Integer x = 0; x < 8; ++x)
      base.seekPixel(x, y)->setWord(0xFF000000u | Cardinal(x * 0x10203 + y * 0x1F0F07 + 0x405060));
  for (Byte kind : {Byte(0), Byte(1), Byte(2), Byte(3)}) {
    const SOldBltRoutine* r = getOldBltRoutine(kind);
    TMTC got(&base), want(&base);
    // Box (1, 2, 5, 4) at (5, -1): the top row, the source's missing row 5 and the columns
    // past the destination's right edge are cut, leaving source (1..3, 3..4) at (5..7, 0..1).
    r->fnBlt(&got, &src, 1, 2, 5, 4, 5, -1, 180);
    for (Integer y = 3; y <= 4; ++y)
      for (Integer x = 1; x <= 3; ++x)
        r->fnPut(want.seekPixel(x + 4, y - 3), src.getColor(x, y), 180);
    for (Integer y = 0; y < 7; ++y)
      for (Integer x = 0; x < 8; ++x)
        ASSERT_EQ(got.getColor(x, y), want.getColor(x, y)) << int(kind) << " " << x << "," << y;
  }
}

}  // namespace
}  // namespace vg
