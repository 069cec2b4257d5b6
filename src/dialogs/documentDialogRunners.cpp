/*
 * Puts this library's dialogs into the drawing windows' table of dialog functions; the print
 * dialog goes in through its own installer.
 */
#include "dialogs/documentDialogRunners.h"

#include "dialogs/dlgLyrOpt.h"
#include "dialogs/dlgNewLyr.h"
#include "dialogs/dlgPrint.h"
#include "dialogs/dlgResolution.h"
#include "dialogs/dlgSelExt.h"
#include "dialogs/dlgSize.h"
#include "drawwindow/documentDialogs.h"

namespace vg::dialogs {

void installDocumentDialogRunners() {
  // Starts from what documentDialogRunners() returns, so an entry not assigned below keeps the
  // value it has there.
  SDocumentDialogRunners r = documentDialogRunners();
  r.ShowImageSizeDialog = &ShowImageSizeDialog;
  r.ShowResolutionDialog = &ShowResolutionDialog;
  r.ShowNewLayerDialog = &ShowNewLayerDialog;
  r.ShowLayerOptionDialog = &ShowLayerOptionDialog;
  r.ShowMaskOptionDialog = &ShowMaskOptionDialog;
  r.ShowSelectExpandDialog = &ShowSelectExpandDialog;
  r.ShowSelectContractDialog = &ShowSelectContractDialog;
  vg::installDocumentDialogRunners(r);
  vg::installPrintDialogRunner(&ShowPrintDialog);
}

}  // namespace vg::dialogs
