// What the material lists need of the program above them: the preset editors that their create
// and edit commands open, and the tool palette's set-file commands that the popup's set menu
// runs. The preset editor dialogs install the first, the tool palette the second; until then a
// list's editor counts as cancelled and the set menu does nothing.
#pragma once

#include <functional>
#include <string>

#include "base/types.h"

namespace vg::ui {

class TPenMethodListView;
class TPenNibListView;
class TToneListView;
class TGradientListView;

// The modal editors; each answers whether it closed with OK.
struct TPresetEditorHooks {
  // The brush editor on the list's selected preset.
  std::function<bool(TPenMethodListView& list)> EditPenMethodPresets;
  // The brush editor in its nib mode on the list's selected nib; added tells that the nib was
  // just appended as a copy (the create command), else an existing nib is edited.
  std::function<bool(TPenNibListView& list, bool added)> AddAndEditPenNib;
  std::function<bool(TToneListView& list)> ShowToneEditor;
  std::function<bool(TGradientListView& list)> ShowGradEditor;
};

// Replaces the hooks; answers the ones replaced.
TPresetEditorHooks installPresetEditorHooks(TPresetEditorHooks hooks);
const TPresetEditorHooks& presetEditorHooks();

// The kinds of material list a popup serves.
enum TPresetListKind : Byte { plkBrush, plkNib, plkSwatch, plkGradient, plkTone, plkOther };

// The tool palette's set files: the last path of each set and its load and save commands
// (LoadPMT … SaveZTS). Each answers whether it was done; a kind without them does nothing.
class IPresetSetCommands {
 public:
  virtual ~IPresetSetCommands() = default;
  // GetPenMtdPath, GetPenNibPath, GetSwatchPath, GetGradPath, GetTonePath.
  virtual std::string GetSetPath(TPresetListKind kind) const = 0;
  // LoadPMT, LoadPSH, LoadZPL, LoadZGS, LoadZTS (path, append).
  virtual bool LoadSet(TPresetListKind kind, const std::string& path, bool append) = 0;
  // Their forms with the open dialog.
  virtual bool LoadSetDialog(TPresetListKind kind, bool append) = 0;
  // SavePMT … SaveZTS, with the save dialog.
  virtual bool SaveSetDialog(TPresetListKind kind) = 0;
};

// Installs the palette's commands (nullptr: none); answers the one replaced.
IPresetSetCommands* installPresetSetCommands(IPresetSetCommands* commands);
IPresetSetCommands* presetSetCommands();

// The popup's stored layout, client size and preview height per kind (the profile's
// PopBrushListType … PopTonePrevType). The program installs it; without it nothing is read or
// written.
class IPresetPopupProfile {
 public:
  virtual ~IPresetPopupProfile() = default;
  // False when the profile holds no value.
  virtual bool ListType(TPresetListKind kind, Integer& value) const = 0;
  virtual void SetListType(TPresetListKind kind, Integer value) = 0;
  virtual bool ListSize(TPresetListKind kind, sSize& value) const = 0;
  virtual void SetListSize(TPresetListKind kind, sSize value) = 0;
  // Gradients and tones only.
  virtual bool PreviewType(TPresetListKind kind, Integer& value) const = 0;
  virtual void SetPreviewType(TPresetListKind kind, Integer value) = 0;
};

IPresetPopupProfile* installPresetPopupProfile(IPresetPopupProfile* profile);
IPresetPopupProfile* presetPopupProfile();

}  // namespace vg::ui
