// The filter dialog base and the preview frames over a document: the zoom range and the track
// bar's middle, dragging the view, the preview switch, the debounced track bar changes, Cancel
// giving the layer back byte for byte, and the small preview filtering only its excerpt.
#include <gtest/gtest.h>

#include <QTest>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "filters/filterFixture.h"
#include "filters/filterPointOps.h"
#include "filterui/filterForm.h"
#include "filterui/previewFilter.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"
#include "ui/theme.h"
#include "ui/uiTestApp.h"

namespace vg::test {
namespace {

// The stepped millisecond clock of these tests.
Cardinal gFormNow = 1000;
Cardinal formNow() { return gFormNow; }

// A kernel that inverts the colours it is asked to and counts its calls; it throws half way
// when told to.
Integer gFormKernelCalls = 0;
bool gFormKernelThrows = false;
bool formTestKernel(sFlt4Params* p, const void*, Integer len) {
  ++gFormKernelCalls;
  if (!isValidFlt4Params(p) || len != 8) return false;
  Cardinal table[256];
  for (Cardinal i = 0; i < 256; ++i) table[i] = (i << 24) | ((255 - i) * 0x010101u);
  const bool ok = applyLUT4(p, table, true);
  if (gFormKernelThrows) throw std::runtime_error("half way");
  return ok;
}

// A dialog with one number (delayed update) and one check box (update at once).
template <class Base>
class TestFilterForm : public Base {
 public:
  TestFilterForm() {
    num.SetValues(nullptr, 0, 0, 100);
    num.SetOnChange([this](ui::TNumMngr*) { this->ValueChange(&num); });
    box = new QCheckBox(this);
    QObject::connect(box, &QCheckBox::toggled, this, [this] { this->ValueChange(box); });
  }
  ui::TNumMngr num;
  QCheckBox* box;
  sFltObj2 cur, pre;

  void* GetCurParam() override { return &cur; }
  void* GetPreParam() override { return &pre; }
  Integer GetParamSize() const override { return 8; }
  void SetPreParam(const void* r) override { std::memcpy(&pre, r, 8); }
  void ReadControls() override {
    clearFltObj2(cur);
    cur.data0.all = Integer(num.Value());
    cur.data1.all = box->isChecked() ? 1 : 0;
  }
  void InitControls() override {
    num.SetValue(0);
    this->SetPreviewOn(true);
  }
  Integer ControlChange(const void* s) override {
    if (s == &num) return filterui::fuDelayed;
    if (s == box) return filterui::fuNow;
    return filterui::fuNone;
  }
  bool IsParamChanged() override { return Base::IsParamChanged() || !equalFltObj2(cur, pre); }
};

class FilterFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiApp();
    old = ui::setTimeSource(&formNow);
    gFormKernelCalls = 0;
    gFormKernelThrows = false;
  }
  void TearDown() override {
    ui::setTimeSource(old);
    gFormKernelThrows = false;
  }
  // The stepped clock moved on and every due timer fired.
  static void advance(Cardinal ms) {
    for (Cardinal i = 0; i < ms; i += 10) {
      gFormNow += 10;
      ui::runDueTimers();
    }
  }
  ui::TimeSource old = nullptr;
};

TEST_F(FilterFormTest, SmallLayerStaysAtFullSizeCentredWithoutCentreLine) {
  FilterDoc doc(70, 50);
  FakeFilterWindow win(doc.paper.get());
  filterui::TPreviewFrame frame;
  ASSERT_TRUE(frame.Attach(&win, doc.flow(), 0));
  EXPECT_FLOAT_EQ(frame.Num1.ValueMin(), 100);
  EXPECT_FLOAT_EQ(frame.Num1.Value(), 100);
  EXPECT_FALSE(frame.Track1->CenterLine());
  EXPECT_EQ(frame.DstWidth(), 70);
  EXPECT_EQ(frame.DstHeight(), 50);
  EXPECT_EQ(frame.DstLeft(), (200 - 70) / 2);
  EXPECT_EQ(frame.DstTop(), (200 - 50) / 2);
  EXPECT_EQ(frame.SrcLeft(), 0);
  // The frame shows the layer pixel for pixel, over the checkerboard where transparent.
  const TMTC* flow = doc.flow()->getImage(0);
  const sBGRA src = *flow->seekPixel(10, 20);
  if (src.a == 255) {
    const sBGRA shown = *frame.ViewTC()->seekPixel(frame.DstLeft() + 10, frame.DstTop() + 20);
    EXPECT_EQ(shown.word() & 0xFFFFFF, src.word() & 0xFFFFFF);
  }
  // Whatever the window's smoothing.
  const Cardinal frameCol = frame.ViewTC()->seekPixel(frame.DstLeft() - 1, frame.DstTop())->word();
  EXPECT_EQ(frameCol, 0xFF000000u | ui::clWindowFrame32.bgra());
}

TEST_F(FilterFormTest, TrackMiddleIsFullSizeAndEndsAreTheLimits) {
  FilterDoc doc(500, 400);
  FakeFilterWindow win(doc.paper.get());
  filterui::TPreviewFrame frame;
  ASSERT_TRUE(frame.Attach(&win, doc.flow(), 0));
  const Single fit = Single(198.0 * 100 / 500);
  EXPECT_NEAR(frame.Num1.ValueMin(), fit, 1e-4);
  EXPECT_TRUE(frame.Track1->CenterLine());
  // 100 % at the middle of the track, both ways.
  Single mid = frame.Num1.Position();
  frame.Track1InFilter(mid);
  EXPECT_NEAR(mid, 0.5f, 1e-5);
  Single half = 0.5f;
  frame.Track1OutFilter(half);
  EXPECT_NEAR(half, frame.Num1.Position(), 1e-5);
  // The ends of the bar by the mouse: the minimum and the maximum.
  frame.resize(300, 322);
  frame.show();
  const QPoint y0(0, frame.Track1->height() / 2);
  QTest::mouseClick(frame.Track1, Qt::LeftButton, {}, y0 + QPoint(-50, 0));
  EXPECT_FLOAT_EQ(frame.Num1.Value(), frame.Num1.ValueMin());
  QTest::mouseClick(frame.Track1, Qt::LeftButton, {}, y0 + QPoint(frame.Track1->width() + 50, 0));
  EXPECT_FLOAT_EQ(frame.Num1.Value(), 1600);
  EXPECT_FALSE(frame.IsScale());
  frame.resize(200, 222);
  // At the minimum the whole layer fits the box.
  frame.Num1.SetValue(frame.Num1.ValueMin());
  EXPECT_EQ(frame.DstWidth(), 198);
  EXPECT_GE(frame.SrcAdjWidth(), 499);
}

TEST_F(FilterFormTest, DraggingTheViewClampsToTheLayer) {
  FilterDoc doc(600, 500);
  FakeFilterWindow win(doc.paper.get());
  filterui::TPreviewFrame frame;
  frame.show();
  ASSERT_TRUE(frame.Attach(&win, doc.flow(), 0));
  // Centred at 100 %.
  EXPECT_EQ(frame.SrcLeft(), (600 - frame.SrcAdjWidth()) / 2);
  EXPECT_EQ(frame.SrcTop(), (500 - frame.SrcAdjHeight()) / 2);
  QTest::mousePress(frame.PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
  QTest::mouseMove(frame.PaintBox1, QPoint(60, 90));
  EXPECT_TRUE(frame.IsDrag());
  EXPECT_EQ(frame.SrcLeft(), (600 - 198) / 2 + 40);
  // Far beyond the top-left: the excerpt stops at the layer's corner.
  frame.PaintBox1MouseMove(Qt::LeftButton, 5000, 5000);
  EXPECT_EQ(frame.SrcLeft(), 0);
  EXPECT_EQ(frame.SrcTop(), 0);
  frame.PaintBox1MouseMove(Qt::LeftButton, -9000, -9000);
  EXPECT_EQ(frame.SrcLeft(), 600 - frame.SrcAdjWidth());
  EXPECT_EQ(frame.SrcTop(), 500 - frame.SrcAdjHeight());
  QTest::mouseRelease(frame.PaintBox1, Qt::LeftButton, {}, QPoint(0, 0));
  EXPECT_FALSE(frame.IsDrag());
  // The view shows the excerpt's corner pixel.
  const sBGRA src = *doc.flow()->getImage(0)->seekPixel(frame.SrcLeft(), frame.SrcTop());
  if (src.a == 255) {
    EXPECT_EQ(frame.ViewTC()->seekPixel(frame.DstLeft(), frame.DstTop())->word() & 0xFFFFFF,
              src.word() & 0xFFFFFF);
  }
}

TEST_F(FilterFormTest, PreviewSwitchRestoresAndReruns) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const auto before = doc.pixels();
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &formTestKernel, true);
  TestFilterForm<filterui::TFormFilter> form;
  ASSERT_TRUE(form.Attach(&win, &core));
  form.FormShow();
  EXPECT_EQ(gFormKernelCalls, 1);
  EXPECT_TRUE(core.IsDirty());
  QTest::mouseClick(form.CheckBoxPreview, Qt::LeftButton);
  EXPECT_FALSE(form.IsPreviewOn());
  EXPECT_FALSE(core.IsDirty());
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  form.SetPreviewOn(true);
  EXPECT_EQ(gFormKernelCalls, 2);
  EXPECT_TRUE(core.IsDirty());
  EXPECT_FALSE(sameImage(*doc.pixels(), *before));
}

TEST_F(FilterFormTest, TrackBurstPreviewsOnceAfterThePauseAndChecksAtOnce) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &formTestKernel, true);
  TestFilterForm<filterui::TFormFilter> form;
  ASSERT_TRUE(form.Attach(&win, &core));
  form.FormShow();
  gFormKernelCalls = 0;
  for (Integer v = 1; v <= 8; ++v) {
    form.num.SetValue(Single(v));
    advance(30);
  }
  EXPECT_EQ(gFormKernelCalls, 0);
  EXPECT_EQ(form.cur.data0.all, 8);
  // Not before 100 ms after the last change.
  advance(60);
  EXPECT_EQ(gFormKernelCalls, 0);
  advance(150);
  EXPECT_EQ(gFormKernelCalls, 1);
  EXPECT_EQ(form.pre.data0.all, 8);
  EXPECT_FALSE(form.TimerUpdate.Enabled());
  // The check box previews at once; unchanged parameters do not preview again.
  form.box->setChecked(true);
  EXPECT_EQ(gFormKernelCalls, 2);
  form.ValueChange(form.box);
  EXPECT_EQ(gFormKernelCalls, 2);
}

TEST_F(FilterFormTest, CancelGivesTheLayerBackAndOkTheRecord) {
  FilterDoc doc;
  FakeFilterWindow win(doc.paper.get());
  const auto before = doc.pixels();
  for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
    CFlt4Core core(doc.paper.get(), doc.flow(), 0, &formTestKernel, true);
    TestFilterForm<filterui::TFormFilterPreview> form;
    bool kept = false;
    filterui::setFilterDialogShow([&](filterui::TFormFilter& f) {
      f.FormShow();
      form.num.SetValue(42);
      advance(200);
      EXPECT_TRUE(core.IsDirty());
      return answer;
    });
    sFltObj2 out;
    const bool ok = filterui::runFilterForm(form, win, core, &out, 8, [&] { kept = true; });
    filterui::setFilterDialogShow(nullptr);
    EXPECT_EQ(ok, answer == QDialog::Accepted);
    EXPECT_EQ(kept, ok);
    if (ok) {
      EXPECT_EQ(out.data0.all, 42);
    }
    EXPECT_FALSE(core.IsDirty());
    EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  }
}

TEST_F(FilterFormTest, SmallPreviewFiltersItsExcerptAndRestoresItOnEveryWayOut) {
  FilterDoc doc(600, 500);
  FakeFilterWindow win(doc.paper.get());
  const auto before = doc.pixels();
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &formTestKernel, true);
  sFltObj2 rec;
  filterui::TPreviewFilter frame;
  ASSERT_TRUE(frame.Attach(&win, &core, &rec, 8));
  gFormKernelCalls = 0;
  frame.DrawViewTC();
  EXPECT_EQ(gFormKernelCalls, 1);
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
  // The excerpt came out filtered: an opaque pixel inverted.
  const TMTC* flow = doc.flow()->getImage(0);
  bool seen = false;
  for (Integer y = 0; y < frame.SrcAdjHeight() && !seen; ++y)
    for (Integer x = 0; x < frame.SrcAdjWidth() && !seen; ++x) {
      const sBGRA s = *flow->seekPixel(frame.SrcLeft() + x, frame.SrcTop() + y);
      if (s.a != 255) continue;
      EXPECT_EQ(frame.SrcTC()->seekPixel(x, y)->word() & 0xFFFFFF, ~s.word() & 0xFFFFFF);
      seen = true;
    }
  EXPECT_TRUE(seen);
  // A kernel throwing half way leaves the layer as it was.
  gFormKernelThrows = true;
  EXPECT_THROW(frame.DrawViewTC(), std::runtime_error);
  EXPECT_TRUE(sameImage(*doc.pixels(), *before));
}

}  // namespace
}  // namespace vg::test
