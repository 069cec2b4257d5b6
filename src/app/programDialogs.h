// The program's own dialogs behind the main window's seams: the new-document dialog on the
// profile's size slots, with the size of a picture on the clipboard.
#pragma once

#include <functional>

#include "app/fileReaders.h"

namespace vg::app {

class TProgramMainDialogs : public IMainDialogs {
 public:
  // Where the clipboard's picture is read (none set: no picture).
  void setReaders(IFileReaders* readers) { FReaders = readers; }
  bool newDocumentDialog(SNewDocumentValues& values) override;
  // The preferences on the program's profile.
  bool preferenceDialog(TDrawWindow* window) override;
  // The shortcut editor on the main window's table.
  bool shortCutSetupDialog(CShortCutMngr& table) override;
  // The replay export's settings on the profile.
  void eventExportDialog(bool withoutCancel) override;
  // Two preset set files side by side, on sets of the dialog's own.
  bool presetFileDialog() override;
  // The version box on the profile's latest-version line.
  void aboutDialog() override;
  // The workspace name dialog and the delete dialog (workspaceDialogs.cpp).
  bool workspaceNameDialog(QString& name) override;
  void workspaceDeleteDialog() override;

 private:
  IFileReaders* FReaders = nullptr;
};

// The drawing windows' file side with the program's PNG and JPEG options on the profile and
// the save-all-layers dialog.
class TProgramDialogFiles : public TProgramDocumentFiles {
 public:
  bool showPngOptionDialog(bool& alpha) override;
  bool showJpegOptionDialog(TJpegSaveOption& option) override;
  bool showSaveAllLayerDialog(SSaveAllLayerValue& value) override;
};

}  // namespace vg::app
