// The procedure records of the input modes: one constant record of thirteen procedures per
// system mode (SEventProcs), which the window's dispatch calls for presses, holds, releases,
// double clicks, moves and keys of the current tool, plus the figure guide (showProc), the
// tool's own execute step (exeProc) and its forced end (forceEnd). Tools not built yet hold the
// std procedures.
#pragma once

#include <array>

#include "core/modedef.h"
#include "core/types.h"

namespace vg {

class TDrawInput;
class TMTC;

// Mouse and key modifiers of one event (the bits of TShiftState).
using TShiftState = Word;
inline constexpr TShiftState ssShift = 0x01;
inline constexpr TShiftState ssAlt = 0x02;
inline constexpr TShiftState ssCtrl = 0x04;
inline constexpr TShiftState ssLeft = 0x08;
inline constexpr TShiftState ssRight = 0x10;
inline constexpr TShiftState ssMiddle = 0x20;
inline constexpr TShiftState ssDouble = 0x40;
inline constexpr TShiftState ssTouch = 0x80;

enum TMouseButton : Byte { mbLeft, mbRight, mbMiddle };

using TButtonProc = void (*)(TDrawInput&, TShiftState, const TPoint*);
using TKeyProc = void (*)(TDrawInput&, Word AVKey, Integer AKeyData);
using TShowProc = void (*)(TDrawInput&, TMTC& ADC);
using TExeProc = bool (*)(TDrawInput&, const TPoint* A, const TPoint* B);
using TForceEndProc = void (*)(TDrawInput&, const TPoint*);

struct SEventProcs {
  TButtonProc onLDown, onLHold, onLUp, onLDblClk;
  TButtonProc onRDown, onRHold, onRUp, onRDblClk;
  TButtonProc onMouseMove;
  TKeyProc onKeyDown;
  TShowProc showProc;
  TExeProc exeProc;
  TForceEndProc forceEnd;
};
using PSEventProcs = const SEventProcs*;

// The record of a system mode; the empty record installed during a replay.
PSEventProcs eventProcsOf(eSYSMODE AMode);
PSEventProcs emptyEventProcs();

// ---- The std procedures ----
void stdNone(TDrawInput&, TShiftState, const TPoint*);
void stdKeyDown(TDrawInput&, Word, Integer);
void stdShow(TDrawInput&, TMTC&);
bool stdExecute(TDrawInput&, const TPoint*, const TPoint*);
void stdForceEnd(TDrawInput& w, const TPoint* APos);
void stdNoForceEnd(TDrawInput&, const TPoint*);
// The common move (cursor position display) and double click (view tools).
void stdMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void stdDblClk(TDrawInput& w, TShiftState AShift, const TPoint* APos);

// ---- Painting, colour pick-up and single clicks ----
void paintLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void paintLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void paintLUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void rbtnPickDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void rbtnPickHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void rbtnPickUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void spuitDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void spuitHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void spuitUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void spuitMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void singleLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void singleMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos);

// ---- View tools ----
void zoomLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void zoomLDoubleClick(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void grabberDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void grabberHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void grabberUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void grabberDblClk(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void grabberKeyDown(TDrawInput& w, Word AVKey, Integer AKeyData);

}  // namespace vg
