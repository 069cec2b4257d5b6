/*
 * Opens the program's dialogs for the main window and the drawing windows, handing most of them
 * the global profile. The new-document dialog takes the most work: its values are copied in and
 * out around the call, and it gets a callback that measures the clipboard's picture through the
 * readers set beforehand.
 */
#include "app/programDialogs.h"

#include "app/aboutDialog.h"
#include "app/eventExportDialog.h"
#include "app/preferenceDialog.h"
#include "app/presetFileDialog.h"
#include "app/shortCutSetupDialog.h"
#include "core/TrueCnvs.h"
#include "dialogs/dlgNew.h"
#include "dialogs/dlgSaveAllLayers.h"
#include "dialogs/jpegOpt.h"
#include "profile/appProfile.h"

namespace vg::app {

bool TProgramMainDialogs::newDocumentDialog(SNewDocumentValues& values) {
  dialogs::SNewDocumentSlots paperSlots = dialogs::newDocumentSlots(appProfile());
  // Looks at FReaders when the dialog asks, not when the slot is set. The picture is tested again
  // after the read, because a positive hasClipboardImage() does not promise one; on each false
  // return the size stays untouched.
  paperSlots.ClipboardSize = [this](sSize& size) {
    if (FReaders == nullptr || !FReaders->hasClipboardImage()) return false;
    const std::unique_ptr<TMTC> image = FReaders->clipboardImage();
    if (image == nullptr) return false;
    size = {image->Width(), image->Height()};
    return true;
  };
  dialogs::TNewDocumentValue v;
  v.Name = values.name;
  // Only the name goes in from the caller. When the dialog returns false, the caller's values stay
  // as they were, since they are written after this test.
  if (!dialogs::ShowNewDocumentDialog(v, paperSlots)) return false;
  values.name = v.Name;
  values.width = v.Width;
  values.height = v.Height;
  values.dpi = v.DPI;
  values.transparent = v.Transparent;
  return true;
}

bool TProgramMainDialogs::preferenceDialog(TDrawWindow*) {
  return ShowPreferenceDialog(appProfile());
}

bool TProgramMainDialogs::shortCutSetupDialog(CShortCutMngr& table) {
  // Only a result of 1 counts as accepted.
  return ShowShortCutSetupDialog(table) == 1;
}

void TProgramMainDialogs::eventExportDialog(bool withoutCancel) {
  ShowEventExportDialog(appProfile(), withoutCancel);
}

bool TProgramMainDialogs::presetFileDialog() { return ShowPresetFileDialog(); }

void TProgramMainDialogs::aboutDialog() { ShowAboutDialog(appProfile()); }

// The dialog starts on the profile's last choice, not on the window's proposal.
bool TProgramDialogFiles::showPngOptionDialog(bool& alpha) {
  return dialogs::ShowPngOptionDialog(alpha, appProfile());
}

bool TProgramDialogFiles::showJpegOptionDialog(TJpegSaveOption& option) {
  return dialogs::ShowJpegOptionDialog(option, appProfile());
}

bool TProgramDialogFiles::showSaveAllLayerDialog(SSaveAllLayerValue& value) {
  return dialogs::ShowSaveAllLayerDialog(value);
}

}  // namespace vg::app
