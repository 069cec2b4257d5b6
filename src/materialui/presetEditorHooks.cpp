/*
 * Keeps one program-wide slot each for the editor hooks, the set-file commands and the popup
 * profile; installing answers the previous occupant, so a caller can put it back.
 */
#include "materialui/presetEditorHooks.h"

#include <utility>

namespace vg::ui {
namespace {

// Built on first use, so static initialisers elsewhere can install hooks.
TPresetEditorHooks& editorHooks() {
  static TPresetEditorHooks hooks;
  return hooks;
}

IPresetSetCommands* gSetCommands = nullptr;
IPresetPopupProfile* gPopupProfile = nullptr;

}  // namespace

TPresetEditorHooks installPresetEditorHooks(TPresetEditorHooks hooks) {
  return std::exchange(editorHooks(), std::move(hooks));
}

const TPresetEditorHooks& presetEditorHooks() { return editorHooks(); }

IPresetSetCommands* installPresetSetCommands(IPresetSetCommands* commands) {
  return std::exchange(gSetCommands, commands);
}

IPresetSetCommands* presetSetCommands() { return gSetCommands; }

IPresetPopupProfile* installPresetPopupProfile(IPresetPopupProfile* profile) {
  return std::exchange(gPopupProfile, profile);
}

IPresetPopupProfile* presetPopupProfile() { return gPopupProfile; }

}  // namespace vg::ui
