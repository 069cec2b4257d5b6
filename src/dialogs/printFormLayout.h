// The arithmetic of the print preview dialog: copy sizes fitted to the printable area, the
// centred block, the limits of the scale, position and size fields, the paper and the block in
// the preview box, and what a press in the box catches. Lengths are printer dots unless a unit
// is named.
#pragma once

#include <QString>

#include "base/types.h"
#include "core/xUnit.h"
#include "ui/memoryGraphic.h"

namespace vg::dialogs {

using ui::TPointSingle;

struct TRangeSingle {
  Single MinValue = 0, MaxValue = 0;
};

enum TPrintPreviewPart : Byte {
  pppNone,
  pppLeftTop,
  pppRightTop,
  pppLeftBottom,
  pppRightBottom,
  pppInner,
};

// One copy fitted into the printable area divided rx x ry times, the image's proportions kept.
TPointSingle fitPrintCopy(const TRect& APrintable, Integer ARepeatX, Integer ARepeatY,
                          sSize AImage);
// The block's top left that centres it on the whole paper.
TPointSingle centrePrintBlock(sSize APhysical, TPointSingle ACopy, Integer ARepeatX,
                              Integer ARepeatY);

// The scale field's limits: in "論理 %" (printer dots per image pixel x 100) the shorter side
// printing 10 mm and the longer 1000 mm at ADpiX; in "%" the same at the image's resolution.
void printScaleRanges(sSize AImage, Integer APPI, Integer ADpiX, TRangeSingle& AScaleRange,
                      TRangeSingle& APhysicalRange);
// A position field: +-25000 mm in the unit at the resolution.
TRangeSingle printPositionRange(Single AResolution, TUnitType AUnit);
// A size field whose side is ARatio times the other side in pixels: the shorter side at least
// 10 mm, the longer at most 1000 mm, in the unit.
TRangeSingle printSizeRange(Single ARatio, Single AResolution, TUnitType AUnit);
// The step of a position or size field: 1 for dots and mm, 0.1 for inch and cm.
Single printFieldStep(TUnitType AUnit);
// A length in pixels or dots as text in the unit: "%1.0f" for pixels, "%1.2f" otherwise.
QString formatPrintLength(Single ALength, Single AResolution, TUnitType AUnit);

// The paper in a preview box of ABox pixels, its frame included, centred.
TRect previewPaperRect(sSize ABox, sSize APhysical);
// The block of copies in the preview, inside AInner (which stands for the whole paper).
TRect previewBlockRect(const TRect& AInner, sSize APhysical, TPointSingle AOffset,
                       TPointSingle ACopy, Integer ARepeatX, Integer ARepeatY);
// What a press at APoint catches: a corner handle of the block's frame (11 x 11 squares
// centred on its corner pixels), else the block's inside unless the block is centred.
TPrintPreviewPart previewPartAt(const TRect& ABlock, TPoint APoint, bool ACentred);

}  // namespace vg::dialogs
