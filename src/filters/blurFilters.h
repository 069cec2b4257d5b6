// The blur, sharpen and neighbourhood filters: blur and strong blur (two kernel generations
// each), sharpen, strong and custom sharpen, find edges, the gaussian blur (two generations,
// the current one on worker threads), motion and zoom blur with their two-point samplers, the
// custom 5 x 5 matrix, emboss and the brightness median. Each has its kernel (filling its row
// of the filter table), its menu command, its replay entries and the last-used values its
// repeat command reads; the dialogs live above. Recorded values are outside input: every
// float-to-integer step saturates, sums are 64-bit where a hostile value could overflow them.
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

// A single to 16.16, rounded to nearest (halves to even) as floatToFix, but held at the ends
// of the 32-bit range and NaN taken as 0.
fixp floatToFixSat(Single x);

// A 16.16 sample point formed in 64 bits, held where the pixel-sized box around it cannot
// overflow (every such point lies far outside any image, where the area samplers agree).
fixp insetSamplePoint(std::int64_t APos);

// ---- Fixed convolutions (no record; custom sharpen sFltObj2 with the amount as data0) ----
bool kernelBlur(sFlt4Params* param, const void* obj, Integer len);
bool kernelBlurOld(sFlt4Params* param, const void* obj, Integer len);
bool kernelBlurStrong(sFlt4Params* param, const void* obj, Integer len);
bool kernelBlurStrongOld(sFlt4Params* param, const void* obj, Integer len);
bool kernelSharp4(sFlt4Params* param, const void* obj, Integer len);
bool kernelSharpStrong4(sFlt4Params* param, const void* obj, Integer len);
// The side weight f of the custom-sharpen table: Trunc((a * 240^1.5 + 0.5)^(2/3)); 0 when
// that is not a number.
Integer sharpCustomSide(Single AAmount);
bool kernelSharpCustom4(sFlt4Params* param, const void* obj, Integer len);
bool kernelFindEdge(sFlt4Params* param, const void* obj, Integer len);

// ---- Gaussian blur (sFltObj2: sigma as data0) ----
// The half width of sigma: Trunc(sigma * 3 + 0.5) (product single, sum double).
Integer gaussHalfWidth(Single ASigma);
// ATable[i + ACount] = Trunc(single(exp(-(i * i) / (2 sigma^2)) * 2048)) for i = -ACount..ACount.
void makeGaussWeightTable(Integer* ATable, Single ASigma, Integer ACount);
// The older kernel's two 16.16 tables of ARowCount and AColCount entries, each normalised, and
// their radii.
void makeGaussKernels(Integer* ARowTable, Integer* AColTable, double ASigma, Integer ARowCount,
                      Integer AColCount, Integer& ARowRadius, Integer& AColRadius);
// The two passes of the current kernel over the band [AStart, AEnd) of rows (of the work
// rectangle E) or columns; weights ACount = 2e + 1. Row pass: F -> T (T transposed against E);
// column pass: T -> F through the selection weight.
void gaussBlurRows(const TMTC* ASrc, TMTC* ADst, const Integer* AWeights, Integer ACount,
                   const sRect& ADstRect, const sRect& ACalcRect, Integer AStart, Integer AEnd);
void gaussBlurColumns(const sFlt4Params* AParam, const TMTC* ASrc, TMTC* ADst,
                      const Integer* AWeights, Integer ACount, const sRect& ADstRect,
                      const sRect& ACalcRect, Integer AStart, Integer AEnd);
// The same passes as first written (scattered sums, integer divisions): the reference.
void gaussBlurRowsPlain(const TMTC* ASrc, TMTC* ADst, const Integer* AWeights, Integer ACount,
                        const sRect& ADstRect, const sRect& ACalcRect, Integer AStart,
                        Integer AEnd);
void gaussBlurColumnsPlain(const sFlt4Params* AParam, const TMTC* ASrc, TMTC* ADst,
                           const Integer* AWeights, Integer ACount, const sRect& ADstRect,
                           const sRect& ACalcRect, Integer AStart, Integer AEnd);
bool kernelGauss(sFlt4Params* param, const void* obj, Integer len);
// kernelGauss with the plain passes on the calling thread.
bool kernelGaussPlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelGaussOld(sFlt4Params* param, const void* obj, Integer len);

// ---- Motion and zoom blur ----
// The mean of the bilinear samples at two 16.16 points (already inside the image), colours
// weighted by alpha; 0x00FFFFFF when nothing is covered. The first keeps the low byte of each
// channel, the clamped one takes anything above 254 as 255.
Cardinal sampleBilinearPair(const TMTC* ASrc, fixp APx, fixp APy, fixp AQx, fixp AQy);
Cardinal sampleBilinearPairClamped(const TMTC* ASrc, fixp APx, fixp APy, fixp AQx, fixp AQy);
// The passes of halving step of a distance or amount: 1 -> 1, 2..3 -> 2, ... 64..127 -> 7.
Integer blurPassCount(Integer ADistance);
// sFltObj2: distance b0, version b1, angle s1 (version 0: data1 single).
bool kernelBlurMove4(sFlt4Params* param, const void* obj, Integer len);
// sFltObj2: centre offsets s0, s1; amount data1.b0, version data1.b2.
bool kernelBlurZoom(sFlt4Params* param, const void* obj, Integer len);

// ---- Custom matrix and emboss ----
// sFltObjComplex (54 bytes) with count 1, eachLen and allLen 108 and its SFltCustom.
bool kernelCustom55(sFlt4Params* param, const void* obj, Integer len);
// sFltObj4: angle, height (single), amount in percent.
bool kernelEmboss4(sFlt4Params* param, const void* obj, Integer len);

// ---- Median of brightness (sFltObj2: radius b0, alpha lock b1) ----
// The four bytes of AColor from the histograms (alpha with AAlphaLimit, colours with
// AColorLimit); a byte whose search finds nothing keeps its value.
void medianPick(Cardinal& AColor, const Cardinal* AHistR, const Cardinal* AHistG,
                const Cardinal* AHistB, const Cardinal* AHistA, Cardinal AColorLimit,
                Cardinal AAlphaLimit);
bool kernelMedian4(sFlt4Params* param, const void* obj, Integer len);
// Every pixel from its own clamped square, without the sliding histograms: the reference.
bool kernelMedian4Plain(sFlt4Params* param, const void* obj, Integer len);

// ---- Last-used values (the filters' defaults at start-up) ----
extern sFltObj2 gLastSharpCustom4;  // amount 0.3
extern sFltObj2 gLastGauss;         // sigma 1.0
extern sFltObj2 gLastBlurMove4;     // distance 1, version 2, angle 0
// The zoom blur's centre offsets, amount and version as its record holds them, and the work
// rectangle they were given for (256 x 256 at start-up).
extern sFltObj2 gLastBlurZoom;
extern Integer gLastBlurZoomWidth, gLastBlurZoomHeight;
extern SFltCustom gLastCustom55Data;  // the default matrix, divisor 4, offset 0
extern sFltObjComplex gLastCustom55;  // count 1, 108 bytes, pointing at gLastCustom55Data
extern sFltObj4 gLastEmboss4;         // angle 120 (record terms), height 3.0, amount 100
extern sFltObj2 gLastMedian4;         // radius 8
// The default matrix of the custom filter.
void defaultCustom55(SFltCustom& AData);
// The repeat records (the runner gives the work rectangle and the layer's lock).
bool lastSharpCustom4Param(sFltObj2& ARecord);
bool lastGaussParam(sFltObj2& ARecord);
bool lastBlurMove4Param(sFltObj2& ARecord);
// False, and nothing runs, before a work rectangle size is known; the offsets scaled to the
// runner's work rectangle, whose size becomes the last one.
bool lastBlurZoomParam(sFltObj2& ARecord, const CFlt4Core& ARunner);
bool lastCustom55Param(sFltObjComplex& ARecord, SFltCustom& AData);
bool lastEmboss4Param(sFltObj4& ARecord);
bool lastMedian4Param(sFltObj2& ARecord, const CFlt4Core& ARunner);

// ---- Menu commands ----
bool filterBlur(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterBlurStrong(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                      bool AUseStored);
bool filterSharp4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterSharpStrong4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                        bool AUseStored);
bool filterSharpCustom4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                        bool AUseStored);
bool filterFindEdge(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                    bool AUseStored);
bool filterGauss(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterBlurMove4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                     bool AUseStored);
bool filterBlurZoom(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                    bool AUseStored);
bool filterCustom55(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                    bool AUseStored);
bool filterEmboss4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterMedian4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);

// ---- Replay entries (APush off: nothing recorded, no undo) ----
// ACurrent: codes 64 and 65; otherwise the older kernels of codes 0 and 1.
bool eventFilterBlur(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                     bool APush, bool ACurrent);
bool eventFilterBlurStrong(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                           bool APush, bool ACurrent);
bool eventFilterSharp4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                       bool APush);
bool eventFilterSharpStrong4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                             bool APush);
bool eventFilterFindEdge(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush);
// The amount as the 32-bit pattern of the single.
bool eventFilterSharpCustom4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                             bool APush, Cardinal AAmount);
// The record's 8 bytes (codes 112 and 67).
bool eventFilterGauss(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                      bool APush, const sFltObj2& ARecord);
bool eventFilterGaussOld(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush, const sFltObj2& ARecord);
// Distance, version, the angle cell and the version-0 angle as the pattern of a single.
bool eventFilterBlurMove4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                          bool APush, Byte ADistance, Byte AVersion, SmallInt AAngle,
                          Cardinal AOldAngle);
bool eventFilterBlurZoom(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush, const sFltObj2& ARecord);
bool eventFilterCustom55(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush, const SFltCustom* AData);
bool eventFilterEmboss4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                        bool APush, Integer AAngle, Cardinal AHeight, Integer AAmount);
bool eventFilterMedian4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                        bool APush, const sFltObj2& ARecord);

}  // namespace vg
