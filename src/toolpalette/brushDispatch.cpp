// The brush dispatch of the palette: option edits written into the working settings, the
// settings composed into the stroke, the nib and the version-6 brush of the attached window,
// the size and rotation steps, the radius from the canvas drag and the stroke method.
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

#include "brush/brushDispatch.h"
#include "brush/brushSizeCurves.h"
#include "brush/paintMode.h"
#include "brush/penRender.h"
#include "brush/penRender5.h"
#include "document/olderStrokeMngr.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "materialui/toneListView.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/toolForm.h"
#include "ui/aspectRotation.h"
#include "ui/pressureGamma.h"
#include "ui/subPaintDropDown.h"
#include "view/strokePackets.h"

namespace vg {

// Without the list, the form's own settings stand in, so callers get a valid reference either way.
// Writes through SetAliasParam need the list itself.
TPaintParam& TToolForm::alias() const {
  if (FDrpPenMtd == nullptr) return FPaintParam;
  // The list's own settings object; AliasRef hands it out read-only to its other users.
  return const_cast<TPaintParam&>(FDrpPenMtd->AliasRef());
}

// The artist drags the brush size on the canvas: the pen-size sub kind with the button held.
bool TToolForm::canvasSizeDrag() const {
  return FToolSubMode == tskChangePenSize && FWindow != nullptr &&
         (QApplication::mouseButtons() & Qt::LeftButton) != 0;
}

void TToolForm::DispatchPaintParam() {
  if (FWindow == nullptr || FWindow->m_eventPlaying) return;
  // No renderer, stroke manager or brush changes in the middle of a stroke: the composition
  // runs once the stroke has ended.
  if (FWindow->input().strokes().isStrokingNow()) {
    // The flag lets one timer wait at a time, so many edits during a stroke end in one
    // composition. It is cleared before the new call, which can then queue again every 5 ms while
    // the stroke lasts. With this as the timer's context, Qt drops the call if the form is gone.
    if (!FDispatchQueued) {
      FDispatchQueued = true;
      QTimer::singleShot(5, this, [this] {
        FDispatchQueued = false;
        DispatchPaintParam();
        if (FWindow != nullptr && !FWindow->input().strokes().isStrokingNow()) UpdateColorView();
      });
    }
    return;
  }
  // While the size is dragged on the canvas the settings change but nothing is composed;
  // penSizeDragEnd catches up.
  if (canvasSizeDrag()) return;
  TPaintParam& a = alias();
  a.Write(FStroke.get(), true);
  // The check boxes are applied after the settings are written to the stroke, and before the
  // stroke goes into composeBrushParam below. A missing box counts as off.
  FStroke->switchGradation(FChkGrad != nullptr && FChkGrad->Checked(), true);
  FStroke->switchScreenTone(FChkTone != nullptr && FChkTone->Checked(), true);
  const SBrushRecords records = writeBrushRecords(a);
  // The nib's picture is copied only when it changed since the last dispatch.
  if (a.ShapeRevision() != FNibRevision || !a.WriteKeepingPicture(&FPenNibObj)) {
    FNibRevision = a.Write(&FPenNibObj, false, true) ? a.ShapeRevision() : 0;
  }
  // The older engines: the stroke manager of the document's level and both renderers.
  if (TPaper* paper = FWindow->Paper(); paper != nullptr && paper->getStrokeMngr() != nullptr) {
    IOlderStrokeMngr* m = paper->getStrokeMngr();
    // Just the engine of the active paint level gets the stroke record, while both renderers below
    // are set at every composition.
    if (paper->getActPaintLevel() == PAINT_LEVEL_kX4 && m->engine4() != nullptr)
      m->engine4()->setParam(records.stroke);
    if (paper->getActPaintLevel() == PAINT_LEVEL_kX5 && m->engine5() != nullptr)
      m->engine5()->setParam(records.stroke);
  }
  FPenRender5->changePenAttr(records.attr);
  FPenRender5->changePenParam(records.pen);
  FPenRender5->changeRenderAttr(records.render, 7);
  FPenRender5->changeGradeParam(records.grade);
  // The renderers are given the nib object itself, so it must have been brought up to date above.
  FPenRender5->setPenShapeObj(&FPenNibObj, false, false, false);
  FPenRender->changePenAttr(records.attr);
  FPenRender->changePenParam(records.pen);
  FPenRender->changeRenderAttr(records.render, 7);
  FPenRender->changeGradeParam(records.grade);
  FPenRender->setPenShapeObj(&FPenNibObj, false, false, false);
  FWindow->SetBrushParam(composeBrushParam(records, *FStroke, &FPenNibObj));
}

// Without a window the density is still stored in the list's settings; the dispatch then returns
// at once. While events are played back, nothing is stored.
void TToolForm::DispatchOpaque(Single AValue) {
  if (FWindow != nullptr && FWindow->m_eventPlaying) return;
  if (FDrpPenMtd != nullptr) FDrpPenMtd->SetAliasParam(ppDensity, AValue);
  DispatchPaintParam();
}

// The short way for a change of gradation or tone: the records are built, but only the grade part
// goes to the renderers, and nib, pen and window brush stay as they are.
void TToolForm::DispatchGradToneParam() {
  if (FWindow == nullptr || FWindow->m_eventPlaying) return;
  FStroke->switchGradation(FChkGrad != nullptr && FChkGrad->Checked(), true);
  FStroke->switchScreenTone(FChkTone != nullptr && FChkTone->Checked(), true);
  const SGradeMapParam grade = writeBrushRecords(alias()).grade;
  FPenRender5->changeGradeParam(grade);
  FPenRender->changeGradeParam(grade);
}

void TToolForm::UpdateBrushPreview() {
  if (FFrameOptBrush != nullptr) FFrameOptBrush->UpdatePreview();
}

void TToolForm::UpdateGhostSize() {
  Single scale = 1;
  if (FUseOldOptionView && FAspRot != nullptr) {
    scale = FAspRot->DisplayScale();
  } else if (FFrameOptBrush != nullptr) {
    scale = FFrameOptBrush->FrameOptBrushImage->AspRot()->DisplayScale();
  }
  // Rounded up so the outline isn't smaller than the brush as displayed: a radius of 7.5 at scale
  // 1.5 is 11.25 and gives 12. With no nib control the scale is 1.
  const auto g = Integer(std::ceil(alias().GetRealRadius() * scale));
  FGhostSize = {g, g};
}

// Returns true only when something was written, which the caller takes as an edit. The list must
// exist, because alias() would answer without it but the write would not; BrushOptionChange checks
// this first.
bool TToolForm::writeAliasParam(TPaintParamType kind, Single value, bool differs) {
  if (!alias().supports(kind) || !differs) return false;
  FDrpPenMtd->SetAliasParam(kind, value);
  return true;
}

bool TToolForm::writeAliasParam(TPaintParamType kind, bool value, bool differs) {
  if (!alias().supports(kind) || !differs) return false;
  FDrpPenMtd->SetAliasParam(kind, value);
  return true;
}

void TToolForm::BrushOptionChange(const void* Sender) {
  // The state tested here is the one the guard below sets, so controls changed from inside this
  // handler can't run it a second time.
  if (FIsPlay || FPalStat.Has(psPaintParamChange) || FFrameOptBrush == nullptr ||
      FDrpPenMtd == nullptr)
    return;
  const bool canvasDrag = canvasSizeDrag();
  TPaletteGuard guard(FPalStat, psPaintParamChange);
  TPaintParam& a = alias();
  TFrameOptBrushUtil& host = *FFrameOptBrush;
  TFrameOptBrush& b = *host.FrameOptBrush;
  // handled means the sender was recognised, and refreshes the frame and dispatches; changed means
  // a setting was written. counts can keep a written change from being saved.
  bool handled = false, changed = false, counts = true;
  const auto write = [&](TPaintParamType kind, Single value, bool differs) {
    // The write stands to the left of the or: the other way round, a setting already changed would
    // short-circuit the later ones and they would be lost.
    changed = writeAliasParam(kind, value, differs) || changed;
  };
  const auto writeFlag = [&](TPaintParamType kind, bool value, bool differs) {
    changed = writeAliasParam(kind, value, differs) || changed;
  };
  ui::TAspectRotation* aspRot = host.FrameOptBrushImage->AspRot();
  SOptionRow* row = b.row(Sender);
  TFrameOptStroke& stroke = *host.FrameOptStroke;
  TFrameOptGamma& gamma = *host.FrameOptGamma;
  if (Sender == FDrpPenMtd) {
    handled = true;
    // Another brush was picked: the controls are brought into line with its settings and nothing
    // is written back.
    b.changeBrushMaxRadius();
    host.FrameOptBrushImage->setShapeImage(a, false, true);
    host.setToolName(QString::fromStdString(a.FItemName));
    UpdateGhostSize();
  } else if (Sender == aspRot) {
    handled = true;
    if (a.hasShapeImage()) {
      // The control works in percent and the settings in fractions, compared as whole percents:
      // 50.4 against 50.9 is no edit, as both are cut to 50. An image nib is sized by its scale,
      // another nib by its radius.
      write(ppShapeImage, aspRot->ShapeScale() / 100,
            Integer(a.FShapeScale * 100) != Integer(aspRot->ShapeScale()));
    } else {
      write(ppRadius, aspRot->Radius(), a.GetRadius() != aspRot->Radius());
    }
    write(ppMinRadius, aspRot->MinRadius() / 100,
          Integer(a.FMinRadius * 100) != Integer(aspRot->MinRadius()));
    // Aspect runs the other way in the control: 25 there is stored as 0.75.
    write(ppAspect, (100 - aspRot->Aspect()) / 100,
          100 - Integer(a.FAspect * 100) != Integer(aspRot->Aspect()));
    write(ppRotation, aspRot->Rotation(), a.FRotation != aspRot->Rotation());
    if (changed) {
      // The number fields follow the control; the size field holds a diameter, hence the doubling.
      b.Size().num->SetValue(aspRot->Radius() * 2);
      b.MinSize().num->SetValue(aspRot->MinRadius());
    }
    UpdateGhostSize();
  } else if (row != nullptr) {
    handled = true;
    const Single v = row->num->Value();
    if (row == &b.Size()) {
      if (!b.changeDisp()) {
        // The field holds the diameter, so half of it is the radius.
        write(ppRadius, v * 0.5f, a.GetRadius() != v * 0.5f);
        if (a.hasShapeImage()) {
          const sSize s = a.ShapeImageSize();
          const Single side = Single(std::max(s.x, s.y));
          // An image nib also needs its scale to match the new size: a diameter of 50 on a picture
          // of 200 by 100 gives 50 / 200 = 0.25. The diameter is read after the radius has been
          // written, and an empty picture is skipped to avoid a division by zero.
          if (side > 0) write(ppShapeImage, a.GetDiameter() / side, true);
        }
        UpdateGhostSize();
      }
    } else if (row == &b.Scale()) {
      if (!b.changeDisp() && a.hasShapeImage()) {
        write(ppShapeImage, v / 100, a.FShapeScale * 100 != v);
        UpdateGhostSize();
      }
    } else if (row == &b.MinSize()) {
      if (!b.changeDisp()) write(ppMinRadius, v / 100, a.FMinRadius != v / 100);
    } else if (row == &b.Density()) {
      write(ppDensity, v / 100, a.FDensity != v / 100);
      // A density the tool switch sets is no edit of the artist's.
      counts = !FPalStat.Has(psToolModeUpdate);
    } else if (row == &b.Spacing()) {
      write(ppSpace, v / 100, a.FSpace != v / 100);
    } else if (row == &b.Mixing()) {
      write(ppEffect2, v, a.FEffect2 != v);
    } else if (row == &b.EffectDistance()) {
      write(ppEffect3, v, a.FEffect3 != v);
    } else {
      // Any row not named above ends up here, so a new row needs its own branch before this one.
      write(ppEffect1, v, a.FEffect1 != v);
    }
  } else if (host.FrameOptStrokeMethod->row(Sender) == nullptr && [&] {
               // Compares the sender with the seven stroke method buttons. A click changes the sub
               // mode alone and writes no setting, but being handled it still dispatches.
               for (Integer i = 0; i < 7; ++i)
                 if (Sender == host.FrameOptStrokeMethod->Button(i)) return true;
               return false;
             }()) {
    handled = true;
    FToolSubMode = host.FrameOptStrokeMethod->getSubMode();
  } else if (stroke.row(Sender) != nullptr) {
    handled = true;
    const Single v = stroke.SmoothLevel().num->Value();
    write(ppSmoothLevel, v, Single(a.FSmoothLevel) != v);
  } else if (Sender == stroke.chkAntiAlias) {
    handled = true;
    // The setting is the reverse of the box: ticked writes false. With differs fixed at true, each
    // click counts as a change if the brush supports the setting.
    writeFlag(ppDigitize, !stroke.chkAntiAlias->isChecked(), true);
  } else if (gamma.row(Sender) != nullptr || Sender == gamma.Curve()) {
    handled = true;
    // The curve and the number row share this branch, and the value is read from the number in
    // both cases.
    const Single v = gamma.Gamma().num->Value();
    write(ppPrsGamma, v, a.FPrsGamma != v);
  } else if (Sender == gamma.chkDens) {
    handled = true;
    writeFlag(ppPrsDensity, gamma.chkDens->isChecked(),
              a.FPrsDensity != gamma.chkDens->isChecked());
  } else if (Sender == gamma.chkSize) {
    handled = true;
    writeFlag(ppPrsRadius, gamma.chkSize->isChecked(), a.FPrsRadius != gamma.chkSize->isChecked());
  } else if (host.FrameOptDistribute->row(Sender) != nullptr) {
    handled = true;
    const Single v = host.FrameOptDistribute->Flat().num->Value() / 100;
    write(ppFlat, v, a.FFlat != v);
  }
  if (handled || changed)
    host.setParam(a, !canvasDrag, !FPalStat.Has(psNibShapeUpdate) && !FPalStat.Has(psPenMtdUpdate));
  const TToolKind tool = FLastTool[FStylus == ssNib ? 0 : 1];
  // Saving waits for a real edit with a tool from tkPencil to tkBurnDodge and the setting turned
  // on. A canvas drag is left out, as it would save at every move; penSizeDragEnd saves once
  // instead.
  if (changed && counts && tool >= tkPencil && tool <= tkBurnDodge &&
      appProfile().DrawToolAutoSave && !canvasDrag)
    FDrpPenMtd->SaveAlias();
  if (handled || changed) DispatchPaintParam();
}

// ---- Steps and the radius from outside

namespace {

// One size step of the brush frame: the minimum size by its manager's step with Shift, else
// the brush size to the next entry of the size table.
void stepBrushSize(TFrameOptBrushUtil* host, const TPaintParam& a, bool up, bool shift) {
  if (host == nullptr) return;
  TFrameOptBrush& b = *host->FrameOptBrush;
  if (shift) {
    if (up) {
      b.MinSize().num->Increment(nullptr, false);
    } else {
      b.MinSize().num->Decrement(nullptr, false);
    }
    return;
  }
  // The size table is looked up by diameter, as the size field is. The settings are only read
  // here; the new size goes in through the field.
  const Single size = a.GetRadius() * 2;
  b.Size().num->SetValue(up ? NextBrushSize(size) : PrevBrushSize(size));
}

}  // namespace

// The old-style view's size step: the minimum radius by its manager's step with Shift, else
// the radius (or the image nib's scale) 0.028 along its edit's slider curve.
void TToolForm::stepOldNibSize(bool up, bool shift) {
  if (shift) {
    if (up) {
      NumNibMinRad.Increment(nullptr, false);
    } else {
      NumNibMinRad.Decrement(nullptr, false);
    }
    return;
  }
  const bool image = alias().hasShapeImage();
  ui::TNumMngr& m = image ? NumNibShpScl : NumNibRadius;
  // The position is taken through the edit's in filter, moved, and brought back through its out
  // filter, so the steps are even along the curve and not in the value. Both filters must belong
  // to the same edit as the manager chosen above.
  Single p = m.Position();
  if (image) {
    EdtNibShpSclInFilter(p);
  } else {
    EdtNibRadiusInFilter(p);
  }
  p += up ? 0.028f : -0.028f;
  if (image) {
    EdtNibShpSclOutFilter(p);
  } else {
    EdtNibRadiusOutFilter(p);
  }
  m.SetPosition(p);
}

bool TToolForm::SetPenNibSizeNext(bool Shift) {
  if (FUseOldOptionView) {
    stepOldNibSize(true, Shift);
  } else {
    stepBrushSize(FFrameOptBrush, alias(), true, Shift);
  }
  // True whichever view is used, even when there is no brush frame to step.
  return true;
}

bool TToolForm::SetPenNibSizePrev(bool Shift) {
  if (FUseOldOptionView) {
    stepOldNibSize(false, Shift);
  } else {
    stepBrushSize(FFrameOptBrush, alias(), false, Shift);
  }
  return true;
}

// Null when the view in use has no control yet, so callers have to test it, as the two rotation
// steps do.
ui::TAspectRotation* TToolForm::nibControl() const {
  if (FUseOldOptionView) return FAspRot;
  return FFrameOptBrush != nullptr ? FFrameOptBrush->FrameOptBrushImage->AspRot() : nullptr;
}

void TToolForm::SetPenNibRotCW() {
  if (ui::TAspectRotation* a = nibControl()) a->SetRotation(a->Rotation() + 15);
}

void TToolForm::SetPenNibRotACW() {
  if (ui::TAspectRotation* a = nibControl()) a->SetRotation(a->Rotation() - 15);
}

void TToolForm::SetPenRadius(Single AValue) {
  if (FUseOldOptionView) {
    (alias().hasShapeImage() ? NumNibShpScl : NumNibRadius).SetValue(AValue);
    return;
  }
  if (FFrameOptBrush == nullptr) return;
  TFrameOptBrush& b = *FFrameOptBrush->FrameOptBrush;
  if (alias().hasShapeImage()) b.Scale().num->SetValue(2 * AValue);
  // The fields of this view take diameters, so a radius of 10 is entered as 20.
  b.Size().num->SetValue(2 * AValue);
  UpdateBrushPreview();
}

Single TToolForm::radiusSpan() const {
  const TPaintParam& a = alias();
  return a.GetRealRadiusMax() - a.GetRealRadiusMin();
}

// During the drag BrushOptionChange neither saved nor composed, so the final size is stored or
// dispatched here, once the button is up.
void TToolForm::penSizeDragEnd() {
  if (appProfile().DrawToolAutoSave) {
    OptionSave();
  } else {
    DispatchPaintParam();
  }
  UpdateBrushPreview();
}

bool TToolForm::toolIsPainting() const {
  TPaintMode pm;
  // Only the answer matters here; the mode found is discarded.
  return toolDetailToPaintMode(pm, FToolMode);
}

bool TToolForm::toolSmudgesOrBlurs() const {
  TPaintMode pm;
  // The order matters: pm is filled by the first call before the second one tests it.
  return toolDetailToPaintMode(pm, FToolMode) && isReworkPaintMode(pm);
}

void TToolForm::SetStrokeOpt(TToolSubKind subKind) {
  if (subKind > tskDrawPolygon || FFrameOptBrush == nullptr) return;
  // The stroke method stays as it is while a stroke is being drawn.
  if (FWindow != nullptr && FWindow->input().strokes().isStrokingNow()) return;
  if (FUseOldOptionView && FDrpSubMode != nullptr) {
    // The cast relies on both enumerations numbering these kinds alike, up to tskDrawPolygon.
    FDrpSubMode->SetSubPaintMode(TSubPaintMode(subKind));
  } else {
    FFrameOptBrush->FrameOptStrokeMethod->setSubmode(subKind);
  }
}

// ---- The size slider held: the brush outline at the window's centre

void TToolForm::BrushSizeTrackMouseDown() {
  // Set before the call below, which returns at once without it; a press thus shows the outline
  // before the slider has moved.
  FDragBrushsizeTrackbar = true;
  BrushSizeTrackMouseMove();
}

void TToolForm::BrushSizeTrackMouseMove() {
  // The button is tested as well as the flag, so moves after a release that never arrived draw no
  // outline.
  if (!FDragBrushsizeTrackbar || FWindow == nullptr ||
      (QApplication::mouseButtons() & Qt::LeftButton) == 0)
    return;
  QWidget* canvas = FWindow->canvasWidget();
  if (canvas != nullptr) FWindow->DrawBrushGhost(canvas->width() / 2, canvas->height() / 2, true);
}

void TToolForm::BrushSizeTrackMouseUp() {
  FDragBrushsizeTrackbar = false;
  if (appProfile().DrawToolAutoSave) OptionSave();
  UpdateBrushPreview();
}

bool TToolForm::eventFilter(QObject* watched, QEvent* event) {
  // The filter only watches the slider: after its own work each event still goes to the base
  // class, whose answer is returned, so the slider keeps working. The null test keeps a slider
  // that is gone from matching.
  if (FBrushSizeTrack != nullptr && watched == FBrushSizeTrack.data()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        BrushSizeTrackMouseDown();
        break;
      case QEvent::MouseMove:
        BrushSizeTrackMouseMove();
        break;
      case QEvent::MouseButtonRelease:
        BrushSizeTrackMouseUp();
        break;
      default:
        break;
    }
  }
  return ui::TDockFloatForm::eventFilter(watched, event);
}

}  // namespace vg
