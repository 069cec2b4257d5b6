// The selection in a free transform: attaching it (both forms), the frame of a layer transformed
// together with the selection, and cancel restoring the selection exactly.
#include <gtest/gtest.h>

#include "core/channel.h"
#include "core/vch.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "transform/selectTransform.h"

namespace vg {
namespace {

// A mask list whose active entry is a 200 x 150 selection placed with view position (5, -3):
// mask pixels (30..69, 40..59) hold a ramp, so paper (25..64, 43..62) is selected.
struct SelectionFixture : ::testing::Test {
  CMaskMngr masks{0};
  CMaskData* active = nullptr;

  void SetUp() override {
    masks.setPaperSize({200, 150});
    active = masks.getActiveMask();
    ASSERT_NE(active, nullptr);
    ASSERT_TRUE(active->createMask(200, 150));
    for (Integer y = 40; y < 60; ++y)
      for (Integer x = 30; x < 70; ++x) active->Image()->setPixel(x, y, (x * 7 + y * 3) % 255 + 1);
    active->updateMipmap();
    active->setViewPos({5, -3});
  }

  static void expectSamePixels(const CBlockVCH* a, const CBlockVCH* b) {
    ASSERT_EQ(a->Width(), b->Width());
    ASSERT_EQ(a->Height(), b->Height());
    for (Integer y = 0; y < a->Height(); ++y)
      for (Integer x = 0; x < a->Width(); ++x)
        ASSERT_EQ(a->getColor(x, y), b->getColor(x, y)) << x << "," << y;
  }
};

TEST_F(SelectionFixture, AttachKeepsACopyAndCancelRestoresTheSelectionExactly) {
  const CBlockVCH before(active->Image());
  TSelectTransform t(nullptr, &masks, 0);
  t.setSrcMask(active, 200, 150);
  ASSERT_TRUE(t.isTransformSelect());
  ASSERT_NE(t.baseMask(), nullptr);
  EXPECT_EQ(t.baseMask()->viewPos(), (TPoint{5, -3}));
  EXPECT_EQ(active->viewPos(), (TPoint{0, 0}));
  expectSamePixels(t.baseMask()->Image(), &before);

  // What a preview of the transformed selection would leave in the active mask.
  for (Integer y = 0; y < 150; y += 7)
    for (Integer x = 0; x < 200; x += 5) active->Image()->setPixel(x, y, 200);
  active->setViewPos({-40, 12});

  t.transformCancel();
  EXPECT_FALSE(t.isTransformSelect());
  EXPECT_EQ(active->viewPos(), (TPoint{5, -3}));
  expectSamePixels(active->Image(), &before);
  // The reduced levels follow the restored pixels.
  CMaskData rebuilt(active);
  rebuilt.updateMipmap();
  for (Integer k = 1; k < active->levelCount(); ++k)
    expectSamePixels(active->getMaskImage(k), rebuilt.getMaskImage(k));

  // A second cancel (nothing attached any more) changes nothing.
  active->Image()->setPixel(0, 0, 9);
  t.transformCancel();
  EXPECT_EQ(active->Image()->getColor(0, 0), 9u);
}

TEST_F(SelectionFixture, NothingSelectedLeavesTheSelectionOut) {
  CMaskData empty(0, 100, 100);
  empty.setViewPos({2, 2});
  CMaskData noImage(1);
  TSelectTransform t(nullptr, &masks, 0);
  t.setSrcMask(&empty, 100, 100);
  t.setSrcMask(&noImage, 100, 100);
  t.setSrcMask(nullptr, 100, 100);
  EXPECT_FALSE(t.isTransformSelect());
  EXPECT_EQ(t.baseMask(), nullptr);
  EXPECT_EQ(empty.viewPos(), (TPoint{2, 2}));

  // The replay form keeps the copy and the moved view position but attaches nothing.
  t.setTransMask(&empty);
  EXPECT_FALSE(t.isTransformSelect());
  EXPECT_NE(t.baseMask(), nullptr);
  EXPECT_EQ(empty.viewPos(), (TPoint{0, 0}));
  EXPECT_EQ(t.FTrnsMaskViewPos, (TPoint{2, 2}));
  EXPECT_EQ(t.FTrnsSelection, nullptr);
}

TEST_F(SelectionFixture, ReplayFormCutsTheSelectedRectangle) {
  TSelectTransform t(nullptr, &masks, 0);
  t.setTransMask(active);
  ASSERT_TRUE(t.isTransformSelect());
  EXPECT_EQ(t.FTrnsMaskViewPos, (TPoint{5, -3}));
  EXPECT_EQ(active->viewPos(), (TPoint{0, 0}));
  EXPECT_EQ(t.beforeMaskRect(), (sRect{30, 40, 70, 60}));
  EXPECT_EQ(t.FTrnsMaskRect, (sRect{0, 0, 40, 20}));
  EXPECT_EQ(t.FTrnsMaskPos, (TPoint{30, 40}));
  ASSERT_NE(t.FTrnsSelection, nullptr);
  ASSERT_EQ(t.FTrnsSelection->Width(), 40);
  ASSERT_EQ(t.FTrnsSelection->Height(), 20);
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 40; ++x)
      ASSERT_EQ(t.FTrnsSelection->getColor(x, y), active->Image()->getColor(x + 30, y + 40));
  ASSERT_NE(t.FTrnsResultSelection, nullptr);
  EXPECT_EQ(t.FTrnsResultSelection->Width(), 200);
  EXPECT_EQ(t.FTrnsResultSelection->Height(), 150);
  sRect r;
  EXPECT_FALSE(t.FTrnsResultSelection->findRect(&r));

  // Apply (without undo) frees what was attached.
  t.transformApply(true);
  EXPECT_FALSE(t.isTransformSelect());
  EXPECT_EQ(t.baseMask(), nullptr);
  EXPECT_EQ(t.FTrnsSelection, nullptr);
  EXPECT_EQ(t.FTrnsResultSelection, nullptr);
}

TEST_F(SelectionFixture, LayerWithSelectionStartsOnTheSelectedPart) {
  struct Case {
    eTransformTarget target;
    eMappingMethod mapping;
    sRect frame;  // the first points' corners
    sSize baseSelection, splitSelection;
  } cases[] = {
      // clang-format off
      {ttLayerImageWithSelection, mmAnisotropic,     {25, 43, 65, 63}, {0, 0},   {0, 0}},
      {ttLayerMaskWithSelection,  mmAnisotropic,     {25, 43, 65, 63}, {0, 0},   {0, 0}},
      {ttLayerImageWithSelection, mmIntegration,     {25, 43, 65, 63}, {40, 20}, {100, 80}},
      {ttLayerMaskWithSelection,  mmIntegration,     {25, 43, 65, 63}, {40, 20}, {100, 80}},
      {ttLayerImageWithSelection, mmNearestNeighbor, {10, 10, 110, 90}, {0, 0},  {0, 0}},
      {ttLayerImage,              mmAnisotropic,     {10, 10, 110, 90}, {0, 0},  {0, 0}},
      {ttLayerImage,              mmIntegration,     {10, 10, 110, 90}, {0, 0},  {0, 0}},
      // clang-format on
  };
  TSelectTransform t(nullptr, &masks, 0);
  t.setSrcMask(active, 200, 150);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.target) << " " << int(c.mapping));
    ASSERT_TRUE(t.setFirstParam({10, 10, 110, 90}, c.target, {200, 150}, c.mapping));
    const auto& p = t.FirstMarkerPoints();
    EXPECT_EQ(p[mtTopLeft], (TPointF{Single(c.frame.x0), Single(c.frame.y0)}));
    EXPECT_EQ(p[mtBottomRight], (TPointF{Single(c.frame.x1), Single(c.frame.y1)}));
    EXPECT_EQ(p[mtCenter],
              (TPointF{Single(c.frame.x0 + c.frame.x1) / 2, Single(c.frame.y0 + c.frame.y1) / 2}));
    EXPECT_EQ(t.getViewMarkerPoint(mtTopLeft), p[mtTopLeft]);
    EXPECT_EQ(t.FFirstWidth, c.frame.x1 - c.frame.x0);
    EXPECT_EQ(t.FFirstHeight, c.frame.y1 - c.frame.y0);
    if (c.mapping == mmAnisotropic) {
      // The ripmap levels are laid out for the frame: 40 x 20 gives 6 x 5 levels.
      EXPECT_EQ(t.FXRipmapCount, c.target == ttLayerImage ? 7 : 6);
      EXPECT_EQ(t.FYRipmapCount, c.target == ttLayerImage ? 7 : 5);
    }
    const auto size = [](const std::unique_ptr<TChannel>& ch) {
      return ch ? sSize{ch->Width(), ch->Height()} : sSize{0, 0};
    };
    EXPECT_EQ(size(t.FBaseSelection), c.baseSelection);
    EXPECT_EQ(size(t.FSplitSelection), c.splitSelection);
  }
}

}  // namespace
}  // namespace vg
