// The grabber control over the attached window: placed in its canvas and centred with the hand
// tool, hidden and taken off for other tools, mirrored with the view, and surviving a window that
// goes while it holds it; the brush outline drawn at the cursor in the canvas's coordinates.
#include <gtest/gtest.h>

#include <QCursor>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/viewTools.h"
#include "toolpalette/paletteWindowTest.h"
#include "ui/grabberControl.h"
#include "view/viewGeometry.h"

namespace vg {
namespace {

class GrabberPlacementTest : public tptest::PaletteWindowTest {
 protected:
  // A second window of its own, with the brush outline on.
  std::unique_ptr<TDrawWindow> another(bool ghost = false) {
    SDrawWindowLinks links;
    links.palette = form;
    links.profile.BrushGhost = ghost;
    auto w = std::make_unique<TDrawWindow>(links);
    w->input().setPalette(form);
    w->resize(300, 200);
    w->show();
    EXPECT_TRUE(w->CreateNewPaper("other", 200, 100, 72, false, false));
    return w;
  }
};

TEST_F(GrabberPlacementTest, TheHandToolPutsItCentredInTheCanvasOtherToolsTakeItOff) {
  appProfile().UseGrabCtrl = true;
  form->SetToolMode(tdGrabberPosition);
  ASSERT_EQ(form->toolSubMode(), tskGrabberPosition);
  attach();
  ui::TGrabberControl* g = form->GrabberControl();
  ASSERT_NE(g, nullptr);
  QWidget* canvas = window->canvasWidget();
  EXPECT_EQ(g->parentWidget(), canvas);
  EXPECT_TRUE(g->isVisible());
  EXPECT_EQ(g->geometry().center().x(), QRect(QPoint(0, 0), canvas->size()).center().x());
  EXPECT_NEAR(g->geometry().center().y(), canvas->height() / 2, 1);
  // Attached again it keeps its place; a flipped view mirrors it.
  g->move(5, 6);
  form->SetWindow(window.get());
  EXPECT_EQ(g->pos(), QPoint(5, 6));
  dispatchReverse(window->input());
  EXPECT_TRUE(g->Reverse());
  // Without the preference, or with no window, it is hidden and has no parent.
  appProfile().UseGrabCtrl = false;
  form->SetWindow(window.get());
  EXPECT_FALSE(g->isVisible());
  EXPECT_EQ(g->parentWidget(), canvas);
  form->SetWindow(nullptr);
  EXPECT_EQ(g->parentWidget(), nullptr);
  EXPECT_FALSE(g->isVisible());
}

TEST_F(GrabberPlacementTest, AWindowThatGoesWhileHoldingItLeavesTheNextOneAGrabber) {
  appProfile().UseGrabCtrl = true;
  form->SetToolMode(tdGrabberPosition);
  auto first = another();
  form->SetWindow(first.get());
  ASSERT_EQ(form->GrabberControl()->parentWidget(), first->canvasWidget());
  first.reset();
  // Gone with the window, or taken off it as the window left.
  if (form->GrabberControl() != nullptr) {
    EXPECT_EQ(form->GrabberControl()->parentWidget(), nullptr);
  }
  attach();
  ASSERT_NE(form->GrabberControl(), nullptr);
  EXPECT_EQ(form->GrabberControl()->parentWidget(), window->canvasWidget());
  EXPECT_TRUE(form->GrabberControl()->isVisible());
  // Its zoom follows the edits as before.
  form->NumDispScale.SetValue(200);
  EXPECT_FLOAT_EQ(form->GrabberControl()->Scale(), 2.0f);
}

TEST_F(GrabberPlacementTest, ThePenSizeOutlineIsDrawnAtTheCursorInTheCanvas) {
  appProfile().BrushGhost = true;
  auto w = another(true);
  QWidget* canvas = w->canvasWidget();
  struct SCursorBack {
    QPoint at = QCursor::pos();
    ~SCursorBack() { QCursor::setPos(at); }
  } back;
  const QPoint point(37, 21);
  QCursor::setPos(canvas->mapToGlobal(point));
  if (QCursor::pos() != canvas->mapToGlobal(point))
    GTEST_SKIP() << "the platform does not move the cursor";
  form->SetToolSubMode(tskChangePenSize);
  form->SetWindow(w.get());
  EXPECT_TRUE(w->ghostVisible());
  EXPECT_EQ(w->ghostCursor(), (TPoint{point.x(), point.y()}));
  form->SetWindow(nullptr);
}

}  // namespace
}  // namespace vg
