// Installs the document dialogs as the drawing windows' runners.
#pragma once

namespace vg::dialogs {

void installDocumentDialogRunners();

}  // namespace vg::dialogs
