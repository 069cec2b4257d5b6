// A legacy event file (.dud) written by the container's entries from a scripted run replays in
// the main window headless, step by step from its idle loop, to the same pixels each time; the
// main window's stop action stops a replay between strokes without asking.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>

#include "profile/appProfile.h"
#include "app/commandLine.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/renderRun.h"
#include "appTestSupport.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventPlayback.h"
#include "support/legacyDud.h"

namespace vg::app {
namespace {

using vg::test::DudPen;
using vg::test::DudWriter;

struct LegacyWindowStore {
  QTemporaryDir dir;
  LegacyWindowStore() { ::setenv("XDG_CONFIG_HOME", qPrintable(dir.path()), 1); }
};
LegacyWindowStore& legacyWindowStore() {
  static LegacyWindowStore s;
  return s;
}

constexpr Integer kCmdEventStop = 237;

// Strokes in the five draw modes and the entry families the document has: layers added,
// copied, restacked, shown, faded, blended, flipped, turned, inverted, filled, moved, cleared
// and deleted; the paper's colour, size, resolution, quarter turns and whole-canvas flips;
// rectangles and polygons filled and cut, a straight line, the solo visibility.
DudWriter scriptedRun() {
  DudWriter w;
  w.create(96, 64);
  DudPen pen;
  pen.width = 4 * 256;
  pen.flags = 1;
  w.fill(0, 250, 250, 240);
  const Byte colours[5][3] = {{200, 30, 30}, {30, 160, 40}, {40, 40, 200}, {0, 0, 0}, {90, 0, 90}};
  for (Word mode = 0; mode <= 4; ++mode) {
    pen.r = colours[mode][0];
    pen.g = colours[mode][1];
    pen.b = colours[mode][2];
    w.stroke(mode, pen, vg::test::dudRun(6 + mode * 16, 8, 1, 2, 20, 900));
  }
  w.layerAdd(3);  // layer 1 on top, active
  w.fill(1, 20, 90, 160);
  w.move(1, 48, 32);
  w.two(275, 1, 160);  // opacity
  w.two(276, 1, 3);    // blend mode
  w.layerOp(259, 1);   // copy to the top: layer 2
  w.layerOp(288, 2);   // upside down
  w.layerOp(289, 2);   // mirror
  w.layerOp(290, 2);   // 180 degrees
  w.layerOp(291, 2);   // negative
  w.two(274, 2, 0);    // hidden
  w.two(260, 2, 0);    // to the bottom
  w.layerOp(273, 1);   // active
  pen.r = 250;
  pen.g = 200;
  pen.b = 0;
  pen.layer = 1;
  w.stroke(0, pen, vg::test::dudRun(10, 50, 3, -1, 25, 1000));
  w.layerAdd(3);
  w.layerOp(292, 3);  // cleared
  w.layerOp(257, 3);  // deleted
  w.op(528).op(529).op(530).op(531).op(531);
  w.paperColor(230, 240, 250);
  w.resize(110, 70, 4);
  w.reso(120, 80);
  w.op(516).op(517).op(518);
  // The figures and the line on the final canvas, the solo visibility there and back.
  w.rectFill(1, 40, 60, 12, 10, 200, 0, 200);  // layer 1: the first layer, restacked
  w.rectCut(1, 100, 2, 8, 6);
  w.polyFill(1, 0, 160, 160, {{2, 60}, {20, 60}, {10, 76}});
  w.polyCut(1, {{24, 2}, {34, 2}, {29, 9}});
  DudPen thin;
  thin.width = 2 * 256;
  thin.layer = 1;
  w.line(thin, 0, 90, 10, 110, 20);
  w.layerOp(277, 0).layerOp(277, 0).layerOp(519, 1);  // layer 0: the hidden copy
  w.end();
  return w;
}

struct LegacyWindowRun {
  LegacyWindowRun() {
    legacyWindowStore();
    test::testApp();
    renderSettings() = RenderSettings{};
    appProfile() = CAppProfile{};
    appProfile().eventWait = 0;
    form = std::make_unique<TMainForm>();
    form->resize(800, 600);
    form->show();
    form->doFirstActivate();
  }
  ~LegacyWindowRun() {
    for (TDrawWindow* w : form->drawWindows())
      if (w->Paper() != nullptr) w->Paper()->setModified(false);
    form.reset();
  }
  // Pumps the main window's idle loop until the window's replay ends (or the check says
  // stop); the number of passes.
  int pumpReplay(TDrawWindow* w, const std::function<bool()>& until = nullptr) {
    int n = 0;
    while (w->m_eventPlaying && n < 20000) {
      QCoreApplication::processEvents();
      ++n;
      if (until && until()) break;
    }
    return n;
  }
  test::RecordingPresenter boxes{mrOk};
  std::unique_ptr<TMainForm> form;
  QTemporaryDir dir;
};

Cardinal probe(const TTC& img, Integer x, Integer y) { return img.getColor(x, y) & 0xFFFFFFu; }

TEST(MainFormLegacyReplay, ScriptedRecordingReplaysToTheSamePixels) {
  const DudWriter script = scriptedRun();
  std::vector<std::vector<Cardinal>> runs;
  for (int run = 0; run < 2; ++run) {
    LegacyWindowRun r;
    const QString path = r.dir.filePath(QStringLiteral("scripted.dud"));
    ASSERT_TRUE(script.save(path.toStdString()));
    TDrawWindow* w = r.form->openFile(path);
    ASSERT_NE(w, nullptr);
    TEventPlayback* p = TEventPlayback::of(*w);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(w->m_eventPlaying);
    r.pumpReplay(w);
    EXPECT_FALSE(w->m_eventPlaying);
    EXPECT_TRUE(p->ended);
    EXPECT_EQ(p->legacyFault(), eLegacyFault::none);
    EXPECT_EQ(p->FDudCount, script.entries - 1);
    ASSERT_EQ(r.boxes.boxes.size(), 1u);
    EXPECT_EQ(r.boxes.boxes[0].text, QStringLiteral("イベントの再生が終了しました"));
    TPaper& doc = *w->Paper();
    EXPECT_FALSE(doc.isPaintLevelkX1());
    EXPECT_EQ(doc.PaperSize().x, 120);
    EXPECT_EQ(doc.PaperSize().y, 80);
    EXPECT_EQ(doc.getLayerCount(), 3);
    doc.UpdateVRAM(true);
    const TTC& vram = *doc.VRAM();
    std::vector<Cardinal> px;
    for (Integer y = 0; y < vram.Height(); ++y)
      for (Integer x = 0; x < vram.Width(); ++x) px.push_back(vram.getColor(x, y));
    runs.push_back(px);
    if (run == 0) {
      // The window as it is left, for a look.
      QCoreApplication::processEvents();
      if (const char* shot = std::getenv("VG_LEGACY_SHOT")) r.form->grab().save(QString(shot));
      QImage img(vram.Width(), vram.Height(), QImage::Format_RGB32);
      for (Integer y = 0; y < vram.Height(); ++y)
        for (Integer x = 0; x < vram.Width(); ++x)
          img.setPixel(x, y, vram.getColor(x, y) | 0xFF000000u);
      if (const char* shot = std::getenv("VG_LEGACY_PAPER")) img.save(QString(shot));
      // Probes of what the script painted (checked by eye once).
      struct Probe {
        Integer x, y;
        Cardinal rgb;
        const char* what;
      };
      const Probe probes[] = {
          {16, 8, 0xF3F7F7, "layer 0's fill"},
          {16, 16, 0xE3AAAA, "the pen stroke"},
          {32, 16, 0xB0DAB4, "the water colour"},
          {80, 36, 0xF3E6A0, "the stroke on layer 1"},
          {80, 56, 0x6090BB, "layer 1, moved, faded"},
          {68, 40, 0x607E64, "both"},
          {116, 40, 0xF5F9FD, "uncovered by the resize"},
          {46, 65, 0xE3A0E9, "the rectangle filled"},
          {104, 5, 0xF5F9FD, "the rectangle cut"},
          {10, 64, 0xA0D7DA, "the polygon filled"},
          {29, 4, 0xF5F9FD, "the polygon cut"},
          {100, 15, 0xA0A0A0, "the line"},
      };
      for (const Probe& pr : probes)
        EXPECT_EQ(probe(vram, pr.x, pr.y), pr.rgb)
            << pr.what << std::hex << " " << probe(vram, pr.x, pr.y);
      // The window shows it: its canvas holds the moved layer's blue and the pen's red.
      const QImage shown = w->grab().toImage();
      int blue = 0, red = 0;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
          const QColor c = shown.pixelColor(x, y);
          if (c.blue() > c.red() + 60 && c.green() < 170) ++blue;
          if (c.red() > c.green() + 40 && c.red() > c.blue() + 40) ++red;
        }
      EXPECT_GT(blue, 100);
      EXPECT_GT(red, 5);
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(MainFormLegacyReplay, TheStopActionStopsBetweenStrokesUnasked) {
  LegacyWindowRun r;
  DudWriter script;
  script.create(64, 48);
  DudPen pen;
  for (int i = 0; i < 40; ++i)
    script.stroke(Word(i % 4), pen, vg::test::dudRun(2 + i, 2, 1, 1, 30));
  script.end();
  const QString path = r.dir.filePath(QStringLiteral("long.dud"));
  ASSERT_TRUE(script.save(path.toStdString()));
  TDrawWindow* w = r.form->openFile(path);
  ASSERT_NE(w, nullptr);
  TEventPlayback* p = TEventPlayback::of(*w);
  QAction* stop = r.form->actions().actionOf(kCmdEventStop);
  ASSERT_NE(stop, nullptr);
  // Mid-replay, inside the third stroke.
  r.pumpReplay(w, [&] { return p->FDudCount == 3 && p->EventPacket.m_ifStroking; });
  ASSERT_TRUE(w->m_eventPlaying);
  r.form->actions().updateAll();
  ASSERT_TRUE(stop->isEnabled());
  stop->trigger();
  r.pumpReplay(w);
  EXPECT_FALSE(w->m_eventPlaying);
  EXPECT_EQ(p->FDudCount, 3) << "the stroke in progress ends first";
  EXPECT_FALSE(p->EventPacket.m_ifStroking);
  EXPECT_EQ(p->EventPacket.writtenLength(), p->EventPacket.readPosition());
  ASSERT_EQ(r.boxes.boxes.size(), 1u);
  EXPECT_EQ(r.boxes.boxes[0].text, QStringLiteral("イベントの再生を中断しました"));
  r.form->actions().updateAll();
  EXPECT_FALSE(stop->isEnabled());
}

}  // namespace
}  // namespace vg::app
