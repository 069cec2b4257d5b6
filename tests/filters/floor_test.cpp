// The floor filter: which rows show the ceiling and which the floor, the horizon row, surfaces
// switched off under both fogs, the far limit, the mirrored floor, the lock, the older
// generation, refused records, huge camera values, the fast kernel against the plain one,
// previews of a part and the entries.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "core/TrueCnvs.h"
#include "filters/floorFilters.h"
#include "renderFixture.h"
#include "support/rng.h"

namespace vg::test {
namespace {

// A w x h texture of one colour, or random colours (some transparent when AAlpha).
std::unique_ptr<TMTC> texture(Integer w, Integer h, Cardinal AColor, unsigned seed = 0,
                              bool AAlpha = false) {
  auto t = std::make_unique<TMTC>(w, h);
  Rng r{seed};
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) {
      Cardinal c = AColor;
      if (seed != 0) {
        c = r() | 0xFF000000u;
        if (AAlpha && (r() & 3) == 0) c &= (r() & 0xFF000000u) | 0x00FFFFFFu;
      }
      t->seekPixel(x, y)->setWord(c);
    }
  return t;
}

struct FloorRec {
  std::unique_ptr<TMTC> t0, t1;
  SFltFloor r;
  FloorRec(std::unique_ptr<TMTC> a, std::unique_ptr<TMTC> b) : t0(std::move(a)), t1(std::move(b)) {
    initFltFloor(r);
    SFltFloorParam& f = r.sfloor;
    f.x = 50;
    f.z = 50;
    f.y = 50;
    f.eye2scr = 100;
    f.skyheight = 100;
    f.alpha = 100;
    f.farcol = sBGRA::fromWord(0xFF00FF00u);
    f.useOrgPic = 0;
    f.clear = 0;
    f.texEnbFlag = 3;
    f.drawfar = 1;
    f.version = 3;
    f.maxfar = 50;
    f.tex0w = f.tex0h = f.tex1w = f.tex1h = 256;
    r.stex[0].tc = t0.get();
    r.stex[1].tc = t1.get();
  }
};

FloorRec redBlue() {
  return FloorRec(texture(256, 256, 0xFFFF0000u), texture(256, 256, 0xFF0000FFu));
}

TEST(Floor, CeilingAboveFloorBelowAndTheHorizonRow) {
  FloorRec f = redBlue();
  FilterDoc d{60, 41, 3};
  bool ok = false;
  const auto out = runKernel(d, &kernelFloor, &f.r, kFltLenFloor, &ok);
  ASSERT_TRUE(ok);
  for (Integer x = 0; x < 60; x += 7) {
    const sBGRA up = sBGRA::fromWord(out->getColor(x, 5));
    const sBGRA down = sBGRA::fromWord(out->getColor(x, 35));
    EXPECT_GT(up.r, up.b) << x;
    EXPECT_GT(down.b, down.r) << x;
    EXPECT_EQ(up.a, 255);
  }
  // Transparent fog: the horizon row (top + bottom odd) is the average of texel (1, 1) of both,
  // put at weight 254 (opacity 100 times 2.55 in double truncates to 254) over transparent white.
  FloorRec g(texture(256, 256, 0, 5), texture(256, 256, 0, 6));
  g.r.sfloor.clear = 1;
  FilterDoc e{60, 41, 3};
  const auto hz = runKernel(e, &kernelFloor, &g.r, kFltLenFloor, &ok);
  ASSERT_TRUE(ok);
  const sBGRA a = sBGRA::fromWord(g.t0->getColor(1, 1)), b = sBGRA::fromWord(g.t1->getColor(1, 1));
  const sBGRA want{Byte((a.b + b.b) >> 1), Byte((a.g + b.g) >> 1), Byte((a.r + b.r) >> 1), 254};
  for (Integer x = 0; x < 60; ++x) ASSERT_EQ(hz->getColor(x, 20), want.word()) << x;
  // At opacity 99 the put weight is 252.
  g.r.sfloor.alpha = 99;
  FilterDoc e2{60, 41, 3};
  const auto hz2 = runKernel(e2, &kernelFloor, &g.r, kFltLenFloor, &ok);
  sBGRA px = sBGRA::fromWord(0);
  sBGRA sample = want;
  sample.a = 255;
  floorPutClear(&px, sample.word(), 252);
  EXPECT_EQ(hz2->getColor(3, 20), px.word());
}

TEST(Floor, SurfacesOffFarLimitLockAndGenerations) {
  // Only the ceiling: colour fog keeps the floor rows, transparent fog clears them.
  for (bool clear : {false, true}) {
    FloorRec f = redBlue();
    f.r.sfloor.texEnbFlag = 1;
    f.r.sfloor.clear = clear;
    FilterDoc d{50, 40, 3};
    const auto before = d.pixels();
    const auto out = runKernel(d, &kernelFloor, &f.r, kFltLenFloor);
    for (Integer y = 21; y < 40; ++y)
      for (Integer x = 0; x < 50; ++x)
        ASSERT_EQ(out->getColor(x, y), clear ? 0x00FFFFFFu : before->getColor(x, y))
            << clear << " " << x << ", " << y;
  }
  // maxfar 0 without infinite distance: past q nothing is drawn; replacing leaves transparent
  // white, keeping the layer leaves it.
  for (bool keep : {false, true}) {
    FloorRec f = redBlue();
    f.r.sfloor.maxfar = 0;
    f.r.sfloor.drawfar = 0;
    f.r.sfloor.useOrgPic = keep;
    f.r.sfloor.eye2scr = 10;
    f.r.sfloor.y = 90;
    FilterDoc d{50, 40, 3};
    const auto before = d.pixels();
    bool ok = false;
    const auto out = runKernel(d, &kernelFloor, &f.r, kFltLenFloor, &ok);
    ASSERT_TRUE(ok);
    // Row 19 looks past the far limit (q = 22), the bottom row (the ground 6.4 units off at its
    // start) is near.
    for (Integer x = 0; x < 50; ++x) {
      ASSERT_EQ(out->getColor(x, 19), keep ? before->getColor(x, 19) : 0x00FFFFFFu) << x;
      ASSERT_NE(out->getColor(x, 39), before->getColor(x, 39)) << x;
    }
  }
  // A lock keeps every alpha under both fogs.
  for (bool clear : {false, true}) {
    FloorRec f(texture(256, 256, 0, 8, true), texture(256, 256, 0, 9, true));
    f.r.sfloor.clear = clear;
    f.r.sfloor.drawfar = 0;
    FilterDoc d{50, 40, 3};
    d.layer()->setMaskProtected(true);
    d.bind();
    const auto before = d.pixels();
    const auto out = runKernel(d, &kernelFloor, &f.r, kFltLenFloor);
    for (Integer y = 0; y < 40; ++y)
      for (Integer x = 0; x < 50; ++x)
        ASSERT_EQ(out->getColor(x, y) >> 24, before->getColor(x, y) >> 24) << x << ", " << y;
  }
  // The older generation differs only where colour fog draws texture.
  for (bool clear : {false, true}) {
    FloorRec f(texture(256, 256, 0, 8, true), texture(256, 256, 0, 9, true));
    f.r.sfloor.clear = clear;
    FilterDoc a{50, 40, 3}, b{50, 40, 3};
    const auto now = runKernel(a, &kernelFloor, &f.r, kFltLenFloor);
    const auto old = runKernel(b, &kernelFloorOld, &f.r, kFltLenFloor);
    EXPECT_EQ(sameImage(*now, *old), clear);
  }
}

TEST(Floor, TheFloorIsTheCeilingMirroredAlongV) {
  FloorRec f = redBlue();
  f.r.sfloor.z = 37;
  const sRect M{0, 0, 64, 41};
  SFloorCamera c;
  setupFloorCamera(c, f.r, M, M);
  SFloorRow rows[41];
  bool drawn[41];
  for (Integer y = 40; y >= 0; --y) {
    drawn[y] = c.K != 0 && floorRowSpan(rows[y], c);
    floorNextRow(c);
  }
  ASSERT_FALSE(drawn[20]);
  for (Integer k = 1; k <= 20; ++k) {
    ASSERT_TRUE(drawn[20 - k] && drawn[20 + k]) << k;
    const SFloorRow &up = rows[20 - k], &down = rows[20 + k];
    EXPECT_EQ(up.surface, 0);
    EXPECT_EQ(down.surface, 1);
    EXPECT_EQ(up.u, down.u) << k;
    EXPECT_EQ(up.du, down.du) << k;
    // v - offV on the floor is minus that on the ceiling (to a unit of rounding).
    const Cardinal sum = (up.v - c.offV) + (down.v - c.offV);
    const Cardinal m = up.vmask;
    EXPECT_TRUE((sum & m) <= 1 || (sum & m) >= m) << k << " " << (sum & m);
  }
}

TEST(Floor, RefusedRecordsAndHugeValues) {
  struct Case {
    const char* what;
    Integer w0, h0;
    Word tw;
    Byte enabled;
    Single y, head;
  };
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  const Single inf = std::numeric_limits<Single>::infinity();
  const Case cases[] = {
      {"ceiling 0 x 0", 0, 0, 256, 1, 50, 0},     {"ceiling 200 x 256", 200, 256, 256, 3, 50, 0},
      {"tex0w 0", 256, 256, 0, 1, 50, 0},         {"y NaN", 256, 256, 256, 3, nan, 0},
      {"heading inf", 256, 256, 256, 3, 50, inf},
  };
  for (const Case& c : cases) {
    FloorRec f(texture(std::max(c.w0, 1), std::max(c.h0, 1), 0xFF808080u),
               texture(256, 256, 0xFF0000FFu));
    if (c.w0 == 0) f.t0 = std::make_unique<TMTC>(0, 0);
    f.r.stex[0].tc = f.t0.get();
    f.r.sfloor.tex0w = c.tw;
    f.r.sfloor.texEnbFlag = c.enabled;
    f.r.sfloor.y = c.y;
    f.r.sfloor.head = c.head;
    FilterDoc d{40, 30, 3};
    const auto before = d.pixels();
    bool ok = true;
    EXPECT_TRUE(sameImage(*runKernel(d, &kernelFloor, &f.r, kFltLenFloor, &ok), *before)) << c.what;
    EXPECT_FALSE(ok) << c.what;
    EXPECT_FALSE(kernelFloorOldPlain(nullptr, &f.r, kFltLenFloor)) << c.what;
  }
  FloorRec f = redBlue();
  bool ok = true;
  FilterDoc d{40, 30, 3};
  runKernel(d, &kernelFloor, &f.r, 54, &ok);
  EXPECT_FALSE(ok);
  // A camera far off and huge sizes draw something defined.
  for (Single y : {1e30f, -1e30f}) {
    FloorRec g = redBlue();
    g.r.sfloor.y = y;
    g.r.sfloor.eye2scr = std::numeric_limits<Integer>::max();
    g.r.sfloor.alpha = std::numeric_limits<Integer>::min();
    g.r.sfloor.x = std::numeric_limits<Integer>::max();
    FilterDoc e{40, 30, 3};
    runKernel(e, &kernelFloor, &g.r, kFltLenFloor, &ok);
    EXPECT_TRUE(ok);
  }
}

TEST(Floor, FastEqualsPlainPreviewsAndEntries) {
  struct Case {
    Byte clear, drawfar, keep, enabled, maxfar;
    Single y, head, pitch;
  };
  const Case cases[] = {
      {0, 1, 0, 3, 50, 50, 0, 0},        {1, 1, 0, 3, 30, 20, 0.5f, -0.3f},
      {0, 0, 1, 3, 10, 70, -1.2f, 0.4f}, {1, 0, 1, 1, 0, 100, 2.0f, 0.2f},
      {0, 0, 0, 2, 100, 0, 0.1f, -1.5f}, {1, 0, 0, 3, 60, 45.5f, 3.0f, 1.0f},
  };
  for (const Case& c : cases) {
    FloorRec f(texture(256, 256, 0, 21, true), texture(128, 64, 0, 22, true));
    SFltFloorParam& p = f.r.sfloor;
    p.clear = c.clear;
    p.drawfar = c.drawfar;
    p.useOrgPic = c.keep;
    p.texEnbFlag = c.enabled;
    p.maxfar = c.maxfar;
    p.y = c.y;
    p.head = c.head;
    p.pitch = c.pitch;
    p.tex0w = 70;
    p.tex0h = 50;
    p.tex1w = 33;
    p.tex1h = 200;
    p.x = 61;
    p.z = 12;
    expectFastEqualsPlain(&kernelFloor, &kernelFloorPlain, &f.r, kFltLenFloor, "floor");
    expectFastEqualsPlain(&kernelFloorOld, &kernelFloorOldPlain, &f.r, kFltLenFloor, "floor old");
    // Without a selection (every weight 255).
    for (bool old : {false, true}) {
      FilterDoc a{70, 50, 4}, b{70, 50, 4};
      const auto pa = runKernel(a, old ? &kernelFloorOld : &kernelFloor, &f.r, kFltLenFloor);
      const auto pb =
          runKernel(b, old ? &kernelFloorOldPlain : &kernelFloorPlain, &f.r, kFltLenFloor);
      EXPECT_TRUE(sameImage(*pa, *pb)) << "whole layer, old " << old;
    }
  }
  FloorRec f(texture(256, 256, 0, 31, true), texture(256, 256, 0, 32, true));
  f.r.sfloor.pitch = 0.3f;
  expectEntryAppliesUndoesAndReplays(
      [&](TPaper* p, TFlowImage* fl, bool push) {
        return eventFilterFloor(p, fl, 0, nullptr, push, f.r);
      },
      "filter 38/99");
  f.r.sfloor.version = 2;
  expectEntryAppliesUndoesAndReplays(
      [&](TPaper* p, TFlowImage* fl, bool push) {
        return eventFilterFloorOld(p, fl, 0, nullptr, push, f.r);
      },
      "filter 38/99");
}

}  // namespace
}  // namespace vg::test
