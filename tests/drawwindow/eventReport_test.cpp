// The playback report: the time text, the labels of each reason, the thumbnails' cells, frames
// and clipping, the keys that close it, the dialog at the end of a replay, and a golden sheet.
#include "drawwindow/eventReport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include "drawwindow/drawWindow.h"
#include "events/eventReplayFixture.h"
#include "support/tempFiles.h"
#include "ui/goldenImage.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

using Images = std::array<std::unique_ptr<TMTC>, 10>;

// A picture of w x h in one opaque colour.
std::unique_ptr<TMTC> picture(Integer w, Integer h, Cardinal bgra) {
  // The fill treats the buffer as w * h consecutive 32-bit pixels with no padding between rows.
  auto img = std::make_unique<TMTC>(w, h);
  auto* p = reinterpret_cast<Cardinal*>(img->Buffer());
  std::fill(p, p + std::size_t(w) * std::size_t(h), bgra);
  return img;
}

// A different opaque colour for each slot: the byte at bits 16 to 23 runs from 30 for slot 0 to
// 210 for slot 9, so it stays within one byte.
Cardinal slotColour(Integer k) { return 0xFF000000u | Cardinal(20 * k + 30) << 16 | 0x4080u; }

// Runs body once the modal report is up, as the user would answer it.
void whenShown(const std::function<void(TFormEventReport&)>& body) {
  // The timer fires once an event loop runs, which is the dialog's own, so call this before
  // opening the dialog. The body is copied because this function has returned by then. If no
  // report is the active modal window, the body is silently skipped; callers need a flag of their
  // own to notice.
  QTimer::singleShot(0, [body] {
    if (auto* form = dynamic_cast<TFormEventReport*>(QApplication::activeModalWidget())) {
      body(*form);
    }
  });
}

class EventReport : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The application must exist before the palette is
  // set, and the theme colours are then taken from the same palette, so the colours the tests
  // expect do not depend on the desktop.
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    ui::SetThemeColor32(test::fixedPalette());
  }
};

TEST_F(EventReport, PlayTimeTexts) {
  struct Case {
    Cardinal ms;
    const char* text;
  };
  // 3723004 = 1 * 3600000 + 2 * 60000 + 3 * 1000 + 4, with the milliseconds padded to three
  // digits. The last row is the largest 32-bit value: 1193 hours leave 167295 ms, which is 2
  // minutes and 47.295 seconds.
  const Case cases[] = {
      {3723004, "1 時間 2 分 3 秒 004"},
      {3600500, "1 時間 0 秒 500"},  // no minutes part, even with hours
      {61000, "1 分 1 秒 000"},
      {999, "0 秒 999"},
      {0, "0 秒 000"},
      {4294967295u, "1193 時間 2 分 47 秒 295"},
  };
  for (const Case& c : cases) EXPECT_EQ(playTimeText(c.ms), QString::fromUtf8(c.text)) << c.ms;
  // Preset to 9 so that an output left unwritten would show.
  Cardinal h = 9, m = 9, s = 9, ms = 9;
  splitPlayTime(3723004, h, m, s, ms);
  EXPECT_EQ((std::array<Cardinal, 4>{h, m, s, ms}), (std::array<Cardinal, 4>{1, 2, 3, 4}));
}

TEST_F(EventReport, LabelsOfEachReason) {
  struct Case {
    TReportReason reason;
    bool cont;
    const char* state;
    const char* file;
  };
  const Case cases[] = {
      {rrEnd, true, "イベントの再生が終了しました", "a.zv6 : 追記可"},
      {rrStop, false, "イベントの再生を中断しました", "a.zv6 : 追記不可"},
      {rrError, false, "エラーによりイベントの再生を中止しました", "a.zv6 : 追記不可"},
  };
  for (const Case& c : cases) {
    TFormEventReport form;
    TEventReportParam p;
    p.Reason = c.reason;
    p.FileName = "a.zv6";
    p.Continue = c.cont;
    p.Time = 61000;
    p.Step = 12;
    form.Fill(p);
    EXPECT_EQ(form.LblState->text(), QString::fromUtf8(c.state));
    EXPECT_EQ(form.LblFileName->text(), QString::fromUtf8(c.file));
    EXPECT_EQ(form.LblTime->text(), QString::fromUtf8("1 分 1 秒 000"));
    EXPECT_EQ(form.LblStep->text(), QString::fromUtf8("12 ステップ"));
  }
  // A form that was never filled: the title, button and captions are there from construction, and
  // the time shows a dash.
  TFormEventReport form;
  EXPECT_EQ(form.windowTitle(), QString::fromUtf8("再生結果"));
  EXPECT_EQ(form.DialogMode(), ui::dmOK);
  EXPECT_EQ(form.ButtonOK->text(), QString::fromUtf8("閉じる(&C)"));
  EXPECT_TRUE(form.ButtonCancel->isHidden());
  EXPECT_EQ(form.StaticTime->text(), QString::fromUtf8("再生時間"));
  EXPECT_EQ(form.StaticStep->text(), QString::fromUtf8("ステップ数"));
  EXPECT_EQ(form.LblTime->text(), QStringLiteral("-"));
}

TEST_F(EventReport, ThumbnailCellsAndFrames) {
  const ui::TColor32 face = ui::clBtnFace32;
  const auto plain = [&](const ui::TMemoryGraphic& g) {
    for (Integer y = 0; y < g.Height(); ++y) {
      for (Integer x = 0; x < g.Width(); ++x) {
        if (g.GetPixel(x, y) != face) return false;
      }
    }
    return true;
  };
  {
    // A null pointer and an array of ten null pictures must both give the bare background, at the
    // full surface size.
    TFormEventReport none, empty;
    EXPECT_EQ(none.IndexImage().Width(), 512);
    EXPECT_EQ(none.IndexImage().Height(), 206);
    none.SetIndexImages(nullptr);
    Images nils;
    empty.SetIndexImages(&nils);
    EXPECT_TRUE(plain(none.IndexImage()));
    EXPECT_TRUE(plain(empty.IndexImage()));
  }
  // A 96 x 54 picture in slot 7 (row 1, column 2): at (208, 127), framed 98 x 56 at alpha 153.
  TFormEventReport form;
  Images images;
  // Cells are 102 apart and a picture's 96 x 96 area starts 4 inside: x = 2 * 102 + 4 = 208, and y
  // = 102 + 4 + (96 - 54) / 2 = 127 because the lower picture is centred.
  images[7] = picture(96, 54, 0xFF2060A0);
  form.SetIndexImages(&images);
  const ui::TMemoryGraphic& g = form.IndexImage();
  EXPECT_EQ(g.GetPixel(208, 127).bgra(), 0xFF2060A0u);
  EXPECT_EQ(g.GetPixel(208 + 95, 127 + 53).bgra(), 0xFF2060A0u);
  // The frame is mixed over the background, 153 / 255 = 0.6 of the frame colour, while the
  // background's alpha is kept.
  const Single a = 153.0f / 255;
  const ui::TColor32 f = ui::clWindowFrame32;
  const ui::TColor32 framed =
      ui::MakeColor32(ui::BlendByte(face.b, f.b, a), ui::BlendByte(face.g, f.g, a),
                      ui::BlendByte(face.r, f.r, a), face.a);
  // The four corners, then a point on the top and one on the left edge. The frame starts one pixel
  // outside the picture, so its last column is 207 + 97 = 304 and its last row 126 + 55 = 181.
  for (TPoint p : {TPoint{207, 126}, TPoint{207 + 97, 126}, TPoint{207, 126 + 55},
                   TPoint{207 + 97, 126 + 55}, TPoint{250, 126}, TPoint{207, 150}}) {
    EXPECT_EQ(g.GetPixel(p.x, p.y), framed) << p.x << "," << p.y;
  }
  EXPECT_EQ(g.GetPixel(206, 126), face);
  EXPECT_EQ(g.GetPixel(207 + 98, 150), face);
  // Slots row by row: the centre of cell k shows picture k.
  TFormEventReport all;
  for (Integer k = 0; k < 10; ++k) images[std::size_t(k)] = picture(60, 40, slotColour(k));
  all.SetIndexImages(&images);
  for (Integer k = 0; k < 10; ++k) {
    // For k = 9 this is column 4, row 1: (460, 154).
    const Integer cx = (k % 5) * 102 + 4 + 48, cy = (k / 5) * 102 + 4 + 48;
    EXPECT_EQ(all.IndexImage().GetPixel(cx, cy).bgra(), slotColour(k)) << k;
  }
}

TEST_F(EventReport, LargePicturesStayInsideTheSurface) {
  // 200 x 200 in slot 0 starts at (-47, -47); 600 x 300 in slot 9 at (161, 5): both clipped,
  // and their frames drawn round the parts inside the surface.
  TFormEventReport form;
  Images images;
  images[0] = picture(200, 200, 0xFF0000FF);
  images[9] = picture(600, 300, 0xFF00FF00);
  form.SetIndexImages(&images);
  const ui::TMemoryGraphic& g = form.IndexImage();
  EXPECT_EQ(g.Width(), 512);
  EXPECT_EQ(g.Height(), 206);
  const ui::TColor32 blue = ui::TColor32::fromBgra(0xFF0000FF);
  const ui::TColor32 green = ui::TColor32::fromBgra(0xFF00FF00);
  const ui::TColor32 face = ui::clBtnFace32;
  // The outermost pixels of the surface are left to the frame, so a clipped picture shows from 1
  // to 510 across and from 1 to 204 down. The blue one is cut at the left and top only: its last
  // pixel is -47 + 199 = 152, with the frame at 153.
  EXPECT_EQ(g.GetPixel(1, 1), blue);
  EXPECT_EQ(g.GetPixel(152, 152), blue);  // over slot 1's margin
  for (TPoint p : {TPoint{0, 50}, TPoint{153, 50}, TPoint{50, 153}}) {
    EXPECT_NE(g.GetPixel(p.x, p.y), blue);
    // A frame pixel is blended, so it matches neither the picture nor the bare background.
    EXPECT_NE(g.GetPixel(p.x, p.y), face);
  }
  EXPECT_EQ(g.GetPixel(161, 5), green);
  EXPECT_EQ(g.GetPixel(510, 204), green);
  EXPECT_NE(g.GetPixel(160, 100), green);  // its frame
  EXPECT_NE(g.GetPixel(511, 100), green);
  EXPECT_EQ(g.GetPixel(159, 100), face);
}

TEST_F(EventReport, EnterAndEscCloseIt) {
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    bool shown = false;
    // Queued before the report opens, because showEventReport returns only after the dialog has
    // closed. The flag proves that the key press was really delivered.
    whenShown([&](TFormEventReport& form) {
      shown = true;
      QTest::keyClick(&form, Qt::Key(key));
    });
    TEventReportParam p;
    EXPECT_TRUE(showEventReport(p));
    EXPECT_TRUE(shown) << key;
  }
}

// Ten, three and no thumbnails (the columns) for each reason (the rows), on one sheet. Checked by
// eye once.
TEST_F(EventReport, DialogSheetMatchesGolden) {
  // A fixed pixel size without smoothing keeps the text independent of the screen's resolution and
  // font settings.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  constexpr int kW = 640, kH = 310;
  QImage sheet(3 * kW, 3 * kH, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  const TReportReason reasons[] = {rrEnd, rrStop, rrError};
  const Integer counts[] = {10, 3, 0};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      Images images;
      for (Integer k = 0; k < counts[c]; ++k) {
        // Landscape, portrait and square thumbnails of the longer side 96.
        const Integer w = k % 3 == 1 ? 54 : 96, h = k % 3 == 0 ? 54 : 96;
        // k = 0 gives 96 x 54, k = 1 gives 54 x 96 and k = 2 gives 96 x 96, then the pattern
        // repeats.
        images[std::size_t(k)] = picture(w, h, slotColour(k));
      }
      TFormEventReport form;
      form.setFont(font);
      TEventReportParam p;
      p.Reason = reasons[r];
      p.FileName = r == 0 ? "scene" : "名称未設定";
      p.Continue = r == 0;
      p.Time = r == 0 ? 3723004 : 61000;
      // Different in each cell of the sheet: row 1, column 2 shows 1234 * 2 + 2 = 2470.
      p.Step = Cardinal(1234 * (r + 1) + c);
      // Only a pointer is stored, so the array has to stay alive until Fill has used it.
      p.Image = &images;
      form.Fill(p);
      // The grab renders the form without showing it on screen.
      painter.drawImage(QPoint(c * kW, r * kH), form.grab().toImage());
    }
  }
  // Painting has to be finished before the sheet is read for the comparison.
  painter.end();
  test::expectGolden(sheet, "eventReport_dialogs.png");
}

// A replay's end shows the dialog (answered here) with the steps it played.
TEST_F(EventReport, ReplayEndShowsTheDialog) {
  test::EventHooks hooks;
  test::TempDir dir("report");
  const std::string file = dir.file("short.zv6");
  {
    test::ReplayDoc d(48, 32);
    for (int i = 0; i < 3; ++i) d.draw(4.0f + Single(i) * 5.0f, 6.0f, 12);
    ASSERT_TRUE(saveEventFile(file, d.rec(), true, true, -1, -1));
  }
  struct Host : IReplayHost {
    void showEventReport(const TEventReportParam& r) override {
      // Has to come before the blocking call below; the click on the button is what lets that call
      // return.
      whenShown([this](TFormEventReport& form) {
        steps = form.LblStep->text();
        state = form.LblState->text();
        form.ButtonOK->click();
      });
      ++reports;
      // The qualifier is needed: the bare name would find this member and recurse.
      result = vg::showEventReport(r);
      expected = r.Step;
    }
    QString steps, state;
    Cardinal expected = 0;
    int reports = 0;
    bool result = false;
  } host;
  auto window = std::make_unique<TDrawWindow>(SDrawWindowLinks{});
  TEventPlayback& playback = TEventPlayback::attach(*window, host);
  ASSERT_TRUE(playback.openZVS(file));
  // The cap stops a replay that does not end; the report count below then fails instead of the
  // test hanging.
  for (int n = 0; window->m_eventPlaying && !playback.ended && n < 1000; ++n) {
    playback.playEventZVS();
  }
  EXPECT_EQ(host.reports, 1);
  EXPECT_TRUE(host.result);
  // Rules out that the dialog and the report agree merely because both show zero steps.
  EXPECT_GT(host.expected, 0u);
  EXPECT_EQ(host.steps, QString::fromUtf8("%1 ステップ").arg(host.expected));
  EXPECT_EQ(host.state, QString::fromUtf8("イベントの再生が終了しました"));
}

}  // namespace
}  // namespace vg
