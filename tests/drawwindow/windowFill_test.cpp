// The window's single-click fill tools run the document's bucket fill and magic wand through
// the input tools when no main window installs its own.
#include <gtest/gtest.h>

#include "document/paper.h"
#include "inputFixture.h"
#include "layers/maskData.h"

namespace vg {
namespace {

TEST(WindowFill, ClickToolsFillAndSelectThroughTheInputTools) {
  test::Window t;
  TPaper* p = t.w->Paper();
  ASSERT_NE(p, nullptr);
  t.in().setTools(nullptr);
  if (p->getActiveStroke() == nullptr) p->setActiveStroke(&t.main.pen);
  t.main.pen.SetDrawColor(0xFF204060u);
  // The bucket fill paints the whole (uniform) active layer with the drawing colour: one undo
  // step over the whole paper.
  const Integer undos = p->getUndoMngr()->getUndoCnt();
  t.palette.sub = tskSeedFill;
  t.in().updateEventProcs(false);
  const TPoint c = t.at(15, 15);
  t.in().FormMouseDown(mbLeft, ssLeft, c.x, c.y);
  t.in().FormMouseUp(mbLeft, ssLeft, c.x, c.y);
  t.waitMerge();
  EXPECT_EQ(p->getUndoMngr()->getUndoCnt(), undos + 1);
  EXPECT_EQ(p->LastUpdateRect(), (sRect{0, 0, 80, 60}));
  const Cardinal colour = p->getActiveStroke()->DrawColor();
  EXPECT_EQ(t.layerPixel(15, 15), colour);
  EXPECT_EQ(t.layerPixel(79, 59), colour);
  // The magic wand selects the same area.
  t.palette.sub = tskMagicWand;
  t.in().updateEventProcs(false);
  t.in().FormMouseDown(mbLeft, ssLeft, c.x, c.y);
  t.in().FormMouseUp(mbLeft, ssLeft, c.x, c.y);
  t.waitMerge();
  const CMaskData* md = p->getActiveMaskData();
  ASSERT_TRUE(md != nullptr && md->hasMask());
  EXPECT_EQ(md->getMaskValue(40, 30), 255u);
  EXPECT_TRUE(p->isMaskEnable());
  t.in().setTools(&t.tools);
}

}  // namespace
}  // namespace vg
