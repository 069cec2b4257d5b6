// The event log: its construction state, folding of stroke runs and repeated events, hidden
// codes, capacity, clearing, names and icons, a replay filling it through a host, the mouse it
// ignores, and a golden sheet of its four layouts.
#include "drawwindow/eventListView.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QtTest/QTest>

#include <vector>

#include "drawwindow/drawWindow.h"
#include "drawwindow/eventPlayback.h"
#include "drawwindow/eventReport.h"
#include "events/eventReplayFixture.h"
#include "support/tempFiles.h"
#include "ui/goldenImage.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

// Counts the full redraws of the rows.
class TCountingLog : public TEventListView {
 public:
  using TEventListView::TEventListView;
  // The count goes up before the base class paints, so a test reads it before and after an append
  // to learn whether that append redrew the rows.
  void DrawItemsNormal() override {
    ++redraws;
    TEventListView::DrawItemsNormal();
  }
  int redraws = 0;
};

// Expected texts are built from the code's own name, so these tests hold whatever the wording of
// the names is.
QString nameOf(TEventCode c) {
  return QString::fromStdU16String(std::u16string(getEventCodeName(c)));
}

// The appearance and glyph managers exist once for the whole suite. A log made through log()
// belongs to the fixture object of one test, so it is destroyed before the suite frees the
// managers.
class EventLog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::uiApp();
    QApplication::setPalette(test::fixedPalette());
    // Qt and the theme both get the same fixed palette, which keeps the pixel comparisons
    // independent of the desktop's colours.
    ui::SetThemeColor32(test::fixedPalette());
    ui::CreateAppearanceManager();
    ui::CreateGlyphManager();
  }
  static void TearDownTestSuite() {
    // The managers are freed in the reverse of the order in which they were created.
    ui::FreeGlyphManager();
    ui::FreeAppearanceManager();
  }
  // A shown log of 210 x 300, appending.
  TCountingLog& log() {
    // Each call replaces the previous log, so a reference returned by an earlier call dangles
    // afterwards.
    m_log = std::make_unique<TCountingLog>();
    m_log->SetBounds(0, 0, 210, 300);
    // Appending is off in a new view, and AppendItem would answer false without this.
    m_log->SetCanAppend(true);
    m_log->show();
    return *m_log;
  }
  static QStringList names(const TEventListView& v) {
    QStringList s;
    for (Integer i = 0; i < v.GetItemCount(); ++i) s << v.GetItemName(i);
    return s;
  }
  std::unique_ptr<TCountingLog> m_log;
};

TEST_F(EventLog, ConstructionState) {
  TEventListView v;
  EXPECT_EQ(v.SupportType(),
            (ui::TListViewTypes{ui::lvListS, ui::lvListM, ui::lvListL, ui::lvText}));
  EXPECT_EQ(v.SupportCommand(), ui::TListViewCommandTypes{ui::lvcSelect});
  EXPECT_EQ(v.ListType(), ui::lvListM);
  EXPECT_EQ(v.Capacity(), 10);
  EXPECT_FALSE(v.CanAppend());
  EXPECT_TRUE(v.IgnoreMouseEvent());
  EXPECT_EQ(v.GetItemCount(), 0);
  v.SetBounds(0, 0, 210, 300);
  EXPECT_EQ(v.GetItemHeight(), 24);
  EXPECT_EQ(v.GetPreviewSize(0), (sSize{23, 23}));  // no border or padding: the row less one
  const struct {
    ui::TListViewType type;
    Integer h;
  } rows[] = {{ui::lvListS, 20}, {ui::lvListL, 32}, {ui::lvText, 20}};
  for (const auto& r : rows) {
    v.SetListType(r.type);
    EXPECT_EQ(v.GetItemHeight(), r.h) << r.type;
  }
  // An unsupported type is ignored without an error: the view keeps lvText, the last type set in
  // the loop above.
  v.SetListType(ui::lvIconM);  // not supported
  EXPECT_EQ(v.ListType(), ui::lvText);
  // Nothing is appended before the panel switches appending on.
  EXPECT_FALSE(v.AppendItem(ecLayer_Draw_Stroke));
  EXPECT_EQ(v.GetItemCount(), 0);
  // The list makes, deletes and copies no entry itself.
  EXPECT_FALSE(v.CreateItem(true));
  EXPECT_FALSE(v.DeleteItem(0, true));
  EXPECT_FALSE(v.DuplicateItem(&v, 0, 0, true));
}

// Each case feeds a fresh log and compares the folded names. A code folds into the newest entry
// alone, so C, V, C, V stays four entries although both codes repeat.
TEST_F(EventLog, FoldingAsCodeSequences) {
  const TEventCode S = ecLayer_Draw_Stroke, A = ecLayer_Property_Activate, N = ecNop,
                   U = ecEvent_Undo, M = ecMask_Property_Activate, C = ecLayer_Property_Name,
                   V = ecLayer_Property_Visibility;
  const QString s = nameOf(S), c = nameOf(C), v = nameOf(V), x = QString::fromUtf8(" × ");
  struct Case {
    const char* what;
    std::vector<TEventCode> codes;
    QStringList log;
  };
  // In S, N, S, U, S, M, S the codes N, U and M add no entry and do not end the run, so the four
  // strokes fold into one entry with the count 4.
  const Case cases[] = {
      {"stroke, activation, stroke", {S, A, S}, {s + x + "2"}},
      {"two codes alternating", {C, V, C, V}, {c, v, c, v}},
      {"the same code repeated", {C, C, C}, {c + x + "3"}},
      {"nop, undo and mask activation inside a run", {S, N, S, U, S, M, S}, {s + x + "4"}},
      {"hidden codes alone", {N, U, A, M}, {}},
      {"a run broken by another event", {S, S, C, S}, {s + x + "2", c, s}},
      {"a stroke after a repeated event", {C, C, S, S}, {c + x + "2", s + x + "2"}},
  };
  for (const Case& k : cases) {
    TCountingLog& l = log();
    // Hidden codes answer true as well: true means the code was accepted, not that an entry was
    // added.
    for (TEventCode code : k.codes) EXPECT_TRUE(l.AppendItem(code)) << k.what;
    EXPECT_EQ(names(l), k.log) << k.what;
    // The selection follows the newest entry; for the case that leaves the log empty this expects
    // 0 - 1 = -1.
    EXPECT_EQ(l.SelectIndex(), l.GetItemCount() - 1) << k.what;
  }
}

// In a growing stroke run the rows are redrawn for the first stroke and then when the count
// reaches a multiple of ten. The count itself is kept for every stroke: after 25 the last redraw
// was at 20, yet the entry's name already says 25.
TEST_F(EventLog, StrokeRunRepaintsEveryTenth) {
  TCountingLog& l = log();
  std::vector<int> redrawnAt;
  for (int i = 1; i <= 25; ++i) {
    const int before = l.redraws;
    l.AppendItem(ecLayer_Draw_Stroke);
    if (l.redraws != before) redrawnAt.push_back(i);
  }
  EXPECT_EQ(redrawnAt, (std::vector<int>{1, 10, 20}));
  ASSERT_EQ(l.GetItemCount(), 1);
  EXPECT_EQ(l.GetItemName(0), nameOf(ecLayer_Draw_Stroke) + QString::fromUtf8(" × 25"));
  EXPECT_EQ(l.Item(0)->FCount, 25);
  // A repeated event other than a stroke repaints at once.
  l.AppendItem(ecLayer_Property_Name);
  const int before = l.redraws;
  l.AppendItem(ecLayer_Property_Name);
  EXPECT_EQ(l.redraws, before + 1);
}

TEST_F(EventLog, Capacity) {
  TCountingLog& l = log();
  l.SetCapacity(3);
  const TEventCode codes[] = {ecLayer_Property_Name, ecLayer_Property_Visibility,
                              ecLayer_Property_Lock, ecLayer_Create_New};
  for (TEventCode c : codes) l.AppendItem(c);
  // The fourth entry exceeds the capacity of 3, so the first is dropped and the selection index
  // becomes 2, the last of those left.
  EXPECT_EQ(names(l), (QStringList{nameOf(codes[1]), nameOf(codes[2]), nameOf(codes[3])}));
  EXPECT_EQ(l.SelectIndex(), 2);
  l.SetCapacity(60);
  // The capacity is clamped to 0..50: 60 becomes 50 here, and -5 becomes 0 below.
  EXPECT_EQ(l.Capacity(), 50);
  l.SetCapacity(2);  // the oldest go
  EXPECT_EQ(names(l), (QStringList{nameOf(codes[2]), nameOf(codes[3])}));
  l.SetCapacity(-5);
  EXPECT_EQ(l.Capacity(), 0);
  EXPECT_EQ(l.GetItemCount(), 0);
  // With no room at all an append is refused with false, even though appending is switched on.
  EXPECT_FALSE(l.AppendItem(ecLayer_Draw_Stroke));
  EXPECT_EQ(l.GetItemCount(), 0);
  // Raised again: the next stroke starts a fresh entry, not the deleted one's count.
  TCountingLog& m = log();
  m.AppendItem(ecLayer_Draw_Stroke);
  m.AppendItem(ecLayer_Draw_Stroke);
  // Capacity 0 deletes the entry that counted two strokes. The stroke after the raise must then
  // show the bare name; a count carried over would give 3.
  m.SetCapacity(0);
  m.SetCapacity(3);
  m.AppendItem(ecLayer_Draw_Stroke);
  EXPECT_EQ(names(m), QStringList{nameOf(ecLayer_Draw_Stroke)});
}

TEST_F(EventLog, ClearStartsAFreshEntry) {
  TCountingLog& l = log();
  l.AppendItem(ecLayer_Draw_Stroke);
  l.AppendItem(ecLayer_Draw_Stroke);
  l.Clear();
  EXPECT_EQ(l.GetItemCount(), 0);
  // Asking for the name at an index the log does not hold gives an empty string.
  EXPECT_EQ(l.GetItemName(0), QString());
  l.AppendItem(ecLayer_Draw_Stroke);
  EXPECT_EQ(names(l), QStringList{nameOf(ecLayer_Draw_Stroke)});
}

TEST_F(EventLog, EntriesCarryTheClassGlyph) {
  TCountingLog& l = log();
  l.AppendItem(ecLayer_Draw_Stroke);
  const TEventItem& item = *l.Item(0);
  // The glyph is chosen by the class of the event code, not by the code itself.
  EXPECT_EQ(item.FGlyph, ui::TkXGlyphType(getEventCodeClass(ecLayer_Draw_Stroke)));
  EXPECT_TRUE(item.FStroke);
  // The glyph is blended centred in the preview square (23 x 23 at (0, 0) of the row).
  ui::TMemoryGraphic cell(23, 23, ui::clBtnFace32);
  l.DrawPreviewIcon(cell, {0, 0, 23, 23}, 0, {});
  const ui::TMemoryGraphic& glyph = ui::GlyphManager->GetGlyphs(item.FGlyph, ui::gsNone);
  ui::TMemoryGraphic expected(23, 23, ui::clBtnFace32);
  // The offset (23 - 24) / 2 is -1 / 2, which integer division truncates to 0. The 24 pixel glyph
  // therefore starts at the corner of the cell, and its last row and column lie outside the 23
  // pixel square.
  expected.BlendImage((23 - 24) / 2, (23 - 24) / 2, 24, 24, glyph, 0, 0, ui::BlendByte,
                      ui::BlendKeep);
  EXPECT_EQ(cell.Image(), expected.Image());
  // An index it does not hold draws nothing.
  ui::TMemoryGraphic untouched(23, 23, ui::clBtnFace32);
  l.DrawPreviewIcon(untouched, {0, 0, 23, 23}, 5, {});
  EXPECT_EQ(untouched.Image(), ui::TMemoryGraphic(23, 23, ui::clBtnFace32).Image());
}

TEST_F(EventLog, ClicksSelectAndOpenNothing) {
  QWidget host;
  host.setGeometry(10, 10, 300, 320);
  // The host widget is the parent and deletes the view.
  auto* l = new TEventListView(&host);
  l->SetBounds(0, 0, 210, 300);
  l->SetCanAppend(true);
  host.show();
  l->AppendItem(ecLayer_Property_Name);
  l->AppendItem(ecLayer_Property_Visibility);
  ASSERT_EQ(l->SelectIndex(), 1);
  // The point lies half a 24 pixel row below a 2 pixel offset, in the first row. Entry 1 is
  // selected, so a click that was handled would show as a move to index 0.
  QTest::mouseClick(l, Qt::LeftButton, {}, QPoint(30, 2 + 12));
  QTest::mouseDClick(l, Qt::LeftButton, {}, QPoint(30, 2 + 12));
  EXPECT_EQ(l->SelectIndex(), 1);
  EXPECT_EQ(l->LastIndex(), 1);
  EXPECT_EQ(l->GetItemCount(), 2);
}

// A short recording replayed through a test host: the host routes each played code to the log
// and ends with the report showing the steps.
TEST_F(EventLog, ReplayFillsTheLog) {
  test::EventHooks hooks;
  test::TempDir dir("log");
  const std::string file = dir.file("short.zv6");
  {
    // The recording document lives in this block alone, so the replay below has to work from the
    // saved file.
    test::ReplayDoc d(48, 32);
    for (int i = 0; i < 4; ++i) d.draw(4.0f + Single(i) * 5.0f, 6.0f, 12);
    // The paper colour event sits between the two groups of strokes and splits them, giving runs
    // of 4 and 2 instead of one of 6.
    ASSERT_TRUE(d.paper->EventEditPC(0x00C08040, true));
    for (int i = 0; i < 2; ++i) d.draw(10.0f, 8.0f + Single(i) * 6.0f, 12);
    ASSERT_TRUE(saveEventFile(file, d.rec(), true, true, -1, -1));
  }
  struct Host : IReplayHost {
    SReplaySettings replaySettings() const override {
      SReplaySettings s;
      s.EventCapacity = 10;
      return s;
    }
    // The raw code is noted before the log sees it; the expected list is later folded from these
    // notes.
    void appendEventItem(TEventCode code) override {
      played.push_back(code);
      log->AppendItem(code);
    }
    void showEventReport(const TEventReportParam& r) override { steps = r.Step; }
    TEventListView* log = nullptr;
    std::vector<TEventCode> played;
    Cardinal steps = 0;
  } host;
  TCountingLog& l = log();
  // The log must be set before playback starts, because appendEventItem uses the pointer
  // unchecked.
  host.log = &l;
  auto window = std::make_unique<TDrawWindow>(SDrawWindowLinks{});
  TEventPlayback& playback = TEventPlayback::attach(*window, host);
  ASSERT_TRUE(playback.openZVS(file));
  // The bound of 1000 steps ends the loop even if the playback never reports its end.
  for (int n = 0; window->m_eventPlaying && !playback.ended && n < 1000; ++n) {
    playback.playEventZVS();
  }
  ASSERT_FALSE(host.played.empty());
  EXPECT_GT(host.steps, 0u);
  // The log is the played codes with the hidden ones dropped and the runs folded.
  QStringList expected;
  // ecNop is skipped in the loop below, so as a start value it matches no code that gets compared,
  // and the count of 0 makes the first flush write nothing.
  TEventCode last = ecNop;
  int count = 0;
  const auto flush = [&] {
    if (count == 0) return;
    expected << (count < 2 ? nameOf(last)
                           : nameOf(last) + QString::fromUtf8(" × ") + QString::number(count));
  };
  for (TEventCode c : host.played) {
    // Skipping leaves last and count untouched, so a run continues across a hidden code.
    if (c == ecNop || c == ecEvent_Undo || c == ecLayer_Property_Activate ||
        c == ecMask_Property_Activate) {
      continue;
    }
    if (c == last) {
      ++count;
    } else {
      flush();
      last = c;
      count = 1;
    }
  }
  // A run is written when a different code follows it, so the last one needs this extra flush.
  flush();
  EXPECT_EQ(names(l), expected);
  // Four strokes, the paper colour, two strokes.
  EXPECT_TRUE(names(l).contains(nameOf(ecLayer_Draw_Stroke) + QString::fromUtf8(" × 4")))
      << names(l).join(QStringLiteral(" | ")).toStdString();
}

// Folded entries in the four layouts, side by side. Checked by eye once.
TEST_F(EventLog, LayoutSheetMatchesGolden) {
  // A fixed family, a size in pixels and no antialiasing keep the text stable for the image
  // comparison.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::NoAntialias);
  // Each column is 220 wide: the 210 pixel log with 5 pixels on either side. The height is
  // likewise 300 plus 5 above and below.
  QImage sheet(4 * 220, 310, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  const ui::TListViewType types[] = {ui::lvListS, ui::lvListM, ui::lvListL, ui::lvText};
  for (int i = 0; i < 4; ++i) {
    TCountingLog& l = log();
    l.setFont(font);
    l.SetListType(types[i]);
    // The 20 codes appended here fold into five entries: strokes with 12, the new layer, the name
    // with 2, strokes with 3 and the image size. The activation is hidden, and five fit the
    // default capacity of 10.
    for (int k = 0; k < 12; ++k) l.AppendItem(ecLayer_Draw_Stroke);
    l.AppendItem(ecLayer_Create_New);
    l.AppendItem(ecLayer_Property_Name);
    l.AppendItem(ecLayer_Property_Name);
    l.AppendItem(ecLayer_Property_Activate);
    for (int k = 0; k < 3; ++k) l.AppendItem(ecLayer_Draw_Stroke);
    l.AppendItem(ecImage_Property_Size);
    l.DrawItems(true);
    painter.drawImage(QPoint(5 + i * 220, 5), l.grab().toImage());
  }
  // Painting has to be finished before the sheet is compared.
  painter.end();
  test::expectGolden(sheet, "eventLog_layouts.png");
}

}  // namespace
}  // namespace vg
