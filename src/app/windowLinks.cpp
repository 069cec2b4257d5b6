/*
 * Turns the application profile into the settings that a drawing window and its input side take,
 * and answers the input side's calls on behalf of the main window. TWindowInputLink holds one main
 * form and one drawing window by reference, so both must exist for as long as it is used. The
 * form's tool palette may be absent, and the methods that need it check for that first. Pen
 * samples go through routePen, which gathers the state of both windows and leaves the decision to
 * routePenPacket.
 */
#include "app/windowLinks.h"

#include <QApplication>
#include <QWidget>

#include <cstring>

#include "profile/appProfile.h"
#include "app/cursorTable.h"
#include "app/filterMenuCommands.h"
#include "app/inputRouting.h"
#include "app/mainActions.h"
#include "app/mainForm.h"
#include "app/messageBoxes.h"
#include "app/programMaterials.h"
#include "gradient/gradObj.h"
#include "profile/shortCutMngr.h"
#include "toolpalette/toolForm.h"
#include "drawwindow/drawInput.h"

namespace vg::app {

// The render or viewer mode is the caller's to give; the other values come from the profile.
SDrawWindowProfile drawWindowProfile(const CAppProfile& p, bool renderOrViewerMode) {
  SDrawWindowProfile r;
  r.useZoomAntialias = p.useZoomAntialias;
  r.showScrollBar = p.showScrollBar;
  r.EnbAutoSize = p.EnbAutoSize;
  r.renderOrViewerMode = renderOrViewerMode;
  r.BrushGhost = p.BrushGhost;
  return r;
}

SInputProfile inputProfile(const CAppProfile& p) {
  SInputProfile r;
  r.mouseMBtnFunc = p.mouseMBtnFunc;
  r.UseGesture = p.UseGesture;
  r.showScrollBar = p.showScrollBar;
  r.WheelZoomReverse = p.WheelZoomReverse;
  r.RotateStepAngle = static_cast<Single>(p.RotateStepAngle);
  r.UseRBtnPicker = p.UseRBtnPicker;
  r.UseGrabCtrl = p.UseGrabCtrl;
  r.colorPickupWhileDragging = p.colorPickupWhileDragging;
  r.fillTarget = p.fillTarget;
  r.fillAntiAlias = p.fillAntiAlias;
  r.wandAntiAlias = p.wandAntiAlias;
  r.OtherToolCursor = p.OtherToolCursor;
  r.UseOldShortCut = p.UseOldShortCut;
  r.BrushGhost = p.BrushGhost;
  r.useAutoScroll = p.useAutoScroll;
  r.actualPixelsWithHandDoubleClick = p.actualPixelsWithHandDoubleClick;
  r.ShowGhostCenter = p.ShowGhostCenter;
  r.DrawToolMode = p.DrawToolMode;
  r.fillFigureAntiAlias = p.fillFigureAntiAlias;
  r.gridSize = p.gridSize;
  r.GridColor = p.GridColor;
  r.selectAspectRock = p.selectAspectRock;
  r.selectCenter = p.selectCenter;
  r.fillAspectRock = p.fillAspectRock;
  r.fillCenter = p.fillCenter;
  r.selectAntiAlias = p.selectAntiAlias;
  r.layerMoveClickSelect = p.layerMoveClickSelect;
  return r;
}

// Null while there is no tool form, so callers must be ready to have no stroke.
TStroke* TWindowInputLink::stroke() const {
  return FForm.toolForm() != nullptr ? FForm.toolForm()->stroke() : nullptr;
}

Integer TWindowInputLink::commandFromKey(Word key, bool shift, bool ctrl, bool alt) const {
  return FForm.actions().shortcuts().getCommandFromKey(key, shift, ctrl, alt);
}

void TWindowInputLink::repeatLastFilter() { runRepeatFilter(FForm); }

void TWindowInputLink::activatePrevChild() { FForm.mdiArea()->activatePreviousSubWindow(); }

void TWindowInputLink::activateNextChild() { FForm.mdiArea()->activateNextSubWindow(); }

void TWindowInputLink::postClose() {
  // Queued, so the form closes from the event loop once the present handler has returned, not
  // beneath the input code that asked. The form is the context object, so the call is dropped if
  // it is destroyed first. The lambda holds the form and not this link, which may be gone by then.
  QMetaObject::invokeMethod(
      &FForm, [&f = FForm] { f.close(); }, Qt::QueuedConnection);
}

void TWindowInputLink::warningBeep() { QApplication::beep(); }

bool TWindowInputLink::askYesNo(const std::string& text) {
  // Any answer but Yes counts as no.
  return askConfirmation(QString::fromStdString(text), mbYes | mbNo) == mrYes;
}

void TWindowInputLink::applyCursor(Integer id) {
  // A negative id, such as -1, hides the pointer; from 0 up the id is looked up by screenCursor.
  FWindow.canvasWidget()->setCursor(id < 0 ? QCursor(Qt::BlankCursor) : screenCursor(id));
}

void TWindowInputLink::SetStylusSwitch(bool eraser) {
  if (FForm.toolForm() != nullptr) FForm.toolForm()->SetStylusSwitch(eraser ? ssTail : ssNib);
}

bool TWindowInputLink::currentGradientAttr(std::uint64_t& attr) const {
  const CGradObj* g = programMaterials().gradients.getActiveGrad();
  // With no active gradient attr keeps its old value, so the caller must go by the result.
  if (g == nullptr) return false;
  // Packed as it travels: the flag, type, map and repeat bytes, then the count.
  static_assert(sizeof(SGradAttr) == sizeof(attr));
  std::memcpy(&attr, &g->attr(), sizeof(attr));
  return true;
}

CColorSlotGroup* TWindowInputLink::currentGradientGroup() const {
  CGradObj* g = programMaterials().gradients.getActiveGrad();
  return g != nullptr ? &g->crsg() : nullptr;
}

void TWindowInputLink::showWarning(const std::string& text) {
  showWarningBox(QString::fromStdString(text), &FForm);
}

// The input hook's pen rules for a sample over the active window that may use its tools now.
bool TWindowInputLink::routePen(bool pressed, bool eraser, TPointF screen, SPenRouteResult& route) {
  // For a window that is not active or may not use its tools, route is left as the caller set it.
  // The result is true on both paths, so it does not tell them apart.
  if (FForm.AC() != &FWindow || !FWindow.input().canUseTools(0)) return true;
  SPenPacketState s;
  s.pressed = pressed;
  s.negativeAltitude = eraser;
  s.bandMoving = FForm.FMoveControlBand;
  // The form is asked about the position only while the pen is pressed; a hovering pen never
  // counts as for the window.
  s.forWindow = pressed && FForm.input().isPacketForWindow(&FWindow, {screen.x, screen.y});
  s.replaying = FWindow.m_eventPlaying;
  s.subMode = FForm.toolForm() != nullptr ? FForm.toolForm()->FToolSubMode : 0;
  const SPenRoute r = routePenPacket(s, FForm.FStroking);
  route.stage = static_cast<Byte>(r.stage);
  route.setStylus = r.setStylus;
  route.eraser = r.eraser;
  route.autoScroll = r.autoScroll;
  return true;
}

}  // namespace vg::app
