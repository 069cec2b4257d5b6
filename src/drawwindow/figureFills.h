// The fill tool's executors: a rectangle, an ellipse or a polygon (lasso) from view positions
// into the active layer or its layer mask, and the conversion of view positions to layer
// coordinates they share with the other figure tools.
#pragma once

#include <vector>

#include "core/types.h"

namespace vg {

class TDrawInput;

TPointF ViewPos2LayerPos(TDrawInput& w, TPoint AViewPos);
TPointF ViewPos2LayerMaskPos(TDrawInput& w, TPoint AViewPos);

bool fillExecRect(TDrawInput& w, const TPoint* A, const TPoint* B);
bool fillExecEllipse(TDrawInput& w, const TPoint* A, const TPoint* B);
bool fillExecPolygon(TDrawInput& w, const TPoint* A, const TPoint* B);
// The figure point list as the polygon to fill (the release position last); false for fewer
// than three points.
bool buildFillPolygon(TDrawInput& w, std::vector<TPointF>& AList, TPoint ALastPos);
// The FILL record's exeProc: the executor of the sub-mode's shape.
bool fillExecute(TDrawInput& w, const TPoint* A, const TPoint* B);

}  // namespace vg
