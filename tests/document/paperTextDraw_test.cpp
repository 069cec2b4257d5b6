// Text typed on the canvas: the editor the document holds, the text drawn into the flow image
// while it is typed, committed into a layer's text images or into the selection with its undo
// step and event, replayed, and the older text tool's replay.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/fakeGlyphs.h"
#include "core/pixelPut.h"
#include "document/paper.h"
#include "layers/textLayout.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A 64 x 48 document with a raster layer and an empty text layer above it, active.
struct TypingDoc {
  test::SpyScope spy;
  test::FakeGlyphEngine glyphs;
  test::ScopedGlyphEngine glyphScope{&glyphs};
  std::unique_ptr<TPaper> paper = test::makePaper();
  Integer text = -1;
  TypingDoc() {
    paper->eventEditCreate("x", paper->FlowImage(), 64, 48, 72, false, true);
    text = paper->CreateLayer(paper->getLayerCount(), 64, 48, LM_STD, 255, true);
    at(text)->setLayerType(ltText);
    paper->EventLayerActive(paper->FlowImage(), text, emLayerImage);
    test::recorderLog().clear();
  }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  TMTC* flow() const { return paper->FlowImage()->getImage(0); }
  bool undo() { return test::undoOnce(*paper); }
  bool redo() { return test::redoOnce(*paper); }
  // Commits the text as the text tool does: the edit recorded and drawn, then stored in the
  // layer. Answers the box the text covers.
  sBox commit(TFontList& runs, TPoint pos, sBox box, bool newLayer) {
    EXPECT_TRUE(paper->eventDrawText(text, &runs, pos, box, true, newLayer, false));
    CLayerData* ld = at(text);
    auto copy = std::make_shared<TFontList>();
    copy->copyAll(&runs);
    ld->setTextList(copy);
    ld->setTextDstPos(pos);
    ld->setTextBox(box);
    ld->setCaption("typed");
    return box;
  }
};

std::vector<Cardinal> pixelsOf(const TMTC* img) {
  std::vector<Cardinal> v;
  for (Integer y = 0; img != nullptr && y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) v.push_back(img->getColor(x, y));
  return v;
}

std::vector<std::vector<Cardinal>> textImagesOf(const CLayerData* ld) {
  std::vector<std::vector<Cardinal>> v;
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) v.push_back(pixelsOf(ld->TextImages(k)));
  return v;
}

TEST(PaperTextDraw, TextImagesAreSizedInWholeSixteenPixelSteps) {
  TypingDoc d;
  auto runs = test::fakeText(u"A");
  ASSERT_TRUE(d.at(d.text)->drawTextImages(*runs, {5, 12}, sBox{3, 4, 33, 17}));
  const sSize want[] = {{48, 32}, {24, 16}, {12, 8}, {6, 4}, {3, 2}};
  for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
    const TMTC* img = d.at(d.text)->TextImages(k);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ((sSize{img->Width(), img->Height()}), want[k]) << "level " << k;
  }
}

TEST(PaperTextDraw, CommittingANewTextRecordsItAndDrawsTheTextImages) {
  TypingDoc d;
  auto runs = test::fakeText(u"AB\r\nC");
  const TPoint pos{20, 30};
  const sBox box = d.commit(*runs, pos, sBox{}, true);
  sBox want;
  ASSERT_TRUE(calcTextBox(*runs, pos, want));
  EXPECT_EQ(box, want);
  ASSERT_EQ(test::recorderLog().size(), 1u);
  EXPECT_EQ(test::recorderLog()[0], "drawText 1 64x48 at 20,30 box 0,0,0,0 runs 5 new");
  // The images hold the text as every later redraw of the layer draws it.
  const auto drawn = textImagesOf(d.at(d.text));
  ASSERT_TRUE(d.at(d.text)->redrawText());
  EXPECT_EQ(textImagesOf(d.at(d.text)), drawn);
  EXPECT_EQ(d.at(d.text)->TextImages(0)->getColor(pos.x - box.x + 2, pos.y - box.y - 2),
            0xFF000000u);
  EXPECT_EQ(d.paper->LastUpdateRect(), boxToRect(box));
  // The picture shows the text at its place.
  d.paper->UpdateMergedImages(nullptr);
  EXPECT_EQ(d.paper->VRAM()->getColor(pos.x + 2, pos.y - 2) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(d.paper->VRAM()->getColor(pos.x + 2, pos.y + 8) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(d.paper->VRAM()->getColor(pos.x + 30, pos.y - 2) & 0x00FFFFFFu, 0xFFFFFFu);
  // Undo takes the new layer away again, redo brings it back.
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.paper->getLayerCount(), 1);
  ASSERT_TRUE(d.redo());
  ASSERT_EQ(d.paper->getLayerCount(), 2);
  EXPECT_EQ(d.at(d.text)->LayerType(), ltText);
}

TEST(PaperTextDraw, AnOldBoxReachingFurtherLeftDoesNotShiftTheText) {
  TypingDoc d;
  auto runs = test::fakeText(u"AB");
  const sBox box = d.commit(*runs, {30, 30}, sBox{2, 3, 60, 40}, false);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{2, 3, 62, 43}));
  const auto drawn = textImagesOf(d.at(d.text));
  d.at(d.text)->setTextBox(box);
  ASSERT_TRUE(d.at(d.text)->redrawText());
  EXPECT_EQ(textImagesOf(d.at(d.text)), drawn);
}

TEST(PaperTextDraw, EditingATextIsUndoneAndRedoneWhole) {
  TypingDoc d;
  auto first = test::fakeText(u"AB");
  const sBox box1 = d.commit(*first, {10, 20}, sBox{}, true);
  d.at(d.text)->setCaption("AB");
  const auto images1 = textImagesOf(d.at(d.text));
  test::recorderLog().clear();
  auto second = test::fakeText(u"ABCD");
  const sBox box2 = d.commit(*second, {12, 24}, box1, false);
  EXPECT_EQ(test::recorderLog().back(), "drawText 1 64x48 at 12,24 box " + std::to_string(box1.x) +
                                            "," + std::to_string(box1.y) + "," +
                                            std::to_string(box1.w) + "," + std::to_string(box1.h) +
                                            " runs 4");
  const auto images2 = textImagesOf(d.at(d.text));
  ASSERT_TRUE(d.undo());
  CLayerData* ld = d.at(d.text);
  EXPECT_EQ(ld->textList()->getText(), u"AB");
  EXPECT_EQ(ld->textDstPos(), (TPoint{10, 20}));
  EXPECT_EQ(ld->textBox(), box1);
  EXPECT_EQ(textImagesOf(ld), images1);
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(ld->textList()->getText(), u"ABCD");
  EXPECT_EQ(ld->textDstPos(), (TPoint{12, 24}));
  EXPECT_EQ(ld->textBox(), box2);
  EXPECT_EQ(textImagesOf(ld), images2);
}

TEST(PaperTextDraw, TypingPreviewsInTheFlowImageAndErasesTheOldPlace) {
  TypingDoc d;
  auto runs = test::fakeText(u"A");
  TPoint pos{10, 20};
  sBox box{};
  ASSERT_TRUE(d.paper->eventDrawText(d.text, runs.get(), pos, box, false, false, false));
  EXPECT_TRUE(test::recorderLog().empty());
  // Glyph A: black box 6 x 8 with its origin 1 right of the pen and 8 above the baseline.
  EXPECT_EQ(d.flow()->getColor(12, 15) >> 24, 255u);
  EXPECT_EQ(d.at(d.text)->TextImages(0)->Width(), 0);
  const sBox first = box;
  pos = {40, 20};
  ASSERT_TRUE(d.paper->eventDrawText(d.text, runs.get(), pos, box, false, false, false));
  EXPECT_EQ(d.flow()->getColor(12, 15) >> 24, 0u);
  EXPECT_EQ(d.flow()->getColor(42, 15) >> 24, 255u);
  EXPECT_EQ(d.paper->LastUpdateRect(), rectUnion(boxToRect(first), boxToRect(box)));
}

TEST(PaperTextDraw, MaskTextReplacesTheSelectionShownAndOn) {
  TypingDoc d;
  auto runs = test::fakeText(u"A");
  runs->FMask = true;
  TPoint pos{10, 20};
  sBox box{};
  // While typed: only the flow image shows the text; the coverage is cleared after each draw.
  ASSERT_TRUE(d.paper->eventDrawText(d.text, runs.get(), pos, box, false, false, false));
  EXPECT_EQ(d.flow()->getColor(0, 0), 0x88FF0000u);
  EXPECT_EQ(d.flow()->getColor(12, 15), 0x88FFFFFFu);
  EXPECT_EQ(d.paper->FlowImage()->getMask(0)->PixelGet(12, 15), 0u);
  // Committed: the coverage becomes the active selection.
  ASSERT_TRUE(d.paper->eventDrawText(d.text, runs.get(), pos, box, true, false, false));
  const CMaskData* sel = d.paper->__getMaskMngr()->getActiveMask();
  ASSERT_NE(sel, nullptr);
  ASSERT_NE(sel->Image(), nullptr);
  EXPECT_EQ(sel->Image()->PixelGet(12, 15), 255u);
  EXPECT_EQ(sel->Image()->PixelGet(30, 15), 0u);
  EXPECT_TRUE(d.paper->isMaskEnable());
  EXPECT_TRUE(d.paper->isMaskVisible());
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 64, 48}));
  ASSERT_FALSE(test::recorderLog().empty());
  EXPECT_NE(test::recorderLog().back().find(" mask"), std::string::npos);
  // The flow image holds the layer again.
  EXPECT_EQ(d.flow()->getColor(0, 0) >> 24, 0u);
  ASSERT_TRUE(d.undo());
  sel = d.paper->__getMaskMngr()->getActiveMask();
  EXPECT_TRUE(sel == nullptr || sel->Image() == nullptr || sel->Image()->PixelGet(12, 15) == 0u);
}

TEST(PaperTextDraw, AReplayedTextEqualsTheCommittedOne) {
  TypingDoc live, replay;
  auto runs = test::fakeText(u"AB\r\nCD");
  const TPoint pos{20, 30};
  const sBox liveBox = live.commit(*runs, pos, sBox{4, 4, 8, 8}, false);
  auto played = test::fakeText(u"AB\r\nCD");
  TPoint p = pos;
  sBox box{4, 4, 8, 8};
  ASSERT_TRUE(replay.paper->eventDrawText(replay.text, played.get(), p, box, false, false, true));
  EXPECT_TRUE(test::recorderLog().size() == 1u);  // the live commit only
  const CLayerData* a = live.at(live.text);
  const CLayerData* b = replay.at(replay.text);
  EXPECT_EQ(b->textBox(), liveBox);
  EXPECT_EQ(b->textDstPos(), pos);
  EXPECT_EQ(b->Caption(), "ABCD");
  EXPECT_EQ(textImagesOf(b), textImagesOf(a));
  // The replay asked the glyph engine only for stored glyphs.
  EXPECT_EQ(replay.glyphs.fresh, 0);
  // A layer index naming nothing is refused.
  EXPECT_FALSE(replay.paper->eventDrawText(9, played.get(), p, box, false, false, true));
}

TEST(PaperTextDraw, OlderTextToolReplayCopiesTheColouredCoverage) {
  TypingDoc d;
  TStroke stroke;
  // The older tool paints through the document's pen, as a drawing window's document does.
  const sBox box{4, 5, 3, 2};
  EXPECT_FALSE(d.paper->eventDrawTextOld(0, &stroke, &box, false));
  d.paper->startPaintMode();
  stroke.SetDrawLayer(0);
  stroke.SetDrawColor(0x000000FFu);
  d.paper->EventLayerActive(d.paper->FlowImage(), 0, emLayerImage);
  TChannel* alpha = d.paper->FlowImage()->getMask(0);
  alpha->fillBox(4, 5, 3, 2, 255);
  ASSERT_TRUE(d.paper->eventDrawTextOld(0, &stroke, &box, true));
  EXPECT_EQ(d.at(0)->Image()->getColor(5, 6) & 0x00FFFFFFu, 0x0000FFu);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{4, 5, 7, 7}));
  EXPECT_EQ(alpha->PixelGet(5, 6), 0u);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.at(0)->Image()->getColor(5, 6) & 0x00FFFFFFu, 0xFFFFFFu);
  EXPECT_FALSE(d.paper->eventDrawTextOld(9, &stroke, &box, false));
}

// An editor of the test's own: counts how many are alive.
struct CountingEditor final : ICustomTextEditor {
  static inline int alive = 0;
  static inline bool gotUndoMask = false;
  CountingEditor(TPoint p, sBox b, bool mask) : pos(p), box(b) {
    runs.FMask = mask;
    ++alive;
  }
  ~CountingEditor() override { --alive; }
  TPoint textDstPos() const override { return pos; }
  sBox textRenderBox() const override { return box; }
  const TFontList* textRuns() const override { return &runs; }
  void setUndoMask(const CBlockVCH* m) override { gotUndoMask = m != nullptr; }
  TPoint pos;
  sBox box;
  TFontList runs;
};

std::unique_ptr<ICustomTextEditor> makeCountingEditor(platform::IFontEngine*, TPoint p,
                                                      const sBox& b, const TFontList*, bool mask,
                                                      bool) {
  return std::make_unique<CountingEditor>(p, b, mask);
}

struct FactoryScope {
  explicit FactoryScope(TCustomTextEditorFactory f) : saved(setCustomTextEditorFactory(f)) {}
  ~FactoryScope() { setCustomTextEditorFactory(saved); }
  TCustomTextEditorFactory saved;
};

TEST(PaperTextDraw, TheEditorsLifeSwitchesTheFlowImageShown) {
  TypingDoc d;
  {
    FactoryScope none(nullptr);
    EXPECT_FALSE(d.paper->createCustomTextEditor(nullptr, {1, 2}, {}, nullptr, false, true));
    EXPECT_FALSE(d.paper->HasCustomTextEditor());
  }
  FactoryScope scope(&makeCountingEditor);
  ASSERT_TRUE(d.paper->createCustomTextEditor(nullptr, {1, 2}, {}, nullptr, false, true));
  EXPECT_TRUE(d.paper->HasCustomTextEditor());
  EXPECT_TRUE(d.paper->UseFlowImage());
  EXPECT_FALSE(d.paper->MergeFlowImageLast());
  EXPECT_FALSE(d.paper->useFlowImageWithTextSelect());
  // A second editor frees the first; typed as a selection, it keeps the active one.
  CMaskMngr* mm = d.paper->__getMaskMngr();
  TChannel ch(64, 48);
  ch.PixelFill(255);
  PMaskData old;
  ASSERT_TRUE(mm->replaceMask(mm->getCurIndex(), &ch, {64, 48}, {0, 0}, old, matNew));
  ASSERT_TRUE(d.paper->createCustomTextEditor(nullptr, {3, 4}, {3, 4, 5, 6}, nullptr, true, false));
  EXPECT_EQ(CountingEditor::alive, 1);
  EXPECT_TRUE(d.paper->MergeFlowImageLast());
  EXPECT_TRUE(d.paper->useFlowImageWithTextSelect());
  EXPECT_TRUE(CountingEditor::gotUndoMask);
  d.paper->destroyCustomTextEditor(true);
  EXPECT_EQ(CountingEditor::alive, 0);
  EXPECT_FALSE(d.paper->HasCustomTextEditor());
  EXPECT_FALSE(d.paper->UseFlowImage());
  EXPECT_FALSE(d.paper->MergeFlowImageLast());
  EXPECT_FALSE(d.paper->useFlowImageWithTextSelect());
}

TEST(PaperTextDraw, TextTypedAsASelectionShowsOverATransparentPaper) {
  // Canvas hidden and the raster layer hidden: the paper alone composites transparent.
  for (const bool mask : {true, false}) {
    SCOPED_TRACE(mask);
    TypingDoc d;
    FactoryScope scope(&makeCountingEditor);
    ASSERT_TRUE(d.paper->switchVisCanvasColor(false, false, false, false));
    d.at(0)->setVisible(false);
    ASSERT_TRUE(d.paper->createCustomTextEditor(nullptr, {10, 20}, {}, nullptr, mask, true));
    auto runs = test::fakeText(u"A");
    runs->FMask = mask;
    TPoint pos{10, 20};
    sBox box{};
    ASSERT_TRUE(d.paper->eventDrawText(d.text, runs.get(), pos, box, false, false, false));
    d.paper->UpdateMergedImages(nullptr);
    const TTC* merged = d.paper->MergedImage(0);
    if (mask) {
      // The selection's tint and the glyph keep their own alpha on the transparent paper.
      EXPECT_EQ(merged->getColor(0, 0), 0x88FF0000u);
      EXPECT_EQ(merged->getColor(12, 15), 0x88FFFFFFu);
      // Over the canvas shown the tint is mixed in at its alpha, as before.
      ASSERT_TRUE(d.paper->switchVisCanvasColor(true, false, false, false));
      d.paper->UpdateMergedImages(nullptr);
      sBGRA px;
      px.setWord(0xFFFFFFFFu);
      blendPixelBySourceAlpha(&px, 0x88FF0000u, 255);
      EXPECT_EQ(merged->getColor(0, 0), px.word());
    } else {
      // Plain text shows through its layer, at the glyph only.
      EXPECT_EQ(merged->getColor(0, 0) >> 24, 0u);
      EXPECT_EQ(merged->getColor(12, 15) >> 24, 255u);
    }
    d.paper->destroyCustomTextEditor(true);
  }
}

TEST(PaperTextDraw, CopyToTextLayerStoresTheEditorsText) {
  TypingDoc d;
  FactoryScope scope(&makeCountingEditor);
  d.paper->copyToTextLayer();  // no editor: nothing
  EXPECT_EQ(d.at(d.text)->textList(), nullptr);
  d.paper->EventLayerActive(d.paper->FlowImage(), 0, emLayerImage);
  ASSERT_TRUE(
      d.paper->createCustomTextEditor(nullptr, {7, 8}, {6, 1, 20, 9}, nullptr, false, true));
  auto* ed = static_cast<CountingEditor*>(d.paper->CustomTextEditor());
  ed->runs.add(test::fakeChar(u'X'));
  ed->runs.add(test::fakeChar(u'\r'));
  ed->runs.add(test::fakeChar(u'\n'));
  ed->runs.add(test::fakeChar(u'Y'));
  d.paper->copyToTextLayer();
  const CLayerData* ld = d.at(0);
  EXPECT_EQ(ld->LayerType(), ltText);
  ASSERT_NE(ld->textList(), nullptr);
  EXPECT_EQ(ld->textList()->count(), 4);
  EXPECT_NE(ld->textList()->get(0), ed->runs.get(0));
  EXPECT_EQ(ld->textDstPos(), (TPoint{7, 8}));
  EXPECT_EQ(ld->textBox(), (sBox{6, 1, 20, 9}));
  EXPECT_EQ(ld->Caption(), "XY");
  ASSERT_NE(ld->TextImages(0), nullptr);
  d.paper->destroyCustomTextEditor(false);
}

}  // namespace
}  // namespace vg
