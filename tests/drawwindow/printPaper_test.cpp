// Printing a window's document: the page layout of the copies, the preview's sampling, and
// whole pages printed to PDF and read back through pdftoppm.
#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <filesystem>

#include "core/TrueCnvs.h"
#include "drawwindow/printDialog.h"
#include "drawwindow/printLayout.h"
#include "inputFixture.h"
#include "support/pdfPrinter.h"
#include "support/tempFiles.h"
#include "ui/memoryGraphic.h"

namespace vg {
namespace {

using test::Window;

// A page of 4800 x 6000 dots at 600 dpi, printable from (100, 200) to (4700, 5800).
const SPrintPage kPrintPage{{4800, 6000}, {100, 200, 4700, 5800}, {600, 600}};

struct TileCase {
  const char* what;
  TPrintValue value;
  sSize image;
  Integer dpi;
  SPrintTiles want;
};

TEST(PrintLayout, CopiesArePlacedFittedOrScaledAndRounded) {
  const TileCase cases[] = {
      // Fitted two across: half the printable width each, the height by the image's aspect.
      {"fit 2x1", {2, 1, true, true, 0, 0, 1}, {300, 200}, 72, {{100, 2233}, {2300, 1533}}},
      // Fitted where the height limits: the width follows it.
      {"fit tall", {1, 1, true, true, 0, 0, 1}, {100, 400}, 72, {{1700, 200}, {1400, 5600}}},
      {"scale 1 at 72", {1, 1, false, true, 0, 0, 1}, {300, 200}, 72, {{1150, 2167}, {2500, 1667}}},
      {"scale 2 at 600", {1, 1, false, true, 0, 0, 2}, {300, 200}, 600, {{2100, 2800}, {600, 400}}},
      // Margins in millimetres at the printer's resolution.
      {"at margins", {1, 1, false, false, 10, 25.4f, 1}, {300, 200}, 600, {{236, 600}, {300, 200}}},
      // A centre half a dot off rounds up, also below zero; a tile of x.5 dots rounds up.
      {"half up", {1, 1, false, true, 0, 0, 1}, {4801, 5999}, 600, {{0, 1}, {4801, 5999}}},
      {"half below 0", {3, 1, false, true, 0, 0, 1}, {1601, 100}, 600, {{-1, 2950}, {1601, 100}}},
      {"tile x.5", {1, 1, false, false, 0, 0, 0.5f}, {301, 201}, 600, {{0, 0}, {151, 101}}},
  };
  for (const TileCase& c : cases) {
    const SPrintTiles t = layoutPrintTiles(c.value, c.image, c.dpi, kPrintPage);
    EXPECT_EQ(t.Origin, c.want.Origin) << c.what;
    EXPECT_EQ(t.Tile, c.want.Tile) << c.what;
  }
  EXPECT_EQ(printResolution(50), 72);
  EXPECT_EQ(printResolution(1200), 600);
  EXPECT_EQ(printResolution(350), 350);
}

// A 4 x 2 picture of distinct colours.
void fillDistinct(TMTC& p) {
  for (Integer y = 0; y < 2; ++y)
    for (Integer x = 0; x < 4; ++x) *p.seekPixel(x, y) = sBGRA{Byte(40 * x), Byte(100 * y), 7, 0};
}

TEST(PrintPreviewSampling, TilesWrapAndQualityAveragesRoundedSamples) {
  TMTC pic(4, 2);
  fillDistinct(pic);
  ui::TMemoryGraphic g(12, 6, ui::MakeColor32(1, 2, 3, 0));
  // (2, 2) copies into 8 x 4 at (1, 1): one source pixel a preview pixel, four copies.
  drawPrintPreview(g, {1, 1, 9, 5}, {2, 2}, 1, pic);
  for (Integer y = 1; y < 5; ++y)
    for (Integer x = 1; x < 9; ++x) {
      const sBGRA s = *pic.seekPixel((x - 1) % 4, (y - 1) % 2);
      EXPECT_EQ(g.GetPixel(x, y), ui::MakeColor32(s.b, s.g, s.r, 255)) << x << "," << y;
    }
  EXPECT_EQ(g.GetPixel(0, 0), ui::MakeColor32(1, 2, 3, 0));  // outside the block: untouched
  EXPECT_EQ(g.GetPixel(9, 1), ui::MakeColor32(1, 2, 3, 0));

  // Quality 2: samples at x and x + 1/2, rounded: the pixel and its right neighbour, wrapped.
  drawPrintPreview(g, {0, 0, 8, 4}, {2, 2}, 2, pic);
  EXPECT_EQ(g.GetPixel(0, 0).b, (0 + 40 + 0 + 40) / 4);
  EXPECT_EQ(g.GetPixel(0, 0).g, (0 + 0 + 100 + 100) / 4);
  EXPECT_EQ(g.GetPixel(3, 1).b, (120 + 0 + 120 + 0) / 4);

  // Quality 1 at a scale of 3 pixels to 2: one sample at the rounded position, Trunc(x*1.5+0.5).
  drawPrintPreview(g, {0, 0, 8, 4}, {3, 2}, 1, pic);
  const Integer want[] = {0, 2, 3, 1, 2, 0, 1, 3};  // (0, 2, 3, 5, 6, 8, 9, 11) mod 4
  for (Integer x = 0; x < 8; ++x) EXPECT_EQ(g.GetPixel(x, 0).b, 40 * want[x]) << x;

  // A block partly off the surface is drawn where it lies on it.
  ui::TMemoryGraphic small(3, 3, ui::MakeColor32(9, 9, 9, 0));
  drawPrintPreview(small, {-4, -4, 4, 4}, {2, 2}, 1, pic);
  EXPECT_EQ(small.GetPixel(0, 0), ui::MakeColor32(0, 0, 7, 255));     // source (4 mod 4, 2 mod 2)
  EXPECT_EQ(small.GetPixel(2, 2), ui::MakeColor32(80, 100, 7, 255));  // (6 mod 4, 3 mod 2)
}

// A window whose document is three bands, red, green and blue, of 20 x 40 pixels each; on a
// transparent canvas, a black pencil line across instead.
struct PrintWindow {
  Window t;
  test::TempDir dir{"vgprint"};
  QString pdf = QString::fromStdString(dir.file("page.pdf"));
  explicit PrintWindow(bool canvasTransparent = false) : t(60, 40, canvasTransparent) {
    if (canvasTransparent) {
      const TPoint a = t.at(10, 20), b = t.at(50, 20);
      t.in().FormMouseDown(mbLeft, ssLeft, a.x, a.y);
      for (Integer x = 15; x <= 50; x += 5) {
        const TPoint q = t.at(x, 20);
        t.in().FormMouseMove(ssLeft, q.x, q.y);
      }
      t.in().FormMouseUp(mbLeft, ssLeft, b.x, b.y);
      t.waitMerge();
      // A half-transparent black patch: grey once composited over white, black if its colour
      // were printed as it is stored.
      CLayerData* layer = t.w->Paper()->getLayer(t.w->Paper()->ActiveLayer());
      sBox patch{40, 28, 12, 8};
      layer->Image()->maskImage(&patch, 0xFFFFFFFFu, 0x80000000u);
      layer->updateMipmapCaches(false);
      merge();
      return;
    }
    CLayerData* layer = t.w->Paper()->getLayer(t.w->Paper()->ActiveLayer());
    CBlockVMTC* img = layer->Image();
    const Cardinal colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (Integer k = 0; k < 3; ++k) {
      sBox b{20 * k, 0, 20, 40};
      img->maskImage(&b, 0xFFFFFFFFu, colours[k]);
    }
    layer->updateMipmapCaches(false);
  }
  void merge() {
    const auto lock = t.w->editLock();
    t.w->Paper()->makeMergedImage();
  }
};

// The colour at a page pixel, as red/green/blue/white/other.
char colourAt(const QImage& page, Integer x, Integer y) {
  const QRgb c = page.pixel(x, y);
  const int r = qRed(c), g = qGreen(c), b = qBlue(c);
  auto near = [](int v, int w) { return std::abs(v - w) <= 8; };
  if (near(r, 255) && near(g, 255) && near(b, 255)) return 'w';
  if (near(r, 255) && near(g, 0) && near(b, 0)) return 'r';
  if (near(r, 0) && near(g, 255) && near(b, 0)) return 'g';
  if (near(r, 0) && near(g, 0) && near(b, 255)) return 'b';
  if (r < 64 && g < 64 && b < 64) return 'k';
  return '?';
}

TEST(PrintPaper, TwoCopiesAtTheirMarginsOnAPdfPage) {
  PrintWindow p;
  p.merge();
  test::PdfPrinter printer(p.pdf);
  TPrintValue& v = p.t.w->printValue();
  EXPECT_EQ(v, (TPrintValue{1, 1, false, true, 0, 0, 1}));  // a new window's settings
  v = {2, 1, false, false, 20, 30, 1};
  ASSERT_TRUE(p.t.w->PrintPaper());
  EXPECT_EQ(printer.printDialogs, 1);
  const QImage page = test::rasterisePdf(p.pdf, 72);
  if (const char* keep = std::getenv("VG_KEEP_PRINT")) page.save(QString::fromUtf8(keep));
  ASSERT_EQ(page.size(), QSize(595, 842));  // A4 at 72 dpi
  // 20 mm, 30 mm: 472 and 709 dots at 600 dpi; each copy 500 x 333 dots. At 72 dpi: the block
  // from (56.64, 85.08), copies 60 x 39.96 pixels, bands of 20.
  const double x0 = 472 * 72.0 / 600, y0 = 709 * 72.0 / 600, tw = 60, th = 333 * 72.0 / 600;
  const char bands[] = {'r', 'g', 'b'};
  for (Integer c = 0; c < 2; ++c)
    for (Integer k = 0; k < 3; ++k) {
      const double left = x0 + c * tw + 20 * k;
      for (double fx : {left + 2.5, left + 10, left + 17.5})
        for (double fy : {y0 + 2.5, y0 + th / 2, y0 + th - 2.5})
          EXPECT_EQ(colourAt(page, Integer(fx), Integer(fy)), bands[k])
              << c << " " << k << " " << fx << "," << fy;
    }
  // White around the block, a pixel off its edges.
  const Integer above = Integer(y0) - 1, below = Integer(y0 + th) + 1, midY = Integer(y0 + 20);
  const Integer before = Integer(x0) - 1, after = Integer(x0 + 2 * tw) + 1;
  for (TPoint q : {TPoint{100, above}, TPoint{100, below}, TPoint{before, midY},
                   TPoint{after, midY}, TPoint{10, 10}, TPoint{500, 700}})
    EXPECT_EQ(colourAt(page, q.x, q.y), 'w') << q.x << "," << q.y;
  // The edges themselves within a pixel.
  const Integer mid = Integer(y0 + th / 2);
  Integer first = 0, last = 0;
  for (Integer x = 0; x < page.width(); ++x)
    if (colourAt(page, x, mid) != 'w') {
      if (first == 0) first = x;
      last = x;
    }
  EXPECT_NEAR(first, x0, 1.0);
  EXPECT_NEAR(last + 1, x0 + 2 * tw, 1.0);
}

TEST(PrintPaper, CancelledDialogNoPrinterOrAFailingJobPrintNothing) {
  PrintWindow p;
  p.merge();
  {
    test::PdfPrinter printer(p.pdf);
    printer.printAnswer = false;
    EXPECT_FALSE(p.t.w->PrintPaper());
    EXPECT_EQ(printer.printDialogs, 1);
    printer.printAnswer = true;
    printer.installed = false;
    EXPECT_FALSE(p.t.w->PrintPaper());
    EXPECT_EQ(printer.printDialogs, 1);
    printer.installed = true;
    printer.readable = false;  // installed, but its page cannot be read
    EXPECT_FALSE(p.t.w->PrintPaper());
  }
  EXPECT_FALSE(QFile::exists(p.pdf));
  // A job that cannot begin (its file in a missing folder) is aborted and answers false.
  const QString missing = QString::fromStdString(p.dir.file("missing/page.pdf"));
  test::PdfPrinter printer(missing);
  EXPECT_FALSE(p.t.w->PrintPaper());
  EXPECT_FALSE(QFile::exists(missing));
  // The canvas is shown as it was.
  EXPECT_TRUE(p.t.w->Paper()->isVisCanvasColor());
}

TEST(PrintPaper, AnUnfinishedMergeIsCompositedAtOnce) {
  PrintWindow p;  // the bands are in the layer, the merged picture is still white
  p.t.w->StopMergeThread();
  p.t.w->setDoneMerge(0, false);
  ASSERT_TRUE(p.t.w->Paper()->isVisCanvasColor());
  ASSERT_FALSE(p.t.w->Paper()->isVisBGPattern());  // no canvas switch: the composite is ours
  test::PdfPrinter printer(p.pdf);
  p.t.w->printValue() = {1, 1, false, false, 0, 0, 1};
  ASSERT_TRUE(p.t.w->PrintPaper());
  const QImage page = test::rasterisePdf(p.pdf, 72);
  ASSERT_FALSE(page.isNull());
  // 60 x 40 pixels at 72 dpi print 60 x 40 at the page's corner.
  EXPECT_EQ(colourAt(page, 10, 20), 'r');
  EXPECT_EQ(colourAt(page, 30, 20), 'g');
  EXPECT_EQ(colourAt(page, 50, 20), 'b');
  EXPECT_EQ(colourAt(page, 62, 20), 'w');
  EXPECT_EQ(p.t.w->Paper()->VRAM()->getColor(30, 20) & 0xFFFFFFu, 0x00FF00u);
}

TEST(PrintPaper, ATransparentCanvasPrintsWhiteAndShowsItsCheckerAfterwards) {
  PrintWindow p(true);  // a black line on a transparent canvas
  TPaper& paper = *p.t.w->Paper();
  {
    const auto lock = p.t.w->editLock();
    paper.switchVisCanvasColor(false, true, true, false);  // the checker behind the picture
  }
  ASSERT_FALSE(paper.isVisCanvasColor());
  const Cardinal before = paper.VRAM()->getColor(1, 1), line = paper.VRAM()->getColor(30, 20);
  const Cardinal patch = paper.VRAM()->getColor(45, 31);
  ASSERT_EQ(before >> 24, 0u);  // transparent: the view shows its checker there
  ASSERT_EQ(patch >> 24, 0x80u);
  test::PdfPrinter printer(p.pdf);
  p.t.w->printValue() = {1, 1, false, false, 0, 0, 1};
  ASSERT_TRUE(p.t.w->PrintPaper());
  const QImage page = test::rasterisePdf(p.pdf, 72);
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(colourAt(page, 30, 20), 'k');          // the line
  EXPECT_NEAR(qGray(page.pixel(45, 31)), 127, 8);  // half black over the white canvas
  // The canvas printed white.
  for (TPoint q : {TPoint{1, 1}, TPoint{2, 30}, TPoint{58, 5}, TPoint{30, 30}})
    EXPECT_EQ(colourAt(page, q.x, q.y), 'w') << q.x << "," << q.y;
  EXPECT_FALSE(paper.isVisCanvasColor());
  EXPECT_TRUE(paper.isVisBGPattern());
  EXPECT_EQ(paper.VRAM()->getColor(1, 1), before);
  EXPECT_EQ(paper.VRAM()->getColor(30, 20), line);
  EXPECT_EQ(paper.VRAM()->getColor(45, 31), patch);
}

TEST(PrintPaper, PreviewAnsweringPrintPrintsAndKeepsItsSettings) {
  PrintWindow p;
  p.merge();
  test::PdfPrinter printer(p.pdf);
  Integer answer = kPrintDialogKeep;
  ui::TMemoryGraphic shown(20, 20, ui::MakeColor32(0, 0, 0, 0));
  installPrintDialogRunner(
      [&](TPrintValue& v, sSize size, Integer dpi, const TFormPrintDrawEvent& draw) {
        EXPECT_EQ(size, (sSize{60, 40}));
        EXPECT_EQ(dpi, 72);  // 72 stays; the window's document has 72
        TRect r{0, 0, 6, 4};
        draw(shown, r, {1, 1}, 1);
        v.RepeatX = 3;
        return answer;
      });
  p.t.w->PrintPreview();
  EXPECT_EQ(printer.printDialogs, 0);
  EXPECT_EQ(p.t.w->printValue().RepeatX, 3);
  EXPECT_EQ(shown.GetPixel(0, 0), ui::MakeColor32(0, 0, 255, 255));  // red, opaque
  EXPECT_EQ(shown.GetPixel(5, 0), ui::MakeColor32(255, 0, 0, 255));
  answer = kPrintDialogPrint;
  p.t.w->PrintPreview();
  EXPECT_EQ(printer.printDialogs, 1);
  EXPECT_TRUE(QFile::exists(p.pdf));
  installPrintDialogRunner({});
}

}  // namespace
}  // namespace vg
