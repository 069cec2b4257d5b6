// Layer compositing: the kernels that put one layer's pixels into something else, and the
// procedures that composite a separate 32-bit source (the flow image during an edit, a text
// layer's rendered text) with the attributes of a layer.
//
// The compositing members of CLayerData (bltToEx, mixToEx, bltWithEx, mixWith, ...) are declared
// in layers/layerData.h and defined in layerComposite.cpp (current generation) and
// layerCompositeOld.cpp (documents and recordings of layer-bind version 0x30003 and below).
//
// Every operation takes the layer-bind version of the document: up to kOldCompositeVersion the
// older arithmetic applies (a small table of merge kernels chosen by the pair of modes, else a
// mix record of the two layers' put kernels); above it, the layer's fnBlt / fnMix through the
// image core's drivers.
#pragma once

#include "core/TrueCnvs.h"
#include "core/blendTable.h"
#include "core/channel.h"
#include "core/mergeKernels.h"
#include "core/mixParam.h"
#include "core/modedef.h"
#include "core/pixelPut.h"
#include "core/types.h"
#include "core/vch.h"

namespace vg {

class CLayerData;

// Versions up to this one (inclusive) composite with the older generation.
inline constexpr Cardinal kOldCompositeVersion = 0x30003;
// Merges of dithering layers dither only above this version.
inline constexpr Cardinal kDitherMergeVersion = 0x50000;

// Whether mixWithEx and bltWithEx of src at this version treat each pixel alone, so that the
// source box can be cut into pieces with the same bytes: not the older generation, not a
// dithering merge (its generator runs along the drawing).
bool composesPixelByPixel(const CLayerData* src, Cardinal version);
// Whether mixWithEx of src at this version is its image's bltWithEx at its opacity with
// mixPixelStd alone: the normal mode, no tone, layer mask or dithering.
bool mixesByNormalBlt(const CLayerData* src, Cardinal version);

// ---- Kernels ----
// The image core's alpha-weighted puts under the names the compositing code knows them by:
// each is the plain put at weight mul255(weight, source alpha).
inline constexpr fptrPixelPut4core putPixelMulBySourceAlpha = putPixelMulA;
inline constexpr fptrPixelPut4core putPixelAddBySourceAlpha = putPixelAddA;
inline constexpr fptrPixelPut4core putPixelSubBySourceAlpha = putPixelSubA;
// blendPixelBySourceAlpha (core/pixelPut.h) is already named so.
// Layer over layer: blendPixelAlphaOver at mul255(weight, source alpha).
inline constexpr fptrPixelPut4core mergePixelOver = blendPixelAlphaOverBySrcAlpha;
// mergePixelMul and mergePixelAdd are the image core's (core/mergeKernels.h).

// The merge kernel of a layer of mode m merged into another layer: multiply for LM_MUL, add
// for LM_ADD and LM_SUB (two subtract layers merge by adding), over for LM_STD and
// LM_PASSTHROUGH, the image core's merge kernel of the mode otherwise. Nil past the table.
fptrPixelPut4core layerMergeKernel(TLayerMode m);

// ---- Older generation: merge-kernel table and mix record ----
// The first entries of the six-entry table {destination mode, source mode, kernel} that apply
// to a version whose low word is lowWord: 0 and 1 -> 2, 2 -> 4, 3 and above -> 6.
Integer oldMergeKernelCount(Cardinal lowWord);
// The kernel of the first applicable entry whose modes match; nil when none does.
fptrPixelPut4core findOldMergeKernel(TLayerMode dstMode, TLayerMode srcMode, Cardinal lowWord);
// {c0: the larger of both c0 words (unsigned); flags: the source record's, plus mtfNopSrcTP
// when nopSrcTP; fnPut1: the destination's fnPut; fnPut2: the source's fnPut}.
sTCMixParam makeOldMixParam(const SLayerParam& dst, const SLayerParam& src, bool nopSrcTP);
// Bit 16 of a layer-bind version asks the older mix to leave weight-0 source pixels alone.
inline bool versionNopSrcTP(Cardinal version) { return (version & 0x10000u) != 0; }

// One pixel of the older mix into an image (LM_STD destination record): D, the weighted
// source S at weight C = mul255(S alpha, sA). Exposed for the tests' reference.
void mixPixelBefore55(psBGRA dst, Cardinal col, Cardinal sA, const sTCMixParam& mix);

// ---- Compositing a separate source image with a layer's attributes ----
// Weight AAlpha = mul255(min(alpha, 255), layer opacity). The kernels come from the program's
// blend table (fnBlt of the layer's mode; fnPutA up to kOldCompositeVersion), the mix
// procedures use the layer's own fnMix. A dithering layer is drawn stochastically with a copy
// of its generator, or with a freshly seeded one when freshSeed is set. The destination
// position and box are clipped in place where the drivers do so.
void bltLayerImage(TMTC* ADstImage, const TMTC* ASrcImage, psPos ADstPos, psBox ASrcBox,
                   const CLayerData* ALayer, Integer AMipmapIndex, Cardinal AVersion,
                   Cardinal AAlpha, bool AFreshSeed, const TPoint* APatternPos);
// With the layer's mask level (or any block mask) read in place by the image core's block-mask
// drivers: uniform blocks weigh by their value, rows and pixels outside the mask by its
// initAlpha. Without an enabled layer mask or with a nil mask, bltLayerImage.
void bltLayerImageWithMask(TMTC* ADstImage, const TMTC* ASrcImage, const CBlockVCH* AMask,
                           psPos ADstPos, psBox ASrcBox, const TPoint* AMaskPos,
                           const CLayerData* ALayer, Integer AMipmapIndex, Cardinal AVersion,
                           Cardinal AAlpha, bool AFreshSeed, const TPoint* APatternPos);
// The same with an 8-bit channel standing in for the layer mask (only pixels it covers).
void bltLayerImageWithChannel(TMTC* ADstImage, const TMTC* ASrcImage, const TChannel* AMask,
                              psPos ADstPos, psBox ASrcBox, const TPoint* AMaskPos,
                              const CLayerData* ALayer, Integer AMipmapIndex, Cardinal AVersion,
                              Cardinal AAlpha, bool AFreshSeed, const TPoint* APatternPos);
// The mix family: LM_PASSTHROUGH through the blend drivers, other modes the blt drivers, with
// the layer's fnMix. True unless the older path answers otherwise.
bool mixLayerImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ALayer, psPos ADstPos,
                   psBox ASrcBox, Integer AMipmapIndex, Cardinal AVersion, Cardinal AAlpha,
                   const TPoint* APatternPos);
// With a mask (block form as in bltLayerImageWithMask): the box is clipped in place against
// both images and the mask position moves with it; without an enabled layer mask or with a
// nil mask, mixLayerImage.
bool mixLayerImageWithMask(TMTC* ADstImage, const TMTC* ASrcImage, const CBlockVCH* AMask,
                           const CLayerData* ALayer, psPos ADstPos, psBox ASrcBox, psPos AMaskPos,
                           Integer AMipmapIndex, Cardinal AVersion, Cardinal AAlpha,
                           const TPoint* APatternPos);
bool mixLayerImageWithChannel(TMTC* ADstImage, const TMTC* ASrcImage, const TChannel* AMask,
                              const CLayerData* ALayer, psPos ADstPos, psBox ASrcBox,
                              psPos AMaskPos, Integer AMipmapIndex, Cardinal AVersion,
                              Cardinal AAlpha, const TPoint* APatternPos);
// mixLayerImage up to kOldCompositeVersion: the older merge kernel or mix record at
// destination factor 255 and source factor mul255(min(alpha, 255), layer opacity).
bool mixLayerImageBefore55(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ALayer,
                           psPos ADstPos, psBox ASrcBox, Cardinal AVersion, Cardinal AAlpha);

}  // namespace vg
