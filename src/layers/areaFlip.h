// Mirrors and quarter turns of one layer's pixels about an area shared by several layers: the
// pixel work behind flipping or turning a group of layers together about their common bounds.
//
// Each procedure reads an area of the source layer's level-0 image and writes the result into
// the destination layer's level-0 image (the caller provides both, rebuilds the reduced levels
// and previews afterwards). Areas and rectangles are paper coordinates, right and bottom
// exclusive; a layer's image coordinates are paper coordinates plus its ViewPos, a selection's
// are paper coordinates plus its own view position.
//
// The flips work through a strip image the caller makes: one block of the source image high
// (left-right) or wide (top-bottom) and exactly as wide (high) as both the area and the
// rectangle. Strip coordinates are paper coordinates minus the offset, and the whole strip is
// mirrored, so the caller's strip size and offset place the mirror axis. A strip (or, for the
// selection forms, a strip channel) of any other shape is refused before anything is written.
// Every procedure ends by giving the destination's uniform blocks back.
#pragma once

#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/types.h"

namespace vg {

class CLayerData;
class CMaskData;

// Mirror left to right by whole block rows of the source (rows the area only partly covers
// are processed whole). False when the strip has the wrong shape or a layer has no image.
bool flipLayerAreaLR(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                     const sRect& ARect, TPoint AOffset);
// The same top to bottom by whole block columns.
bool flipLayerAreaTB(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                     const sRect& ARect, TPoint AOffset);
// The same, then the destination's reduced levels as updateMipmapCaches(true) makes them (the
// same bytes): where a destination block mirrors one full stored source block whole, its levels
// are the source's levels mirrored instead of reductions of the new level 0.
bool flipLayerAreaLRWithLevels(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                               const sRect& ARect, TPoint AOffset);
bool flipLayerAreaTBWithLevels(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                               const sRect& ARect, TPoint AOffset);
// Both work block by block (a destination block of one uniform source block stays uniform);
// the plain reference of both goes through the strip: each band read into it, the strip
// mirrored whole and written out (top to bottom with AByColumns).
bool flipLayerAreaStrip(CLayerData* ADst, CLayerData* ASrc, TMTC* AStrip, const sRect& AArea,
                        const sRect& ARect, TPoint AOffset, bool AByColumns);
// Only the selected part moves: the area keeps its unselected part, and the selected part of
// the rectangle, mirrored, is laid over it with the normal mix.
bool flipLayerAreaLRWithMask(CLayerData* ADst, CLayerData* ASrc, const CMaskData* ASelection,
                             TMTC* AStrip, TChannel* AStripChannel, const sRect& AArea,
                             const sRect& ARect);
bool flipLayerAreaTBWithMask(CLayerData* ADst, CLayerData* ASrc, const CMaskData* ASelection,
                             TMTC* AStrip, TChannel* AStripChannel, const sRect& AArea,
                             const sRect& ARect);
// A quarter turn clockwise (90) or counter-clockwise (270) of the source rectangle into the
// destination rectangle (transparent white read outside the source image), block by block:
// whole blocks that come out of one colour stay uniform. False when either rectangle misses
// its image.
bool rotateLayerArea90(CLayerData* ADst, CLayerData* ASrc, const sRect& ASrcRect,
                       const sRect& ADstRect);
bool rotateLayerArea270(CLayerData* ADst, CLayerData* ASrc, const sRect& ASrcRect,
                        const sRect& ADstRect);
// The plain reference of both: pixel by pixel.
bool rotateLayerAreaQuarterPlain(CLayerData* ADst, CLayerData* ASrc, const sRect& ASrcRect,
                                 const sRect& ADstRect, bool AClockwise);
// A half turn through a one-row strip of the area's width.
bool rotateLayerArea180(CLayerData* ADst, CLayerData* ASrc, const sRect& AArea,
                        const sRect& ADstRect);

}  // namespace vg
