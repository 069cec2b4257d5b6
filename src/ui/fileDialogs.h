// Every open and save dialog of the program from one place. A caller names the kind
// (TOpenFilterType); the dialog lists the kind's filters, opens in the folder and with the
// filter the caller kept from last time, and hands back the chosen name, its folder (with a
// trailing separator) and the filter left selected. Documents, pictures and recordings are
// chosen with the preview panel; while saving, the name's extension follows the chosen filter.
// Dialogs are modal to the active window.
#pragma once

#include <QFileDialog>

#include <memory>
#include <string>
#include <string_view>

#include "core/types.h"
#include "files/fileDialogKinds.h"

namespace vg {

// Keeps a save dialog's name in step with its filter: picking another filter gives the name in
// the field that filter's extension, and a name typed without one gets it too.
class TSaveProc {
 public:
  TSaveProc(std::string original, TOpenFilterType kind, QFileDialog* dialog);
  // The extension (with its dot) of the dialog's selected filter; empty when it has none.
  std::string GetFilterExt() const;
  // The dialog's filter changed (nothing for open kinds).
  void TypeChange();

 private:
  std::string FOriginal;
  bool FSave;
  QFileDialog* FDialog;
  TOpenFilterType FFilter;
};

// The 1-based index of the dialog's selected filter (0 when none is).
Integer selectedFilterIndex(const QFileDialog& dialog);

// A new dialog of the kind (preview open or save, plain open or save) before its filters are
// set; nil for values outside the kinds.
std::unique_ptr<QFileDialog> createFileDialog(TOpenFilterType kind, QWidget* parent = nullptr);

// Runs the dialog of the kind. True when a name was chosen (for open kinds, an existing file):
// fileName is set, *folder (when given) to the file's folder with its trailing separator and
// *filterIndex (when given) to the 1-based filter left selected. False writes nothing.
// defaultName: the name proposed (a save kind's takes the selected filter's extension); folder
// and filterIndex in: where the dialog starts.
bool execFileDialog(std::string& fileName, TOpenFilterType kind, const std::string& defaultName,
                    std::string* folder = nullptr, Integer* filterIndex = nullptr);
// A plain open dialog of a component's own filter string (entries as getFilterString gives
// them): true when an existing file was chosen, fileName set.
bool execFilterOpenDialog(std::string& fileName, std::string_view filter);
// The recording open and save dialogs with the panel's extra box: "open paused" (the replay
// starts paused) and "protected event" (the export is protected); flag receives its state.
bool execOpenEventDialog(std::string& fileName, bool& flag, const std::string& defaultName,
                         std::string* folder = nullptr, Integer* filterIndex = nullptr);
bool execSaveEventDialog(std::string& fileName, bool& flag, const std::string& defaultName,
                         std::string* folder = nullptr, Integer* filterIndex = nullptr);

}  // namespace vg
