#include "view/paperView.h"

#include <gtest/gtest.h>

#include <random>

namespace vg {
namespace {

// A document of random half-transparent pixels, composited.
std::unique_ptr<TPaper> randomDocument(sSize s, bool canvasHidden, unsigned seed) {
  auto p = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0);
  EXPECT_TRUE(p->eventEditCreate("v", p->FlowImage(), s.x, s.y, 72, canvasHidden, true));
  std::mt19937 rng(seed);
  CBlockVMTC* img = p->getLayer(0)->Image();
  for (Integer y = 0; y < s.y; ++y)
    for (Integer x = 0; x < s.x; ++x) img->setPixel(x, y, rng() | (rng() % 3 ? 0xFF000000u : 0));
  p->getLayer(0)->updateMipmapCaches(false);
  p->UpdateMergedImages(nullptr);
  return p;
}

// The colours shown (the interpolating blits leave the view's alpha byte as it was).
void expectSameView(TPaperView& a, TPaperView& b, const char* what) {
  const sSize vp = a.geometry().FViewportSize;
  for (Integer y = 0; y < vp.y; ++y)
    for (Integer x = 0; x < vp.x; ++x)
      ASSERT_EQ(a.paperViewImage().getColor(x, y) & 0xFFFFFF,
                b.paperViewImage().getColor(x, y) & 0xFFFFFF)
          << what << " at " << x << "," << y;
}

TEST(PaperView, ScrollingByAnyAmountEqualsAFullRender) {
  std::mt19937 rng(9);
  for (int n = 0; n < 40; ++n) {
    auto p = randomDocument(
        {static_cast<Integer>(rng() % 50 + 10), static_cast<Integer>(rng() % 50 + 10)}, n % 2 == 0,
        static_cast<unsigned>(n));
    TPaperView view;
    view.setPaper(p.get());
    const sSize vp{static_cast<Integer>(rng() % 40 + 21), static_cast<Integer>(rng() % 40 + 21)};
    view.resize(vp, vp);
    TViewGeometry& g = view.geometry();
    g.ChangeZoom(kZoomTable[rng() % kZoomTable.size()]);
    g.SetViewDegree(static_cast<Single>(rng() % 360));
    g.SetViewFlipHorizontal(rng() % 2 == 0);
    g.MoveToCenter();
    view.BltPaperView(nullptr);
    const Integer sx = static_cast<Integer>(rng() % 160) - 80,
                  sy = static_cast<Integer>(rng() % 160) - 80;
    view.ShiftPaperView(sx, sy);
    TPaperView full;
    full.setPaper(p.get());
    full.resize(vp, vp);
    full.geometry() = view.geometry();
    full.BltPaperView(nullptr);
    expectSameView(view, full, "shift");
  }
}

TEST(PaperView, APaperWithoutWidthShowsTheBackground) {
  TPaper empty(nullptr, 64, 64, nullptr, 0);
  TPaperView view;
  view.setPaper(&empty);
  view.resize({30, 20}, {30, 20});
  view.paperViewImage().fillAll(0x12345678);
  view.BltPaperView(nullptr);
  EXPECT_EQ(view.paperViewImage().getColor(7, 7), view.colors().background);
  EXPECT_FALSE(view.UpdatePaperView(nullptr));
}

TEST(PaperView, TheDabRepaintCompositesTheBoxAtOnce) {
  auto p = randomDocument({40, 40}, false, 3);
  TPaperView view;
  view.setPaper(p.get());
  view.resize({40, 40}, {40, 40});
  view.geometry().MoveToCenter();
  view.BltPaperView(nullptr);
  p->getLayer(0)->Image()->setPixel(20, 20, 0xFF0000FFu);
  p->getLayer(0)->updateMipmapCaches(false);
  view.BltPaperView(nullptr);  // no compositing: the old pixel stays
  EXPECT_NE(view.paperViewImage().getColor(20, 20), 0xFF0000FFu);
  const sBox dab{18, 18, 4, 4};
  EXPECT_TRUE(view.UpdatePaperView(&dab));
  EXPECT_EQ(view.paperViewImage().getColor(20, 20), 0xFF0000FFu);
}

// A turned view composites only the paper its box shows (and, as ever, the paper box's parts
// outside the viewport): after a change under a small box the view equals a full render of a
// fresh composite, the unshown corners of the box's paper box keep what they had, and a whole
// viewport repaint leaves no stale pixel in the visible paper box.
TEST(PaperView, ATurnedViewCompositesThePaperItsBoxShows) {
  for (const Single degree : {30.0f, 135.0f, 290.0f}) {
    SCOPED_TRACE(testing::Message() << "degree " << degree);
    auto p = randomDocument({300, 260}, false, 5);
    TPaperView view;
    view.setPaper(p.get());
    const sSize vp{280, 240};
    view.resize(vp, vp);
    TViewGeometry& g = view.geometry();
    g.ChangeZoom(36000);  // 100 %
    g.SetViewDegree(degree);
    g.MoveToCenter();
    const Integer level = g.GetImageIndex();
    view.BltPaperView(nullptr);
    // A change under a small paper box; the merged level gets a stray colour meanwhile.
    CBlockVMTC* img = p->getLayer(0)->Image();
    for (Integer y = 100; y < 160; ++y)
      for (Integer x = 120; x < 180; ++x) img->setPixel(x, y, 0xFF10A020u + Cardinal(x + y));
    p->getLayer(0)->updateMipmapCaches(false);
    TTC* merged = p->MergedImage(level);
    TMTC before(merged->Width(), merged->Height());
    for (Integer y = 0; y < merged->Height(); ++y)
      for (Integer x = 0; x < merged->Width(); ++x)
        before.seekPixel(x, y)->setWord(merged->getColor(x, y));
    const sBox dirty = g.PaperBox2ViewBox({120, 100, 60, 60}, 0);
    const sBox paperBox = g.ViewBox2PaperBox(dirty, level);
    for (Integer y = std::max(paperBox.y, 0); y < paperBox.y + paperBox.h; ++y)
      for (Integer x = std::max(paperBox.x, 0); x < paperBox.x + paperBox.w; ++x)
        if (x < merged->Width() && y < merged->Height())
          merged->seekPixel(x, y)->setWord(0x12345678u);
    EXPECT_TRUE(view.UpdatePaperView(&dirty));
    // The box's paper box: its corner pixels away from the box were left as they were.
    Integer kept = 0;
    for (Integer y = std::max(paperBox.y, 0); y < paperBox.y + paperBox.h; ++y)
      for (Integer x = std::max(paperBox.x, 0); x < paperBox.x + paperBox.w; ++x) {
        const TPointF v = g.PaperPos2ViewPos(TPointF{Single(x), Single(y)}, level);
        const bool far = v.x < dirty.x - 8 || v.x > dirty.x + dirty.w + 8 || v.y < dirty.y - 8 ||
                         v.y > dirty.y + dirty.h + 8;
        if (far && x < merged->Width() && y < merged->Height() &&
            merged->getColor(x, y) != before.getColor(x, y))
          ++kept;
      }
    EXPECT_GT(kept, 0);
    p->UpdateMergedImages(nullptr);
    TPaperView full;
    full.setPaper(p.get());
    full.resize(vp, vp);
    full.geometry() = view.geometry();
    full.BltPaperView(nullptr);
    expectSameView(view, full, "dirty box");
    // A whole viewport repaint after a change everywhere.
    for (Integer y = 0; y < 260; ++y)
      for (Integer x = 0; x < 300; ++x) img->setPixel(x, y, 0xFF000000u | Cardinal(x * 997 + y));
    p->getLayer(0)->updateMipmapCaches(false);
    merged->fillAll(0x12345678u);
    EXPECT_TRUE(view.UpdatePaperView(nullptr));
    const sBox visible = g.ViewBox2PaperBox({0, 0, vp.x, vp.y}, level);
    TMTC shown(merged->Width(), merged->Height());
    for (Integer y = 0; y < merged->Height(); ++y)
      for (Integer x = 0; x < merged->Width(); ++x)
        shown.seekPixel(x, y)->setWord(merged->getColor(x, y));
    p->UpdateMergedImages(nullptr);
    for (Integer y = std::max(visible.y, 0); y < std::min(visible.y + visible.h, merged->Height());
         ++y)
      for (Integer x = std::max(visible.x, 0); x < std::min(visible.x + visible.w, merged->Width());
           ++x)
        ASSERT_EQ(shown.getColor(x, y), merged->getColor(x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace vg
