// The selection shapes: the add type the keys choose, the combination with the active
// selection, what is recorded and pushed, and what every path leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/fillMngr.h"
#include "document/polygonFiller.h"
#include "selectionFixture.h"

namespace vg {
namespace {

using test::SelDoc;

// Each row is one state of the keys. With an image, Shift adds under both shortcut sets; Alt
// subtracts in the new set and Ctrl in the old one, and Shift with that key intersects.
TEST(SelectShape, AddTypeFromTheKeys) {
  struct Row {
    bool oldShortCut, image, shift, ctrl, alt;
    eMaskAddType want;
  };
  // clang-format off
  const Row rows[] = {
      {false, false, true,  true,  true,  matNew},  // no image: always new
      {true,  false, true,  false, true,  matNew},
      {false, true,  false, false, false, matNew},
      {false, true,  true,  false, false, matAdd},
      {false, true,  false, true,  false, matNew},  // Ctrl does nothing
      {false, true,  false, false, true,  matSub},
      {false, true,  true,  false, true,  matAnd},
      {false, true,  true,  true,  false, matAdd},
      {true,  true,  false, false, false, matNew},
      {true,  true,  true,  false, false, matAdd},
      {true,  true,  false, true,  false, matSub},
      {true,  true,  false, false, true,  matNew},  // Alt does nothing
      {true,  true,  true,  true,  false, matAnd},
      {true,  true,  true,  false, true,  matAdd},
  };
  // clang-format on
  for (const Row& r : rows) {
    SelDoc d;
    d.settings.oldShortCut = r.oldShortCut;
    if (r.image) d.boxSelection(0, 0, 0, 40, 30, {2, 2, 5, 5}, 255);
    // The held keys belong to the fixture's functions and not to the document, so every row writes
    // all three.
    test::heldShift() = r.shift;
    test::heldCtrl() = r.ctrl;
    test::heldAlt() = r.alt;
    EXPECT_EQ(d.paper->getMaskAddType(), r.want)
        << r.oldShortCut << r.image << r.shift << r.ctrl << r.alt;
  }
}

// The shape's coverage as the fillers make it, at full opacity, in layer coordinates.
std::unique_ptr<TChannel> polygonCoverage(SelDoc& d, const std::vector<TPointF>& pts) {
  // The channel has the paper's size, so shape pixels outside 40 x 30 are not represented and the
  // caller takes them as 0.
  auto c = std::make_unique<TChannel>(40, 30);
  c->PixelFill(0);
  const Single keep = d.stroke.getOpaque();
  // Selections are made at full strength whatever the stroke's opacity. The old value is put back
  // before returning, so that the command under test still has to raise it by itself.
  d.stroke.setOpaque(1.0f);
  CPolygonFiller f(d.paper.get(), &d.stroke, emLayerImage, true, false, 0);
  f.setAlphaMode(255);
  // A non-fatal check, since gtest's ASSERT macros only work in functions returning void.
  EXPECT_TRUE(f.initPolygonFill(pts.data(), Integer(pts.size())));
  f.polygonFill(c.get());
  d.stroke.setOpaque(keep);
  return c;
}

// The expected value for old o and shape s. With o = 200 and s = 100, add gives 200, subtract
// gives min(200, 155) = 155 and intersect gives 20000 / 255 = 78, rounded down.
Integer combine(eMaskAddType m, Integer o, Integer s) {
  switch (m) {
    case matNew:
      return s;
    case matAdd:
      return std::max(o, s);
    case matSub:
      return std::min(o, 255 - s);
    case matAnd:
      return o * s / 255;
  }
  // No pixel can have this value, so an unknown add type would show up as a mismatch.
  return -1;
}

TEST(SelectShape, CombinationEqualsThePerPixelRule) {
  const std::vector<TPointF> pts{{3.3f, 1.7f}, {36.6f, 8.2f}, {21.5f, 28.9f}, {1.2f, 20.4f}};
  for (eMaskAddType m : {matNew, matAdd, matSub, matAnd}) {
    for (uint32_t seed : {7u, 8u}) {
      SelDoc d;
      // The old selection reaches past the paper's left and top.
      const CMaskData* old = d.randomSelection(0, -4, -3, 30, 22, seed);
      // The old values are copied out first, because the command may replace the data that the
      // pointer refers to.
      std::vector<Integer> before;
      // Wider than both the paper and the old selection, so stray pixels beyond either are found.
      const sRect all{-8, -6, 48, 36};
      for (Integer y = all.y0; y < all.y1; ++y)
        for (Integer x = all.x0; x < all.x1; ++x) before.push_back(test::selAt(old, x, y));
      auto s = polygonCoverage(d, pts);
      ASSERT_TRUE(d.paper->eventSelectPolygon(d.flow(), 0, pts.data(), 4, m, true, true));
      const CMaskData* now = d.paper->getActiveMaskData();
      // The counter k must advance in the same row by row order in which the old values were
      // stored.
      Integer k = 0, bad = 0;
      for (Integer y = all.y0; y < all.y1; ++y)
        for (Integer x = all.x0; x < all.x1; ++x, ++k) {
          // Outside the paper the shape is 0. New and intersect therefore clear the old
          // selection's overhang, while add and subtract keep it, as min(o, 255 - 0) is o.
          const Integer sv = x >= 0 && y >= 0 && x < 40 && y < 30 ? Integer(s->getColor(x, y)) : 0;
          // Only the first three mismatches are printed, which keeps a broken kernel from flooding
          // the output.
          if (test::selAt(now, x, y) != combine(m, before[std::size_t(k)], sv) && bad++ < 3)
            ADD_FAILURE() << "mat " << m << " at " << x << "," << y << ": "
                          << test::selAt(now, x, y) << " vs "
                          << combine(m, before[std::size_t(k)], sv);
        }
      EXPECT_TRUE(d.paper->isMaskEnable());
      EXPECT_TRUE(d.paper->isMaskVisible());
    }
  }
}

TEST(SelectShape, RecordsPushesAndUndoesExactly) {
  SelDoc d;
  d.randomSelection(0, 5, 4, 20, 16, 3);
  // The title belongs to the entry, so a shape that replaces the pixels must carry it over.
  d.masks()->getMask(0)->setCaption(u"kept");
  const sRect r{-2, -2, 42, 32};
  const test::SelState before = test::selState(d.paper->getActiveMaskData(), r);
  ASSERT_TRUE(d.paper->eventSelectRect(d.flow(), 0, {10.0f, 6.0f}, {30.0f, 20.0f}, matAdd, true));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"selectdraw 0 0 (10,6) (30,20) 1 16"}));
  const test::SelState after = test::selState(d.paper->getActiveMaskData(), r);
  EXPECT_EQ(after.title, u"kept");
  EXPECT_NE(after, before);
  EXPECT_EQ(d.undoCount(), 1);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(test::selState(d.paper->getActiveMaskData(), r), before);
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(test::selState(d.paper->getActiveMaskData(), r), after);

  d.log().clear();
  const TPointF tri[] = {{1, 1}, {20, 3}, {5, 25}};
  ASSERT_TRUE(d.paper->eventSelectPolygon(d.flow(), 0, tri, 3, matSub, false, true));
  ASSERT_TRUE(d.paper->eventSelectEllipse(d.flow(), 0, 1, {4.0f, 4.0f}, {20.0f, 14.0f}, matAnd,
                                          true, true));
  // The add type follows the points: 2 for subtract, 3 for intersect. After it comes the antialias
  // flag, 0 for the polygon and 1 for the ellipse.
  EXPECT_EQ(d.log(), (std::vector<std::string>{"selectpoly 0 0 (1,1) (20,3) (5,25) 2 0",
                                               "selectdraw 0 0 (4,4) (20,14) 3 1 27"}));
  // Replay: the same change, nothing recorded or pushed.
  d.log().clear();
  // Earlier steps are still on the stack, so the replay is checked against this count and not
  // against zero.
  const Integer n = d.undoCount();
  ASSERT_TRUE(d.paper->eventSelectRect(d.flow(), 0, {0.0f, 0.0f}, {3.0f, 3.0f}, matNew, false));
  EXPECT_TRUE(d.log().empty());
  EXPECT_EQ(d.undoCount(), n);
}

// Every way a shape ends leaves the stroke's opacity and an empty flow channel; the refused
// ones change nothing and record nothing.
TEST(SelectShape, RefusedShapesChangeNothing) {
  const Single nan = std::numeric_limits<Single>::quiet_NaN();
  const Single inf = std::numeric_limits<Single>::infinity();
  SelDoc d;
  d.boxSelection(0, 0, 0, 40, 30, {4, 4, 10, 10}, 200);
  const sRect r{0, 0, 40, 30};
  const test::SelState before = test::selState(d.paper->getActiveMaskData(), r);
  // The flow channel is where a shape is drawn before it is combined. No rectangle found means
  // that no pixel was left in it.
  auto flowClear = [&] {
    const TChannel* a = d.flow()->getMask(0);
    sRect f;
    return !const_cast<TChannel*>(a)->findRect(&f);
  };
  const TPointF badPoly[] = {{1, 1}, {inf, 3}, {5, 25}};
  const struct {
    const char* what;
    std::function<bool()> run;
  } cases[] = {
      {"zero area on the edge",
       [&] {
         // Column 40 is one past the paper's last, so even widened to a pixel this rectangle has
         // nothing on the layer.
         return d.paper->eventSelectRect(d.flow(), 0, {40, 5}, {40, 9}, matNew, true);
       }},
      {"nan corner",
       [&] {
         // NaN compares false with everything, so a plain range test can let it through.
         return d.paper->eventSelectRect(d.flow(), 0, {nan, 1}, {9, 9}, matNew, true);
       }},
      {"infinite point",
       [&] { return d.paper->eventSelectPolygon(d.flow(), 0, badPoly, 3, matNew, true, true); }},
      {"outside the layer",
       [&] {
         return d.paper->eventSelectEllipse(d.flow(), 0, 1, {50, 50}, {60, 60}, matNew, true, true);
       }},
      {"bad add type",
       [&] {
         // One past intersect, which is recorded as 3, so it names no add type.
         return d.paper->eventSelectRect(d.flow(), 0, {1, 1}, {9, 9}, eMaskAddType(4), true);
       }},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.run()) << c.what;
    // All cases share one document, so a case that left something behind would fail here and
    // disturb the ones after it.
    EXPECT_EQ(test::selState(d.paper->getActiveMaskData(), r), before) << c.what;
    EXPECT_TRUE(d.log().empty()) << c.what;
    EXPECT_EQ(d.undoCount(), 0) << c.what;
    EXPECT_EQ(d.stroke.getOpaque(), 0.5f) << c.what;
    EXPECT_TRUE(flowClear()) << c.what;
  }
  // Subtracting from an entry without an image cannot be combined.
  d.masks()->setCurIndex(d.masks()->insertMask(1));
  // This shape is valid in itself and fails only for want of an image to subtract from, yet the
  // channel and the opacity must still be restored.
  EXPECT_FALSE(d.paper->eventSelectRect(d.flow(), 0, {1, 1}, {9, 9}, matSub, true));
  EXPECT_TRUE(flowClear());
  EXPECT_EQ(d.stroke.getOpaque(), 0.5f);
  // A success clears the channel and gives the opacity back too.
  EXPECT_TRUE(d.paper->eventSelectRect(d.flow(), 0, {1, 1}, {9, 9}, matNew, true));
  EXPECT_TRUE(flowClear());
  EXPECT_EQ(d.stroke.getOpaque(), 0.5f);
  // The rectangle is full strength although the stroke is at half opacity.
  EXPECT_EQ(test::selAt(d.paper->getActiveMaskData(), 4, 4), 255);
  // Equal corners span one pixel (the larger corner is taken as the pixel's far edge).
  EXPECT_TRUE(d.paper->eventSelectRect(d.flow(), 0, {5, 5}, {5, 5}, matNew, true));
  sRect used;
  ASSERT_TRUE(d.paper->getActiveMaskData()->getMaskEnbRect(&used));
  // The right and bottom edges are exclusive, so this is the single pixel (5, 5).
  EXPECT_EQ(used, (sRect{5, 5, 6, 6}));
}

TEST(SelectShape, InvalidLayerLeavesTheFlowAlone) {
  SelDoc d;
  TChannel* a = d.flow()->getMask(0);
  // A marker pixel: a bad layer index has to be refused before the flow channel is touched, so
  // unlike the refusals above this one must not clear it.
  a->setColor(3, 3, 255, 255);
  // One index below the range, the first one after layer 0 and one well past it.
  for (Integer bad : {-1, 1, 5}) {
    EXPECT_FALSE(d.paper->eventSelectRect(d.flow(), bad, {1, 1}, {9, 9}, matNew, true));
    EXPECT_EQ(a->getColor(3, 3), 255u);
  }
  EXPECT_TRUE(d.log().empty());
  EXPECT_FALSE(d.paper->isMaskEnable());
}

}  // namespace
}  // namespace vg
