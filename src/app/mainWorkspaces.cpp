// The main window's side of the workspaces: the tool palette (nothing to do before the first
// activation made it), the action table's shortcuts with the shortcut file, and the dialogs.
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/workspaces.h"
#include "profile/appProfile.h"
#include "toolpalette/toolForm.h"

namespace vg::app {
namespace {

class TMainWorkspaceHost : public IWorkspaceHost {
 public:
  explicit TMainWorkspaceHost(TMainForm& form) : FForm(form) {}
  void SaveSettings() override {
    if (TToolForm* t = FForm.toolForm()) t->SaveSettings();
  }
  void ReloadWindowSettings() override {
    if (TToolForm* t = FForm.toolForm()) t->ReloadWindowSettings();
  }
  void ResetPosition() override {
    if (TToolForm* t = FForm.toolForm()) t->ResetPosition();
  }
  void setLastTools() override {
    if (TToolForm* t = FForm.toolForm()) t->setLastTools();
  }
  void setNextDetails() override {
    if (TToolForm* t = FForm.toolForm()) t->setNextDetails();
  }
  CShortCutMngr& shortcuts() override { return FForm.actions().shortcuts(); }
  void setShortCutKey() override { FForm.actions().setShortCutKey(); }
  // A failed save warns and leaves the table as it is.
  void saveShortCutFile() override { shortcuts().save(); }
  bool ShowWorkspaceNameDialog(QString& name) override {
    return FForm.dialogs().workspaceNameDialog(name);
  }
  void ShowWorkspaceDeleteDialog() override { FForm.dialogs().workspaceDeleteDialog(); }

 private:
  TMainForm& FForm;
};

}  // namespace

std::unique_ptr<IWorkspaceHost> makeMainWorkspaceHost(TMainForm& form) {
  return std::make_unique<TMainWorkspaceHost>(form);
}

}  // namespace vg::app
