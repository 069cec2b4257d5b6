/*
 * Builds the two small workspace forms, runs them modally and carries out a deletion.
 * TProgramMainDialogs is the way in: it hands the name question straight on, and opens the delete
 * form only when the profile lists a workspace. Saving only fetches a name here, while deleting
 * changes the profile's list and its active index and may remove a file.
 */
#include "app/workspaceDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

#include "app/programDialogs.h"

namespace vg::app {

TFormWorkspaceName::TFormWorkspaceName(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf16(u"ワークスペースを保存"));
  auto* label = new QLabel(QString::fromUtf16(u"名前(&N)"), this);
  label->setGeometry(12, 12, 200, 18);
  EdtName = new QLineEdit(this);
  EdtName->setObjectName(QStringLiteral("EdtName"));
  EdtName->setGeometry(12, 32, 192, 22);
  // Makes the label's &N shortcut move the focus to the edit.
  label->setBuddy(EdtName);
  GrpWorkspaceInfo = new QGroupBox(QString::fromUtf16(u"これらの情報を保存します"), this);
  GrpWorkspaceInfo->setGeometry(12, 66, 192, 80);
  auto* info = new QVBoxLayout(GrpWorkspaceInfo);
  info->addWidget(new QLabel(QString::fromUtf16(u"パレット位置")));
  info->addWidget(new QLabel(QString::fromUtf16(u"ショートカットキー設定")));
  resize(320, 156);
  EdtName->setFocus();
}

TFormWorkspaceDelete::TFormWorkspaceDelete(QWidget* parent) : ui::TDialogBaseForm(parent) {
  setWindowTitle(QString::fromUtf16(u"ワークスペースを削除"));
  CmbWorkspaceList = new QComboBox(this);
  CmbWorkspaceList->setObjectName(QStringLiteral("CmbWorkspaceList"));
  CmbWorkspaceList->setEditable(false);
  CmbWorkspaceList->setGeometry(12, 12, 192, 22);
  resize(320, 72);
}

bool ShowWorkspaceNameDialog(QString& name) {
  TFormWorkspaceName form;
  form.EdtName->setText(name);
  if (form.exec() != QDialog::Accepted) return false;
  // Reached only on OK, so after a cancel the caller's name is as it was.
  name = form.EdtName->text();
  return true;
}

bool ShowWorkspaceDeleteDialog(CAppProfile& profile) {
  TFormWorkspaceDelete form;
  form.CmbWorkspaceList->addItems(profile.WorkSpaceList);
  // An empty list leaves the combo box at -1, an index that deleteWorkspaceEntry refuses.
  form.CmbWorkspaceList->setCurrentIndex(0);
  if (form.exec() == QDialog::Accepted)
    deleteWorkspaceEntry(profile, form.CmbWorkspaceList->currentIndex());
  // True after a cancel as well, so it does not tell whether anything was deleted.
  return true;
}

bool deleteWorkspaceEntry(CAppProfile& profile, qsizetype index) {
  if (index < 0 || index >= profile.WorkSpaceList.size()) return false;
  // The entry goes before the name is checked, which is why the later exits that spare the file
  // still return true.
  const QString name = profile.WorkSpaceList.takeAt(index);
  // The workspace loaded last keeps its mark where it still is.
  if (profile.ActiveWorkspaceIndex == index) {
    profile.ActiveWorkspaceIndex = -1;
  } else if (profile.ActiveWorkspaceIndex > index) {
    // Later entries have moved up by one: with 3 active and 1 deleted, the same workspace is now
    // at 2.
    --profile.ActiveWorkspaceIndex;
  }
  // The names come from a list the user may edit: only a file of the folder itself goes.
  if (name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..") return true;
  const QDir folder(profile.workspacePath);
  const QString path = folder.filePath(name + QStringLiteral(".zws"));
  const QFileInfo file(path);
  if (QDir::cleanPath(file.absolutePath()) != QDir::cleanPath(folder.absolutePath())) return true;
  if (file.exists()) QFile::remove(path);
  return true;
}

bool TProgramMainDialogs::workspaceNameDialog(QString& name) {
  return ShowWorkspaceNameDialog(name);
}

void TProgramMainDialogs::workspaceDeleteDialog() {
  if (!appProfile().WorkSpaceList.isEmpty()) ShowWorkspaceDeleteDialog(appProfile());
}

}  // namespace vg::app
