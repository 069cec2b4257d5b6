// What the shortcut table's file commands show (CShortCutMngr::load, save, doImport, doExport):
// the program's warning box and its open and save dialogs for shortcut files. The program
// installs them at start-up; until then nothing is shown and no file is chosen.
#pragma once

#include <QString>

namespace vg {

struct SShortCutHost {
  void (*warning)(const QString& text) = nullptr;
  // The open (save false) or save dialog for shortcut files, proposing the name in the folder;
  // true with path set to the chosen file.
  bool (*chooseFile)(bool save, QString& path, const QString& folder) = nullptr;
};

void setShortCutHost(const SShortCutHost& host);
const SShortCutHost& shortCutHost();

// The name of the table's own file in the preset folder.
inline constexpr const char* kShortCutFileName = "keyConfig.zsl";

}  // namespace vg
