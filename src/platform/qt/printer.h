// The printer the program prints on: whether the system has one, its page and resolution, the
// system's print and page-setup dialogs on it. Everything goes through one provider, which the
// program leaves at the system's default printer and tests replace (a PDF printer, dialogs
// that answer by themselves).
#pragma once

#include <QString>

#include "base/types.h"

class QPrinter;
class QWidget;

namespace vg::platform {

enum TPrinterOrientation : Byte { poPortrait, poLandscape };

// The current printer as the print preview and the print job lay the page out: lengths in the
// printer's dots, the printable area from the paper's top left.
struct TPrinterInfo {
  QString DeviceName, PortName, FormName;
  sSize Physical;
  TRect Printable;
  sSize DPI;
  Integer Color = 0;  // 1 monochrome, 2 colour
  Integer Copies = 0;
  TPrinterOrientation Orientation = poPortrait;
};

class IPrinterProvider {
 public:
  virtual ~IPrinterProvider() = default;
  // At least one printer is installed.
  virtual bool hasPrinter() = 0;
  // The printer jobs go to (kept by the provider; nullptr without one).
  virtual QPrinter* printer() = 0;
  // The system's print dialog on the printer: false when cancelled.
  virtual bool execPrintDialog(QPrinter& APrinter, QWidget* AOwner) = 0;
  // The system's page setup on the printer: false when cancelled.
  virtual bool execPageSetupDialog(QPrinter& APrinter, QWidget* AOwner) = 0;
};

// Installs the provider (nullptr: the system's again); returns the previous one.
IPrinterProvider* setPrinterProvider(IPrinterProvider* AProvider);
IPrinterProvider& printerProvider();

bool HasPrinter();
// False when there is no printer or its page cannot be read (no resolution, an empty page).
bool GetPrinterInfo(TPrinterInfo& AInfo);
// The provider's printer when there is one.
QPrinter* currentPrinter();
bool ShowSystemPrintDialog(QWidget* AOwner);
bool ShowPrinterSetupDialog(QWidget* AOwner);

}  // namespace vg::platform
