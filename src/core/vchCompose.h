// Compositing of a 32-bit image through a sparse block-channel mask: the CBlockImage forms of
// TMTC's blendToExWithMask, blendToExWithPatternAndMask, bltToExWithMask and
// bltToExWithPatternAndMask. src is the source image (the object of the TMTC members).
//
// AMask must be a CBlockVCH; any other class makes the call do nothing. The destination
// position and source box are clipped on copies against the destination and the source only;
// the mask position moves as the box moved. Mask rows outside the mask image, and pixels
// outside its block grid, take the mask's initAlpha; uncommitted blocks their uniform value.
// The weight nesting differs between committed blocks and the other cases (see each function).
#pragma once

#include "core/types.h"

namespace vg {

class TMTC;
class CBlockImage;
class CPatObj;

// committed: mul255(AAlpha, m); otherwise mul255(AAlpha, u) (u: initAlpha or the block value).
void blendToExWithMask(const TMTC* src, TMTC* ADstImage, const CBlockImage* AMask,
                       const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                       Cardinal AAlpha, fptrPixelPut4core ABlendFunc);
// APattern must be a CPat8, asked at the source coordinates of each pixel.
// committed: mul255(mul255(AAlpha, v), m); otherwise mul255(mul255(AAlpha, u), v).
void blendToExWithPatternAndMask(const TMTC* src, TMTC* ADstImage, const CPatObj* APattern,
                                 const CBlockImage* AMask, Integer AMipmapIndex,
                                 const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                                 Cardinal AAlpha, fptrPixelPut4core ABlendFunc);
// mul255(mul255(AAlpha, m or u), sA).
void bltToExWithMask(const TMTC* src, TMTC* ADstImage, const CBlockImage* AMask,
                     const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                     Cardinal AAlpha, fptrPixelPut4core ABlendFunc);
// The pattern is asked at APatternPos (moved as the destination was by clipping) or, when nil,
// at the clipped destination position. mul255(mul255(mul255(AAlpha, m or u), v), sA).
void bltToExWithPatternAndMask(const TMTC* src, TMTC* ADstImage, const CPatObj* APattern,
                               const CBlockImage* AMask, Integer AMipmapIndex,
                               const TPoint* ADstPos, const TPoint* AMaskPos, const sBox* ASrcBox,
                               const TPoint* APatternPos, Cardinal AAlpha,
                               fptrPixelPut4core ABlendFunc);

}  // namespace vg
