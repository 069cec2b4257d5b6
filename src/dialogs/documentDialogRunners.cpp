#include "dialogs/documentDialogRunners.h"

#include "dialogs/dlgResolution.h"
#include "dialogs/dlgSize.h"
#include "drawwindow/documentDialogs.h"

namespace vg::dialogs {

void installDocumentDialogRunners() {
  SDocumentDialogRunners r = documentDialogRunners();
  r.ShowImageSizeDialog = &ShowImageSizeDialog;
  r.ShowResolutionDialog = &ShowResolutionDialog;
  vg::installDocumentDialogRunners(r);
}

}  // namespace vg::dialogs
