// The transform tool through a hosted window: the cursor sectors, the quarter turns, starting
// and ending (double click, Enter on a concave shape, the empty layer), the modifier and arrow
// keys, hovering with Space, the anchor, the release that serves no events, the end question
// and the frame on a turned view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <string>
#include <vector>

#include "document/paper.h"
#include "drawwindow/transformTool.h"
#include "inputFixture.h"
#include "layers/layerData.h"
#include "platform/platform.h"
#include "support/hooks.h"
#include "transform/paperTransform.h"
#include "document/paperTransformOps.h"
#include "transform/selectTransform.h"
#include "ui/goldenImage.h"

namespace vg {
namespace {

Integer gTransformKeys = 0;  // bit 0 Shift, bit 1 Ctrl, bit 2 Alt, bit 3 Space
bool transformKeyIsDown(int vk) {
  return (vk == platform::kVkShift && (gTransformKeys & 1)) ||
         (vk == platform::kVkControl && (gTransformKeys & 2)) ||
         (vk == platform::kVkMenu && (gTransformKeys & 4)) ||
         (vk == platform::kVkSpace && (gTransformKeys & 8));
}

constexpr Word kTransformVkReturn = 0x0D, kTransformVkRight = 0x27;

struct TransformWindow {
  test::ScopedHooks hooks{[](platform::Hooks& h) { h.isKeyDown = &transformKeyIsDown; }};
  test::Window t{120, 90};
  TransformWindow() {
    gTransformKeys = 0;
    t.palette.sub = tskLayerDragMove;
    t.in().setTools(nullptr);
    t.in().updateEventProcs(false);
    layer().Image()->ClearAll();
    sBox b{20, 20, 40, 30};
    layer().Image()->maskImage(&b, 0xFFFFFFFFu, 0xFF00FF00u);
    paper().setModified(false);
  }
  ~TransformWindow() { gTransformKeys = 0; }
  TDrawInput& in() { return t.in(); }
  TPaper& paper() { return *t.w->Paper(); }
  CLayerData& layer() { return *paper().getLayer(paper().ActiveLayer()); }
  TSelectTransform* transformer() { return paper().FreeTransformer(); }
  // The client position of a marker.
  TPoint marker(eMarkerType m) {
    const TPointF v = t.w->geometry().PaperPos2ViewPos(transformer()->getViewMarkerPoint(m), 0);
    return {static_cast<Integer>(std::floor(v.x)), static_cast<Integer>(std::floor(v.y))};
  }
  Single angle() { return transformer()->lastOptAngle() * 57.29577951308232f; }
  void drag(TPoint a, TPoint b) {
    in().FormMouseMove(0, a.x, a.y);
    in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
    in().FormMouseMove(ssLeft, (a.x + b.x) / 2, (a.y + b.y) / 2);
    in().FormMouseMove(ssLeft, b.x, b.y);
    in().FormMouseUp(mbLeft, ssLeft, b.x, b.y);
  }
};

TEST(TransformTool, CursorSectorsAndQuarterTurns) {
  struct Row {
    Single deg;
    Integer rotate, scale;
  };
  const Row rows[] = {
      {0, 44, 40},      {22.4f, 44, 40},  {22.5f, 45, 41},  {67.4f, 45, 41},  {67.5f, 46, 42},
      {90, 46, 42},     {112.5f, 47, 43}, {157.5f, 48, 40}, {180, 48, 40},    {202.5f, 49, 41},
      {247.5f, 50, 42}, {270, 50, 42},    {292.5f, 51, 43}, {337.4f, 51, 43}, {337.5f, 44, 40},
      {359.9f, 44, 40}, {-10, 44, 40},    {-90, 50, 42},    {450, 46, 42},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(transformRotateCursor(r.deg), r.rotate) << r.deg;
    EXPECT_EQ(transformScaleCursor(r.deg), r.scale) << r.deg;
  }
  EXPECT_EQ(quarterTurnAngle(0, 90), 90.0f);
  EXPECT_EQ(quarterTurnAngle(90, 90), 180.0f);
  EXPECT_EQ(quarterTurnAngle(120, 90), -150.0f);
  EXPECT_EQ(quarterTurnAngle(-90, 270), 180.0f);
  EXPECT_EQ(transformShiftType(true, false, true), csShiftAlt);
  EXPECT_EQ(transformShiftType(false, true, false), csCtrl);
}

TEST(TransformTool, QuarterTurnsOpenARotateTransformAndStepItsAngle) {
  TransformWindow s;
  ASSERT_TRUE(RotateLayers90(s.in()));
  EXPECT_TRUE(isFreeTransform(s.in()));
  EXPECT_EQ(s.t.palette.sub, tskTransformSelectionWithLayer);
  ASSERT_NE(s.transformer(), nullptr);
  EXPECT_EQ(s.transformer()->TransformMode(), tmRotate);
  EXPECT_NEAR(s.angle(), 90.0f, 1e-3f);
  ASSERT_TRUE(RotateLayers90(s.in()));
  EXPECT_NEAR(s.angle(), 180.0f, 1e-3f);
  doTransform(s.paper(), tcRotate, 0, 0, 120.0f / 57.29577951308232f);
  TransformRotate90(s.in());
  EXPECT_NEAR(s.angle(), -150.0f, 1e-3f);
  // Cancelled: the layer as it was, the former tool back.
  EXPECT_TRUE(transformEnd(s.in(), false));
  EXPECT_EQ(s.transformer(), nullptr);
  EXPECT_EQ(s.t.palette.sub, tskLayerDragMove);
  EXPECT_FALSE(s.paper().Modified());
}

TEST(TransformTool, AnEmptyLayerWarnsAndStartsNothing) {
  TransformWindow s;
  s.layer().Image()->ClearAll();
  EXPECT_FALSE(transformLayer(s.in(), tmScale));
  EXPECT_EQ(s.transformer(), nullptr);
  ASSERT_EQ(s.t.main.warnings.size(), 1u);
  EXPECT_EQ(s.t.main.warnings[0], "レイヤー内に何も含まれていないため変形できません。");
  EXPECT_FALSE(RotateLayers90(s.in()));
  EXPECT_FALSE(isFreeTransform(s.in()));
}

TEST(TransformTool, OneTextLayerWarnsAndStopsSeveralLayersGoOn) {
  const std::string warning = "テキストレイヤーの変形はできません。";
  {
    TransformWindow s;
    ASSERT_TRUE(s.t.w->createTextLayer(LM_STD));
    EXPECT_FALSE(transformLayer(s.in(), tmScale));
    EXPECT_EQ(s.transformer(), nullptr);
    ASSERT_EQ(s.t.main.warnings.size(), 1u);
    EXPECT_EQ(s.t.main.warnings[0], warning);
  }
  {
    TransformWindow s;
    ASSERT_TRUE(s.t.w->createTextLayer(LM_STD));
    // The text layer and the layer with the pixels below it, both selected.
    s.paper().selectedLayerIndexList() = {0, 1};
    ASSERT_TRUE(s.paper().SelectedMultipleLayers());
    EXPECT_TRUE(transformLayer(s.in(), tmScale));
    EXPECT_NE(s.transformer(), nullptr);
    ASSERT_EQ(s.t.main.warnings.size(), 1u);
    EXPECT_EQ(s.t.main.warnings[0], warning);
    EXPECT_TRUE(transformEnd(s.in(), false));
  }
}

// While a transform runs the canvas's right click opens the mode menu, and the panes that
// follow the tool are refreshed at its start and its end; a refused end keeps the menu.
TEST(TransformTool, TheModeMenuIsAttachedWhileTheTransformRuns) {
  TransformWindow s;
  EXPECT_EQ(s.t.w->popupMenu(), nullptr);
  ASSERT_TRUE(transformLayer(s.in(), tmDistort));
  EXPECT_EQ(s.t.w->popupMenu(), &s.t.w->PopupTransformMenu());
  EXPECT_EQ(s.t.palette.panes, "tobnr");
  const TPoint c = s.t.at(30, 25);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(c.x, c.y),
                         s.t.canvas()->mapToGlobal(QPoint(c.x, c.y)));
  QCoreApplication::sendEvent(s.t.canvas(), &menu);
  EXPECT_TRUE(s.t.w->PopupTransformMenu().isVisible());
  s.t.w->PopupTransformMenu().hide();
  // A refused end (a concave shape) keeps the menu.
  const TPoint tl = s.marker(mtTopLeft);
  const TPoint br = s.marker(mtBottomRight);
  const TPoint tr = s.marker(mtTopRight);
  ASSERT_TRUE(transformLayer(s.in(), tmDistort));
  s.drag(tl, {br.x - 4, tr.y + 4});
  ASSERT_FALSE(s.transformer()->transformPointsIsConvex());
  EXPECT_FALSE(transformEnd(s.in(), true));
  EXPECT_EQ(s.t.w->popupMenu(), &s.t.w->PopupTransformMenu());
  EXPECT_TRUE(transformEnd(s.in(), false));
  EXPECT_EQ(s.t.w->popupMenu(), nullptr);
  EXPECT_EQ(s.t.palette.panes, "tobnrtobnr");
  // No menu: the right click opens nothing.
  QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(c.x, c.y),
                          s.t.canvas()->mapToGlobal(QPoint(c.x, c.y)));
  QCoreApplication::sendEvent(s.t.canvas(), &again);
  EXPECT_FALSE(s.t.w->PopupTransformMenu().isVisible());
}

TEST(TransformTool, ADoubleClickAppliesAConvexShapeAndEnterRefusesAConcaveOne) {
  {
    TransformWindow s;
    ASSERT_TRUE(transformLayer(s.in(), tmScale));
    const TPoint br = s.marker(mtBottomRight);
    s.drag(br, {br.x + 20, br.y + 10});
    EXPECT_NE(s.marker(mtBottomRight).x, br.x);
    EXPECT_FALSE(s.paper().Modified());
    const TPoint c = s.t.at(30, 25);
    s.in().FormMouseDown(mbLeft, ssLeft | ssDouble, c.x, c.y);
    s.in().FormMouseUp(mbLeft, ssLeft, c.x, c.y);
    EXPECT_EQ(s.transformer(), nullptr);
    EXPECT_FALSE(isFreeTransform(s.in()));
    EXPECT_TRUE(s.paper().Modified());
    // The layer grew to the right.
    const TPoint v = s.layer().ViewPos();
    EXPECT_EQ(s.layer().Image()->getColor2(65 + v.x, 25 + v.y) >> 24, 255u);
  }
  {
    TransformWindow s;
    ASSERT_TRUE(transformLayer(s.in(), tmDistort));
    // The top-left corner dragged past the opposite corner: a concave outline.
    const TPoint tl = s.marker(mtTopLeft);
    const TPoint br = s.marker(mtBottomRight);
    const TPoint tr = s.marker(mtTopRight);
    s.drag(tl, {br.x - 4, tr.y + 4});
    ASSERT_FALSE(s.transformer()->transformPointsIsConvex());
    s.in().KeyDown(kTransformVkReturn, 0, false);
    EXPECT_NE(s.transformer(), nullptr);
    EXPECT_TRUE(isFreeTransform(s.in()));
    ASSERT_FALSE(s.t.main.warnings.empty());
    EXPECT_EQ(s.t.main.warnings.back(), "凹みのある形には変形できません。");
    EXPECT_TRUE(transformEnd(s.in(), false));
  }
}

// The merge thread previews the running layer transform: after a marker drag the merged view
// shows the grown layer before anything is applied, and after a cancel the layer as it was.
TEST(TransformTool, TheMergeThreadPreviewsTheLayerTransform) {
  // The document draws the transformed layers through the transform library's table, as the
  // program installs it.
  struct SOps {
    const IFreeTransformOperations* saved = setFreeTransformOperations(&freeTransformOperations());
    ~SOps() { (void)setFreeTransformOperations(saved); }
  } ops;
  TransformWindow s;
  const TTC& merged = *s.paper().MergedImage(0);
  auto green = [&](Integer x, Integer y) { return merged.getColor(x, y) == 0xFF00FF00u; };
  // The block the fixture drew straight into the layer (20, 20) .. (60, 50), merged.
  s.t.w->StopMergeThread();
  s.paper().makeMergedImage();
  ASSERT_TRUE(green(30, 25));
  ASSERT_FALSE(green(70, 55));
  ASSERT_TRUE(transformLayer(s.in(), tmScale));
  const TPoint br = s.marker(mtBottomRight);
  s.drag(br, {br.x + 20, br.y + 10});
  s.t.waitMerge();
  EXPECT_TRUE(green(70, 55));
  EXPECT_TRUE(green(30, 25));
  EXPECT_FALSE(s.paper().Modified());
  EXPECT_TRUE(transformEnd(s.in(), false));
  s.t.waitMerge();
  EXPECT_FALSE(green(70, 55));
  EXPECT_TRUE(green(30, 25));
}

TEST(TransformTool, ModifierKeysChangeTheCommandOnlyWhileAMarkerIsDragged) {
  TransformWindow s;
  ASSERT_TRUE(transformLayer(s.in(), tmFreeTransform));
  const TPoint r = s.marker(mtRight);
  // Without a button: nothing.
  gTransformKeys = 2;
  transformKeyDown(s.in(), platform::kVkControl);
  gTransformKeys = 0;
  s.in().FormMouseMove(0, r.x, r.y);
  s.in().FormMouseDown(mbLeft, ssLeft, r.x, r.y);
  s.in().FormMouseMove(ssLeft, r.x + 6, r.y + 3);
  const eTransformCommand before = s.transformer()->transformCommand();
  gTransformKeys = 2;
  s.in().KeyDown(platform::kVkControl, 0, true);
  const eTransformCommand during = s.transformer()->transformCommand();
  EXPECT_NE(during, before);
  gTransformKeys = 0;
  s.in().KeyUp(platform::kVkControl, 0, true);
  EXPECT_EQ(s.transformer()->transformCommand(), before);
  s.in().FormMouseUp(mbLeft, ssLeft, r.x + 6, r.y + 3);
  EXPECT_TRUE(transformEnd(s.in(), false));
}

TEST(TransformTool, ArrowKeysMoveOnePaperPixelAtAnyZoom) {
  TransformWindow s;
  s.t.w->ChangeZoom(kZoom100 * 3, false);
  s.t.w->SetViewDegree(30);
  ASSERT_TRUE(transformLayer(s.in(), tmScale));
  const TPointF a = s.transformer()->getViewMarkerPoint(mtAnchor);
  s.in().KeyDown(kTransformVkRight, 0, false);
  const TPointF b = s.transformer()->getViewMarkerPoint(mtAnchor);
  EXPECT_EQ(b.x - a.x, 1.0f);
  EXPECT_EQ(b.y, a.y);
  EXPECT_TRUE(transformEnd(s.in(), false));
}

TEST(TransformTool, HoverCursorsFollowTheViewAndSpaceFreezesThem) {
  TransformWindow s;
  ASSERT_TRUE(transformLayer(s.in(), tmScale));
  const TPoint r = s.marker(mtRight);
  s.in().FormMouseMove(0, r.x, r.y);
  EXPECT_EQ(s.transformer()->markerTypeNow(), mtRight);
  EXPECT_EQ(s.in().cursor(), 40);
  // Space held: the marker and the cursor stay.
  gTransformKeys = 8;
  const TPoint l = s.marker(mtLeft);
  dragMouseMove_transform(s.in(), {l.x, l.y - 2});
  gTransformKeys = 0;
  EXPECT_EQ(s.transformer()->markerTypeNow(), mtRight);
  EXPECT_EQ(s.in().cursor(), 40);
  // On a view turned a quarter, the same marker shows the perpendicular cursor.
  s.t.w->SetViewDegree(90);
  s.t.w->UpdateAll();
  const TPoint r90 = s.marker(mtRight);
  s.in().FormMouseMove(0, r90.x, r90.y);
  EXPECT_EQ(s.transformer()->markerTypeNow(), mtRight);
  EXPECT_EQ(s.in().cursor(), 42);
  EXPECT_TRUE(transformEnd(s.in(), false));
}

TEST(TransformTool, TheAnchorMovesWithoutChangingTheFrame) {
  TransformWindow s;
  ASSERT_TRUE(transformLayer(s.in(), tmScale));
  const TStdTransformPoints before = s.transformer()->ViewMarkerPoints();
  const TPoint a = s.marker(mtAnchor);
  s.t.waitMerge();
  ASSERT_TRUE(s.t.w->getDoneMerge(0));
  const Integer repaints = s.t.w->m_repaints;
  // Far enough from every marker not to snap onto one. While it moves the window repaints and
  // no merge pass is asked for (each would clear the done flags).
  s.in().FormMouseMove(0, a.x, a.y);
  s.in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
  s.in().FormMouseMove(ssLeft, a.x + 6, a.y + 4);
  s.in().FormMouseMove(ssLeft, a.x + 12, a.y + 9);
  EXPECT_GT(s.t.w->m_repaints, repaints);
  EXPECT_TRUE(s.t.w->getDoneMerge(0));
  s.in().FormMouseUp(mbLeft, ssLeft, a.x + 12, a.y + 9);
  const TStdTransformPoints after = s.transformer()->ViewMarkerPoints();
  for (eMarkerType m : {mtTopLeft, mtTopRight, mtBottomRight, mtBottomLeft}) {
    EXPECT_EQ(after[m].x, before[m].x);
    EXPECT_EQ(after[m].y, before[m].y);
  }
  EXPECT_NE(after[mtAnchor].x, before[mtAnchor].x);
  EXPECT_NE(s.transformer(), nullptr);
  EXPECT_TRUE(transformEnd(s.in(), false));
}

TEST(TransformTool, AMarkerReleaseServesNoEventsMeanwhile) {
  TransformWindow s;
  ASSERT_TRUE(transformLayer(s.in(), tmScale));
  const TPoint br = s.marker(mtBottomRight);
  s.in().FormMouseMove(0, br.x, br.y);
  s.in().FormMouseDown(mbLeft, ssLeft, br.x, br.y);
  s.in().FormMouseMove(ssLeft, br.x + 9, br.y + 9);
  bool closed = false;
  QMetaObject::invokeMethod(
      qApp, [&closed] { closed = true; }, Qt::QueuedConnection);
  s.in().FormMouseUp(mbLeft, ssLeft, br.x + 9, br.y + 9);
  EXPECT_FALSE(closed);
  QCoreApplication::processEvents();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(transformEnd(s.in(), false));
}

TEST(TransformTool, TheEndQuestionAppliesDiscardsOrCancels) {
  TransformWindow s;
  struct Case {
    const char* button;
    Integer want;
  };
  for (const Case c : {Case{"適用する", 6}, Case{"適用しない", 7}, Case{nullptr, 2}}) {
    QTimer::singleShot(0, [&c] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->focusWidget(), box->button(QMessageBox::Cancel));
      for (QAbstractButton* b : box->buttons())
        if (c.button != nullptr && b->text() == QString::fromUtf8(c.button)) b->click();
      if (c.button == nullptr) box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_EQ(showTransformEndDialog(s.in()), c.want);
  }
}

TEST(TransformTool, TheFrameOnATurnedViewKeepsUprightMarkerSquares) {
  TransformWindow s;
  s.t.w->SetViewDegree(30);
  s.t.w->UpdateAll();
  ASSERT_TRUE(transformLayer(s.in(), tmScale));
  TMTC img(300, 240);
  img.fillAll(0xFF000000u);
  drawTransformFrame(s.in(), img);
  const TPoint c = s.marker(mtTopRight);
  auto lit = [&](Integer x, Integer y) { return (img.getColor(x, y) & 0xFFFFFFu) != 0; };
  // The square's four sides, 8 x 8 client pixels, upright: each side lit but where the
  // outline's lines cross it, nothing lit just outside it.
  Integer top = 0, bottom = 0, left = 0, right = 0;
  for (Integer i = -4; i <= 3; ++i) {
    top += lit(c.x + i, c.y - 4);
    bottom += lit(c.x + i, c.y + 3);
    left += lit(c.x - 4, c.y + i);
    right += lit(c.x + 3, c.y + i);
  }
  EXPECT_GE(top, 6);
  EXPECT_GE(bottom, 6);
  EXPECT_GE(left, 6);
  EXPECT_GE(right, 6);
  EXPECT_FALSE(lit(c.x - 5, c.y - 5));
  EXPECT_FALSE(lit(c.x + 4, c.y + 4));
  EXPECT_FALSE(lit(c.x - 5, c.y + 4));
  // Drawn again, it is gone.
  drawTransformFrame(s.in(), img);
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) ASSERT_FALSE(lit(x, y)) << x << " " << y;
  EXPECT_TRUE(transformEnd(s.in(), false));
}

// The running transform as the canvas shows it on a view turned 30 degrees: the turned outline
// with upright marker squares, XOR grey over the layer; and the end question box. Checked by
// eye once, then kept as goldens.
TEST(TransformTool, TheFrameOnATurnedViewAndTheEndQuestionMatchTheirGoldens) {
  TransformWindow s;
  s.t.w->SetViewDegree(30);
  s.t.w->UpdateAll();
  ASSERT_TRUE(transformLayer(s.in(), tmScale));
  // The picture once every pass has run, the merge thread then kept still while it is taken.
  s.t.w->UpdateView();
  s.t.waitMerge();
  s.t.w->StopMergeThread();
  s.t.w->UpdatePaperView(nullptr);
  const QImage frame = s.t.canvas()->grab().toImage();
  // Probes: an upright square round the top-right marker, white paper XOR grey 170 is 85.
  const TPoint c = s.marker(mtTopRight);
  EXPECT_EQ(frame.pixel(c.x - 4, c.y - 4), 0xFF555555u);
  EXPECT_EQ(frame.pixel(c.x + 3, c.y - 4), 0xFF555555u);
  EXPECT_EQ(frame.pixel(c.x + 3, c.y + 3) & 0xFFFFFFu, 0x555555u);
  EXPECT_EQ(frame.pixel(c.x, c.y - 6), 0xFFFFFFFFu);
  test::expectGolden(frame, "transform_frame_turned.png");
  QImage box;
  QTimer::singleShot(0, [&box] {
    auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(b, nullptr);
    // The style's own colours: other cases of the program may change the application's.
    b->setPalette(b->style()->standardPalette());
    box = b->grab().toImage();
    b->button(QMessageBox::Cancel)->click();
  });
  EXPECT_EQ(showTransformEndDialog(s.in()), 2);
  test::expectGolden(box, "transform_end_question.png");
  EXPECT_TRUE(transformEnd(s.in(), false));
}

// The tools driven through the canvas widget as a user drives them: the move tool dragged and
// nudged by an arrow, then a transform's corner marker dragged and applied by a double click,
// one cancelled by Esc, one applied by Enter, and an arrow moving a running transform.
TEST(TransformTool, TheCanvasTakesDragsDoubleClicksAndKeys) {
  TransformWindow s;
  QWidget* canvas = s.t.canvas();
  auto q = [](TPoint p) { return QPoint(p.x, p.y); };
  auto dragOn = [&](TPoint a, TPoint b) {
    QTest::mouseMove(canvas, q(a));
    QTest::mousePress(canvas, Qt::LeftButton, {}, q(a));
    QTest::mouseMove(canvas, q({(a.x + b.x) / 2, (a.y + b.y) / 2}));
    QTest::mouseMove(canvas, q(b));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, q(b));
  };
  const TPoint org = s.layer().ViewPos();
  dragOn(s.t.at(30, 25), s.t.at(36, 29));
  QTest::keyClick(canvas, Qt::Key_Right);
  EXPECT_TRUE(hasState(*s.t.w, stMoveObject));
  EXPECT_EQ(s.layer().ViewPos().x, org.x - 7);
  EXPECT_EQ(s.layer().ViewPos().y, org.y - 4);
  s.in().tools().dragMoveObjectExecute();
  EXPECT_FALSE(hasState(*s.t.w, stMoveObject));
  auto alpha = [&](Integer x, Integer y) {
    return s.layer().Image()->getColor2(x + s.layer().ViewPos().x, y + s.layer().ViewPos().y) >> 24;
  };
  ASSERT_EQ(alpha(27 + 40 - 1, 24 + 30 - 1), 255u);
  ASSERT_EQ(alpha(27 + 40 + 10, 24 + 30 + 5), 0u);
  // A corner dragged, then a double click inside applies.
  ASSERT_TRUE(transformLayer(s.in(), tmScale));
  const TPoint br = s.marker(mtBottomRight);
  dragOn(br, {br.x + 10, br.y + 5});
  ASSERT_NE(s.transformer(), nullptr);
  EXPECT_EQ(s.marker(mtBottomRight).x, br.x + 10);
  QTest::mouseDClick(canvas, Qt::LeftButton, {}, q(s.t.at(40, 35)));
  EXPECT_EQ(s.transformer(), nullptr);
  EXPECT_FALSE(isFreeTransform(s.in()));
  EXPECT_EQ(alpha(27 + 40 + 8, 24 + 30 + 3), 255u);
  // Esc cancels: the layer stays as it was.
  s.paper().setModified(false);
  ASSERT_TRUE(transformLayer(s.in(), tmScale));
  const TPoint br2 = s.marker(mtBottomRight);
  dragOn(br2, {br2.x + 12, br2.y + 12});
  QTest::keyClick(canvas, Qt::Key_Escape);
  EXPECT_EQ(s.transformer(), nullptr);
  EXPECT_EQ(alpha(27 + 50 + 8, 24 + 35 + 8), 0u);
  EXPECT_FALSE(s.paper().Modified());
  // An arrow moves the running transform one paper pixel; Enter applies it.
  ASSERT_TRUE(transformLayer(s.in(), tmScale));
  const TPointF a = s.transformer()->getViewMarkerPoint(mtAnchor);
  QTest::keyClick(canvas, Qt::Key_Down);
  EXPECT_EQ(s.transformer()->getViewMarkerPoint(mtAnchor).y - a.y, 1.0f);
  QTest::keyClick(canvas, Qt::Key_Return);
  EXPECT_EQ(s.transformer(), nullptr);
  EXPECT_TRUE(s.paper().Modified());
}

}  // namespace
}  // namespace vg
