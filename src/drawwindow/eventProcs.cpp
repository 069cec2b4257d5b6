/*
 * Maps each system mode to a constant table of callbacks and supplies the std fallbacks that the
 * tables share. A lookup hands out a pointer into static data, so callers hold no ownership and
 * the pointer stays valid. Slots a mode has no use for are filled with a do-nothing procedure
 * rather than null. Among the fallbacks defined here, stdForceEnd is the one with real work: it
 * ends a press in progress through the window's current record and then clears the state that the
 * press left behind.
 */
#include "drawwindow/eventProcs.h"

#include "drawwindow/dragTools.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/figureFills.h"
#include "drawwindow/figureTools.h"
#include "drawwindow/rulerTools.h"
#include "drawwindow/selectTools.h"
#include "drawwindow/textTool.h"

namespace vg {

void stdNone(TDrawInput&, TShiftState, const TPoint*) {}
void stdKeyDown(TDrawInput&, Word, Integer) {}
void stdShow(TDrawInput&, TMTC&) {}
bool stdExecute(TDrawInput&, const TPoint*, const TPoint*) { return false; }
void stdNoForceEnd(TDrawInput&, const TPoint*) {}

// With a position, the held button ends as if released there, so the tool's release procedure
// runs. With null, the button's flag is dropped and the tool is not called. st refers to the
// window's own state, so changes made by a release procedure are seen by the later tests.
void stdForceEnd(TDrawInput& w, const TPoint* APos) {
  TDrawWindow& win = w.window();
  TDrawWindowState& st = win.FDrawWindowState;
  PSEventProcs procs = w.eventProcs();
  auto has = [&](TDrawWindowStateItem s) { return (st & stateBit(s)) != 0; };
  // One button is ended per call, in the order left, right, middle. With left and right both held,
  // this chain releases the left and does not touch the right flag.
  if (has(stLBtn)) {
    if (APos != nullptr && procs && procs->onLUp) procs->onLUp(w, ssLeft, APos);
    // Cleared after the call, so the release procedure still finds its button marked as held when
    // it starts.
    st &= ~stateBit(stLBtn);
  } else if (has(stRBtn)) {
    if (APos != nullptr && procs && procs->onRUp) procs->onRUp(w, ssRight, APos);
    st &= ~stateBit(stRBtn);
  } else if (has(stMBtn)) {
    // The record has no slots for the middle button, so its release goes through the left
    // procedure with ssLeft.
    if (APos != nullptr && procs && procs->onLUp) procs->onLUp(w, ssLeft, APos);
    st &= ~stateBit(stMBtn);
  }
  // Read before the loop below clears stShowGlyph. The redraw waits until the flags and the auto
  // scroll are down.
  const bool glyph = has(stShowGlyph);
  w.unhookSysMode(false);
  for (TDrawWindowStateItem s : {stFirst, stDirty, stIgnore, stMultiSelect, stShowGlyph})
    st &= ~stateBit(s);
  w.stopAutoScroll();
  if (glyph) win.UpdateView();
  if (APos != nullptr)
    w.UpdateControls(APos->x, APos->y);
  else
    w.UpdateControls();
}

namespace {

// clang-format off
// One record per system mode, in the order of eSYSMODE.
constexpr SEventProcs kRecords[SYSMODE_MAX_NUM] = {
    // SYSMODE_PAINT
    {paintLDown, paintLHold, paintLUp, stdDblClk, rbtnPickDown, rbtnPickHold, rbtnPickUp, stdNone,
     stdMouseMove, stdKeyDown, stdShow, stdExecute, stdForceEnd},
    // SYSMODE_ZOOM
    {zoomLDown, stdNone, stdNone, zoomLDoubleClick, zoomLDown, stdNone, stdNone, zoomLDoubleClick,
     stdMouseMove, stdKeyDown, stdShow, stdExecute, stdForceEnd},
    // SYSMODE_SPUIT
    {spuitDown, spuitHold, spuitUp, stdDblClk, spuitDown, spuitHold, spuitUp, stdNone,
     spuitMouseMove, stdKeyDown, stdShow, stdExecute, stdForceEnd},
    // SYSMODE_GRABBER
    {grabberDown, grabberHold, grabberUp, grabberDblClk, grabberDown, grabberHold, grabberUp,
     stdNone, stdMouseMove, grabberKeyDown, stdShow, stdExecute, stdForceEnd},
    // SYSMODE_SINGLE
    {singleLDown, stdNone, stdNone, stdDblClk, rbtnPickDown, rbtnPickHold, rbtnPickUp, stdNone,
     singleMouseMove, stdKeyDown, stdShow, stdExecute, stdForceEnd},
    // SYSMODE_DRAG
    {dragLDown, dragLHold, dragLUp, dragDblClk, dragRDown, dragRHold, dragRUp, stdNone,
     dragMouseMove, dragKeyDown, dragShow, stdExecute, dragForceEnd},
    // SYSMODE_DRAW
    {drawLDown, drawLHold, figureLUp, figureDblClk, figureRDown, figureRHold, figureRUp, stdNone,
     drawMouseMove, figureKeyDown, drawShow, drawExecute, stdForceEnd},
    // SYSMODE_FILL
    {fillLDown, fillLHold, figureLUp, figureDblClk, figureRDown, figureRHold, figureRUp, stdNone,
     fillMouseMove, figureKeyDown, fillShow, fillExecute, stdForceEnd},
    // SYSMODE_SELECT
    {selectLDown, selectLHold, selectLUp, figureDblClk, figureRDown, figureRHold, figureRUp,
     stdNone, selectMouseMove, selectKeyDown, selectShow, selectExecute, stdForceEnd},
    // SYSMODE_TEXT
    {textLDown, textLHold, textLUp, textDblClk, rbtnPickDown, rbtnPickHold, rbtnPickUp, stdNone,
     textMouseMove, textKeyDown, stdShow, stdExecute, stdForceEnd},
    // SYSMODE_RULER
    {rulerLDown, rulerLHold, rulerLUp, rulerDblClk, rbtnPickDown, rbtnPickHold, rbtnPickUp,
     stdNone, rulerMouseMove, rulerKeyDown, stdShow, stdExecute, stdForceEnd},
};

// Its forced end is stdNoForceEnd, so ending input through this record releases no button and
// clears no state.
constexpr SEventProcs kEmptyRecord = {
    stdNone, stdNone, stdNone, stdNone, stdNone, stdNone, stdNone, stdNone,
    stdNone, stdKeyDown, stdShow, stdExecute, stdNoForceEnd};
// clang-format on

}  // namespace

PSEventProcs eventProcsOf(eSYSMODE AMode) {
  // A value at or past the table's end gets the paint record, so the result is never null.
  return AMode < SYSMODE_MAX_NUM ? &kRecords[AMode] : &kRecords[SYSMODE_PAINT];
}

PSEventProcs emptyEventProcs() { return &kEmptyRecord; }

}  // namespace vg
