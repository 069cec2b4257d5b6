// Printing from the drawing window: the merged picture placed on the printer's page by the
// window's print settings, and the preview the print dialog shows of it.
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <new>

#include "drawwindow/drawWindow.h"
#include "drawwindow/printDialog.h"
#include "platform/qt/printer.h"
#include "ui/memoryGraphic.h"

namespace vg {
namespace {

SPrintPage printPageOf(const platform::TPrinterInfo& AInfo) {
  return {AInfo.Physical, AInfo.Printable, AInfo.DPI};
}

// The picture's pixels as an image sharing their memory, in the order they lie in memory;
// flipped is set when that order is bottom-up.
QImage sharedPictureOf(const TMTC& APicture, bool& AFlipped) {
  const Integer w = APicture.Width(), h = APicture.Height();
  AFlipped = APicture.getSkipLineSize() < 0;
  const sBGRA* first = APicture.seekPixel(0, AFlipped ? h - 1 : 0);
  return QImage(reinterpret_cast<const uchar*>(first), w, h,
                qsizetype(w) * qsizetype(sizeof(sBGRA)), QImage::Format_RGB32);
}

// One page: the picture stretched into each copy's place, last row and column first, without
// smoothing. False when the job could not start or failed; the job is then aborted.
bool printPictureTiles(QPrinter& APrinter, const TMTC& APicture, const TPrintValue& AValue,
                       const SPrintTiles& ATiles) {
  QPainter painter;
  if (!painter.begin(&APrinter)) {
    APrinter.abort();
    return false;
  }
  try {
    // Places are measured from the paper's corner, not from the printable area's.
    if (!APrinter.fullPage()) {
      const QRectF printable = APrinter.pageRect(QPrinter::DevicePixel);
      painter.translate(-printable.left(), -printable.top());
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    bool flipped = false;
    const QImage picture = sharedPictureOf(APicture, flipped);
    const Integer tw = ATiles.Tile.x, th = ATiles.Tile.y;
    const Integer rx = std::clamp(AValue.RepeatX, 1, 25), ry = std::clamp(AValue.RepeatY, 1, 25);
    for (Integer r = ry - 1; r >= 0; --r) {
      for (Integer c = rx - 1; c >= 0; --c) {
        const Integer x = ATiles.Origin.x + c * tw, y = ATiles.Origin.y + r * th;
        painter.save();
        if (flipped) {
          painter.translate(x, y + th);
          painter.scale(1, -1);
        } else {
          painter.translate(x, y);
        }
        painter.drawImage(QRectF(0, 0, tw, th), picture);
        painter.restore();
      }
    }
  } catch (const std::bad_alloc&) {
    painter.end();
    APrinter.abort();
    return false;
  }
  if (!painter.end() || APrinter.printerState() == QPrinter::Error) {
    APrinter.abort();
    return false;
  }
  return true;
}

}  // namespace

bool TDrawWindow::PrintPaper() {
  if (FPaper == nullptr) return false;
  if (!platform::ShowSystemPrintDialog(this)) return false;
  platform::TPrinterInfo info;
  if (!platform::GetPrinterInfo(info)) return false;
  QPrinter* printer = platform::currentPrinter();
  if (printer == nullptr) return false;
  const SPrintTiles tiles = layoutPrintTiles(
      FPrintValue, FPaper->PaperSize(), printResolution(FPaper->PaperDPI()), printPageOf(info));
  // The full-size picture is read under the composite lock: with the canvas colour shown
  // (composited here), or composited here when the merge thread has not finished it.
  const auto lock = editLock();
  const bool canvasShown = FPaper->isVisCanvasColor(), pattern = FPaper->isVisBGPattern();
  const bool switched = FPaper->switchVisCanvasColor(true, false, true, false);
  if (!switched && !getDoneMerge(0)) FPaper->makeMergedImage(0);
  const bool printed = printPictureTiles(*printer, *FPaper->VRAM(), FPrintValue, tiles);
  if (switched) FPaper->switchVisCanvasColor(canvasShown, pattern, true, false);
  return printed;
}

void TDrawWindow::PrintPreview() {
  if (FPaper == nullptr) return;
  const Integer dpi = printResolution(FPaper->PaperDPI());
  {
    const auto lock = editLock();
    if (!getDoneMerge(0)) FPaper->makeMergedImage(0);
  }
  const Integer answer = runPrintDialog(
      FPrintValue, FPaper->PaperSize(), dpi,
      [this](ui::TMemoryGraphic& AImage, TRect& ARect, TPoint ARepeat, Integer AQuality) {
        DrawPrintFormPreview(AImage, ARect, ARepeat, AQuality);
      });
  if (answer == kPrintDialogPrint) PrintPaper();
}

void TDrawWindow::DrawPrintFormPreview(ui::TMemoryGraphic& AImage, const TRect& ARect,
                                       TPoint ARepeat, Integer AQuality) {
  if (FPaper == nullptr) return;
  const auto lock = editLock();
  if (const TTC* picture = FPaper->VRAM())
    drawPrintPreview(AImage, ARect, ARepeat, AQuality, *picture);
}

}  // namespace vg
