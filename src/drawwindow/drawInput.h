// TDrawInput: the input side of one drawing window. It turns mouse buttons, moves, the wheel
// and keys into calls of the current tool's procedure record (SEventProcs), hooks temporary
// tools while keys or the middle button are held, runs the keyboard shortcuts the window serves
// itself, and owns the stroke road (TStrokePackets) that mouse, pen and touch samples paint
// through. The tool procedures take this object first and reach the window through window().
//
// Everything runs on the user-interface thread. Qt events reach it through canvasEvent (the
// canvas widget forwards them); the tests call the handlers (FormMouseDown, …) directly.
#pragma once

#include <QObject>
#include <deque>
#include <memory>

#include "core/mode.h"
#include "core/modedef.h"
#include "drawwindow/dragTools.h"
#include "drawwindow/eventProcs.h"
#include "drawwindow/figureTools.h"
#include "drawwindow/rulerTools.h"
#include "drawwindow/selectTools.h"
#include "drawwindow/textTool.h"
#include "view/gridSnap.h"
#include "view/marchingAnts.h"
#include "drawwindow/inputServices.h"
#include "view/strokePackets.h"
#include "drawwindow/touchGesture.h"
#include "drawwindow/transformOptions.h"
#include "layers/maskMngr.h"

class QEvent;

namespace vg {

class TDrawWindow;
class TMTC;
class TPaperAntsSelection;

// One queued single click of the fill, erase or wand tools.
struct SSingleDownInfo {
  TPoint layerPos;
  eMaskAddType maskAddType = matNew;
};

// The tools a window has until the main window installs its own: the single-click fill, erase
// and wand tools run the document's bucket fill and magic wand on the active layer, with the
// profile's tolerance and source.
class TPaperInputTools : public IInputTools {
 public:
  explicit TPaperInputTools(TDrawWindow& AWindow) : FWindow(AWindow) {}
  // The free transform of the window's document.
  bool isFreeTransform() const override;
  bool isTransformImage() const override;
  void transformEnd(bool AApply) override;
  void transformKeyDown(Word AVKey, Integer) override;
  void transformKeyUp(Word AVKey, Integer) override;
  void transformLDown(Word AShift, TPoint APos) override;
  void transformLHold(Word AShift, TPoint APos) override;
  bool transformLUp(Word AShift, TPoint APos) override;
  void transformMouseMove(TPoint APos) override;
  bool floodFill(TPoint APos, bool AErase, bool AAntiAlias) override;
  bool magicWand(TPoint APos, Byte AMaskAddType, bool AAntiAlias) override;
  bool inMultiSelect() const override;
  bool canSnapRuler() const override;
  void dragMoveObjectExecute() override;
  bool fillRect(TPoint A, TPoint B, bool AMask) override;
  bool fillEllipse(TPointF A, TPointF B, bool AAntiAlias, bool AMask) override;
  bool fillPolygon(const std::vector<TPointF>& APoints, bool AAntiAlias, bool AMask) override;
  bool isFillAspectLock() const override;
  bool isFillCenter() const override;
  // The text tool's edit of the window's document.
  bool isTextEditing() const override;
  bool hasTextEditor() const override;
  bool isInTextDisplayRect(TPoint AClientPos) const override;
  void textKeyUp(Word, Word) override;
  bool isKeyPressing() const override;
  void drawCaret() override;

 private:
  TDrawWindow& FWindow;
};

class TDrawInput {
 public:
  explicit TDrawInput(TDrawWindow& AWindow);
  ~TDrawInput();
  TDrawInput(const TDrawInput&) = delete;
  TDrawInput& operator=(const TDrawInput&) = delete;

  TDrawWindow& window() const { return FWindow; }

  // ---- Links (the main window fills them in; defaults do nothing) ----
  void setPalette(IInputPalette* APalette) { FPalette = APalette; }
  void setMainWindow(IInputMainWindow* AMain) { FMain = AMain; }
  void setTools(IInputTools* ATools) { FTools = ATools; }
  SInputProfile& profile() { return FProfile; }
  IInputPalette& palette() const { return FPalette ? *FPalette : FNoPalette; }
  IInputMainWindow& mainWindow() const { return FMain ? *FMain : FNoMain; }
  IInputTools& tools() const { return FTools ? *FTools : FNoTools; }
  // The option pane's free-transform fields (none by default).
  void setTransformOptions(ITransformOptions* AOptions) { FTransformOptions = AOptions; }
  ITransformOptions& transformOptions() const {
    return FTransformOptions ? *FTransformOptions : FNoTransformOptions;
  }
  bool isMaterialWindow() const;

  // ---- Qt events from the canvas; true when taken ----
  bool canvasEvent(QEvent* AEvent);

  // ---- Dispatch ----
  void FormMouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);
  void FormMouseMove(TShiftState AShift, Integer X, Integer Y);
  void FormMouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);
  // Wheel delta as Windows counts it (120 per notch, positive away from the user); APos in
  // client coordinates. Answers whether it was handled.
  bool FormMouseWheel(TShiftState AShift, Integer AWheelDelta, TPoint APos);
  // A key press (Windows virtual-key code, lParam bits: 30 repeat); ASys for Alt combinations.
  void KeyDown(Word AVKey, Integer AKeyData, bool ASys);
  void KeyUp(Word AVKey, Integer AKeyData, bool ASys);
  void TimerAutoScrollTimer();

  TToolSubKind GetToolSubMode() const;
  void SetFixToolSubMode(TToolSubKind AMode, bool AFix);
  void updateEventProcs(bool AForceEnd);
  PSEventProcs eventProcs() const { return FEventProcs; }
  // Installs a record directly (the replay's empty record; tests' logging records).
  void setEventProcs(PSEventProcs AProcs) { FEventProcs = AProcs; }
  void stopCurrentEvent();
  void stopOnException();
  void stopOnOutOfMemory();
  bool canRefreshView() const;
  bool checkKeyboardAccelarator(Word AVKey, Integer AData);
  bool checkSysKeydownAccelarator(Word AVKey, Integer AData);
  bool checkSysKeyupAccelarator(Word AVKey, Integer AData);

  void endButton(TMouseButton AButton, TShiftState AShift, const TPoint* APos);
  void cancelButton(TMouseButton AButton, TShiftState AShift, const TPoint* APos);
  void cancelButtonLR(bool ALeft, const TPoint* APos);
  bool hookSysMode(eSYSMODE ASysMode, Byte ASubMode);
  void unhookSysMode(bool AForceEnd);
  bool isHookSysMode() const;
  void hookSysModeFromKeys(bool AAny, TShiftState AShift);
  void hookMiddleButtonMode(Integer AValue);
  bool canRunToolProcs() const;
  bool checkSysMode(eSYSMODE& ASysMode, Byte& ASubMode, bool AKeyOnly) const;
  void callForceEnd(TForceEndProc AProc, bool AWithPos);
  bool callExeProc(const TPoint* A, const TPoint* B);
  void warningBeep();

  // ---- Gating (undo, redo, tools and cursors) ----
  bool canUseTools(TShiftState AShift) const;
  // The tool in effect: a temporary mode from the keys, else the window's own sub-mode.
  TToolSubKind effectiveToolSubMode() const;
  void UpdateControls();
  void UpdateControls(Integer X, Integer Y);
  // Shows the palette's grabber control for the grabber tool (centred in the view, or on the
  // cursor when a held key picked the tool) and hides it for every other tool.
  void updateGrabberControl(TToolSubKind ATool, Integer X, Integer Y);
  // The window's cursor (the program's cursor numbers; -1 none).
  void setCursor(Integer ACursor);
  Integer cursor() const { return FCursor; }
  bool capsLockOn() const;

  // ---- Strokes ----
  TStrokePackets& strokes();
  // A document stand-in (tests); nil returns to the window's document.
  void setStrokeDocument(IStrokeDocument* ADocument) { FStrokeDocumentOverride = ADocument; }
  // The modifier keys that pick temporary tools (Shift, Space, Ctrl, Alt) are held.
  bool modifierHeld() const;
  bool keyDown(int AVKey) const;

  // ---- Grid and ruler snapping (windowSnap.cpp) ----
  // The grid is shown (SwitchVisibleGrid).
  bool FGridVisible = false;
  // The snapping switch (mirrored by stSnap) and its target, grid or rulers.
  bool bSnap = true;
  eSnapType FSnapType = sntSnapRuler;
  bool isSnapGrid() const { return FSnapType == sntSnapGrid; }
  bool isSnapRuler() const { return FSnapType == sntSnapRuler; }
  bool canSnapGrid() const;
  // Snapping is on with the ruler target and the visible active ruler snaps the current tool.
  bool canSnapRuler() const;
  bool canSnap() const { return canSnapGrid() || canSnapRuler(); }
  // A circle ruler's ring is fixed for the current stroke.
  bool isSnapFigure() const;
  void changeSnap();
  void setSnapGrid(bool ASnap);
  void setSnapRuler(bool AFlag);
  void changeSnapRuler();
  void initRulerSnap();
  // The first sample of a free-hand stroke under ruler snapping (view pixels).
  void setRulerSnapBegin(Single X, Single Y);
  void setRulerSnapEnd();
  void setSnapEnd();
  // Ruler snap of a position: view pixels (converted when AConvert) or paper pixels. AFix keeps
  // the chosen direction for the rest of the stroke; false when it did not snap.
  bool snapPaint(TPoint& APos0, TPoint& APos1, Single APrs, bool AFix, bool AConvert);
  bool snapPaint(TPointF& APos0, TPointF& APos1, Single APrs, bool AFix);
  // A figure segment's end in view pixels (pressure 1, the direction chosen anew).
  bool snapPaintView(TPoint A, TPoint& B);
  // The corners of a box on a perspective ruler's plane (other kinds leave them).
  void snapBox(TPointF APos1, TPointF APos2, std::array<TPointF, 4>& q);
  // Continues the circle-ruler stroke to the paper position.
  void snapCircle(TPointF APos, Single APressure, bool AStrokeEnd);
  void paintSnapArc(const TPointF* ARing, Integer n, Integer AFrom, Integer ATo, Single APressure,
                    bool AClientToPaper, bool AStrokeEnd);
  bool FIsSnapping = false;
  bool FIsSnapBegin = false;
  TPointF FSnapBeginPos{};
  Single FSnpaLastPressure = 0;
  // The grid cells skipped between two drawn lines on each axis (set at every grid drawing).
  Integer FCroppingXCnt = 0;
  Integer FCroppingYCnt = 0;
  // The figure guide of the current tool into the composition image (while it is shown).
  void drawGuide(TMTC& AImage);
  SGridSnapView gridSnapView() const;
  // Locks the paper point P of a stroke sample at view position V to one grid line; false
  // refuses the sample.
  bool snapGridWhileStroking(TPointF& P, TPoint V);
  TStrokeGridLock FGridLock;

  // ---- Marching ants and the caret ----
  TMarchingAnts& ants() { return FAnts; }
  const IAntsSelection& antsSelection() const;
  // Rebuilds the outline of a view box (nil: the whole view), displaced by (dx, dy) while the
  // selected area is dragged.
  void UpdateAnts(const sBox* AViewBox, Integer ADX = 0, Integer ADY = 0);
  void DrawAnts(TMTC& ADst, const sBox& ABox);
  void ShiftAnts(Integer AShiftX, Integer AShiftY);
  void SwitchSelectionEdgeVisibility();
  // The main window's 250 ms tick for the active window: the ants' phase and the caret.
  void Timer1Timer();
  TCaretBlink FCaret;

  // ---- Touch ----
  // A contact of a touch event (client pixels); phase 0 down, 1 move, 2 up.
  void OnTouch(Integer APhase, Integer AId, Single AX, Single AY);
  // The manipulation's step while contacts move, and its end.
  void Gesture(const SManipulation& M);
  void EndGesture();
  void GestureMove(Integer AX, Integer AY);
  void GestureZoom(Single AScale, Integer AX, Integer AY);
  void GestureRotate(Single ARotation, Integer AX, Integer AY);
  TGestureType FGestureType = gtNone;

  // ---- The cursor and auto-scroll ----
  void updateMousePos(const TPoint& APos);
  void stopAutoScroll();
  bool autoScrollEnabled() const { return FAutoScroll; }
  // The scroll bars' positions.
  TPoint scrollPosition() const;
  void setAutoScroll(bool AOn) { FAutoScroll = AOn; }

  // ---- State the tools share ----
  SFigureState FFigure;
  SPendingMove FMove;
  SDragState FDrag;
  // The sub-mode that was current when the free transform started.
  TToolSubKind FLastToolSubKind = tskDrawLocus;
  SRulerToolState FRuler;
  // The text tool's edit: its font window and the layer active before it.
  STextToolState FText;
  TPoint FFirstPos;
  TPoint FLastpos;
  bool FDragging = false;
  bool FMousePainting = false;
  // A tablet pen is in proximity: the mouse procedures of the paint tool stand aside.
  bool FIsTabletPenRecognized = false;
  // The pen paints a stroke now; the pen's eraser end is in use.
  bool FPenPainting = false;
  bool FPenInverted = false;
  // A stylus or finger paints (the touch road's device kind is not 0).
  Integer FStylusDeviceKind = 0;
  TPoint FViewCursorPos;
  TPointF FPaperCursorPos;
  TColorPickerSource FColorPickerSource = CPS_MERGEDIMAGE;
  TColorPickerDst FColorPickerDst = CPD_FOREGROUND;
  std::deque<SSingleDownInfo> FSingleDownList;
  bool m_bAutoScrolled = false;
  Single FBeginRotRad = 0;
  Single FOrgRadius = 0;
  bool bUnUpdateFlg = false;
  TPoint tabletOfs;

 private:
  class TStrokeLink;
  bool stateHas(Integer AItem) const;
  void stateSet(Integer AItem, bool AOn);
  TPoint cursorClientPos() const;
  void paintScrollCorner();

  TDrawWindow& FWindow;
  IInputPalette* FPalette = nullptr;
  IInputMainWindow* FMain = nullptr;
  mutable IInputPalette FNoPalette;
  mutable IInputMainWindow FNoMain;
  IInputTools* FTools = nullptr;
  mutable TPaperInputTools FNoTools{FWindow};
  ITransformOptions* FTransformOptions = nullptr;
  mutable ITransformOptions FNoTransformOptions;
  SInputProfile FProfile;

  PSEventProcs FEventProcs = nullptr;
  bool FFixToolSubMode = false;
  TToolSubKind FToolSubMode = tskDrawLocus;
  TToolSubKind FLastSubMode = tskDrawLocus;
  bool FAutoScroll = false;
  TManipulationProcessor FManip;
  TPointF FGestureStartPos, FPrevGesturePos;
  Single FGestureStartRad = 0;
  Integer FGestureStartScale = 0;
  Single FPrevCumulRotation = 0, FPrevCumulScale = 1;
  bool FOnGestureExecute = false;
  Integer FTouchPaintId = -1;
  Integer FCursor = 0;

  std::unique_ptr<TPaperAntsSelection> FAntsSelection;
  TMarchingAnts FAnts;
  std::unique_ptr<TStrokeLink> FStrokeLink;
  std::unique_ptr<TStrokePackets> FStrokes;
  std::unique_ptr<IStrokeDocument> FPaperStrokes;
  const TPaper* FPaperStrokesOf = nullptr;
  IStrokeDocument* FStrokeDocumentOverride = nullptr;
};

}  // namespace vg
