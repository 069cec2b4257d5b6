// The tone and colour filter dialogs headless: their records from the controls, the neutral
// opening values against the repeat command's last values, the synchronised colour balance,
// the monotone saturation range, the histogram's counts and drawing, the levels bars and the
// automatic settings. With VG_DIALOG_SHOTS set, screenshots go there as PNG files.
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "filters/filterCommands.h"
#include "filters/filterFixture.h"
#include "filters/filterParams.h"
#include "filters/toneFilters.h"
#include "filterui/contrastDialogs.h"
#include "filterui/filterForm.h"
#include "filterui/gradientMapDialog.h"
#include "filterui/histogram.h"
#include "filterui/hueSaturationDialog.h"
#include "filterui/levelsDialog.h"
#include "filterui/posterizeDialog.h"
#include "filterui/previewFilter.h"
#include "gradient/gradObj.h"
#include "materials/gradMngr.h"
#include "materialui/gradientListView.h"
#include "ui/uiTestApp.h"

namespace vg::test {
namespace {

// Saves a widget's picture when VG_DIALOG_SHOTS names a folder.
void toneShot(QWidget& w, const char* name) {
  // Screenshots are optional: without the variable the helper returns before the widget is shown.
  // Otherwise pending events are handled between show and grab, so that layout and painting have
  // taken place. The result of save is not checked, so a folder that cannot be written fails no
  // test.
  const char* dir = std::getenv("VG_DIALOG_SHOTS");
  if (dir == nullptr) return;
  w.show();
  QApplication::processEvents();
  w.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// A layer of one colour (opaque or not), the whole of it selected at the given value.
void fillDoc(FilterDoc& doc, Cardinal colour) {
  // The pixels go in first and bind() comes last. Tests that write more pixels after this helper
  // call bind() again.
  doc.layer()->Image()->FillAll(colour);
  doc.layer()->updateMipmapCaches(false);
  doc.bind();
}

// The hooks and the last-filter state set here are global, so the fixture puts them back around
// each test. Test bodies keep their own globals, such as gLastContrast4, in order themselves.
class ToneDialogs : public ::testing::Test {
 protected:
  // The application comes first because Qt allows no widget before a QApplication exists.
  void SetUp() override {
    uiApp();
    filterui::installFilterDialogs();
    resetLastFilter();
  }
  // The show hooks set by the tests are lambdas that capture locals by reference, so they must be
  // gone before the next test opens a dialog.
  void TearDown() override {
    filterui::setFilterDialogShow(nullptr);
    setFilterDialogRunner(nullptr);
    resetLastFilter();
  }
};

// The dialog is accepted twice with 30. The second opening must again show 0 although the stored
// record already holds 30, while the repeat command must use that stored 30 without going through
// the dialog.
TEST_F(ToneDialogs, ContrastOpensNeutralWhileRepeatAppliesTheLastOk) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  // The record of the last OK is a global which the fixture does not touch, so it is saved here
  // and put back at the end.
  const sFltObj4 saved = gLastContrast4;
  std::vector<Integer> opened;
  // The hook stands in for showing the dialog: it notes the opening value, enters 30 and answers
  // as the OK button would.
  filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
    auto& form = dynamic_cast<filterui::TFormBrightnessContrast4&>(f);
    opened.push_back(Integer(form.RowB->num->Value()));
    form.RowB->num->SetValue(30);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(filterContrast4(&win, doc.flow(), 0, false));
  ASSERT_TRUE(filterContrast4(&win, doc.flow(), 0, false));
  EXPECT_EQ(opened, (std::vector<Integer>{0, 0}));
  EXPECT_EQ(gLastContrast4.data0.all, 30);
  // Emptying the log first makes sure that its last entry comes from the repeat and not from the
  // two dialog runs.
  doc.log().clear();
  ASSERT_TRUE(repeatLastFilter(&win, doc.flow(), 0, true));
  ASSERT_FALSE(doc.log().empty());
  EXPECT_NE(doc.log().back().find(" 30 0 0 0"), std::string::npos) << doc.log().back();
  gLastContrast4 = saved;
}

TEST_F(ToneDialogs, ContrastRecordAndReset) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelContrast4, true);
  filterui::TFormBrightnessContrast4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  form.RowB->num->SetValue(13);
  EXPECT_EQ(form.FCurParam.data0.all, 13);
  // The bar maps -100..100 to 0..1, so 13 stands at 113 / 200 = 0.565.
  EXPECT_NEAR(form.RowB->track->GetPosition(), (13.0f + 100) / 200, 1e-6);
  form.RowC->track->SetPosition(0.0f);
  // The bar is placed first and its handler then called with the bar as sender. Position 0 is the
  // low end of the range, hence -100 in the record.
  form.ValueChange(form.RowC->track);
  EXPECT_EQ(form.FCurParam.data1.all, -100);
  form.ChkL->setChecked(true);
  EXPECT_EQ(form.FCurParam.data2.b0, 1);
  // The click must clear both numbers and the check box flag, which hold 13, -100 and 1 by now.
  QTest::mouseClick(form.ButtonD, Qt::LeftButton);
  EXPECT_EQ(form.FCurParam.data0.all, 0);
  EXPECT_EQ(form.FCurParam.data1.all, 0);
  EXPECT_EQ(form.FCurParam.data2.b0, 0);
  toneShot(form, "brightnessContrast");
}

TEST_F(ToneDialogs, ColourBalanceSynchronisesOnTheNextChange) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelGamma4, true);
  filterui::TFormGamma4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  // The rows are tied together by a change made while the box is on, not by the box itself, so all
  // three still stand at 1 after this line.
  form.ChkS->setChecked(true);
  // The box alone changes nothing.
  EXPECT_FLOAT_EQ(form.RowR->num->Value(), 1.0f);
  form.show();
  form.RowG->edit->setFocus();
  form.RowG->edit->selectAll();
  // The text is typed with the separator of the running locale, since a fixed point would not
  // parse everywhere. Selecting all beforehand makes the keys replace the old number instead of
  // adding to it.
  QTest::keyClicks(form.RowG->edit, QString("1") + ui::uiDecimalSeparator() + "5");
  EXPECT_FLOAT_EQ(form.RowG->num->Value(), 1.5f);
  EXPECT_FLOAT_EQ(form.RowR->num->Value(), 1.5f);
  EXPECT_FLOAT_EQ(form.RowB->num->Value(), 1.5f);
  Single r;
  // The record's field holds the bits of a float, so they are copied out; an integer conversion
  // would give a different number.
  std::memcpy(&r, &form.FCurParam.data0, 4);
  EXPECT_FLOAT_EQ(r, 1.5f);
  // A bar moved with the box on moves the others.
  form.RowB->track->SetPosition(0.0f);
  // Position 0 of a gamma bar is 0.5, and the blue bar as sender must carry red and green down
  // from 1.5 with it.
  form.ValueChange(form.RowB->track);
  EXPECT_FLOAT_EQ(form.RowR->num->Value(), 0.5f);
  EXPECT_FLOAT_EQ(form.RowG->num->Value(), 0.5f);
}

TEST_F(ToneDialogs, HueSaturationMonotoneMovesTheSaturationRange) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelHLS4, true);
  filterui::TFormHueSaturation4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  EXPECT_EQ(form.FCurParam.data1.all, 0);
  // Switching monotone on takes the saturation from 0 to 50 and sets the first flag byte; the
  // second click must bring it back to 0.
  QTest::mouseClick(form.ChkM, Qt::LeftButton);
  EXPECT_EQ(form.FCurParam.data1.all, 50);
  EXPECT_EQ(form.FCurParam.data3.b0, 1);
  QTest::mouseClick(form.ChkM, Qt::LeftButton);
  EXPECT_EQ(form.FCurParam.data1.all, 0);
  // Hue wraps at +-180.
  form.RowH->num->SetValue(200);
  // 200 is past the end of the circle and comes back as 200 - 360 = -160.
  EXPECT_EQ(form.FCurParam.data0.all, -160);
  form.RowL->num->SetValue(-40);
  form.ChkL->setChecked(true);
  EXPECT_EQ(form.FCurParam.data2.all, -40);
  EXPECT_EQ(form.FCurParam.data3.b1, 1);
  QTest::mouseClick(form.ButtonD, Qt::LeftButton);
  // Comparing the whole record with a default one also covers the flag bytes, which a check of the
  // three numbers would miss.
  sFltObj4 zero;
  EXPECT_TRUE(equalFltObj4(form.FCurParam, zero));
  toneShot(form, "hueSaturation");
}

TEST_F(ToneDialogs, HistogramCountsByCoverageAndAlpha) {
  QWidget parent;
  // The parent widget owns the histogram and deletes it, so there is no delete here. The same
  // object is filled three times, so each filling must replace the earlier counts.
  auto* hp = new filterui::CHistogram(&parent);
  filterui::CHistogram& h = *hp;
  // Transparent: nothing counted, nothing drawn.
  FilterDoc clear{40, 30, 1};
  fillDoc(clear, 0x00FFFFFFu);
  CFlt4Core c0(clear.paper.get(), clear.flow(), 0, &kernelSolarization, false);
  ASSERT_TRUE(filterui::setHistogramFromRunner(h, c0));
  // With nothing counted the minimum stays at 255 and the maximum at 0. A minimum above the
  // maximum is thus the mark of an empty histogram.
  EXPECT_EQ(h.MinR(), 255);
  EXPECT_EQ(h.MinY(), 255);
  EXPECT_EQ(h.MaxG(), 0);
  EXPECT_EQ(h.MaxY(), 0);
  // The plot covers x 1..256 and y 1..100, so value v is drawn in column v + 1.
  for (Integer y = 1; y < 101; ++y)
    for (Integer x = 1; x < 257; ++x)
      ASSERT_EQ(h.ViewTC().seekPixel(x, y)->word(), 0x00FFFFFFu) << x << " " << y;
  // One opaque colour: one full column per table.
  FilterDoc one{40, 30, 1};
  fillDoc(one, 0xFF405080u);
  CFlt4Core c1(one.paper.get(), one.flow(), 0, &kernelSolarization, false);
  ASSERT_TRUE(filterui::setHistogramFromRunner(h, c1));
  EXPECT_EQ(h.MinR(), 0x40);
  EXPECT_EQ(h.MaxR(), 0x40);
  EXPECT_EQ(h.MinB(), 0x80);
  // Every pixel has red 0x40, so that single bin of table 0 holds the entire weight.
  EXPECT_FLOAT_EQ(h.Table(0)[0x40], h.Sum());
  h.SetHistogramType(filterui::HISTOGRAM_Y);
  // The weights add up to 65536, so the shift brings the result back to 0..255. Here it is 5288016
  // >> 16 = 80, which puts the black column at x = 81 and leaves x = 82 white.
  const Integer luma = (0x40 * 19595 + 0x50 * 38469 + 0x80 * 7472) >> 16;
  // Black in both the top row 1 and the bottom row 100 shows that the fullest bin is scaled to the
  // whole height.
  EXPECT_EQ(h.ViewTC().seekPixel(luma + 1, 1)->word() & 0xFFFFFF, 0u);
  EXPECT_EQ(h.ViewTC().seekPixel(luma + 1, 100)->word() & 0xFFFFFF, 0u);
  EXPECT_EQ(h.ViewTC().seekPixel(luma + 2, 50)->word(), 0x00FFFFFFu);
  // Half coverage counts half.
  FilterDoc half{40, 30, 1};
  fillDoc(half, 0xFF405080u);
  half.selection(0, 0, 40, 30, 128);
  CFlt4Core c2(half.paper.get(), half.flow(), 0, &kernelSolarization, false);
  ASSERT_TRUE(filterui::setHistogramFromRunner(h, c2));
  // A pixel selected at 128 weighs 128 / 255, so 1200 of them give about 602.35. The tolerance
  // allows for the rounding of a long float sum.
  EXPECT_NEAR(h.Sum(), 40 * 30 * 128.0 / 255, 0.01);
}

TEST_F(ToneDialogs, HistogramShortcutEqualsThePlainCount) {
  // The three rounds are an opaque layer with no further selection, the same under a selection of
  // 80 by 60, and one with a single half-opaque pixel in the middle.
  for (Integer soft : {0, 1, 2}) {
    FilterDoc doc{90, 70, 21};
    CBlockVMTC* img = doc.layer()->Image();
    Rng rng{5};
    for (Integer y = 0; y < 70; ++y)
      for (Integer x = 0; x < 90; ++x) img->setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFF));
    if (soft == 2) img->setPixel(45, 35, 0x80123456u);
    doc.bind();
    if (soft == 1) doc.selection(3, 3, 80, 60);
    CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelSolarization, false);
    sFlt4Params p;
    ASSERT_TRUE(initFlt4Params(p, core, nullptr));
    // The tables start uninitialised, so both counters have to write every bin themselves, empty
    // ones included, for the comparison below to hold.
    Single a[4][256], b[4][256], sa = 0, sb = 0;
    filterui::countHistogram(a, sa, *p.flowTC, p.maskRect, p.maskData, p.layerPos, p.fnEffectMask);
    filterui::countHistogramPlain(b, sb, *p.flowTC, p.maskRect, p.maskData, p.layerPos,
                                  p.fnEffectMask);
    EXPECT_EQ(sa, sb) << soft;
    // The tables are compared byte by byte with no tolerance. A faster count must therefore round
    // exactly as the plain one does, which means adding in an order with the same float results.
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << soft;
  }
}

// Rows made of stretches (opaque, few-coloured, transparent, half-opaque pixels) under a
// selection made of stretches too (none, full, soft): runs of whole opaque, fully covered pixels
// long enough to be counted together, runs with no weight, and every mix at their edges.
TEST_F(ToneDialogs, HistogramOfStretchesEqualsThePlainCount) {
  constexpr Integer kW = 400, kH = 60;
  Rng rng{31};
  // Calls put for each pixel of the area with a kind that holds for a whole stretch. The same
  // helper lays out the layer and later the selection, with different stretches because the
  // generator runs on.
  const auto stretches = [&](auto&& put) {
    for (Integer y = 0; y < kH; ++y)
      for (Integer x = 0; x < kW;) {
        // Half of the stretches are 1 to 8 pixels long and half 60 to 259, so short mixes and long
        // runs meet within a row. The loop below cuts the last one at the row's end.
        const Integer n = (rng() & 1) != 0 ? Integer(rng() % 8) + 1 : Integer(rng() % 200) + 60;
        const uint32_t kind = rng() % 4;
        for (Integer i = x; i < std::min(kW, x + n); ++i) put(i, y, kind);
        x += n;
      }
  };
  for (bool soft : {false, true}) {
    FilterDoc doc{kW, kH, 25};
    CBlockVMTC* img = doc.layer()->Image();
    // Repeating three colours sends long runs into the same few bins, unlike the random colours of
    // kind 0.
    const Cardinal few[3] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
    stretches([&](Integer x, Integer y, uint32_t kind) {
      const uint32_t u = rng();
      const Cardinal c = kind == 0   ? 0xFF000000u | (u & 0xFFFFFF)
                         : kind == 1 ? few[u % 3]
                         : kind == 2 ? 0u
                                     : 0x80000000u | (u & 0xFFFFFF);
      img->setPixel(x, y, c);
    });
    doc.bind();
    if (soft) {
      // The selection starts at 0 everywhere and is then overwritten pixel by pixel, so its
      // rectangle adds no shape of its own.
      CMaskData* md = doc.selection(0, 0, kW, kH, 0);
      stretches([&](Integer x, Integer y, uint32_t kind) {
        // Kinds 1 and 2 both give full coverage, which makes fully covered stretches twice as
        // common as the empty or soft ones.
        const Cardinal v = kind == 0 ? 0u : kind == 3 ? rng() & 0xFF : 255u;
        md->Image()->setPixel(x, y, v);
      });
      md->updateMipmap();
    }
    CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelSolarization, false);
    sFlt4Params p;
    ASSERT_TRUE(initFlt4Params(p, core, nullptr));
    // The second rectangle cuts 5 columns off the left and 3 off the right, so that runs also
    // begin and end inside a stretch.
    for (const sRect& r : {p.maskRect, sRect{5, 2, kW - 3, kH - 1}}) {
      Single a[4][256], b[4][256], sa = 0, sb = 0;
      filterui::countHistogram(a, sa, *p.flowTC, r, p.maskData, p.layerPos, p.fnEffectMask);
      filterui::countHistogramPlain(b, sb, *p.flowTC, r, p.maskData, p.layerPos, p.fnEffectMask);
      EXPECT_EQ(sa, sb) << soft << " " << r.x0;
      EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << soft << " " << r.x0;
    }
  }
}

// The held-back ones must give what adding them one at a time gives: across binades (where a
// fractional sum loses its last bits), at 2^24 (where the sum stops growing) and below 1.
TEST_F(ToneDialogs, HistogramOnesAddedAtOnceEqualSingleSteps) {
  Rng rng{77};
  // This is the definition the fast function is held to: n separate float additions, each rounded
  // before the next.
  const auto serial = [](Single t, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) t += 1.0f;
    return t;
  };
  for (Integer i = 0; i < 4000; ++i) {
    const Integer e = Integer(rng() % 27) - 3;  // magnitudes 2^-3 .. 2^24
    Single t = std::ldexp(1.0f + Single(rng() & 0xFFFFFF) / 16777216.0f, e);
    // Every fifth value starts up to about 63 below a power of two, so that the steps cross into
    // the next binade, where floats lie twice as far apart.
    if (i % 5 == 0) t = std::ldexp(1.0f, e) - Single(rng() % 64) - 0.375f;  // just below a top
    // For small powers the line above goes negative, for example 8 - 20 - 0.375. A bin never holds
    // less than 0, so such values become 1/128.
    if (t < 0) t = 0.0078125f;
    // Every third count is 0 to 7, which takes in adding nothing at all; the others reach 2999.
    const std::uint64_t n = (i % 3 == 0) ? rng() % 8 : rng() % 3000;
    ASSERT_EQ(filterui::addOnesInOrder(t, n), serial(t, n)) << t << " + " << n;
  }
  // Values around the limit, with ties rounded to even. 16777215 reaches 16777216 and stays there.
  // 16777218 makes one jump to 16777220 and then stays, 33554436 does not move, and 8388607.5
  // loses its half on the first step, going to 8388608.
  for (Single t : {16777214.0f, 16777215.0f, 16777216.0f, 16777218.0f, 33554436.0f, 8388607.5f})
    EXPECT_EQ(filterui::addOnesInOrder(t, 7), serial(t, 7)) << t;
}

// Large bins under a soft selection: few colours, so each bin takes tens of thousands of
// additions of ones and fractions in turn; the layer placed off the paper's origin.
TEST_F(ToneDialogs, HistogramOfASoftSelectionEqualsThePlainCount) {
  FilterDoc doc{480, 240, 23};
  CBlockVMTC* img = doc.layer()->Image();
  Rng rng{8};
  const Cardinal palette[4] = {0xFF102030u, 0xFF405060u, 0xC8708090u, 0x00000000u};
  for (Integer y = 0; y < 240; ++y)
    for (Integer x = 0; x < 480; ++x) {
      const uint32_t u = rng();
      // One pixel in sixteen is transparent. Of the rest, half take the first colour outright and
      // the others are spread over the three visible ones, so the first bin grows much larger than
      // the others.
      img->setPixel(x, y, palette[(u & 15) == 0 ? 3 : (u & 16) != 0 ? 0 : (u >> 5) % 3]);
    }
  doc.bind();
  doc.selection(20, 10, 440, 220);
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelSolarization, false);
  sFlt4Params p;
  ASSERT_TRUE(initFlt4Params(p, core, nullptr));
  // Makes sure that the mask function for a selection is the one in use, since the test would
  // otherwise compare counts without soft edges.
  ASSERT_EQ(p.fnEffectMask, &effectMaskSelection);
  struct Case {
    TPoint pos;
    sRect r;
  };
  // The cases are the whole area, a shifted layer with a rectangle that starts left of 0, and a
  // strip of one row and six pixels.
  for (const Case& c : {Case{{0, 0}, {0, 0, 480, 240}}, Case{{7, -5}, {-5, 12, 470, 200}},
                        Case{{-70, 33}, {3, 239, 9, 240}}}) {
    Single a[4][256], b[4][256], sa = 0, sb = 0;
    filterui::countHistogram(a, sa, *p.flowTC, c.r, p.maskData, c.pos, p.fnEffectMask);
    filterui::countHistogramPlain(b, sb, *p.flowTC, c.r, p.maskData, c.pos, p.fnEffectMask);
    EXPECT_EQ(sa, sb) << c.pos.x;
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << c.pos.x;
  }
}

TEST_F(ToneDialogs, LevelsAutomaticAndMarkers) {
  // Two reds, 40 and 200, become the black and white points as they are. A single red of 90 is
  // opened by one on each side to 89 and 91, so that the two points never meet. A transparent
  // layer has no counts and gives 127 and 255.
  struct Case {
    Cardinal a, b;  // two colours of the layer (its left and right halves)
    Integer black, white;
  };
  for (const Case& c :
       {Case{0xFF280000u, 0xFFC80000u, 40, 200}, Case{0xFF5A0000u, 0xFF5A0000u, 89, 91},
        Case{0x00000000u, 0x00000000u, 127, 255}}) {
    FilterDoc doc{40, 30, 1};
    fillDoc(doc, c.a);
    for (Integer y = 0; y < 30; ++y)
      for (Integer x = 20; x < 40; ++x) doc.layer()->Image()->setPixel(x, y, c.b);
    doc.bind();
    FakeFilterWindow win(doc.paper.get());
    CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelLevels4, true);
    filterui::TFormLevels4 form;
    ASSERT_TRUE(form.Attach(&win, &core));
    QTest::mouseClick(form.ButtonA, Qt::LeftButton);
    // Bytes 0 and up hold the input minimum, 8 and up the input maximum and 16 and up the output
    // maximum, each with the list index added: 0 for all channels together, 1 for red, 2 for
    // green. The button sets the single channels and leaves the common pair at 0 and 255.
    EXPECT_EQ(form.CurByte(1), c.black);
    EXPECT_EQ(form.CurByte(9), c.white);
    EXPECT_EQ(form.CurByte(0), 0);
    EXPECT_EQ(form.CurByte(8), 255);
  }
  FilterDoc doc{40, 30, 3};
  FakeFilterWindow win(doc.paper.get());
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelLevels4, true);
  filterui::TFormLevels4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  form.show();
  // Dragging the min marker onto the max marker stops one below it.
  const TRect in = form.TrackI->InnerRect();
  // The press lands on the left end, where the minimum marker stands at 0. The drag goes 20 pixels
  // past the right end to show that the value is limited by the other marker, not by the mouse.
  QTest::mousePress(form.TrackI, Qt::LeftButton, {}, QPoint(in.x0, 3));
  QTest::mouseMove(form.TrackI, QPoint(in.x1 + 20, 3));
  QTest::mouseRelease(form.TrackI, Qt::LeftButton, {}, QPoint(in.x1 + 20, 3));
  EXPECT_EQ(form.CurByte(0), 254);
  EXPECT_EQ(form.CurByte(8), 255);
  // The channel list shows the channel's bytes and writes only them.
  form.CmbC->setCurrentIndex(2);
  EXPECT_FLOAT_EQ(form.NumIMin.Value(), 0);
  form.NumOMax.SetValue(100);
  // List index 2 is green, so the value goes to byte 16 + 2, while byte 16 for all channels keeps
  // its 255.
  EXPECT_EQ(form.CurByte(18), 100);
  EXPECT_EQ(form.CurByte(16), 255);
  EXPECT_EQ(form.TrackO->Channel(), filterui::lcGreen);
  form.CmbC->setCurrentIndex(0);
  toneShot(form, "levels");
}

TEST_F(ToneDialogs, ThresholdAutomatic) {
  // Equal halves of grey 30 and grey 90 give the threshold 60 between them. A transparent layer
  // has nothing to measure and gets the neutral 128.
  struct Case {
    Cardinal a, b;
    Integer threshold;
  };
  for (const Case& c : {Case{0xFF1E1E1Eu, 0xFF5A5A5Au, 60}, Case{0x00000000u, 0x00000000u, 128}}) {
    FilterDoc doc{40, 30, 1};
    fillDoc(doc, c.a);
    for (Integer y = 0; y < 30; ++y)
      for (Integer x = 20; x < 40; ++x) doc.layer()->Image()->setPixel(x, y, c.b);
    doc.bind();
    FakeFilterWindow win(doc.paper.get());
    CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelMonotone, true);
    filterui::TFormThreshold4 form;
    ASSERT_TRUE(form.Attach(&win, &core));
    EXPECT_EQ(form.FCurParam.data0.b0, 128);
    EXPECT_EQ(form.FCurParam.data0.b1, 1);
    QTest::mouseClick(form.ButtonA, Qt::LeftButton);
    EXPECT_EQ(form.FCurParam.data0.b0, c.threshold);
    QTest::mouseClick(form.ButtonD, Qt::LeftButton);
    EXPECT_EQ(form.FCurParam.data0.b0, 128);
  }
}

TEST_F(ToneDialogs, PosterizePreviewsInItsFrame) {
  FilterDoc doc{300, 240, 5};
  FakeFilterWindow win(doc.paper.get());
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelPoster4, true);
  filterui::TFormPosterize4 form;
  ASSERT_TRUE(form.Attach(&win, &core));
  // This dialog opens with the values of the last OK, unlike brightness and contrast, which open
  // neutral.
  EXPECT_EQ(form.FCurParam.data0.all, gLastPoster4.data0.all);
  // The show handler is called directly, so the excerpt can be read without the form being on
  // screen.
  form.FormShow();
  // The frame's excerpt holds posterized colours: with 4 levels every channel is 0, 85, 170 or
  // 255.
  const TMTC* src = form.Preview->SrcTC();
  // Every seventh pixel in both directions is enough to look at. With 4 levels the steps are 255 /
  // 3 = 85 apart, hence the test for a multiple of 85.
  for (Integer y = 0; y < src->Height(); y += 7)
    for (Integer x = 0; x < src->Width(); x += 7) {
      const sBGRA p = *src->seekPixel(x, y);
      if (p.a == 0) continue;
      ASSERT_EQ(p.r % 85, 0) << x << " " << y;
    }
  toneShot(form, "posterize");
  form.Preview->Num1.SetValue(400);
  toneShot(*form.Preview, "previewZoomed");
}

TEST_F(ToneDialogs, GradientMapPreviewsAtOnceAndPutsTheSetBack) {
  // The record keeps the address of stops inside this set, so the set must outlive both dialog
  // runs. The global pointer to it is cleared before it goes out of scope.
  CGradMngr set;
  set.appendGrad(0xFF000000u, 0xFFFFFFFFu);
  set.appendGrad(0xFF0000FFu, 0xFFFF0000u);
  set.setCurGrad(0);
  setFilterGradients(&set);
  for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
    FilterDoc doc;
    FakeFilterWindow win(doc.paper.get());
    // Taken before the dialog opens, as the reference both for the live preview and for what
    // Cancel must bring back.
    const auto before = doc.pixels();
    const Integer dirtyBefore = doc.undoCount();
    filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
      auto& form = dynamic_cast<filterui::TFormGradientMap4&>(f);
      f.FormShow();
      EXPECT_EQ(form.FCurParam.crsg, &set.getGrad(0)->crsg());
      form.FDrpGrad->SetSelectIndex(1);
      EXPECT_EQ(form.FCurParam.crsg, &set.getGrad(1)->crsg());
      // The record last previewed has already caught up with the current one, so choosing a
      // gradient redraws the document at once, before OK.
      EXPECT_EQ(form.FPreParam.crsg, form.FCurParam.crsg);
      EXPECT_FALSE(sameImage(*doc.pixels(), *before));
      form.ChkR->setChecked(true);
      EXPECT_TRUE(form.FPreParam.reverse);
      toneShot(form, "gradientMap");
      return answer;
    });
    const bool ok = filterGradateMap(&win, doc.flow(), 0, false);
    EXPECT_EQ(ok, answer == QDialog::Accepted);
    // Whatever the answer, the set's current gradient is 0 again although the dialog had picked 1.
    EXPECT_EQ(set.getCurIndex(), 0);
    if (ok) {
      // The previews made while the dialog was open must not leave undo steps of their own:
      // accepting adds exactly one.
      EXPECT_EQ(doc.undoCount(), dirtyBefore + 1);
      EXPECT_TRUE(lastGradateMapReverse());
    } else {
      EXPECT_TRUE(sameImage(*doc.pixels(), *before));
    }
  }
  // The reverse flag is a global that the accepted run left on, and the fixture does not reset it.
  lastGradateMapReverse() = false;
  setFilterGradients(nullptr);
}

}  // namespace
}  // namespace vg::test
