// The gradient map dialog: the program's gradient set in a list (choosing a gradient makes it
// the set's current one while the dialog is open), the reverse switch and the small preview
// frame. Every change previews at once; the set's current gradient is put back when the dialog
// goes, on OK as on Cancel.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QMenu>

#include "document/filterRecords.h"
#include "filterui/filterForm.h"

namespace vg {
class CGradMngr;
}
namespace vg::ui {
class TGradientListView;
}

namespace vg::filterui {

class TFormGradientMap4 : public TRecordFilterForm<sFltObjGradientMap, TFormFilterPreview> {
 public:
  explicit TFormGradientMap4(CGradMngr* AGradients, QWidget* parent = nullptr);
  ~TFormGradientMap4() override;
  Integer GetParamSize() const override { return kFltLenGradientMap; }
  void SetPreParam(const void* ARecord) override;
  void ReadControls() override;
  void InitControls() override;
  Integer ControlChange(const void* ASender) override;
  bool IsParamChanged() override;
  void StoreLastUsed() const;
  // The checked item of the display menu follows the list's layout.
  void PopMenuPopup();

  QWidget* _ListView1;
  ui::TGradientListView* FDrpGrad;
  QLabel* LabelG;
  QCheckBox* ChkR;
  QMenu* PopMenu;
  Integer OldIndex = -1;
};

bool showGradientMap4Dialog(IFilterWindow& AWindow, CFlt4Core& ARunner, void* ARecord,
                            Integer ALen);
bool& gradientMapPreviewState();

}  // namespace vg::filterui
