/*
 * Saves the palette layout and shortcuts as named files, restores them and keeps the menu's name
 * items in step. The profile is the shared state: the host puts the live layout into it before a
 * write and rebuilds the windows from it after a read. Each menu item carries its index in the
 * profile's list, so a click leads through that index to a name and on to LoadWorkspace. Saving
 * changes the list but not the menu; the new name shows there only after UpdateWorkspaceMenu.
 */
#include "app/workspaces.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>

#include "app/messageBoxes.h"
#include "app/workspaceFile.h"
#include "profile/appProfile.h"

namespace vg::app {

const char16_t* const kStrWorkspaceListFull =
    u"これ以上ワークスペースを登録することはできません。\r既存のワークスペースを削除してください。";
const char16_t* const kStrWorkspaceOverwrite = u"同名のワークスペースがあります。上書きしますか?";
const char16_t* const kStrWorkspaceBadName =
    u"名前に使えない文字があります。別名で保存してください。";

namespace {

// The list's entry of that name, compared without regard to case; -1 for none.
Integer indexOfName(const QStringList& list, const QString& name) {
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (list[i].compare(name, Qt::CaseInsensitive) == 0) return Integer(i);
  }
  return -1;
}

}  // namespace

// Separators are refused on every platform, so a name such as "a/b" cannot lead out of the folder,
// while "a.b" passes.
bool isWorkspaceName(const QString& name) {
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  for (const QChar c : name) {
    if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) return false;
  }
  return true;
}

TWorkspaces::TWorkspaces(CAppProfile& profile, IWorkspaceHost& host)
    : FProfile(profile), FHost(host) {}

TWorkspaces::~TWorkspaces() = default;

// The menu is not owned; the QPointer turns null when it is destroyed, and UpdateWorkspaceMenu
// then does nothing.
void TWorkspaces::setMenu(QMenu* menu) { FMenu = menu; }

QString TWorkspaces::workspaceFile(const QString& name) const {
  return QDir(FProfile.workspacePath).filePath(name + QStringLiteral(".zws"));
}

bool TWorkspaces::SaveWorkspace() {
  QStringList& list = FProfile.WorkSpaceList;
  if (list.size() >= kMaxWorkspaces) {
    showWarningBox(str(kStrWorkspaceListFull));
    return false;
  }
  QString name;
  const Integer active = FProfile.ActiveWorkspaceIndex;
  if (active >= 0 && active < list.size()) name = list[active];
  bool overwrite = false;
  for (;;) {
    if (!FHost.ShowWorkspaceNameDialog(name)) return false;
    // Cleared on each round: after a Yes whose write failed, a new name typed next must still be
    // appended to the list.
    overwrite = false;
    QString fileName = name;
    if (const Integer listed = indexOfName(list, name); listed >= 0) {
      const Integer answer = askYesNoCancel(str(kStrWorkspaceOverwrite));
      // No asks for another name; Cancel gives up the whole save.
      if (answer == mrNo) continue;
      if (answer != mrYes) return false;
      overwrite = true;
      // The listed spelling names the file: on a file system that tells case apart, another
      // spelling would leave the listed file as it was.
      fileName = list[listed];
    }
    // A name that would leave the folder, or one the file system refuses, is asked again.
    if (isWorkspaceName(fileName) && writeWorkspaceFile(fileName)) break;
    showWarningBox(str(kStrWorkspaceBadName));
  }
  // Appended only once the file is written, so a failed save adds no entry; an overwrite keeps the
  // listed spelling.
  if (!overwrite) list.append(name);
  return true;
}

bool TWorkspaces::writeWorkspaceFile(const QString& name) {
  if (FProfile.workspacePath.isEmpty() || !QDir().mkpath(FProfile.workspacePath)) return false;
  // Must come before workspaceText, which takes the layout from the profile and not from the
  // windows.
  FHost.SaveSettings();
  // QSaveFile replaces the old file only in commit, so a failure on the way leaves the earlier
  // workspace intact.
  QSaveFile file(workspaceFile(name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(workspaceText(FProfile, FHost.shortcuts()));
  return file.commit();
}

bool TWorkspaces::LoadWorkspace(const QString& name) {
  // A listed name that is no plain file name loads nothing.
  if (!isWorkspaceName(name)) return false;
  const QString path = workspaceFile(name);
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  // A separate table, so that a partly read shortcut section never reaches the live one.
  CShortCutMngr read;
  const SWorkspaceRead r = readWorkspaceText(file.readAll(), FProfile, read);
  switch (r.outcome) {
    case SWorkspaceRead::WrongRoot:
      showWarningBox(QString());
      return false;
    case SWorkspaceRead::Broken:
      // What was read before the fault stays in the profile; nothing is rebuilt from it.
      showError(r.error);
      return false;
    case SWorkspaceRead::Read:
      break;
  }
  FHost.ReloadWindowSettings();
  // Has to precede the calls below, which bind, derive and save from the live table; without a
  // full read they work on the current shortcuts.
  if (r.shortcuts) FHost.shortcuts().copyAll(read, false);
  FHost.setShortCutKey();
  FHost.setLastTools();
  FHost.setNextDetails();
  FHost.saveShortCutFile();
  FProfile.ActiveWorkspaceIndex = indexOfName(FProfile.WorkSpaceList, name);
  return r.palette && r.shortcuts;
}

void TWorkspaces::DeleteWorkspace() { FHost.ShowWorkspaceDeleteDialog(); }

void TWorkspaces::resetPalettePositions() {
  FHost.ResetPosition();
  // No item carries -1, so the update below clears every check mark.
  FProfile.ActiveWorkspaceIndex = -1;
  UpdateWorkspaceMenuCheck();
}

void TWorkspaces::UpdateWorkspaceMenu() {
  if (FMenu == nullptr) return;
  for (QAction* a : FItems) {
    FMenu->removeAction(a);
    // Deferred to the event loop, so an action still delivering its signal is not destroyed under
    // it.
    a->deleteLater();
  }
  FItems.clear();
  const QStringList& list = FProfile.WorkSpaceList;
  for (qsizetype i = 0; i < list.size(); ++i) {
    auto* a = new QAction(list[i], FMenu);
    a->setData(int(i));
    a->setCheckable(true);
    // The item is also the connection's context, so the connection ends with it; this object must
    // outlive the items.
    QObject::connect(a, &QAction::triggered, a, [this, a] { OnWorkspaceLoadExecute(a); });
    FMenu->addAction(a);
    FItems.push_back(a);
  }
  UpdateWorkspaceMenuCheck();
}

void TWorkspaces::UpdateWorkspaceMenuCheck() {
  const std::size_t n = std::min<std::size_t>(FItems.size(), FProfile.WorkSpaceList.size());
  for (std::size_t i = FItems.size() - n; i < FItems.size(); ++i)
    FItems[i]->setChecked(FItems[i]->data().toInt() == FProfile.ActiveWorkspaceIndex);
}

void TWorkspaces::OnWorkspaceLoadExecute(QAction* item) {
  if (item == nullptr) return;
  const int index = item->data().toInt();
  if (index >= 0 && index < FProfile.WorkSpaceList.size())
    LoadWorkspace(FProfile.WorkSpaceList[index]);
  // A click toggles the checkable item by itself, so the marks are set again from the profile,
  // also after a failed load.
  UpdateWorkspaceMenuCheck();
}

}  // namespace vg::app
