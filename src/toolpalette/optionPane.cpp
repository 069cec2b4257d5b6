// The option pane: the frame of the current tool's sub kind, its size rules and caption.
#include <QApplication>

#include <numbers>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/transformTool.h"
#include "transform/selectTransform.h"
#include "rulers/rulerData.h"
#include "toolpalette/options/eventFrame.h"
#include "toolpalette/options/rulerFrame.h"
#include "toolpalette/options/gradationFrame.h"
#include "toolpalette/options/toolFrames.h"
#include "ui/grabberControl.h"
#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "materialui/toneListView.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/toolForm.h"
#include "ui/trackBar.h"

namespace vg {

// Builds the option frames once, all in the same pane and all hidden, and wires each to its change
// handler. UpdateKX55OptionView later shows the one that fits the tool. The old-style controls are
// added last, to the same pane.
void TToolForm::CreateOptionView() {
  TkXDockView* view =
      newPane(pvOption, 1, QString::fromStdString(getToolDetailName(FToolMode)), "PopOption");
  view->setMinimumSize(210, 162);
  // The working settings live in the brush drop-down of the old-style view (shown only there).
  FDrpPenMtd = new ui::TPenMethodListView(view);
  FDrpPenMtd->setObjectName(QStringLiteral("FDrpPenMtd"));
  FDrpPenMtd->SetSupportCommand({ui::lvcSelect});
  FDrpPenMtd->Attach(brushSet(), FStroke.get());
  FDrpPenMtd->setGeometry(0, 2, 120, 32);
  FDrpPenMtd->hide();
  FDrpPenMtd->SetOnChangeManager([this](QObject*) { PaintParamChange(FDrpPenMtd); });

  FFrameOptBrush = new TFrameOptBrushUtil(view);
  FFrameOptBrush->hide();
  FFrameOptBrush->FOnChange = [this](const void* sender) { BrushOptionChange(sender); };
  FFrameOptBrush->FOnToolSave = [this] { OptionSave(); };
  ui::TLabeledGraphicTrackbar* size = FFrameOptBrush->FrameOptBrush->Size().track;
  // The form filters the size track's events itself, so they pass through its eventFilter before
  // the track sees them.
  size->installEventFilter(this);
  FBrushSizeTrack = size;
  // Names the widget that should get the wheel: the canvas when the pointer is over it or one of
  // its children, otherwise null. The lookup runs at each call, so it follows the current window.
  FFrameOptBrush->SetWheelTarget([this](QPoint global) -> QWidget* {
    if (FWindow == nullptr) return nullptr;
    QWidget* under = QApplication::widgetAt(global);
    QWidget* canvas = FWindow->canvasWidget();
    return under != nullptr && canvas != nullptr && (under == canvas || canvas->isAncestorOf(under))
               ? canvas
               : nullptr;
  });
  FFrameOptBrush->init();

  FFrameOptFillFigure = new TFrameOptFillFigure(view);
  FFrameOptFillFigure->SetOnChange([this](const void* s) { FFrameOptFillFigureChange(s); });
  FFrameoptSeedFill = new TFrameOptSeedFill(view);
  FFrameoptSeedFill->SetOnChange([this](const void* s) { FFrameoptSeedFillChange(s); });
  FFrameOptSelect = new TFrameOptSelect(view);
  FFrameOptSelect->SetOnChange([this](const void* s) { FFrameOptSelectChange(s); });
  FFrameOptLayerMove = new TFrameOptLayerMove(view);
  FFrameOptLayerMove->initView();
  FFrameOptLayerMove->SetOnChange([this](const void* s) { FFrameOptLayerMoveChange(s); });
  FFrameOptFreeTransform = new TFrameOptFreeTransform(view);
  FFrameOptFreeTransform->SetOnChange([this](const void* s) { FFrameOptFreeTransformChange(s); });
  // Entering and leaving a field bracket a run of changes: the start and end calls enclose the
  // commands that FFrameOptFreeTransformChange sends in between.
  FFrameOptFreeTransform->FOnEditEnter = [this](const void*) {
    if (FWindow != nullptr) changeTransformParamStart(FWindow->input());
  };
  FFrameOptFreeTransform->FOnEditExit = [this](const void*) {
    if (FWindow != nullptr) changeTransformParamEnd(FWindow->input());
  };
  FFrameOptGrabber = new TFrameOptGrabber(view);
  FFrameOptGrabber->SetOnChange([this](const void* s) { FFrameOptGrabberChange(s); });
  FFrameOptEyedropper = new TFrameOptEyedropper(view);
  FFrameOptEyedropper->SetOnChange([this](const void* s) { FFrameOptEyedropperChange(s); });
  createEventFrame(view);
  createRulerFrame(view);
  FFrameOptGradation = new TFrameOptGradation(view);
  FFrameOptGradation->attachGrad(gradientSet());
  FFrameOptGradation->SetOnChange([this](const void* s) { FFrameOptGradationChange(s); });
  wireGradientLists();
  // The loop uses the pointers unchecked, so all the frames, including those from createEventFrame
  // and createRulerFrame, must exist by now.
  for (QWidget* f : optionFrames()) f->hide();
  CreateOldOptionView(view);
  // Hidden frames are resized as well, so a later switch of tool only has to change visibility.
  view->SetOnResize([this](TkXDockView* v) {
    for (QWidget* f : optionFrames()) f->setGeometry(v->rect());
    layoutOldOptionView(v);
  });
}

// The one list used for hiding, resizing and choosing frames. A new frame must be added here and
// the array size raised, or it would stay visible over the others and keep its first size.
std::array<QWidget*, 11> TToolForm::optionFrames() const {
  return {FFrameOptBrush,     FFrameOptFillFigure,    FFrameoptSeedFill, FFrameOptSelect,
          FFrameOptLayerMove, FFrameOptFreeTransform, FFrameOptGrabber,  FFrameOptEyedropper,
          FFrameOptEvent,     FFrameOptRuler,         FFrameOptGradation};
}

// The kind is stored before the refresh because UpdateKX55OptionView reads it from FToolSubMode.
// Setting the kind already in force does nothing.
void TToolForm::setToolSubMode(TToolSubKind k) {
  if (FToolSubMode == k) return;
  FToolSubMode = k;
  UpdateOptionView(true);
}

// Refreshes the pane for the current tool, but not during playback or while one of the three
// listed states shows that another update is under way. It holds psOptionUpdate throughout, so the
// change handlers ignore the values being filled in.
void TToolForm::UpdateOptionView(bool Redraw) {
  if (FIsPlay || FPalStat.Has(psToolModeUpdate) || FPalStat.Has(psPaintParamChange) ||
      FPalStat.Has(psPenMtdUpdate))
    return;
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  // A call made while psOptionUpdate is already held stops here, so a refresh cannot nest inside
  // another or inside a handler that holds the guard.
  if (!guard.Entered() || !Redraw) return;
  if (FUseOldOptionView) SwitchOptionView(true);
  TPaintMode pm = pmPencil6;
  // The old-style view covers only tools that map to a paint mode. For other tools the newer
  // frames are used even when the old view is chosen.
  if (FUseOldOptionView && toolDetailToPaintMode(pm, FToolMode)) {
    UpdateOldOptionView();
  } else {
    UpdateKX55OptionView();
  }
}

// Picks one frame from the sub kind, hides the rest, fits the pane's size, then loads the frame's
// values and sets caption and menu. It relies on the caller holding psOptionUpdate, as
// UpdateOptionView does; otherwise the loaded values could come back as edits.
void TToolForm::UpdateKX55OptionView() {
  TkXDockView* view = FViews[pvOption];
  if (view == nullptr) return;
  const auto sk = TToolSubKind(FToolSubMode);
  // This and the range tests below depend on the order of the sub kind's values, so a kind
  // inserted in the enumeration can land in the wrong frame. The first matching branch wins.
  const bool brush = sk <= tskChangePenSize;
  const bool transforming = sk == tskTransformSelection || sk == tskTransformLayer ||
                            sk == tskTransformSelectionWithLayer;
  QWidget* shown = nullptr;
  if (brush) {
    shown = FFrameOptBrush;
  } else if (sk == tskGradient) {
    shown = FFrameOptGradation;
  } else if (sk >= tskFillRectangle && sk <= tskFillLasso) {
    shown = FFrameOptFillFigure;
  } else if (sk == tskSeedFill || sk == tskSeedErase || sk == tskMagicWand) {
    shown = FFrameoptSeedFill;
  } else if (sk >= tskSelectRectangle && sk <= tskSelectDragMove) {
    shown = FFrameOptSelect;
  } else if (transforming) {
    shown = FFrameOptFreeTransform;
  } else if (sk == tskLayerDragMove || sk == tskLayerDragMoveWithSelection) {
    shown = FFrameOptLayerMove;
  } else if (sk == tskSpuitForeground) {
    shown = FFrameOptEyedropper;
  } else if (sk == tskGrabberPosition || sk == tskGrabberRotation) {
    shown = FFrameOptGrabber;
  } else if (sk == tskRuler && frameRuler() != nullptr) {
    // With no ruler to show, and for kinds without a branch, shown stays null and the loop below
    // hides every frame, leaving the pane empty.
    shown = FFrameOptRuler;
  }
  for (QWidget* f : optionFrames()) f->setVisible(f == shown);
  // Called for every kind, not just transforms, because leaving a transform is what restores the
  // earlier size.
  fitTransformPaneSize(transforming);
  TPaintMode pm = pmPencil6;
  if (brush && toolDetailToPaintMode(pm, FToolMode)) {
    TPaintParam& param = alias();
    FFrameOptBrush->initView(pm, sk, param);
    // The values the pane shows are not the artist's edits.
    TPaletteGuard shown(FPalStat, psPaintParamChange);
    FFrameOptBrush->setParam(param, true, true);
  }
  // The ruler pointer needs no check here: the ruler frame is chosen above only when frameRuler()
  // is not null. Types outside this span leave the frame visible but not initialised from the
  // ruler.
  if (shown == FFrameOptRuler && frameRuler()->rulerType() >= typeRulerPersOne &&
      frameRuler()->rulerType() <= typeRulerCircle)
    FFrameOptRuler->initView(frameRuler(), false);
  if (shown == FFrameOptFillFigure) FFrameOptFillFigure->initView(sk);
  if (shown == FFrameoptSeedFill) FFrameoptSeedFill->initView(sk);
  if (shown == FFrameOptSelect) FFrameOptSelect->initView(sk);
  if (shown == FFrameOptGrabber)
    FFrameOptGrabber->initView(appProfile().GrabberSize,
                               appProfile().actualPixelsWithHandDoubleClick);
  if (shown == FFrameOptEyedropper)
    FFrameOptEyedropper->initView(appProfile().colorPickupWhileDragging);
  if (shown == FFrameOptGradation) ReadGradAttr();
  // Caption and menu follow the transform that is really running, not the sub kind, so a tool of
  // another kind still shows the transform caption while one is active.
  const bool freeTransform = FWindow != nullptr && FWindow->Paper() != nullptr &&
                             FWindow->Paper()->FreeTransformer() != nullptr;
  view->SetCaption(freeTransform ? QStringLiteral("自由変形")
                                 : QString::fromStdString(getToolDetailName(FToolMode)));
  // The popup menu belongs to the gradient tool and to tools with a paint mode. A null menu
  // removes the one left by the previous tool.
  const bool menu =
      !freeTransform && (FToolMode == tdGradient || toolDetailToPaintMode(pm, FToolMode));
  view->SetPopupMenu(menu ? Menu(QStringLiteral("PopOption")) : nullptr);
}

// psChangeOptionViewSize records that the pane has been resized for a transform. A pane of 260 x
// 400 is remembered, fixed at 210 x 340 and later set back to 260 x 400. Refreshes during the
// transform find the flag set and skip the saving; without it they would overwrite the remembered
// size with 210 x 340. The pane must exist, which the caller has checked.
void TToolForm::fitTransformPaneSize(bool transforming) {
  TkXDockView* view = FViews[pvOption];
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
}

void TToolForm::SetOptionViewSize(Integer AWidth, Integer AHeight, bool AFixed) {
  TkXDockView* view = FViews[pvOption];
  if (view == nullptr) return;
  // The bounds move before the resize because Qt limits resize to them: going from the fixed 210
  // to 260 wide would otherwise stop at 210. Equal bounds also pin the pane when AFixed is set.
  view->setMinimumSize(AWidth, AHeight);
  view->setMaximumSize(AWidth, AHeight);
  view->resize(AWidth, AHeight);
  if (!AFixed) {
    // Loosens the bounds again so that the user can resize the pane, with the same minimum as
    // CreateOptionView sets.
    view->setMinimumSize(210, 162);
    view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

// The working settings are saved first and then sent out. The drop-down may not exist yet, in
// which case only the dispatch happens.
void TToolForm::OptionSave() {
  if (FDrpPenMtd != nullptr) FDrpPenMtd->SaveAlias();
  DispatchPaintParam();
}

// ---- The frames of the other tools

void TToolForm::setDragObjectMode(bool ADrag) {
  // Switches the execute button of the selection or layer-move frame, whichever matches the
  // current sub kind. Other kinds are left alone.
  const auto sk = TToolSubKind(FToolSubMode);
  if (sk >= tskSelectRectangle && sk <= tskSelectDragMove) {
    FFrameOptSelect->btnExecute->setEnabled(ADrag);
  } else if (sk == tskLayerDragMove || sk == tskLayerDragMoveWithSelection) {
    FFrameOptLayerMove->btnExecute->setEnabled(ADrag);
  }
}

namespace {

// The shared gate of the fill, seed fill, selection and layer-move handlers. Since
// UpdateOptionView holds psOptionUpdate while it fills the frames, only changes from outside such
// an update get through.
bool frameHandlerRuns(bool playing, TPaletteStates& states) {
  return !playing && !states.Has(psOptionUpdate);
}

}  // namespace

void TToolForm::FFrameOptFillFigureChange(const void* Sender) {
  if (!frameHandlerRuns(FIsPlay, FPalStat)) return;
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  TFrameOptFillFigure& f = *FFrameOptFillFigure;
  CAppProfile& p = appProfile();
  // row() finds the option row that a control belongs to, so the density row is matched as a whole
  // while the check boxes are compared directly. The field shows per cent and the dispatch takes a
  // fraction: 50 is sent as 0.5.
  if (f.row(Sender) == &f.Dens()) {
    DispatchOpaque(f.Dens().num->Value() / 100);
  } else if (Sender == f.chkFixRaito) {
    p.fillAspectRock = f.chkFixRaito->isChecked();
  } else if (Sender == f.chkCenter) {
    p.fillCenter = f.chkCenter->isChecked();
  } else if (Sender == f.chkAntiAlias) {
    p.fillFigureAntiAlias = f.chkAntiAlias->isChecked();
  }
}

void TToolForm::FFrameoptSeedFillChange(const void* Sender) {
  if (!frameHandlerRuns(FIsPlay, FPalStat)) return;
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  TFrameOptSeedFill& f = *FFrameoptSeedFill;
  CAppProfile& p = appProfile();
  // One frame serves three tools, so the tool mode decides which settings are written. Seed fill
  // and seed eraser share the fill settings, the magic wand has its own, and in any other mode the
  // limit, target and anti-alias edits store nothing.
  const bool wand = FToolMode == tdMagicWand;
  const bool fill = FToolMode == tdSeedEraser || FToolMode == tdSeedFill;
  if (f.row(Sender) == &f.ColorDiff()) {
    const auto v = Integer(f.ColorDiff().num->Value());
    if (wand) p.wandLimit = v;
    if (fill) p.fillLimit = v;
  } else if (f.row(Sender) == &f.Dens()) {
    DispatchOpaque(f.Dens().num->Value() / 100);
  } else if (Sender == f.chkDispImage) {
    const Integer v = f.chkDispImage->isChecked() ? 1 : 0;
    if (wand) p.wandTarget = v;
    if (fill) p.fillTarget = v;
  } else if (Sender == f.chkAntiAlias) {
    if (wand) p.wandAntiAlias = f.chkAntiAlias->isChecked();
    if (fill) p.fillAntiAlias = f.chkAntiAlias->isChecked();
  }
}

void TToolForm::FFrameOptSelectChange(const void* Sender) {
  if (!frameHandlerRuns(FIsPlay, FPalStat)) return;
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  TFrameOptSelect& f = *FFrameOptSelect;
  CAppProfile& p = appProfile();
  // The button carries out the pending move of the dragged object and touches no setting; the
  // check boxes below only store theirs in the profile.
  if (Sender == f.btnExecute) {
    if (FWindow != nullptr) FWindow->input().tools().dragMoveObjectExecute();
  } else if (Sender == f.chkFixRaito) {
    p.selectAspectRock = f.chkFixRaito->isChecked();
  } else if (Sender == f.chkCenter) {
    p.selectCenter = f.chkCenter->isChecked();
  } else if (Sender == f.chkAntiAlias) {
    p.selectAntiAlias = f.chkAntiAlias->isChecked();
  }
}

void TToolForm::FFrameOptLayerMoveChange(const void* Sender) {
  if (!frameHandlerRuns(FIsPlay, FPalStat)) return;
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  TFrameOptLayerMove& f = *FFrameOptLayerMove;
  CAppProfile& p = appProfile();
  if (Sender == f.btnExecute) {
    if (FWindow != nullptr) FWindow->input().tools().dragMoveObjectExecute();
  } else if (Sender == f.CheckLayerMoveClickSelect) {
    p.layerMoveClickSelect = f.CheckLayerMoveClickSelect->isChecked();
  } else if (Sender == f.CheckLayerMoveWithKey) {
    p.layerMoveWithCtrlKey = f.CheckLayerMoveWithKey->isChecked();
  }
}

// Sender is not looked at: each change stores the double-click option and offers the chosen size
// to the control.
void TToolForm::FFrameOptGrabberChange(const void*) {
  if (FIsPlay || FGrbCtrl == nullptr) return;
  TFrameOptGrabber& f = *FFrameOptGrabber;
  appProfile().actualPixelsWithHandDoubleClick = f.chkDoubleClick->isChecked();
  // The size is stored and the control centred only when changeSize returns true. On a canvas 800
  // wide, a control 200 wide goes to x = 300.
  if (FGrbCtrl->changeSize(ui::TGrabberSize(f.cmbSize->currentIndex())) && FWindow != nullptr) {
    appProfile().GrabberSize = f.cmbSize->currentIndex();
    const QWidget* c = FWindow->canvasWidget();
    if (c != nullptr)
      FGrbCtrl->move((c->width() - FGrbCtrl->width()) / 2, (c->height() - FGrbCtrl->height()) / 2);
  }
}

void TToolForm::FFrameOptEyedropperChange(const void* Sender) {
  if (FIsPlay || Sender != FFrameOptEyedropper->chkPickupWhileDragging) return;
  appProfile().colorPickupWhileDragging = FFrameOptEyedropper->chkPickupWhileDragging->isChecked();
}

// ---- The free transform's numbers

void TToolForm::FFrameOptFreeTransformChange(const void* Sender) {
  // Changes count only while a transform runs and no update holds psOptionUpdate. These tests also
  // make the dereferences below valid.
  if (FIsPlay || FPalStat.Has(psOptionUpdate) || FWindow == nullptr ||
      FWindow->Paper() == nullptr || FWindow->Paper()->FreeTransformer() == nullptr)
    return;
  TFrameOptFreeTransform& f = *FFrameOptFreeTransform;
  TSelectTransform& t = *FWindow->Paper()->FreeTransformer();
  TDrawInput& in = FWindow->input();
  // The refresh has to wait until the block below has released psOptionUpdate, because
  // UpdateOptionView returns at once while that state is held.
  bool rebuild = false;
  {
    TPaletteGuard guard(FPalStat, psOptionUpdate);
    const Single angle = Single(f.Rot().num->Value() * std::numbers::pi / 180);
    eTransformCommand cmd = tcDoNothing;
    Single x = 0, y = 0;
    // Passed on for each change, so toggling the check box takes effect even though it sends no
    // command of its own.
    t.setForceScaleProportionally(f.chkFix->isChecked());
    const SOptionRow* row = f.row(Sender);
    if (row == &f.X() || row == &f.Y()) {
      const TPointF a = t.getMarkerPoints(mtAnchor);
      cmd = tcAnchor;
      x = row == &f.X() ? f.X().num->Value() : a.x;
      y = row == &f.Y() ? f.Y().num->Value() : a.y;
    } else if (row == &f.Width() || row == &f.Height()) {
      const bool width = row == &f.Width();
      ui::TNumMngr& edited = width ? *f.Width().num : *f.Height().num;
      ui::TNumMngr& other = width ? *f.Height().num : *f.Width().num;
      const Single v = edited.Value();
      Single o = other.Value();
      // With the ratio fixed, the other field is derived from the edited one: 50 with a ratio of 1
      // gives 50. The guard is held, so writing it does not run this handler again.
      if (f.chkFix->isChecked()) {
        o = v * f.FixedRatio();
        other.SetValue(o);
      }
      // Because the guard is held, the 0.1 sends no command and the transform keeps its last
      // scale. In the old-style rows the same correction is applied.
      if (v == 0) {
        // A zero scale is not applied: the field shows 0.1 instead.
        edited.SetValue(0.1f);
        return;
      }
      cmd = tcScale;
      // The command expects width first, whichever field was edited. With the ratio free, a height
      // of 80 beside a width of 120 gives x = 120 and y = 80.
      x = width ? v : o;
      y = width ? o : v;
    } else if (row == &f.Rot()) {
      cmd = tcRotate;
    } else if (row == &f.Pers()) {
      setPerspectiveRatio(in, Cardinal(f.Pers().num->Value()));
    } else if (Sender == f.ButtonFlipLR) {
      TransformFlipLR(in);
    } else if (Sender == f.ButtonFlipTB) {
      TransformFlipTB(in);
    } else if (Sender == f.btnOk || Sender == f.btnCancel) {
      // OK passes true and Cancel false. cmd is still tcDoNothing, so no command is sent to a
      // transform that has just ended.
      in.tools().transformEnd(Sender == f.btnOk);
      rebuild = true;
    }
    if (cmd != tcDoNothing) applyTransformCommand(in, cmd, x, y, angle);
  }
  if (rebuild) UpdateOptionView(true);
}

// Prepares both views for a new transform: the frame gets the paper size and the reference point,
// and setTransPopup gives the old-style edits their ranges for the same paper.
void TToolForm::InitTransformParam(Single ADatumX, Single ADatumY) {
  if (FWindow == nullptr || FWindow->Paper() == nullptr) return;
  const sSize size = FWindow->Paper()->PaperSize();
  FFrameOptFreeTransform->initView(size.x, size.y, ADatumX, ADatumY);
  setTransPopup();
}

// This and the two setters below show the transform's numbers in the frame. The guard makes
// FFrameOptFreeTransformChange ignore them, so a value coming from the transform is not applied to
// it a second time.
void TToolForm::setTransDat(Single dx, Single dy) {
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  FFrameOptFreeTransform->X().num->SetValue(dx);
  FFrameOptFreeTransform->Y().num->SetValue(dy);
}

void TToolForm::setTransScale(Single w, Single h) {
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  FFrameOptFreeTransform->Width().num->SetValue(w);
  FFrameOptFreeTransform->Height().num->SetValue(h);
}

// The angle is in degrees, as the change handler multiplies the field by pi / 180.
void TToolForm::setTransAngle(Single angle) {
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  FFrameOptFreeTransform->Rot().num->SetValue(angle);
}

// Returns false and leaves value untouched when the frame has not been created, so callers must
// test the result before using the number.
bool TToolForm::rotationField(Single& value) const {
  if (FFrameOptFreeTransform == nullptr) return false;
  value = FFrameOptFreeTransform->Rot().num->Value();
  return true;
}

// Unlike setTransAngle this holds no guard, so a change the field reports is treated like a typed
// angle and rotates the running transform.
bool TToolForm::setRotationField(Single value) {
  if (FFrameOptFreeTransform == nullptr) return false;
  FFrameOptFreeTransform->Rot().num->SetValue(value);
  return true;
}

// Enables or disables the listed panes and the two check boxes together; those not created yet are
// skipped. Nothing is remembered, so a call with false needs a later call with true to undo it.
void TToolForm::initTextEdit(bool controlEnabled) {
  for (TPaletteView v : {pvLayer, pvMask, pvPenMtd, pvPenNib, pvRuler}) {
    if (FViews[v] != nullptr) FViews[v]->setEnabled(controlEnabled);
  }
  if (FChkGrad != nullptr) FChkGrad->setEnabled(controlEnabled);
  if (FChkTone != nullptr) FChkTone->setEnabled(controlEnabled);
}

}  // namespace vg
