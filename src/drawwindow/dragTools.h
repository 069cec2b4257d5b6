// The drag tools: the move tools (the selected layers, the selected pixels of them, the
// selection outline, or layers and selection together), the gradient dragged onto the active
// layer and the crop box. A move is shown at once and kept pending (the layers and the
// selection sit at their new places) until the next operation commits it as one recorded
// step, or drops it; the gradient and the crop act on the release. The free-transform
// sub-modes share this record and hand their pointer events to the transform tool.
#pragma once

#include "core/modedef.h"
#include "core/types.h"
#include "drawwindow/eventProcs.h"

namespace vg {

class IInputMainWindow;
class TDrawInput;
class TPaper;
class TMTC;

// The drag state of a window between a press and its release.
struct SDragState {
  bool FCanDrag = false;  // the press started a drag that may go on
  TPoint tmpPos{}, tmpPos2{};
};

// ---- The DRAG record ----
void dragLDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void dragLHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void dragLUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void dragDblClk(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void dragRDown(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void dragRHold(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void dragRUp(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void dragMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos);
void dragKeyDown(TDrawInput& w, Word AVKey, Integer AKeyData);
void dragShow(TDrawInput& w, TMTC& AImage);
void dragForceEnd(TDrawInput& w, const TPoint* APos);

// The drag mode of the current tool sub-mode; false for tools without one.
bool isDragMode(const TDrawInput& w, eDRAGMODE& AMode);
bool isTransformDragMode(eDRAGMODE AMode);

// ---- Geometry ----
// A client position snapped to the grid of whole paper pixels at zoom AZoom (whole zoom steps,
// at least 1); for a right or bottom corner (ALeft false) above 100 % it is then moved back
// by one zoomed pixel and one client pixel.
TPoint calcViewBoundAt(TPoint APos, Single AZoom, bool ALeft);
void calcViewBound(const TDrawInput& w, TPoint& APos, bool ALeft);
// The paper offset of a pointer move AFrom -> ATo on a view turned by (cos, sin), mirrored or
// not, at zoom AZoom; true when not (0, 0).
bool viewDeltaToPaperAt(TPoint AFrom, TPoint ATo, Single ACos, Single ASin, bool AMirror,
                        Single AZoom, Integer& dx, Integer& dy);
bool viewDeltaToPaper(const TDrawInput& w, TPoint APos, Integer& dx, Integer& dy);
// Keeps the larger component only (on a tie, dy).
void dragAxisLock(Integer& dx, Integer& dy);
void dragSetFirstPos(TDrawInput& w, TPoint APos);

// ---- The pending move ----
// The layers a move takes, from the top down; their number.
Integer makeLayerMoveList(TDrawInput& w);
// Puts the listed layers back where the move began and empties the list; whether it had
// entries.
bool restoreLayerMoveList(TDrawInput& w);
bool beginMoveLayer(TDrawInput& w, bool AArea, bool ACopy);
void beginMoveSelect(TDrawInput& w);
void beginMoveLayerSelect(TDrawInput& w);
void moveLayerView(TDrawInput& w, TPoint APos, Integer dx, Integer dy);
void moveLayerBy(TDrawInput& w, Integer dx, Integer dy);
void moveLayerSelectBy(TDrawInput& w, Integer dx, Integer dy);
void dragKeyMove(TDrawInput& w, Word AVKey);
// The commit of each pending kind (0, 1, 2 and 3).
void drag_exeMoveLayer(TDrawInput& w, Integer dx, Integer dy, bool AMoveMask);
void drag_exeMoveLayerSelectArea(TDrawInput& w);
void drag_exeMoveSelect(TDrawInput& w, TPoint AOffset);
void drag_exeMoveLayerSelect(TDrawInput& w, TPoint AOffset);

// ---- Gradient and crop ----
// Makes the box from p0 to p1 square: the larger extent wins, the signs stay; p1 moves.
void dragCorrectSquare(TPointF p0, TPointF& p1);
// The palette's active gradient (its colour stops and attributes) handed to the document
// before a gradient fill or a stroke that paints in the gradient's colours.
void handPaletteGradient(IInputMainWindow& AMain, TPaper& APaper);
// True when the document changed.
bool dragLUp_gradation(TDrawInput& w, TShiftState AShift, TPoint APos);
bool dragLUp_crop(TDrawInput& w, TShiftState AShift, TPoint APos);

}  // namespace vg
