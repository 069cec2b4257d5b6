// The filter operations that only replay reaches: older generations whose packets the current
// commands no longer write. Each takes the document, the flow image (bound to the layer by the
// caller), the layer index, a working-copy slot (nil: the operation makes and frees its own
// copy of the layer image), the record flag (the player passes false: nothing recorded, no
// undo) and the packet's parameters, and answers whether the filter ran.
#pragma once

#include "base/types.h"

namespace vg {

class TPaper;
class TFlowImage;
class CBlockVMTC;
struct SFltFloor;
struct SFltTile2;
struct SFltRock2;
struct SFltLight;

// Forwarded to the current runner's entries: the blurs with their older kernel (the protect
// choice is passed on and not used), the colour balance with the three recorded words.
bool orgEventFilterBlur(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                        bool APush, bool AProtect);
bool orgEventFilterBlurStrong(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                              CBlockVMTC*& ACopy, bool APush, bool AProtect);
bool orgEventFilterColorBalance(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                                CBlockVMTC*& ACopy, bool APush, Cardinal AData0, Cardinal AData1,
                                Cardinal AData2);

// The first generation (the record flag is taken and not used: these are replayed, never
// recorded). Positions and weights as the kernels of filters/legacy/legacyKernels1.h.
bool orgEventFilterSharp(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                         bool APush);
bool orgEventFilterSharpStrong(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                               CBlockVMTC*& ACopy, bool APush);
bool orgEventFilterMono(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                        bool APush);
bool orgEventFilterBlurMove(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                            CBlockVMTC*& ACopy, bool APush, Integer ADistance, Single AAngle,
                            bool AProtect);
bool orgEventFilterContrast(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                            CBlockVMTC*& ACopy, bool APush, Integer AContrast, Integer ABrightness);
bool orgEventFilterPoster(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          CBlockVMTC*& ACopy, bool APush, Integer ALevels);
bool orgEventFilterNoise(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                         bool APush, bool AMonochrome, Integer ARange);
bool orgEventFilterMosaic(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          CBlockVMTC*& ACopy, bool APush, Integer ASize, bool AProtect);
bool orgEventFilterBlurZoom(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                            CBlockVMTC*& ACopy, bool APush, Integer AAmount, Integer ACenterX,
                            Integer ACenterY, bool AProtect);
bool orgEventFilterHLS(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                       bool APush, Integer AHue, Integer ASaturation, Integer ALightness);
bool orgEventFilterLevels(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          CBlockVMTC*& ACopy, bool APush, Integer ABlack, Integer AMiddle,
                          Integer AWhite, Integer AOutBlack, Integer AOutWhite);

// The second generation (the record flag as above).
bool eventFilterSharpCustom2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                             CBlockVMTC*& ACopy, bool APush, Single AStrength);
bool eventFilterGauss2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                       bool APush, Single ARadius);
bool eventFilterEmboss2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                        bool APush, Single AAngle, Single ADistance);
bool eventFilterTwist2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                       bool APush, Single ATurns, bool AInscribed, Single ACenterX,
                       Single ACenterY);
bool eventFilterWave2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                      bool APush, Single AAmpX, Single AAmpY, Single AFreqX, Single AFreqY,
                      Single APhase);

bool eventFilterTile2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                      bool APush, const SFltTile2& ARecord);
bool eventFilterRock2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                      bool APush, const SFltRock2& ARecord);
bool eventFilterRockBand2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          CBlockVMTC*& ACopy, bool APush, const SFltRock2& ARecord, Integer ABand);

// The lights (ACount of them), the ambient colour and its brightness.
bool eventFilterLighting2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                          CBlockVMTC*& ACopy, bool APush, const SFltLight* ALights, Integer ACount,
                          Cardinal AAmbient, Integer ABrightness);

// The infinite plane of the record's version: 3 and later the current kernel, 1 and 2 the
// current runner's older kernel, 0 the second generation's.
bool eventFilterFloor2(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, CBlockVMTC*& ACopy,
                       bool APush, const SFltFloor& ARecord);

}  // namespace vg
