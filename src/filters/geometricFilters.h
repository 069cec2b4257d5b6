// The geometric and cell filters: polar coordinates (two generations), twirl and wave with their
// bilinear samplers (three wave generations), square and triangular tiles, mosaic, the flips,
// rotation and scaling reached only from recordings (three generations each), and the
// chromatic aberration. Each has its kernel (filling its row of the filter table), its menu
// command where a menu reaches it, its replay entries and the last-used record its repeat
// command reads; the dialogs live above. Recorded values are outside input: non-finite angles
// and phases are refused, and 16.16 positions are formed in 64 bits wherever a 32-bit sum could
// wrap on a large layer.
#pragma once

#include <cstdint>

#include "base/types.h"
#include "core/exUtils.h"
#include "document/filterRecords.h"
#include "filters/filterParams.h"

namespace vg {

class TPaper;
class TFlowImage;
class IFilterWindow;
class CFlt4Core;
class TMTC;

// ---- Polar coordinates (sFltObj2: mode b0, lock b1) ----
// Current generation (code 98): the alpha-weighted pixel average; code 55 the straight one.
bool kernelPolar(sFlt4Params* param, const void* obj, Integer len);
bool kernelPolarOld(sFlt4Params* param, const void* obj, Integer len);
// Both as first written, each pixel sampled through CScaleImageTMTC's virtual slots and put by
// itself: the references of the two above, which take the same samples in block runs.
bool kernelPolarPlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelPolarOldPlain(sFlt4Params* param, const void* obj, Integer len);
// How many columns kernelPolar and kernelPolarOld placed again with the scalar functions since
// start-up.
std::int64_t polarPlaceFallbacks();
// The 16.16 sample positions the polar kernels take for the n pixels from (x, y) in the working
// rectangle AMask in direction AMode (0: rectangular to polar, 1: back): AVector, eight columns
// at a time where the processor has AVX2 (qx and qy then hold n + 7), as kernelPolar finds them;
// else one by one with the scalar functions, as the plain kernels do.
void polarPositions(const sRect& AMask, Byte AMode, Integer x, Integer y, Integer n, bool AVector,
                    fixp* qx, fixp* qy);

// ---- Twirl (sFltObj2: angle s0, sampler b2) and wave (sFltObj2: counts b0 b1, strengths
// b2 b3, phase data1 single) ----
// Bilinear samples at a 16.16 position with 12-bit weights: the twist samplers clamp the
// neighbour at the last column and row, the wave samplers wrap it to the first; the Sat forms
// hold a colour quotient above 255 at 255, the others keep its low byte.
sBGRA twistSample(const TMTC* AImage, Cardinal x, Cardinal y);
sBGRA twistSampleSat(const TMTC* AImage, Cardinal x, Cardinal y);
sBGRA waveSample(const TMTC* AImage, Cardinal x, Cardinal y);
sBGRA waveSampleSat(const TMTC* AImage, Cardinal x, Cardinal y);
bool kernelTwist(sFlt4Params* param, const void* obj, Integer len);
// The twirl as first written, every pixel of dstRect tested and put by itself: the reference of
// kernelTwist, which writes the rows inside the ellipse's bounds in block runs.
bool kernelTwistPlain(sFlt4Params* param, const void* obj, Integer len);
// How many pixels kernelTwist placed again with the scalar cosine and sine since start-up.
std::int64_t twirlTurnFallbacks();
// AGeneration 0 (code 69), 1 (code 80) or 2 (code 85); any other value changes nothing.
bool kernelWave(sFlt4Params* param, const void* obj, Integer len, Integer AGeneration);
// The wave as first written (each position wrapped by a division, each pixel sampled and put
// through pointers): the reference of kernelWave, which writes block runs.
bool kernelWavePlain(sFlt4Params* param, const void* obj, Integer len, Integer AGeneration);
bool kernelWave0(sFlt4Params* param, const void* obj, Integer len);
bool kernelWave1(sFlt4Params* param, const void* obj, Integer len);
bool kernelWave2(sFlt4Params* param, const void* obj, Integer len);

// ---- Tiles (sFltObj4: shape b0, third colour b1, width data0.w1, colours data1..data3 with
// their opacity in alpha) and mosaic (sFltObj2: size data0, lock data1) ----
bool kernelTile(sFlt4Params* param, const void* obj, Integer len);
bool tileSquares(sFlt4Params* param, const void* obj, Integer len);
bool tileTriangles(sFlt4Params* param, const void* obj, Integer len);
bool kernelMosaic4(sFlt4Params* param, const void* obj, Integer len);
// The square tiles and the mosaic written pixel by pixel as first written (each selected pixel
// located and put by itself): the references of the kernels above, which write block runs.
bool tileSquaresPlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelTilePlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelMosaic4Plain(sFlt4Params* param, const void* obj, Integer len);

// ---- Flips (no record), rotation (sFltObj2: angle data0 single, lock b4, generation b5) and
// scaling (sFltObj4: width data0, height data1, lock b8, generation b9) ----
// Inside ARect (dstRect when nil) each pixel's alpha times its selection weight, div 255; false
// without a valid context or an image.
bool maskAlphaBySelection(TMTC* AImage, const sFlt4Params* param, const sRect* ARect);
bool kernelFlipH(sFlt4Params* param, const void* obj, Integer len);
bool kernelFlipV(sFlt4Params* param, const void* obj, Integer len);
bool kernelFlipBoth(sFlt4Params* param, const void* obj, Integer len);
// The flips as first written (the flow image copied whole, each pixel put by itself): the
// references of the three above, which read the flow image directly and write block runs.
bool kernelFlipHPlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelFlipVPlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelFlipBothPlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelRotate(sFlt4Params* param, const void* obj, Integer len);
bool kernelRotate2(sFlt4Params* param, const void* obj, Integer len);
bool kernelRotateOld(sFlt4Params* param, const void* obj, Integer len);
bool kernelScale(sFlt4Params* param, const void* obj, Integer len);
bool kernelScale2(sFlt4Params* param, const void* obj, Integer len);
bool kernelScaleOld(sFlt4Params* param, const void* obj, Integer len);
// The rotation and scaling as first written, each destination pixel sampled through
// CScaleImageFilter's virtual slots and put by itself: the references of kernelRotate/2 and
// kernelScale/2, which take the same samples in rows and write block runs.
bool kernelRotatePlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelRotate2Plain(sFlt4Params* param, const void* obj, Integer len);
bool kernelScalePlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelScale2Plain(sFlt4Params* param, const void* obj, Integer len);

// ---- Chromatic aberration (sFltObj6: red h, v; green h, v; blue h, v) ----
bool kernelChromaticAberration(sFlt4Params* param, const void* obj, Integer len);
// As first written (the flow rectangle copied, each pixel computed there, the copy put back
// whole): the reference of the row kernel above.
bool kernelChromaticAberrationPlain(sFlt4Params* param, const void* obj, Integer len);

// ---- Last-used values (the filters' defaults at start-up) ----
extern sFltObj2 gLastPolar;      // rectangular to polar
extern sFltObj2 gLastTwist;      // angle 50, saturating sampler
extern sFltObj2 gLastWave;       // one wave each way, strength 10, phase 0
extern sFltObj4 gLastTile;       // square, two colours, width 32, black at full opacity
extern sFltObj2 gLastMosaic4;    // size 16
extern sFltObj6 gLastChromatic;  // 5, 5 / 0, 0 / -5, -5
// The transparency lock of the runner's layer as a record stores it (0 without a layer).
Byte runnerLayerLock(const CFlt4Core& ARunner);
// The repeat records that take the runner's layer lock.
bool lastPolarParam(sFltObj2& ARecord, const CFlt4Core& ARunner);
bool lastMosaic4Param(sFltObj2& ARecord, const CFlt4Core& ARunner);
bool lastChromaticAberrationParam(sFltObj6& ARecord);

// ---- Menu commands ----
bool filterPolar(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterTwist(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterWave(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterTile(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterMosaic4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterChromaticAberration(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                               bool AUseStored);

// ---- Replay entries (APush off: nothing recorded, no undo) ----
bool eventFilterPolar(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                      bool APush, Byte AMode, Byte ALock);
bool eventFilterPolarOld(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush, Byte AMode, Byte ALock);
// The recorded 8 bytes.
bool eventFilterTwist(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                      bool APush, const void* ARecord);
// Generation 0: code 69, 1: code 80, anything else code 85.
bool eventFilterWave(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                     bool APush, const void* ARecord, Integer AGeneration);
// The recorded 16 bytes.
bool eventFilterTile(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                     bool APush, const void* ARecord);
bool eventFilterMosaic4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                        bool APush, Integer ASize, Integer ALock);
bool eventFilterFlipH(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                      bool APush);
bool eventFilterFlipV(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                      bool APush);
bool eventFilterFlipBoth(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush);
// The angle as the 32-bit pattern of the single.
bool eventFilterRotate(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                       bool APush, Cardinal AAngle, Byte ALock, Byte AGeneration);
bool eventFilterRotate2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                        bool APush, Cardinal AAngle, Byte ALock, Byte AGeneration);
bool eventFilterScale(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                      bool APush, Integer AWidth, Integer AHeight, Byte ALock, Byte AGeneration);
bool eventFilterScale2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                       bool APush, Integer AWidth, Integer AHeight, Byte ALock, Byte AGeneration);
// The six recorded offsets.
bool eventFilterChromaticAberration(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                                    void* AObject, bool APush, const Integer* AValues);

}  // namespace vg
