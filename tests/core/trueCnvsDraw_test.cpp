// Lines, frames, circles, dabs, check boards and flattening of the 32-bit image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "core/penPixel.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/pixelPut.h"

namespace vg {
namespace {

// Records every kernel call as (x, y, weight) against the image under test.
struct Put {
  Integer x, y;
  Cardinal w;
  friend bool operator==(const Put&, const Put&) = default;
};
const TMTC* gImg = nullptr;
std::vector<Put> gPuts;

void notePut(psBGRA dst, Cardinal, Cardinal a) {
  const auto off = reinterpret_cast<const Byte*>(dst) - gImg->Buffer();
  const Integer row = static_cast<Integer>(off / (4 * gImg->Width()));
  const Integer col = static_cast<Integer>(off % (4 * gImg->Width()) / 4);
  gPuts.push_back({col, row, a});
}

struct Recording {
  explicit Recording(const TMTC& img) {
    gImg = &img;
    gPuts.clear();
  }
};

// ---------------------------------------------------------------------------------------
// Integer lines

TEST(TMTCDrawLine, WeightRamp) {
  TMTC img(8, 8);
  Recording rec(img);
  img.drawLine(0, 0, 0, 4, 2, 255, 0, notePut);
  const std::vector<Put> want{{0, 0, 0}, {1, 0, 63}, {2, 1, 127}, {3, 1, 191}, {4, 2, 255}};
  EXPECT_EQ(gPuts, want);
}

TEST(TMTCDrawLine, SinglePointAndClipping) {
  TMTC img(4, 4);
  Recording rec(img);
  img.drawLine(2, 3, 77, 2, 3, 200, 0, notePut);
  EXPECT_EQ(gPuts, (std::vector<Put>{{2, 3, 77}}));
  gPuts.clear();
  img.drawLine(9, 9, 10, 9, 9, 20, 0, notePut);
  EXPECT_TRUE(gPuts.empty());
  gPuts.clear();
  img.drawLine(-2, 0, 0, 5, 0, 7, 0, notePut);  // x from -2 to 5: only 0..3 land
  ASSERT_EQ(gPuts.size(), 4u);
  EXPECT_EQ(gPuts.front(), (Put{0, 0, 2}));
  EXPECT_EQ(gPuts.back(), (Put{3, 0, 5}));
}

// The weighted line step by step, every step checked against the image: what drawLine must
// put, whichever steps it skips.
std::vector<Put> lineByEveryStep(Integer w, Integer h, Integer X0, Integer Y0, Integer a0,
                                 Integer X1, Integer Y1, Integer a1) {
  const std::int64_t dx = std::int64_t(X1) - X0, dy = std::int64_t(Y1) - Y0,
                     da = std::int64_t(a1) - a0;
  const std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  std::vector<Put> out;
  for (std::int64_t i = 0; i <= n; ++i) {
    const std::int64_t x = n ? X0 + dx * i / n : X0, y = n ? Y0 + dy * i / n : Y0;
    if (x < 0 || x >= w || y < 0 || y >= h) continue;
    out.push_back({Integer(x), Integer(y), Cardinal(a0 + (n ? da * i / n : 0))});
  }
  return out;
}

TEST(TMTCDrawLine, FarEndsPutWhatEveryStepWould) {
  // Lines from far outside, crossing, grazing and missing the image: the same puts as taking
  // every step.
  TMTC img(13, 9);
  Recording rec(img);
  struct Case {
    Integer x0, y0, x1, y1;
  };
  std::vector<Case> cases = {
      {-100000, 4, 100000, 4},        {6, -70001, 6, 70003}, {-90000, -60000, 90011, 60007},
      {90011, -60000, -90000, 60007}, {-5000, 9, 5000, -1},  {-5000, 10, 5000, 10},
      {13, -3000, 13, 3000},          {-300, -1, 300, 9},    {3, 3, 3, 3},
      {200000, 5, -200000, 3}};
  std::uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return Integer(seed >> 8) % 200001 - 100000;
  };
  for (int i = 0; i < 60; ++i) cases.push_back({next(), next() / 7, next(), next() / 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    gPuts.clear();
    img.drawLine(c.x0, c.y0, 3, c.x1, c.y1, 250, 0, notePut);
    EXPECT_EQ(gPuts, lineByEveryStep(13, 9, c.x0, c.y0, 3, c.x1, c.y1, 250));
  }
  // Three billion steps of which 13 land.
  gPuts.clear();
  constexpr Integer kFar = 1500000000;
  img.drawLine(-kFar, 4, 255, kFar, 4, 255, 0, notePut);
  ASSERT_EQ(gPuts.size(), 13u);
  for (Integer x = 0; x < 13; ++x) EXPECT_EQ(gPuts[std::size_t(x)], (Put{x, 4, 255}));
  // The longest lines, 2^32 - 1 steps: past step 2^31 the step times the difference no longer
  // fits 64 bits. The weight runs with the position, so each put's weight is its place.
  constexpr Integer kMin = std::numeric_limits<Integer>::min();
  constexpr Integer kMax = std::numeric_limits<Integer>::max();
  gPuts.clear();
  img.drawLine(kMin, 4, kMin, kMax, 4, kMax, 0, notePut);
  ASSERT_EQ(gPuts.size(), 13u);
  for (Integer x = 0; x < 13; ++x) EXPECT_EQ(gPuts[std::size_t(x)], (Put{x, 4, Cardinal(x)}));
  gPuts.clear();
  img.drawLine(5, kMin, kMax, 5, kMax, kMin, 0, notePut);  // the weight falls: kMax - step
  ASSERT_EQ(gPuts.size(), 9u);
  for (Integer y = 0; y < 9; ++y) EXPECT_EQ(gPuts[std::size_t(y)], (Put{5, y, Cardinal(-1 - y)}));
}

TEST(TMTCDrawLine, FloatEndPointsClippedToImage) {
  TMTC img(10, 10);
  TPointF s{-5.7f, 4.9f}, e{4.2f, 4.9f};
  TPointF cs{-5, 4}, ce{4, 6};
  img.clippingLine(&cs, &ce);
  EXPECT_NEAR(cs.x, 0.0f, 1e-5);
  EXPECT_NEAR(cs.y, 4.0f + 10.0f / 9.0f, 1e-5);
  EXPECT_EQ(ce, (TPointF{4, 6}));

  Recording rec(img);
  img.drawLine(&s, &e, 255, 255, 0, notePut, true);
  ASSERT_EQ(gPuts.size(), 5u);
  EXPECT_EQ(gPuts.front(), (Put{0, 4, 255}));
  EXPECT_EQ(gPuts.back(), (Put{4, 4, 255}));
}

TEST(TMTCClippingLine, BorderTable) {
  TMTC img(10, 10);
  struct Case {
    TPointF s, e, want;
  };
  // clang-format off
  const Case cases[] = {
      {{-4, 2}, {4, 6}, {0, 4}},     // left
      {{3, -3}, {3, 5}, {3, 0}},     // top
      {{15, 5}, {5, 5}, {9, 5}},     // right
      {{2, 19}, {2, 1}, {2, 9}},     // bottom
      {{-4, -2}, {4, 2}, {0, 0}},    // top-left corner region, crosses the left border
  };
  // clang-format on
  for (const Case& c : cases) {
    TPointF out{-99, -99};
    img.clippingLine(&out, &c.s, &c.e);
    EXPECT_FLOAT_EQ(out.x, c.want.x);
    EXPECT_FLOAT_EQ(out.y, c.want.y);
  }
}

// ---------------------------------------------------------------------------------------
// Anti-aliased integer line

// The steps as written, one pixel at a time, without the skipping shortcuts.
std::vector<Put> referenceAALine(Integer W, Integer H, Integer X0, Integer Y0, Integer X1,
                                 Integer Y1, Integer alpha) {
  std::vector<Put> out;
  auto in = [&](std::int64_t x, std::int64_t y) { return x >= 0 && x < W && y >= 0 && y < H; };
  auto put = [&](std::int64_t x, std::int64_t y, Integer w) {
    out.push_back({Integer(x), Integer(y), Cardinal(w)});
  };
  if (X0 == X1) {
    if (X0 < 0 || X0 > W - 1) return out;
    Integer lo = std::min(Y0, Y1), hi = std::max(Y0, Y1);
    if (lo >= H || hi < 0) return out;
    for (Integer y = std::max(lo, 0); y <= std::min(hi, H - 1); ++y) put(X0, y, alpha);
    return out;
  }
  if (Y0 == Y1) {
    if (Y0 < 0 || Y0 > H - 1) return out;
    Integer lo = std::min(X0, X1), hi = std::max(X0, X1);
    if (lo >= W || hi < 0) return out;
    for (Integer x = std::max(lo, 0); x <= std::min(hi, W - 1); ++x) put(x, Y0, alpha);
    return out;
  }
  std::int64_t dx = X1 - X0, dy = Y1 - Y0;
  if (std::llabs(dx) < std::llabs(dy)) {
    if (dy < 0) {
      std::swap(X0, X1);
      std::swap(Y0, Y1);
      dx = -dx;
      dy = -dy;
    }
    const int s = dx < 0 ? -1 : 1;
    const std::int64_t m = std::llabs(dx);
    std::int64_t err = 0, px = X0, py = Y0;
    const std::int64_t last = std::min<std::int64_t>(Y1, H - 1);
    if (in(px, py)) put(px, py, alpha);
    auto step = [&] {
      ++py;
      err += m;
      if (err >= dy) {
        px += s;
        err -= dy;
      }
    };
    while (py < 0) step();
    while (s < 0 ? px >= W : px < 0) step();
    while (py < last - 1) {
      step();
      const Integer wgt = Integer(alpha * err / dy);
      if (s < 0 ? px >= 0 : px < W) put(px, py, alpha - wgt);
      if (s < 0 ? px + s >= 0 : px + s < W) put(px + s, py, wgt);
    }
    if (in(X1, Y1)) put(X1, Y1, alpha);
  } else {
    if (dx < 0) {
      std::swap(X0, X1);
      std::swap(Y0, Y1);
      dx = -dx;
      dy = -dy;
    }
    const int s = dy < 0 ? -1 : 1;
    const std::int64_t m = std::llabs(dy);
    std::int64_t err = 0, px = X0, py = Y0;
    const std::int64_t last = std::min<std::int64_t>(X1, W - 1);
    if (in(px, py)) put(px, py, alpha);
    auto step = [&] {
      ++px;
      err += m;
      if (err >= dx) {
        py += s;
        err -= dx;
      }
    };
    while (px < 0) step();
    while (s < 0 ? py >= H : py < 0) step();
    while (px < last - 1) {
      step();
      const Integer wgt = Integer(alpha * err / dx);
      if (s < 0 ? py >= 0 : py < H) put(px, py, alpha - wgt);
      if (s < 0 ? py + s >= 0 : py + s < H) put(px, py + s, wgt);
    }
    if (in(X1, Y1)) put(X1, Y1, alpha);
  }
  return out;
}

TEST(TMTCDrawAALine, WorkedExample) {
  TMTC img(12, 12);
  Recording rec(img);
  img.drawAALine(0, 0, 2, 8, 0, 255, notePut);
  EXPECT_EQ(gPuts.front(), (Put{0, 0, 255}));
  EXPECT_EQ(gPuts.back(), (Put{2, 8, 255}));
  std::map<Integer, Cardinal> rowSum;
  std::map<Integer, int> rowCount;
  for (const Put& p : gPuts) {
    rowSum[p.y] += p.w;
    ++rowCount[p.y];
  }
  for (Integer y = 1; y <= 7; ++y) {
    EXPECT_EQ(rowCount[y], 2) << y;
    EXPECT_EQ(rowSum[y], 255u) << y;
  }
}

TEST(TMTCDrawAALine, AxisLines) {
  TMTC img(6, 4);
  Recording rec(img);
  img.drawAALine(6, 0, 6, 3, 0, 255, notePut);  // X0 = width
  EXPECT_TRUE(gPuts.empty());
  img.drawAALine(-5, 2, 11, 2, 0, 99, notePut);
  ASSERT_EQ(gPuts.size(), 6u);
  for (Integer x = 0; x < 6; ++x) EXPECT_EQ(gPuts[x], (Put{x, 2, 99}));
}

// The skipping of rows and columns outside the image must match plain stepping exactly.
TEST(TMTCDrawAALine, MatchesPlainSteppingOnClippedLines) {
  const Integer W = 17, H = 13;
  TMTC img(W, H);
  std::srand(12345);
  int cases = 0;
  for (int i = 0; i < 4000; ++i) {
    auto coord = [](Integer span) { return std::rand() % (3 * span) - span; };
    const Integer X0 = coord(W), Y0 = coord(H), X1 = coord(W), Y1 = coord(H);
    Recording rec(img);
    img.drawAALine(X0, Y0, X1, Y1, 0, 200, notePut);
    const auto want = referenceAALine(W, H, X0, Y0, X1, Y1, 200);
    ASSERT_EQ(gPuts, want) << X0 << "," << Y0 << " -> " << X1 << "," << Y1;
    cases += !want.empty();
  }
  EXPECT_GT(cases, 1000);
}

TEST(TMTCDrawAALine, FarOutsideStartIsSkippedQuickly) {
  TMTC img(8, 8);
  Recording rec(img);
  img.drawAALine(1, -2000000000, 3, 5, 0, 255, notePut);
  EXPECT_FALSE(gPuts.empty());
  EXPECT_EQ(gPuts.back(), (Put{3, 5, 255}));
}

TEST(TMTCDrawAALine, RectFormPutsStartTwice) {
  TMTC img(12, 12);
  Recording rec(img);
  img.drawAALine(1, 1, 3, 9, 0, 255, notePut, sRect{0, 0, 12, 12});
  ASSERT_GE(gPuts.size(), 3u);
  EXPECT_EQ(gPuts[0], (Put{1, 1, 255}));
  EXPECT_EQ(gPuts[1], (Put{1, 1, 255}));
  EXPECT_EQ(gPuts[2], (Put{2, 1, 0}));
  EXPECT_EQ(gPuts.back(), (Put{3, 9, 255}));
  // Nothing lands outside the rectangle.
  gPuts.clear();
  img.drawAALine(0, 0, 11, 7, 0, 255, notePut, sRect{2, 2, 6, 6});
  for (const Put& p : gPuts) {
    EXPECT_GE(p.x, 2);
    EXPECT_LT(p.x, 6);
    EXPECT_GE(p.y, 2);
    EXPECT_LT(p.y, 6);
  }
}

// The rectangle form stepping every major position from the rectangle's first on, each put
// checked against the rectangle: what the skipping of minor positions must reproduce.
std::vector<Put> referenceRectAALine(Integer X0, Integer Y0, Integer X1, Integer Y1, Cardinal A,
                                     const sRect& r) {
  std::vector<Put> out;
  const bool steep = std::llabs(std::int64_t(X1) - X0) < std::llabs(std::int64_t(Y1) - Y0);
  std::int64_t ma0 = steep ? Y0 : X0, mi0 = steep ? X0 : Y0, ma1 = steep ? Y1 : X1,
               mi1 = steep ? X1 : Y1;
  if (ma1 < ma0) {
    std::swap(ma0, ma1);
    std::swap(mi0, mi1);
  }
  const std::int64_t n = ma1 - ma0, m = std::llabs(mi1 - mi0), lo = steep ? r.y0 : r.x0,
                     hi = steep ? r.y1 : r.x1;
  const int s = mi1 < mi0 ? -1 : 1;
  auto put = [&](std::int64_t ma, std::int64_t mi, Cardinal w) {
    const Integer x = Integer(steep ? mi : ma), y = Integer(steep ? ma : mi);
    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) out.push_back({x, y, w});
  };
  put(ma0, mi0, A);
  std::int64_t ma = ma0, mi = mi0, err = 0;
  for (; ma < std::min(ma1, hi); ++ma) {
    if (ma >= lo) {
      const Cardinal w = Cardinal(std::int64_t(A) * err / n);
      put(ma, mi, A - w);
      put(ma, mi + s, w);
    }
    err += m;
    if (err >= n) {
      mi += s;
      err -= n;
    }
  }
  put(ma1, mi1, A);
  return out;
}

TEST(TMTCDrawAALine, RectFormMatchesPlainStepping) {
  const Integer W = 40, H = 30;
  TMTC img(W, H);
  std::srand(777);
  int cases = 0;
  for (int i = 0; i < 3000; ++i) {
    const Integer X0 = std::rand() % W, Y0 = std::rand() % H, X1 = std::rand() % W,
                  Y1 = std::rand() % H;
    if (X0 == X1 || Y0 == Y1) continue;
    const Integer rx = std::rand() % W, ry = std::rand() % H;
    const sRect r{rx, ry, rx + 1 + std::rand() % (W - rx), ry + 1 + std::rand() % (H - ry)};
    Recording rec(img);
    img.drawAALine(X0, Y0, X1, Y1, 0, 200, notePut, r);
    ASSERT_EQ(gPuts, referenceRectAALine(X0, Y0, X1, Y1, 200, r))
        << X0 << "," << Y0 << " -> " << X1 << "," << Y1 << " in " << r.x0 << "," << r.y0 << ","
        << r.x1 << "," << r.y1;
    cases += !gPuts.empty();
  }
  EXPECT_GT(cases, 500);
}

// Lines drawn a band of rows at a time blend to the same pixels as drawn one after the other,
// where they cross and overlap too (wide steep and flat lines rising and falling, ends inside,
// just outside and far outside, vertical and horizontal ones), at several weights and through
// both normal puts (the banded walk keeps each line's place from band to band) and another put.
TEST(TMTCDrawAALine, BandedLinesEqualLinesOneAfterTheOther) {
  const Integer W = 90, H = 140;
  std::srand(4242);
  const Integer alphas[] = {150, 255, 128, 0, 1};
  const fptrPixelPut4core puts[] = {putPixelStdSSE, putPixelStd, putPixelAdd};
  for (int round = 0; round < 240; ++round) {
    std::vector<TPoint> ends;
    const int count = 1 + std::rand() % 30;
    const Integer far = round % 3 == 0 ? 3000 : 20;
    for (int i = 0; i < 2 * count; ++i)
      ends.push_back({std::rand() % (W + 2 * far) - far, std::rand() % (H + 2 * far) - far});
    if (round % 4 == 1)
      for (int i = 0; i < count; i += 3) ends[2 * i + 1].x = ends[2 * i].x;  // vertical
    if (round % 4 == 2)
      for (int i = 0; i < count; i += 3) ends[2 * i + 1].y = ends[2 * i].y;  // horizontal
    const sRect r{std::rand() % 10, std::rand() % 10, W - std::rand() % 10, H - std::rand() % 10};
    const Cardinal col = 0x40000000u | Cardinal(std::rand() & 0xFFFFFF);
    const Integer alpha = alphas[round % 5];
    const fptrPixelPut4core put = puts[(round / 5) % 3];
    TMTC a(W, H), b(W, H);
    a.fillAll(0xFF204060u);
    b.fillAll(0xFF204060u);
    a.drawAALines(ends.data(), count, col, alpha, put, r);
    for (int i = 0; i < count; ++i)
      b.drawAALine(ends[2 * i].x, ends[2 * i].y, ends[2 * i + 1].x, ends[2 * i + 1].y, col, alpha,
                   put, r);
    for (Integer y = 0; y < H; ++y)
      for (Integer x = 0; x < W; ++x)
        ASSERT_EQ(a.getColor(x, y), b.getColor(x, y)) << round << " at " << x << "," << y;
  }
}

// ---------------------------------------------------------------------------------------
// 16.16 lines

TEST(TMTCDrawLine16, AntialiasedPairs) {
  TMTC img(8, 8);
  img.fillAll(0xFF000000u);
  img.drawLine(1.0f, 2.5f, 4.0f, 2.5f, 0x00FFFFFFu, true);
  for (Integer x = 1; x <= 4; ++x) {
    EXPECT_EQ(img.getColor(x, 2), 0xFF7F7F7Fu) << x;  // weight 255 - 128
    EXPECT_EQ(img.getColor(x, 3), 0xFF808080u) << x;  // weight 128
  }
  EXPECT_EQ(img.getColor(0, 2), 0xFF000000u);
  EXPECT_EQ(img.getColor(5, 2), 0xFF000000u);

  TMTC img2(8, 8);
  img2.fillAll(0xFF000000u);
  img2.drawLine(3.0f, 6.0f, 3.0f, 0.0f, 0x00FFFFFFu, false);  // y-major, run from the smaller y
  for (Integer y = 0; y <= 6; ++y) EXPECT_EQ(img2.getColor(3, y), 0xFFFFFFFFu) << y;
}

TEST(TMTCDrawLine16, WeightedRamp) {
  TMTC img(8, 4);
  img.fillAll(0xFF000000u);
  // Weight factor from 0 to 1 over four pixels: steps of 1/4.
  img.DrawALine(0.0f, 1.0f, 0.0f, 3.0f, 1.0f, 1.0f, 0x00FFFFFFu, false);
  const Cardinal want[] = {0, 63, 127, 191};
  for (Integer x = 0; x < 4; ++x) EXPECT_EQ(img.getColor(x, 1) & 0xFF, want[x]) << x;
}

// ---------------------------------------------------------------------------------------
// Frames

TEST(TMTCFrame, EachPixelOnce) {
  struct Case {
    sBox box;
    size_t puts;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, 1}, {{1, 1, 2, 2}, 4}, {{0, 0, 4, 3}, 10}, {{2, 0, 1, 3}, 3}};
  TMTC img(6, 6);
  for (const Case& c : cases) {
    Recording rec(img);
    img.frameBox(&c.box, 1, 2, 200, notePut);
    EXPECT_EQ(gPuts.size(), c.puts);
    std::set<std::pair<Integer, Integer>> seen;
    for (const Put& p : gPuts) {
      EXPECT_TRUE(seen.insert({p.x, p.y}).second) << p.x << "," << p.y;
      EXPECT_EQ(p.w, 200u);
    }
  }
}

TEST(TMTCFrame, TwoColoursAndTextBox) {
  TMTC img(5, 4);
  const sBox box{0, 0, 5, 4};
  img.drawBox(&box, 0x00FF0000u, 0x000000FFu, 255);
  EXPECT_EQ(img.getColor(0, 0), 0x00FF0000u);
  EXPECT_EQ(img.getColor(3, 0), 0x00FF0000u);
  EXPECT_EQ(img.getColor(4, 0), 0x000000FFu);  // right side starts at the top
  EXPECT_EQ(img.getColor(4, 3), 0x000000FFu);
  EXPECT_EQ(img.getColor(0, 3), 0x00FF0000u);  // left side starts at the bottom
  EXPECT_EQ(img.getColor(2, 2), 0u);

  TMTC tb(6, 6);
  sBox b{3, 3, 10, 10};
  tb.drawTextBox(&b, 0xFF111111u, 0xFFEEEEEEu, 255);
  EXPECT_EQ(b, (sBox{3, 3, 3, 3}));
  EXPECT_EQ(tb.getColor(3, 3), 0xFFEEEEEEu);
  EXPECT_EQ(tb.getColor(4, 4), 0xFF111111u);
  EXPECT_EQ(tb.getColor(5, 5), 0xFFEEEEEEu);
  EXPECT_EQ(tb.getColor(2, 2), 0u);

  // Wholly outside: nothing at all.
  TMTC none(6, 6);
  sBox out{-10, 2, 5, 3};
  none.drawTextBox(&out, 0xFF111111u, 0xFFEEEEEEu, 255);
  EXPECT_TRUE(none.isTransparent());
}

// ---------------------------------------------------------------------------------------
// Circle of a box

TEST(TMTCCircleBox, FilledDisc) {
  TMTC img(12, 12);
  const sBox box{0, 0, 10, 10};
  img.drawCircle(&box, 0xFF000001u, true);
  for (Integer y = 0; y <= 11; ++y)
    for (Integer x = 0; x <= 11; ++x)
      EXPECT_EQ(img.getColor(x, y) != 0, (x - 5) * (x - 5) + (y - 5) * (y - 5) <= 25)
          << x << "," << y;
  // Top and bottom rows hold single pixels.
  EXPECT_EQ(img.getColor(5, 0), 0xFF000001u);
  EXPECT_EQ(img.getColor(4, 0), 0u);
  EXPECT_EQ(img.getColor(5, 10), 0xFF000001u);
  EXPECT_EQ(img.getColor(6, 10), 0u);
}

TEST(TMTCCircleBox, OutlineIsOneChain) {
  TMTC img(12, 12);
  const sBox box{0, 0, 10, 10};
  img.drawCircle(&box, 0xFF000001u, false);
  for (TPoint p : {TPoint{0, 5}, TPoint{10, 5}, TPoint{5, 0}, TPoint{5, 10}})
    EXPECT_NE(img.getColor(p.x, p.y), 0u) << p.x << "," << p.y;
  EXPECT_EQ(img.getColor(5, 5), 0u);
  // Flood through 8-neighbours reaches every drawn pixel.
  std::set<std::pair<Integer, Integer>> drawn, reached;
  for (Integer y = 0; y < 12; ++y)
    for (Integer x = 0; x < 12; ++x)
      if (img.getColor(x, y) != 0) drawn.insert({x, y});
  std::vector<std::pair<Integer, Integer>> todo{*drawn.begin()};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (!drawn.count({x, y}) || !reached.insert({x, y}).second) continue;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) todo.push_back({x + dx, y + dy});
  }
  EXPECT_EQ(reached, drawn);
  // Every drawn pixel lies inside the circle, none deep inside.
  for (auto [x, y] : drawn) {
    const Integer d = (x - 5) * (x - 5) + (y - 5) * (y - 5);
    EXPECT_LE(d, 25);
    EXPECT_GE(d, 13);
  }
}

// ---------------------------------------------------------------------------------------
// Round dabs

std::map<std::pair<Integer, Integer>, Cardinal> gCircle;
void noteCircle(TMTC*, Integer x, Integer y, Cardinal, Cardinal w) { gCircle[{x, y}] = w; }

std::map<std::pair<Integer, Integer>, Cardinal> dab(Single mx, Single my, Single R, Single alpha,
                                                    bool aa, bool smooth) {
  TMTC img(4, 4);
  gCircle.clear();
  const auto saved = getCirclePixelCallback();
  setCirclePixelCallback(noteCircle);
  img.exDrawCircle(mx, my, R, 0, alpha, aa, smooth);
  setCirclePixelCallback(saved);
  return gCircle;
}

TEST(TMTCDab, WeightsOfInteriorEdgeAndOutside) {
  // Centre (5, 5) in quarter pixels (20, 20), R 2 -> R4 8, R2 64.
  auto w = dab(5.0f, 5.0f, 2.0f, 1.0f, true, false);
  // Interior pixel (4, 4): corners at quarter distances 0 and 4 -> all inside: full weight.
  EXPECT_EQ(w.at({4, 4}), 255u);
  EXPECT_EQ(w.at({5, 5}), 255u);
  // Edge pixel (3, 4): 16 samples at dx -4..-1, dy -4..-1: count those with d^2 < 64.
  Integer n = 0;
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) n += (-8 + k) * (-8 + k) + (-4 + j) * (-4 + j) < 64;
  EXPECT_EQ(w.at({3, 4}), Cardinal(255 * n / 16));
  // Callback also receives positions outside the image (the 4 x 4 image does not hold (5, 5)).
  EXPECT_TRUE(w.count({6, 6}));
  // Pixel (7, 7): corners at (8, 8), (12, 8), (8, 12), (12, 12), all at d^2 >= 64 -> skipped.
  EXPECT_FALSE(w.count({7, 7}));
  EXPECT_TRUE(w.count({3, 3}));  // its corner (-4, -4) lies inside

  // Without antialias, every edge pixel gets the full weight.
  auto hard = dab(5.0f, 5.0f, 2.0f, 1.0f, false, false);
  for (auto [p, v] : hard) EXPECT_EQ(v, 255u);
  EXPECT_EQ(hard.size(), w.size());
}

TEST(TMTCDab, TinyDabInsideOnePixelDrawsNothing) {
  EXPECT_TRUE(dab(1.5f, 1.5f, 0.3f, 1.0f, true, false).empty());
}

TEST(TMTCDab, SmoothingNeedsRadiusThree) {
  EXPECT_EQ(dab(6.0f, 6.0f, 2.5f, 1.0f, true, true), dab(6.0f, 6.0f, 2.5f, 1.0f, true, false));
  auto smooth = dab(8.0f, 8.0f, 4.0f, 1.0f, true, true);
  auto flat = dab(8.0f, 8.0f, 4.0f, 1.0f, true, false);
  // Pixel (8, 8) sits at the centre: o = 255 -> (255 * 255) >> 8.
  EXPECT_EQ(smooth.at({8, 8}), (255u * 255u) >> 8);
  EXPECT_EQ(flat.at({8, 8}), 255u);
  // Pixel (9, 8): d^2 = 16, R2 = 256 -> o = 255 - 16*255/256 = 240.
  EXPECT_EQ(smooth.at({9, 8}), (255u * 240u) >> 8);
}

TEST(TMTCDab, ThreeOutletsAgree) {
  const auto want = dab(2.3f, 1.7f, 1.9f, 0.6f, true, false);

  // Through the brush engine's final put, only inside the image.
  TMTC img(4, 4);
  {
    TPenSurface recording;
    recording.finalPut4 = notePut;
    const PenSurfaceScope scope(recording);
    Recording rec(img);
    img.drawCircle(2.3f, 1.7f, 1.9f, 0, 0.6f, true, false);
  }
  std::map<std::pair<Integer, Integer>, Cardinal> got;
  for (const Put& p : gPuts) got[{p.x, p.y}] = p.w;
  std::map<std::pair<Integer, Integer>, Cardinal> inside;
  for (auto [p, v] : want)
    if (p.first >= 0 && p.first < 4 && p.second >= 0 && p.second < 4) inside[p] = v;
  EXPECT_EQ(got, inside);

  // The legacy outlet writes with the legacy put: weight 255 copies the colour.
  TMTC legacy(4, 4);
  legacy.kx11_DrawCircle(2.0f, 2.0f, 1.0f, 0x00ABCDEFu, 1.0f, false, false);
  EXPECT_EQ(legacy.getColor(1, 1), 0x00ABCDEFu);
  EXPECT_EQ(legacy.getColor(3, 3), 0u);
}

// Without an installed callback the dab goes to the pen's circle pixel callback, which drops
// positions outside the image and hands the rest to the pen's 32-bit setter.
TEST(TMTCDab, DefaultCallbackIsThePensAndNullRestoresIt) {
  const auto saved = getCirclePixelCallback();
  setCirclePixelCallback(nullptr);
  EXPECT_EQ(getCirclePixelCallback(), penCirclePixel);

  const auto want = dab(2.3f, 1.7f, 1.9f, 0.6f, true, false);
  setCirclePixelCallback(nullptr);
  TMTC img(4, 4);
  {
    TPenSurface recording;
    recording.finalPut4 = notePut;
    const PenSurfaceScope scope(recording);
    Recording rec(img);
    img.exDrawCircle(2.3f, 1.7f, 1.9f, 0, 0.6f, true, false);
  }
  std::map<std::pair<Integer, Integer>, Cardinal> got;
  for (const Put& p : gPuts) got[{p.x, p.y}] = p.w;
  std::map<std::pair<Integer, Integer>, Cardinal> inside;
  for (auto [p, v] : want)
    if (p.first >= 0 && p.first < 4 && p.second >= 0 && p.second < 4) inside[p] = v;
  EXPECT_FALSE(inside.empty());
  EXPECT_EQ(got, inside);
  setCirclePixelCallback(saved);
}

// ---------------------------------------------------------------------------------------
// Check boards and flattening

TEST(TMTCCheckBoard, AnchoredAtBox) {
  TMTC img(6, 4);
  sBox box{0, 0, 5, 3};
  const sSize sz{2, 2};
  ASSERT_TRUE(img.fillCheckBoard(&box, &sz, 0x00C8C8C8u, 0x00E0E0E0u));
  const char* rows[] = {"00110", "00110", "11001"};
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 0; x < 5; ++x)
      EXPECT_EQ(img.getColor(x, y), rows[y][x] == '1' ? 0x00E0E0E0u : 0x00C8C8C8u) << x << "," << y;
  EXPECT_EQ(img.getColor(5, 0), 0u);
  EXPECT_EQ(img.getColor(0, 3), 0u);

  sBox outside{7, 0, 2, 2};
  EXPECT_FALSE(img.fillCheckBoard(&outside, &sz, 1, 2));
}

TEST(TMTCCheckBoard, AnchoredAtOrigin) {
  TMTC img(8, 8);
  sBox box{3, 0, 4, 3};
  const sSize sz{2, 2};
  ASSERT_TRUE(img.fillCheckBoardEx(&box, &sz, 0x00C8C8C8u, 0x00E0E0E0u));
  for (Integer y = 0; y < 3; ++y)
    for (Integer x = 3; x < 7; ++x)
      EXPECT_EQ(img.getColor(x, y), ((x / 2 + y / 2) & 1) ? 0x00E0E0E0u : 0x00C8C8C8u)
          << x << "," << y;
  EXPECT_EQ(img.getColor(3, 0), 0x00E0E0E0u);
  EXPECT_EQ(img.getColor(2, 0), 0u);
}

TEST(TMTCFlatten, OverCheckBoardAndColour) {
  TMTC img(4, 2);
  img.seekPixel(0, 0)->setWord(0xFF123456u);  // opaque: untouched
  img.seekPixel(1, 0)->setWord(0x00FFFFFFu);  // transparent: becomes the checker colour
  img.seekPixel(2, 0)->setWord(0x80000000u);
  img.seekPixel(3, 1)->setWord(0x00000000u);
  sRect r{0, 0, 4, 2};
  const TPoint cp{0, 0};
  const sSize sz{2, 1};
  ASSERT_TRUE(img.mixInvCheckBoard(&r, &cp, &sz, 0xFFC8C8C8u, 0xFFE0E0E0u));
  EXPECT_EQ(img.getColor(0, 0), 0xFF123456u);
  EXPECT_EQ(img.getColor(1, 0), 0xFFC8C8C8u);
  EXPECT_EQ(img.getColor(2, 0), 0xFF6F6F6Fu);  // (0 * 128 + 0xE0 * 127) / 255 over cell (1, 0)
  EXPECT_EQ(img.getColor(3, 1), 0xFFC8C8C8u);  // cell (1, 1)
  EXPECT_EQ(img.getColor(0, 1), 0xFFE0E0E0u);  // cell (0, 1)

  TMTC g(2, 1);
  g.seekPixel(0, 0)->setWord(0x80000000u);
  g.seekPixel(1, 0)->setWord(0xFF000000u);
  sRect all{-3, -3, 9, 9};
  ASSERT_TRUE(g.mixInvFill(&all, 0xFFFFFFFFu));
  EXPECT_EQ(all, (sRect{0, 0, 2, 1}));
  EXPECT_EQ(g.getColor(0, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(g.getColor(1, 0), 0xFF000000u);
}

// Dabs whose centre or radius lies far outside any image (from a damaged recording) draw nothing
// and neither overflow nor loop over billions of pixels; a dab near the image still draws.
TEST(TMTCDrawCircle, FarCentresAndRadiiDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float x, y, r;
  } cases[] = {{-2.147e9f, 4, 2}, {4, 2.147e9f, 2}, {-8.6e9f, -8.6e9f, 3},
               {1e30f, 4, 5},     {4, 4, 1e30f},    {nan, 4, 3},
               {4, nan, 3},       {4, 4, nan},      {-3e9f, -3e9f, 3e9f}};
  for (const auto& c : cases) {
    TMTC img(16, 16);
    img.fillAll(0);
    img.drawCircle(c.x, c.y, c.r, 0xFF102030u, 1.0f, true, true);
    img.exDrawCircle(c.x, c.y, c.r, 0xFF102030u, 1.0f, true, false);
    TChannel ch(16, 16);
    ch.PixelFill(0);
    ch.DrawCircle8(c.x, c.y, c.r, 255, 1.0f, true, false);
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 16; ++x) {
        ASSERT_EQ(img.getColor(x, y), 0u) << c.x << " " << c.y << " " << c.r;
        ASSERT_EQ(*ch.at(x, y), 0) << c.x << " " << c.y << " " << c.r;
      }
  }
  TMTC img(16, 16);
  img.fillAll(0);
  img.drawCircle(8, 8, 3, 0xFF102030u, 1.0f, true, true);
  EXPECT_NE(img.getColor(8, 8), 0u);
}

// A dab far larger than the image (a replayed stroke can carry a width of millions) walks
// only the image's pixels: every pixel is interior and takes the colour, and the call returns
// at once instead of visiting the dab's whole square (the legacy put keeps alpha).
TEST(TMTCDrawCircle, HugeDabCoversTheImageAtTheImagesCost) {
  TMTC legacy(16, 16);
  legacy.fillAll(0);
  legacy.kx11_DrawCircle(8.0f, 8.0f, 3.0e7f, 0xFF405060u, 1.0f, true, false);
  TMTC img(16, 16);
  img.fillAll(0);
  img.drawCircle(-1.0e7f, 8.0f, 3.0e7f, 0xFF405060u, 1.0f, true, false);
  for (Integer y = 0; y < 16; ++y)
    for (Integer x = 0; x < 16; ++x) {
      ASSERT_EQ(legacy.getColor(x, y) & 0xFFFFFFu, 0x405060u) << x << "," << y;
      ASSERT_NE(img.getColor(x, y), 0u) << x << "," << y;
    }
}

}  // namespace
}  // namespace vg
