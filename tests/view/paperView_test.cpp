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

}  // namespace
}  // namespace vg
