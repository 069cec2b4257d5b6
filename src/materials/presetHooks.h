// What the material sets need of the program around them: the profile's set files and
// folders (IPresetProfile), and the open and save dialogs. The program installs both at
// start-up; without them a set has no configured file and every dialog counts as cancelled.
#pragma once

#include <string>

#include "core/gradationSource.h"
#include "core/types.h"
#include "files/fileDialogKinds.h"

namespace vg {

// The material kinds with a set file of their own.
enum ePresetKind : Byte { pkBrush, pkNib, pkTone, pkGradient, pkPalette };

class IPresetProfile {
 public:
  virtual ~IPresetProfile() = default;
  // The user's set file of the kind (the profile's brushFile, nibFile, toneFile).
  virtual std::string presetFile(ePresetKind kind) const = 0;
  virtual void setPresetFile(ePresetKind kind, const std::string& path) = 0;
  // The user's preset folder and the program's folder.
  virtual std::string presetPath() const = 0;
  virtual std::string appPath() const = 0;
  // The installed default sets may be copied from the program folder's "preset".
  virtual bool useInstaller() const = 0;
  // The common gradient attribute (the profile's gradType, gradMap, gradRep, gradRepCnt; the
  // first three taken as bytes) and the drawing colours (sBGRA words).
  virtual SGradAttr gradAttr() const { return initGradAttr(); }
  virtual void setGradAttr(const SGradAttr&) {}
  virtual Cardinal colorFG() const { return 0xFF000000u; }
  virtual Cardinal colorBG() const { return 0xFFFFFFFFu; }
};

void setPresetProfile(IPresetProfile* profile);
IPresetProfile* presetProfile();

// The dialog: path in: the proposal (folder and file name), out: the chosen file. True when a
// file was chosen.
using TPresetFileDialog = bool (*)(std::string& path, TOpenFilterType kind);
void setPresetFileDialog(TPresetFileDialog dialog);
// Asks through the installed dialog; false (path unchanged) when cancelled or without one.
bool execPresetFileDialog(std::string& path, TOpenFilterType kind);

// Finds the user's set file of the kind for loading: the profile's file when it exists; else
// the profile's file becomes the preset folder's defaultName and is used when it exists; else,
// when the program was installed, the program folder's "preset/defaultName" is copied there
// (the folder made first, an existing file never replaced). Answers the path to load, or empty
// when there is none (also without a profile).
std::string findDefaultPresetFile(ePresetKind kind, const std::string& defaultName);

}  // namespace vg
