// Inverse mapping: the positions and transform records of destination pixels, fast forms
// against their plain transcriptions, and the degenerate quadrilaterals.
#include "transform/inverseMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "transform/homography.h"
#include "transform/selectTransform.h"
#include "transform/transformGeometry.h"

namespace vg {
namespace {

// Filled into the records before a run, so that a record nobody wrote can be told from one that
// was calculated.
constexpr TTransformInfo kSentinel{{12345, -777}, 9, 9, 9, 9};

// A transform of the source rectangle src on a W x H paper, its frame set to the corners.
struct Frame {
  // Made without the objects its first two arguments could point to; the mapping tests need only
  // the geometry.
  TSelectTransform t{nullptr, nullptr, 0};
  // The corners run clockwise from the top left. setFirstParam() comes first because it sets up
  // the records for the paper, and SnapViewPoints() comes last because it works on the corners
  // just set. A ratio of 100 is the purely projective map, 0 the purely bilinear one.
  Frame(sRect src, sSize paper, eMappingMethod m, TPointF TL, TPointF TR, TPointF BR, TPointF BL,
        Word ratio = 100) {
    EXPECT_TRUE(t.setFirstParam(src, ttLayerImage, paper, m));
    t.setTransformPoints(TL, TR, BR, BL);
    t.setPerspectiveRatio(ratio);
    t.SnapViewPoints();
  }
  // The records lie row by row with the paper's width as stride. There is no range check, so x and
  // y must be on the paper.
  TTransformInfo& at(Integer x, Integer y) {
    return t.FTransformInfoArray.data[std::size_t(y) * t.FPaperSize.x + x];
  }
};

// Compares whole records byte by byte, without any tolerance: a difference of one unit in one
// field counts.
bool sameBits(const TTransformInfo& a, const TTransformInfo& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(InverseMapping, TwiceWiderRectangleMapsPixelCentresHalfway) {
  // Source 50 x 50 at (10, 20), shown 100 wide: destination centre x + 0.5 comes from x/2 + 0.25.
  for (Word ratio : {Word(0), Word(100)}) {
    Frame f({10, 20, 60, 70}, {200, 100}, mmNearestNeighbor, {10, 20}, {110, 20}, {110, 70},
            {10, 70}, ratio);
    f.t.calcInversePos(0, true);
    for (Integer x = 10; x < 110; ++x) {
      // Positions are in 64ths of a source pixel. For x = 10 this gives 640 + 0 + 16 = 656, which
      // is 10.25 * 64; each further destination pixel adds 32, half a source pixel.
      const Integer want = 64 * 10 + (x - 10) * 32 + 16;  // (10 + (x - 10) / 2 + 0.25) * 64
      EXPECT_EQ(f.at(x, 40).tiTransformCenter.x, want) << "ratio " << ratio << " x " << x;
      // The height is unchanged, so row 40 comes from its own centre: 40.5 * 64 = 2592.
      EXPECT_EQ(f.at(x, 40).tiTransformCenter.y, 64 * 40 + 32);
    }
  }
}

TEST(InverseMapping, ProjectiveMapSendsTheCornersOntoTheSourceCorners) {
  const TPointF view[4] = {{30, 12}, {140, 35}, {120, 90}, {20, 70}};
  for (bool newer : {true, false}) {
    Frame f({10, 20, 110, 70}, {200, 120}, mmAnisotropic, view[0], view[1], view[2], view[3]);
    f.t.setTransformProcVersion(newer ? 3 : 2);
    HomographyParam h;
    ASSERT_TRUE(f.t.calcHomographyParam(0, h));
    const TStdTransformPoints first = f.t.FirstMarkerPoints();
    // The newer procedure measures both the view and the source from the source's top-left corner,
    // the older one from the origin. The corner is therefore subtracted before the map and added
    // after it.
    const TPointF F0 = newer ? first[mtTopLeft] : TPointF{0, 0};
    for (Integer k = 0; k < 4; ++k) {
      const Single x = view[k].x - F0.x, y = view[k].y - F0.y;
      // The shared divisor of both coordinates; its constant term is fixed at 1. For the first
      // corner in the newer form x = 30 - 10 = 20 and y = 12 - 20 = -8, and both quotients must
      // come out near 0 so that adding F0 gives (10, 20).
      const Single d = h.g * x + h.h * y + 1;
      EXPECT_NEAR((h.a * x + h.b * y + h.c) / d + F0.x, first[k].x, 1e-3) << k;
      EXPECT_NEAR((h.d * x + h.e * y + h.f) / d + F0.y, first[k].y, 1e-3) << k;
    }
  }
}

TEST(InverseMapping, RatioZeroAndHundredAgreeOnAnAffineFrame) {
  // A parallelogram: the projective and the bilinear map are the same affine map.
  Frame a({0, 0, 64, 32}, {160, 100}, mmNearestNeighbor, {20, 10}, {84, 26}, {76, 58}, {12, 42}, 0);
  Frame b({0, 0, 64, 32}, {160, 100}, mmNearestNeighbor, {20, 10}, {84, 26}, {76, 58}, {12, 42},
          100);
  a.t.calcInversePos(0, true);
  b.t.calcInversePos(0, true);
  for (Integer y = 14; y < 54; y += 3)
    for (Integer x = 22; x < 76; x += 5) {
      // The two maps are solved by different formulas, so a rounding difference of 1/64 of a
      // source pixel is allowed.
      EXPECT_NEAR(a.at(x, y).tiTransformCenter.x, b.at(x, y).tiTransformCenter.x, 1);
      EXPECT_NEAR(a.at(x, y).tiTransformCenter.y, b.at(x, y).tiTransformCenter.y, 1);
    }
}

TEST(InverseMapping, CrossedQuadrilateralWritesNothing) {
  // The bottom-right corner dragged across the top side.
  Frame f({0, 0, 40, 40}, {64, 64}, mmAnisotropic, {0, 0}, {40, 0}, {20, -30}, {0, 40});
  ASSERT_FALSE(f.t.transformPointsIsConvex());
  std::fill_n(f.t.FTransformInfoArray.data.get(), 64 * 64, kSentinel);
  f.t.calcInversePos(0, true);
  // Started at 7 so that the zeros below prove the call sets both results even when it refuses the
  // frame.
  Integer mx = 7, my = 7;
  f.t.calcTransformInfoApply(mx, my);
  EXPECT_EQ(mx, 0);
  EXPECT_EQ(my, 0);
  for (Integer i = 0; i < 64 * 64; ++i)
    ASSERT_TRUE(sameBits(f.t.FTransformInfoArray.data[i], kSentinel));
  f.t.calcTransformInfoPreview(mx, my);
  // The preview form must not mark its rectangle as calculated either.
  EXPECT_FALSE(f.t.FAllPosCalculated);
}

TEST(InverseMapping, CollinearCornersGiveNoSource) {
  // All four corners on one line: convex by the sign test, but no projective map exists.
  for (Word ratio : {Word(100), Word(50)}) {
    Frame f({0, 0, 40, 40}, {64, 64}, mmAnisotropic, {0, 0}, {50, 50}, {60, 60}, {10, 10}, ratio);
    ASSERT_TRUE(f.t.transformPointsIsConvex());
    HomographyParam h;
    EXPECT_FALSE(f.t.calcHomographyParam(0, h));
    f.t.calcInversePos(0, true);
    // The corners' bounding box ends at 60, so the loop stops there although the paper is 64 wide.
    // Pixels without a source are still written, with the marker, unlike those of a crossed frame.
    for (Integer y = 0; y < 60; ++y)
      for (Integer x = 0; x < 60; ++x) ASSERT_EQ(f.at(x, y).tiTransformCenter.x, kNoSource);
    Integer mx, my;
    f.t.calcTransformInfoApply(mx, my);
    for (Integer y = 0; y < 60; ++y)
      for (Integer x = 0; x < 60; ++x) ASSERT_EQ(f.at(x, y).tiTransformCenter.y, kNoSource);
  }
}

// Single can't hold every Integer near the limit: the largest one below 2^31 is 2147483520, which
// converts exactly, while 2^31 itself is out of range. Of the values listed, -2^31 would fit an
// Integer but counts as the marker too.
TEST(InverseMapping, PositionsOutOfRangeBecomeTheNoSourceMarker) {
  struct Case {
    Single v;
    Integer want;
  } cases[] = {{2147483648.0f, kNoSource},
               {-2147483648.0f, kNoSource},
               {2147483520.0f, 2147483520},
               {-5.0f, -5},
               {NAN, kNoSource},
               {INFINITY, kNoSource},
               {-INFINITY, kNoSource},
               {1e20f, kNoSource}};
  for (const Case& c : cases) EXPECT_EQ(positionToInt(c.v), c.want) << c.v;
  // The minimum is 2^31, one more than the largest Integer, so limiting a value to it still ends
  // in the marker.
  EXPECT_EQ(floorPos(std::fmin(3e10f, 2147483648.0f)), kNoSource);
  EXPECT_EQ(offsetPos(kNoSource, 640), kNoSource);
  // 2147483600 + 640 passes 2147483647; the sum has to become the marker instead of wrapping
  // round.
  EXPECT_EQ(offsetPos(2147483600, 640), kNoSource);
}

TEST(InverseMapping, RipmapWeightAndLevel) {
  struct Case {
    Single x;
    Integer weight;
  } cases[] = {{1.0f, 1}, {2.0f, 105}, {3.9999f, 253}, {8.0f, 105}, {9.0f + 1.0f / 256, 129}};
  // 2 and 8 share the weight 105, so a higher power of two doesn't by itself change the weight.
  for (const Case& c : cases) EXPECT_EQ(ripmapInterpolateWeight(c.x), c.weight) << c.x;
  // A footprint three source pixels wide: level 1.
  Frame f({0, 0, 96, 32}, {64, 64}, mmAnisotropic, {0, 0}, {32, 0}, {32, 32}, {0, 32});
  Integer mx, my;
  f.t.calcTransformInfoApply(mx, my);
  EXPECT_EQ(f.at(10, 10).tiURipmapLevel, 1);
  EXPECT_EQ(f.at(10, 10).tiURipmapInterpolate, 129);
  EXPECT_EQ(f.at(10, 10).tiVRipmapLevel, 0);
  // The call reports the levels in use for each direction, here the same over the whole frame.
  EXPECT_EQ(mx, 1);
  EXPECT_EQ(my, 0);
}

TEST(InverseMapping, StopFlagEndsTheApplyFormEarly) {
  Frame f({0, 0, 40, 40}, {64, 64}, mmAnisotropic, {0, 0}, {60, 0}, {60, 60}, {0, 60});
  std::fill_n(f.t.FTransformInfoArray.data.get(), 64 * 64, kSentinel);
  // Raised before the call, so the loop meets it at its first look, which comes after one pixel
  // has been written. FPosCalculated stays false and the partly filled array isn't taken for a
  // finished one.
  f.t.setStopMergeFlag(true);
  Integer mx, my;
  f.t.calcTransformInfoApply(mx, my);
  EXPECT_FALSE(f.t.FPosCalculated);
  EXPECT_FALSE(sameBits(f.at(0, 0), kSentinel));  // the first pixel is written
  EXPECT_TRUE(sameBits(f.at(1, 0), kSentinel));   // then it stops
}

TEST(InverseMapping, NearestTransformAndARectangleTwiceThePaper) {
  // The frame covers twice the paper each way: the paper layout is clamped to the paper, the
  // rectangle layout covers the whole transformed rectangle.
  Frame f({0, 0, 32, 24}, {32, 24}, mmNearestNeighbor, {-16, -12}, {48, -12}, {48, 36}, {-16, 36});
  f.t.CalcTransformPos(0);
  EXPECT_TRUE(f.t.FPosCalculated);
  EXPECT_EQ(f.at(0, 0).tiTransformCenter.x,
            528);  // centre 0.5 of a half-scale frame from -16: 8.25 px
  Integer mx, my;
  f.t.calcTransformInfoPreview(mx, my);
  ASSERT_TRUE(f.t.FAllPosCalculated);
  // The rectangle layout has its own origin: element 0 belongs to pixel (-16, -12), and the stride
  // is 64, not the paper's 32.
  EXPECT_EQ(f.t.FAllTransformInfoArray.rect, (sRect{-16, -12, 48, 36}));
  // Pixel (-16, -12), the rectangle's first, comes from the source's top-left pixel quarter.
  EXPECT_EQ(f.t.FAllTransformInfoArray.data[0].tiTransformCenter, (TPoint{16, 16}));
  const TTransformInfo& last = f.t.FAllTransformInfoArray.data[64 * 48 - 1];
  // The last pixel is (47, 35). Its centre maps to (47.5 + 16) / 2 = 31.75 and (35.5 + 12) / 2 =
  // 23.75, a quarter pixel inside the source's far corner.
  EXPECT_EQ(last.tiTransformCenter, (TPoint{32 * 64 - 16, 24 * 64 - 16}));
  f.t.calcTransformInfoApply(mx, my);
  EXPECT_TRUE(f.t.FPosCalculated);
  // Integration on the same paper.
  Frame g({0, 0, 32, 24}, {32, 24}, mmIntegration, {-16, -12}, {48, -12}, {48, 36}, {-16, 36});
  g.t.CalcTransformPos(1);
  g.t.CalcAllTransformPos(0);
  EXPECT_EQ(g.t.FAllCalcPosArray.rect, (sRect{-16, -12, 48, 36}));
  EXPECT_NEAR(g.t.FAllCalcPosArray.data[0].x, 0.0f, 1e-4);
  // Integration keeps pixel corners instead of centres, so 64 x 48 pixels need 65 x 49 positions.
  // They are in whole source pixels as floating point: the first lies at 0, the last at the
  // source's height of 24.
  EXPECT_NEAR(g.t.FAllCalcPosArray.data[65 * 49 - 1].y, 24.0f, 1e-4);
}

TEST(InverseMapping, RefusedBytesAndImpossibleArrays) {
  TSelectTransform t(nullptr, nullptr, 0);
  // An unknown mapping or layer type is refused before anything counts as set; a refused
  // setMappingType() leaves the previous type in place.
  EXPECT_FALSE(t.setFirstParam({0, 0, 10, 10}, ttLayerImage, {32, 32}, 7));
  EXPECT_FALSE(t.setFirstParam({0, 0, 10, 10}, 9, {32, 32}, mmAnisotropic));
  EXPECT_FALSE(t.isSetFirstParam());
  EXPECT_FALSE(t.setMappingType(7));
  EXPECT_EQ(t.MappingType(), mmAnisotropic);
  // Records for a paper of 2^21 x 2^21 cannot be had.
  EXPECT_FALSE(t.setFirstParam({0, 0, 10, 10}, ttLayerImage, {1 << 21, 1 << 21}, mmAnisotropic));
  EXPECT_FALSE(t.isSetFirstParam());
}

// ---- Fast forms against the plain transcriptions ----

MappingInput randomInput(std::mt19937& rng) {
  // Each corner strays by up to 35 % of the frame's width or height. Multiplied by 3, the same
  // range gives a turn of up to 1.05 radians either way.
  std::uniform_real_distribution<float> jit(-0.35f, 0.35f);
  std::uniform_int_distribution<int> pos(-20, 60), size(8, 70), pick(0, 5);
  MappingInput in;
  in.paper = {96, 80};
  // Strong jitter can fold the corners over, so frames are drawn again until one is convex.
  for (;;) {
    const Single x0 = static_cast<Single>(pos(rng)), y0 = static_cast<Single>(pos(rng));
    const Single w = static_cast<Single>(size(rng)), h = static_cast<Single>(size(rng));
    in.first = rectPoints(x0, y0, x0 + w, y0 + h);
    in.firstWidth = static_cast<Integer>(w);
    in.firstHeight = static_cast<Integer>(h);
    const Single cx = static_cast<Single>(pos(rng)), cy = static_cast<Single>(pos(rng));
    const Single W = static_cast<Single>(size(rng)), H = static_cast<Single>(size(rng));
    const Single ang = jit(rng) * 3;
    const TPointF base[4] = {{-W / 2, -H / 2}, {W / 2, -H / 2}, {W / 2, H / 2}, {-W / 2, H / 2}};
    for (Integer k = 0; k < 4; ++k) {
      const Single x = base[k].x + jit(rng) * W, y = base[k].y + jit(rng) * H;
      // The jittered corner is turned about the frame's centre and then moved to (cx, cy).
      in.snap[k] = {cx + std::cos(ang) * x - std::sin(ang) * y,
                    cy + std::sin(ang) * x + std::cos(ang) * y};
    }
    // The remaining points of in.snap follow from the four corners, so they are renewed after each
    // change of those.
    updateDerivedPoints(in.snap);
    if (pointsAreConvex(in.snap)) break;
  }
  const int p = pick(rng);
  // Draws of 0 and 1 force the pure bilinear and pure projective maps, which a free choice would
  // seldom hit; the other four give a real mix from 1 to 99.
  in.ratio = p == 0 ? 0 : p == 1 ? 100 : static_cast<Word>(1 + rng() % 99);
  // Normally the blend is the ratio as a fraction, 40 giving 0.4. A draw of 5 picks it
  // independently, to catch code that uses one in place of the other.
  in.blend = static_cast<Single>(p == 5 ? rng() % 101 : in.ratio) / 100.0f;
  in.newer = rng() % 2;
  return in;
}

TEST(InverseMapping, FastFormsEqualThePlainTranscriptions) {
  // A fixed seed, so that the round named in a failure can be repeated.
  std::mt19937 rng(30);
  const std::size_t n = 96 * 80;
  std::vector<TTransformInfo> fast(n), plain(n);
  for (Integer round = 0; round < 300; ++round) {
    const MappingInput in = randomInput(rng);
    for (Integer level = 0; level < 3; ++level) {
      for (bool paperUnits : {true, false}) {
        // Both arrays start alike and are compared over the whole paper, so a write outside the
        // rectangle by only one of the forms shows up too.
        std::fill(fast.begin(), fast.end(), kSentinel);
        std::fill(plain.begin(), plain.end(), kSentinel);
        const sRect r = mappingDestRect(in, level, true);
        mapInversePos(in, level, paperUnits, r, fast.data(), in.paper.x);
        mapInversePosPlain(in, level, paperUnits, r, plain.data(), in.paper.x);
        for (std::size_t i = 0; i < n; ++i)
          ASSERT_TRUE(sameBits(fast[i], plain[i]))
              << "round " << round << " level " << level << " i " << i;
      }
    }
    const sRect r = mappingDestRect(in, 0, false);
    const Integer w = r.x1 - r.x0, h = r.y1 - r.y0;
    // These arrays are just as large as the rectangle. The origin passed below places pixel (r.x0,
    // r.y0) at index 0, which also works when the rectangle starts at negative coordinates.
    std::vector<TTransformInfo> a(std::size_t(w) * h, kSentinel), b(a.size(), kSentinel);
    Integer fu = 0, fv = 0, pu = 0, pv = 0;
    mapTransformInfo(in, r, a.data(), w, {r.x0, r.y0}, nullptr, fu, fv);
    mapTransformInfoPlain(in, r, b.data(), w, {r.x0, r.y0}, nullptr, pu, pv);
    EXPECT_EQ(fu, pu);
    EXPECT_EQ(fv, pv);
    for (std::size_t i = 0; i < a.size(); ++i)
      ASSERT_TRUE(sameBits(a[i], b[i])) << "round " << round << " ratio " << in.ratio << " i " << i;
  }
}

// Quadrilaterals whose pixels reach the rare branches of the bilinear solve: pixels without a
// solution and with a double root, a first denominator of 0 (vertical left and right sides),
// and coefficients beyond 2^31 (a frame far larger than the paper).
TEST(InverseMapping, FastFormsEqualThePlainOnesInTheRareBranches) {
  struct Case {
    TPointF TL, TR, BR, BL;
  } cases[] = {{{38, 24}, {37, 2}, {82, 39}, {67, 48}},
               {{0, 0}, {40, 10}, {40, 30}, {0, 40}},
               {{-100000, -100000}, {200000, -90000}, {180000, 210000}, {-90000, 190000}}};
  const sRect paper{0, 0, 96, 80};
  const std::size_t n = 96 * 80;
  std::vector<TTransformInfo> fast(n), plain(n);
  // Counts pixels without a source in the pure bilinear runs; should it stay 0, the frames no
  // longer reach the branch they were chosen for.
  Integer missing = 0;
  for (const Case& c : cases) {
    MappingInput in;
    in.paper = {96, 80};
    in.first = rectPoints(5, 7, 45, 37);
    in.firstWidth = 40;
    in.firstHeight = 30;
    in.snap[mtTopLeft] = c.TL;
    in.snap[mtTopRight] = c.TR;
    in.snap[mtBottomRight] = c.BR;
    in.snap[mtBottomLeft] = c.BL;
    updateDerivedPoints(in.snap);
    // In the last pair the blend of 0.81 is not 37 / 100, so the two values can't be confused
    // unnoticed.
    for (const auto& [ratio, blend] : {std::pair<Word, Single>{0, 0.0f}, {50, 0.5f}, {37, 0.81f}}) {
      in.ratio = ratio;
      in.blend = blend;
      for (bool newer : {false, true}) {
        in.newer = newer;
        for (Integer level = 0; level < 2; ++level) {
          for (bool paperUnits : {true, false}) {
            std::fill(fast.begin(), fast.end(), kSentinel);
            std::fill(plain.begin(), plain.end(), kSentinel);
            // The whole paper is passed instead of the frame's own rectangle, so pixels well
            // outside the frame are solved as well.
            mapInversePos(in, level, paperUnits, paper, fast.data(), 96);
            mapInversePosPlain(in, level, paperUnits, paper, plain.data(), 96);
            for (std::size_t i = 0; i < n; ++i) {
              ASSERT_TRUE(sameBits(fast[i], plain[i])) << "ratio " << ratio << " i " << i;
              missing += ratio == 0 && fast[i].tiTransformCenter.x == kNoSource;
            }
          }
        }
        Integer fu = 0, fv = 0, pu = 0, pv = 0;
        std::fill(fast.begin(), fast.end(), kSentinel);
        std::fill(plain.begin(), plain.end(), kSentinel);
        mapTransformInfo(in, paper, fast.data(), 96, {0, 0}, nullptr, fu, fv);
        mapTransformInfoPlain(in, paper, plain.data(), 96, {0, 0}, nullptr, pu, pv);
        EXPECT_EQ(fu, pu);
        EXPECT_EQ(fv, pv);
        for (std::size_t i = 0; i < n; ++i)
          ASSERT_TRUE(sameBits(fast[i], plain[i])) << "records, ratio " << ratio << " i " << i;
      }
    }
  }
  EXPECT_GT(missing, 0);  // the first frame leaves pixels without a solution
}

}  // namespace
}  // namespace vg
