// TFormBrushEditor: the modal editor of the palette's brush presets and of its nib presets. The
// presets' list is on the left; on the right the brush settings, nib and stroke-option frames
// (three tabs for brushes, the nib frame alone for nibs). Edits change only the settings being
// edited until Apply writes them into the selected preset.
#pragma once

#include <memory>

#include "brush/paintParam.h"
#include "materialui/presetEditorForm.h"

namespace vg {
class CPenMethodMngr;
class CPenShapeMngr;
class CPenShapeObj;
}  // namespace vg

namespace vg::ui {

class TBrushStrokePreview;
class TFramePenMtdEditor;
class TFramePenNibEditor;
class TFrameStrokeOpt;
class TGraphicTabControl;
class TPenMethodListView;
class TPenNibListView;
class TPenNibPreview;

enum TBrushEditorType : Byte {
  beCreatePenMtd,
  beCreatePenNib,
  beEditPenMtd,
  beEditPenNib,
  beNone = 255,
};

class TFormBrushEditor : public TFormPresetEditor {
 public:
  // The sets edited and the brush being painted with (its settings are the first shown).
  TFormBrushEditor(QWidget* parent, CPenMethodMngr* brushes, CPenShapeMngr* nibs,
                   const TPaintParam& working);
  ~TFormBrushEditor() override;

  TBrushEditorType EditorType() const { return FEditorType; }
  void SetEditorType(TBrushEditorType value);
  bool IsNibKind() const { return FEditorType == beCreatePenNib || FEditorType == beEditPenNib; }

  void ApplyClick() override;
  void TabChange();
  void FrameChange();
  void PenMtdListChange();
  void PenNibListChange();

  TFramePenMtdEditor* GrpPenMtd = nullptr;
  TFramePenNibEditor* GrpPenNib = nullptr;
  TFrameStrokeOpt* GrpStrokeOpt = nullptr;
  QWidget* BoxTab = nullptr;
  TGraphicTabControl* Tab() const { return FTab; }
  TPenMethodListView* PenMtdList() const { return FPenMtdList; }
  TPenNibListView* PenNibList() const { return FPenNibList; }
  TPenNibPreview* NibPreview() const { return FPenNibPreview; }
  TBrushStrokePreview* StrokePreview() const { return FStrokePreview; }
  const TPaintParam& PaintParam() const { return *FPaintParam; }

 protected:
  void BeginEdit() override;
  void EndEdit() override;
  TkXListView* CurrentListView() const override;
  void UpdatePathLabel() override;
  std::string CurrentPath() const override;
  void MenuSetClick(QAction* sender) override;
  // Ctrl+Tab and Ctrl+Shift+Tab step through the tabs.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void loadFrames();
  void dropLists();
  void updateSpaceEnabled();
  void stackFrames();

  CPenMethodMngr* FPenMtdMngr;
  CPenShapeMngr* FPenNibMngr;
  TPenMethodListView* FPenMtdList = nullptr;
  TPenNibListView* FPenNibList = nullptr;
  std::unique_ptr<TPaintParam> FPaintParam;
  TPenNibPreview* FPenNibPreview = nullptr;
  TBrushStrokePreview* FStrokePreview = nullptr;
  TGraphicTabControl* FTab = nullptr;
  TBrushEditorType FEditorType = beNone;
  bool FValueUpdate = false;
};

// The entry procedures: each shows the editor over the palette's sets (the host's, else the
// given list's) and answers whether it was closed with Close or Esc.
bool EditPenMethodPresets(TPenMethodListView* origin);
// Duplicates the list's selected preset to its end first.
bool AddAndEditPenMethod(TPenMethodListView& list);
bool EditPenNibPresets(TPenNibListView* origin);
// Appends the nib (selecting it) or, without one, duplicates the selected nib to the end.
bool AddAndEditPenNib(TPenNibListView& list, const CPenShapeObj* nib);

}  // namespace vg::ui
