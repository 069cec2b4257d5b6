// A hard round pencil without smoothing or colour mixing: the plain brush of stroke tests.
#pragma once

#include "brush/brushParam.h"

namespace vg::test {

inline TBrushParam pencil(Single diameter, Byte mode = 0) {
  TBrushParam bp;
  bp.Init();
  bp.mode = mode;
  bp.diameter = diameter;
  bp.hardness = 1.0f;
  bp.opacity = 100.0f;
  bp.smooth = 0;
  bp.mixColor = 0;
  return bp;
}

}  // namespace vg::test
