// Workspaces: named snapshots of the tool palette's layout and the keyboard shortcuts, one file
// each ("<name>.zws" in the workspace folder), at most ten, listed in the profile with the one
// loaded last. The Window menu's workspace submenu lists them after its own five items and
// loads the one clicked.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "profile/shortCutMngr.h"

class QAction;
class QMenu;

namespace vg {
class CAppProfile;
}

namespace vg::app {

// What a workspace needs of the rest of the program: the palette, the shortcut table with the
// actions it binds, and the two dialogs.
class IWorkspaceHost {
 public:
  virtual ~IWorkspaceHost() = default;
  // The palette's layout into the profile, and its windows rebuilt from the profile (an
  // invalid layout gives the default one).
  virtual void SaveSettings() = 0;
  virtual void ReloadWindowSettings() = 0;
  // The palette's default layout.
  virtual void ResetPosition() = 0;
  // The palette's tool-key tables made again from the shortcut table.
  virtual void setLastTools() {}
  virtual void setNextDetails() {}
  virtual CShortCutMngr& shortcuts() = 0;
  // The table onto the actions' shortcuts and captions.
  virtual void setShortCutKey() = 0;
  // The table to the shortcut file.
  virtual void saveShortCutFile() = 0;
  // The name dialog: false on Cancel. The delete dialog takes names out of the profile's list.
  virtual bool ShowWorkspaceNameDialog(QString& name) = 0;
  virtual void ShowWorkspaceDeleteDialog() = 0;
};

// "これ以上ワークスペースを登録することはできません。\r既存のワークスペースを削除してください。"
extern const char16_t* const kStrWorkspaceListFull;  // 64450
// "同名のワークスペースがあります。上書きしますか?"
extern const char16_t* const kStrWorkspaceOverwrite;  // 64451
// "名前に使えない文字があります。別名で保存してください。"
extern const char16_t* const kStrWorkspaceBadName;  // 64452

class TMainForm;
// The main window's side: its palette, its action table's shortcuts and its dialogs.
std::unique_ptr<IWorkspaceHost> makeMainWorkspaceHost(TMainForm& form);

// A name a file of the workspace folder can carry: not empty, not "." or "..", and without
// "/", "\", NUL or another control character.
bool isWorkspaceName(const QString& name);

class TWorkspaces {
 public:
  TWorkspaces(CAppProfile& profile, IWorkspaceHost& host);
  ~TWorkspaces();

  // The workspace submenu: the names stand after its own items.
  void setMenu(QMenu* menu);

  // Asks for a name and writes the current layout; false when nothing was saved.
  bool SaveWorkspace();
  // Restores a workspace; false when its file is missing or not wholly read.
  bool LoadWorkspace(const QString& name);
  void DeleteWorkspace();
  // The palette's default layout; no workspace is marked active any more.
  void resetPalettePositions();
  // The file of the current layout and shortcuts; false when it could not be written.
  bool writeWorkspaceFile(const QString& name);
  QString workspaceFile(const QString& name) const;

  void UpdateWorkspaceMenu();
  void UpdateWorkspaceMenuCheck();
  void OnWorkspaceLoadExecute(QAction* item);
  // The name items of the menu, in list order.
  const std::vector<QAction*>& menuItems() const { return FItems; }

 private:
  CAppProfile& FProfile;
  IWorkspaceHost& FHost;
  QPointer<QMenu> FMenu;
  std::vector<QAction*> FItems;
};

}  // namespace vg::app
