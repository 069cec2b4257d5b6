// The new-layer dialog: name, blend mode (pass through is not offered), opacity with a track
// bar, and the colour that fills the layer (white, black or grey; the blend mode's neutral
// colour is marked and chosen), transparent unless unchecked.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "core/blendTable.h"
#include "drawwindow/documentDialogs.h"
#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"

namespace vg::dialogs {

class TFormNewLayer final : public ui::TDialogBaseForm {
 public:
  explicit TFormNewLayer(QWidget* parent = nullptr);
  // The entry name of colour 0 (white), 1 (black) or 2 (grey); empty for any other index.
  static QString GetInitialColorName(Integer AIndex);
  // The record's mode, opacity and colour as the controls give them.
  TLayerMode ChosenMode() const;
  Byte ChosenOpacity() const;
  Cardinal ChosenColor() const;

  QLineEdit* EdtLayerName;
  QComboBox* CmbDrawMode;
  ui::TGraphicTrackbar* TrackOpaque;
  ui::TNumEdit* EdtOpaque;
  QComboBox* CmbColor;
  QCheckBox* ChkTransparent;
  ui::TNumMngr NumOpaque;

 private:
  void CmbDrawModeChange();
  const SLayerParam* FLayerParam = nullptr;
  bool FOpaqueChanging = false;
};

// On OK the record takes the name, mode, opacity and colour; true.
bool ShowNewLayerDialog(TNewLayerValue& AValue);

}  // namespace vg::dialogs
