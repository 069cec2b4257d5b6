// Fills the palette's dialog runners (new ruler, navigator size, log count) with this library's
// dialogs; the program calls it at start-up.
#pragma once

namespace vg::dialogs {

void installPaletteDialogs();

}  // namespace vg::dialogs
