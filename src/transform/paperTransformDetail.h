// Helpers the document transform's files share.
#pragma once

#include "core/types.h"

namespace vg {

class CMaskData;
class TPaper;

namespace transformDetail {

// The mask has an image and a non-empty selected rectangle (into ARect).
bool selectionArea(const CMaskData* AMask, sRect& ARect);
// The mask at the mask list's current index (nil: none).
CMaskData* activeSelection(TPaper& APaper);
// Frees the document's running transform object and clears it.
void freeRunning(TPaper& APaper);

}  // namespace transformDetail
}  // namespace vg
