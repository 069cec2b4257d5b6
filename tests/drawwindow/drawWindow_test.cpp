#include "drawwindow/drawWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "document/paperFixture.h"
#include "drawwindow/drawInput.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

using namespace std::chrono_literals;

struct FakeMainWindow final : IMainWindow {
  std::vector<TDrawWindow*> windows;
  Single zoom = 0, rot = 0;
  std::vector<TDrawWindow*> drawWindows() const override { return windows; }
  void outputStatusZoom(Single z) override { zoom = z; }
  void outputStatusRot(Single r) override { rot = r; }
};

struct AskingTools final : IDrawWindowTools {
  bool transformOpen = false;
  Integer mode = tmScale;
  Integer transformMode() const override { return mode; }
  void setTransformMode(Integer m) override { mode = m; }
  Integer transformAnswer = 7, saveAnswer = 7;
  int transformAsked = 0, saveAsked = 0, transformEnded = 0;
  bool isFreeTransform() const override { return transformOpen; }
  Integer showTransformEndDialog() override {
    ++transformAsked;
    return transformAnswer;
  }
  void transformEnd(bool) override {
    ++transformEnded;
    transformOpen = false;
  }
  Integer askSaveChanges(const std::string&) override {
    ++saveAsked;
    return saveAnswer;
  }
};

struct WindowPalette final : IToolPalette {
  TDrawWindow* current = nullptr;
  TDrawWindow* material = nullptr;
  TDrawWindow* window() const override { return current; }
  void SetWindow(TDrawWindow* w) override { current = w; }
  TDrawWindow* materialWindow() const override { return material; }
};

void pump() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

std::unique_ptr<TDrawWindow> newWindow(FakeMainWindow& main, AskingTools* tools = nullptr,
                                       WindowPalette* palette = nullptr) {
  test::uiApp();
  SDrawWindowLinks links;
  links.mainWindow = &main;
  links.tools = tools;
  links.palette = palette;
  auto w = std::make_unique<TDrawWindow>(links);
  w->resize(300, 240);
  w->show();
  main.windows.push_back(w.get());
  return w;
}

TEST(DrawWindow, WindowsOfOneNameAreNumbered) {
  FakeMainWindow main;
  auto a = newWindow(main);
  auto b = newWindow(main);
  ASSERT_TRUE(a->CreateNewPaper("a", 40, 30, 72, false, false));
  ASSERT_TRUE(b->CreateNewPaper("a", 40, 30, 72, false, false));
  a->updateCaption(false);
  EXPECT_EQ(a->caption(), "a (1)");
  EXPECT_EQ(b->caption(), "a (2)");
  b->Paper()->setModified(true);
  a->updateCaption(false);
  EXPECT_EQ(b->caption(), "a * (2)");
  EXPECT_EQ(a->windowTitle().toStdString(), "a (1)");
  // The status bar shows zoom and angle.
  a->SetViewDegree(30);
  a->ChangeZoom(72000, false);
  EXPECT_FLOAT_EQ(main.zoom, 200.0f);
  EXPECT_FLOAT_EQ(main.rot, 30.0f);
  // Alone, the name stands bare.
  auto c = newWindow(main);
  ASSERT_TRUE(c->CreateNewPaper("c", 10, 10, 72, false, false));
  c->updateCaption(false);
  EXPECT_EQ(c->caption(), "c");
}

TEST(DrawWindow, ANewDocumentIsCompositedInTheBackgroundAndShown) {
  FakeMainWindow main;
  WindowPalette palette;
  auto w = newWindow(main, nullptr, &palette);
  ASSERT_TRUE(w->CreateNewPaper("n", 64, 48, 72, false, false));
  EXPECT_EQ(palette.current, w.get());
  w->UpdateFirstView();
  pump();
  CBlockVMTC* img = w->Paper()->getLayer(0)->Image();
  {
    auto lock = w->editLock();
    img->setPixel(10, 10, 0xFF00FF00u);
    w->Paper()->getLayer(0)->updateMipmapCaches(false);
  }
  const sRect r{10, 10, 11, 11};
  w->geometry().ChangeZoom(9000);  // 25 %: level 2 on screen
  w->geometry().MoveToCenter();
  w->Paper()->UpdateMergedImage(2, nullptr, nullptr, nullptr);
  w->StartMergeThread(&r, false, false);
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!(w->getDoneMerge(0) && w->getDoneMerge(4)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(w->getDoneMerge(0));
  EXPECT_EQ(w->Paper()->MergedImage(0)->getColor(10, 10), 0xFF00FF00u);
  // The window asked nothing of the view: closing now waits for no one.
  EXPECT_TRUE(w->FormCloseQuery());
  w->DeletePaper();
  EXPECT_EQ(palette.current, nullptr);
}

// A window's document made anew, over the one it holds or after DeletePaper: the window then
// holds only the new document (one white layer of the new size), its merge thread composites
// it, and the old document's pixels show nowhere.
TEST(DrawWindow, ANewDocumentReplacesTheOneTheWindowHolds) {
  FakeMainWindow main;
  WindowPalette palette;
  auto w = newWindow(main, nullptr, &palette);
  const auto composited = [&w](Cardinal colour) {
    const sSize size = w->Paper()->PaperSize();
    const sRect all{0, 0, size.x, size.y};
    w->StartMergeThread(&all, false, false);
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!w->getDoneMerge(0) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(1ms);
    pump();
    EXPECT_TRUE(w->getDoneMerge(0));
    const TTC& vram = *w->Paper()->VRAM();
    Integer others = 0;
    for (Integer y = 0; y < size.y; ++y)
      for (Integer x = 0; x < size.x; ++x) others += vram.getColor(x, y) != colour ? 1 : 0;
    EXPECT_EQ(others, 0);
  };
  const auto paintRed = [&w] {
    auto lock = w->editLock();
    CLayerData* layer = w->Paper()->getLayer(0);
    CBlockVMTC* img = layer->Image();
    for (Integer y = 0; y < img->Height(); ++y)
      for (Integer x = 0; x < img->Width(); ++x) img->setPixel(x, y, 0xFFFF0000u);
    layer->updateMipmapCaches(false);
  };
  ASSERT_TRUE(w->CreateNewPaper("first", 40, 30, 72, false, false));
  w->UpdateFirstView();
  paintRed();
  composited(0xFFFF0000u);
  for (const bool deleteFirst : {false, true}) {
    SCOPED_TRACE(deleteFirst);
    if (deleteFirst) {
      paintRed();
      ASSERT_TRUE(w->DeletePaper());
      EXPECT_EQ(w->Paper(), nullptr);
    }
    ASSERT_TRUE(w->CreateNewPaper("second", 24, 16, 72, false, false));
    w->UpdateFirstView();
    ASSERT_NE(w->Paper(), nullptr);
    EXPECT_EQ(w->Paper()->getLayerCount(), 1);
    EXPECT_EQ(w->Paper()->PaperSize().x, 24);
    EXPECT_EQ(w->Paper()->PaperSize().y, 16);
    EXPECT_FALSE(w->Paper()->Modified());
    composited(0xFFFFFFFFu);
  }
  EXPECT_TRUE(w->FormCloseQuery());
  w->DeletePaper();
}

TEST(DrawWindow, ClosingFollowsReplayTransformAndLock) {
  FakeMainWindow main;
  AskingTools tools;
  auto w = newWindow(main, &tools);
  ASSERT_TRUE(w->CreateNewPaper("x", 20, 20, 72, false, false));
  // Inside a replay step the close waits for the replay's end.
  w->m_eventPlaying = true;
  w->_insideEventPlay = true;
  EXPECT_FALSE(w->FormCloseQuery());
  EXPECT_TRUE(w->FCloseAfterLastEventPlaying);
  w->m_eventPlaying = false;
  w->_insideEventPlay = false;
  // Modified with an open transform: Cancel keeps the window, unasked about saving.
  w->Paper()->setModified(true);
  tools.transformOpen = true;
  tools.transformAnswer = 2;
  EXPECT_FALSE(w->FormCloseQuery());
  EXPECT_EQ(tools.transformAsked, 1);
  EXPECT_EQ(tools.saveAsked, 0);
  // Discard the transform, then Cancel in the save question.
  tools.transformAnswer = 7;
  tools.saveAnswer = 2;
  EXPECT_FALSE(w->FormCloseQuery());
  EXPECT_EQ(tools.transformEnded, 1);
  EXPECT_EQ(tools.saveAsked, 1);
  // A failed save keeps it too; No closes.
  tools.saveAnswer = 6;
  EXPECT_FALSE(w->FormCloseQuery());
  tools.saveAnswer = 7;
  EXPECT_TRUE(w->FormCloseQuery());
  // A locked document closes without a question.
  tools.saveAsked = 0;
  w->Paper()->setLockedMode(true);
  EXPECT_TRUE(w->FormCloseQuery());
  EXPECT_EQ(tools.saveAsked, 0);
}

TEST(DrawWindow, TransformMenuIsEnabledOnlyWhileATransformIsOpen) {
  FakeMainWindow main;
  AskingTools tools;
  auto w = newWindow(main, &tools);
  ASSERT_EQ(w->PopupTransformMenu().actions().size(), 6);
  w->PopupTransformMenuPopup(tmSkew);
  for (QAction* a : w->PopupTransformMenu().actions()) EXPECT_FALSE(a->isEnabled());
  tools.transformOpen = true;
  w->PopupTransformMenuPopup(tmSkew);
  for (QAction* a : w->PopupTransformMenu().actions()) {
    EXPECT_TRUE(a->isEnabled());
    EXPECT_EQ(a->isChecked(), a->data().toInt() == tmSkew);
  }
  EXPECT_EQ(w->PopupTransformMenu().actions()[2]->text().toStdString(), "斜め");
  // Choosing an item sets the transform's mode; the menu shows the mode it has.
  w->PopupTransformMenu().actions()[4]->trigger();
  EXPECT_EQ(tools.mode, tmDistort);
  emit w->PopupTransformMenu().aboutToShow();
  for (QAction* a : w->PopupTransformMenu().actions())
    EXPECT_EQ(a->isChecked(), a->data().toInt() == tmDistort);
}

// Saving every layer of a document whose set is hidden: with "only visible layers" none of the
// set's members is written, even a visible one, and the numbers have no gaps; without it every
// layer is written and the set's own entries never are.
TEST(DrawWindow, SavingEveryLayerSkipsAHiddenSetWhole) {
  FakeMainWindow main;
  auto w = newWindow(main);
  test::DocBuilder doc(24, 16);
  doc.raster(LM_STD);  // 1 (0 is the first layer)
  doc.open(LM_STD, 255, false);
  doc.raster(LM_STD);  // visible member of the hidden set
  doc.close();
  doc.raster(LM_STD);
  doc.paper->startPaintMode();
  w->AttachPaper(std::move(doc.paper));
  for (const bool onlyVisible : {true, false}) {
    QTemporaryDir dir;
    SSaveAllLayerValue v;
    v.FolderPath = dir.path().toStdString();
    v.fileName = "doc";
    v.onlyVisibleLayer = onlyVisible;
    ASSERT_TRUE(w->saveAllLayers(v));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), onlyVisible ? 3 : 4) << files.join(u' ').toStdString();
    for (int i = 0; i < files.size(); ++i)
      EXPECT_TRUE(files[i].startsWith(QStringLiteral("doc_%1_").arg(i, 4, 10, QLatin1Char('0'))));
  }
}

// The window owns its document: the document draws with the palette's stroke and sees the
// window's replay.
TEST(DrawWindow, TheWindowIsItsDocumentsOwner) {
  FakeMainWindow main;
  struct StrokePalette final : IToolPalette {
    TStroke s;
    TStroke* stroke() const override { return const_cast<TStroke*>(&s); }
  } palette;
  test::uiApp();
  SDrawWindowLinks links;
  links.mainWindow = &main;
  links.palette = &palette;
  TDrawWindow w(links);
  ASSERT_TRUE(w.CreateNewPaper("doc", 16, 16, 72, false, true));
  ASSERT_NE(w.Paper()->getOwnerDW(), nullptr);
  EXPECT_EQ(w.Paper()->getActiveStroke(), &palette.s);
  EXPECT_FALSE(w.Paper()->getOwnerDW()->isEventPlaying());
  w.m_eventPlaying = true;
  EXPECT_TRUE(w.Paper()->getOwnerDW()->isEventPlaying());
  w.m_eventPlaying = false;
  auto other = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, nullptr);
  TPaper* p = other.get();
  w.AttachPaper(std::move(other));
  EXPECT_EQ(p->getOwnerDW(), w.Paper()->getOwnerDW());
  EXPECT_NE(p->getOwnerDW(), nullptr);
}

TEST(DrawWindow, EventsBelongToTheirWindow) {
  FakeMainWindow main;
  auto a = newWindow(main);
  auto b = newWindow(main);
  ASSERT_TRUE(a->CreateEmptyPaper());
  ASSERT_TRUE(b->CreateEmptyPaper());
  EXPECT_NE(a->threadUpdateEvent(), b->threadUpdateEvent());
  EXPECT_EQ(&a->Paper()->ThreadUpdateEvent(), a->threadUpdateEvent().get());
  a->threadUpdateEvent()->ResetEvent();
  EXPECT_TRUE(b->threadUpdateEvent()->isSet());
  a->threadUpdateEvent()->SetEvent();
}

TEST(DrawWindow, PosListKeepsRoomForFourAtLeast) {
  FakeMainWindow main;
  auto w = newWindow(main);
  EXPECT_TRUE(w->setupPosList(1));
  EXPECT_EQ(w->posCapacity(), 4);
  EXPECT_TRUE(w->setupPosList(10));
  EXPECT_EQ(w->posCapacity(), 10);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && \
    !(defined(__has_feature) &&                                        \
      (__has_feature(address_sanitizer) || __has_feature(thread_sanitizer)))
struct WarningMainWindow final : IInputMainWindow {
  std::vector<std::string> warnings;
  void showWarning(const std::string& text) override { warnings.push_back(text); }
};

// A point list that cannot be had (the address space is limited for the one call) answers false,
// keeps the list it had and tells the user through the main window's box.
TEST(DrawWindow, APosListThatCannotBeHadIsReportedAndRefused) {
  FakeMainWindow main;
  auto w = newWindow(main);
  WarningMainWindow box;
  w->input().setMainWindow(&box);
  ASSERT_TRUE(w->setupPosList(10));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  ASSERT_GT(pages, 0);
  rlimit tight = old;
  tight.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  const bool made = w->setupPosList(0x7FFFFFFF);  // 16 GiB of points
  setrlimit(RLIMIT_AS, &old);
  EXPECT_FALSE(made);
  EXPECT_EQ(w->posCapacity(), 10);
  ASSERT_EQ(box.warnings.size(), 1u);
  EXPECT_EQ(box.warnings[0], "例外のため続行できません");
  w->input().setMainWindow(nullptr);
}
#endif

TEST(DrawWindow, TakingTheScrollBarPreferenceAgainRebuildsTheView) {
  FakeMainWindow main;
  auto w = newWindow(main);
  ASSERT_TRUE(w->CreateNewPaper("p", 64, 48, 72, false, false));
  w->UpdateFirstView();
  w->resize(300, 240);
  w->updateViewport();
  const Integer withBars = w->canvasWidget()->width();
  SDrawWindowProfile profile;
  profile.showScrollBar = false;
  w->setProfile(profile);
  const Integer repaints = w->m_repaints;
  w->dispatchProfile(false);
  EXPECT_EQ(w->canvasWidget()->width(), w->widget()->width());
  EXPECT_GT(w->canvasWidget()->width(), withBars);
  EXPECT_GT(w->m_repaints, repaints);
  // Nothing changed: the view is not rebuilt.
  const Integer again = w->m_repaints;
  w->dispatchProfile(false);
  EXPECT_EQ(w->m_repaints, again);
  pump();
}

// In the palette's material window no size grip covers the corner between the bars: the corner
// is painted in the button face colour.
TEST(DrawWindow, TheCornerBetweenTheScrollBarsIsFilled) {
  FakeMainWindow main;
  WindowPalette palette;
  auto w = newWindow(main, nullptr, &palette);
  palette.material = w.get();
  ASSERT_TRUE(w->CreateNewPaper("p", 64, 48, 72, false, false));
  w->UpdateFirstView();
  w->resize(300, 240);
  w->updateViewport();
  const QWidget* client = w->widget();
  const QPoint corner(w->canvasWidget()->width() + 8, w->canvasWidget()->height() + 8);
  ASSERT_LT(corner.x(), client->width());
  ASSERT_LT(corner.y(), client->height());
  const QColor face = client->palette().color(QPalette::Button);
  w->widget()->setAutoFillBackground(false);
  QImage shot(client->size(), QImage::Format_ARGB32);
  shot.fill(face.rgb() ^ 0x00FFFFFFu);
  w->widget()->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(shot.pixel(corner) & 0x00FFFFFFu, face.rgb() & 0x00FFFFFFu);
  pump();
}

// Waiting for the merge thread ends by the event's setting, in an event loop of the window's
// own: a set event returns at once; one set later from another thread ends the wait, and work
// queued to the window runs meanwhile.
TEST(DrawWindow, WaitingForTheMergeEndsWhenItsEventIsSet) {
  FakeMainWindow main;
  auto w = newWindow(main);
  // The merge pass the new document started is over and none is queued: from here on only this
  // test sets the event.
  pump();
  w->StopMergeThread();
  std::shared_ptr<TThreadEvent> ev = w->threadUpdateEvent();
  ev->SetEvent();
  w->waitMergeIdle();
  ev->ResetEvent();
  bool served = false;
  QMetaObject::invokeMethod(
      w.get(), [&served] { served = true; }, Qt::QueuedConnection);
  std::thread setter([ev] {
    std::this_thread::sleep_for(30ms);
    ev->SetEvent();
  });
  const auto t0 = std::chrono::steady_clock::now();
  w->waitMergeIdle();
  setter.join();
  EXPECT_TRUE(ev->isSet());
  EXPECT_TRUE(served);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 25ms);
  // A setting after the wait has ended reaches no loop.
  ev->ResetEvent();
  ev->SetEvent();
  pump();
}

}  // namespace
}  // namespace vg
