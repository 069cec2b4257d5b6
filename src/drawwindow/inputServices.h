// What the input side of a drawing window uses of the program around it: the tool palette's
// tool state and colour cells, the main window's stroke, timers, shortcuts and window
// switching, and the preferences that steer the mouse, pen and wheel. The defaults do nothing
// (a window also runs alone, as the tests host it); the main window fills them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/mode.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

class TStroke;
class CColorSlotGroup;

// What the palette's information pane shows: the cursor and the colour under it, a start
// point, a width and height, a move offset; iuoNone clears it.
enum TInfomationUpdateOption : Byte {
  iuoNone,
  iuoStandard,
  iuoSelectStart,
  iuoSelectEnd,
  iuoOffsetUV,
  iuoOffsetAD,
};

// The tool palette as the input side calls it.
class IInputPalette {
 public:
  virtual ~IInputPalette() = default;
  // The palette's tool sub-mode.
  virtual TToolSubKind toolSubMode() const { return tskDrawLocus; }
  // A temporary mode from the held keys (keyOnly: keys alone, no button); false during a
  // stroke or when the keys pick none.
  virtual bool CheckSysMode(eSYSMODE&, Byte&, bool) const { return false; }
  virtual void HookSysMode(eSYSMODE, Byte) {}
  virtual void UnhookSysMode(bool) {}
  virtual void HookMouse() {}
  virtual void UnhookMouse() {}
  // The colour cells (0xAARRGGBB) and their pick-up state.
  virtual void SetForegroundColor(Cardinal) {}
  virtual void SetBackgroundColor(Cardinal) {}
  virtual void StartPickupForegroundColor() {}
  virtual void StartPickupBackgroundColor() {}
  virtual void EndPickupForegroundColor() {}
  virtual void EndPickupBackgroundColor() {}
  // The view angle (radians) for the palette's rotation controls; the pane of the colour and
  // position under the cursor; the loupe (fix: it keeps its point).
  virtual void SetDisplayRotation(Single) {}
  virtual void UpdateInfomationView(Single, Single) {}
  // The pane with a point of the drag tools (a start, a size or an offset).
  virtual void showInfomation(Single, Single, TInfomationUpdateOption) {}
  virtual bool loupeVisible() const { return false; }
  virtual void UpdateLoupeView(TPoint, bool) {}
  // The pen-size drag: the radius of the chosen nib, the span RealRadiusMax - RealRadiusMin of
  // the current brush, the new radius, and the end of the drag (settings saved or dispatched,
  // the brush preview updated).
  virtual Single GetSelectNibRadius() const { return 0; }
  virtual Single radiusSpan() const { return 1; }
  virtual void SetPenRadius(Single) {}
  virtual void penSizeDragEnd() {}
  // The grabber control (a scale and rotation puck over the canvas).
  virtual bool grabberControlVisible() const { return false; }
  virtual void setGrabberControlVisible(bool) {}
  // Centres the control on a point of the window's client area.
  virtual void centerGrabberControl(TPoint) {}
  virtual void setGrabberScale(Single) {}
  virtual void setGrabberReverse(bool) {}
  // The palette's lists after an undo or redo step.
  virtual void UpdateLayerView() {}
  // The palette's tool sub-mode set by the window (a free transform starts and ends).
  virtual void setToolSubMode(TToolSubKind) {}
  virtual void UpdateMaskView() {}
  // The cursor of a tool sub-mode and of a paint mode (the palette's cursor tables).
  virtual Integer toolCursor(TToolSubKind) const { return 0; }
  virtual Integer brushCursor() const { return 5; }
  // The palette's tool is a painting tool; its paint mode blurs, smudges, spreads, burns or
  // dodges (refused on a layer mask).
  virtual bool toolIsPainting() const { return true; }
  virtual bool toolSmudgesOrBlurs() const { return false; }
  // The palette's tool (its FToolMode); rulers decide by it which tools they snap.
  virtual TToolDetail toolDetail() const { return tdPencil6; }
};

// What the main window's pen rules make of one sample of the paint tool.
struct SPenRouteResult {
  Byte stage = 0;           // 0 nothing, 1 pen down, 2 move, 3 pen up
  bool setStylus = false;   // the palette's pen or eraser end is set ...
  bool eraser = false;      // ... to this
  bool autoScroll = false;  // the auto-scroll timer runs after the sample
};

// The main window as the input side calls it.
class IInputMainWindow {
 public:
  virtual ~IInputMainWindow() = default;
  // The main window's rules for a sample of the paint tool (pressed: pressure above 0; the
  // eraser end; the screen position); false when it has none and the window's own apply.
  virtual bool routePen(bool, bool, TPointF, SPenRouteResult&) { return false; }
  // The stroke the user draws with (TMainForm.GetStroke); nil for none.
  virtual TStroke* stroke() const { return nullptr; }
  // The timer of the marching ants and the caret.
  virtual void enableAntsTimer(bool) {}
  // The last stroke position and the time of the last stroke begin or end.
  virtual void setCursorPos(TPoint) {}
  virtual void markStrokeTime() {}
  // The shortcut table: the command of a key with modifiers (Shift, Ctrl, Alt); 0 for none.
  virtual Integer commandFromKey(Word, bool, bool, bool) const { return 0; }
  virtual void repeatLastFilter() {}
  virtual void activatePrevChild() {}
  virtual void activateNextChild() {}
  virtual void postClose() {}
  virtual void warningBeep() {}
  // A Yes/No question; true for Yes.
  virtual bool askYesNo(const std::string&) { return false; }
  // The rulers' image and the palette's ruler panes after the rulers changed.
  virtual void rulersChanged() {}
  // Shows one of the program's cursors (its number; -1 none) over the canvas.
  virtual void applyCursor(Integer) {}
  // A pen's far end touched (an eraser) or its tip again: the palette switches the tool.
  virtual void SetStylusSwitch(bool) {}
  virtual void showWarning(const std::string&) {}
  // The gradient manager's current gradient as packed attributes (type, map, repeat and count
  // from bit 8 on); false when there is none and the document keeps its own.
  virtual bool currentGradientAttr(std::uint64_t&) const { return false; }
  // The colour stops of that gradient; nil when there is none.
  virtual CColorSlotGroup* currentGradientGroup() const { return nullptr; }
};

// The window's own tools and replay as the input side reaches them (transform, text edit, the
// figure tools' open multi-click figure, the pending move, the document commands keys run).
class IInputTools {
 public:
  virtual ~IInputTools() = default;
  virtual eEventType eventType() const { return evtZVS; }
  virtual bool isEventPlayPaused() const { return false; }
  virtual void pauseEventPlay(bool) {}
  virtual bool isFreeTransform() const { return false; }
  virtual bool isTransformImage() const { return false; }
  virtual void transformEnd(bool) {}
  virtual void transformKeyDown(Word, Integer) {}
  virtual void transformKeyUp(Word, Integer) {}
  virtual void transformFormKeyUp(Word, Word) {}
  // The pointer on the free transform's markers (the drag tools' record hands them on; the
  // shift state as the record's procedures get it): press, drag, release (true when the
  // transform changed) and hover.
  virtual void transformLDown(Word, TPoint) {}
  virtual void transformLHold(Word, TPoint) {}
  virtual bool transformLUp(Word, TPoint) { return false; }
  virtual void transformMouseMove(TPoint) {}
  virtual bool isTextEditing() const { return false; }
  virtual void textKeyUp(Word, Word) {}
  virtual bool isInTextDisplayRect(TPoint) const { return false; }
  // The in-canvas text editor: open, a key held in it, its caret drawn.
  virtual bool hasTextEditor() const { return false; }
  virtual bool isKeyPressing() const { return false; }
  virtual void drawCaret() {}
  // The brush outline at the cursor: hidden before the view changes, drawn again after.
  virtual void hideBrushOutline() {}
  virtual void showBrushOutline() {}
  // A multi-click figure is open.
  virtual bool inMultiSelect() const { return false; }
  // Commits a pending move of a layer or selection (dragMoveObjectExecute).
  virtual void dragMoveObjectExecute() {}
  // The fills of a single click at a point of the active layer (false: nothing done).
  virtual bool floodFill(TPoint, bool /*erase*/, bool /*antiAlias*/) { return false; }
  virtual bool magicWand(TPoint, Byte /*maskAddType*/, bool /*antiAlias*/) { return false; }
  // The fill tool's figures into the active layer (mask: into its layer mask); corners and
  // points in layer pixels. False when nothing was filled.
  virtual bool fillRect(TPoint, TPoint, bool /*mask*/) { return false; }
  virtual bool fillEllipse(TPointF, TPointF, bool /*antiAlias*/, bool /*mask*/) { return false; }
  virtual bool fillPolygon(const std::vector<TPointF>&, bool /*antiAlias*/, bool /*mask*/) {
    return false;
  }
  // The fill tool's options: square corners, drawn from the centre.
  virtual bool isFillAspectLock() const { return false; }
  virtual bool isFillCenter() const { return false; }
  // A ruler may snap the current tool.
  virtual bool canSnapRuler() const { return false; }
  // A shortcut command the window's document commands serve (fills, delete, new layer);
  // false when not run.
  virtual bool windowCommand(Integer) { return false; }
};

// The preferences the input side reads.
struct SInputProfile {
  Integer mouseMBtnFunc = 0;  // 0..10, the middle button's temporary tool
  bool UseGesture = false;    // touch gestures in place of touch painting
  bool showScrollBar = true;
  bool WheelZoomReverse = false;
  Single RotateStepAngle = 15.0f;
  bool UseRBtnPicker = true;
  bool UseGrabCtrl = false;  // the grabber tool shows its control over the canvas
  bool colorPickupWhileDragging = true;
  Integer fillTarget = 0;  // 1: fills sample the composited image
  bool fillAntiAlias = true;
  bool wandAntiAlias = true;
  Integer OtherToolCursor = 0;
  bool UseOldShortCut = false;  // Ctrl subtracts (else Alt)
  bool BrushGhost = false;
  bool useAutoScroll = true;
  bool actualPixelsWithHandDoubleClick = false;
  bool ShowGhostCenter = false;
  bool DrawToolMode = false;
  bool fillFigureAntiAlias = true;
  sSize gridSize{16, 16};            // pen positions keep their fractions
  Cardinal GridColor = 0x80000000u;  // 0xAARRGGBB, the top byte the lines' opacity
  // The selection and fill shapes: square and centred always, anti-aliased selections.
  bool selectAspectRock = false;
  bool selectCenter = false;
  bool fillAspectRock = false;
  bool fillCenter = false;
  bool selectAntiAlias = true;
  // The move tools make the topmost layer with a pixel under the press active.
  bool layerMoveClickSelect = false;
};

}  // namespace vg
