/*
 * Keeps the brush settings, two colours and the stroke, and pushes them to the attached drawing
 * window. A colour change passes through UpdateColorView to the stroke and then the window; the
 * brush passes through DispatchPaintParam, which fills the stroke and the nib before composing
 * both into one parameter. Neither path touches the window while it replays events.
 */
#include "app/toolForm.h"

#include <cmath>

#include "brush/brushDispatch.h"
#include "drawwindow/drawWindow.h"
#include "ui/dockFloatManager.h"

namespace vg::app {

TToolForm::TToolForm(QWidget* parent)
    : ui::TDockFloatForm(parent), FStroke(std::make_unique<TStroke>(2)) {
  setWindowTitle(QStringLiteral("Tool"));
  resize(220, 480);
  // Rounded up, so a fractional radius is still covered: 2.3 gives 3.
  const auto r = static_cast<Integer>(std::ceil(FPaintParam.GetRealRadius()));
  FGhostSize = {r, r};
}

TToolForm::~TToolForm() = default;

bool TToolForm::HasWindow(const QWidget* w) const {
  return DockFloatManager() != nullptr && DockFloatManager()->HasWindow(w);
}

void TToolForm::SetWindow(TDrawWindow* w) {
  FWindow = w;
  // The pointer is kept even when the paper is not ready; only the brush hand-over is skipped.
  if (w == nullptr || w->Paper() == nullptr || !w->Paper()->Ready()) return;
  DispatchPaintParam();
}

void TToolForm::InitFirstTime() {
  InitColor();
  DispatchPaintParam();
}

void TToolForm::InitColor() {
  SetForegroundColor(0xFF000000u);
  SetBackgroundColor(0xFFFFFFFFu);
}

void TToolForm::SetForegroundColor(Cardinal c) {
  // Alpha is forced opaque: 0x00123456 is stored as 0xFF123456.
  FForeground = c | 0xFF000000u;
  UpdateColorView();
}

void TToolForm::SetBackgroundColor(Cardinal c) {
  FBackground = c | 0xFF000000u;
  UpdateColorView();
}

// The stroke keeps the colours without their alpha byte; the attached window takes them.
void TToolForm::UpdateColorView() {
  FStroke->m_drawColor = FForeground & 0x00FFFFFFu;
  FStroke->m_bgCol = FBackground & 0x00FFFFFFu;
  if (FWindow != nullptr && !FWindow->m_eventPlaying)
    FWindow->SetBrushColor(sBGRA::fromWord(FForeground), sBGRA::fromWord(FBackground));
}

void TToolForm::DispatchPaintParam() {
  if (FWindow == nullptr || FWindow->m_eventPlaying) return;
  FPaintParam.Write(FStroke.get(), true);
  FStroke->switchGradation(false, true);
  FStroke->switchScreenTone(false, true);
  const SBrushRecords records = writeBrushRecords(FPaintParam);
  FPaintParam.Write(&FPenNibObj, false, true);
  FWindow->SetBrushParam(composeBrushParam(records, *FStroke, &FPenNibObj));
}

}  // namespace vg::app
