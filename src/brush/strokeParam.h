// The stroke-settings record of the version-4 and version-5 stroke managers, stored byte for
// byte in brush presets and recorded strokes.
#pragma once

#include <cstddef>

#include "core/types.h"

namespace vg {

// One pen sample.
struct SStrokeData {
  Single x = 0, y = 0, p = 0;
};

enum eInterpolateType : Byte { iptLinear, iptBSpline };

#pragma pack(push, 1)
struct SStrokeParam {
  Byte enbPrsRadius;     // pressure changes the radius (as stored: non-zero is on)
  Byte enbPrsOpaque;     // pressure changes the opacity (as stored: non-zero is on)
  Byte autoSpace;        // carried for the brush settings (non-zero is on)
  Byte angleDirection;   // carried for the brush settings (non-zero is on)
  Integer opaque;        // thousandths
  Integer prsGamma;      // hundredths, 100 linear
  Integer spacing;       // thousandths of the radius, steps of 10
  Integer everyFreqR;    // version 4: radius below which every step gets a dab
  Integer highDensityR;  // version 4: radius below which the steps are finer
  Integer smooth;        // version 5: window 2 × smooth + 1
  eInterpolateType interpolateType;
  Integer startDist;      // carried unchanged
  Integer endDist;        // carried unchanged
  Integer strokeVersion;  // carried unchanged
  Word diameterJitter;    // percent 0..100, carried for the brush settings
  Word opacityJitter;
  Word roundnessJitter;
  Word angleJitter;
  Word sprayJitter;
};
#pragma pack(pop)
static_assert(sizeof(SStrokeParam) == 51);
static_assert(offsetof(SStrokeParam, opaque) == 4);
static_assert(offsetof(SStrokeParam, interpolateType) == 28);
static_assert(offsetof(SStrokeParam, startDist) == 29);
static_assert(offsetof(SStrokeParam, diameterJitter) == 41);
static_assert(offsetof(SStrokeParam, sprayJitter) == 49);

void initStrokeParam(SStrokeParam& p);
Single getStrokeParamOpaque(const SStrokeParam& p);
Integer getStrokeParamOpaqueRaw(const SStrokeParam& p);
// Stores x × 1000 rounded to nearest when it differs; true when stored. (Rounded, not
// truncated: a value read back from the record must store the same number again.)
bool setStrokeParamOpaque(SStrokeParam& p, Single x);
Single getStrokeParamPrsGamma(const SStrokeParam& p);
// x × 100 rounded to nearest, through the raw setter.
bool setStrokeParamPrsGamma(SStrokeParam& p, Single x);
bool setStrokeParamPrsGammaRaw(SStrokeParam& p, Integer v);
Single getStrokeParamSpacing(const SStrokeParam& p);
// Percent Trunc(x × 100 + 0.5), stored as percent × 10.
bool setStrokeParamSpacing(SStrokeParam& p, Single x);
bool setStrokeParamSpacingPercent(SStrokeParam& p, Integer percent);

}  // namespace vg
