/*
 * Connects the preset editors to the main window for as long as a ProgramPresetEditors object
 * lives. The host answers the editors from the program's material sets, the tool form and the
 * active drawing window, and looks the form and the window up on each call because either may be
 * absent. The constructor installs the host and the standard hooks, then wraps the brush editor's
 * hook; the destructor undoes this.
 */
#include "app/programPresetEditors.h"

#include <QFileInfo>

#include "app/actionRows.h"
#include "app/mainForm.h"
#include "app/programMaterials.h"
#include "document/paper.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/mergedPicture.h"
#include "materialui/penMethodListView.h"
#include "materialui/presetEditorHooks.h"
#include "materialui/presetEditorHost.h"
#include "materialui/presetEditors.h"
#include "toolpalette/toolForm.h"

namespace vg::app {
namespace {

class TProgramEditorHost : public ui::IPresetEditorHost {
 public:
  explicit TProgramEditorHost(TMainForm& frame) : FFrame(frame) {}
  CPenMethodMngr* BrushSet() const override { return &programMaterials().brushes; }
  CPenShapeMngr* NibSet() const override { return &programMaterials().nibs; }
  CToneMngr* ToneSet() const override { return &programMaterials().tones; }
  CGradMngr* GradientSet() const override { return &programMaterials().gradients; }
  Cardinal ForegroundColor() const override {
    const TToolForm* t = FFrame.toolForm();
    return t != nullptr ? t->foregroundColor() : 0xFF000000u;
  }
  Cardinal BackgroundColor() const override {
    const TToolForm* t = FFrame.toolForm();
    return t != nullptr ? t->backgroundColor() : 0xFFFFFFFFu;
  }
  // Empty without an active window. For a file, the folder and the last extension are dropped:
  // art/cat.v2.png gives cat.v2.
  std::string DocumentName() const override {
    TDrawWindow* w = paperAC(FFrame);
    if (w == nullptr) return {};
    if (!w->hasFileName()) return w->getUntitledName();
    return QFileInfo(QString::fromStdString(w->filePath)).completeBaseName().toStdString();
  }
  // Points at the palette list's own brush, not at a copy, so it must not be kept beyond the list.
  // Null while there is no tool form, no list or no set in the list.
  const TPaintParam* PaletteBrush() const override {
    TToolForm* tools = FFrame.toolForm();
    ui::TPenMethodListView* list = tools != nullptr ? tools->DrpPenMtd() : nullptr;
    return list != nullptr && list->Manager() != nullptr ? &list->AliasRef() : nullptr;
  }
  bool HasDocument() const override { return paperAC(FFrame) != nullptr; }
  bool ReadMergedImage(const std::function<void(const TMTC&)>& read) override {
    // The stroke ends first; then the merge pass, and the picture is read under the lock.
    TDrawWindow* w = waitAC(FFrame);
    // Without a window the merge is not started, read is not called and the answer is false.
    return w != nullptr && readMergedPicture(*w, read);
  }

 private:
  TMainForm& FFrame;
};

}  // namespace

ProgramPresetEditors::ProgramPresetEditors(TMainForm& frame)
    : FHost(std::make_unique<TProgramEditorHost>(frame)) {
  // Keeps the host that was installed before, for the destructor to put back.
  FSaved = ui::installPresetEditorHost(FHost.get());
  ui::installPresetEditors();
  // After the brush editor the palette reads its selected preset again and hands it to the
  // windows, whichever list opened the editor.
  ui::TPresetEditorHooks hooks = ui::presetEditorHooks();
  // The capture copies the hook that installPresetEditors() has set before the wrapper takes its
  // place, so the hooks must be fetched after that call. The main window is held by reference and
  // has to outlive the installed hook.
  hooks.EditPenMethodPresets = [&frame,
                                edit = hooks.EditPenMethodPresets](ui::TPenMethodListView& list) {
    const bool ok = edit(list);
    TToolForm* tools = frame.toolForm();
    ui::TPenMethodListView* palette = tools != nullptr ? tools->DrpPenMtd() : nullptr;
    // Runs whether the editor returned true or false; the caller still gets the editor's own
    // result.
    if (palette != nullptr && palette->Manager() != nullptr) {
      palette->SelectItem(palette->SelectIndex(), true);
      tools->PaintParamChange(palette);
    }
    return ok;
  };
  ui::installPresetEditorHooks(std::move(hooks));
}

ProgramPresetEditors::~ProgramPresetEditors() {
  // The hooks go first, since the wrapper refers to the main window. The earlier host is put back
  // while FHost still exists, because members are destroyed only after this body.
  ui::installPresetEditorHooks({});
  ui::installPresetEditorHost(FSaved);
}

}  // namespace vg::app
