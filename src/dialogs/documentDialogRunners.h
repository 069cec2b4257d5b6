// Installs the document dialogs and the print preview as the drawing windows' runners.
#pragma once

namespace vg::dialogs {

void installDocumentDialogRunners();

}  // namespace vg::dialogs
