// The icons of the layer and ruler lists: the layer-set folder (closed or open) and the text
// layer's letter for the four row sizes, and one icon per ruler kind; loaded once from the
// program's resources, held until the process ends.
#pragma once

#include "rulers/rulerData.h"
#include "ui/listViewTypes.h"
#include "ui/memoryGraphic.h"

namespace vg {

// lvListS, lvListM, lvListL, lvText: 17, 25, 41, 11 pixels square (other types: lvListM's).
const ui::TMemoryGraphic& layersetIcon(ui::TListViewType type, bool expanded);
const ui::TMemoryGraphic& textLayerIcon(ui::TListViewType type);
// 25 x 25; nil for typeRulerUnknown and any value that is no ruler kind.
const ui::TMemoryGraphic* rulerIcon(Integer kind);

}  // namespace vg
