// The option pane: the frame of the current tool's sub kind, its size rules and caption.
#include <QApplication>

#include "drawwindow/drawWindow.h"
#include "materialui/penMethodListView.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/toolForm.h"
#include "ui/trackBar.h"

namespace vg {

void TToolForm::CreateOptionView() {
  TkXDockView* view =
      newPane(pvOption, 1, QString::fromStdString(getToolDetailName(FToolMode)), "PopOption");
  view->setMinimumSize(210, 162);
  // The working settings live in the brush list of the old-style pane, which stays hidden.
  FDrpPenMtd = new ui::TPenMethodListView(view);
  FDrpPenMtd->setObjectName(QStringLiteral("FDrpPenMtd"));
  FDrpPenMtd->Attach(brushSet(), FStroke.get());
  FDrpPenMtd->setGeometry(0, 2, 120, 32);
  FDrpPenMtd->hide();
  FDrpPenMtd->SetOnChangeManager([this](QObject*) { BrushOptionChange(FDrpPenMtd); });

  FFrameOptBrush = new TFrameOptBrushUtil(view);
  FFrameOptBrush->hide();
  FFrameOptBrush->FOnChange = [this](const void* sender) { BrushOptionChange(sender); };
  FFrameOptBrush->FOnToolSave = [this] { OptionSave(); };
  ui::TLabeledGraphicTrackbar* size = FFrameOptBrush->FrameOptBrush->Size().track;
  size->installEventFilter(this);
  FFrameOptBrush->SetWheelTarget([this](QPoint global) -> QWidget* {
    if (FWindow == nullptr) return nullptr;
    QWidget* under = QApplication::widgetAt(global);
    QWidget* canvas = FWindow->canvasWidget();
    return under != nullptr && canvas != nullptr && (under == canvas || canvas->isAncestorOf(under))
               ? canvas
               : nullptr;
  });
  FFrameOptBrush->init();
  view->SetOnResize([this](TkXDockView* v) {
    if (FFrameOptBrush != nullptr) FFrameOptBrush->setGeometry(v->rect());
  });
}

void TToolForm::UpdateOptionView(bool Redraw) {
  if (FIsPlay || FPalStat.Has(psToolModeUpdate) || FPalStat.Has(psPaintParamChange) ||
      FPalStat.Has(psPenMtdUpdate))
    return;
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  if (!guard.Entered() || !Redraw) return;
  UpdateKX55OptionView();
}

void TToolForm::UpdateKX55OptionView() {
  TkXDockView* view = FViews[pvOption];
  if (view == nullptr) return;
  const auto sk = TToolSubKind(FToolSubMode);
  const bool brush = sk <= tskChangePenSize;
  const bool transforming = sk == tskTransformSelection || sk == tskTransformLayer ||
                            sk == tskTransformSelectionWithLayer;
  FFrameOptBrush->setVisible(brush);
  if (transforming) {
    if (!FPalStat.Has(psChangeOptionViewSize)) {
      FPalStat.Include(psChangeOptionViewSize);
      FOptionWidth = view->width();
      FOptionHeight = view->height();
      SetOptionViewSize(210, 340, true);
    }
  } else if (FPalStat.Has(psChangeOptionViewSize)) {
    SetOptionViewSize(FOptionWidth, FOptionHeight, false);
    FPalStat.Exclude(psChangeOptionViewSize);
  }
  TPaintMode pm = pmPencil6;
  if (brush && toolDetailToPaintMode(pm, FToolMode)) {
    TPaintParam& param = alias();
    FFrameOptBrush->initView(pm, sk, param);
    // The values the pane shows are not the artist's edits.
    TPaletteGuard shown(FPalStat, psPaintParamChange);
    FFrameOptBrush->setParam(param, true, true);
  }
  const bool freeTransform = FWindow != nullptr && FWindow->Paper() != nullptr &&
                             FWindow->Paper()->FreeTransformer() != nullptr;
  view->SetCaption(freeTransform ? QStringLiteral("自由変形")
                                 : QString::fromStdString(getToolDetailName(FToolMode)));
  const bool menu =
      !freeTransform && (FToolMode == tdGradient || toolDetailToPaintMode(pm, FToolMode));
  view->SetPopupMenu(menu ? Menu(QStringLiteral("PopOption")) : nullptr);
}

void TToolForm::SetOptionViewSize(Integer AWidth, Integer AHeight, bool AFixed) {
  TkXDockView* view = FViews[pvOption];
  if (view == nullptr) return;
  view->setMinimumSize(AWidth, AHeight);
  view->setMaximumSize(AWidth, AHeight);
  view->resize(AWidth, AHeight);
  if (!AFixed) {
    view->setMinimumSize(210, 162);
    view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void TToolForm::OptionSave() {
  if (FDrpPenMtd != nullptr) FDrpPenMtd->SaveAlias();
  DispatchPaintParam();
}

}  // namespace vg
