// The ruler tool: drags the handles of a perspective ruler, turns a parallel ruler, moves a
// radial ruler's centre and reshapes a concentric-circle ruler. While the pointer is down the
// active ruler is edited in its temporary copy and drawn from it; every completed edit is one
// recorded, undoable document event.
#pragma once

#include "core/types.h"
#include "drawwindow/eventProcs.h"

namespace vg {

class TDrawInput;

// What the ruler tool keeps between its events.
struct SRulerToolState {
  bool FIsActiveRulerPoint = false;  // a handle was highlighted at the last hover
  Integer FPersEditIdx = 0, FPersEditCmd = 0;
  TShiftState FPersEditShift = 0;
};

void rulerLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void rulerLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void rulerLUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void rulerDblClk(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void rulerMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void rulerKeyDown(TDrawInput& w, Word AVKey, Integer AKeyData);

// The drag direction of a parallel ruler in 15-degree steps while the constrain key is held
// (its length kept).
void parallelCorrectPos(TDrawInput& w, TPointF& APos0, TPointF& APos1);

}  // namespace vg
