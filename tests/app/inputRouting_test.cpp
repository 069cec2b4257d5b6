// The main window's input hook: keys in focused edits and page controls, shortcuts from the
// table, the wheel over a focused edit, and the pen packet rules.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cstdlib>

#include "profile/appProfile.h"
#include "app/inputRouting.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "toolpalette/toolForm.h"
#include "appTestSupport.h"
#include "ui/dockFloatManager.h"
#include "ui/numEdit.h"

namespace vg::app {
namespace {

class InputRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", qPrintable(cfg.path()), 1);
    test::testApp();
    appProfile() = CAppProfile{};
    form = std::make_unique<TMainForm>();
    form->doFirstActivate();
    form->show();
    tool = form->toolForm();
    auto* layout = new QVBoxLayout(tool);
    edit = new QLineEdit(tool);
    num = new ui::TNumEdit(tool);
    tabs = new QTabWidget(tool);
    tabs->addTab(new QWidget, QStringLiteral("a"));
    tabs->addTab(new QWidget, QStringLiteral("b"));
    layout->addWidget(edit);
    layout->addWidget(num);
    layout->addWidget(tabs);
    tool->show();
    // The key 'N' runs File > New.
    form->actions().shortcuts().appendObj({smOther, sbOther, 16, 'N'});
    form->actions().setShortCutKey();
  }
  void TearDown() override { form.reset(); }
  void focus(QWidget* w) {
    // The palette's float forms shown at start take their activation first.
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(w->window());
    w->setFocus();
    QCoreApplication::processEvents();
  }
  // Sends a key press to the focus widget as the platform would; true when the hook consumed
  // it before it reached the widget.
  bool press(int key, bool repeat, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods, QString(), repeat);
    // The platform sends it to the focus widget, or to the active window when none has focus.
    QWidget* target = QApplication::focusWidget();
    return form->input().routeEvent(target != nullptr ? target : form.get(), &e);
  }
  std::size_t documents() const { return form->drawWindows().size(); }

  QTemporaryDir cfg;
  test::RecordingPresenter boxes;
  std::unique_ptr<TMainForm> form;
  TToolForm* tool = nullptr;
  QLineEdit* edit = nullptr;
  ui::TNumEdit* num = nullptr;
  QTabWidget* tabs = nullptr;
};

TEST_F(InputRoutingTest, AFocusedEditTakesItsKeysHeldOrNot) {
  focus(edit);
  ASSERT_EQ(QApplication::focusWidget(), edit);
  EXPECT_FALSE(press(Qt::Key_N, false));
  // Held: still the edit's (a held key there never fires the shortcut).
  EXPECT_FALSE(press(Qt::Key_N, true));
  EXPECT_EQ(documents(), 0u);
}

TEST_F(InputRoutingTest, ABoundKeyElsewhereRunsItsCommand) {
  // Keys in the main window (the palette with its focused edit out of the way).
  tool->hide();
  form->mdiArea()->setFocusPolicy(Qt::StrongFocus);
  focus(form->mdiArea());
  if (QApplication::focusWidget() == edit) edit->clearFocus();
  EXPECT_TRUE(press(Qt::Key_N, false));
  EXPECT_EQ(documents(), 1u);
  // A key no table binds is not consumed ('M' selects a tool: the palette takes it).
  EXPECT_FALSE(press(Qt::Key_Q, false));
  EXPECT_TRUE(press(Qt::Key_M, false));
  EXPECT_EQ(toolDetailToToolKind(tool->FToolMode), tkSelect);
}

TEST_F(InputRoutingTest, CtrlTabReachesAFocusedPageControl) {
  form->actions().shortcuts().appendObj({smOther, sbOther, 16, 0x09, false, true});
  focus(tabs);
  ASSERT_TRUE(QApplication::focusWidget() == tabs ||
              tabs->isAncestorOf(QApplication::focusWidget()));
  EXPECT_FALSE(press(Qt::Key_Tab, false, Qt::ControlModifier));
  EXPECT_EQ(documents(), 0u);
}

TEST_F(InputRoutingTest, TheWheelOverAFocusedNumericEditDoesNothing) {
  focus(num);
  QWheelEvent e(QPointF(2, 2), num->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, 120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  EXPECT_TRUE(form->input().routeEvent(num, &e));
  focus(form.get());
  EXPECT_FALSE(form->input().routeEvent(form.get(), &e));
}

TEST(PenRouting, PacketRules) {
  bool stroking = false;
  SPenPacketState s;
  // Pressed over the palette with no stroke: nothing.
  s.pressed = true;
  s.forWindow = false;
  EXPECT_EQ(routePenPacket(s, stroking).stage, 0);
  EXPECT_FALSE(stroking);
  // On the canvas: down, then moves; over the palette the stroke goes on (the window test
  // answers true while stroking).
  s.forWindow = true;
  EXPECT_EQ(routePenPacket(s, stroking).stage, 1);
  EXPECT_EQ(routePenPacket(s, stroking).stage, 2);
  // A band being dragged drops pressed packets.
  s.bandMoving = true;
  EXPECT_EQ(routePenPacket(s, stroking).stage, 0);
  s.bandMoving = false;
  // A tool sub-mode keeps the stroke open across the lift and runs the auto-scroll.
  s.subMode = 1;
  EXPECT_TRUE(routePenPacket(s, stroking).autoScroll);
  s.pressed = false;
  EXPECT_EQ(routePenPacket(s, stroking).stage, 0);
  EXPECT_TRUE(stroking);
  s.subMode = 0;
  const SPenRoute up = routePenPacket(s, stroking);
  EXPECT_EQ(up.stage, 3);
  EXPECT_FALSE(stroking);
  EXPECT_FALSE(up.autoScroll);
  // The eraser end only outside a replay.
  s.negativeAltitude = true;
  EXPECT_TRUE(routePenPacket(s, stroking).eraser);
  s.replaying = true;
  EXPECT_FALSE(routePenPacket(s, stroking).eraser);
  EXPECT_EQ(routePenPacket(s, stroking).stage, 0);
}

TEST_F(InputRoutingTest, PacketsOverThePaletteAreNotTheWindows) {
  ASSERT_TRUE(form->createNewDocument(64, 48, 72, false, true, QStringLiteral("d")));
  TDrawWindow* w = form->AC();
  ASSERT_NE(w, nullptr);
  const QPointF overTool = tool->mapToGlobal(QPointF(5, 5));
  EXPECT_FALSE(form->input().isPacketForWindow(w, overTool));
  form->FStroking = true;
  EXPECT_TRUE(form->input().isPacketForWindow(w, overTool));
  form->FStroking = false;
  tool->FToolSubMode = 1;
  EXPECT_FALSE(form->input().isPacketForWindow(w, overTool));
}

// A pressed packet is the window's only inside its client area: its last column and row are
// in, the frame just past them is not.
TEST_F(InputRoutingTest, PacketsInsideTheClientAreTheWindowsAndTheFrameIsNot) {
  form->floatManager()->Minimize();  // nothing over the window: the palette and its panes hidden
  form->resize(800, 600);
  ASSERT_TRUE(form->createNewDocument(64, 48, 72, false, true, QStringLiteral("d")));
  TDrawWindow* w = form->AC();
  ASSERT_NE(w, nullptr);
  w->showNormal();
  w->setGeometry(10, 10, 300, 200);
  QCoreApplication::processEvents();
  const QWidget* client = w->widget();
  const int cw = client->width(), ch = client->height();
  ASSERT_GT(w->width(), cw);  // a frame lies around the client
  auto at = [&](int x, int y) {
    return form->input().isPacketForWindow(w, client->mapToGlobal(QPointF(x, y)));
  };
  EXPECT_TRUE(at(cw / 2, ch / 2));
  EXPECT_TRUE(at(0, 0));
  EXPECT_TRUE(at(cw - 1, ch / 2));
  EXPECT_TRUE(at(cw / 2, ch - 1));
  EXPECT_FALSE(at(cw, ch / 2));
  EXPECT_FALSE(at(cw / 2, ch));
  EXPECT_FALSE(at(-1, ch / 2));
}

}  // namespace
}  // namespace vg::app
