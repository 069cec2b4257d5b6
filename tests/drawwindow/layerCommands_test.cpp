// The window's layer commands through a real window: new layers (limit, text, dialog, sets),
// duplicating at the limit, clipping several layers, rasterising a raster layer, and the
// recorded step each success leaves, undone back to the same document.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "commandFixture.h"
#include "drawwindow/windowUndo.h"
#include "layers/layerMngr.h"

namespace vg {
namespace {

using test::CommandWindow;

TEST(LayerCommands, CreateLayerAtTheLimitAnswersFalse) {
  CommandWindow c;
  c.paper().__getLayerMngr()->setLayerLimit(c.paper().getLayerCount());
  const test::DocState before = c.state();
  const Integer events = c.events();
  EXPECT_FALSE(c.w().createLayer(LM_STD));
  EXPECT_EQ(c.state(), before);
  EXPECT_EQ(c.events(), events);
  // The duplicate finds no room either: the guard passed, so it answers true, but nothing was
  // copied and the document is not marked modified.
  const std::string caption = c.w().caption();
  EXPECT_TRUE(c.w().duplicateLayer());
  EXPECT_EQ(c.state(), before);
  EXPECT_FALSE(c.paper().Modified());
  EXPECT_EQ(c.w().caption(), caption);
}

// The add itself fails after the guard let it through: at the first paint level every new layer
// makes its own undo history, and that allocation is made to fail. Each way of adding a layer
// answers false and leaves the document, its modified flag, the caption and the recording.
TEST(LayerCommands, AFailingAddAnswersFalseAndChangesNothing) {
  const std::vector<std::pair<const char*, std::function<bool(TDrawWindow&)>>> adds = {
      {"createLayer", [](TDrawWindow& w) { return w.createLayer(LM_STD); }},
      {"createLayerDlg", [](TDrawWindow& w) { return w.createLayerDlg(); }},
      {"createTextLayer", [](TDrawWindow& w) { return w.createTextLayer(LM_STD); }},
  };
  for (const auto& [name, add] : adds) {
    SCOPED_TRACE(name);
    CommandWindow c;
    c.dialogs.runners.ShowNewLayerDialog = [](TNewLayerValue& v) {
      v.Color = 0xFF102030u;
      return true;
    };
    c.dialogs.install();
    ASSERT_TRUE(c.paper().switchPaintLevel(PAINT_LEVEL_kX1));
    c.paper().setModified(false);
    c.w().updateCaption(false);
    const test::DocState before = c.state();
    const Integer events = c.events();
    const std::string caption = c.w().caption();
    {
      test::WarningCapture warnings;
      test::ScopedHooks failing([](platform::Hooks& h) {
        h.createUndoMngr = [](Integer, Integer) -> std::unique_ptr<CLayerUndoSink> {
          throw std::bad_alloc();
        };
      });
      EXPECT_FALSE(add(c.w()));
      EXPECT_GE(warnings.count(), 1);
    }
    EXPECT_EQ(test::differs(c.state(), before), "");
    EXPECT_EQ(c.events(), events);
    EXPECT_FALSE(c.paper().Modified());
    EXPECT_EQ(c.w().caption(), caption);
    // The allocation back, the same command adds the layer.
    EXPECT_TRUE(add(c.w()));
    EXPECT_EQ(std::size_t(c.paper().getLayerCount()), before.layers.size() + 1);
  }
}

TEST(LayerCommands, CreateTextLayerIsNeitherRecordedNorUndoable) {
  CommandWindow c;
  const Integer events = c.events(), undos = c.undos(), count = c.paper().getLayerCount();
  ASSERT_TRUE(c.w().createTextLayer(LM_MUL));
  ASSERT_EQ(c.paper().getLayerCount(), count + 1);
  const CLayerData* l = c.paper().getActiveLayerData();
  EXPECT_EQ(l->LayerType(), ltText);
  EXPECT_EQ(l->mode(), LM_STD);
  EXPECT_EQ(l->Image()->Width(), 80);
  EXPECT_EQ(l->Image()->Height(), 60);
  EXPECT_EQ(l->Caption(), "テキスト");
  EXPECT_EQ(c.events(), events);
  EXPECT_EQ(c.undos(), undos);
}

TEST(LayerCommands, DialogLayerTakesTheDocumentsNumberingAndItsColour) {
  CommandWindow c;
  std::string offered;
  Cardinal colour = 0;
  c.dialogs.runners.ShowNewLayerDialog = [&](TNewLayerValue& v) {
    offered = v.Name;
    v.Color = colour;
    return true;
  };
  c.dialogs.install();
  const std::string next = c.paper().__getLayerMngr()->getNextCaption();
  const Integer repaints = c.w().m_repaints;
  ASSERT_TRUE(c.w().createLayerDlg());
  EXPECT_EQ(offered, next);
  EXPECT_EQ(c.paper().getActiveLayerData()->Caption(), next);
  EXPECT_TRUE(c.paper().Modified());
  // A transparent fill shows nothing: the view is not redrawn.
  EXPECT_EQ(c.w().m_repaints, repaints);
  colour = 0xFF102030u;
  ASSERT_TRUE(c.w().createLayerDlg());
  EXPECT_GT(c.w().m_repaints, repaints);
  EXPECT_EQ(c.paper().getActiveLayerData()->Image()->getColor2(5, 5), 0xFF102030u);
  // Cancelled: nothing.
  c.dialogs.runners.ShowNewLayerDialog = [](TNewLayerValue&) { return false; };
  c.dialogs.install();
  const test::DocState before = c.state();
  EXPECT_FALSE(c.w().createLayerDlg());
  EXPECT_EQ(c.state(), before);
}

TEST(LayerCommands, NewEntriesGoInsideAnOpenSetAndAboveAClosedOne) {
  CommandWindow c;
  ASSERT_TRUE(c.w().doLayersetCreate(false));
  const Integer end = c.paper().ActiveLayer();
  ASSERT_EQ(c.paper().getLayer(end)->LayerType(), ltSetEnd);
  ASSERT_TRUE(c.paper().getLayer(end)->IsExpand());
  ASSERT_TRUE(c.w().createLayer(LM_STD));
  // Inside: the new layer sits where the end entry stood, the end entry above it.
  EXPECT_EQ(c.paper().ActiveLayer(), end);
  EXPECT_EQ(c.paper().getLayer(end + 1)->LayerType(), ltSetEnd);
  // Closed: a new set goes above the end entry.
  c.paper().EventLayerActive(c.paper().FlowImage(), end + 1, emLayerImage);
  c.paper().getLayer(end + 1)->ChangeExpand();
  ASSERT_TRUE(c.w().doLayersetCreate(false));
  EXPECT_EQ(c.paper().getLayer(end + 1)->LayerType(), ltSetEnd);
  EXPECT_EQ(c.paper().getLayer(end + 2)->LayerType(), ltSetBegin);
  // A dialog layer with the closed set active goes above it too.
  c.paper().EventLayerActive(c.paper().FlowImage(), end + 1, emLayerImage);
  c.dialogs.runners.ShowNewLayerDialog = [](TNewLayerValue&) { return true; };
  c.dialogs.install();
  ASSERT_TRUE(c.w().createLayerDlg());
  EXPECT_EQ(c.paper().ActiveLayer(), end + 2);
  EXPECT_EQ(c.paper().getActiveLayerData()->LayerType(), ltRaster);
  // A new set with an open set active goes inside it too: its entries where the end entry stood.
  CommandWindow d;
  ASSERT_TRUE(d.w().doLayersetCreate(false));
  const Integer outer = d.paper().ActiveLayer();
  ASSERT_TRUE(d.w().doLayersetCreate(false));
  EXPECT_EQ(d.paper().getLayer(outer)->LayerType(), ltSetBegin);
  EXPECT_EQ(d.paper().getLayer(outer + 1)->LayerType(), ltSetEnd);
  EXPECT_EQ(d.paper().getLayer(outer + 2)->LayerType(), ltSetEnd);
}

TEST(LayerCommands, ClippingSeveralLayersClipsAllThenReleasesAll) {
  CommandWindow c;
  const Integer a = c.addFilledLayer(0xFF0000FFu);
  const Integer b = c.addFilledLayer(0xFF00FF00u);
  const Integer d = c.addFilledLayer(0xFFFF0000u);
  c.paper().getLayer(b)->ChangeUnderLyrClip(true);
  c.paper().selectLayers(a, d);
  ASSERT_TRUE(c.w().SelectedMultipleLayers());
  ASSERT_FALSE(c.w().SelectedLayersIsClipped());
  ASSERT_TRUE(c.w().doLayerClipping());
  for (Integer i : {a, b, d}) EXPECT_TRUE(c.paper().getLayer(i)->isClipped()) << i;
  EXPECT_TRUE(c.paper().Modified());
  ASSERT_TRUE(c.w().doLayerClipping());
  for (Integer i : {a, b, d}) EXPECT_FALSE(c.paper().getLayer(i)->isClipped()) << i;
}

TEST(LayerCommands, RasterisingARasterLayerChangesNothing) {
  CommandWindow c;
  const test::DocState before = c.state();
  const Integer events = c.events();
  EXPECT_FALSE(c.w().doLayerRasterize());
  EXPECT_EQ(c.state(), before);
  EXPECT_EQ(c.events(), events);
  EXPECT_FALSE(c.paper().Modified());
}

// One table: each command with what it needs set up first; a success writes one event and
// one undo step, and one undo gives the document back.
struct SLayerCase {
  const char* name;
  std::function<void(TPaper&)> setup;
  std::function<bool(TDrawWindow&)> run;
};

std::vector<SLayerCase> layerCases() {
  auto twoLayers = [](TPaper& p) {
    CommandWindow::addFilledLayerTo(p, 0xFF808080u);
    CommandWindow::addFilledLayerTo(p, 0x80FF0000u);
  };
  auto aSet = [](TPaper& p) { p.eventLayersetCreate(1, LM_PASSTHROUGH, "set", false); };
  return {
      {"createLayer", nullptr, [](TDrawWindow& w) { return w.createLayer(LM_STD); }},
      {"duplicateLayer", twoLayers, [](TDrawWindow& w) { return w.duplicateLayer(); }},
      {"deleteLayer", twoLayers, [](TDrawWindow& w) { return w.deleteCurLayer(); }},
      {"bindLayerLower", twoLayers, [](TDrawWindow& w) { return w.bindLayerLower(0x90001); }},
      {"doBindAll", twoLayers, [](TDrawWindow& w) { return w.doBindAll(1, 0x90001); }},
      {"doLayerVisible", twoLayers,
       [](TDrawWindow& w) { return w.doLayerVisible(1, false, false, true); }},
      {"doVisibleOnlyActiveLayer", twoLayers,
       [](TDrawWindow& w) { return w.doVisibleOnlyActiveLayer(); }},
      {"doVisibleOnlyOneLayer", twoLayers,
       [](TDrawWindow& w) { return w.doVisibleOnlyOneLayer(1); }},
      {"doFlipVisibleAllLayer", twoLayers,
       [](TDrawWindow& w) { return w.doFlipVisibleAllLayer(); }},
      {"doLayerVisAll",
       [=](TPaper& p) {
         twoLayers(p);
         p.EventLayerVisible(1, false, false);
       },
       [](TDrawWindow& w) { return w.doLayerVisAll(true); }},
      {"doLayerOpacity", twoLayers,
       [](TDrawWindow& w) { return w.doSelectedLayersOpacity(100, true); }},
      {"doSelectedLayersLock", twoLayers,
       [](TDrawWindow& w) { return w.doSelectedLayersLock(true); }},
      {"doLayerClipping", twoLayers, [](TDrawWindow& w) { return w.doLayerClipping(); }},
      {"duplicateSelectedLayer", twoLayers,
       [](TDrawWindow& w) { return w.duplicateSelectedLayer(); }},
      {"deleteSelectedLayer", twoLayers, [](TDrawWindow& w) { return w.deleteSelectedLayer(); }},
      {"deleteLayer", twoLayers, [](TDrawWindow& w) { return w.deleteLayer(1); }},
      {"doLayersVisible", twoLayers,
       [](TDrawWindow& w) {
         // The eye dragged over the two upper layers; the backup holds the visibility before.
         const bool targets[] = {false, true, true};
         std::unique_ptr<Byte[]> backup(new Byte[3]);
         for (Integer i = 0; i < 3; ++i) backup[i] = w.Paper()->getLayer(i)->Visible() ? 1 : 0;
         return w.doLayersVisible(false, targets, 3, backup, true);
       }},
      {"doLayerOpacity", twoLayers, [](TDrawWindow& w) { return w.doLayerOpacity(1, 40, true); }},
      {"doReleaseClippingGroup",
       [=](TPaper& p) {
         twoLayers(p);
         p.getLayer(p.ActiveLayer())->ChangeUnderLyrClip(true);
       },
       [](TDrawWindow& w) { return w.doReleaseClippingGroup(); }},
      {"doBindClippingGroup",
       [=](TPaper& p) {
         twoLayers(p);
         p.getLayer(p.ActiveLayer())->ChangeUnderLyrClip(true);
       },
       [](TDrawWindow& w) { return w.doBindClippingGroup(); }},
      {"doLayerTrimPaperSize",
       [=](TPaper& p) {
         twoLayers(p);
         ASSERT_TRUE(p.eventLayerMove(p.FlowImage(), p.ActiveLayer(), 25, -10, false));
       },
       [](TDrawWindow& w) { return w.doLayerTrimPaperSize(); }},
      {"doLayerSplit",
       [=](TPaper& p) {
         twoLayers(p);
         ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{5, 5},
                                       TPointF{25, 25}, matNew, false));
       },
       [](TDrawWindow& w) { return w.doLayerSplit(false); }},
      {"doLayersetCreate", nullptr, [](TDrawWindow& w) { return w.doLayersetCreate(false); }},
      {"doLayersetCreateFromSelectedLayers",
       [=](TPaper& p) {
         twoLayers(p);
         p.selectLayers(1, 2);
       },
       [](TDrawWindow& w) { return w.doLayersetCreateFromSelectedLayers(false); }},
      {"mergeLayerset",
       [=](TPaper& p) {
         twoLayers(p);
         ASSERT_TRUE(
             p.eventLayersetCreateFromSelectedLayers(2, LM_PASSTHROUGH, "set", {1, 2}, false));
         for (Integer i = 0; i < p.getLayerCount(); ++i)
           if (p.getLayer(i)->LayerType() == ltSetEnd)
             p.EventLayerActive(p.FlowImage(), i, emLayerImage);
       },
       [](TDrawWindow& w) { return w.mergeLayerset(0x90001); }},
      {"doLayersetDuplicate", aSet, [](TDrawWindow& w) { return w.doLayersetDuplicate(true); }},
      {"doLayersetDelete", aSet, [](TDrawWindow& w) { return w.doLayersetDelete(); }},
  };
}

TEST(LayerCommands, EachSuccessIsOneEventAndOneUndoStep) {
  for (const SLayerCase& k : layerCases()) {
    SCOPED_TRACE(k.name);
    CommandWindow c;
    const Cardinal created = c.recorder()->eventCnt;
    if (k.setup) k.setup(c.paper());
    c.paper().setModified(false);
    const test::DocState before = c.state();
    const Integer events = c.events(), undos = c.undos();
    ASSERT_TRUE(k.run(c.w()));
    EXPECT_FALSE(c.state() == before);
    EXPECT_EQ(c.events(), events + 1);
    EXPECT_EQ(c.undos(), undos + 1);
    // The event replays the command: the same set-up made beside the recording, then the
    // recording played to its end, gives the same document.
    test::expectReplaysTo(c, created, k.setup);
    ASSERT_TRUE(c.undo());
    EXPECT_EQ(test::differs(c.state(), before), "");
  }
}

// Every guarded command of the layer, selection and canvas commands refuses during a stroke and
// during an unpaused replay, changing nothing, and runs once both are over.
struct SGuardCase {
  const char* name;
  std::function<bool(TDrawWindow&)> run;
  std::function<void(CommandWindow&)> setup = nullptr;
  // A set active takes no stroke: only the replay can be under way then.
  bool strokes = true;
};

TEST(LayerCommands, GuardedCommandsWaitForStrokesAndReplays) {
  auto aSet = [](CommandWindow& c) {
    TPaper& p = c.paper();
    ASSERT_TRUE(p.eventLayersetCreate(p.ActiveLayer() + 1, LM_PASSTHROUGH, "set", false));
  };
  auto active = [](TDrawWindow& w) { return w.Paper()->ActiveLayer(); };
  const std::vector<SGuardCase> guarded = {
      {"duplicateLayer", [](TDrawWindow& w) { return w.duplicateLayer(); }},
      {"deleteCurLayer", [](TDrawWindow& w) { return w.deleteCurLayer(); }},
      {"deleteLayer", [](TDrawWindow& w) { return w.deleteLayer(1); }},
      {"bindLayerLower", [](TDrawWindow& w) { return w.bindLayerLower(0x90001); }},
      {"mergeLayerset", [](TDrawWindow& w) { return w.mergeLayerset(0x90001); }, aSet, false},
      {"doLayerVisAll", [](TDrawWindow& w) { return w.doLayerVisAll(false); }},
      {"notLayerMask", [](TDrawWindow& w) { return w.notLayerMask(); }},
      {"fillLayerAlphaChannel", [](TDrawWindow& w) { return w.fillLayerAlphaChannel(0); }},
      {"doSelectFill",
       [=](TDrawWindow& w) { return w.doSelectFill(active(w), 0xFF000000u, true, true); }},
      {"doSelectExpand", [](TDrawWindow& w) { return w.doSelectExpand(); }},
      {"doSelectContract", [](TDrawWindow& w) { return w.doSelectContract(); }},
      {"doPaperCmd flip", [](TDrawWindow& w) { return w.doPaperCmd(cmdFlipLR, true); }},
      {"doPaperCmd turn", [](TDrawWindow& w) { return w.doPaperCmd(cmdRot270, true); }},
      {"doPaperCmd negative", [](TDrawWindow& w) { return w.doPaperCmd(cmdNeg, true); }},
      {"doLayerInfoWin", [](TDrawWindow& w) { return w.doLayerInfoWin(); }},
  };
  for (const SGuardCase& k : guarded) {
    SCOPED_TRACE(k.name);
    CommandWindow c;
    c.addFilledLayer(0xFF808080u);
    c.addFilledLayer(0x80FF0000u);
    TPaper& p = c.paper();
    ASSERT_TRUE(p.eventSelectRect(p.FlowImage(), p.ActiveLayer(), TPointF{10, 10}, TPointF{30, 30},
                                  matNew, false));
    if (k.setup) k.setup(c);
    c.dialogs.runners.ShowLayerOptionDialog = [](TLayerOptionValue& v, const CBlockVMTC*, sSize) {
      v.Name = "renamed";
      return true;
    };
    c.dialogs.runners.ShowSelectExpandDialog = [](Integer& n, const std::string&) {
      n = 3;
      return true;
    };
    c.dialogs.runners.ShowSelectContractDialog = c.dialogs.runners.ShowSelectExpandDialog;
    c.dialogs.install();
    const test::DocState before = c.state();
    const Integer events = c.events(), undos = c.undos();
    // A replay that is not paused.
    c.w().m_eventPlaying = true;
    EXPECT_FALSE(k.run(c.w()));
    c.w().m_eventPlaying = false;
    EXPECT_EQ(test::differs(c.state(), before), "");
    EXPECT_EQ(c.events(), events);
    EXPECT_EQ(c.undos(), undos);
    // A stroke under way.
    if (k.strokes) {
      const TPoint at = c.t.at(40, 40);
      c.t.in().FormMouseDown(mbLeft, ssLeft, at.x, at.y);
      ASSERT_TRUE(c.t.in().strokes().isStrokingNow());
      const test::DocState during = c.state();
      EXPECT_FALSE(k.run(c.w()));
      EXPECT_EQ(test::differs(c.state(), during), "");
      c.t.in().FormMouseUp(mbLeft, ssLeft, at.x, at.y);
    }
    // Free again: it runs.
    EXPECT_TRUE(k.run(c.w()));
  }
}

}  // namespace
}  // namespace vg
