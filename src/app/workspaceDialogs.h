// The workspace dialogs: the name a workspace is saved under, and the choice of a saved
// workspace to delete (its name leaves the profile's list and its file the workspace folder).
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include "profile/appProfile.h"
#include "ui/baseForms.h"

namespace vg::app {

class TFormWorkspaceName final : public ui::TDialogBaseForm {
 public:
  explicit TFormWorkspaceName(QWidget* parent = nullptr);
  QLineEdit* EdtName;
  QGroupBox* GrpWorkspaceInfo;
};

class TFormWorkspaceDelete final : public ui::TDialogBaseForm {
 public:
  explicit TFormWorkspaceDelete(QWidget* parent = nullptr);
  QComboBox* CmbWorkspaceList;
};

// The name in the edit; on OK the edit's text (whatever it is) replaces it and true.
bool ShowWorkspaceNameDialog(QString& name);
// Lists the profile's workspaces; on OK the chosen one is deleted (deleteWorkspaceEntry).
bool ShowWorkspaceDeleteDialog(CAppProfile& profile);

// Takes the entry out of the list and its file out of the workspace folder, keeping the
// active mark on its workspace (-1 when that was the one deleted). Only a file directly in the
// folder goes: a name with a path separator, "." or "..", or one that resolves outside the
// folder loses its entry and no file. False for an index outside the list.
bool deleteWorkspaceEntry(CAppProfile& profile, qsizetype index);

}  // namespace vg::app
