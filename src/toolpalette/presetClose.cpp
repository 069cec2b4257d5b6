// Modified preset sets at the program's close: saved to their files, or the user asked
// whether to save each (with the save dialog where the file is gone), as PresetSaveAsQuit says.
#include <QFileInfo>
#include <QString>

#include "materials/gradMngr.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/swatchMngr.h"
#include "materials/toneMngr.h"
#include "toolpalette/toolForm.h"
#include "ui/fileDialogs.h"

namespace vg {
namespace {

// The preset sets in the order they are asked about at close.
constexpr TOpenFilterType kPresetSetKinds[] = {ofPenMethodsW, ofPenShapesW, ofColorPalettesW,
                                               ofGradientsW, ofScreenTonesW};

}  // namespace

// True lets the program close. Mode 2 closes without saving or asking, mode 1 writes over the
// sets' files, and other values ask about each modified set. The first set that fails to save or
// is cancelled stops the close, while sets saved before it stay saved.
bool TToolForm::CanClose() {
  const Integer mode = appProfile().PresetSaveAsQuit;
  if (mode == 2) return true;
  const bool overWrite = mode == 1;
  // Index i must mean the same set here as in kPresetSetKinds, so a set added to one array goes at
  // the same place in the other.
  const bool modified[] = {brushSet()->Modified(), nibSet()->Modified(), swatchSet()->Modified(),
                           gradientSet()->Modified(), toneSet()->Modified()};
  for (size_t i = 0; i < std::size(kPresetSetKinds); ++i) {
    if (modified[i] && !SavePreset(kPresetSetKinds[i], overWrite, !overWrite)) return false;
  }
  return true;
}

bool TToolForm::SavePreset(TOpenFilterType kind, bool overWrite, bool confirm) {
  std::string path;
  const char16_t* name = nullptr;
  // The pointer's type picks the save overload that takes a path.
  bool (TToolForm::*save)(const std::string&) = nullptr;
  switch (kind) {
    case ofPenMethodsW:
      path = GetPenMtdPath(), name = u"ブラシ集", save = &TToolForm::SavePMT;
      break;
    case ofPenShapesW:
      path = GetPenNibPath(), name = u"ペン先集", save = &TToolForm::SavePSH;
      break;
    case ofColorPalettesW:
      path = GetSwatchPath(), name = u"色見本", save = &TToolForm::SaveZPL;
      break;
    case ofGradientsW:
      path = GetGradPath(), name = u"グラデーション集", save = &TToolForm::SaveZGS;
      break;
    case ofScreenTonesW:
      path = GetTonePath(), name = u"トーン集", save = &TToolForm::SaveZTS;
      break;
    default:
      return false;
  }
  const QFileInfo file(QString::fromStdString(path));
  if (overWrite) {
    if (!path.empty() && file.exists()) return (this->*save)(path);
    // With no file to write over, mode 1 falls back to the question and then the dialog.
    confirm = true;
  }
  if (confirm) {
    const QString question = QString::fromUtf16(u"\"%1\" は変更されています。\r保存しますか？")
                                 .arg(QString::fromUtf16(name));
    // No counts as success, so the close goes on and the changes are dropped; a cancelled question
    // gives false and stops it.
    switch (FHost->askYesNoCancel(question)) {
      case IPaletteHost::kHostAnswerNo:
        return true;
      case IPaletteHost::kHostAnswerYes:
        break;
      default:
        return false;
    }
  }
  std::string chosen;
  // For the path /a/b.x the dialog gets the folder /a/ and the name b.x; an empty path gives an
  // empty folder.
  std::string folder = path.empty() ? std::string() : file.absolutePath().toStdString() + "/";
  if (!execFileDialog(chosen, kind, file.fileName().toStdString(), &folder)) return false;
  return (this->*save)(chosen);
}

}  // namespace vg
