// The save-all-layers dialog: the target folder (typed or chosen with the folder browser),
// the leading text of the file names and whether only visible layers are written. OK waits for
// a folder; both edits drop the characters a path part may not hold, typed or pasted.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "drawwindow/documentFiles.h"
#include "ui/baseForms.h"

namespace vg::dialogs {

class TFormSaveAllLayer final : public ui::TDialogBaseForm {
 public:
  explicit TFormSaveAllLayer(QWidget* parent = nullptr);
  QLineEdit* SaveFolderEdit;
  QPushButton* BrowseButton;
  QLineEdit* FileHeadEdit;
  QCheckBox* OutputOnlyVisLayerCheckBox;

  // The folder browser (tests replace it): the chosen folder, empty when cancelled.
  std::function<QString(QWidget*)> BrowseFolder;

 private:
  void updateOK();
};

// On OK the record takes the folder, the leading text and the visible-only choice; true.
bool ShowSaveAllLayerDialog(SSaveAllLayerValue& AValue);

}  // namespace vg::dialogs
