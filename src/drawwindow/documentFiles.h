// What the drawing window's document files use of the program around it: the file and option
// dialogs, the message boxes, the recent-file list, the folders of the preferences, and the
// writers that live in libraries the window cannot reach yet (the native document file, PSD).
// Each answer has a default that does nothing or refuses, so a window saves pictures alone.
#pragma once

#include <string>

#include "core/types.h"
#include "files/fileDialogKinds.h"

namespace vg {

class TDrawWindow;
class TPaper;

// The preferences the window's file side reads.
struct SFileIOSettings {
  bool UseDateFileName = false;
  // Bit 0: dialogs start in the document's own folder when it exists; bit 1: otherwise (and
  // for storing the chosen folder) the save folder, else the load folder.
  Cardinal FileIODir = 0;
  std::string savePath;
  std::string loadPath;
  Integer psdSaveVer = 0;
};

// The save-all-layers dialog's answer.
struct SSaveAllLayerValue {
  std::string FolderPath;
  std::string fileName;
  bool onlyVisibleLayer = false;
};

// The JPEG options dialog's answer.
struct TJpegSaveOption {
  Integer QualityType = 0;
  Integer Quality = 90;
  Integer Smooth = 0;
  bool Grayscale = false;
  bool Progressive = false;
};

class IDocumentFiles {
 public:
  virtual ~IDocumentFiles() = default;
  virtual SFileIOSettings fileSettings() const { return {}; }
  // Stores a chosen folder as the save folder (true) or the load folder.
  virtual void storeFolder(bool, const std::string&) {}
  // The save dialog: true with a chosen path in AName; AFolder in: the starting folder, out:
  // the folder chosen.
  virtual bool execFileDialog(std::string&, TOpenFilterType, const std::string&, std::string&) {
    return false;
  }
  // PNG options: false when cancelled; AAlpha in: the proposal, out: with alpha.
  virtual bool showPngOptionDialog(bool&) { return true; }
  // JPEG options: false when cancelled.
  virtual bool showJpegOptionDialog(TJpegSaveOption&) { return true; }
  // Save-all-layers settings: false when cancelled.
  virtual bool showSaveAllLayerDialog(SSaveAllLayerValue&) { return false; }
  virtual void showInformation(const std::string&) {}
  virtual void showWarning(const std::string&) {}
  // The path at the top of the main window's recent-file list.
  virtual void insertRecentFile(const std::string&) {}
  // The native document writer: true when written. Flags: 1 layers, 2 masks, 4 thumbnail,
  // 8 event data, 0x10000 rulers.
  virtual bool savePaperFile(const std::string&, TPaper&, Cardinal) { return false; }
  // The PSD writer: 0 or an error code.
  virtual Integer savePSD(const std::string&, TDrawWindow&, TPaper&, Integer) { return 1; }
};

}  // namespace vg
