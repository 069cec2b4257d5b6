// Installs the preset editors into the material lists' editor hooks: "edit" and "new" on a
// brush, a nib, a tone or a gradient list open the modal editor over the palette's sets.
#pragma once

namespace vg::ui {

void installPresetEditors();

}  // namespace vg::ui
