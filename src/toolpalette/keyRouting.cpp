// The palette's keys: the key commands of the shortcut table that concern tools, brushes,
// colours and layers; the tool shift (a tool key held past a moment is a temporary tool); and
// the temporary modes that Space, Ctrl, Alt and Shift give over the drawing window.
#include <QApplication>
#include <QCursor>
#include <QTimer>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowAccess.h"
#include "materialui/gradientListView.h"
#include "materialui/penMethodListView.h"
#include "platform/platform.h"
#include "profile/shortCutMngr.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/options/brushOptionHost.h"
#include "toolpalette/options/toolFrames.h"
#include "toolpalette/toolForm.h"
#include "ui/dockFloatManager.h"
#include "ui/imageButtons.h"

namespace vg {

namespace {

constexpr Integer kVkTab = 0x09;

enum EKeyAction : Byte {
  kaTool,
  kaRulerEdit,
  kaExchangeColors,
  kaInitColors,
  kaToolOpacity,
  kaPrevBrush,
  kaNextBrush,
  kaSizeUp,
  kaSizeDown,
  kaMinSizeUp,
  kaMinSizeDown,
  kaNibRotCW,
  kaNibRotACW,
  kaLayerUp,
  kaLayerDown,
  kaSelectAbove,
  kaSelectBelow,
  kaStrokeMethod,
};

// One row: the commands first .. last, what they do, and the kind of a tool key.
struct SKeyCommandRow {
  // Both ends belong to the row. The ranges of the table do not overlap, so the order of its rows
  // has no effect; a new row must keep it that way, because the lookup stops at the first match.
  Word first, last;
  EKeyAction action;
  TToolKind kind;
};

// clang-format off
constexpr SKeyCommandRow kKeyCommands[] = {
    {833, 833, kaTool, tkPencil},
    {834, 834, kaTool, tkEraser},           {531, 531, kaTool, tkEraser},
    {835, 835, kaTool, tkWaterColor},
    {836, 836, kaTool, tkAirBrush},
    {576, 577, kaTool, tkBlurFinger},       {592, 593, kaTool, tkBlurFinger},
    {608, 608, kaTool, tkBlurFinger},
    {624, 625, kaTool, tkBurnDodge},        {640, 641, kaTool, tkBurnDodge},
    {656, 659, kaTool, tkFillFigure},
    {672, 673, kaTool, tkFillGradient},
    {688, 691, kaTool, tkSelect},
    {704, 704, kaTool, tkMagicWand},
    {720, 721, kaTool, tkLayerMove},
    {736, 737, kaTool, tkText},
    {752, 752, kaTool, tkTrim},
    {768, 768, kaTool, tkSpuit},
    {784, 784, kaTool, tkGrabber},
    {800, 800, kaTool, tkZoom},
    {832, 832, kaRulerEdit, tkRuler},
    {816, 816, kaExchangeColors, tkPencil},
    {817, 817, kaInitColors, tkPencil},
    {1344, 1353, kaToolOpacity, tkPencil},
    {1354, 1354, kaPrevBrush, tkPencil},
    {1355, 1355, kaNextBrush, tkPencil},
    {1356, 1356, kaSizeUp, tkPencil},
    {1357, 1357, kaSizeDown, tkPencil},
    {1373, 1373, kaMinSizeUp, tkPencil},
    {1374, 1374, kaMinSizeDown, tkPencil},
    {1358, 1358, kaNibRotCW, tkPencil},
    {1359, 1359, kaNibRotACW, tkPencil},
    {1360, 1360, kaLayerUp, tkPencil},
    {1361, 1361, kaLayerDown, tkPencil},
    {1362, 1362, kaSelectAbove, tkPencil},
    {1363, 1363, kaSelectBelow, tkPencil},
    {1365, 1371, kaStrokeMethod, tkPencil},
};
// clang-format on

const SKeyCommandRow* keyCommandRow(Integer command) {
  // Numbers in the gaps of the table, such as 1364 and 1372, find no row; ProcessKey then answers
  // false and leaves the key to others.
  for (const SKeyCommandRow& r : kKeyCommands) {
    if (command >= r.first && command <= r.last) return &r;
  }
  return nullptr;
}

bool keyHeld(int vk) { return platform::hooks().isKeyDown(vk); }

// Both shape tests compare against the enumeration, so every value between the rectangle and the
// lasso counts as a selection shape. A kind inserted there joins them.
bool isSelectShape(TToolSubKind s) { return s >= tskSelectRectangle && s <= tskSelectLasso; }
bool isZoomKind(TToolSubKind s) { return s == tskZoomIn || s == tskZoomOut; }

// Tools for which Ctrl alone must not become the layer move. The answer feeds only the editable
// condition of sysModeRules; Ctrl with Space or Alt still gives its temporary mode.
bool ownsCtrl(TToolSubKind s) {
  switch (s) {
    case tskSpuitForeground:
    case tskTrim:
    case tskDrawRectangle:
    case tskDrawEllipse:
    case tskFillRectangle:
    case tskFillEllipse:
    case tskSelectRectangle:
    case tskSelectEllipse:
      return true;
    default:
      return false;
  }
}

// The held keys and the tool's state that the temporary modes are decided by.
struct SSysModeInput {
  // A snapshot taken once by CheckSysMode, so that sysModeRules decides from these values and the
  // two Boolean arguments alone, without asking the window or keyboard again.
  bool ctrl, alt, shift, space;
  bool selecting, ruler, ownCtrl, usable, editingText, textLayer, hasWindow, playing;
  bool layerMoveWithCtrl, oldShortCut, onSelection;
  TToolSubKind sub;
};

// The temporary mode of the held keys, rule by rule; false when none applies.
bool sysModeRules(const SSysModeInput& in, bool keyOnly, eSYSMODE& mode, Byte& subMode) {
  // mode and subMode are written only when a rule holds; the caller must not read them after
  // false.
  const bool penSize =
      in.ctrl && in.alt && !in.space && !in.selecting && !in.ruler && in.usable && !in.textLayer;
  const bool hand = !in.ctrl && !in.alt && in.space && in.hasWindow && !in.editingText;
  // The part of the layer-move test that both key schemes share. They differ only in the keys:
  // Ctrl in the newer scheme, Ctrl with Shift in the old one.
  const bool editable = !in.ruler && !in.playing && in.usable && !in.editingText && !in.ownCtrl &&
                        in.layerMoveWithCtrl;
  bool rotate, eyedropper, layerMove, zoomOut;
  if (!in.oldShortCut) {
    rotate = !in.ctrl && in.alt && in.space;
    // The zoom tools are left out because Alt alone is their own switch, decided by zoomOut below.
    // Otherwise the eyedropper, which stands earlier in the rule list, would take the key.
    eyedropper = !in.ctrl && in.alt && !in.space && !in.selecting && !in.ruler &&
                 !isZoomKind(in.sub) && in.usable;
    layerMove = in.ctrl && !in.shift && !in.alt && !in.space && editable;
    zoomOut = in.alt;
  } else {
    // In the old scheme Alt alone rotates and Shift alone picks a colour. The exclusion goes by
    // the tool's mode here, so it covers the grabber tools as well as the zoom tools.
    const eSYSMODE own = toolSubKindToSysMode(in.sub);
    rotate = !in.ctrl && in.alt && !in.shift && !in.space && in.usable;
    eyedropper = !in.ctrl && !in.alt && in.shift && !in.space && !in.selecting && !in.ruler &&
                 own != SYSMODE_GRABBER && own != SYSMODE_ZOOM && in.usable;
    layerMove = in.ctrl && in.shift && !in.alt && !in.space && editable;
    zoomOut = in.ctrl;
  }
  struct SRule {
    bool holds;
    eSYSMODE mode;
    Byte sub;
  };
  // The order settles overlaps, since the first rule that holds wins. With a zoom tool, Ctrl+Alt
  // meets both penSize and the newer scheme's zoomOut and gives the grabber's submode 2. With a
  // selection tool over the selection, Space gives the hand and not the move of the selection.
  const SRule rules[] = {
      {in.ctrl && in.space, SYSMODE_ZOOM, Byte(in.alt ? 1 : 0)},
      {penSize, SYSMODE_GRABBER, 2},
      {hand, SYSMODE_GRABBER, 0},
      {rotate, SYSMODE_GRABBER, 1},
      {eyedropper, SYSMODE_SPUIT, 0},
      {isZoomKind(in.sub) && zoomOut, SYSMODE_ZOOM, 1},
      {layerMove, SYSMODE_DRAG, DRAGMODE_MOVE_LAYER},
      {!keyOnly && isSelectShape(in.sub) && in.onSelection, SYSMODE_DRAG, DRAGMODE_MOVE_SELECT},
  };
  for (const SRule& r : rules) {
    if (r.holds) {
      mode = r.mode;
      subMode = r.sub;
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- Key commands

bool TToolForm::ProcessKey(Integer Key, Cardinal Shift) {
  // A free transform keeps the whole keyboard, Tab included: false hands the key back before
  // anything is looked up.
  if (FWindow != nullptr && TDrawWindowAccess::tools(*FWindow).isFreeTransform()) return false;
  // Set by a Tab, tool or ruler key and cleared in UnhookKey. Until that release further key
  // presses are swallowed with true, so auto-repeat neither cycles through the tools nor flips the
  // palette back and forth.
  if (HasToolWindowState(twsToolModeChanged)) return true;
  const auto mods = Qt::KeyboardModifiers::fromInt(int(Shift));
  const bool shift = (mods & Qt::ShiftModifier) != 0;
  const bool ctrl = (mods & Qt::ControlModifier) != 0;
  const bool alt = (mods & Qt::AltModifier) != 0;
  if (Key == kVkTab) {
    if (ctrl) return false;
    if (FPalMngr != nullptr) FPalMngr->SetMinimized(!FPalMngr->Minimized());
    setToolWindowState(twsToolModeChanged, true);
    return true;
  }
  // Tab has been handled above, so the palette can still be folded during playback while the
  // table's commands are refused.
  if (FIsPlay) return false;
  const CAppProfile& p = appProfile();
  const CShortCutMngr* table = FHost->shortcuts();
  if (table == nullptr) return false;
  Integer command = table->getCommandFromKey(Key, shift, ctrl, alt);
  // With ToolFindNext off, Shift asks for the next tool on the same key. A shifted key without a
  // command of its own is therefore looked up again unshifted: if the plain key means 833, Shift
  // with it finds 833 too, and cycle below becomes true.
  if (command == 0 && !p.ToolFindNext && shift)
    command = table->getCommandFromKey(Key, false, ctrl, alt);
  if (command == 0) return false;
  const SKeyCommandRow* row = keyCommandRow(command);
  if (row == nullptr) return false;
  // The tool to return to must be noted before the switch below changes it. During a tool shift
  // the note stays as it is, or a second tool key would make the temporary tool the one restored
  // on release.
  if (!HasToolWindowState(twsToolShiftMode)) FOldToolMode = FToolMode;
  const bool cycle = p.ToolFindNext || shift;
  // More than a test: when the window accepts edit commands it also runs dragMoveObjectExecute,
  // ahead of what the command does to the ruler or the layers. It is therefore called once per
  // command.
  const auto editable = [this] {
    if (FWindow == nullptr || !FWindow->canAcceptEditCmd()) return false;
    FWindow->input().tools().dragMoveObjectExecute();
    return true;
  };
  switch (row->action) {
    case kaTool: {
      // While the button reports Popup, the key selects without stepping to the next tool; a kind
      // without a button can still cycle.
      const ui::TkXGlyphButton* b = GetToolButton(row->kind);
      SelectToolByKey(Key, row->kind, cycle && (b == nullptr || !b->Popup()));
      StartToolShiftTimer();
      setToolWindowState(twsToolModeChanged, true);
      break;
    }
    case kaRulerEdit:
      if (editable()) {
        auto* ruler = dynamic_cast<ui::TItemPicker*>(Control(QStringLiteral("FBtnRuler")));
        if (ruler != nullptr && ruler->isEnabled()) {
          // The button is toggled first because BtnRulerClick receives it as if the user had just
          // clicked it. A missing or disabled button changes nothing, yet the key counts as
          // handled.
          ruler->SetDown(!ruler->Down());
          BtnRulerClick(ruler);
          StartToolShiftTimer();
          setToolWindowState(twsToolModeChanged, true);
        }
      }
      break;
    case kaExchangeColors:
      ExChangeColors();
      break;
    case kaInitColors:
      InitColor();
      break;
    case kaToolOpacity:
      // Ten commands cover the range in steps of ten: 1344 gives 10 * 1 = 10 and 1353 gives 10 *
      // 10 = 100.
      SetToolDensityByKey(10 * (command - 1343));
      break;
    case kaPrevBrush:
    case kaNextBrush: {
      const Integer step = row->action == kaPrevBrush ? -1 : 1;
      TPaintMode pm;
      // In a painting mode the step moves through the brush list, in the gradient mode through the
      // gradient list. In other modes the key is returned as not handled.
      if (toolDetailToPaintMode(pm, FToolMode)) {
        {
          TPaletteGuard guard(FPalStat, psPenMtdUpdate);
          if (FDrpPenMtd != nullptr) {
            const Integer index = FDrpPenMtd->GetSelectIndex() + step;
            // There is no wrap-around: at either end the new index is invalid and the selection
            // stays. The parameters are dispatched and the pane refreshed all the same.
            if (FDrpPenMtd->IsValidIndex(index)) FDrpPenMtd->SelectItem(index, true);
          }
          DispatchPaintParam();
        }
        // The pane is refreshed once the selection stands (the guard keeps it from rebuilding).
        UpdateOptionView(true);
        if (FLstPenMtd != nullptr) FLstPenMtd->update();
      } else {
        if (FToolMode != tdGradient) return false;
        if (FChkGrad != nullptr) {
          const Integer index = FChkGrad->GetSelectIndex() + step;
          if (FChkGrad->IsValidIndex(index)) FChkGrad->SelectItem(index, true);
        }
      }
      break;
    }
    case kaSizeUp:
    case kaSizeDown: {
      if (row->action == kaSizeUp) {
        // False steps the size itself; the two minimum-size commands pass true to the same
        // methods.
        SetPenNibSizeNext(false);
      } else {
        SetPenNibSizePrev(false);
      }
      if (FWindow != nullptr) {
        QWidget* canvas = FWindow->canvasWidget();
        // When the pointer is away from the canvas, the ghost at its centre shows the new size; an
        // 800 x 600 canvas gets it at (400, 300). widgetAt answers null outside the program's
        // windows, which counts as away.
        const QWidget* under = QApplication::widgetAt(QCursor::pos());
        if (canvas != nullptr && under != canvas && !canvas->isAncestorOf(under))
          FWindow->DrawBrushGhost(canvas->width() / 2, canvas->height() / 2, false);
      }
      break;
    }
    case kaMinSizeUp:
      SetPenNibSizeNext(true);
      break;
    case kaMinSizeDown:
      SetPenNibSizePrev(true);
      break;
    case kaNibRotCW:
      SetPenNibRotCW();
      break;
    case kaNibRotACW:
      SetPenNibRotACW();
      break;
    case kaLayerUp:
    case kaLayerDown:
    case kaSelectAbove:
    case kaSelectBelow:
      // editable() stands first, so a pending object move is carried out even when there is no
      // layer list to act on.
      if (editable() && FLstLyr != nullptr) {
        if (row->action == kaLayerUp) FLstLyr->InsertActiveLayerNext();
        if (row->action == kaLayerDown) FLstLyr->InsertActiveLayerPrev();
        if (row->action == kaSelectAbove) FLstLyr->SelectNextVisible();
        if (row->action == kaSelectBelow) FLstLyr->SelectPreviousVisible();
      }
      break;
    case kaStrokeMethod:
      // Relies on seven consecutive sub kinds from tskDrawLocus on: 1365 adds 0 and 1371 adds 6.
      SetStrokeOpt(TToolSubKind(tskDrawLocus + (command - 1365)));
      break;
  }
  // A known command counts as handled even if it could not act, for example when the window
  // refuses edits, so the key does not go on to another meaning.
  return true;
}

void TToolForm::HookKey(Integer) { setToolWindowState(twsHookKey, true); }

void TToolForm::UnhookKey(Integer) {
  // Reopens ProcessKey for the next press.
  setToolWindowState(twsToolModeChanged, false);
  // A key released before the timer fires is a plain selection: the shift mode was not entered, so
  // the new tool stays.
  if (appProfile().UseToolShift) FToolShiftTimer->stop();
  // The old tool comes back only when both key and mouse are free. If the key goes up in the
  // middle of a mouse press, the restore is left to UnhookMouse, so the tool does not change under
  // the stroke.
  if (!FIsPlay && HasToolWindowState(twsToolShiftMode) && HasToolWindowState(twsHookKey) &&
      !HasToolWindowState(twsHookMouse)) {
    SetToolMode(FOldToolMode);
    setToolWindowState(twsToolShiftMode, false);
  }
  // Cleared after the test above, which needs the flag to know that a key was being held.
  setToolWindowState(twsHookKey, false);
}

void TToolForm::HookMouse() { setToolWindowState(twsHookMouse, true); }

void TToolForm::UnhookMouse() {
  // A release without a matching HookMouse must not end a tool shift.
  if (!HasToolWindowState(twsHookMouse)) return;
  // The counterpart of UnhookKey: it restores the tool when the key went up first. With the key
  // still down the shift goes on, and several strokes can be made with the temporary tool.
  if (!FIsPlay && HasToolWindowState(twsToolShiftMode) && !HasToolWindowState(twsHookKey)) {
    SetToolMode(FOldToolMode);
    setToolWindowState(twsToolShiftMode, false);
  }
  setToolWindowState(twsHookMouse, false);
}

// ---- The tool shift

void TToolForm::StartToolShiftTimer() {
  const CAppProfile& p = appProfile();
  // A running timer is not restarted, so the waiting time counts from the first press.
  if (FIsPlay || !p.UseToolShift || FToolShiftTimer->isActive()) return;
  FToolShiftTimer->setInterval(int(p.ToolShiftStartTime));
  FToolShiftTimer->start();
}

// The tool was already switched when the key went down. Firing only marks that switch as
// temporary, so that the release undoes it, and stopping the timer makes it fire once per press.
void TToolForm::ToolShiftTimerTimer() {
  if (!appProfile().UseToolShift) return;
  setToolWindowState(twsToolShiftMode, true);
  FToolShiftTimer->stop();
}

// ---- Temporary modes of the modifier keys

bool TToolForm::CheckSysMode(eSYSMODE& ASysmode, Byte& ASubMode, bool AKeyOnly) const {
  // A stroke in progress keeps its tool whatever keys go down. The outputs are left untouched on
  // this path.
  if (FWindow != nullptr && FWindow->input().strokes().isStrokingNow()) return false;
  const auto s = TToolSubKind(FToolSubMode);
  // The tool's own mode is the default answer: if no rule applies, the caller gets false together
  // with these values.
  ASysmode = toolSubKindToSysMode(s);
  ASubMode = Byte(toolSubKindToSubMode(s));
  const CAppProfile& p = appProfile();
  const TPaper* paper = FWindow != nullptr ? FWindow->Paper() : nullptr;
  SSysModeInput in{};
  in.ctrl = keyHeld(platform::kVkControl);
  in.alt = keyHeld(platform::kVkMenu);
  in.shift = keyHeld(platform::kVkShift);
  in.space = keyHeld(platform::kVkSpace);
  in.sub = s;
  // The magic wand counts as selecting only while a mask is active; without one, the eyedropper
  // and pen-size keys work with it.
  in.selecting =
      isSelectShape(s) || (s == tskMagicWand && paper != nullptr && paper->hasActiveMask());
  in.ruler = s == tskRuler;
  in.ownCtrl = ownsCtrl(s);
  in.hasWindow = FWindow != nullptr;
  in.usable = FWindow != nullptr && !TDrawWindowAccess::tools(*FWindow).isFreeTransform();
  in.editingText = paper != nullptr && paper->HasCustomTextEditor();
  const CLayerData* active = paper != nullptr ? paper->getActiveLayerData() : nullptr;
  in.textLayer = active != nullptr && active->isTextLayer();
  in.playing = FIsPlay;
  in.layerMoveWithCtrl = p.layerMoveWithCtrlKey;
  in.oldShortCut = p.UseOldShortCut;
  // The selection is read only when the last rule can apply.
  in.onSelection = !AKeyOnly && isSelectShape(s) && IsCursorOnSelection();
  eSYSMODE mode;
  Byte sub;
  if (!sysModeRules(in, AKeyOnly, mode, sub)) return false;
  ASysmode = mode;
  ASubMode = sub;
  return true;
}

bool TToolForm::CheckSysMode(eSYSMODE& ASysmode, Integer& ASubMode, bool AKeyOnly) const {
  // The Byte version may return before it writes the submode, during a stroke; the zero gives
  // ASubMode a defined value then.
  Byte sub = 0;
  const bool result = CheckSysMode(ASysmode, sub, AKeyOnly);
  ASubMode = sub;
  return result;
}

bool TToolForm::IsCursorOnSelection() const {
  if (FWindow == nullptr || FWindow->Paper() == nullptr) return false;
  const TPaper& paper = *FWindow->Paper();
  if (!paper.hasActiveMask() || hasState(*FWindow, stMultiSelect)) return false;
  // Held modifiers cancel the move of the selection: Shift in both schemes, and with it Ctrl in
  // the old scheme or Alt in the newer one.
  if (keyHeld(platform::kVkShift)) return false;
  if (appProfile().UseOldShortCut ? keyHeld(platform::kVkControl) : keyHeld(platform::kVkMenu))
    return false;
  const QWidget* canvas = FWindow->canvasWidget();
  if (canvas == nullptr) return false;
  const QPoint local = canvas->mapFromGlobal(QCursor::pos());
  const Integer index = FWindow->GetImageIndex();
  const TPointF pos = FWindow->geometry().ViewPos2PaperPos(TPoint{local.x(), local.y()}, index);
  // Only positions inside the document are read.
  const sSize size = paper.PaperSize();
  // The test is written as a negated "inside", so a position that is not a number is rejected too.
  // The upper bounds are exclusive: on a document 1000 wide, 999.5 passes and is read as 999,
  // while 1000 does not.
  if (!(pos.x >= 0 && pos.y >= 0 && pos.x < Single(size.x) && pos.y < Single(size.y))) return false;
  const TPoint at{Integer(pos.x), Integer(pos.y)};
  // A soft edge counts from the middle of the byte range: a mask value of 128 is on the selection,
  // 127 is not.
  return paper.getViewMaskValue(at, index) >= 128;
}

void TToolForm::HookSysMode(eSYSMODE ASysmode, Byte ASubMode) {
  // A second hook is ignored, otherwise FOldToolSubKind would be overwritten with the temporary
  // tool and the user's tool lost.
  if (HasToolWindowState(twsHookSysMode)) return;
  if (FIsPlay && isEditingSysMode(ASysmode) != 0) return;
  const TToolSubKind target = sysModeToToolSubKind(ASysmode, ASubMode);
  // Leaving before the flag is set makes the later UnhookSysMode do nothing.
  if (target == kNoToolSubKind) return;
  // Must precede the change, which replaces the current sub tool.
  FOldToolSubKind = TToolSubKind(FToolSubMode);
  ChangeToolSubMode(target, false);
  setToolWindowState(twsHookSysMode, true);
}

void TToolForm::UnhookSysMode(bool AForceEnd) {
  if (!HasToolWindowState(twsHookSysMode)) return;
  ChangeToolSubMode(FOldToolSubKind, AForceEnd);
  setToolWindowState(twsHookSysMode, false);
}

void TToolForm::SetToolDensityByKey(Integer Value) {
  TPaintMode pm;
  const bool painting = toolDetailToPaintMode(pm, FToolMode);
  NumToolDens.SetValue(Single(Value));
  // With the old option view a painting tool has no frame to update; the number field above is
  // enough.
  if (FUseOldOptionView && painting) return;
  // The first existing frame that is not hidden takes the value. isHidden looks at the frame's own
  // flag, so a frame inside a window that is not on screen is still found.
  if (FFrameOptBrush != nullptr && !FFrameOptBrush->isHidden()) {
    FFrameOptBrush->setToolDens(Single(Value));
  } else if (FFrameOptFillFigure != nullptr && !FFrameOptFillFigure->isHidden()) {
    FFrameOptFillFigure->setToolDens(Single(Value));
  } else if (FFrameoptSeedFill != nullptr && !FFrameoptSeedFill->isHidden()) {
    FFrameoptSeedFill->setToolDens(Single(Value));
  }
}

}  // namespace vg
