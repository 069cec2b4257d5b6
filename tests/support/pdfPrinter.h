// A printer for tests: a PDF file on A4 at 600 dpi, with the system's print and page-setup
// dialogs answered by themselves; installed while the object lives. rasterisePdf turns the
// first page into an image through pdftoppm.
#pragma once

#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <functional>

#include "platform/qt/printer.h"

namespace vg::test {

struct PdfPrinter final : platform::IPrinterProvider {
  QPrinter pdf{QPrinter::HighResolution};
  bool installed = true;    // hasPrinter's answer
  bool readable = true;     // false: a printer whose page cannot be had
  bool printAnswer = true;  // the print dialog's OK
  bool setupAnswer = true;  // the page setup's OK
  int printDialogs = 0, setupDialogs = 0;
  // Runs in the page setup dialog's place when set (it may change the printer).
  std::function<void(QPrinter&)> onSetup;
  platform::IPrinterProvider* old = nullptr;

  explicit PdfPrinter(const QString& path, int dpi = 600) {
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    pdf.setResolution(dpi);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(QPageLayout::Portrait);
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    old = platform::setPrinterProvider(this);
  }
  ~PdfPrinter() override { platform::setPrinterProvider(old); }
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;

  bool hasPrinter() override { return installed; }
  QPrinter* printer() override { return installed && readable ? &pdf : nullptr; }
  bool execPrintDialog(QPrinter&, QWidget*) override {
    ++printDialogs;
    return printAnswer;
  }
  bool execPageSetupDialog(QPrinter& p, QWidget*) override {
    ++setupDialogs;
    if (setupAnswer && onSetup) onSetup(p);
    return setupAnswer;
  }
};

// The PDF's first page at dpi through pdftoppm (a null image when that fails).
inline QImage rasterisePdf(const QString& pdf, int dpi) {
  const QString prefix = pdf + QStringLiteral(".page");
  QProcess run;
  run.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), pdf, prefix});
  if (!run.waitForFinished(60000) || run.exitCode() != 0) return {};
  return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

}  // namespace vg::test
