// What the preset editors need of the program around them: the tool palette's brush and nib
// sets with the brush the user paints with, the active document's merged picture, and the
// choice of a picture file. The program installs its host at start-up; tests install fakes.
// Without a host the editors work on the list they were opened from and see no document.
#pragma once

#include <functional>
#include <string>

#include "base/types.h"

namespace vg {
class CGradMngr;
class CPenMethodMngr;
class CToneMngr;
class CPenShapeMngr;
class TMTC;
class TPaintParam;
}  // namespace vg

namespace vg::ui {

class IPresetEditorHost {
 public:
  virtual ~IPresetEditorHost() = default;
  // The palette's brush-preset and nib-preset sets (nil: none).
  virtual CPenMethodMngr* BrushSet() const { return nullptr; }
  virtual CPenShapeMngr* NibSet() const { return nullptr; }
  // The palette's tone and gradient sets (nil: the list's own).
  virtual CToneMngr* ToneSet() const { return nullptr; }
  virtual CGradMngr* GradientSet() const { return nullptr; }
  // The working settings of the palette's pen-method list (the brush being painted with); nil
  // leaves the editor with the settings of the list it was opened from.
  virtual const TPaintParam* PaletteBrush() const { return nullptr; }
  // Whether the main window has an active drawing window with a document.
  virtual bool HasDocument() const { return false; }
  // Runs read on the active document's merged picture once the document's pending merge is
  // done, holding its composite lock throughout; false (read not run) without a document.
  virtual bool ReadMergedImage(const std::function<void(const TMTC& image)>& read) {
    (void)read;
    return false;
  }
  // The colour panel's foreground and background colours (0xAARRGGBB).
  virtual Cardinal ForegroundColor() const { return 0xFF000000u; }
  virtual Cardinal BackgroundColor() const { return 0xFFFFFFFFu; }
  // The active document's file name without folder and extension (empty without one).
  virtual std::string DocumentName() const { return {}; }
  // Asks for a picture file to open: the general-image dialog, starting in the profile's
  // loadPath folder. False when the user cancelled.
  virtual bool ChooseImageFile(std::string& path);
};

// Installs the host (nil: the silent default); answers the one replaced.
IPresetEditorHost* installPresetEditorHost(IPresetEditorHost* host);
// The installed host, or the silent default.
IPresetEditorHost& presetEditorHost();

}  // namespace vg::ui
