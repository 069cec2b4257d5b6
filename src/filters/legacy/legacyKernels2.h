// The second generation's filter kernels, kept so that its recordings replay to the pixels they
// had: the Gaussian blur with its float kernel builder, wave, twirl, emboss and custom sharpen.
// Each reads the working copy (wrapping bilinear samples for wave, twirl and emboss) and writes
// the layer inside the work rectangle; the layer's own transparency lock chooses how the alpha
// is written. Parameters that are not finite, or that would put a 16.16 sample position outside
// 32 bits, are refused (false, nothing written).
#pragma once

#include <vector>

#include "base/types.h"

namespace vg {

class CBlockVMTC;
class CLayerData;
class CMaskData;

// A 2D vector of singles.
class TVector2 {
 public:
  TVector2() = default;
  TVector2(Single AX, Single AY) : x(AX), y(AY) {}
  // By ARad radians (computed in double from the old values, stored as singles).
  void Rotate(Single ARad);
  Single Size() const;
  void Mul(Single AFactor);

  Single x = 0, y = 0;
};

// Two normalised Gaussian tables of ACountP and ACountQ taps centred at count div 2, and for each
// the radius that still weighs 0.01 or more (the distance plus 1; 0 when no tap does).
void makeGaussKernelsFloat(std::vector<Single>& AP, std::vector<Single>& AQ, double ASigma,
                           Integer ACountP, Integer ACountQ, Integer& ARadiusP, Integer& ARadiusQ);

// The kernels (the layer's image is written, ACopy read).
bool gaussBlurKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                      Single ARadius);
// The plain form of gaussBlurKernel2, one pixel at a time; the fast form runs four neighbouring
// pixels' double sums side by side, each in the plain order, and gives the same pixels.
bool gaussBlurKernel2Plain(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                           Single ARadius);
bool waveKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 Single AAmpX, Single AAmpY, Single AFreqX, Single AFreqY, Single APhase);
bool twistKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                  Single ATurns, bool AInscribed, Single ACenterX, Single ACenterY);
bool embossKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                   Single AAngle, Single ADistance);
// (1 - s)^3 * 15.9 + 4.1: the centre weight of the custom sharpen.
double sharpCustomStrength(Single AStrength);
// True without change for a strength of 0 or less; false when the selection leaves nothing.
bool filterSharpCustom2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                        Single AStrength);

// The entries: the work rectangle first (false when the selection leaves nothing), then the
// kernel.
bool filterGaussBlur2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                      Single ARadius);
bool filterWave2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                 Single AAmpX, Single AAmpY, Single AFreqX, Single AFreqY, Single APhase);
bool filterTwist2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                  Single ATurns, bool AInscribed, Single ACenterX, Single ACenterY);
bool filterEmboss2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                   Single AAngle, Single ADistance);

}  // namespace vg
