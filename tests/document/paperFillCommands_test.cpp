// The document's fill commands: figures, whole-layer fills, alpha commands and erasing inside
// the selection, with what they record and push for undo.
#include <gtest/gtest.h>

#include <memory>

#include "brush/pixelSetters.h"
#include "brush/stroke.h"
#include "core/vch.h"
#include "document/fillMngr.h"
#include "document/paper.h"
#include "document/selectionView.h"
#include "layers/maskData.h"
#include "paperFixture.h"

namespace vg {
namespace {

// The enabled selection of a document as its strokes read it.
struct SelectionWindow final : IPaintWindow {
  // The view is mutable because enabledSelection() is const yet points it at the document's active
  // selection on each call. The pointer handed out is to this member, so it lives as long as the
  // window and follows the latest call.
  TPaper* paper = nullptr;
  mutable TMaskSelectionView view;
  ePaintLevel paintLevel() const override { return PAINT_LEVEL_kX6; }
  IPaintSelection* enabledSelection() const override {
    if (!paper->isMaskEnable()) return nullptr;
    view.setMask(paper->getActiveMaskData());
    return &view;
  }
  TEditMode editMode() const override { return paper->EditMode(); }
  TPoint layerViewPos() const override { return paper->getActiveLayerData()->ViewPos(); }
  TPoint layerMaskViewPos() const override { return paper->getActiveLayerData()->MaskViewPos(); }
};

// A 32 x 32 document with a spy recorder, a stroke at full opacity and a selection window.
struct CmdDoc {
  // As the first member, the spy is installed before the paper is made and removed after it is
  // destroyed.
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  TStroke stroke;
  SelectionWindow window;
  // The document is created before the stroke and the window are attached, and the log is cleared
  // last, so a test starts with an empty log and one layer at index 0.
  CmdDoc() {
    paper->eventEditCreate("c", paper->FlowImage(), 32, 32, 72, false, false);
    paper->setActiveStroke(&stroke);
    window.paper = paper.get();
    paper->setPaintWindow(&window);
    stroke.setOpaque(1.0f);
    stroke.SetDrawColor(0xFF010203u);
    test::recorderLog().clear();
  }
  TFlowImage* flow() const { return paper->FlowImage(); }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  // The new layer goes on top and becomes the active one, with its image being edited. The first
  // call in a test therefore answers 1, the index seen in the expected log lines.
  Integer layer(Integer w = 32, Integer h = 32) {
    const Integer i = paper->CreateLayer(paper->getLayerCount(), w, h, LM_STD, 255, true);
    paper->EventLayerActive(flow(), i, emLayerImage);
    return i;
  }
  // A saved selection of the paper's size, active: value v over the box.
  void select(sBox box, Byte v) {
    // The selection is filled directly, so its reduced levels must be refreshed by hand. It goes
    // in at index 0, which moves earlier selections up, and the index answered becomes the current
    // one. The box is position and size: {4, 4, 8, 8} ends at 12.
    auto sel = std::make_unique<CMaskData>(0, 32, 32);
    sel->Image()->fillArea(&box, v);
    sel->updateMipmap();
    CMaskMngr* mm = paper->__getMaskMngr();
    mm->setCurIndex(mm->insertAt(0, std::move(sel)));
  }
  Integer undoCount() const { return paper->getUndoMngr()->getUndoCnt(); }
  std::vector<std::string>& log() { return test::recorderLog(); }
  bool undo() {
    Integer idx;
    TRect r;
    udUpdateType t;
    return paper->eventLayerUndo(flow(), idx, r, t);
  }
  bool redo() {
    Integer idx;
    TRect r;
    udUpdateType t;
    return paper->eventLayerRedo(flow(), idx, r, t);
  }
};

// Copies the pixels into an image of its own, of the layer's size and not the paper's, so later
// commands and undo steps on the layer leave the copy unchanged.
std::unique_ptr<TMTC> snapshot(const CLayerData* ld) {
  auto m = std::make_unique<TMTC>(ld->Image()->Width(), ld->Image()->Height());
  for (Integer y = 0; y < m->Height(); ++y)
    for (Integer x = 0; x < m->Width(); ++x)
      m->seekPixel(x, y)->setWord(ld->Image()->getColor(x, y));
  return m;
}

TEST(PaperFillCommands, FillAllCoversTheWholeImageAndUndoes) {
  CmdDoc d;
  // Larger than the 32 x 32 paper and shifted, so a fill limited to the visible part would miss
  // pixel (47, 39).
  const Integer i = d.layer(48, 40);
  d.at(i)->setViewPos({8, 4});
  // One half-transparent pixel gives undo something to restore other than an empty layer.
  d.at(i)->Image()->setPixel(3, 3, 0x80FFFFFFu);
  const auto before = snapshot(d.at(i));
  const Integer undos = d.undoCount();
  ASSERT_TRUE(d.paper->eventFillAll(d.flow(), i, 0xFF112233u, true, true));
  EXPECT_EQ(d.at(i)->Image()->getColor(0, 0), 0xFF112233u);
  EXPECT_EQ(d.at(i)->Image()->getColor(47, 39), 0xFF112233u);
  EXPECT_EQ(d.stroke.DrawColor(), 0xFF010203u);  // the stroke's colour came back
  EXPECT_EQ(d.log(), (std::vector<std::string>{"fill 1 ff112233 (0,0) (0,0) 0"}));
  EXPECT_EQ(d.undoCount(), undos + 1);
  // The view position is subtracted: 48 x 40 pixels seen from (8, 4) start at (-8, -4) and end at
  // (48 - 8, 40 - 4) = (40, 36).
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{-8, -4, 40, 36}));
  const auto after = snapshot(d.at(i));
  ASSERT_TRUE(d.undo());
  EXPECT_SAME_IMAGE(*snapshot(d.at(i)), *before);
  ASSERT_TRUE(d.redo());
  EXPECT_SAME_IMAGE(*snapshot(d.at(i)), *after);
  // Replayed: the same pixels, nothing recorded or pushed.
  const Integer j = d.layer(48, 40);
  ASSERT_TRUE(d.paper->eventFillAll(d.flow(), j, 0xFF112233u, false, false));
  EXPECT_EQ(d.at(j)->Image()->getColor(47, 39), 0xFF112233u);
  EXPECT_EQ(d.log().size(), 1u);
}

TEST(PaperFillCommands, FillAllWithAnEnabledSelectionIsWeightedByIt) {
  CmdDoc d;
  const Integer i = d.layer();
  d.select({4, 4, 8, 8}, 128);
  d.paper->setSelectionEnabled(true);
  // Only the last flag differs from the recorded call above, and the log stays empty: it is the
  // one that decides on recording.
  ASSERT_TRUE(d.paper->eventFillAll(d.flow(), i, 0xFF0000FFu, true, false));
  EXPECT_EQ(d.at(i)->Image()->getColor(2, 2) >> 24, 0u);  // outside
  EXPECT_EQ(d.at(i)->Image()->getColor(20, 20) >> 24, 0u);
  const Cardinal in = d.at(i)->Image()->getColor(6, 6);
  // A selection value of 128 lets through about half of the opaque colour, so the alpha is checked
  // as a range around 128 and not as an exact value.
  EXPECT_GT(in >> 24, 100u);
  EXPECT_LT(in >> 24, 160u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{4, 4, 12, 12}));
  EXPECT_TRUE(d.log().empty());
}

TEST(PaperFillCommands, FiguresRecordTheirCodes) {
  CmdDoc d;
  const Integer i = d.layer();
  ASSERT_TRUE(d.paper->eventFillRect(d.flow(), i, {2, 2}, {5, 6}, true, true));
  // The rectangle's far corner counts as filled: (5, 6) gives edges at 6 and 7.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{2, 2, 6, 7}));
  EXPECT_EQ(d.at(i)->Image()->getColor(3, 3), 0xFF010203u);
  const TPointF tri[] = {{10, 2}, {20, 12}, {2, 14}};
  ASSERT_TRUE(d.paper->eventFillPolygon(d.flow(), i, tri, 3, true, true, true));
  ASSERT_TRUE(d.paper->eventFillEllipse(d.flow(), i, 1, {4, 16}, {28, 30}, false, true, true));
  EXPECT_EQ(d.at(i)->Image()->getColor(16, 23), 0xFF010203u);
  // Outside the layer: false, nothing recorded.
  EXPECT_FALSE(d.paper->eventFillRect(d.flow(), i, {40, 40}, {50, 50}, true, true));
  EXPECT_FALSE(d.paper->eventFillRect(d.flow(), 9, {1, 1}, {5, 5}, true, true));
  // The rectangle uses the short form, while the ellipse adds its anti-alias and alpha flags, 0
  // and 1, before the code 10. The colour is written as 0 although the stroke draws with 0x010203,
  // and the two refused rectangles leave no line.
  EXPECT_EQ(d.log(), (std::vector<std::string>{
                         "fill 1 0 (2,2) (5,6) 1",
                         "poly 1 3 (10,2) (20,12) (2,14) 1 1 11",
                         "fill 1 0 (4,16) (28,30) 0 1 10",
                     }));
  EXPECT_EQ(d.undoCount(), 3);
  // Each figure undoes to the pixels before it.
  ASSERT_TRUE(d.undo());
  // (16, 23) is the middle of the ellipse's box, (4 + 28) / 2 and (16 + 30) / 2, so it is painted
  // by the ellipse and empty again after one undo.
  EXPECT_EQ(d.at(i)->Image()->getColor(16, 23) >> 24, 0u);
}

TEST(PaperFillCommands, MaskFiguresAndTheWholeMaskFill) {
  CmdDoc d;
  const Integer i = d.layer();
  ASSERT_TRUE(d.at(i)->CreateLayerMask(lmHide));
  d.at(i)->setMaskViewPos({-10, 5});
  d.paper->EventLayerActive(d.flow(), i, emLayerMask);
  ASSERT_EQ(d.paper->EditMode(), emLayerMask);
  d.stroke.SetMaskFGValue(200);
  ASSERT_TRUE(d.paper->EventLayermaskFill(d.flow(), i, 77, true));
  // 4d is the 77 passed in, in hexadecimal. The corners are the paper in the mask's coordinates:
  // from (-10, 5) to (-10 + 32, 5 + 32) = (22, 37).
  EXPECT_EQ(d.log(), (std::vector<std::string>{"fill 1 4d (-10,5) (22,37) 16"}));
  // The mask's pixels on the paper hold the stroke's mask value.
  const CBlockVCH* m = d.at(i)->LayerMask();
  // The pixels get the stroke's 200 and not the 77 of the call. Columns 0 and 21 are the first and
  // last that the area from -10 to 22 has on the mask.
  EXPECT_EQ(m->getColor(0, 5), 200u);
  EXPECT_EQ(m->getColor(21, 31), 200u);
  EXPECT_EQ(d.undoCount(), 1);
  const TPointF tri[] = {{1, 6}, {12, 6}, {1, 20}};
  EXPECT_TRUE(d.paper->eventMaskFillPolygon(d.flow(), i, tri, 3, true, true, true));
  EXPECT_TRUE(d.paper->eventMaskFillEllipse(d.flow(), i, 1, {2, 6}, {12, 14}, true, false, true));
  EXPECT_EQ(d.log().back(), "fill 1 0 (2,6) (12,14) 1 0 17");
  // Only the polygon's code, the last two characters, is compared; the points before it are not
  // checked here.
  EXPECT_EQ(d.log()[1].substr(d.log()[1].size() - 2), "18");
  // Without a mask, or for a bad index: false.
  const Integer plain = d.layer();
  EXPECT_FALSE(d.paper->EventLayermaskFill(d.flow(), plain, 1, true));
  EXPECT_FALSE(d.paper->EventLayermaskFill(d.flow(), -1, 1, true));
  EXPECT_EQ(d.log().size(), 3u);
}

TEST(PaperFillCommands, AlphaCommands) {
  CmdDoc d;
  const Integer i = d.layer();
  d.at(i)->Image()->setPixel(5, 6, 0x40102030u);
  // The pixel was written straight into the image, so the reduced levels have to be refreshed
  // before a command relies on them.
  d.at(i)->updateMipmapCaches(false);
  ASSERT_TRUE(d.paper->eventLayerAlphaChannelFill(d.flow(), i, 0, true));
  // With alpha 0 only the one visible pixel can change, so the update covers just (5, 6). The next
  // call gives alpha to the empty pixels too and updates the whole layer.
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{5, 6, 6, 7}));
  ASSERT_TRUE(d.paper->eventLayerAlphaChannelFill(d.flow(), i, 128, true));
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 32, 32}));
  EXPECT_EQ(d.at(i)->Image()->getColor(9, 9) >> 24, 128u);
  ASSERT_TRUE(d.paper->eventLayerAlphaChannelNega(d.flow(), i, true));
  // The alpha is inverted: 255 - 128 = 127.
  EXPECT_EQ(d.at(i)->Image()->getColor(9, 9) >> 24, 127u);
  d.select({4, 4, 8, 8}, 255);
  // The index -1 stands for the active selection. Its values replace the alpha over the whole
  // layer, which is why (20, 20), outside the box, drops to 0.
  ASSERT_TRUE(d.paper->eventSelectCopyLayerAlphaChannel(d.flow(), i, -1, true));
  EXPECT_EQ(d.at(i)->Image()->getColor(9, 9) >> 24, 255u);
  EXPECT_EQ(d.at(i)->Image()->getColor(20, 20) >> 24, 0u);
  // The copy records the active selection's own index (0), not -1: a replay reads the packet's
  // word unsigned and would find no selection.
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layercmd 1 0 24", "layercmd 1 128 24",
                                               "layercmd 1 0 25", "selectcmd 1 0 21"}));
  EXPECT_EQ(d.undoCount(), 4);
  // Each alpha record undoes and redoes exactly.
  const auto now = snapshot(d.at(i));
  // The newest record goes first: undoing the copy brings back the inverted 127, undoing the
  // inversion the filled 128. Two redos must then give the snapshot again.
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.at(i)->Image()->getColor(9, 9) >> 24, 127u);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.at(i)->Image()->getColor(9, 9) >> 24, 128u);
  ASSERT_TRUE(d.redo());
  ASSERT_TRUE(d.redo());
  EXPECT_SAME_IMAGE(*snapshot(d.at(i)), *now);

  // Bad indices: false, unrecorded.
  const std::size_t logged = d.log().size();
  const Integer count = d.paper->getLayerCount();
  // The layer count is the first index past the top.
  for (Integer bad : {-2, count}) {
    EXPECT_FALSE(d.paper->eventLayerAlphaChannelFill(d.flow(), bad, 0, true));
    EXPECT_FALSE(d.paper->eventLayerAlphaChannelNega(d.flow(), bad, true));
    EXPECT_FALSE(d.paper->eventSelectCopyLayerAlphaChannel(d.flow(), bad, -1, true));
  }
  EXPECT_FALSE(d.paper->eventSelectCopyLayerAlphaChannel(d.flow(), i, 99, true));
  EXPECT_EQ(d.log().size(), logged);
  EXPECT_EQ(d.undoCount(), 4);
}

TEST(PaperFillCommands, ErasingInsideTheSelection) {
  CmdDoc d;
  const Integer i = d.layer();
  // Neither recorded nor pushed, so the log and the undo count below belong to the erase alone.
  d.paper->eventFillAll(d.flow(), i, 0xFF808080u, false, false);
  // An empty selection: false, nothing recorded.
  d.select({0, 0, 0, 0}, 0);
  EXPECT_FALSE(d.paper->eventLayerDeleteWithMaskEx(i, true));
  EXPECT_TRUE(d.log().empty());
  d.select({4, 4, 8, 8}, 255);
  ASSERT_TRUE(d.paper->eventLayerDeleteWithMaskEx(i, true));
  EXPECT_EQ(d.at(i)->Image()->getColor(5, 5) >> 24, 0u);
  EXPECT_EQ(d.at(i)->Image()->getColor(2, 2) >> 24, 255u);
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{4, 4, 12, 12}));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"layercmd 1 1 143"}));
  EXPECT_EQ(d.undoCount(), 1);

  // The older erase: the setters, the lock and the tone come back, also when it fails.
  TPenSurface& ps = d.stroke.penSurface();
  d.stroke.switchScreenTone(true, false);
  const Integer j = d.layer();
  d.paper->eventFillAll(d.flow(), j, 0xFF808080u, false, false);
  d.paper->setSelectionEnabled(true);
  // Run with the selection enabled, so the pen surface holds the setters chosen for exactly this
  // state before the erase is tried.
  d.paper->eventFillAll(d.flow(), j, 0xFF808080u, false, false);
  // What the setters' own choice gives for this stroke and document.
  const auto setter = ps.setPixel4;
  // If the erasing setter were already in place, finding it unchanged later would prove nothing.
  ASSERT_NE(setter, &erasePixelMasked);
  d.log().clear();
  ASSERT_TRUE(d.paper->eventLayerDeleteWithMask(j, 0xFFFFFFFFu, true, true));
  EXPECT_EQ(d.at(j)->Image()->getColor(5, 5) >> 24, 0u);
  EXPECT_EQ(d.at(j)->Image()->getColor(20, 20) >> 24, 255u);
  EXPECT_EQ(d.log(), (std::vector<std::string>{"fill 2 ffffffff (0,0) (0,0) 5"}));
  EXPECT_EQ(ps.setPixel4, setter);
  EXPECT_FALSE(ps.locked);
  EXPECT_TRUE(d.stroke.isScreenToneON());
  // Index 99 names no layer. The checks after it make sure that the early way out also leaves
  // setter, lock and screen tone as they were.
  EXPECT_FALSE(d.paper->eventLayerDeleteWithMask(99, 0, true, true));
  EXPECT_EQ(ps.setPixel4, setter);
  EXPECT_FALSE(ps.locked);
  EXPECT_TRUE(d.stroke.isScreenToneON());
  EXPECT_EQ(d.log().size(), 1u);
}

TEST(PaperFillCommands, GradationSetsTheEndsAndFills) {
  CmdDoc d;
  const Integer i = d.layer();
  // With the first flag true nothing is recorded even though the last one asks for it; the same
  // call with false writes its line.
  ASSERT_TRUE(d.paper->eventLayerGradation(d.flow(), i, {1, 2}, {30, 2}, true, true));
  EXPECT_TRUE(d.log().empty());
  ASSERT_TRUE(d.paper->eventLayerGradation(d.flow(), i, {1, 2}, {30, 2}, false, true));
  EXPECT_EQ(d.log(), (std::vector<std::string>{"fill 1 0 (1,2) (30,2) 2"}));
  EXPECT_FALSE(d.stroke.isGradationON());
  EXPECT_EQ(d.paper->LastUpdateRect(), (sRect{0, 0, 32, 32}));
}

TEST(PaperFillCommands, AnEdgeArrayThatCannotBeHadFailsEachHelper) {
  CmdDoc d;
  const Integer i = d.layer();
  // The limit is shared by the whole program. It is put back before the last checks, and the calls
  // in between use EXPECT, so a failing one still reaches the line that restores it.
  const std::size_t limit = CFillMngr::edgeArrayLimit();
  CFillMngr::setEdgeArrayLimit(8);
  const TPointF tri[] = {{10, 2}, {20, 12}, {2, 14}};
  EXPECT_FALSE(d.paper->eventFillRect(d.flow(), i, {2, 2}, {5, 6}, true, true));
  EXPECT_FALSE(d.paper->eventFillPolygon(d.flow(), i, tri, 3, true, true, true));
  EXPECT_FALSE(d.paper->eventFillEllipse(d.flow(), i, 1, {4, 16}, {28, 30}, true, true, true));
  EXPECT_FALSE(d.paper->eventFillAll(d.flow(), i, 0xFF00FF00u, true, true));
  CFillMngr::setEdgeArrayLimit(limit);
  EXPECT_TRUE(d.log().empty());
  // A failed helper must leave no trace: no event, no undo record and, below, no pixel.
  EXPECT_EQ(d.undoCount(), 0);
  EXPECT_EQ(d.at(i)->Image()->getColor(3, 3) >> 24, 0u);
}

}  // namespace
}  // namespace vg
