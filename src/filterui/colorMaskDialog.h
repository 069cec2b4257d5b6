// The colour-range dialog and command: the user picks colours in a small preview of the source
// or in the layer preview frame, each adding to or removing from the selection with its own
// soft range, and watches the selection in the preview as grey levels or as the source's
// colours over white or black; OK renders the selection at full size and makes it the active
// one.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <functional>
#include <memory>

#include "base/types.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "document/colorMask.h"
#include "document/filterRecords.h"
#include "ui/baseForms.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"
#include "ui/uiClock.h"

namespace vg {
class IFilterWindow;
class TFlowImage;
class CLayerData;
class CBlockVMTC;
}  // namespace vg

namespace vg::filterui {

class TPreviewLayer;
class TPreviewPaintBox;

// How a pick acts: the only colour (new), added, or removed.
enum ePicMode : Integer { modeNomal = 0, modePlus = 1, modeMinus = 2 };

class TFormColorMask final : public ui::TDialogBaseForm {
 public:
  explicit TFormColorMask(QWidget* parent = nullptr);
  ~TFormColorMask() override;

  // Binds the window, the flow image and the layer; builds the source preview and starts from
  // the drawing colour with the remembered range.
  void SetParams(IFilterWindow* ADrawWindow, TFlowImage* AFlow, Integer AIndex, CLayerData* ALayer);
  void FilterBegin() { m_enabled = true; }
  // The parameters and the picked colours (owned by the dialog, valid while it lives).
  void GetParameter(SColorMask& AParam, const SPicCol*& APicCol) const;
  // Recomputes and shows the preview when an update was asked for.
  void UpdatePreview();

  // ---- Handlers ----
  void RadioGroupMClick(Integer AItem);
  void ComboBoxSChange();
  void PreviewLayer1ComboBox1Change();
  void Timer1Timer();
  void ValueChange(const void* ASender);
  // The keys held now (key down and key up alike).
  void KeysChanged(Qt::KeyboardModifiers AKeys);
  // A click in the small preview (its own coordinates) or in the frame's paint box.
  void PreviewSMouseDown(Integer X, Integer Y);
  void PreviewLayer1PaintBox1MouseDown(Qt::MouseButton AButton, Integer X, Integer Y);
  void ButtonResetClick();
  void ButtonOKClick();
  // A picked pixel (either preview's), then the preview updated.
  void PickColour(const sBGRA& APixel);

  // ---- State (also for the tests) ----
  Integer PickCount() const { return m_param.cnt; }
  const SPicCol& Pick(Integer i) const { return m_picCol[std::size_t(i)]; }
  ePicMode PicMode() const { return m_PicMode; }
  bool IsMoveMode() const { return isMoveMode; }
  const TMTC& PreviewImage() const { return *m_PreTC; }
  const TChannel& PreviewAlpha() const { return *m_alphaCh; }
  const sBox& PreviewBox() const { return m_box; }
  // The cursor id over the previews (28 new, 29 add, 30 remove; -1 the hand of move mode).
  Integer PickCursorId() const;

  TPreviewPaintBox* _PreviewS;
  QLabel* LabelS;
  QComboBox* ComboBoxS;
  QGroupBox* RadioGroupM;
  QRadioButton* RadioM[4];
  QGroupBox* GroupBoxC;
  QLabel* LabelC;
  TPreviewPaintBox* _PreviewC;
  QLabel* LabelM;
  QLabel* LabelV;
  QLabel* LabelR;
  ui::TGraphicTrackbar* TrackR;
  ui::TNumEdit* EditR;
  ui::TNumMngr NumR;
  QPushButton* ButtonReset;
  TPreviewLayer* PreviewLayer1;
  ui::TUiTimer Timer1;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void sourceArea();
  void buildSourcePreview();
  void resetPicks();
  void pickColour(const sBGRA& APixel);
  void compose();
  void showSwatch();
  void updateCursor();
  void setPickMode(ePicMode AMode);

  bool m_enabled = false;
  IFilterWindow* m_dw = nullptr;
  TFlowImage* m_flow = nullptr;
  Integer m_index = -1;
  CLayerData* m_ld = nullptr;
  Cardinal FCurColor = 0;
  Cardinal LastTime = 0;
  bool isMoveMode = false;
  std::unique_ptr<CBlockVMTC> m_SrcVMTC;
  std::unique_ptr<TChannel> m_alphaCh;
  std::unique_ptr<TMTC> m_PreTC, m_SrcTC, m_PicTC;
  Integer m_prew = 0, m_preh = 0;
  sBox m_copybox{}, m_box{};
  CColorMask m_cm;
  SColorMask m_param{};
  std::unique_ptr<SPicCol[]> m_picCol;
  ePicMode m_PicMode = modeNomal;
  bool m_update = false, m_updateAll = false, UpdateValue = false;
};

// The colour-range command over the window's layer: false when the window takes no edit, the
// layer is missing, the selection leaves nothing to work on (with the message), the dialog was
// cancelled, or the selection could not be made; the marching ants are redrawn after the
// dialog.
bool execColorRangeSelection(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayer);

// How the dialog is shown modally (QDialog::exec by default); tests drive it instead.
using ColorMaskDialogShow = std::function<int(TFormColorMask& AForm)>;
ColorMaskDialogShow setColorMaskDialogShow(ColorMaskDialogShow AShow);
// The program's cursor of an id (the main window's table), installed at start-up; without it
// the dialog uses the cross and the open hand.
using ColorMaskCursor = std::function<QCursor(Integer AId)>;
void setColorMaskCursor(ColorMaskCursor ACursor);

}  // namespace vg::filterui
