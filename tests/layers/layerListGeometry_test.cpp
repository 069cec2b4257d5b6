// Whole-list rebuilds for a new paper: canvas resize, crop and resolution change, checked on
// pixels at their paper positions, the sizes of every kind of entry, layer masks, captions
// and the refusals that give nil.
#include "layers/layerListGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "layers/layerMngr.h"
#include "platform/progress.h"
#include "support/hooks.h"
#include "support/layerGeometryFixture.h"

namespace vg {
namespace {

using test::atPaper;
using test::pixelsOf;
using test::sameImage;

constexpr sSize kListPaper{100, 70};

// A list of a raster layer (random pixels, a mask with a gradient and a hiding default), a set
// holding a second raster layer, and a top raster layer moved partly off the paper.
struct ListFixture {
  CLayerMngr list{24, 64};
  ListFixture() {
    list.setPaperSize(kListPaper.x, kListPaper.y);
    list.SetLayerParamTable(0xC0000);
    list.setTotalNumber(7);
    add(test::makeLayer(kListPaper.x, kListPaper.y, LM_STD, 1), "base");
    EXPECT_EQ(list.InsertLayerSet(1, LM_STD, "set", 255, true), 2);
    add(test::makeLayer(kListPaper.x, kListPaper.y, LM_MUL, 2), "inner", 2);
    add(test::makeLayer(60, 50, LM_STD, 3), "top");
    list.getLayer(4)->setViewPos({-70, 30});  // paper (70, -30) .. (130, 20)
    CLayerData* base = list.getLayer(0);
    EXPECT_TRUE(base->CreateLayerMask(Integer{120}, Integer{80}, 0));
    for (Integer y = 0; y < 80; ++y)
      for (Integer x = 0; x < 120; ++x) base->LayerMask()->setPixel(x, y, Cardinal((x + y) & 0xFF));
    base->setMaskViewPos({10, 5});
    base->UpdateMaskMipmapCaches();
    list.setCurIndex(2);
  }
  void add(std::unique_ptr<CLayerData> ld, const std::string& caption, Integer at = -1) {
    ld->setCaption(caption);
    ld->setViewSize(kListPaper);
    list.insertAt(at < 0 ? list.getLayerCount() : at, std::move(ld));
    list.renumberIndex();
  }
};

// Same pixels at every paper point of the rectangle.
void expectSamePaperPixels(const CLayerData& a, TPoint shift, const CLayerData& b, const sRect& r) {
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x)
      ASSERT_EQ(atPaper(a, x + shift.x, y + shift.y), atPaper(b, x, y)) << x << "," << y;
}

TEST(MakeResizeLayerEx, ANegativeOffsetKeepsThePixelsOutsideTheNewPaper) {
  ListFixture f;
  const TPoint o{-30, -20};
  const sSize S{60, 40};
  for (Integer version : {1, 2}) {
    auto out = makeResizeLayerEx(&f.list, o, S, version);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->getLayerCount(), 5);
    EXPECT_EQ(out->TotalNumber(), 7);
    EXPECT_EQ(out->getCurIndex(), 2);
    EXPECT_EQ(out->PaperSize(), S);
    for (Integer i : {0, 2, 4}) {
      const CLayerData& N = *out->getLayer(i);
      const CLayerData& L = *f.list.getLayer(i);
      EXPECT_EQ(N.Caption(), L.Caption());
      EXPECT_EQ(N.viewSize(), S);
      sRect r;
      L.getLayerRect(&r);
      // The image is the union of the old image and the new paper: nothing is lost.
      sRect n;
      N.getLayerRect(&n);
      EXPECT_LE(n.x0, std::min(r.x0 + o.x, 0));
      EXPECT_GE(n.x1, std::max(r.x1 + o.x, S.x));
      expectSamePaperPixels(N, o, L, r);
    }
    // The set entries: the new paper from version 2, the union before.
    const CLayerData* b = out->getLayer(1);
    EXPECT_EQ(b->Image()->imageSize, version >= 2 ? S : kListPaper);
    EXPECT_EQ(b->LayerSetPair(), out->getLayer(3));
    EXPECT_EQ(out->getLayer(3)->LayerSetPair(), b);
    // The mask moved with the paper.
    const CLayerData& N = *out->getLayer(0);
    ASSERT_NE(N.LayerMask(), nullptr);
    for (Integer y = -5; y < 75; ++y)
      for (Integer x = -10; x < 110; ++x)
        ASSERT_EQ(
            N.LayerMask()->pixelGet2(x + o.x + N.MaskViewPos().x, y + o.y + N.MaskViewPos().y, 0),
            f.list.getLayer(0)->LayerMask()->getColor(x + 10, y + 5));
  }
}

TEST(MakeResizeLayerEx, AnOffsetThatCannotBeHeldGivesNil) {
  ListFixture f;
  for (const TPoint o : {TPoint{INT32_MAX, 0}, TPoint{INT32_MIN, 0}, TPoint{0, -40000}})
    for (Integer version : {0, 2})
      EXPECT_EQ(makeResizeLayerEx(&f.list, o, kListPaper, version), nullptr) << o.x << "," << o.y;
  EXPECT_EQ(f.list.getLayerCount(), 5);
  EXPECT_EQ(f.list.getLayer(4)->ViewPos(), (TPoint{-70, 30}));
}

TEST(MakeResizeLayer, ACropLeavesEveryEntryPaperSizedAndCountsCaptionsAfresh) {
  ListFixture f;
  const sBox crop{20, 10, 0, 0};
  const sSize S{50, 40};
  auto out = makeResizeLayer(&f.list, crop, S, 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->TotalNumber(), 0);
  for (Integer i = 0; i < 5; ++i) {
    const CLayerData& N = *out->getLayer(i);
    EXPECT_EQ(N.Image()->imageSize, S) << i;
    EXPECT_EQ(N.ViewPos(), (TPoint{0, 0})) << i;
  }
  for (Integer i : {0, 2, 4})
    expectSamePaperPixels(*out->getLayer(i), {-20, -10}, *f.list.getLayer(i),
                          sRect{20, 10, 70, 50});
  const CLayerData& N = *out->getLayer(0);
  ASSERT_NE(N.LayerMask(), nullptr);
  EXPECT_EQ(N.MaskViewPos(), (TPoint{0, 0}));
  EXPECT_EQ(N.DefaultMaskValue(), 0);
  for (Integer y = 0; y < S.y; ++y)
    for (Integer x = 0; x < S.x; ++x)
      ASSERT_EQ(N.LayerMask()->getColor(x, y),
                f.list.getLayer(0)->LayerMask()->getColor(x + 20 + 10, y + 10 + 5));
}

TEST(MakeZoomLayer, TwiceThePaperDoublesEveryImageWithTheRoundingAndKeepsThePaperInside) {
  ListFixture f;
  const sSize S{200, 140};
  for (Integer routine = 0; routine < 3; ++routine) {
    auto out = routine == 0   ? makeResolutionLayersOld(&f.list, S, 1)
               : routine == 1 ? makeResolutionLayersHQ(&f.list, S, 1)
                              : makeResolutionLayersHQ2(&f.list, S, 1, 0);
    ASSERT_NE(out, nullptr) << routine;
    EXPECT_EQ(out->TotalNumber(), 7);
    for (Integer i : {0, 2, 4}) {
      const CLayerData& N = *out->getLayer(i);
      const CLayerData& L = *f.list.getLayer(i);
      EXPECT_EQ(N.Image()->Width(), Integer(std::floor(L.Image()->Width() * 2.0f + 0.5)));
      EXPECT_EQ(N.Image()->Height(), Integer(std::floor(L.Image()->Height() * 2.0f + 0.5)));
      EXPECT_GE(N.Image()->Width() - N.ViewPos().x, std::min(S.x, N.Image()->Width()));
      EXPECT_EQ(N.viewSize(), S);
    }
    // The top layer's paper origin moves to twice its place (-140, 60); the image (120 x 100)
    // would end above the paper's bottom, so the origin moves up by 60 + 140 - 100; the right
    // edge (-140 + 200 - 120 < 0) needs no move.
    const CLayerData& top = *out->getLayer(4);
    EXPECT_EQ(top.ViewPos(), (TPoint{-140, -40}));
    // Masks: dropped by the first two routines, rescaled with their position by the later one.
    const CLayerData& base = *out->getLayer(0);
    if (routine < 2) {
      EXPECT_EQ(base.LayerMask(), nullptr);
    } else {
      ASSERT_NE(base.LayerMask(), nullptr);
      EXPECT_EQ(base.LayerMask()->imageSize, (sSize{240, 160}));
      EXPECT_EQ(base.MaskViewPos(), (TPoint{20, 10}));
      EXPECT_EQ(base.DefaultMaskValue(), 0);
    }
  }
}

TEST(MakeZoomLayer, AnUnheldSizeOrANonFiniteRatioGivesNilAndClosesTheDialog) {
  ListFixture f;
  int shown = 0, closed = 0;
  static int* sShown;
  static int* sClosed;
  sShown = &shown;
  sClosed = &closed;
  ProgressHooks hooks{};
  hooks.show = [](Integer, std::u16string_view, std::u16string_view) -> TProgressDlg* {
    ++*sShown;
    return reinterpret_cast<TProgressDlg*>(sShown);
  };
  hooks.close = [](TProgressDlg* dlg) {
    if (dlg != nullptr) ++*sClosed;
  };
  const ProgressHooks old = setProgressHooks(hooks);
  EXPECT_EQ(makeResolutionLayersHQ2(&f.list, {40000, 70}, 1, 0), nullptr);
  f.list.getLayer(2)->setViewSize({0, 70});
  EXPECT_EQ(makeResolutionLayersHQ(&f.list, {100, 70}, 1), nullptr);
  setProgressHooks(old);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(closed, 2);
}

}  // namespace
}  // namespace vg
