/*
 * Drives the layer list's doUndo and doRedo against an in-memory undo manager and checks what
 * comes back: the layer's index, the changed rectangle and the update type. Steps name layers by
 * id, so the list has to find the layer's present place before it hands the layer to the manager's
 * pop. The fixture's three layers, the fake's two stacks and the captured warnings are the state
 * the tests compare.
 */
#include "layers/layerListUndo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/layerMngr.h"
#include "platform/warning.h"
#include "support/hooks.h"

namespace vg {
namespace {

using test::WarningCapture;

// A stand-in for the document's undo manager: stacks of steps, each naming a layer by id.
struct FakeStep {
  Integer layerID;
  bool complex;
  Cardinal updateType;
  bool applies;  // whether applying it succeeds
  sBox box;
  Integer newIdx = -2;  // when >= -1, the index the manager reports back
};

class FakeUndo : public CLayerListUndoSink {
 public:
  std::vector<FakeStep> undo, redo;
  std::vector<CLayerData*> appliedTo;  // the layer each applied step was given
  bool cleaned = false;

  bool getTopUndo(SUndoTopInfo& info) override { return top(undo, info); }
  bool getTopRedo(SUndoTopInfo& info) override { return top(redo, info); }
  bool popUndo(Integer& idx, CLayerData* layer, sBox& box) override {
    return apply(undo, redo, idx, layer, box);
  }
  bool popRedo(Integer& idx, CLayerData* layer, sBox& box) override {
    return apply(redo, undo, idx, layer, box);
  }
  // The pops without arguments discard the top step: nothing is applied and nothing reaches the
  // opposite stack, unlike the pops that take a layer.
  bool popUndo() override { return drop(undo); }
  bool popRedo() override { return drop(redo); }
  void cleanAll() override {
    undo.clear();
    redo.clear();
    cleaned = true;
  }

 private:
  static bool top(const std::vector<FakeStep>& s, SUndoTopInfo& info) {
    if (s.empty()) return false;
    info = {s.back().layerID, s.back().complex, s.back().updateType};
    return true;
  }
  static bool drop(std::vector<FakeStep>& s) {
    if (s.empty()) return false;
    s.pop_back();
    return true;
  }
  bool apply(std::vector<FakeStep>& from, std::vector<FakeStep>& to, Integer& idx,
             CLayerData* layer, sBox& box) {
    // The stack is not checked for being empty, so a caller must have had a true answer from
    // getTopUndo or getTopRedo first.
    FakeStep st = from.back();
    appliedTo.push_back(layer);
    // A failing step stays on its stack, but its layer is already in appliedTo, which therefore
    // records attempts and not just successes.
    if (!st.applies) return false;
    from.pop_back();
    to.push_back(st);
    box = st.box;
    // With the default of -2 the caller's idx is left untouched; -1 and up overwrite it.
    if (st.newIdx >= -1) idx = st.newIdx;
    return true;
  }
};

class LayerListUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) m.insertAt(i, std::make_unique<CLayerData>(0, i == 1));
    m.renumberIndex();
  }
  WarningCapture capture;
  CLayerMngr m{24, 16};
  FakeUndo um;
};

TEST_F(LayerListUndo, StepIsAppliedToTheLayerItNames) {
  const Integer id = m.index2id(2);
  m.moveLayer(0, 2);  // indices changed since the step was pushed
  um.undo.push_back({id, false, 0x24, true, {1, 2, 10, 20}});
  Integer idx = 99;
  TRect r{};
  Cardinal ut = 0;
  ASSERT_TRUE(m.doUndo(&um, idx, r, ut));
  // The named layer was at 2 when its id was taken and is at 0 after the move. The starting 99
  // proves that idx is written.
  EXPECT_EQ(idx, 0);
  EXPECT_EQ(ut, 0x24u);
  EXPECT_EQ(um.appliedTo.back(), m.getLayer(0));
  EXPECT_EQ(r.x0, 1);
  EXPECT_EQ(r.y0, 2);
  // The step's box is position and size while the rectangle holds two corners: 1 + 10 = 11, and 2
  // + 20 = 22 below.
  EXPECT_EQ(r.x1, 11);
  EXPECT_EQ(r.y1, 22);
  // And back again through redo.
  ASSERT_TRUE(m.doRedo(&um, idx, r, ut));
  EXPECT_EQ(um.appliedTo.back(), m.getLayer(0));
  EXPECT_TRUE(WarningCapture::warnings().empty());
}

TEST_F(LayerListUndo, StepOfAGoneLayerIsDropped) {
  const Integer below = m.index2id(0);
  const Integer gone = m.index2id(1);
  um.undo.push_back({below, false, 1, true, {0, 0, 1, 1}});
  um.undo.push_back({gone, false, 2, true, {0, 0, 1, 1}});
  m.deleteLayer(1);
  Integer idx = 5;
  TRect r{};
  Cardinal ut = 0;
  EXPECT_FALSE(m.doUndo(&um, idx, r, ut));
  // The update type is reported even though the step was only dropped.
  EXPECT_EQ(ut, 2u);
  EXPECT_EQ(idx, -1);
  EXPECT_TRUE(um.appliedTo.empty());  // never applied
  ASSERT_EQ(um.undo.size(), 1u);
  EXPECT_TRUE(um.redo.empty());
  EXPECT_FALSE(um.cleaned);
  // The next undo reaches the step below it.
  EXPECT_TRUE(m.doUndo(&um, idx, r, ut));
  EXPECT_EQ(idx, 0);
  EXPECT_TRUE(WarningCapture::warnings().empty());

  // The same for redo.
  um.redo.clear();
  // The undo that succeeded above moved its step to redo, so redo is cleared first to leave this
  // step alone there.
  um.redo.push_back({gone, false, 3, true, {0, 0, 1, 1}});
  EXPECT_FALSE(m.doRedo(&um, idx, r, ut));
  EXPECT_TRUE(um.redo.empty());
}

TEST_F(LayerListUndo, ComplexStepNeedsNoLayer) {
  um.undo.push_back({12345, true, 7, true, {0, 0, 4, 4}, 2});
  Integer idx = 0;
  TRect r{};
  Cardinal ut = 0;
  ASSERT_TRUE(m.doUndo(&um, idx, r, ut));
  // A complex step is handed over with a null layer, whatever id it carries.
  EXPECT_EQ(um.appliedTo.back(), nullptr);
  EXPECT_EQ(idx, 2);  // as the manager leaves it
}

TEST_F(LayerListUndo, FailedUndoClearsHistoryFailedRedoDoesNot) {
  const Integer id = m.index2id(0);
  um.undo.push_back({id, false, 0, true, {}});
  // This failing step is on top and so is tried first. The good step under it and the one on redo
  // are there to show that the whole history goes.
  um.undo.push_back({id, false, 0, false, {}});
  um.redo.push_back({id, false, 0, true, {}});
  Integer idx = 0;
  TRect r{};
  Cardinal ut = 0;
  EXPECT_FALSE(m.doUndo(&um, idx, r, ut));
  ASSERT_EQ(WarningCapture::warnings().size(), 1u);
  EXPECT_EQ(WarningCapture::warnings()[0], kUndoFailedText);
  EXPECT_TRUE(um.cleaned);
  EXPECT_TRUE(um.undo.empty());
  EXPECT_TRUE(um.redo.empty());

  FakeUndo r2;
  r2.redo.push_back({id, false, 0, false, {}});
  r2.undo.push_back({id, false, 0, true, {}});
  EXPECT_FALSE(m.doRedo(&r2, idx, r, ut));
  EXPECT_FALSE(r2.cleaned);
  EXPECT_EQ(r2.undo.size(), 1u);
  // A failed redo keeps both stacks, and the warning count stays at the 1 left by the failed undo.
  EXPECT_EQ(r2.redo.size(), 1u);
  EXPECT_EQ(WarningCapture::warnings().size(), 1u);

  FakeUndo none;
  // An empty manager and a null one both have to answer false before any pop that applies, since
  // apply would read the back of an empty vector.
  EXPECT_FALSE(m.doUndo(&none, idx, r, ut));
  EXPECT_FALSE(m.doRedo(&none, idx, r, ut));
  EXPECT_FALSE(m.doUndo(nullptr, idx, r, ut));
}

}  // namespace
}  // namespace vg
