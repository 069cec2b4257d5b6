/*
 * Routes printer questions and dialogs through one provider: the installed one, or a built-in one
 * over the system's default printer. Page data and both dialogs work on the same printer object,
 * so settings accepted in a dialog show in the next page query.
 */
#include "platform/qt/printer.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace vg::platform {
namespace {

// The system's default printer, made when first asked for.
class TSystemPrinterProvider final : public IPrinterProvider {
 public:
  bool hasPrinter() override { return !QPrinterInfo::availablePrinterNames().isEmpty(); }
  QPrinter* printer() override {
    // Asked on every call, so a printer made earlier is not handed out once none is installed.
    if (!hasPrinter()) return nullptr;
    // Made once and kept; a later change of the system's default printer does not replace it.
    if (FPrinter == nullptr)
      FPrinter =
          std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    return FPrinter.get();
  }
  bool execPrintDialog(QPrinter& APrinter, QWidget* AOwner) override {
    QPrintDialog dialog(&APrinter, AOwner);
    return dialog.exec() == QDialog::Accepted;
  }
  bool execPageSetupDialog(QPrinter& APrinter, QWidget* AOwner) override {
    QPageSetupDialog dialog(&APrinter, AOwner);
    return dialog.exec() == QDialog::Accepted;
  }

 private:
  std::unique_ptr<QPrinter> FPrinter;
};

// Not owned: whoever installs a provider must keep it alive until it is replaced.
IPrinterProvider* gPrinterProvider = nullptr;

IPrinterProvider& systemPrinterProvider() {
  static TSystemPrinterProvider provider;
  return provider;
}

}  // namespace

IPrinterProvider* setPrinterProvider(IPrinterProvider* AProvider) {
  IPrinterProvider* old = gPrinterProvider;
  gPrinterProvider = AProvider;
  return old;
}

IPrinterProvider& printerProvider() {
  return gPrinterProvider != nullptr ? *gPrinterProvider : systemPrinterProvider();
}

bool HasPrinter() { return printerProvider().hasPrinter(); }

QPrinter* currentPrinter() { return HasPrinter() ? printerProvider().printer() : nullptr; }

bool GetPrinterInfo(TPrinterInfo& AInfo) {
  QPrinter* p = currentPrinter();
  if (p == nullptr) return false;
  const Integer dpi = p->resolution();
  const QPageLayout layout = p->pageLayout();
  const QRect full = layout.fullRectPixels(dpi);
  const QRect paint = layout.paintRectPixels(dpi);
  // Tested before AInfo is written, so a false answer leaves the caller's record as it was.
  if (dpi < 1 || full.width() < 1 || full.height() < 1) return false;
  // Clears old values; PortName and Copies are not filled below and stay empty and 0.
  AInfo = TPrinterInfo{};
  AInfo.Orientation = layout.orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
  AInfo.Physical = {full.width(), full.height()};
  // Right and bottom are left plus width and top plus height, one past the last dot. With the
  // paper at 0, a left margin of 100 and a paint width of 4760, the right edge is 4860.
  AInfo.Printable = {paint.left() - full.left(), paint.top() - full.top(),
                     paint.left() - full.left() + paint.width(),
                     paint.top() - full.top() + paint.height()};
  AInfo.DPI = {dpi, dpi};
  // The names as a device mode record holds them; the port has no counterpart here.
  AInfo.DeviceName = p->printerName().left(32);
  AInfo.FormName = layout.pageSize().name().left(32);
  AInfo.Color = p->colorMode() == QPrinter::GrayScale ? 1 : 2;
  return true;
}

bool ShowSystemPrintDialog(QWidget* AOwner) {
  QPrinter* p = currentPrinter();
  // Without a printer no dialog opens, and the answer is false, the same as for a cancel.
  return p != nullptr && printerProvider().execPrintDialog(*p, AOwner);
}

bool ShowPrinterSetupDialog(QWidget* AOwner) {
  QPrinter* p = currentPrinter();
  return p != nullptr && printerProvider().execPageSetupDialog(*p, AOwner);
}

}  // namespace vg::platform
