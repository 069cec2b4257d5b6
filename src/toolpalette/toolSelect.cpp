// Choosing the current tool: the tool change itself, the buttons, the menu items, the letter
// keys and the pen end that lead to it, the memory of the last detail per kind, per pen end and
// per key, and the switch of the tool sub kind.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "brush/paintMode.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowAccess.h"
#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "materialui/toneListView.h"
#include "platform/platform.h"
#include "profile/shortCutMngr.h"
#include "toolpalette/options/brushFrames.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/options/toolFrames.h"
#include "toolpalette/toolForm.h"
#include "ui/aspectRotation.h"
#include "ui/colorCell.h"
#include "ui/grabberControl.h"
#include "ui/imageButtons.h"
#include "ui/subPaintDropDown.h"

namespace vg {

namespace {

// The key entries of FLastToolsEx: the letter keys 'A' to 'Z' only.
bool isLetterKey(Integer key) { return key >= 'A' && key <= 'Z'; }

// The older-engine variants that never claim a key entry of their own.
bool isCompatDetail(TToolDetail d) {
  // setLastTools skips these details, so one of them does not take over a letter during a rebuild
  // of the key memory. SetToolMode makes no such test: once chosen, such a detail is filed under
  // its key like any other.
  switch (d) {
    case tdPencil5:
    case tdPencil4:
    case tdPencil3:
    case tdEraser5:
    case tdEraser4:
    case tdEraser3:
    case tdWaterColor5:
    case tdWaterColor4:
    case tdWaterColor3:
    case tdAirBrush5:
    case tdAirBrush4:
    case tdAirBrush3:
    case tdBlur3:
    case tdFingerTip3:
    case tdBurn3:
    case tdDodge3:
      return true;
    default:
      return false;
  }
}

// A level other than pl6, pl5 and pl4 ends at PAINT_LEVEL_kX2, so a new level needs its own case
// here.
ePaintLevel paintLevelOf(TPaintLevel level) {
  switch (level) {
    case pl6:
      return PAINT_LEVEL_kX6;
    case pl5:
      return PAINT_LEVEL_kX5;
    case pl4:
      return PAINT_LEVEL_kX4;
    default:
      return PAINT_LEVEL_kX2;
  }
}

// The key bound to a detail's command in the table (0: none or no table).
Integer toolKeyOf(const CShortCutMngr* table, TToolDetail d) {
  // 0 is not a letter, so callers that test the result with isLetterKey handle a missing table and
  // an unbound command the same way.
  if (table == nullptr) return 0;
  const CShortCutObj* o = table->getObjByCommand(toolDetailCommand(d));
  return o != nullptr ? o->FKey : 0;
}

}  // namespace

// The buttons and FMenus must exist before this runs, since both are walked here to attach the
// handlers. FNextDetails starts with each detail followed by itself, so cycling changes nothing
// until setNextDetails has filled it.
void TToolForm::initToolSelect() {
  FLastTools = {};
  for (int k = 0; k < kToolKindCount; ++k) FLastTools[k] = defaultToolDetail(TToolKind(k));
  for (int d = 0; d < kToolDetailCount; ++d) FNextDetails[d] = TToolDetail(d);
  NumToolDens.SetLoading(true);
  NumToolDens.SetValueMin(0);
  NumToolDens.SetValueMax(100);
  NumToolDens.SetValueDefault(100);
  NumToolDens.SetValue(100);
  NumToolDens.SetLoading(false);
  FToolShiftTimer = new QTimer(this);
  FToolShiftTimer->setSingleShot(false);
  // The timer repeats, four ticks a second once it runs; it is set up here but not started.
  FToolShiftTimer->setInterval(250);
  connect(FToolShiftTimer, &QTimer::timeout, this, [this] { ToolShiftTimerTimer(); });
  SetCursorTable();
  for (std::size_t i = 0; i < kToolButtonRows.size(); ++i) {
    ui::TkXGlyphButton* b = FToolButtons[i];
    b->SetOnClick([this](ui::TItemPicker* sender) { BtnClick(sender); });
    if (kToolButtonRows[i].dblClick)
      b->SetOnDblClick([this](ui::TItemPicker* sender) { BtnDblClick(sender); });
  }
  for (const auto& [name, menu] : FMenus) {
    if (!name.startsWith(QLatin1String("Pop"))) continue;
    bool toolMenu = false;
    // One item that names a tool detail is enough to make the whole menu a tool menu; a menu
    // without one gets neither the popup handler nor the click handlers.
    for (const QAction* a : menu->actions()) {
      TToolDetail d;
      if (MenuItemToToolDetail(a, d)) toolMenu = true;
    }
    if (!toolMenu) continue;
    // The handler runs long after the loop has ended, so it captures a copy of the pointer.
    QMenu* m = menu;
    connect(m, &QMenu::aboutToShow, this, [this, m] { MenuPopup(m); });
    for (QAction* a : m->actions()) {
      TToolDetail d;
      if (MenuItemToToolDetail(a, d))
        connect(a, &QAction::triggered, this, [this, a] { MenuClick(a); });
    }
  }
}

// 'A' reads entry 0 and 'Z' entry 25. For a key outside that range, lower-case codes included, the
// result is false and detail is left as it was, so the caller must test the result first.
bool TToolForm::LastToolOfKey(Integer key, TToolDetail& detail) const {
  if (!isLetterKey(key)) return false;
  detail = FLastToolsEx[std::size_t(key - 'A')];
  return true;
}

// ---- The tool change

namespace {}  // namespace

// The aspect control and the radius edit get the same maximum, so that neither offers a radius the
// other refuses. The edit's centre value is 20 whatever the limit.
void TToolForm::setOldNibRadiusLimit(Single AMax) {
  if (FAspRot != nullptr) FAspRot->SetMaxRadius(AMax);
  NumNibRadius.SetValueMax(AMax);
  NumNibRadius.SetWrapMax(AMax);
  NumNibRadius.SetValueCenter(20);
}

// The work has a fixed order: the old tool is filed and its text edit or drag is finished while
// FToolMode still names it, then the new tool is stored and the controls follow under
// psToolModeUpdate, and the option view is rebuilt last.
void TToolForm::SetToolMode(TToolDetail ADetail) {
  // Choosing the current tool again normally does nothing, and a call that comes back from a
  // control during the change is dropped. The two forcing states pass both tests, so the same tool
  // can be applied again in full.
  const bool forced = FPalStat.Has(psPlayModeUpdate) || FPalStat.Has(psChangeOptionView);
  if ((ADetail == FToolMode || FPalStat.Has(psToolModeUpdate)) && !forced) return;
  if (auto* ruler = dynamic_cast<ui::TItemPicker*>(Control(QStringLiteral("FBtnRuler")));
      ruler != nullptr && ruler->Down()) {
    // The ruler button is released first and its click handler is then run by hand, so that the
    // handler finds the button already up.
    ruler->SetDown(false);
    BtnRulerClick(ruler);
  }
  // The tool being left is filed under the pen end that used it.
  const std::size_t leftEnd =
      FPalStat.Has(psStylusSwitchUpdate) ? (FStylus == ssNib ? 1 : 0) : (FStylus == ssNib ? 0 : 1);
  // SetStylusSwitch stores the new end before it calls here, so the index is turned round during a
  // switch: on a change to ssNib, FStylus is already ssNib and the tool being left belongs to
  // entry 1.
  FLastTools[FLastTool[leftEnd]] = FToolMode;
  if (const Integer key = toolKeyOf(FHost->shortcuts(), FToolMode); isLetterKey(key))
    FLastToolsEx[std::size_t(key - 'A')] = FToolMode;
  if (FWindow != nullptr) {
    // An open text edit survives a change between the two text details; any other tool ends it.
    if (TDrawWindowAccess::tools(*FWindow).hasTextEditor() && ADetail != tdFillText &&
        ADetail != tdSelectText)
      TDrawWindowAccess::tools(*FWindow).endTextEdit();
    FWindow->input().tools().dragMoveObjectExecute();
  }
  {
    TPaletteGuard update(FPalStat, psToolModeUpdate);
    EdtToolDensEnabled = toolDetailHasOpacity(ADetail);
    FToolMode = ADetail;
    // For a freehand brush the detail alone does not decide the sub kind: the stroke method picked
    // in the old drop-down, or else in the brush frame, replaces it. Without either control
    // tskDrawLocus stays.
    TToolSubKind sub = toolDetailToToolSubKind(ADetail);
    if (sub == tskDrawLocus && FUseOldOptionView && FDrpSubMode != nullptr) {
      sub = subPaintModeToToolSubKind(FDrpSubMode->SubPaintMode());
    } else if (sub == tskDrawLocus && FFrameOptBrush != nullptr) {
      sub = subPaintModeToToolSubKind(FFrameOptBrush->FrameOptStrokeMethod->getSubPaintMode());
    }
    ChangeToolSubMode(sub, true);
    const TToolKind kind = toolDetailToToolKind(ADetail);
    // The new tool belongs to the current pen end, so the index is not turned round here as it was
    // for the tool being left.
    FLastTool[FStylus == ssNib ? 0 : 1] = kind;
    FLastTools[kind] = ADetail;
    // Several details may share a letter; filing the new one here makes that letter return to it.
    if (const Integer key = toolKeyOf(FHost->shortcuts(), ADetail); isLetterKey(key))
      FLastToolsEx[std::size_t(key - 'A')] = ADetail;
    if (ui::TkXGlyphButton* b = GetToolButton(kind)) {
      b->SetGlyphType(ui::ToolDetailToGlyphType(ADetail));
      b->SetDown(true);
    }
    // The starting value is a filler: pm is used below only when the conversion reports a brush.
    TPaintMode pm = pmPencil6;
    const bool brush = toolDetailToPaintMode(pm, ADetail);
    if (brush) {
      if (FUseOldOptionView) setOldNibRadiusLimit(500);
      if (FDrpPenMtd != nullptr) FDrpPenMtd->SetPaintMode(pm);
      // Both pointers may name the same control, which must not be given the mode twice.
      if (FLstPenMtd != nullptr && FLstPenMtd != FDrpPenMtd) FLstPenMtd->SetPaintMode(pm);
      FHost->switchPaintLevel(paintLevelOf(getPaintLevel(pm)));
      if (FUseOldOptionView && FDrpSubMode != nullptr) {
        // The older blur, finger, spread, burn and dodge engines' nibs are limited to 200.
        setOldNibRadiusLimit(isReworkPaintMode(pm) ? 200 : 500);
        // With AutoFreeHand each choice of a brush resets the stroke method to freehand. The sub
        // kind is then read back from the control, so that FToolSubMode matches what is displayed.
        if (appProfile().AutoFreeHand) {
          FDrpSubMode->SetSubPaintMode(spmDrawLocus);
          FToolSubMode = subPaintModeToToolSubKind(FDrpSubMode->SubPaintMode());
        }
      } else if (FFrameOptBrush != nullptr) {
        FFrameOptBrush->FrameOptBrush->changeNumLimit(pm);
        if (appProfile().AutoFreeHand) {
          FFrameOptBrush->FrameOptStrokeMethod->setSubmode(spmDrawLocus);
          FToolSubMode =
              subPaintModeToToolSubKind(FFrameOptBrush->FrameOptStrokeMethod->getSubPaintMode());
        }
      }
    }
    if (toolDetailHasOpacity(ADetail)) {
      const TToolKind k = kind;
      // This comparison relies on the order of TToolKind: the kinds up to tkBurnDodge take their
      // opacity from the brush parameters, while the two fill kinds tested below keep one in their
      // own frames. Reordering the enum would break it.
      if (k <= tkBurnDodge) {
        // The density is a fraction and the edit shows percent: 0.35 is shown as 35, and the
        // division by 100 below turns it back into 0.35 for the alias.
        const Single d = alias().FDensity * 100;
        if (FFrameOptBrush != nullptr) FFrameOptBrush->setToolDens(d);
        NumToolDens.SetValue(d);
        if (alias().supports(ppDensity) && FDrpPenMtd != nullptr)
          FDrpPenMtd->SetAliasParam(ppDensity, Single(d / 100));
        DispatchPaintParam();
      } else if (k == tkFillFigure && FFrameOptFillFigure != nullptr) {
        // The fill frame holds the opacity in percent, so 40 goes to the edit as it is and is
        // dispatched as 0.4.
        const Single v = FFrameOptFillFigure->Dens().num->Value();
        NumToolDens.SetValue(v);
        DispatchOpaque(v / 100);
      } else if (k == tkFillGradient && FFrameoptSeedFill != nullptr) {
        const Single v = FFrameoptSeedFill->Dens().num->Value();
        NumToolDens.SetValue(v);
        DispatchOpaque(v / 100);
      }
    } else {
      // A tool without opacity shows 100 and dispatches nothing, so the stored brush density is
      // not overwritten.
      NumToolDens.SetValue(100);
    }
    UpdatePenNibView();
    if (!FUseOldOptionView && FFrameOptBrush != nullptr) FFrameOptBrush->changePaintParam(alias());
  }
  // This stands outside the guarded block, after the mode, the memories and the paint parameters
  // have all been settled, because the option view is built from them.
  UpdateOptionView(true);
  FHost->clearHint();
}

void TToolForm::MenuClick(const QObject* Sender) {
  TToolDetail d;
  if (MenuItemToToolDetail(Sender, d)) SetToolMode(d);
}

// The item is matched by its object name, so renaming an action cuts it off from its tool. detail
// is written only on a match, and the lowest detail wins if two share a name.
bool TToolForm::MenuItemToToolDetail(const QObject* item, TToolDetail& detail) {
  if (qobject_cast<const QAction*>(item) == nullptr) return false;
  const QString name = item->objectName();
  if (name.isEmpty()) return false;
  for (int d = 0; d < kToolDetailCount; ++d) {
    const char* menu = toolDetailMenuItem(TToolDetail(d));
    if (menu != nullptr && name == QLatin1String(menu)) {
      detail = TToolDetail(d);
      return true;
    }
  }
  return false;
}

// FToolButtons and kToolButtonRows run in parallel: the button at index i has the kind of row i.
// The ruler button is not in that table and is looked up by name.
bool TToolForm::ButtonToToolKind(const QObject* control, TToolKind& kind) const {
  if (control == nullptr) return false;
  for (std::size_t i = 0; i < kToolButtonRows.size(); ++i) {
    if (FToolButtons[i] == control) {
      kind = kToolButtonRows[i].kind;
      return true;
    }
  }
  if (control == Control(QStringLiteral("FBtnRuler"))) {
    kind = tkRuler;
    return true;
  }
  return false;
}

// A kind that is not current returns to the detail last used in it. Cycling moves on only when the
// kind is already current for this pen end, so the first press brings the tool back and the next
// one steps.
void TToolForm::SelectToolKind(TToolKind AKind, bool ACycle) {
  TToolDetail d = FLastTools[AKind];
  if (ACycle && AKind == FLastTool[FStylus == ssNib ? 0 : 1] && !FPalStat.Has(psToolModeUpdate))
    d = GetNextDetail(d);
  SetToolMode(d);
}

// The detail comes from the key's own memory rather than from the kind's; AKind serves only to
// decide whether the press may cycle.
void TToolForm::SelectToolByKey(Integer AKey, TToolKind AKind, bool ACycle) {
  TToolDetail d;
  if (!LastToolOfKey(AKey, d)) return;
  if (ACycle && AKind == FLastTool[FStylus == ssNib ? 0 : 1] && !FPalStat.Has(psToolModeUpdate))
    d = GetNextDetail(d);
  SetToolMode(d);
}

// ---- The memories the shortcut table decides

void TToolForm::setLastTools() {
  // When details share a letter, the later one in the enum overwrites the earlier. The two steps
  // after the loop then overrule it, so their order matters. A letter without a bound detail keeps
  // its old entry.
  for (int i = 0; i < kToolDetailCount; ++i) {
    const auto d = TToolDetail(i);
    if (isCompatDetail(d)) continue;
    if (const Integer key = toolKeyOf(FHost->shortcuts(), d); isLetterKey(key))
      FLastToolsEx[std::size_t(key - 'A')] = d;
  }
  if (const Integer key = toolKeyOf(FHost->shortcuts(), tdGrabberPosition); isLetterKey(key))
    FLastToolsEx[std::size_t(key - 'A')] = tdGrabberPosition;
  // The current tool comes last and wins its letter, even when it is a compatibility detail that
  // the loop skipped.
  if (const Integer key = toolKeyOf(FHost->shortcuts(), FToolMode); isLetterKey(key))
    FLastToolsEx[std::size_t(key - 'A')] = FToolMode;
}

void TToolForm::setNextDetails() {
  for (int i = 0; i < kToolDetailCount; ++i) {
    const auto d = TToolDetail(i);
    const CShortCutMngr* table = FHost->shortcuts();
    // Without a table each detail follows itself, and cycling leaves the tool unchanged.
    FNextDetails[i] = table != nullptr ? table->getNextTool(toolDetailToToolKind(d), d) : d;
  }
  // These entries overrule the table, so they must follow the loop. Cycling from grabber rotation
  // leads to grabber position and stays there; the magic wand and the zoom stay where they are.
  FNextDetails[tdMagicWand] = tdMagicWand;
  FNextDetails[tdGrabberPosition] = tdGrabberPosition;
  FNextDetails[tdGrabberRotation] = tdGrabberPosition;
  FNextDetails[tdZoom] = tdZoom;
}

// ---- Buttons and the pen end

void TToolForm::BtnClick(const QObject* Sender) {
  auto* button = dynamic_cast<const ui::TkXGlyphButton*>(Sender);
  if (button == nullptr) return;
  if (FWindow != nullptr && TDrawWindowAccess::tools(*FWindow).isFreeTransform()) {
    // Answers 6 and 7 end the transform, with true and false, and then go on to choose the clicked
    // tool. Answer 2 leaves the method with the old tool still current.
    switch (TDrawWindowAccess::tools(*FWindow).showTransformEndDialog()) {
      case 6:
        TDrawWindowAccess::tools(*FWindow).transformEnd(true);
        break;
      case 7:
        TDrawWindowAccess::tools(*FWindow).transformEnd(false);
        break;
      case 2:
        // The transform goes on: the tool's own button is pressed again.
        if (ui::TkXGlyphButton* b = GetToolButton(toolDetailToToolKind(FToolMode)))
          b->SetDown(true);
        return;
      default:
        break;
    }
  }
  TToolKind kind;
  if (!ButtonToToolKind(Sender, kind)) return;
  // Holding Alt turns the click into a step to the next detail, except while the button reports a
  // popup.
  const bool cycle = platform::hooks().isKeyDown(platform::kVkMenu) && !button->Popup();
  SelectToolKind(kind, cycle);
}

void TToolForm::BtnDblClick(const QObject* Sender) {
  TToolKind kind;
  if (!ButtonToToolKind(Sender, kind) || FWindow == nullptr) return;
  switch (kind) {
    case tkTrim:
      FHost->cropImage();
      break;
    case tkGrabber:
      if (appProfile().RotGrabDblClk) NumDispRot.SetValue(0);
      FWindow->ZoomAuto(false, true, true);
      if (FGrbCtrl != nullptr) FGrbCtrl->update();
      break;
    case tkZoom:
      if (appProfile().RotZoomDblClk) NumDispRot.SetValue(0);
      // 36000 is the zoom value for 100 %.
      FWindow->ChangeZoom(36000, false);
      break;
    default:
      break;
  }
}

// The end cannot change during a free transform, and FStylus then keeps its old value. If both
// ends last used the same detail, SetToolMode normally returns at once and only FStylus changes.
void TToolForm::SetStylusSwitch(TStylusSwitch Value) {
  if (FWindow != nullptr && TDrawWindowAccess::tools(*FWindow).isFreeTransform()) return;
  if (Value == FStylus) return;
  // This state tells SetToolMode that FStylus already holds the new end, so that it files the old
  // tool under the other one.
  TPaletteGuard guard(FPalStat, psStylusSwitchUpdate);
  FStylus = Value;
  SetToolMode(FLastTools[FLastTool[Value == ssNib ? 0 : 1]]);
}

// The result says whether the requested sub kind differs from the stored one, not whether it was
// applied: a nested call returns it without changing anything.
bool TToolForm::ChangeToolSubMode(TToolSubKind AToolSubKind, bool ForceEnd) {
  const bool result = AToolSubKind != TToolSubKind(FToolSubMode);
  TPaletteGuard guard(FPalStat, psChangeToolMode);
  if (!guard.Entered()) return result;
  const bool hasWindow = FWindow != nullptr;
  // The event procedures are updated twice: here with ForceEnd while the old sub kind is still
  // stored, and again below once the new one is in place.
  if (hasWindow) FWindow->input().updateEventProcs(ForceEnd);
  FToolSubMode = AToolSubKind;
  if (hasWindow) {
    FWindow->input().UpdateControls();
    FWindow->input().updateEventProcs(false);
  }
  return result;
}

void TToolForm::FDrpPenMtdChangePaintMode(const void* Sender) {
  // The null test is needed because a null Sender would equal a missing drop-down.
  if (Sender != FDrpPenMtd || FDrpPenMtd == nullptr) return;
  SetToolMode(paintModeToToolDetail(FDrpPenMtd->PaintMode()));
}

void TToolForm::UpdateToolView() {
  const bool frozen = FWindow != nullptr && TDrawWindowAccess::tools(*FWindow).isFreeTransform();
  for (ui::TkXGlyphButton* b : FToolButtons) {
    if (b != nullptr) b->setEnabled(!frozen);
  }
  // The casts give the three pointers one type, which the braced list needs.
  for (QWidget* w : {static_cast<QWidget*>(FToolCell), static_cast<QWidget*>(FChkGrad),
                     static_cast<QWidget*>(FChkTone)}) {
    if (w != nullptr) w->setEnabled(!frozen);
  }
}

bool TToolForm::GetPlayMode() const { return FWindow != nullptr && FWindow->m_eventPlaying; }

const TPaintParam* TToolForm::GetAliasParam() const {
  // The result is null while the pen method drop-down is missing, so callers must test it.
  return FDrpPenMtd != nullptr ? &alias() : nullptr;
}

}  // namespace vg
