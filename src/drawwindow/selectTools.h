// The selection and fill shape tools: a rectangular, elliptic, polygonal or lasso selection
// combined with the existing one, and the same four shapes filled on the active layer (or its
// layer mask). Both families collect their points, guides and multi-click state with the figure
// tools' machinery and differ in the modifier options they read, the guide style and the
// document operation they end with. Also here: the keyboard nudge of the selection and the
// pending object move, which accumulates a move without recording it and is committed (one
// recorded event) or cancelled before any other operation.
#pragma once

#include <vector>

#include "core/modedef.h"
#include "core/types.h"
#include "document/selectMover.h"
#include "drawwindow/eventProcs.h"

namespace vg {

class TDrawInput;
class TMTC;

// One layer a pending move takes: where its image (a raster layer's ViewPos, a text layer's
// box position) and its layer mask were when the move began, and what of it moves.
struct SLayerMoveInfo {
  Integer idx = 0;
  TPoint viewPos{};
  eMoveTarget target = mtLayerImage;
  TPoint maskViewPos{};
};

// A move shown at once and recorded only when committed.
struct SPendingMove {
  eDRAGMODE FDragObjectType = DRAGMODE_MOVE_SELECT;
  Integer FDragMoveObjectOffsetX = 0, FDragMoveObjectOffsetY = 0;
  TPoint FOrgObjectPos{};
  sRect FDragObjectRect{}, FDragObjectHoldRect{};
  std::vector<SLayerMoveInfo> FLayerPosList;
};

// ---- The SELECT record ----
void selectLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void selectLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void selectLUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void selectMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void selectKeyDown(TDrawInput& w, Word AVKey, Integer AKeyData);
void selectShow(TDrawInput& w, TMTC& AImage);
bool selectExecute(TDrawInput& w, const TPoint* A, const TPoint* B);
bool selectExecRect(TDrawInput& w, const TPoint* A, const TPoint* B);
bool selectExecEllipse(TDrawInput& w, const TPoint* A, const TPoint* B);
bool selectExecPolygon(TDrawInput& w, const TPoint* A, const TPoint* B);

// ---- The FILL record (its executors are the figure fills) ----
void fillLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void fillLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void fillMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void fillShow(TDrawInput& w, TMTC& AImage);

// Modifier options of the two families.
bool isSelectAspectLock(TDrawInput& w);
bool isSelectCenter(TDrawInput& w);
bool isFillAspectLock(TDrawInput& w);
bool isFillCenter(TDrawInput& w);

// The selection cursor at the pointer (the program's cursor numbers).
void select_cursorHover(TDrawInput& w, TPoint APos);
// Moves the selection by a step without recording it.
void nudgeSelection(TDrawInput& w, Integer dx, Integer dy);
// Commits the pending move (one recorded event) or drops it.
void dragMoveObjectExecute(TDrawInput& w);
void dragMoveObjectCancel(TDrawInput& w);

}  // namespace vg
