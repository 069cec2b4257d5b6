// Every layer command that pushes a complex undo record, taken back and done again: the stack
// (objects, images, places, attributes, the active layer) is as it was before and after.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "layers/fontList.h"
#include "layers/layerHeader.h"
#include "paperFixture.h"

namespace vg {
namespace {

// One layer as the comparison sees it.
struct LayerState {
  // Compared by address and never followed by differs, so undo and redo have to bring back the
  // very same object; an equal copy does not do. A state may therefore outlive the layer it names.
  const CLayerData* object;
  Integer id;
  std::string caption;
  TPoint view;
  Byte opacity;
  bool visible;
  TLayerMode mode;
  // Compared by content through sameImage, whereas object is compared by address. Both are needed,
  // since the same object could come back with other pixels.
  std::shared_ptr<TMTC> pixels;
};

// stateOf fills this by position, so the order layers, active, selections must stay in step with
// its initializer.
struct StackState {
  std::vector<LayerState> layers;
  Integer active;
  std::vector<TPoint> selections;  // the saved selections' view positions
};

// "" when the two agree, else the first difference.
std::string differs(const StackState& a, const StackState& b) {
  if (a.active != b.active)
    return "active " + std::to_string(a.active) + " vs " + std::to_string(b.active);
  // The loop below indexes both lists by the first one's count, so unequal lengths have to end the
  // comparison here.
  if (a.layers.size() != b.layers.size()) return "layer count";
  for (std::size_t i = 0; i < a.layers.size(); ++i) {
    const LayerState &x = a.layers[i], &y = b.layers[i];
    const std::string at = "layer " + std::to_string(i) + ": ";
    if (x.object != y.object) return at + "object";
    if (x.id != y.id) return at + "id";
    if (x.caption != y.caption) return at + "caption " + x.caption + " vs " + y.caption;
    if (x.view != y.view) return at + "view";
    if (x.opacity != y.opacity) return at + "opacity";
    if (x.visible != y.visible) return at + "visible";
    if (x.mode != y.mode) return at + "mode";
    if (!test::sameImage(*x.pixels, *y.pixels, nullptr, nullptr)) return at + "pixels";
  }
  // The vectors compare count and order as well as positions, so a selection that is missing,
  // extra or left at a moved place is reported alike.
  if (a.selections != b.selections) return "selections";
  return "";
}

StackState stateOf(const TPaper& p) {
  StackState s{{}, p.ActiveLayer(), {}};
  const CMaskMngr* mm = p.__getMaskMngr();
  for (Integer i = 0; i < mm->getMaskCount(); ++i)
    s.selections.push_back(mm->getMask(i)->viewPos());
  for (Integer i = 0; i < p.getLayerCount(); ++i) {
    const CLayerData* ld = p.getLayer(i);
    s.layers.push_back({ld, ld->getUniqueID(), ld->Caption(), ld->ViewPos(), ld->Opacity(),
                        ld->Visible(), ld->mode(), test::flatten(*ld->Image())});
  }
  return s;
}

// Three paper-sized layers of their own pixels (the middle one enlarged, the paper at (4, 2)),
// and a saved selection (current) at index sel.
struct TripDoc {
  // Declared before paper, so it is constructed first and destroyed last: the paper lives wholly
  // inside the spy's scope.
  test::SpyScope spy;
  std::unique_ptr<TPaper> paper = test::makePaper();
  TripDoc() {
    paper->eventEditCreate("t", paper->FlowImage(), 32, 32, 72, false, true);
    paper->CreateLayer(1, 40, 36, LM_STD, 200, true);
    // A paper position is the image position minus the view position, so this 40 x 36 image spans
    // (-4, -2) to (36, 34) and sticks out of the 32 x 32 paper on all four sides.
    paper->getLayer(1)->setViewPos({4, 2});
    paper->CreateLayer(2, 32, 32, LM_MUL, 255, false);
    for (Integer i = 0; i < 3; ++i) {
      CBlockVMTC* img = paper->getLayer(i)->Image();
      // Nine dots on a slanted line; layer 1 with k = 2 gets pixel (7, 4) in 0xFF0C0C0C. The grey
      // values run 0 to 8, 10 to 18 and 20 to 28 for the three layers, so an image that ends up on
      // the wrong layer cannot compare equal.
      for (Integer k = 0; k < 9; ++k)
        img->setPixel(3 * k + i, 2 * k, 0xFF000000u + 0x10101u * Cardinal(k + 10 * i));
      paper->getLayer(i)->updateMipmapCaches(false);
    }
    paper->EventLayerActive(paper->FlowImage(), 1, emLayerImage);
    TChannel ch(6, 6);
    ch.PixelFill(255);
    // Read before the paste, because the count is the index at which the new selection goes in;
    // afterwards sel names that selection.
    sel = paper->__getMaskMngr()->getMaskCount();
    EXPECT_TRUE(paper->eventPasteMask(sel, &ch, {1, 1}, u"s", false));
  }
  TFlowImage* flow() const { return paper->FlowImage(); }
  Integer sel = 0;
};

TEST(PaperLayerRoundTrip, ComplexRecordsUndoAndRedoExactly) {
  // Built once and alive for the whole loop, since the paste rows capture it by reference and pass
  // on its raw pointer.
  const auto image = [] {
    auto t = std::make_unique<TMTC>(12, 7);
    t->fillAll(0xFF336699u);
    return t;
  }();
  // Each row is one command and the name its undo record must carry. The two paste rows share a
  // name, and "show" alone expects a value record instead of a complex one.
  const struct {
    const char* name;
    std::function<bool(TripDoc&)> run;
    udCmdName record;
    Integer active;  // the layer active before (an undo step activates its layer)
  } kCases[] = {
      {"add", [](TripDoc& d) { return d.paper->eventLayerAdd(d.flow(), LM_STD, true); },
       udcnComplexAddLayer, 1},
      {"add ex",
       [](TripDoc& d) {
         return d.paper->eventLayerAddEx(d.flow(), 0, 32, 32, LM_SCR, 90, 0x80FF0000u, "x", true,
                                         true);
       },
       udcnComplexAddLayer, 1},
      {"copy", [](TripDoc& d) { return d.paper->eventLayerCopy(d.flow(), 1, true); },
       udcnComplexDupLayer, 1},
      {"delete", [](TripDoc& d) { return d.paper->EventLayerDelete(d.flow(), 1, true); },
       udcnComplexDelLayer, 1},
      {"restack", [](TripDoc& d) { return d.paper->EventLayerInsert(d.flow(), 0, 2, true); },
       udcnComplexMoveLayer, 0},
      {"grow by a move",
       [](TripDoc& d) { return d.paper->eventLayerMove(d.flow(), 0, 3, -2, true); },
       udcnComplexMoveLayerPos, 0},
      {"grow by the properties",
       [](TripDoc& d) {
         TLayerOptionValue o;
         o.X = -6;
         o.Y = 0;
         o.Name = "moved";
         o.Opaque = 30;
         return d.paper->eventLayerProperty(0, &o, 0x001 | 0x004 | 0x020, true);
       },
       udcnComplexProperties, 0},
      {"paste",
       [&image](TripDoc& d) {
         return d.paper->eventPasteNewLayer(d.flow(), image.get(), nullptr, "", true);
       },
       udcnComplexPasteLayer, 1},
      {"paste on top",
       [&image](TripDoc& d) {
         return d.paper->eventPasteNewLayerA(d.flow(), image.get(), nullptr, "", true);
       },
       udcnComplexPasteLayer, 1},
      {"paste text",
       [](TripDoc& d) {
         SZlyHeader h = makeDefaultZlyHeader({32, 32});
         h.layerType = ltText;
         const SBlkTextData td{{1, 2}, {0, 0, 8, 8}, 0, 0, 0, 0, 0};
         return d.paper->eventPasteNewTextLayer(&h, "t", &td, std::make_unique<TFontList>(), true);
       },
       udcnComplexPasteTextLayer, 1},
      {"move with links",
       [](TripDoc& d) { return d.paper->eventLayerMoveEx2(d.flow(), 0, 3, -2, false, true); },
       udcnComplexMoveLayersPos, 0},
      {"move with links and the selection",
       [](TripDoc& d) { return d.paper->eventLayerMoveEx2(d.flow(), 0, -1, 5, true, true); },
       udcnComplexMoveLayersSelectPos, 0},
      {"move with the selection",
       [](TripDoc& d) {
         return d.paper->eventLayerSelectMove(d.flow(), 0, d.sel, {2, 3}, true);
       },
       udcnComplexMoveLayerSelectPos, 0},
      {"show a dragged run",
       [](TripDoc& d) {
         // The backup is read from the paper before the command runs, and targets holds one flag
         // for each of the three layers of TripDoc.
         std::unique_ptr<Byte[]> backup;
         d.paper->GetVisibleBackup(backup);
         const bool targets[3] = {true, false, true};
         return d.paper->EventLayersVisible(false, targets, 3, backup, true);
       },
       udcnComplexVisible, 1},
      {"invert visibility",
       [](TripDoc& d) {
         // The command's result is not used, so the row answers true itself; a flip that did
         // nothing is still caught by the comparison of after with before.
         d.paper->eventLayerVisFlip(1, true);
         return true;
       },
       udcnComplexVisFlipLayer, 1},
      {"show", [](TripDoc& d) { return d.paper->EventLayerVisible(2, true, true); },
       udcnValueLayerVisible, 2},
      {"show only", [](TripDoc& d) { return d.paper->eventLayerVisOnly(1, true); },
       udcnComplexVisOnlyLayer, 1},
      {"show all", [](TripDoc& d) { return d.paper->eventLayerVisAll(1, true, true); },
       udcnComplexVisAllLayer, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TripDoc d;
    // Activated before the first state is taken: an undo step activates its own layer, so any
    // other starting layer would show up as a difference in active.
    d.paper->EventLayerActive(d.flow(), c.active, emLayerImage);
    const StackState before = stateOf(*d.paper);
    ASSERT_TRUE(c.run(d));
    ASSERT_EQ(d.paper->getUndoMngr()->getTopUndo()->cmdName, c.record);
    const StackState after = stateOf(*d.paper);
    // Without a visible change the undo comparison below would hold even for a command that did
    // nothing.
    ASSERT_NE(differs(after, before), "");
    ASSERT_TRUE(test::undoOnce(*d.paper));
    EXPECT_EQ(differs(stateOf(*d.paper), before), "");
    // For an added or pasted layer, redo has to put back the object that undo took out, because
    // after holds its address.
    ASSERT_TRUE(test::redoOnce(*d.paper));
    EXPECT_EQ(differs(stateOf(*d.paper), after), "");
    // A second undo shows that the redone command can itself be taken back, with the original
    // objects in place again.
    ASSERT_TRUE(test::undoOnce(*d.paper));
    EXPECT_EQ(differs(stateOf(*d.paper), before), "");
  }
}

}  // namespace
}  // namespace vg
