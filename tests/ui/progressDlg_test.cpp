// The progress dialog, arrow keys, window fitting, clipboard wrappers and PNG blocks.
#include "ui/progressDlg.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <cstring>

#include "platform/progress.h"
#include "ui/memoryGraphic.h"
#include "ui/windowFunctions.h"
#include "uiTestApp.h"

namespace vg::ui {
namespace {

// The engine's file operations reach the dialog through the progress hook.
TEST(ProgressDlg, ServesTheEngineProgressHook) {
  test::uiApp();
  // Passing empty hooks hands back the set in force, which the end of the test restores for the
  // tests that follow.
  const ProgressHooks saved = setProgressHooks({});
  installProgressHooks();
  QWidget mainWindow;
  mainWindow.setWindowTitle("Verdigrain - b.kxi");
  setProgressMainWindow(&mainWindow);
  vg::TProgressDlg* handle = vg::showProgressDlg(4, u"保存", u"layer");
  ASSERT_NE(handle, nullptr);
  // The engine side holds the dialog as a vg::TProgressDlg handle; the cast relies on the
  // installed hooks handing out the address of this namespace's dialog.
  auto* dlg = reinterpret_cast<TProgressDlg*>(handle);
  EXPECT_EQ(dlg->windowTitle(), mainWindow.windowTitle());
  EXPECT_EQ(dlg->Label1->text(), QString::fromUtf8("保存"));
  progressSetMsg2(handle, u"mask 2");
  EXPECT_EQ(dlg->Label2->text(), "mask 2");
  progressIncStep(handle, 1);
  progressIncStep(handle, 2);
  EXPECT_EQ(dlg->getPercent(), 75);
  processPendingMessages();
  // QPointer turns null when its object is destroyed. No event loop runs between the close and the
  // check, so the dialog must be deleted at once, and dlg is dangling from then on.
  QPointer<TProgressDlg> watch(dlg);
  closeProgressDlg(handle);
  EXPECT_TRUE(watch.isNull());
  progressSetMsg2(nullptr, u"x");  // a missing dialog is accepted
  setProgressHooks(saved);
  // mainWindow is a local, so its registered address has to be dropped before the test returns.
  setProgressMainWindow(nullptr);
}

TEST(ProgressDlg, PercentsAndCaption) {
  test::uiApp();
  QWidget mainWindow;
  mainWindow.setWindowTitle("Verdigrain - a.kxi");
  setProgressMainWindow(&mainWindow);
  TProgressDlg* dlg = showProgressDlg(&mainWindow, 3, "saving", "layer 1", false);
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->windowTitle(), mainWindow.windowTitle());  // an empty caption
  EXPECT_EQ(dlg->Label1->text(), "saving");
  struct Case {
    Integer step, percent;
  };
  // Percents are cut, not rounded: 2 of 3 steps is 66.67 and shows 66. Step 7 lies past the total
  // and is held at 100.
  for (const Case& c : {Case{0, 0}, Case{1, 33}, Case{2, 66}, Case{3, 100}, Case{7, 100}}) {
    EXPECT_EQ(TProgressDlg::setStep(dlg, c.step), c.percent);
    EXPECT_EQ(dlg->getPercent(), c.percent);
    EXPECT_EQ(dlg->Label3->text(), QString::number(c.percent) + "%");
  }
  EXPECT_EQ(TProgressDlg::reset(dlg, 0, 1), 100);  // 0 steps: one step
  // The total comes first, then the position: 1 of 4 gives 25, and incStep(1) goes on from there
  // to 2 of 4, or 50.
  EXPECT_EQ(TProgressDlg::reset(dlg, 4, 1), 25);
  EXPECT_EQ(dlg->incStep(1), 50);
  EXPECT_EQ(dlg->curValue(), 2);
  dlg->setCaption("Export");
  EXPECT_EQ(dlg->windowTitle(), "Export");
  delete dlg;
  // Without a dialog these do nothing and answer 0.
  TProgressDlg::setMsg1(nullptr, "x");
  TProgressDlg::setMsg2(nullptr, "x");
  EXPECT_EQ(TProgressDlg::reset(nullptr, 3, 1), 0);
  EXPECT_EQ(TProgressDlg::setStep(nullptr, 1), 0);
  EXPECT_EQ(TProgressDlg::incStep(nullptr, 1), 0);
  setProgressMainWindow(nullptr);
}

TEST(WindowFunctions, ArrowKeys) {
  struct Case {
    Word key;
    bool ok;
    TPoint offset;
  };
  for (const Case& c :
       {Case{0x25, true, {-1, 0}}, Case{0x26, true, {0, -1}}, Case{0x27, true, {1, 0}},
        Case{0x28, true, {0, 1}}, Case{0x24, false, {7, 7}}}) {
    // No arrow gives (7, 7), so an arrow key must overwrite both fields, even with a zero, and a
    // refused key must leave the point alone.
    TPoint p{7, 7};
    EXPECT_EQ(arrowKeyToOffset(c.key, &p), c.ok);
    EXPECT_EQ(p, c.offset);
    EXPECT_EQ(arrowKeyToOffset(c.key, nullptr), c.ok);
  }
}

struct FakeForm : IFormPlacement {
  TRect window;
  TRect virtualScreenRect() const override { return {0, 0, 1920, 1080}; }
  TRect windowRect() const override { return window; }
  void setLeftTop(TPoint p) override {
    // The new rectangle is built in full before it is assigned, so width and height still come
    // from the old corners.
    window = {p.x, p.y, p.x + window.x1 - window.x0, p.y + window.y1 - window.y0};
  }
};

TEST(WindowFunctions, FitWindowToScreen) {
  FakeForm half;
  half.window = {1700, -100, 2100, 200};  // half off the right and top
  TPoint tl;
  EXPECT_TRUE(fitWindowToScreen(half, tl));
  // The right edge, 2100, is 180 past the screen's 1920, so x goes from 1700 to 1520; the top goes
  // from -100 to 0.
  EXPECT_EQ(tl, (TPoint{1520, 0}));
  FakeForm big;
  big.window = {-50, 10, 2000, 500};  // wider than the screen: stays
  EXPECT_FALSE(fitWindowToScreen(big, tl));
  EXPECT_TRUE(restoreWindowPos(half));
  EXPECT_EQ(half.window.x0, 1520);
}

TEST(WindowFunctions, Clipboard) {
  test::uiApp();
  const Cardinal fmt = RegisterClipboardFormat("kxTestBox");
  EXPECT_EQ(RegisterClipboardFormat("kxTestBox"), fmt);
  EXPECT_EQ(clipboardFormatMime(fmt), "application/x-verdigrain-kxTestBox");
  clearClipboard(true);
  int calls = 0;
  // The reader counts its calls and returns true whenever it runs, so a false result below can
  // come only from the format being absent.
  const auto reader = [&](void*, const QByteArray&) { return ++calls > 0; };
  EXPECT_FALSE(readClipboardData(fmt, nullptr, reader));  // not there: no call
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(setClipboardHandle(0, QByteArray("x")));
  EXPECT_FALSE(setClipboardHandle(fmt, QByteArray()));
  const char bytes[] = {'\x01', '\x00', '\xFF', 'z'};
  const Cardinal other = RegisterClipboardFormat("kxOther");
  // The callback fills the buffer and reports success; memcpy returns dst, hence the comparison.
  // The zero in the middle of the bytes would cut the data short if it were handled as a C string.
  const QByteArray mem = streamToGlobalMem(
      [&](void* dst, Integer size) {
        return std::memcpy(dst, bytes, std::size_t(size)) != nullptr;
      },
      4);
  ASSERT_EQ(mem.size(), 4);
  EXPECT_TRUE(setClipboardHandle(fmt, mem));
  EXPECT_TRUE(setClipboardHandle(other, QByteArray("second")));
  EXPECT_TRUE(clipboardHasFormat(fmt));
  EXPECT_TRUE(clipboardHasFormat(other));  // both formats side by side
  QByteArray got;
  EXPECT_TRUE(readClipboardData(fmt, &got, [](void* ctx, const QByteArray& d) {
    *static_cast<QByteArray*>(ctx) = d;
    return true;
  }));
  EXPECT_EQ(got, QByteArray(bytes, 4));  // exact bytes
  EXPECT_TRUE(streamToGlobalMem([](void*, Integer) { return false; }, 4).isNull());
  // Our own data is not emptied without force.
  EXPECT_FALSE(clearClipboard(false));
  EXPECT_TRUE(clipboardHasFormat(fmt));
  EXPECT_TRUE(clearClipboard(true));
  EXPECT_FALSE(clipboardHasFormat(fmt));
  // Announced formats are rendered when first read.
  setClipboardRenderer([&](Cardinal f) { return f == fmt ? QByteArray("late") : QByteArray(); });
  EXPECT_TRUE(announceClipboardFormat(fmt));
  EXPECT_FALSE(announceClipboardFormat(0));
  EXPECT_TRUE(clipboardHasFormat(fmt));
  EXPECT_TRUE(readClipboardData(fmt, &got, [](void* ctx, const QByteArray& d) {
    *static_cast<QByteArray*>(ctx) = d;
    return true;
  }));
  EXPECT_EQ(got, "late");
  // The renderer holds fmt by reference, so it must be removed before this test's locals go away.
  setClipboardRenderer({});
  clearClipboard(true);
}

TEST(WindowFunctions, DrawPngImageBlocks) {
  QImage opaque(24, 4, QImage::Format_RGB32);
  for (int x = 0; x < 24; ++x) {
    for (int y = 0; y < 4; ++y) opaque.setPixel(x, y, qRgb(x, y, 200));
  }
  TMemoryGraphic g(16, 4, TColor32::fromBgra(0x40000000));
  DrawPngImage(g, -4, 0, opaque, 0, 0, 24, 4);
  for (Integer x = 0; x < 16; ++x) {
    // Drawing at -4 puts source column x + 4 in column x. An RGB32 source has no alpha of its own,
    // so the 0x40 already in the graphic stays.
    EXPECT_EQ(g.GetPixel(x, 2), MakeColor32(200, 2, Byte(x + 4), 0x40));  // columns 4..19
  }
  QImage alpha(4, 4, QImage::Format_ARGB32);
  alpha.fill(qRgba(10, 20, 30, 77));
  TMemoryGraphic h(8, 8, TColor32::fromBgra(0xFF000000));
  DrawPngImage(h, 6, 6, alpha, -1, 0, 4, 4);  // SX < 0 moves the destination
  // SX = -1 moves the left edge from 6 to 7, so column 6 keeps its fill. The source pixel replaces
  // the old one without blending, alpha 77 included.
  EXPECT_EQ(h.GetPixel(7, 7), MakeColor32(30, 20, 10, 77));
  EXPECT_EQ(h.GetPixel(6, 7).bgra(), 0xFF000000u);
}

}  // namespace
}  // namespace vg::ui
