// The program's workspace dialogs: a line for the name to save under, and a list of the saved
// names to take one out of.
#include <QApplication>
#include <QInputDialog>

#include "app/programDialogs.h"
#include "profile/appProfile.h"

namespace vg::app {

bool TProgramMainDialogs::workspaceNameDialog(QString& name) {
  bool ok = false;
  const QString typed = QInputDialog::getText(
      QApplication::activeWindow(), QString::fromUtf16(u"ワークスペースを保存"),
      QString::fromUtf16(u"ワークスペース名:"), QLineEdit::Normal, name, &ok);
  if (!ok) return false;
  name = typed;
  return true;
}

void TProgramMainDialogs::workspaceDeleteDialog() {
  CAppProfile& p = appProfile();
  if (p.WorkSpaceList.isEmpty()) return;
  bool ok = false;
  const QString chosen = QInputDialog::getItem(
      QApplication::activeWindow(), QString::fromUtf16(u"ワークスペースを削除"),
      QString::fromUtf16(u"ワークスペース名:"), p.WorkSpaceList, 0, false, &ok);
  const qsizetype index = p.WorkSpaceList.indexOf(chosen);
  if (!ok || index < 0) return;
  p.WorkSpaceList.removeAt(index);
  // The workspace loaded last keeps its mark where it still is.
  if (p.ActiveWorkspaceIndex == index)
    p.ActiveWorkspaceIndex = -1;
  else if (p.ActiveWorkspaceIndex > index)
    --p.ActiveWorkspaceIndex;
}

}  // namespace vg::app
