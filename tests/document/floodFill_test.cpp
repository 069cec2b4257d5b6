#include "document/floodFill.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/vch.h"
#include "support/floodPatterns.h"

namespace vg {
namespace {

using test::FloodGrid;

// The coverage bytes of a channel, row by row from the top.
std::vector<Byte> coverageBytes(const TChannel& c) {
  std::vector<Byte> v;
  for (Integer y = 0; y < c.Height(); ++y) v.insert(v.end(), c.at(0, y), c.at(0, y) + c.Width());
  return v;
}

struct FillRun {
  TChannel coverage;
  bool ok = false;
};

// Runs one kernel over a fresh coverage channel of the given size.
std::unique_ptr<FillRun> runFill(SFloodFillSetup s, TPoint seed, bool plain, sSize covSize) {
  auto r = std::make_unique<FillRun>();
  r->coverage.Resize(covSize.x, covSize.y);
  s.coverage = &r->coverage;
  r->ok = plain ? floodFillPlain(s, seed) : floodFillFast(s, seed);
  return r;
}

// Both kernels, compared byte for byte; answers the fast one's coverage.
std::vector<Byte> fillBoth(const SFloodFillSetup& s, TPoint seed, sSize covSize,
                           bool expectOk = true) {
  auto p = runFill(s, seed, true, covSize);
  auto f = runFill(s, seed, false, covSize);
  EXPECT_EQ(p->ok, expectOk);
  EXPECT_EQ(f->ok, expectOk);
  const std::vector<Byte> pb = coverageBytes(p->coverage), fb = coverageBytes(f->coverage);
  for (std::size_t i = 0; i < pb.size(); ++i)
    if (pb[i] != fb[i]) {
      ADD_FAILURE() << "the plain and fast kernels differ at (" << i % std::size_t(covSize.x)
                    << ", " << i / std::size_t(covSize.x) << "): plain " << int(pb[i]) << ", fast "
                    << int(fb[i]);
      break;
    }
  return fb;
}

SFloodFillSetup imageSetup(const TMTC& img, Byte tol, bool aa) {
  SFloodFillSetup s;
  s.image = &img;
  s.view = {0, 0, img.Width(), img.Height()};
  s.tolerance = tol;
  s.antiAlias = aa;
  return s;
}

Integer countFilled(const std::vector<Byte>& v) {
  Integer n = 0;
  for (Byte b : v) n += b == 255;
  return n;
}

TEST(FloodFillTest, PremultipliedSeedDiffersFromCandidatesForTwelvePairs) {
  Integer pairs = 0;
  bool sawExample = false;
  for (Integer a = 0; a < 256; ++a)
    for (Integer c = 0; c < 256; ++c)
      if (Integer(c * (a / 255.0)) != c * a / 255) {
        ++pairs;
        sawExample |= c == 85 && a == 147;
      }
  EXPECT_EQ(pairs, 12);
  EXPECT_TRUE(sawExample);
  EXPECT_EQ(Integer(85 * (147 / 255.0)), 48);

  // At tolerance 0 a field of that colour keeps only the seed; one of a plain colour fills.
  TMTC img(8, 4);
  img.fillAll(0x93000055);  // r 0, g 0, b 85, alpha 147
  auto v = fillBoth(imageSetup(img, 0, false), {3, 2}, {8, 4});
  EXPECT_EQ(countFilled(v), 1);
  EXPECT_EQ(v[2 * 8 + 3], 255);
  v = fillBoth(imageSetup(img, 1, false), {3, 2}, {8, 4});
  EXPECT_EQ(countFilled(v), 32);
  img.fillAll(0x93000056);
  v = fillBoth(imageSetup(img, 0, false), {3, 2}, {8, 4});
  EXPECT_EQ(countFilled(v), 32);
}

TEST(FloodFillTest, TransparentSeedTakesAlphaWithinTolerance) {
  TMTC img(16, 1);
  for (Integer x = 0; x < 16; ++x)
    img.seekPixel(x, 0)->setWord((Cardinal(x * 3) << 24) | (x % 2 != 0 ? 0xFF00FFu : 0x00FF00u));
  // alpha 0, 3, 6, ... 45; colours vary; tolerance 9 takes alpha 0..9 (x 0..3).
  auto v = fillBoth(imageSetup(img, 9, false), {0, 0}, {16, 1});
  for (Integer x = 0; x < 16; ++x) EXPECT_EQ(v[std::size_t(x)], x <= 3 ? 255 : 0) << x;
}

TEST(FloodFillTest, SelectionSkipsZeroBytesButFillsTheSeed) {
  TMTC img(12, 6);
  img.fillAll(0xFF808080);
  CBlockVCH sel(12, 6);
  sBox box{2, 1, 6, 4};
  sel.fillArea(&box, 200);
  sel.setPixel(4, 2, 0);  // a hole in the selection
  sel.setPixel(9, 3, 0);  // the seed's own byte is 0 (at selection offset 1, 0: source 8, 3)
  SFloodFillSetup s = imageSetup(img, 0, false);
  s.selection = &sel;
  s.selectionOffset = {1, 0};
  // The selected pixels in source coordinates are x 1..6, y 1..4 (less the hole at 3, 2). The
  // fill range reaches one column past them (x 7), which is not selected.
  auto v = fillBoth(s, {3, 3}, {12, 6});
  Integer n = 0;
  for (Integer y = 0; y < 6; ++y)
    for (Integer x = 0; x < 12; ++x) {
      const bool in = x >= 1 && x <= 6 && y >= 1 && y <= 4 && !(x == 3 && y == 2);
      EXPECT_EQ(v[std::size_t(y * 12 + x)], in ? 255 : 0) << x << "," << y;
      n += in;
    }
  EXPECT_EQ(n, 23);
  // A seed whose selection byte is 0 is still filled, but nothing spreads from it through
  // unselected pixels: (7, 2) lies in the fill range, outside the selection.
  v = fillBoth(s, {7, 2}, {12, 6});
  EXPECT_EQ(v[2 * 12 + 7], 255);
  EXPECT_EQ(v[2 * 12 + 6], 255);  // its selected neighbour joins
  EXPECT_EQ(countFilled(v), 23 + 1);
}

TEST(FloodFillTest, RampTable) {
  struct Case {
    TFillState st;
    Integer n;
    std::vector<Byte> want;
  };
  const Case cases[] = {
      {stToLeft, 4, {31, 95, 159, 223}},
      {stToRight, 4, {223, 159, 95, 31}},
      {stConvexX, 4, {63, 191, 191, 63}},
      {stDentX, 4, {191, 63, 63, 191}},
      {stToUp, 5, {25, 76, 127, 178, 229}},
      {stToDown, 5, {229, 178, 127, 76, 25}},
      {stConvexY, 5, {63, 191, 191, 63, 0}},
      {stDentY, 5, {191, 63, 63, 191, 255}},
      {stToLeft, 1, {127}},
      {stConvexX, 2, {127, 127}},
      {stDentX, 3, {127, 127, 255}},
  };
  for (const Case& c : cases) {
    std::vector<Byte> b(std::size_t(c.n), 0);
    shadeFloodRun(c.st, c.n, b.data(), 1);
    EXPECT_EQ(b, c.want) << "state " << c.st << " n " << c.n;
  }
  // A dent keeps larger bytes already there; the others overwrite; a stride is honoured.
  std::vector<Byte> b = {250, 0, 0, 0, 0, 0, 0, 0};
  shadeFloodRun(stDentY, 4, b.data(), 2);
  EXPECT_EQ(b, (std::vector<Byte>{250, 0, 63, 0, 63, 0, 191, 0}));
  b = {250, 250, 250, 250};
  shadeFloodRun(stConvexX, 4, b.data(), 1);
  EXPECT_EQ(b, (std::vector<Byte>{63, 191, 191, 63}));
}

// A grid image of a filled shape (colour A) on white, filled from seed with anti-alias.
std::vector<Byte> shapeFill(const char* const* rows, Integer w, Integer h, TPoint seed) {
  TMTC img(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      img.seekPixel(x, y)->setWord(rows[y][x] == '#' ? 0xFF000000 : 0xFFFFFFFF);
  return fillBoth(imageSetup(img, 0, true), seed, {w, h});
}

TEST(FloodFillTest, AntiAliasPinholesAndOnePixelRuns) {
  // A pinhole enclosed on four sides stays 0; anti-alias never lowers a filled pixel.
  const char* hole[] = {".....", ".###.", ".#.#.", ".###.", "....."};
  auto v = shapeFill(hole, 5, 5, {1, 1});
  EXPECT_EQ(v[2 * 5 + 2], 0);
  for (Integer y = 1; y <= 3; ++y)
    for (Integer x = 1; x <= 3; ++x)
      if (!(x == 2 && y == 2)) {
        EXPECT_EQ(v[std::size_t(y * 5 + x)], 255);
      }

  // One-pixel runs get 64 per filled 4-neighbour: (1, 1) 128 in the row pass (its column run
  // is dropped, the pixel above it being filled), (0, 2) 64 in the row pass, (2, 0) 64 in the
  // column pass.
  const char* corner[] = {"##.", "#..", "..."};
  v = shapeFill(corner, 3, 3, {0, 0});
  EXPECT_EQ(v, (std::vector<Byte>{255, 255, 64, 255, 128, 0, 64, 0, 0}));

  // A pixel with three filled neighbours gets 192.
  const char* cup[] = {".....", ".#.#.", ".###.", "....."};
  v = shapeFill(cup, 5, 4, {1, 1});
  EXPECT_EQ(v[1 * 5 + 2], 192);
}

TEST(FloodFillTest, OnePixelWideAndHighImagesWithAntiAlias) {
  for (const sSize sz : {sSize{1, 64}, sSize{64, 1}}) {
    TMTC img(sz.x, sz.y);
    img.fillAll(0xFFFFFFFF);
    for (Integer i = 20; i < 30; ++i)
      (sz.x == 1 ? img.seekPixel(0, i) : img.seekPixel(i, 0))->setWord(0xFF000000);
    auto v = fillBoth(imageSetup(img, 0, true), sz.x == 1 ? TPoint{0, 25} : TPoint{25, 0}, sz);
    EXPECT_EQ(countFilled(v), 10);
    v = fillBoth(imageSetup(img, 0, true), {0, 0}, sz);
    EXPECT_EQ(countFilled(v), 20);
  }
}

TEST(FloodFillTest, PlainAndFastAgreeOnPatterns) {
  struct Img {
    const char* name;
    TPoint seed;
    Byte tol;
    std::unique_ptr<TMTC> img = std::make_unique<TMTC>();
  };
  std::vector<Img> imgs;
  auto add = [&](const char* name, TPoint seed, Byte tol) -> TMTC& {
    imgs.push_back({name, seed, tol});
    return *imgs.back().img;
  };
  test::paintNoise(add("noise", {60, 70}, 30), 160, 140, 16, 6, 7, false);
  test::paintNoise(add("noise alpha", {10, 10}, 40), 150, 130, 12, 10, 11, true);
  test::paintNoise(add("noise t0", {33, 33}, 0), 90, 90, 24, 0, 5, false);
  test::paintGrid(add("maze", {0, 0}, 0), test::mazeGrid(129, 3), 0xFF202020, 0xFFE0E0E0);
  test::paintGrid(add("maze walls", {1, 1}, 10), test::mazeGrid(128, 9), 0xFF202020, 0xFFE0E0E0);
  test::paintGrid(add("spiral", {0, 0}, 0), test::spiralGrid(131), 0xFF000000, 0xFFFFFFFF);
  test::paintGrid(add("h-tree", {64, 64}, 0), test::hTreeGrid(128), 0xFF0000FF, 0xFF00FF00);
  test::paintChecker(add("checker within", {5, 5}, 30), 97, 83, 0xFF646464, 0xFF6E6E6E);
  test::paintChecker(add("checker apart", {5, 5}, 5), 64, 64, 0xFF646464, 0xFF6E6E6E);

  CBlockVCH sel(200, 200);
  for (Integer y = 0; y < 200; ++y)
    for (Integer x = 0; x < 200; ++x) {
      const Integer dx = x - 80, dy = y - 70;
      if (dx * dx + dy * dy < 60 * 60 && (x * 7 + y * 3) % 23 != 0)
        sel.setPixel(x, y, Cardinal(1 + (x + y) % 255));
    }
  for (Img& c : imgs) {
    for (bool aa : {false, true})
      for (bool withSel : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (aa ? " aa" : "") + (withSel ? " sel" : ""));
        SFloodFillSetup s = imageSetup(*c.img, c.tol, aa);
        TPoint seed = c.seed;
        if (withSel) {
          s.selection = &sel;
          s.selectionOffset = {10, 5};
          seed = {70, 65};
          if (seed.x >= c.img->Width() || seed.y >= c.img->Height()) seed = {40, 40};
        }
        const sSize cov{c.img->Width() + 3, c.img->Height() + 2};
        s.coverageOffset = {2, 1};
        fillBoth(s, seed, cov);
      }
  }
}

TEST(FloodFillTest, ChannelSourceFillsByValue) {
  TChannel src(40, 30);
  for (Integer y = 0; y < 30; ++y)
    for (Integer x = 0; x < 40; ++x) *src.at(x, y) = Byte((x * 5 + y * 3) & 0xFF);
  for (Byte tol : {Byte(0), Byte(12), Byte(40)})
    for (bool aa : {false, true}) {
      SFloodFillSetup s;
      s.channel = &src;
      s.view = {0, 0, 40, 30};
      s.tolerance = tol;
      s.antiAlias = aa;
      auto v = fillBoth(s, {20, 15}, {40, 30});
      EXPECT_EQ(v[15 * 40 + 20], 255);
      const Integer v0 = 20 * 5 + 15 * 3;
      for (Integer y = 0; y < 30; ++y)
        for (Integer x = 0; x < 40; ++x)
          if (std::abs((x * 5 + y * 3) - v0) > tol) {
            EXPECT_NE(v[std::size_t(y * 40 + x)], 255);
          }
    }
}

TEST(FloodFillTest, HTreeSpansOutgrowTheFixedQueue) {
  // 256²: 4096 spans pending at once against a room of 5 x (w + h) = 2560; 1024²: 65536.
  for (const auto& [side, pending] : {std::pair{256, 4096u}, std::pair{1024, 65536u}}) {
    TMTC img;
    test::paintGrid(img, test::hTreeGrid(side), 0xFF000000, 0xFFFFFFFF);
    for (bool aa : {false, true}) {
      auto v = fillBoth(imageSetup(img, 0, aa), {side / 2, side / 2}, {side, side});
      EXPECT_GE(lastFloodFillPeakSpans(), pending) << side;
      EXPECT_GT(lastFloodFillPeakSpans(), Cardinal(5 * 2 * side));
      Integer corridor = 0;
      for (Byte b : test::hTreeGrid(side).on) corridor += b;
      if (!aa) {
        EXPECT_EQ(countFilled(v), corridor);
      }
    }
  }
}

TEST(FloodFillTest, NothingOutsideItsImages) {
  TMTC img(10, 8);
  img.fillAll(0xFF123456);
  CBlockVCH offPaper(30, 30);  // reaches past the paper on every side at offset (10, 10)
  sBox all{0, 0, 30, 30};
  offPaper.fillArea(&all, 255);
  for (bool withSel : {false, true})
    for (TPoint seed : {TPoint{-1, 0}, TPoint{10, 0}, TPoint{0, 8}, TPoint{3, -1}}) {
      SFloodFillSetup s = imageSetup(img, 10, true);
      if (withSel) {
        s.selection = &offPaper;
        s.selectionOffset = {10, 10};
      }
      auto v = fillBoth(s, seed, {10, 8}, false);
      EXPECT_EQ(countFilled(v), 0);
    }
  // A coverage channel that cannot hold the source at its offset fails untouched.
  SFloodFillSetup s = imageSetup(img, 10, true);
  s.coverageOffset = {1, 0};
  auto v = fillBoth(s, {2, 2}, {10, 8}, false);
  EXPECT_EQ(countFilled(v), 0);
  v = fillBoth(s, {2, 2}, {9, 20}, false);
  s.coverageOffset = {0, 0};
  v = fillBoth(s, {2, 2}, {10, 8});
  EXPECT_EQ(countFilled(v), 80);
}

TEST(FloodFillTest, FillerClassesRunTheKernels) {
  TMTC img;
  test::paintGrid(img, test::mazeGrid(65, 21), 0xFF000000, 0xFFFFFFFF);
  TChannel a(70, 70), b(70, 70);
  CQLFloodFiller fast(&img, nullptr, &a, {3, 4}, {0, 0, 65, 65}, 0);
  fast.FIsAntiAlias = true;
  EXPECT_EQ(fast.getVersion(), 0);
  EXPECT_TRUE(fast.FloodFill({0, 0}));
  setPlainFloodFill(true);
  CQLFloodFiller plain(&img, nullptr, &b, {3, 4}, {0, 0, 65, 65}, 0);
  plain.FIsAntiAlias = true;
  EXPECT_TRUE(plain.FloodFill({0, 0}));
  setPlainFloodFill(false);
  EXPECT_EQ(coverageBytes(a), coverageBytes(b));
  EXPECT_EQ(*a.at(3, 4), 255);
  EXPECT_FALSE(fast.FloodFill({65, 0}));
}

void* spiralOnSmallStack(void* arg) {
  auto* ok = static_cast<bool*>(arg);
  TMTC img;
  const FloodGrid g = test::spiralGrid(4096);
  test::paintGrid(img, g, 0xFF000000, 0xFFFFFFFF);
  TChannel cov(4096, 4096);
  CQLFloodFiller f(&img, nullptr, &cov, {0, 0}, {0, 0, 4096, 4096}, 0);
  f.FIsAntiAlias = true;
  *ok = f.FloodFill({0, 0});
  std::size_t corridor = 0, filled = 0;
  for (Byte b : g.on) corridor += b;
  for (Integer y = 0; y < 4096; ++y)
    for (Integer x = 0; x < 4096; ++x) filled += *cov.at(x, y) == 255;
  *ok = *ok && filled == corridor && corridor > 4096u * 4096u / 3;
  return nullptr;
}

TEST(FloodFillTest, BigSpiralFillsOnASmallStack) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  pthread_t t;
  bool ok = false;
  ASSERT_EQ(pthread_create(&t, &attr, spiralOnSmallStack, &ok), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace vg
