// TFormToneEditor: the modal editor of the palette's tone set. The set is listed on the left
// with the selected pattern's preview under it; on the right one candidate pattern is edited:
// a generated screen tone (dot shape, line spacing, density, angle, blur) or a plain pattern
// imported from a picture file or the active document. Apply replaces the selected item by the
// candidate; Close drops what was not applied.
#pragma once

#include <functional>
#include <memory>

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/patObj.h"
#include "materialui/editorRows.h"
#include "materialui/presetEditorForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vg {
class CToneMngr;
}

namespace vg::ui {

class TToneListView;
class TTonePreview;

enum TToneEditorType : Byte { teCreateTone, teEditTone };

class TFormToneEditor : public TFormPresetEditor {
 public:
  // Builds a tone candidate (the set's createTone with a rebuilt generator and no image).
  using TToneFactory = std::function<std::unique_ptr<CPat8Tone>(const SToneAttr& attr)>;

  TFormToneEditor(QWidget* parent, CToneMngr* tones);
  ~TFormToneEditor() override;

  void ListViewChange();
  // Every control's change; sender is the control or value row that changed.
  void ValueChange(const void* sender);
  void ApplyClick() override;
  // A picture as the candidate's plain pattern (dark parts become high pattern values).
  void importPatternImage(const TMTC& image, const std::string& name);
  void BtnShapeLoadClick();
  void BtnShapeCreateClick();
  void BtnShapeRemoveClick();
  // The generated name of the pattern controls ("円(網) 8px 45° 10, 10%").
  QString GeneratedName() const;
  void SetToneFactory(TToneFactory f) { FToneFactory = std::move(f); }

  const CPat8* Candidate() const { return FToneObj.get(); }
  bool IsPat8Tone() const { return FIsPat8Tone; }
  TToneListView* ToneList() const { return FToneList; }
  TTonePreview* Preview() const { return FTonePreview; }
  const TMTC& BitmapPreview() const { return FWorkTC; }

  QLineEdit* EdtName = nullptr;
  TEditorValueRow Scale, Left, Top;
  QCheckBox* ChkInvert = nullptr;
  TEditorPictureBox* BoxShape = nullptr;
  QPushButton* BtnShapeLoad = nullptr;
  QPushButton* BtnShapeCreate = nullptr;
  QPushButton* BtnShapeRemove = nullptr;
  QComboBox* CmbType = nullptr;
  QLabel* LblType = nullptr;
  TEditorValueRow LineWidth, Density, Degree, Blur;
  QCheckBox* ChkAutoName = nullptr;

 protected:
  void BeginEdit() override;
  void EndEdit() override;
  TkXListView* CurrentListView() const override;
  void UpdatePathLabel() override;
  std::string CurrentPath() const override;
  void MenuSetClick(QAction* sender) override;

 private:
  void enableToneControls(bool on);
  void followCandidateRanges();
  void drawBitmapPreview();
  void clearBitmapPreview();
  void setCandidate(std::unique_ptr<CPat8> candidate);

  bool FValueUpdate = false;
  bool FApplying = false;
  TToneEditorType FEditorType = teEditTone;
  CToneMngr* FToneMngr;
  std::unique_ptr<CPat8> FToneObj;
  std::unique_ptr<TChannel> FToneCh;
  TToneListView* FToneList = nullptr;
  TTonePreview* FTonePreview = nullptr;
  bool FIsPat8Tone = true;
  TMTC FWorkTC;
  TToneFactory FToneFactory;
};

// The 4 × 4 sampled grey preview of an 8-bit image in a display area of ww × wh: 1:1 when it
// fits, else shrunk keeping its proportions, centred on the background; each pixel is 255
// minus the average of its sixteen samples.
void drawToneBitmapPreview(TMTC& work, const TChannel& image, Cardinal background);

// Shows the tone editor over the palette's tone set (the host's, else the list's); true when it
// closed with Close or Esc.
bool ShowToneEditor(TToneListView* origin);

}  // namespace vg::ui
