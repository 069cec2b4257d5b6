// TFormGradEditor: the modal editor of the palette's gradient set. The list is on the left; the
// stop editor runs across the top, with the gradient's name and attribute (kind, count,
// endless, there and back, own settings), the selected stop (position, colour source, colour,
// opacity) and its joined partner under it. Attribute changes reach the set at once; stops and
// name wait in the working copy until Apply.
#pragma once

#include <array>

#include "materialui/editorRows.h"
#include "materialui/presetEditorForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace vg {
class CGradMngr;
}

namespace vg::ui {

class TGradientEdit;
class TGradientListView;
class TGradientPreview;
class TPickerColorCell;

enum TGradEditorType : Byte { geCreateGrad, geEditGrad };

// The colour actions: from the left or right neighbour into the selected stop (1) or into its
// joined partner (2).
enum TGradColorAction : Byte { gcaLeft1, gcaRight1, gcaLeft2, gcaRight2 };
// The target and source stops of a copy or exchange for the editor's selection; false when one
// of them is no stop.
bool GradColorPair(const TGradientEdit& edit, TGradColorAction action, Integer& target,
                   Integer& source);

class TFormGradEditor : public TFormPresetEditor {
 public:
  TFormGradEditor(QWidget* parent, CGradMngr* gradients);
  ~TFormGradEditor() override;

  void ListViewChange();
  void ValueChange(const void* sender);
  void GradEditChange();
  void ApplyClick() override;
  // The actions' enabling, as before a menu opens.
  void UpdateActions();
  void SplitBy(Integer count);
  void SplitCustom();

  TGradientEdit* GradEdit() const { return FGradEdit; }
  TGradientListView* GradList() const { return FGradList; }
  TGradientPreview* Preview() const { return FGradPreview; }

  QLineEdit* EdtName = nullptr;
  QComboBox* CmbType = nullptr;
  TEditorValueRow Repeat, Position, LOpaque, ROpaque;
  QCheckBox *ChkInfinity = nullptr, *ChkAround = nullptr, *ChkUnique = nullptr;
  QRadioButton *RadLFixed = nullptr, *RadLFore = nullptr, *RadLBack = nullptr;
  QRadioButton *RadRFixed = nullptr, *RadRFore = nullptr, *RadRBack = nullptr;
  TPickerColorCell *ColorCellL = nullptr, *ColorCellR = nullptr;
  QPushButton *BtnCenter = nullptr, *BtnUnionL = nullptr, *BtnUnionR = nullptr,
              *BtnDisunion = nullptr, *BtnFlip = nullptr, *BtnSplit = nullptr,
              *DropPosition = nullptr, *DropColor = nullptr;
  QWidget* GrpRColor = nullptr;
  QMenu *PopSplit = nullptr, *PopPosition = nullptr, *PopColor = nullptr;
  // ActSplit2 … ActSplit10.
  std::array<QAction*, 9> ActSplitN{};
  QAction *ActSplit = nullptr, *ActUnionL = nullptr, *ActUnionR = nullptr, *ActDisunion = nullptr;
  QAction *ActCopyL1 = nullptr, *ActCopyR1 = nullptr, *ActExchangeL1 = nullptr,
          *ActExchangeR1 = nullptr, *ActCopyL2 = nullptr, *ActCopyR2 = nullptr,
          *ActExchangeL2 = nullptr, *ActExchangeR2 = nullptr;

 protected:
  void BeginEdit() override;
  void EndEdit() override;
  TkXListView* CurrentListView() const override;
  void UpdatePathLabel() override;
  std::string CurrentPath() const override;
  void MenuSetClick(QAction* sender) override;

 private:
  void buildControls();
  void colorAction(TGradColorAction action, bool exchange);
  // The shown stop: the selection, or its left partner when it is joined to it.
  Integer shownStop() const;

  bool FValueUpdate = false;
  bool FDestroying = false;
  TGradEditorType FEditorType = geEditGrad;
  TGradientEdit* FGradEdit = nullptr;
  CGradMngr* FGradMngr;
  TGradientListView* FGradList = nullptr;
  TGradientPreview* FGradPreview = nullptr;
};

// Shows the gradient editor over the palette's gradient set (the host's, else the list's); true
// when it closed with Close or Esc.
bool ShowGradEditor(TGradientListView* origin);

}  // namespace vg::ui
