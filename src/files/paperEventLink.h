// Start-up of the document file's event link: a save stores the document's recording, and a
// load makes the stored events the document's recording, which goes on after them (append
// mode). (A header of its own, free of engine types, so that the Qt shell can include it.)
#pragma once

namespace vg {

void installPaperEventLink();

}  // namespace vg
