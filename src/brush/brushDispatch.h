// The brush settings the user edits, as every object that paints receives them: the working
// settings (TPaintParam) written into the engine's records, and those records composed into
// the version-6 brush record with the stroke's colours and the nib's pattern. The values reach
// the version-6 brush through the records' integer fields, so they are quantised to the
// records' steps (diameter 1/50 px, roundness and hardness 1/1000, angle 1/10 degree).
#pragma once

#include "brush/brushParam.h"
#include "brush/gradeMap.h"
#include "brush/penParam.h"
#include "brush/strokeParam.h"

namespace vg {

class TPaintParam;
class TStroke;
class CPenShapeObj;

// The engine records of one brush, written in this order from the settings.
struct SBrushRecords {
  SStrokeParam stroke{};
  SPenParam pen{};
  SPenAttr attr{};
  SGradeMapParam grade{};
  SPenRenderAttr render{};
};
SBrushRecords writeBrushRecords(const TPaintParam& ASettings);

// The version-6 brush of the records: the defaults of TBrushParam::Init, the records' values,
// the stroke's foreground and background colours, and the nib's pattern (nil nib: none).
TBrushParam composeBrushParam(const SBrushRecords& ARecords, const TStroke& AStroke,
                              CPenShapeObj* ANib);

}  // namespace vg
