// The whole program as the program tests meet it: started as the program starts (every
// service it installs, its own main window, palette, readers and file dialogs, no fakes),
// offscreen, and driven through its menus, keys, file dialogs and the mouse. Boxes are answered
// by a presenter that records them (the only stand-in: a box would wait for a click).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/eventExportDialog.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/mainSequence.h"
#include "app/messageBoxes.h"
#include "appTestSupport.h"
#include "dialogs/modalDriver.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventReport.h"
#include "newDocumentAnswer.h"
#include "view/mergeThread.h"

namespace vg::app {

// Answers every box and records it: Yes to a yes-or-no question, No to one that also offers
// Cancel (the save question of a closing window: the test's changes are not kept).
class AnsweringPresenter : public BoxPresenter {
 public:
  AnsweringPresenter() { m_old = setBoxPresenter(this); }
  ~AnsweringPresenter() override { setBoxPresenter(m_old); }
  Integer present(const BoxRequest& r) override {
    boxes.push_back(r);
    if (r.kind != BoxRequest::Kind::Confirmation) return mrOk;
    return (r.buttons & mbCancel) != 0 ? mrNo : mrYes;
  }
  std::vector<BoxRequest> boxes;

 private:
  BoxPresenter* m_old;
};

inline void pump(int ms = 0) {
  QCoreApplication::processEvents();
  if (ms > 0) QTest::qWait(ms);
}

// The file dialog the next command opens gets this path and OK, as a user would type it.
inline void answerFileDialog(const QString& path) {
  auto* t = new QTimer(qApp);
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, t, [t, path] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (d == nullptr) return;
    t->stop();
    t->deleteLater();
    d->selectFile(path);
    QMetaObject::invokeMethod(d, "accept");
  });
  t->start();
}

// The replay export's settings dialog that opens with an event file: OK, as a user leaves it;
// shownWithoutCancel tells whether it came up without its Cancel button.
inline void answerEventExport(bool& shownWithoutCancel) {
  shownWithoutCancel = false;
  vg::test::whenModal<TFormEventExport>([&shownWithoutCancel](TFormEventExport& d) {
    shownWithoutCancel = !d.ButtonCancel->isVisible();
    QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
  });
}

inline constexpr Integer kFileNew = 16, kFileOpen = 18, kFileClose = 20, kFileSaveAs = 22;

// Runs the menu command (the action of that command number) as a click on its item would; the
// new-document dialog is answered with a 1200 × 900 white paper at 350 dpi.
inline void command(TMainForm& f, Integer cmd) {
  if (cmd == kFileNew) test::answerNewDocument();
  QAction* a = f.actions().actionOf(cmd);
  ASSERT_NE(a, nullptr) << cmd;
  f.actions().updateAll();
  ASSERT_TRUE(a->isEnabled()) << cmd;
  a->trigger();
  pump();
}

// The window's merge thread has nothing left to do: no pass asked for and not yet taken (the
// start event, which the thread resets as it takes it), none running (the update event, set
// while the thread is idle), and level 0, the merged image the tests read, composited since the
// last request (its done flag; a view-only pass leaves the other levels alone).
inline bool mergeIdle(TDrawWindow* w) {
  TUpdateMergedImageThread* t = w->mergeThread();
  if (t == nullptr) return true;
  if (t->startEvent().isSet()) return false;
  if (!w->threadUpdateEvent()->isSet()) return false;
  return t->UpdateMode() == umViewOnly || w->getDoneMerge(0);
}

// Waits until the window's merge thread has gone idle with level 0 done and its queued views
// are shown: the state must hold over three rounds of events, as a queued call may ask for
// another pass (10 s at most).
inline void settle(TDrawWindow* w) {
  QElapsedTimer clock;
  clock.start();
  for (int quiet = 0; quiet < 3 && clock.elapsed() < 10000;) {
    pump();
    quiet = mergeIdle(w) ? quiet + 1 : 0;
    QThread::msleep(1);
  }
  pump();
}

inline sBGRA pixel(const TTC& image, TPoint p) { return sBGRA::fromWord(image.getColor(p.x, p.y)); }
inline bool whiteish(sBGRA c) { return c.r > 240 && c.g > 240 && c.b > 240; }
inline bool dark(sBGRA c) { return c.r < 96 && c.g < 96 && c.b < 96; }

// What a user sees of a drawing window: shown, inside the MDI area, with room for the paper.
inline void expectVisibleWindow(TMainForm& f, TDrawWindow* w) {
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  const QRect area = f.mdiArea()->viewport()->rect();
  const QRect g = w->QWidget::geometry();
  EXPECT_GT(w->widget()->width(), 100) << g.width();
  EXPECT_GT(w->widget()->height(), 100) << g.height();
  EXPECT_TRUE(area.intersects(g)) << g.x() << "," << g.y();
  EXPECT_GE(g.x(), 0);
  EXPECT_GE(g.y(), 0);
}

// The paper's centre lies at the viewport's centre, at the zoom that fits the paper into the
// window (never above 100 %).
inline void expectCentredAtFitZoom(TDrawWindow* w) {
  const TViewGeometry& g = w->geometry();
  const sSize paper = w->Paper()->PaperSize();
  const sSize vp = g.FViewportSize;
  ASSERT_GT(vp.x, 24);
  ASSERT_GT(vp.y, 24);
  const double num = double(vp.x - 24) * paper.y > double(vp.y - 24) * paper.x
                         ? double(vp.y - 24) / paper.y
                         : double(vp.x - 24) / paper.x;
  const Integer fit = num >= 1 ? 36000 : Integer(num * 36000);
  EXPECT_NEAR(g.FViewScale, fit, 2);
  const TPointF c = g.PaperPos2ViewPos(TPointF{paper.x / 2.0f, paper.y / 2.0f}, 0);
  EXPECT_NEAR(c.x, vp.x / 2, 2);
  EXPECT_NEAR(c.y, vp.y / 2, 2);
}

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() { test::isolateProgramRun(dir.path(), true); }
  // Starts the program with the arguments, runs the steps once its window is up (at 1024 x 768
  // unless keepSize), and closes it as a user would; answers the exit status.
  int run(const std::function<void(TMainForm&)>& steps, QStringList args = {},
          bool keepSize = false) {
    std::vector<QByteArray> store{QByteArrayLiteral("verdigrain")};
    for (const QString& a : args) store.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : store) argv.push_back(b.data());
    argv.push_back(nullptr);
    int argc = int(store.size());
    return runApplication(argc, argv.data(), [&](TMainForm& f) {
      if (!keepSize) f.resize(1024, 768);
      f.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
      pump(20);
      steps(f);
      // Leave without questions: the documents' changes are the test's.
      for (TDrawWindow* w : f.drawWindows())
        if (w->Paper() != nullptr) w->Paper()->setModified(false);
      f.close();
    });
  }
  QString file(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  AnsweringPresenter boxes;
};

// A stroke dragged with the mouse across the middle of the view; answers the paper points
// under its path.
inline std::vector<TPoint> dragStroke(TDrawWindow* w, Integer dy = 0) {
  QWidget* canvas = w->canvasWidget();
  const sSize vp = w->geometry().FViewportSize;
  const QPoint from(vp.x / 2 - 60, vp.y / 2 + dy), to(vp.x / 2 + 60, vp.y / 2 + dy);
  QTest::mouseMove(canvas, from);
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
  std::vector<TPoint> path;
  for (int x = from.x(); x <= to.x(); x += 6) {
    QTest::mouseMove(canvas, QPoint(x, from.y()));
    pump();
  }
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
  settle(w);
  for (int x = from.x() + 12; x <= to.x() - 12; x += 12)
    path.push_back(w->geometry().ViewPos2PaperPosFloor({x, from.y()}, 0));
  return path;
}

// The item of a menu of the menu bar (by the menus' object names), as a user finds it.
inline QAction* menuItem(TMainForm& f, const char* menu, const char* action) {
  QMenu* m = f.menuBar()->findChild<QMenu*>(QLatin1String(menu));
  if (m == nullptr) return nullptr;
  emit m->aboutToShow();
  for (QAction* a : m->actions()) {
    if (a->objectName() == QLatin1String(action)) return a;
  }
  return nullptr;
}

// Closes the playback report when it shows at the end of a replay, setting reported.
inline void answerPlaybackReport(bool& reported) {
  auto* t = new QTimer(qApp);
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, t, [t, &reported] {
    auto* r = dynamic_cast<TFormEventReport*>(QApplication::activeModalWidget());
    if (r == nullptr) return;
    t->stop();
    t->deleteLater();
    reported = true;
    r->ButtonOK->click();
  });
  t->start();
}

// The dark rows of a stroke across one paper column around a point of its path.
inline Integer strokeThickness(const TTC& vram, TPoint at) {
  Integer n = 0;
  for (Integer y = std::max(at.y - 40, 0); y < std::min(at.y + 40, Integer(vram.Height())); ++y)
    n += dark(pixel(vram, {at.x, y})) ? 1 : 0;
  return n;
}

}  // namespace vg::app
