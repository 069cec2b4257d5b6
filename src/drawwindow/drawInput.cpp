/*
 * Turns the window's mouse, wheel and key events into calls on FEventProcs, the handler record of
 * the current tool sub-mode. A press sets the button's bit in FDrawWindowState, may hook a
 * temporary mode and then runs the down handler; moves go to the hold handler, and endButton runs
 * the up handler, unhooks the mode and clears the bits. The order matters: a press reads the
 * record after the hook, a release reads it before the unhook. TStrokeLink and TPaperInputTools
 * are thin adapters through which stroke and tool code reach the same window, paper and state
 * bits.
 */
#include "drawwindow/drawInput.h"

#include "drawwindow/textImeInput.h"
#include "drawwindow/transformTool.h"
#include "transform/paperTransform.h"

#include <QCursor>
#include <QPainter>
#include <QWidget>

#include "brush/stroke.h"
#include "drawwindow/dragTools.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/paperAntsSelection.h"
#include "drawwindow/viewTools.h"
#include "drawwindow/windowAccess.h"
#include "platform/platform.h"

namespace vg {

namespace {

// The temporary modes of the middle button by the profile's mouseMBtnFunc.
struct SMiddleMode {
  // An entry pairs a mode with a sub-mode number inside it, and the profile value is the index
  // into the table, so the order of the rows must stay.
  eSYSMODE sysMode;
  Byte subMode;
};
// clang-format off
constexpr SMiddleMode kMiddleModes[] = {
    {SYSMODE_GRABBER, 0}, {SYSMODE_GRABBER, 1}, {SYSMODE_GRABBER, 2}, {SYSMODE_DRAG, 0},
    {SYSMODE_DRAG, 4},    {SYSMODE_FILL, 0},    {SYSMODE_FILL, 3},    {SYSMODE_SINGLE, 2},
    {SYSMODE_SELECT, 0},  {SYSMODE_SELECT, 3},  {SYSMODE_SINGLE, 3},
};
// clang-format on

using platform::kVkDown;
using platform::kVkEscape;
using platform::kVkLeft;
using platform::kVkReturn;
constexpr Word kVkF4 = 0x73, kVkF13 = 0x7C, kVkF14 = 0x7D;

// Bit 30 of Win32 key data tells that the key was already down before this message, which marks
// auto-repeat. The cast to unsigned keeps the test a plain bit test even when the top bit makes
// the value negative.
bool isRepeat(Integer AData) { return (static_cast<Cardinal>(AData) & (1u << 30)) != 0; }

}  // namespace

// The stroke road's view of this window.
class TDrawInput::TStrokeLink final : public IStrokeWindow {
 public:
  // Holds only a reference to the input object that owns it, so the answers come from the live
  // window and no state is copied here.
  explicit TStrokeLink(TDrawInput& AInput) : FIn(AInput) {}
  TStroke* mainStroke() const override { return FIn.mainWindow().stroke(); }
  bool isEventPlaying() const override { return FIn.window().m_eventPlaying; }
  // Both conditions are needed: an event type left at evtZVS says nothing unless a playback is
  // running.
  bool isCurrentFormatReplay() const override {
    const TDrawWindow& w = FIn.window();
    return w.m_eventPlaying && FIn.tools().eventType() == evtZVS;
  }
  bool modifierHeld() const override { return FIn.modifierHeld(); }
  TToolSubKind toolSubMode() const override { return FIn.GetToolSubMode(); }
  // The canvas's top-left corner in global screen coordinates, for turning screen positions into
  // client ones.
  TPointF clientOrigin() const override {
    const QPoint o = FIn.window().canvasWidget()->mapToGlobal(QPoint(0, 0));
    return {static_cast<Single>(o.x()), static_cast<Single>(o.y())};
  }
  TPointF viewToPaper(TPointF p) const override {
    return FIn.window().geometry().ViewPos2PaperPos(p, 0);
  }
  TPointF paperToView(TPointF p) const override {
    return FIn.window().geometry().PaperPos2ViewPos(p, 0);
  }
  // Updates the view image for the box first and then paints at once: QWidget::repaint is
  // synchronous, where update() would wait for the event loop. The counter goes up even when the
  // canvas is hidden and nothing is painted.
  void showPaperBox(const sBox& APaperBox) override {
    TDrawWindow& w = FIn.window();
    const sBox vb = w.geometry().PaperBox2ViewBox(APaperBox, 0);
    w.UpdatePaperView(&vb);
    ++w.m_repaints;
    QWidget* c = w.canvasWidget();
    if (c->isVisible()) c->repaint(vb.x, vb.y, vb.w, vb.h);
  }
  void startMerge(const sBox& b) override {
    // sBox carries a width and height, sRect the far corner: the box (10, 20, 30, 40) becomes the
    // rectangle (10, 20, 40, 60).
    const sRect r{b.x, b.y, b.x + b.w, b.y + b.h};
    FIn.window().StartMergeThread(&r, true, false);
  }
  void setModified() override { FIn.window().setModified(true); }
  void setCursorPos(TPoint p) override { FIn.mainWindow().setCursorPos(p); }
  void markStrokeTime() override { FIn.mainWindow().markStrokeTime(); }
  // A stroke that paints in gradient colours needs the palette's gradient in the document before
  // its first dab; other strokes leave the document's gradient alone.
  void strokeBegins(TStroke* AStroke) override {
    if (AStroke != nullptr && AStroke->isGradationON())
      handPaletteGradient(FIn.mainWindow(), *FIn.window().Paper());
  }
  void hideBrushOutline() override { FIn.tools().hideBrushOutline(); }
  // Hiding is unconditional but showing depends on the profile's BrushGhost, so a hide and show
  // pair around a stroke does not bring up an outline the user has turned off.
  void showBrushOutline() override {
    if (FIn.profile().BrushGhost) FIn.tools().showBrushOutline();
  }
  // A pending move leaves layers or selection at their new places without a recorded step, so it
  // is committed before other work builds on it. Without the bit there is nothing pending and the
  // call does nothing.
  void commitPendingMove() override {
    if ((FIn.window().FDrawWindowState & stateBit(stMoveObject)) != 0)
      FIn.tools().dragMoveObjectExecute();
  }
  bool canSnap() const override { return FIn.canSnap(); }
  bool gridSnapActive() const override { return FIn.canSnapGrid(); }
  bool snapGrid(TPointF& P, TPoint V) override { return FIn.snapGridWhileStroking(P, V); }
  bool rulerSnapActive() const override { return FIn.canSnapRuler(); }
  bool rulerToolPaints() const override {
    const eSYSMODE m = toolSubKindToSysMode(FIn.effectiveToolSubMode());
    return m == SYSMODE_PAINT;
  }
  void setRulerSnapBegin(TPointF v) override { FIn.setRulerSnapBegin(v.x, v.y); }
  bool snapPaint(TPointF A, TPointF& B, Single prs) override {
    return FIn.snapPaint(A, B, prs, true);
  }
  // Grid and ruler snapping keep their engaged state in different places: the grid in FGridLock,
  // the other kinds in FIsSnapping.
  bool isSnapping() const override {
    return FIn.isSnapGrid() ? FIn.FGridLock.isSnapping() : FIn.FIsSnapping;
  }
  bool isSnapFigure() const override { return FIn.isSnapFigure(); }
  bool snapFigurePlaced() const override {
    return (FIn.window().FDrawWindowState & stateBit(stSnapFigure)) != 0;
  }
  void snapCircle(TPointF p, Single prs) override { FIn.snapCircle(p, prs, true); }
  void setSnapEnd() override { FIn.setSnapEnd(); }
  TPointF firstPosView() const override {
    return {static_cast<Single>(FIn.FFirstPos.x), static_cast<Single>(FIn.FFirstPos.y)};
  }

 private:
  TDrawInput& FIn;
};

// Without a paper the result is false, the same answer a caller gets when the fill reports
// failure. The wrappers below that start from the paper keep this rule.
bool TPaperInputTools::floodFill(TPoint APos, bool AErase, bool AAntiAlias) {
  TPaper* paper = FWindow.Paper();
  if (paper == nullptr) return false;
  return paper->eventFloodFill(paper->FlowImage(), paper->ActiveLayer(), APos, AAntiAlias, AErase,
                               true, -1, -1);
}

bool TPaperInputTools::magicWand(TPoint APos, Byte AMaskAddType, bool AAntiAlias) {
  TPaper* paper = FWindow.Paper();
  if (paper == nullptr) return false;
  return paper->eventMagicWand2(paper->FlowImage(), paper->ActiveLayer(), APos,
                                static_cast<eMaskAddType>(AMaskAddType), AAntiAlias, true, -1, -1);
}

bool TPaperInputTools::inMultiSelect() const { return hasState(FWindow, stMultiSelect); }

bool TPaperInputTools::canSnapRuler() const { return FWindow.input().canSnapRuler(); }

// The vg:: prefix is required: inside the class the plain name finds the member itself, which
// takes no argument and hides the free function. The other forwarding methods with matching names
// need it too.
void TPaperInputTools::dragMoveObjectExecute() { vg::dragMoveObjectExecute(FWindow.input()); }

bool TPaperInputTools::isTextEditing() const { return isTextEditOpen(FWindow.input()); }
bool TPaperInputTools::hasTextEditor() const { return isTextEditOpen(FWindow.input()); }
bool TPaperInputTools::isInTextDisplayRect(TPoint AClientPos) const {
  return vg::isInTextDisplayRect(FWindow.input(), AClientPos);
}
void TPaperInputTools::textKeyUp(Word, Word) { textKeyRelease(FWindow.input()); }
void TPaperInputTools::drawCaret() { vg::drawCaret(FWindow.input()); }
bool TPaperInputTools::isKeyPressing() const {
  const TFontTextEditor* ed = textEditorOf(FWindow.input());
  return ed != nullptr && ed->isKeyPressing();
}

bool TPaperInputTools::isFreeTransform() const { return vg::isFreeTransform(FWindow.input()); }

// Asks the paper, not the tool mode, whether a transform image exists; isFreeTransform above asks
// the window's input.
bool TPaperInputTools::isTransformImage() const {
  const TPaper* p = FWindow.Paper();
  return p != nullptr && vg::isTransformImage(*p);
}

void TPaperInputTools::transformEnd(bool AApply) { vg::transformEnd(FWindow.input(), AApply); }

void TPaperInputTools::transformKeyDown(Word AVKey, Integer) {
  vg::transformKeyDown(FWindow.input(), AVKey);
}

void TPaperInputTools::transformKeyUp(Word AVKey, Integer) {
  vg::transformKeyUp(FWindow.input(), AVKey);
}

void TPaperInputTools::transformLDown(Word AShift, TPoint APos) {
  dragLDown_transform(FWindow.input(), AShift, APos);
}

void TPaperInputTools::transformLHold(Word, TPoint APos) {
  dragLHold_transform(FWindow.input(), APos);
}

bool TPaperInputTools::transformLUp(Word, TPoint APos) {
  return dragLUp_transform(FWindow.input(), APos);
}

void TPaperInputTools::transformMouseMove(TPoint APos) {
  dragMouseMove_transform(FWindow.input(), APos);
}

bool TPaperInputTools::isFillAspectLock() const { return vg::isFillAspectLock(FWindow.input()); }

bool TPaperInputTools::isFillCenter() const { return vg::isFillCenter(FWindow.input()); }

// With AMask the rectangle goes into the mask instead of the active layer's pixels. The corners
// are widened from whole client points to the float points the paper calls take.
bool TPaperInputTools::fillRect(TPoint A, TPoint B, bool AMask) {
  TPaper* p = FWindow.Paper();
  if (p == nullptr) return false;
  const TPointF a{static_cast<Single>(A.x), static_cast<Single>(A.y)};
  const TPointF b{static_cast<Single>(B.x), static_cast<Single>(B.y)};
  if (!AMask) return p->eventFillRect(p->FlowImage(), p->ActiveLayer(), a, b, true, true);
  // The active stroke, when there is one, gets the full mask value before the mask is filled, so
  // that both work with 255. The ellipse and polygon versions do the same.
  if (TStroke* s = p->getActiveStroke()) s->SetMaskFGValue(255);
  return p->eventMaskFillRect(p->FlowImage(), p->ActiveLayer(), a, b, 255, true);
}

bool TPaperInputTools::fillEllipse(TPointF A, TPointF B, bool AAntiAlias, bool AMask) {
  TPaper* p = FWindow.Paper();
  if (p == nullptr) return false;
  if (!AMask)
    return p->eventFillEllipse(p->FlowImage(), p->ActiveLayer(), 1, A, B, AAntiAlias, true, true);
  if (TStroke* s = p->getActiveStroke()) s->SetMaskFGValue(255);
  return p->eventMaskFillEllipse(p->FlowImage(), p->ActiveLayer(), 1, A, B, AAntiAlias, true, true);
}

bool TPaperInputTools::fillPolygon(const std::vector<TPointF>& APoints, bool AAntiAlias,
                                   bool AMask) {
  TPaper* p = FWindow.Paper();
  // Fewer than three points enclose no area, so they are refused before the paper is touched.
  if (p == nullptr || APoints.size() < 3) return false;
  const auto n = static_cast<Integer>(APoints.size());
  if (!AMask)
    return p->eventFillPolygon(p->FlowImage(), p->ActiveLayer(), APoints.data(), n, AAntiAlias,
                               true, true);
  if (TStroke* s = p->getActiveStroke()) s->SetMaskFGValue(255);
  return p->eventMaskFillPolygon(p->FlowImage(), p->ActiveLayer(), APoints.data(), n, AAntiAlias,
                                 true, true);
}

TDrawInput::TDrawInput(TDrawWindow& AWindow)
    : FWindow(AWindow),
      FStrokeLink(std::make_unique<TStrokeLink>(*this)),
      FStrokes(std::make_unique<TStrokePackets>(*FStrokeLink, AWindow.FStroking)) {
  // The packets object above is built on *FStrokeLink, so the link has to be constructed first;
  // members are initialised in the order the class declares them, not in the order of this list.
  // The record is looked up last so that mouse events find handlers from the start.
  FEventProcs = eventProcsOf(toolSubKindToSysMode(GetToolSubMode()));
}

// Defaulted here, where TStrokeLink is a complete type, because a unique_ptr can only delete an
// object whose full type is known.
TDrawInput::~TDrawInput() = default;

bool TDrawInput::isMaterialWindow() const {
  return TDrawWindowAccess::palette(FWindow).materialWindow() == &FWindow;
}

// AItem is a bit number, not a mask: item 3 tests the value 8. It must stay below 32, as a larger
// shift of a 32-bit value is undefined.
bool TDrawInput::stateHas(Integer AItem) const {
  return (FWindow.FDrawWindowState & (1u << AItem)) != 0;
}

void TDrawInput::stateSet(Integer AItem, bool AOn) {
  if (AOn)
    FWindow.FDrawWindowState |= 1u << AItem;
  else
    FWindow.FDrawWindowState &= ~(1u << AItem);
}

// Asks the platform hook for the key's state; with no hook installed every key counts as up.
bool TDrawInput::keyDown(int AVKey) const {
  const auto fn = platform::hooks().isKeyDown;
  return fn != nullptr && fn(AVKey);
}

// Space counts as a modifier here along with Shift, Ctrl and Alt.
bool TDrawInput::modifierHeld() const {
  return keyDown(platform::kVkShift) || keyDown(platform::kVkSpace) ||
         keyDown(platform::kVkControl) || keyDown(platform::kVkMenu);
}

TPoint TDrawInput::cursorClientPos() const {
  const QPoint p = FWindow.canvasWidget()->mapFromGlobal(QCursor::pos());
  return {p.x(), p.y()};
}

// Gathers the grid settings anew on each call, so a zoom, paper size or cropping change in the
// middle of a stroke is seen by the next snap.
SGridSnapView TDrawInput::gridSnapView() const {
  SGridSnapView g;
  g.gridSize = FProfile.gridSize;
  g.paper = FWindow.geometry().FPaperSize;
  g.zoom = FWindow.geometry().GetZoomLevel();
  g.croppingXCnt = FCroppingXCnt;
  g.croppingYCnt = FCroppingYCnt;
  return g;
}

bool TDrawInput::snapGridWhileStroking(TPointF& P, TPoint V) {
  if (!FGridVisible) return false;
  // The first point of a stroke arrives before stroking has begun and while the lock is idle. It
  // becomes the anchor for the rest; later points skip this and snap against the lock already
  // begun.
  if (!FStrokes->isStrokingNow() && !FGridLock.isSnapping()) {
    FFirstPos = V;
    FGridLock.begin(V, P);
  }
  const TViewGeometry& g = FWindow.geometry();
  const TPointF Q = g.ViewPos2PaperPos(V, 0);
  // The viewport is mapped to paper coordinates and tested for overlap with the paper. A mapped
  // box with x = -200 and w = 100 ends at -100, left of the paper, so visible is false.
  const sBox vb = g.ViewBox2PaperBox({0, 0, g.FViewportSize.x, g.FViewportSize.y}, 0);
  const bool visible =
      vb.x < g.FPaperSize.x && vb.y < g.FPaperSize.y && vb.x + vb.w > 0 && vb.y + vb.h > 0;
  return FGridLock.snap(P, Q, V, gridSnapView(), visible, g.FViewRad, g.FViewFlipHorizontal);
}

void TDrawInput::drawGuide(TMTC& AImage) {
  // The transform frame is drawn before the test below, so it does not depend on stShowGlyph; the
  // tool's own guide needs that bit and at least one recorded position.
  drawTransformFrame(*this, AImage);
  if (!stateHas(stShowGlyph) || TDrawWindowAccess::posNum(FWindow) <= 0) return;
  if (FEventProcs != nullptr && FEventProcs->showProc != nullptr)
    FEventProcs->showProc(*this, AImage);
}

TStrokePackets& TDrawInput::strokes() {
  // An override document wins over the paper and leaves the paper's cached document untouched, so
  // clearing the override goes back to it.
  if (FStrokeDocumentOverride != nullptr) {
    FStrokes->setDocument(FStrokeDocumentOverride);
    return *FStrokes;
  }
  TPaper* p = FWindow.Paper();
  // The stroke document is rebuilt only when the window's paper pointer changes. A null paper
  // gives a null document, and it is cached in the same way.
  if (p != FPaperStrokesOf) {
    FPaperStrokes = p != nullptr ? makePaperStrokeDocument(*p) : nullptr;
    FPaperStrokesOf = p;
  }
  // Set on every call, since the packets object may still point at an override or at the document
  // just replaced.
  FStrokes->setDocument(FPaperStrokes.get());
  return *FStrokes;
}

// ---------------------------------------------------------------------------------------
// Records and temporary modes

TToolSubKind TDrawInput::GetToolSubMode() const {
  // A pinned sub-mode belongs to this window alone; otherwise the palette's choice applies.
  return FFixToolSubMode ? FToolSubMode : palette().toolSubMode();
}

// Swaps the handler record without force-ending the old tool, which lets hookSysMode change modes
// in the middle of a press.
void TDrawInput::SetFixToolSubMode(TToolSubKind AMode, bool AFix) {
  FFixToolSubMode = AFix;
  FToolSubMode = AMode;
  updateEventProcs(false);
}

void TDrawInput::updateEventProcs(bool AForceEnd) {
  // The force end must run on the old record, before the next line replaces it, because only the
  // old tool knows what it has left open.
  if (AForceEnd && FEventProcs != nullptr) callForceEnd(FEventProcs->forceEnd, true);
  FEventProcs = eventProcsOf(toolSubKindToSysMode(GetToolSubMode()));
}

void TDrawInput::callForceEnd(TForceEndProc AProc, bool AWithPos) {
  if (AProc == nullptr) return;
  // The guard clears stForceEnd on every way out, an exception included. If the bit stayed set,
  // KeyDown would go on withholding keys from the tool.
  struct SClear {
    TDrawInput& in;
    ~SClear() { in.stateSet(stForceEnd, false); }
  } clear{*this};
  stateSet(stForceEnd, true);
  const TPoint pos = cursorClientPos();
  AProc(*this, AWithPos ? &pos : nullptr);
}

// Runs the current tool's execute step and returns its result, or false when the tool has none.
// The paper's stroke work is synchronised first, so the step sees its outcome.
bool TDrawInput::callExeProc(const TPoint* A, const TPoint* B) {
  if (FEventProcs == nullptr || FEventProcs->exeProc == nullptr) return false;
  if (TPaper* p = FWindow.Paper()) p->syncStroke();
  return FEventProcs->exeProc(*this, A, B);
}

// During event playback only modes for which isEditingSysMode gives 0 may run, which keeps user
// edits out of the replayed document.
bool TDrawInput::canRunToolProcs() const {
  if (!FWindow.m_eventPlaying) return true;
  return isEditingSysMode(toolSubKindToSysMode(GetToolSubMode())) == 0;
}

void TDrawInput::warningBeep() { mainWindow().warningBeep(); }

bool TDrawInput::checkSysMode(eSYSMODE& ASysMode, Byte& ASubMode, bool AKeyOnly) const {
  return palette().CheckSysMode(ASysMode, ASubMode, AKeyOnly);
}

bool TDrawInput::isHookSysMode() const { return stateHas(stHookSysMode); }

// Only one temporary mode can be active: a second hook returns false and leaves the first in
// place. A material window saves its own pinned sub-mode and replaces it, while other windows have
// the palette switch.
bool TDrawInput::hookSysMode(eSYSMODE ASysMode, Byte ASubMode) {
  if (stateHas(stHookSysMode)) return false;
  if (isMaterialWindow()) {
    FLastSubMode = FToolSubMode;
    SetFixToolSubMode(sysModeToToolSubKind(ASysMode, ASubMode), true);
    stateSet(stHookSysMode, true);
    UpdateControls();
  } else {
    palette().HookSysMode(ASysMode, ASubMode);
    stateSet(stHookSysMode, true);
  }
  return true;
}

// Mirrors hookSysMode and does nothing without a hook, so endButton can call it after every press.
// AForceEnd matters only on the palette's side; a material window just takes back the saved
// sub-mode.
void TDrawInput::unhookSysMode(bool AForceEnd) {
  if (!stateHas(stHookSysMode)) return;
  if (isMaterialWindow()) {
    SetFixToolSubMode(FLastSubMode, true);
  } else {
    palette().UnhookSysMode(AForceEnd);
    stateSet(stShowGlyph, false);
  }
  stateSet(stHookSysMode, false);
}

void TDrawInput::hookSysModeFromKeys(bool AAny, TShiftState) {
  eSYSMODE m;
  Byte sub;
  if (!checkSysMode(m, sub, false)) return;
  // Without AAny only the grabber, zoom, spuit and drag modes are taken, so a plain right press
  // does not switch to the other modes that held keys can select.
  if (AAny || m == SYSMODE_GRABBER || m == SYSMODE_ZOOM || m == SYSMODE_SPUIT || m == SYSMODE_DRAG)
    hookSysMode(m, sub);
}

void TDrawInput::hookMiddleButtonMode(Integer AValue) {
  // A value outside the table hooks nothing and the middle press then works with the current tool.
  // Within it, 4 gives SYSMODE_DRAG with sub-mode 4.
  if (AValue < 0 || AValue >= static_cast<Integer>(std::size(kMiddleModes))) return;
  hookSysMode(kMiddleModes[AValue].sysMode, kMiddleModes[AValue].subMode);
}

// ---------------------------------------------------------------------------------------
// Buttons

void TDrawInput::FormMouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) {
  // Set before any early return and cleared just as early in FormMouseUp, so that keyboard
  // accelerators stay off for the whole press even when the tools ignore it.
  FDragging = true;
  if ((AShift & ssTouch) != 0 && FProfile.UseGesture) return;
  mainWindow().enableAntsTimer(false);
  if (stateHas(stIgnore) || !canUseTools(AShift)) return;
  const TPoint pos{X, Y};
  const bool dbl = (AShift & ssDouble) != 0;
  if (!dbl) {
    // A new press is ignored while the left or right button is held; one made during a middle
    // press drops that press with a beep and then goes on.
    if (stateHas(stLBtn) || stateHas(stRBtn)) return;
    if (stateHas(stMBtn)) {
      stateSet(stMBtn, false);
      cancelButtonLR(true, nullptr);
      warningBeep();
    }
  }
  // Common start of a press. During a multi-click selection FFirstPos is kept, because the later
  // clicks still refer to the first one.
  auto begin = [&](Integer AItem) {
    stateSet(stDirty, false);
    stateSet(AItem, true);
    stateSet(stFirst, true);
    if (!inMultiSelect(*this)) FFirstPos = pos;
  };
  PSEventProcs procs = nullptr;
  switch (AButton) {
    case mbLeft:
      // A double click with Ctrl is handled as an ordinary press. It has skipped the button checks
      // above, hence the separate test for the right button.
      if (!dbl || (AShift & ssCtrl) != 0) {
        if (stateHas(stRBtn)) return;
        begin(stLBtn);
        hookSysModeFromKeys(true, AShift);
        if (canRunToolProcs()) {
          // Read only after the hook: hooking can replace FEventProcs, and the press has to reach
          // the temporary mode's handler.
          procs = FEventProcs;
          if (procs && procs->onLDown) procs->onLDown(*this, AShift, &pos);
          palette().HookMouse();
        } else {
          // A null position marks an abandoned press: endButton clears the bits and unhooks
          // without calling the tool's up handler, whose down handler never ran.
          endButton(mbLeft, ssLeft, nullptr);
          warningBeep();
        }
      } else {
        // Does not go through begin, so stDirty, stFirst and FFirstPos keep what the earlier press
        // left.
        stateSet(stLBtn, true);
        hookSysModeFromKeys(true, AShift);
        if (canRunToolProcs()) {
          procs = FEventProcs;
          if (procs && procs->onLDblClk) procs->onLDblClk(*this, AShift, &pos);
        } else {
          endButton(mbLeft, ssLeft | ssDouble, nullptr);
          warningBeep();
        }
      }
      break;
    case mbRight:
      if (!dbl) {
        if (stateHas(stLBtn)) return;
        begin(stRBtn);
        hookSysModeFromKeys(false, AShift);
        if (canRunToolProcs()) {
          procs = FEventProcs;
          if (procs && procs->onRDown) procs->onRDown(*this, AShift, &pos);
        } else {
          endButton(mbRight, ssRight, nullptr);
          warningBeep();
        }
        // The grab keeps moves and the release coming when the pointer leaves the canvas;
        // FormMouseUp lets it go. Qt grants a grab only to a visible widget.
        if (FWindow.canvasWidget()->isVisible()) FWindow.canvasWidget()->grabMouse();
      } else {
        stateSet(stRBtn, true);
        hookSysModeFromKeys(true, AShift);
        if (canRunToolProcs()) {
          procs = FEventProcs;
          if (procs && procs->onRDblClk) procs->onRDblClk(*this, AShift, &pos);
        } else {
          warningBeep();
        }
      }
      break;
    case mbMiddle:
      if (stateHas(stMBtn)) return;
      begin(stMBtn);
      hookMiddleButtonMode(FProfile.mouseMBtnFunc);
      if (canRunToolProcs()) {
        procs = FEventProcs;
        // A middle press drives the left-button handlers of the hooked mode, so the modes need no
        // handlers of their own for it.
        if (procs && procs->onLDown) procs->onLDown(*this, AShift, &pos);
      } else {
        endButton(mbLeft, ssLeft, nullptr);
        warningBeep();
      }
      break;
  }
}

void TDrawInput::FormMouseMove(TShiftState AShift, Integer X, Integer Y) {
  if (((AShift & ssTouch) != 0 && FProfile.UseGesture) || stateHas(stIgnore)) return;
  const TPoint pos{X, Y};
  if (!canUseTools(AShift)) {
    // When the tools cannot be used the standard move handler still runs, without touching the
    // tool's record.
    stdMouseMove(*this, AShift, &pos);
    return;
  }
  PSEventProcs procs = FEventProcs;
  if (procs == nullptr) return;
  // The state bits decide before the shift flags: a held right button wins over the left, and a
  // plain move is what remains when neither they nor the middle button apply.
  if (stateHas(stRBtn)) {
    if (procs->onRHold) procs->onRHold(*this, AShift, &pos);
  } else if (stateHas(stLBtn)) {
    if (procs->onLHold) procs->onLHold(*this, AShift, &pos);
    paintScrollCorner();
  } else if ((AShift & ssMiddle) != 0) {
    // Moves with the middle button count only while its press is still active and has a temporary
    // mode hooked.
    if (stateHas(stMBtn) && stateHas(stHookSysMode) && procs->onLHold)
      procs->onLHold(*this, AShift, &pos);
  } else if ((AShift & ssDouble) == 0) {
    if (procs->onMouseMove) procs->onMouseMove(*this, AShift, &pos);
  }
}

void TDrawInput::FormMouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) {
  FDragging = false;
  if ((AShift & ssTouch) != 0 && FProfile.UseGesture) return;
  mainWindow().enableAntsTimer(true);
  if (!canUseTools(AShift)) return;
  const TPoint pos{X, Y};
  QWidget* canvas = FWindow.canvasWidget();
  // Asked before endButton, which may unhook the temporary mode and so change the palette's
  // sub-mode. For tskChangePenSize the mouse grab is gone before the up handler runs.
  if (palette().toolSubMode() == tskChangePenSize) canvas->releaseMouse();
  endButton(AButton, AShift, &pos);
  canvas->releaseMouse();
}

void TDrawInput::endButton(TMouseButton AButton, TShiftState AShift, const TPoint* APos) {
  // Taken before the unhook below, which may swap the record, so the up handler belongs to the
  // same tool as the press. If the button's bit is not set, only the auto-scroll is stopped.
  PSEventProcs procs = FEventProcs;
  switch (AButton) {
    case mbLeft:
      if (stateHas(stLBtn)) {
        if (APos != nullptr && procs && procs->onLUp) procs->onLUp(*this, AShift, APos);
        // The palette is asked to force an end only on a real release; an abandoned left press,
        // and the right and middle buttons, pass false.
        unhookSysMode(APos != nullptr);
        palette().UnhookMouse();
        stateSet(stLBtn, false);
        stateSet(stFirst, false);
        stateSet(stIgnore, false);
        paintScrollCorner();
      }
      break;
    case mbRight:
      if (stateHas(stRBtn)) {
        if (APos != nullptr && procs && procs->onRUp) procs->onRUp(*this, AShift, APos);
        unhookSysMode(false);
        stateSet(stRBtn, false);
        stateSet(stFirst, false);
        stateSet(stIgnore, false);
      }
      break;
    case mbMiddle:
      if (stateHas(stMBtn)) {
        if (APos != nullptr && procs && procs->onLUp) procs->onLUp(*this, AShift, APos);
        unhookSysMode(false);
        stateSet(stMBtn, false);
        stateSet(stFirst, false);
        stateSet(stIgnore, false);
      }
      break;
  }
  stopAutoScroll();
}

void TDrawInput::cancelButton(TMouseButton AButton, TShiftState AShift, const TPoint* APos) {
  // Remembered first because the bit is cleared below; the view is redrawn only if a guide was
  // showing and has to disappear.
  const bool glyph = stateHas(stShowGlyph);
  endButton(AButton, AShift, APos);
  stateSet(stIgnore, false);
  stateSet(stMultiSelect, false);
  stateSet(stShowGlyph, false);
  if (glyph) FWindow.UpdateView();
}

void TDrawInput::cancelButtonLR(bool ALeft, const TPoint* APos) {
  if (ALeft)
    cancelButton(mbLeft, ssLeft, APos);
  else
    cancelButton(mbRight, ssRight, APos);
}

// Cancels the one press in progress, tried in the order left, middle, right. The null position
// keeps the tool's up handler from completing the operation.
void TDrawInput::stopCurrentEvent() {
  if (stateHas(stLBtn))
    cancelButton(mbLeft, ssLeft, nullptr);
  else if (stateHas(stMBtn))
    cancelButton(mbMiddle, ssMiddle, nullptr);
  else if (stateHas(stRBtn))
    cancelButton(mbRight, ssRight, nullptr);
}

void TDrawInput::stopOnException() {
  mainWindow().showWarning("例外発生のため実行できません");
  stopCurrentEvent();
}

void TDrawInput::stopOnOutOfMemory() {
  mainWindow().showWarning("メモリ不足のため実行できませんでした");
  stopCurrentEvent();
}

bool TDrawInput::canRefreshView() const {
  const eSYSMODE m = toolSubKindToSysMode(GetToolSubMode());
  // In these modes a dirty operation has something on the view that a refresh would disturb, so it
  // waits until stDirty is cleared.
  if (m == SYSMODE_DRAG || m == SYSMODE_DRAW || m == SYSMODE_FILL) return !stateHas(stDirty);
  return true;
}

void TDrawInput::paintScrollCorner() {
  // The corner square between the bars is the size grip's place; nothing to fill here.
}

void TDrawInput::stopAutoScroll() {
  m_bAutoScrolled = false;
  FAutoScroll = false;
  tabletOfs = {};
}

// ---------------------------------------------------------------------------------------
// Keys and wheel

void TDrawInput::KeyDown(Word AVKey, Integer AKeyData, bool ASys) {
  // System keys end here and do not reach the tool's onKeyDown. Auto-repeats skip UpdateControls,
  // since a modifier held down changes nothing after its first message.
  if (ASys) {
    if (checkSysKeydownAccelarator(AVKey, AKeyData)) return;
    if (!isRepeat(AKeyData)) UpdateControls();
    return;
  }
  if (checkKeyboardAccelarator(AVKey, AKeyData)) return;
  // While callForceEnd is closing a tool, keys are withheld from it so that its handler does not
  // start new work halfway through.
  if (!stateHas(stForceEnd) && FEventProcs && FEventProcs->onKeyDown)
    FEventProcs->onKeyDown(*this, AVKey, AKeyData);
  UpdateControls();
}

void TDrawInput::KeyUp(Word AVKey, Integer AKeyData, bool ASys) {
  if (ASys && checkSysKeyupAccelarator(AVKey, AKeyData)) return;
  UpdateControls();
}

bool TDrawInput::checkKeyboardAccelarator(Word AVKey, Integer AData) {
  // Returning false leaves the key to the tool, so during a drag or a multi-click selection no
  // shortcut gets in between.
  if (FDragging || inMultiSelect(*this)) return false;
  bool handled = false;
  // With the focus outside the canvas the arrows are given to the tool from here and reported as
  // handled, or KeyDown would deliver them a second time. This comes before the repeat test so
  // that a held arrow keeps working.
  if (AVKey >= kVkLeft && AVKey <= kVkDown) {
    if (!stateHas(stForceEnd) && !FWindow.canvasWidget()->hasFocus() && FEventProcs &&
        FEventProcs->onKeyDown) {
      FEventProcs->onKeyDown(*this, AVKey, AData);
      handled = true;
    }
  }
  if (isRepeat(AData) || tools().isTextEditing()) return handled;
  const bool iconic = FWindow.isMinimized();
  const bool ctrl = keyDown(platform::kVkControl);
  const bool shift = keyDown(platform::kVkShift);
  const bool alt = keyDown(platform::kVkMenu);
  const sSize vp = FWindow.geometry().FViewportSize;
  const TPoint centre{vp.x / 2, vp.y / 2};
  if (TPaper* p = FWindow.Paper()) p->syncStroke();
  // Playback comes first: Return or Escape without Ctrl toggles its pause. Otherwise, in a free
  // transform, Return applies it and Escape drops it.
  if (AVKey == kVkReturn || AVKey == kVkEscape) {
    if (FWindow.m_eventPlaying && !ctrl) {
      tools().pauseEventPlay(!tools().isEventPlayPaused());
      return true;
    }
    if (tools().isFreeTransform()) {
      tools().transformEnd(AVKey == kVkReturn);
      return true;
    }
  }
  if (handled) return true;
  const Integer cmd = mainWindow().commandFromKey(AVKey, shift, ctrl, alt);
  switch (cmd) {
    case 1280:
      mainWindow().repeatLastFilter();
      return true;
    case 1312:
      mainWindow().activatePrevChild();
      return true;
    case 1313:
      mainWindow().activateNextChild();
      return true;
    case 1328:
    case 1329:
      // A minimised window has no visible view to zoom, so the key is passed on; otherwise the
      // zoom is centred on the middle of the viewport.
      if (iconic) return false;
      doZoom(*this, centre, cmd == 1328, true);
      return true;
    default:
      return tools().windowCommand(cmd);
  }
}

bool TDrawInput::checkSysKeydownAccelarator(Word AVKey, Integer AData) {
  switch (AVKey) {
    case kVkF4:
      mainWindow().postClose();
      return true;
    case platform::kVkShift:
    case platform::kVkControl:
    case platform::kVkMenu: {
      eDRAGMODE dm;
      // dm is filled in only when the lookup succeeds, so that call must stay first in the
      // condition. Outside the three transform modes false is returned and KeyDown updates the
      // controls instead.
      if (toolSubKindToDragMode(dm, GetToolSubMode()) &&
          (dm == DRAGMODE_TRANSFORM_SELECT || dm == DRAGMODE_TRANSFORM_LAYER ||
           dm == DRAGMODE_TRANSFORM_SELECT_WITH_LAYER)) {
        tools().transformKeyDown(AVKey, AData);
        return true;
      }
      return false;
    }
    case platform::kVkSpace:
      // Done here because a true result makes KeyDown return before its own UpdateControls.
      UpdateControls();
      return true;
    case kVkF13:
    case kVkF14: {
      const Single step = FProfile.RotateStepAngle;
      Single a = AVKey == kVkF13 ? -step : step;
      // A mirrored view reverses the sense of rotation, so the sign flips to keep the turn the
      // same on screen: with a step of 15, F13 gives -15 normally and 15 when mirrored.
      if (FWindow.geometry().FViewFlipHorizontal) a = -a;
      doRotate(*this, a);
      return true;
    }
    default:
      return false;
  }
}

bool TDrawInput::checkSysKeyupAccelarator(Word AVKey, Integer AData) {
  // The release counterpart of the modifier case above: only in a transform mode is the key
  // consumed, and KeyUp then skips UpdateControls.
  if (AVKey != platform::kVkShift && AVKey != platform::kVkControl && AVKey != platform::kVkMenu)
    return false;
  eDRAGMODE dm;
  if (toolSubKindToDragMode(dm, GetToolSubMode()) &&
      (dm == DRAGMODE_TRANSFORM_SELECT || dm == DRAGMODE_TRANSFORM_LAYER ||
       dm == DRAGMODE_TRANSFORM_SELECT_WITH_LAYER)) {
    tools().transformKeyUp(AVKey, AData);
    return true;
  }
  return false;
}

bool TDrawInput::FormMouseWheel(TShiftState AShift, Integer AWheelDelta, TPoint APos) {
  if (!FWindow.isEnabled()) return false;
  bool zin;
  // With Ctrl a positive delta zooms in whatever the profile says. Without it a positive delta
  // zooms out unless WheelZoomReverse is set: 120 gives in with Ctrl, out without, and in again
  // with the reverse option.
  if ((AShift & ssCtrl) != 0) {
    zin = AWheelDelta >= 0;
  } else {
    zin = AWheelDelta < 0;
    if (FProfile.WheelZoomReverse) zin = !zin;
  }
  const sSize vp = FWindow.geometry().FViewportSize;
  // The zoom needs a pointer inside the viewport, as its position is the centre. Outside it
  // nothing changes, yet the wheel event still counts as handled.
  if (APos.x >= 0 && APos.y >= 0 && APos.x < vp.x && APos.y < vp.y) {
    doZoom(*this, APos, zin, false);
    TDrawWindowAccess::palette(FWindow).SetDisplayScale(FWindow.geometry().GetZoomLevel());
  }
  return true;
}

}  // namespace vg
