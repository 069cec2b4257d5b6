// What the main window reads files and asks dialogs through: the readers of every file kind
// (the native document, pictures, PSD, the older layered file, event files), the new-document
// and open dialogs, and the program's side of the drawing window's document files (dialogs,
// boxes, recent list, writers). The native document goes through the document file's reader
// and writer; a reader that is not in place yet answers an error code; a dialog that is not in
// place yet answers its defaults.
#pragma once

#include <QString>

#include <memory>
#include <string>

#include "core/TrueCnvs.h"
#include "drawwindow/documentFiles.h"

class QWidget;

namespace vg {
class TDrawWindow;
class TPaper;
class CShortCutMngr;
}  // namespace vg

namespace vg::app {

// Gives the material sets their open and save dialogs and the preview dialogs the profile's
// preview switch. Call once the profile is loaded.
void installFileDialogs();

class IFileReaders {
 public:
  virtual ~IFileReaders() = default;
  // The native document into the window's empty document: 0 or an error code.
  virtual Integer loadPaperFile(const std::string& path, TPaper& paper);
  // A picture file as a 32-bit image with its resolution; nil on failure, with the reader's
  // code in err.
  virtual std::unique_ptr<TMTC> loadImageFile(const std::string& path, Integer* dpi, Integer* err);
  // A PSD file into the window's empty document: 0 or an error code.
  virtual Integer loadPSD(const std::string& path, TDrawWindow& window, TPaper& paper);
  // The older layered file into the document.
  virtual bool importWpb2File(TPaper& paper, const std::string& path);
  // The clipboard's image, nil when it holds none.
  virtual std::unique_ptr<TMTC> clipboardImage();
  virtual bool hasClipboardImage();
};

// Event files and their replay in a window, as the main window reaches them (filled by the
// event playback; until then no event file opens).
class IEventFiles {
 public:
  virtual ~IEventFiles() = default;
  // An event file opened for replay in the window.
  virtual bool openZVS(TDrawWindow&, const std::string&) { return false; }
  // A legacy event file opened for replay.
  virtual bool openDUD(TDrawWindow&, const std::string&, Integer) { return false; }
  virtual bool isEventPlayPaused(const TDrawWindow&) { return false; }
  virtual void pauseEventPlay(TDrawWindow&, bool) {}
  // One step of the window's replay.
  virtual void playEventStep(TDrawWindow&) {}
  virtual bool isEventProtected(const TDrawWindow&) { return false; }
  virtual void ReadEventExportSettings(TDrawWindow&) {}
  // The stop request of a running replay (taken at its next step).
  virtual void requestEventStop(TDrawWindow&) {}
  // The replay can pause (the current event format).
  virtual bool supportEventPlayPause(const TDrawWindow&) { return false; }
  virtual bool eventStopRecording(TDrawWindow&, bool) { return false; }
  // The save-events dialog and export (lock: a protected event file).
  virtual bool exportEventDlg(TDrawWindow&, bool) { return false; }
};

struct SNewDocumentValues {
  QString name;
  Integer width = 1200;
  Integer height = 900;
  Integer dpi = 350;
  bool transparent = false;
};

class IMainDialogs {
 public:
  virtual ~IMainDialogs() = default;
  // The new-document dialog: false when cancelled.
  virtual bool newDocumentDialog(SNewDocumentValues&) { return true; }
  // The open dialog for every picture kind: false when cancelled. folder and filterIndex
  // (1-based) in: where the dialog starts, out: what the user left.
  virtual bool openFileDialog(QString& name, QString& folder, Integer& filterIndex);
  // The open dialog for event files, with its "open paused" box.
  virtual bool openEventDialog(QString& name, bool& paused, QString& folder, Integer& filterIndex);
  // The replay export's settings dialog (it edits the profile's export settings); opened as an
  // event file opens it has no Cancel.
  virtual void eventExportDialog(bool withoutCancel) { (void)withoutCancel; }
  // The settings dialogs: each answers true on OK; a runner not installed cancels.
  virtual bool shortCutSetupDialog(CShortCutMngr&) { return false; }
  virtual bool preferenceDialog(TDrawWindow*) { return false; }
  virtual bool presetFileDialog() { return false; }
  virtual void aboutDialog() {}
  // The workspace name dialog (false on Cancel) and the delete dialog, which takes names out of
  // the profile's workspace list.
  virtual bool workspaceNameDialog(QString&) { return false; }
  virtual void workspaceDeleteDialog() {}
  // A printer is installed; the printer's page setup owned by the main window.
  virtual bool hasPrinter();
  virtual void pageSetupDialog(QWidget* owner);
};

// The program's side of the drawing window's files: the program's file dialogs, the shell's boxes,
// the main window's recent-file list and the preference folders.
class TProgramDocumentFiles : public IDocumentFiles {
 public:
  SFileIOSettings fileSettings() const override;
  void storeFolder(bool savePath, const std::string& folder) override;
  bool execFileDialog(std::string& name, TOpenFilterType kind, const std::string& proposed,
                      std::string& folder) override;
  void showInformation(const std::string& text) override;
  void showWarning(const std::string& text) override;
  void insertRecentFile(const std::string& path) override;
  bool savePaperFile(const std::string& path, TPaper& paper, Cardinal flags) override;
  Integer savePSD(const std::string& path, TDrawWindow& window, TPaper& paper,
                  Integer version) override;
};

}  // namespace vg::app
