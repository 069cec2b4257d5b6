// TFramePenMtdEditor: the brush editor's first frame, the brush settings: type, name, icon,
// density, spacing, the three effects and the pen-pressure response. It shows a TPaintParam
// through SetPaintParam, writes the user's values back through GetPaintParam, enables only
// what the paint mode supports and reports every edit through OnChange.
#pragma once

#include <QGroupBox>

#include <functional>
#include <memory>

#include "brush/paintParam.h"
#include "materialui/editorRows.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vg::ui {

class TPressureGamma;

class TFramePenMtdEditor : public QGroupBox {
 public:
  explicit TFramePenMtdEditor(QWidget* parent = nullptr);
  ~TFramePenMtdEditor() override;

  void SetPaintParam(const TPaintParam& p);
  // Resets p to the chosen type's defaults, then stores what the controls show.
  void GetPaintParam(TPaintParam& p) const;
  // The paint mode the type list names.
  TPaintMode CurrentMode() const;
  TPaintLevel PaintLevel() const { return FPaintLevel; }
  // Label, unit, edit, bar and glyph of the spacing.
  void SetSpaceEnabled(bool on);
  void SetOnChange(std::function<void(QObject*)> e) { FOnChange = std::move(e); }
  bool UserIcon() const { return FUserIcon; }
  const TMTC* IconImage() const { return FIconTC.get(); }

  void BtnIconLoadClick();
  void BtnIconRemoveClick();

  QComboBox* PMCmbType = nullptr;
  QLineEdit* EdtName = nullptr;
  TEditorPictureBox* BoxIcon = nullptr;
  QPushButton* BtnIconLoad = nullptr;
  QPushButton* BtnIconRemove = nullptr;
  TEditorValueRow Density, Space, Effect1, Effect2, Effect3, Gamma;
  TPressureGamma* BoxPrsGamma = nullptr;
  QCheckBox* ChkPrsRadius = nullptr;
  QCheckBox* ChkPrsDensity = nullptr;
  TkXGlyphLabel* IcoPrsRadius = nullptr;
  TkXGlyphLabel* IcoPrsDensity = nullptr;

 private:
  void fillTypes(TPaintLevel level);
  void modeUpdate(TPaintMode m);
  void typeChange();
  void valueChange();
  void setIcon(const TMTC* icon);

  std::unique_ptr<TMTC> FIconTC;
  bool FUserIcon = false;
  TPaintLevel FPaintLevel = pl6;
  bool FValueUpdate = false;
  std::function<void(QObject*)> FOnChange;
};

}  // namespace vg::ui
