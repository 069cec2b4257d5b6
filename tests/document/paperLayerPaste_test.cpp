// Pasting images as new layers and into layers: sizes, places, headers and what is recorded.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>
#include <cstring>
#include <random>

#include "document/paper.h"
#include "document/pastedPicture.h"
#include "layers/fontList.h"
#include "layers/layerHeader.h"
#include "paperFixture.h"
#include "support/flatChannel.h"
#include "support/layerFixture.h"

namespace vg {
namespace {

// A 32 x 32 document with one transparent layer, recording into the spy.
struct PasteDoc {
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  PasteDoc() {
    paper->eventEditCreate("p", paper->FlowImage(), 32, 32, 72, false, true);
    test::recorderLog().clear();
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  TFlowImage* flow() const { return paper->FlowImage(); }
  const std::vector<std::string>& log() const { return test::recorderLog(); }
};

// An opaque w x h image whose pixel (x, y) is 0xFF000000 + 256 y + x.
std::unique_ptr<TMTC> clip(Integer w, Integer h) {
  auto t = std::make_unique<TMTC>(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x)
      t->seekPixel(x, y)->setWord(0xFF000000u + 256u * Cardinal(y) + Cardinal(x));
  return t;
}

TEST(PaperLayerPaste, ASmallImageMakesAPaperSizedLayerAboveTheActiveOne) {
  PasteDoc d;
  const auto img = clip(10, 6);
  ASSERT_TRUE(d.paper->eventPasteNewLayer(d.flow(), img.get(), nullptr, "ignored", true));
  ASSERT_EQ(d.paper->getLayerCount(), 2);
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  const CBlockVMTC* li = d.at(1)->Image();
  EXPECT_EQ(li->Width(), 32);
  EXPECT_EQ(li->Height(), 32);
  EXPECT_EQ(li->getColor(0, 0), 0xFF000000u);
  EXPECT_EQ(li->getColor(9, 5), 0xFF000509u);
  EXPECT_EQ(li->getColor(10, 5) >> 24, 0u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 10, 6}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"image 4 0 10x6 - -"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexPasteLayer);
  // The first generation appends on top and only makes it current.
  d.paper->EventLayerActive(d.flow(), 0, emLayerImage);
  ASSERT_TRUE(d.paper->eventPasteNewLayerA(d.flow(), img.get(), nullptr, "", true));
  EXPECT_EQ(d.paper->getLayerCount(), 3);
  EXPECT_EQ(d.paper->ActiveLayer(), 2);
  EXPECT_EQ(d.log().back(), "image 1 0 10x6 - -");
}

TEST(PaperLayerPaste, HeadersSizeAndDescribeTheLayer) {
  PasteDoc d;
  const auto img = clip(20, 20);
  SZlyHeader h = makeDefaultZlyHeader({20, 20});
  h.viewPos = TPoint{5, 3};
  h.trans = 90;
  h.mode = 255;
  ASSERT_TRUE(d.paper->eventPasteNewLayer(d.flow(), img.get(), &h, "Ink", true));
  CLayerData* ld = d.at(1);
  EXPECT_EQ(ld->Image()->Width(), 37);  // no extended size: widened by the view position
  EXPECT_EQ(ld->Image()->Height(), 35);
  EXPECT_EQ(ld->ViewPos(), (TPoint{5, 3}));
  EXPECT_EQ(ld->Opacity(), 90);
  EXPECT_EQ(ld->mode(), LM_PASSTHROUGH);
  EXPECT_EQ(ld->Caption(), "Ink");
  EXPECT_EQ(d.log().back(), "image 4 0 20x20 hdr Ink");
  // Extended size: the larger of the image size and the view position plus the paper.
  h.flags = kZlyVisible | kZlyExtendedSize;
  h.imgSize = sSize{50, 10};
  h.viewPos = TPoint{2, 8};
  ASSERT_TRUE(d.paper->eventPasteNewLayer(d.flow(), img.get(), &h, "", false));
  EXPECT_EQ(d.at(2)->Image()->Width(), 50);
  EXPECT_EQ(d.at(2)->Image()->Height(), 40);
}

TEST(PaperLayerPaste, SizesPastTheLimitAreRefusedUnchanged) {
  PasteDoc d;
  const auto img = clip(4, 4);
  SZlyHeader far = makeDefaultZlyHeader({4, 4});
  far.viewPos = TPoint{INT_MAX, 0};
  SZlyHeader big = makeDefaultZlyHeader({4, 4});
  big.flags = kZlyExtendedSize;
  big.imgSize = sSize{40000, 4};
  SZlyHeader before = makeDefaultZlyHeader({4, 4});
  before.viewPos = TPoint{-100, 0};
  for (const SZlyHeader* h : {&far, &big, &before}) {
    EXPECT_FALSE(d.paper->eventPasteNewLayer(d.flow(), img.get(), h, "x", true));
    EXPECT_FALSE(d.paper->eventPasteNewLayerA(d.flow(), img.get(), h, "x", true));
  }
  EXPECT_FALSE(d.paper->eventPasteNewLayer(d.flow(), nullptr, nullptr, "", true));
  EXPECT_EQ(d.paper->getLayerCount(), 1);
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperLayerPaste, IntoALayerClipsAndNeverGrows) {
  PasteDoc d;
  d.paper->CreateLayer(1, 8, 8, LM_STD, 255, true);
  const auto img = clip(12, 5);
  ASSERT_TRUE(d.paper->eventLayerPaste(d.flow(), 1, img.get(), nullptr, "", true));
  EXPECT_EQ(d.at(1)->Image()->Width(), 8);
  EXPECT_EQ(d.at(1)->Image()->getColor(7, 4), 0xFF000407u);
  EXPECT_EQ(d.at(1)->Image()->getColor(7, 5) >> 24, 0u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 8, 5}));
  EXPECT_EQ(d.log().back(), "image 3 1 12x5 - -");
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnImagePaste);
  Integer idx = 0;
  TRect r;
  udUpdateType ut;
  ASSERT_TRUE(d.paper->eventLayerUndo(d.flow(), idx, r, ut));
  EXPECT_EQ(d.at(1)->Image()->getColor(7, 4) >> 24, 0u);
  SZlyHeader h = makeDefaultZlyHeader({12, 5});
  ASSERT_TRUE(d.paper->eventLayerPasteA(d.flow(), 1, img.get(), &h, "Cel", true));
  EXPECT_EQ(d.at(1)->Caption(), "Cel");
  EXPECT_EQ(d.log().back(), "image 0 1 12x5 hdr Cel");
  EXPECT_FALSE(d.paper->eventLayerPaste(d.flow(), 2, img.get(), nullptr, "", true));
  EXPECT_FALSE(d.paper->eventLayerPaste(d.flow(), -1, img.get(), nullptr, "", true));
}

TEST(PaperLayerPaste, ReplayGivesTheRecordedLayers) {
  const auto img = clip(40, 9);
  SZlyHeader h = makeDefaultZlyHeader({40, 9});
  h.viewPos = TPoint{3, 0};
  PasteDoc a, b;
  for (PasteDoc* d : {&a, &b}) {
    const bool u = d == &a;
    ASSERT_TRUE(d->paper->eventPasteNewLayer(d->flow(), img.get(), &h, "n", u));
    ASSERT_TRUE(d->paper->eventLayerPaste(d->flow(), 0, img.get(), nullptr, "", u));
    ASSERT_TRUE(d->paper->eventPasteNewLayerA(d->flow(), img.get(), nullptr, "", u));
  }
  ASSERT_EQ(a.paper->getLayerCount(), b.paper->getLayerCount());
  for (Integer i = 0; i < a.paper->getLayerCount(); ++i) {
    EXPECT_SAME_IMAGE(*test::flatten(*a.at(i)->Image()), *test::flatten(*b.at(i)->Image()));
    EXPECT_EQ(a.at(i)->ViewPos(), b.at(i)->ViewPos());
    EXPECT_EQ(a.at(i)->Caption(), b.at(i)->Caption());
  }
  EXPECT_EQ(a.paper->ActiveLayer(), b.paper->ActiveLayer());
}

// A text list of n characters 'a', 'b', ...
// A picture that puts itself as replay does: a band of block rows at a time and a part of
// APartBlocks blocks of the band at a time, each part's levels rebuilt before the next, the sink
// told of each part.
class BandedPastePicture final : public IPastedPicture {
 public:
  BandedPastePicture(const TMTC& AImage, Integer APartBlocks)
      : m_image(AImage), m_part(32 * APartBlocks) {}
  sSize size() const override { return {m_image.Width(), m_image.Height()}; }
  bool putInto(CLayerData& ALayer, Integer w, Integer h, IPastedBands* ABands) override {
    for (Integer y0 = 0; y0 < h;) {
      const Integer n = std::min(h - y0, 32 - (y0 & 31));
      for (Integer x0 = 0; x0 < w; x0 += m_part) {
        const Integer pw = std::min(w - x0, m_part);
        TPoint at{x0, y0};
        sBox box{x0, y0, pw, n};
        if (!ALayer.Image()->bltFrom(&m_image, &at, &box, 255)) return false;
        ALayer.updateMipmapCaches(sBox{x0, y0, pw, n}, true);
        if (ABands != nullptr) ABands->piecePut(TRect{x0, y0, x0 + pw, y0 + n});
      }
      y0 += n;
    }
    return true;
  }

 private:
  const TMTC& m_image;
  Integer m_part;
};

// A w x h picture of 32 x 32 areas, each noisy or of one value: opaque, transparent with a
// colour, clear, half transparent.
std::unique_ptr<TMTC> patchyPicture(Integer w, Integer h, unsigned seed) {
  const Cardinal kValues[] = {0xFF336699u, 0x00336699u, 0u, 0x80FFFFFFu};
  std::mt19937 rng{seed};
  auto t = std::make_unique<TMTC>(w, h);
  for (Integer by = 0; by < h; by += 32)
    for (Integer bx = 0; bx < w; bx += 32) {
      const bool noisy = rng() % 3 == 0;
      const Cardinal v = kValues[rng() % 4];
      for (Integer y = by; y < std::min(h, by + 32); ++y)
        for (Integer x = bx; x < std::min(w, bx + 32); ++x)
          t->seekPixel(x, y)->setWord(noisy ? Cardinal(rng()) : v);
    }
  return t;
}

// A pasted new layer loaded into the flow image part by part as the picture goes in: the layer
// and every flow level as the put, the whole level rebuild, the forced binding's shrink and copy
// and the closing rebuild leave them, one after the other (the flow keeps the levels as they
// were before the closing rebuild). Both pastes, pictures smaller and larger than the paper,
// on and off the block grid, bands put whole and a block or two at a time.
TEST(PaperLayerPaste, ALayerLoadedPartByPartMatchesTheWholePasses) {
  const sSize kPictures[] = {{70, 50}, {32, 64}, {100, 45}, {20, 90}};
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    const sSize ps = kPictures[round % 4];
    const bool top = round % 8 >= 4;
    const Integer partBlocks = Integer(1) << (round / 8);  // 1, 2, 4 blocks a part
    const auto img = patchyPicture(ps.x, ps.y, unsigned(round) + 5u);
    PasteDoc d;
    BandedPastePicture banded(*img, partBlocks);
    ASSERT_TRUE(top ? d.paper->eventPasteNewLayerA(d.flow(), banded, nullptr, "")
                    : d.paper->eventPasteNewLayer(d.flow(), banded, nullptr, ""));
    const Integer r = d.paper->ActiveLayer();
    const CLayerData* got = d.at(r);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(d.flow()->LayerIndex(), r);
    // The whole passes on a twin of the new layer, the flow levels copied in between.
    const CBlockVMTC* gi = got->Image();
    auto want = test::blankLayer(gi->Width(), gi->Height());
    TPoint at{0, 0};
    sBox box{0, 0, ps.x, ps.y};
    ASSERT_TRUE(want->Image()->bltFrom(img.get(), &at, &box, 255));
    want->updateMipmapCaches(sBox{0, 0, ps.x, ps.y}, true);
    want->Image()->shrinkMemory(false);
    for (Integer n = 0; n < kFlowLevels; ++n) {
      SCOPED_TRACE(n);
      const CBlockVMTC* lv = want->Images(n);
      TMTC flat(lv->Width(), lv->Height());
      TPoint to{0, 0};
      sBox all{0, 0, lv->Width(), lv->Height()};
      lv->CopyToEx(&flat, &to, &all);
      const TMTC* fl = d.flow()->getImage(n);
      ASSERT_GE(fl->Width(), flat.Width());
      ASSERT_GE(fl->Height(), flat.Height());
      for (Integer y = 0; y < flat.Height(); ++y)
        ASSERT_EQ(std::memcmp(fl->seek(0, y), flat.seek(0, y), std::size_t(flat.Width()) * 4), 0)
            << "row " << y;
    }
    want->updateMipmapCaches(false);
    EXPECT_TRUE(test::sameLevels(*got, *want));
  }
}

std::unique_ptr<TFontList> pasteRuns(Integer n) {
  auto l = std::make_unique<TFontList>();
  for (Integer i = 0; i < n; ++i) {
    auto e = std::make_unique<TEditTextData>();
    e->FCharacter = char16_t(u'a' + i);
    l->add(std::move(e));
  }
  return l;
}

TEST(PaperLayerPaste, ATextLayerTakesItsRunsAndPlaceAndUndoes) {
  PasteDoc d;
  d.paper->CreateLayer(1, 32, 32, LM_STD, 255, true);
  d.paper->EventLayerActive(d.flow(), 0, emLayerImage);
  d.paper->SetLastUpdateRect({1, 1, 2, 2});
  SZlyHeader h = makeDefaultZlyHeader({32, 32});
  h.layerType = ltText;
  h.trans = 200;
  const SBlkTextData td{{3, 4}, {1, 2, 10, 8}, 2, 0, 0, 1, 2};
  auto runs = pasteRuns(2);
  const TFontList* given = runs.get();
  ASSERT_TRUE(d.paper->eventPasteNewTextLayer(&h, "Words", &td, std::move(runs), true));
  ASSERT_EQ(d.paper->getLayerCount(), 3);
  CLayerData* ld = d.at(1);
  EXPECT_TRUE(ld->isTextLayer());
  EXPECT_EQ(ld->textList().get(), given);
  EXPECT_EQ(ld->textDstPos(), (TPoint{3, 4}));
  // The text is drawn as a replay draws it: the box becomes the area the runs cover (none:
  // these runs have no glyphs) and the title their characters.
  EXPECT_EQ(ld->textBox(), (sBox{3, 4, 0, 0}));
  EXPECT_EQ(ld->Caption(), "ab");
  EXPECT_EQ(ld->Opacity(), 200);
  EXPECT_EQ(ld->Image()->Width(), 32);
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  EXPECT_EQ(d.paper->EditMode(), emLayerImage);
  // The repaint area is the text drawing's: the box it had and the one it has.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{1, 2, 11, 10}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"pasteText 1"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, udcnComplexPasteTextLayer);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(d.paper->getLayerCount(), 2);
  EXPECT_EQ(d.paper->ActiveLayer(), 0);
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(d.at(1), ld);
  EXPECT_EQ(d.at(1)->textList().get(), given);

  // A header naming a set entry still gives a text layer; without a header or a record nothing
  // is added.
  h.layerType = ltSetBegin;
  ASSERT_TRUE(d.paper->eventPasteNewTextLayer(&h, "", &td, pasteRuns(1), false));
  EXPECT_EQ(d.at(2)->LayerType(), ltText);
  EXPECT_FALSE(d.paper->eventPasteNewTextLayer(nullptr, "", &td, pasteRuns(1), true));
  EXPECT_FALSE(d.paper->eventPasteNewTextLayer(&h, "", nullptr, pasteRuns(1), true));
  EXPECT_EQ(d.paper->getLayerCount(), 4);
  EXPECT_EQ(d.log().size(), 1u);
}

// A w x h channel whose pixel (x, y) is x + 8 y.
std::unique_ptr<TChannel> pasteChannel(Integer w, Integer h) {
  auto c = std::make_unique<TChannel>(w, h);
  for (Integer y = 0; y < h; ++y)
    for (Integer x = 0; x < w; ++x) *c->seekCheck(x, y) = Byte(x + 8 * y);
  return c;
}

TEST(PaperLayerPaste, AChannelBecomesTheCurrentSelectionAndUndoes) {
  PasteDoc d;
  CMaskMngr* mm = d.paper->__getMaskMngr();
  const Integer before = mm->getMaskCount();
  const Integer cur = mm->getCurIndex();
  const auto ch = pasteChannel(8, 6);
  ASSERT_TRUE(d.paper->eventPasteMask(before, ch.get(), {2, 3}, u"Sel", true));
  ASSERT_EQ(mm->getMaskCount(), before + 1);
  const CMaskData* md = mm->getMask(before);
  EXPECT_EQ(mm->getCurIndex(), before);
  EXPECT_EQ(md->viewPos(), (TPoint{2, 3}));
  EXPECT_EQ(md->Caption(), u"Sel");
  EXPECT_EQ(md->Image()->getColor(7, 5), 47u);
  EXPECT_EQ(md->Image()->getColor(3, 1), 11u);
  EXPECT_TRUE(d.paper->isMaskEnable());
  EXPECT_TRUE(d.paper->isMaskVisible());
  EXPECT_EQ(d.log(), (std::vector<std::string>{"alphaPaste 33 0 " + std::to_string(before) +
                                               " 8x6 0 2,3 Sel"}));
  const CUndoData* rec = d.paper->getUndoMngr()->getTopUndo();
  ASSERT_EQ(rec->cmdName, udcnMaskPaste);
  EXPECT_EQ(rec->dataVal2.w0, cur);
  EXPECT_EQ(rec->dataVal2.w1, before);
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(mm->getMaskCount(), before);
  EXPECT_EQ(mm->getCurIndex(), cur);
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(mm->getMask(before), md);
  EXPECT_EQ(mm->getCurIndex(), before);
}

TEST(PaperLayerPaste, ARefusedSelectionLeavesNoRecordAndIsFreedOnce) {
  // Under ASan: the list frees the refused selection, the record made for it goes untouched.
  PasteDoc d;
  struct Recording {
    Recording() { test::SpyRecorder::recording = true; }
    ~Recording() { test::SpyRecorder::recording = test::SpyRecorder::failAlphaPaste = false; }
  } recording;
  CMaskMngr* mm = d.paper->__getMaskMngr();
  const Integer count = mm->getMaskCount();
  const auto ch = pasteChannel(4, 4);
  ASSERT_TRUE(d.paper->eventPasteMask(0, ch.get(), {0, 0}, u"a", true));
  const Integer steps = d.paper->getUndoMngr()->getUndoCnt();
  test::recorderLog().clear();
  EXPECT_FALSE(d.paper->eventPasteMask(count + 5, ch.get(), {0, 0}, u"b", true));
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), steps);
  EXPECT_EQ(d.paper->getUndoMngr()->getTopUndo()->dataObj.as<CMaskData>(), mm->getMask(0));
  EXPECT_EQ(d.log().size(), 3u);
  EXPECT_EQ(d.log()[1], "undoEvent");
  EXPECT_EQ(mm->getMaskCount(), count + 1);
  // A failed write, a nil channel and a negative index change nothing.
  test::recorderLog().clear();
  test::SpyRecorder::failAlphaPaste = true;
  EXPECT_FALSE(d.paper->eventPasteMask(0, ch.get(), {0, 0}, u"c", true));
  test::SpyRecorder::failAlphaPaste = false;
  test::SpyRecorder::recording = false;  // undo below without the stream's steps
  EXPECT_FALSE(d.paper->eventPasteMask(0, nullptr, {0, 0}, u"d", true));
  EXPECT_FALSE(d.paper->eventPasteMask(-1, ch.get(), {0, 0}, u"e", true));
  EXPECT_EQ(mm->getMaskCount(), count + 1);
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), steps);
  // The undo step left stands: the first paste still goes and comes back.
  ASSERT_TRUE(test::undoOnce(*d.paper));
  EXPECT_EQ(mm->getMaskCount(), count);
  ASSERT_TRUE(test::redoOnce(*d.paper));
  EXPECT_EQ(mm->getMaskCount(), count + 1);
}

TEST(PaperLayerPaste, ReplayedTextAndSelectionPastesMatch) {
  SZlyHeader h = makeDefaultZlyHeader({32, 32});
  h.layerType = ltText;
  h.viewPos = TPoint{2, 1};
  const SBlkTextData td{{3, 4}, {1, 2, 10, 8}, 2, 0, 0, 1, 2};
  const auto ch = pasteChannel(9, 5);
  PasteDoc a, b;
  for (PasteDoc* d : {&a, &b}) {
    const bool u = d == &a;
    const Integer at = d->paper->__getMaskMngr()->getMaskCount();
    ASSERT_TRUE(d->paper->eventPasteNewTextLayer(&h, "t", &td, pasteRuns(2), u));
    ASSERT_TRUE(d->paper->eventPasteMask(at, ch.get(), {1, -1}, u"s", u));
  }
  ASSERT_EQ(a.paper->getLayerCount(), b.paper->getLayerCount());
  for (Integer i = 0; i < a.paper->getLayerCount(); ++i) {
    EXPECT_EQ(a.at(i)->LayerType(), b.at(i)->LayerType());
    EXPECT_EQ(a.at(i)->Caption(), b.at(i)->Caption());
    EXPECT_EQ(a.at(i)->ViewPos(), b.at(i)->ViewPos());
    EXPECT_EQ(a.at(i)->textBox(), b.at(i)->textBox());
    EXPECT_EQ(a.at(i)->textDstPos(), b.at(i)->textDstPos());
  }
  EXPECT_EQ(a.paper->ActiveLayer(), b.paper->ActiveLayer());
  const CMaskMngr* ma = a.paper->__getMaskMngr();
  const CMaskMngr* mb = b.paper->__getMaskMngr();
  ASSERT_EQ(ma->getMaskCount(), mb->getMaskCount());
  EXPECT_EQ(ma->getCurIndex(), mb->getCurIndex());
  const CMaskData* sa = ma->getActiveMask();
  const CMaskData* sb = mb->getActiveMask();
  EXPECT_EQ(sa->viewPos(), sb->viewPos());
  EXPECT_EQ(sa->Caption(), sb->Caption());
  EXPECT_TRUE(test::sameValues(test::flatten(*sa->Image()), test::flatten(*sb->Image())));
  EXPECT_EQ(b.paper->isMaskEnable(), true);
}

}  // namespace
}  // namespace vg
