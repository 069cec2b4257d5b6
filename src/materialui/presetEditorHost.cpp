/*
 * Keeps the installed host, which it does not own, and gives hosts a default picture-file dialog.
 */
#include "materialui/presetEditorHost.h"

#include <utility>

#include "files/fileDialogKinds.h"
#include "profile/appProfile.h"
#include "ui/fileDialogs.h"

namespace vg::ui {
namespace {

IPresetEditorHost* gHost = nullptr;

}  // namespace

bool IPresetEditorHost::ChooseImageFile(std::string& path) {
  std::string folder = appProfile().loadPath.toStdString();
  if (!execFileDialog(path, ofGeneralImagesR, std::string(), &folder)) return false;
  // Reached only after a choice, so cancelling leaves the remembered folder unchanged.
  appProfile().loadPath = QString::fromStdString(folder);
  return true;
}

IPresetEditorHost* installPresetEditorHost(IPresetEditorHost* host) {
  return std::exchange(gHost, host);
}

IPresetEditorHost& presetEditorHost() {
  // Lets callers use the reference without a null test.
  static IPresetEditorHost silent;
  return gHost != nullptr ? *gHost : silent;
}

}  // namespace vg::ui
