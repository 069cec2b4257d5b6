// What the rulers draw with: segments of one colour written pixel by pixel (alpha included)
// into the ruler image, clipped to it; segments whose bounding box misses the image, or that
// have an end that is not a finite number, are not drawn.
#pragma once

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

void drawRulerSegment(TMTC& image, TPointF a, TPointF b, Cardinal color);
// A segment drawn only when one of its ends lies inside the image.
void drawRulerSegmentIfEndInside(TMTC& image, TPointF a, TPointF b, Cardinal color);

}  // namespace vg
