#include "materialui/presetEditors.h"

#include "materialui/brushEditorForm.h"
#include <utility>

#include "materialui/presetEditorHooks.h"
#include "materialui/gradEditorForm.h"
#include "materialui/toneEditorForm.h"

namespace vg::ui {

void installPresetEditors() {
  TPresetEditorHooks hooks = presetEditorHooks();
  hooks.EditPenMethodPresets = [](TPenMethodListView& list) { return EditPenMethodPresets(&list); };
  // The lists append or duplicate the nib themselves before they ask for the editor.
  hooks.AddAndEditPenNib = [](TPenNibListView& list, bool) { return EditPenNibPresets(&list); };
  hooks.ShowToneEditor = [](TToneListView& list) { return ShowToneEditor(&list); };
  hooks.ShowGradEditor = [](TGradientListView& list) { return ShowGradEditor(&list); };
  installPresetEditorHooks(std::move(hooks));
}

}  // namespace vg::ui
