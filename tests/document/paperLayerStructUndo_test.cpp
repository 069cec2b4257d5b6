// The set, mask, clipping and link commands whose undo records have handlers: each command
// undone, redone and undone again gives the document on either side exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layerStackFixture.h"

namespace vg {
namespace {

using test::StackDoc;

// What the commands change of each entry, as one comparable record.
struct SEntryState {
  std::string caption;
  eLayerType type;
  TPoint viewPos;
  bool clipped, hasMask, maskEnabled, maskLink;
  TPoint maskPos;
  Integer link;
  // Masked colours sampled from the layer, so a change in the mask, its position or its enabling
  // shows even where the plain fields agree.
  std::vector<Cardinal> pixels;
  // The defaulted comparison takes in each member, so a field added here is compared without
  // further code.
  bool operator==(const SEntryState&) const = default;
};

std::vector<SEntryState> stateOf(const StackDoc& d) {
  std::vector<SEntryState> v;
  for (Integer i = 0; i < d.count(); ++i) {
    const CLayerData* ld = d.at(i);
    SEntryState s{ld->Caption(),      ld->LayerType(),
                  ld->ViewPos(),      ld->isClipped(),
                  ld->HasLayerMask(), ld->EnabledLayerMask(),
                  ld->LinkMask(),     ld->MaskViewPos(),
                  ld->getLinkIndex(), {}};
    // Samples run from -4 to 34, past the 32 x 32 paper on each side. A step of 2 still hits each
    // 2 x 2 dot once: a dot at 5 covers 5 and 6, and 6 is sampled.
    for (Integer y = -4; y < 36; y += 2)
      for (Integer x = -4; x < 36; x += 2) s.pixels.push_back(ld->GetMaskedColor(x, y));
    v.push_back(std::move(s));
  }
  return v;
}

TEST(PaperLayerStructUndo, HandledCommandsUndoAndRedoExactly) {
  struct Case {
    const char* name;
    bool (*run)(StackDoc&);
  };
  const Case cases[] = {
      {"release clipping group",
       [](StackDoc& d) { return d.paper->eventReleaseClippingGroup(3, true); }},
      {"clipping switch", [](StackDoc& d) { return d.paper->eventLayerClipping(1, true); }},
      {"mask shift",
       [](StackDoc& d) { return d.paper->EventLayerMaskMove(1, 3, -2, false, true); }},
      {"mask switch", [](StackDoc& d) { return d.paper->EventLayerMaskEnable(1, false, true); }},
      {"link", [](StackDoc& d) { return d.paper->eventLayerLink(1, 3, true); }},
      {"link move",
       [](StackDoc& d) {
         return d.paper->eventLayerLinkMove(d.paper->FlowImage(), 1, {3, -2}, true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StackDoc d;
    d.add(1, "a", 4, 4);
    d.add(2, "c1", 5, 5, true);
    d.add(3, "c2", 6, 7, true);
    // A mask of 48 x 48 around the paper, half hiding.
    TChannel ch(48, 48);
    ch.PixelFill(128);
    ASSERT_TRUE(d.at(1)->CreateLayerMask(&ch, -8, -8, 255));
    // A link move needs a linked partner. The link is made with the flag clear and before the
    // first state is taken, so the single undo below reverses the move alone. The test matches the
    // case name, so renaming the case would drop this setup.
    if (std::string(c.name) == "link move") d.paper->eventLayerLink(1, 2, false);
    const auto before = stateOf(d);
    ASSERT_TRUE(c.run(d));
    const auto after = stateOf(d);
    ASSERT_TRUE(test::undoOnce(*d.paper));
    EXPECT_TRUE(stateOf(d) == before);
    ASSERT_TRUE(test::redoOnce(*d.paper));
    EXPECT_TRUE(stateOf(d) == after);
    // The second undo shows that redo left a record that can be undone again, not just the right
    // picture.
    ASSERT_TRUE(test::undoOnce(*d.paper));
    EXPECT_TRUE(stateOf(d) == before);
  }
}

}  // namespace
}  // namespace vg
