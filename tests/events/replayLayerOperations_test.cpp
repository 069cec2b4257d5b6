// The replayed paper-wide visibility codes call the document's commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/paper.h"
#include "events/eventPlayer.h"

namespace vg {
namespace {

// One character per layer with layer 0 first, so "0010" means that only layer 2 is visible.
std::string shownLayers(const TPaper& p) {
  std::string s;
  for (Integer i = 0; i < p.getLayerCount(); ++i) s += p.getLayer(i)->Visible() ? '1' : '0';
  return s;
}

// Code 26 hides all four layers and 24 shows them; 25 and 27 leave only the layer given by the
// index.
TEST(ReplayLayerOperations, TheVisibilityCodesCallTheCommands) {
  TPaper paper(nullptr, 16, 16, nullptr, 0, nullptr);
  paper.eventEditCreate("v", paper.FlowImage(), 16, 16, 72, false, true);
  for (Integer i = 1; i < 4; ++i) paper.CreateLayer(i, 16, 16, LM_STD, 255, true);
  IReplayOperations& ops = replayOperations();
  ASSERT_TRUE(ops.eventLayerVis(paper, 26, 0, false));
  EXPECT_EQ(shownLayers(paper), "0000");
  ASSERT_TRUE(ops.eventLayerVis(paper, 24, 0, true));
  EXPECT_EQ(shownLayers(paper), "1111");
  // Makes layer 0 active, so the result for code 25 shows that the packet's index 2 counts, not
  // the active layer.
  paper.EventLayerActive(paper.FlowImage(), 0, emLayerImage);
  ASSERT_TRUE(ops.eventLayerVis(paper, 25, 2, false));
  EXPECT_EQ(shownLayers(paper), "0010");
  // Shows all layers again, so code 27 has to hide layers 0 to 2 itself.
  ASSERT_TRUE(ops.eventLayerVis(paper, 24, 0, true));
  ASSERT_TRUE(ops.eventLayerVis(paper, 27, 3, false));
  EXPECT_EQ(shownLayers(paper), "0001");
  EXPECT_FALSE(ops.eventLayerVis(paper, 28, 0, false));
}

}  // namespace
}  // namespace vg
