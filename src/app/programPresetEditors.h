// The preset editors in the running program: their host gives them the palette's brush and nib
// sets, the brush being painted with and the active document's merged picture, and the list
// hooks open them. Installed for the life of the main window.
#pragma once

#include <memory>

namespace vg::ui {
class IPresetEditorHost;
}

namespace vg::app {

class TMainForm;

class ProgramPresetEditors {
 public:
  explicit ProgramPresetEditors(TMainForm& frame);
  ~ProgramPresetEditors();
  ProgramPresetEditors(const ProgramPresetEditors&) = delete;
  ProgramPresetEditors& operator=(const ProgramPresetEditors&) = delete;

 private:
  std::unique_ptr<ui::IPresetEditorHost> FHost;
  ui::IPresetEditorHost* FSaved = nullptr;
};

}  // namespace vg::app
