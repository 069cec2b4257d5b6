// The layer and selection properties dialog: one form for both. For a layer: name, blend mode,
// opacity, sheet colour, screen-tone pattern, lock, and the display position with the option
// to crop what lies outside the view; for a selection: name, position and crop. A preview
// shows the stored image with the view's rectangle.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "drawwindow/documentDialogs.h"
#include "layers/layerData.h"
#include "materialui/toneListView.h"
#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg {
class CToneMngr;
}

namespace vg::dialogs {

class TFormLayerOption final : public ui::TDialogBaseForm {
 public:
  explicit TFormLayerOption(QWidget* parent = nullptr);
  ~TFormLayerOption() override;

  // The preview of a layer's stored image or of a selection's channel (nil: the view's
  // proportions), with the view rectangle; false when nothing can be drawn.
  bool MakeLayerPreview(const CBlockVMTC* AImage, const TRect& AView);
  bool MakeMaskPreview(const CBlockVCH* AChannel, const TRect& AView);
  // The position limits, size labels and crop box for a stored image of that size.
  void SetPositionLimits(sSize AImageSize, sSize AViewSize, Integer AX, Integer AY);
  void ChkLockClick();

  QGroupBox* BoxGeneral;
  QLineEdit* EdtLayerName;
  QLabel* StaticDrawMode;
  QComboBox* CmbDrawMode;
  QLabel* StaticOpaque;
  ui::TGraphicTrackbar* TrackOpaque;
  ui::TNumEdit* EdtOpaque;
  QLabel* StaticOpaqueUnit;
  QComboBox* CmbSheetColor;
  QGroupBox* GrpPositionSize;
  QLabel* BoxPreview;
  QCheckBox* ChkLock;
  QWidget* PositionFields;  // the position and size rows
  ui::TNumEdit* EdtX;
  ui::TNumEdit* EdtY;
  QLabel* LblWidth;
  QLabel* LblHeight;
  QCheckBox* ChkCrop;
  QGroupBox* GrpEffect;
  QCheckBox* ChkPattern;
  ui::TToneListView* FToneListView;
  QPushButton* BtnEditPattern;
  ui::TNumMngr NumOpaque, NumX, NumY;
  QImage FImage;

 private:
  bool FOpaqueChanging = false;
};

// The tone set the layer dialog's pattern list shows (the palette's; nil: none).
void setLayerOptionTones(CToneMngr* ATones);

// On OK the record takes the dialog's values; the pattern is the record's own object when it
// was kept, else a copy of the chosen one (the old one freed). False, the record unchanged,
// on Cancel or when the image or view has a side below 1.
bool ShowLayerOptionDialog(TLayerOptionValue& AValue, const CBlockVMTC* AImage, sSize AViewSize);
bool ShowMaskOptionDialog(TMaskOptionValue& AValue, const CBlockVCH* AChannel, sSize AViewSize);

}  // namespace vg::dialogs
