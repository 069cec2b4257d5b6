// The pen methods of the four engine generations: their enumerations, the paint-mode table
// (level, preset type, classic draw mode, render attributes, air maps, icon kind, name), the
// settings each supports, the air-brush density profiles, the effect captions, and the
// translations to and from the older engines' records and the layers' blend modes.
//
// Lookups that can be fed from presets, documents or recordings read a value outside their
// enumeration as a "none" result (255, nil, false, pamNo) or, where there is none, as the
// pmPencil6 or bmStandard row; they never index past a table.
#pragma once

#include <string>

#include "brush/gradeMap.h"
#include "brush/penParam.h"
#include "core/mode.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

// TPaintMode, the 26 pen methods, comes from core/mode.h.
enum TPaintLevel : Byte { pl1, pl2, pl4, pl5, pl6 };

enum TPenMethodType : Byte {
  pmtPencil,
  pmtEraser,
  pmtWaterColor,
  pmtAirBrush,
  pmtBlur,
  pmtFingerTip,
  pmtBurn,
  pmtDodge,
  pmtPencil4,
  pmtEraser4,
  pmtWaterColor4,
  pmtAirBrush4,
  pmtBlur4,
  pmtFingerTip4,
  pmtSpread4,
  pmtBurn4,
  pmtDodge4,
  pmtPencil5,
  pmtEraser5,
  pmtWaterColor5,
  pmtAirBrush5,
  pmtPencil6,
  pmtEraser6,
  pmtWaterColor6,
  pmtAirBrush6,
};
constexpr Byte kPenMethodTypeNone = 255;

enum TPaintParamType : Byte {
  ppItemName,
  ppUserIcon,
  ppDensity,
  ppSpace,
  ppEffect1,
  ppEffect2,
  ppEffect3,
  ppPrsGamma,
  ppPrsDensity,
  ppPrsRadius,
  ppUseGradient,
  ppUseTone,
  ppInterpolateType,
  ppSmoothLevel,
  ppRadius,
  ppMinRadius,
  ppAspect,
  ppRotation,
  ppAirMap,
  ppFlat,
  ppAdd,
  ppShapeImage,
  ppSmoothEdge,
  ppDigitize,
  ppAutoSpace,
  ppAngleDirection,
  ppJitter,
};
// A set of TPaintParamType: bit n stands for ordinal n.
using TPaintParamTypes = Cardinal;
constexpr TPaintParamTypes paintParamBit(TPaintParamType t) { return TPaintParamTypes{1} << t; }
constexpr bool hasPaintParam(TPaintParamTypes s, TPaintParamType t) {
  return (s & paintParamBit(t)) != 0;
}

enum TPaintAirMap : Byte {
  pamLinear,
  pamGamma,
  pamFlat,
  pamCircle,
  pamSquare,
  pamRoundTop,
  pamPinTop,
  pamNo,
};

enum TPaintAirMapType : Byte { pamtNo, pamt2, pamt4 };

enum TBlendMode : Byte {
  bmPassThrough,
  bmStandard,
  bmLighten,
  bmScreen,
  bmDodge,
  bmDodgeLinear,
  bmDarken,
  bmMultiple,
  bmBurn,
  bmBurnLinear,
  bmBurnLinearNega,
  bmOverlay,
  bmSoftlight,
  bmHardlight,
  bmVividlight,
  bmLinearlight,
  bmPinlight,
  bmDifference,
  bmExclusion,
  bmHue,
  bmSaturation,
  bmColor,
  bmLuminosity,
};
constexpr int kBlendModeCount = bmLuminosity + 1;

enum TInterpolateType : Byte { itLinear, itBSpline };

// The kind of built-in icon a pen method shows.
enum TPenIconKind : Byte {
  piPencil,
  piEraser,
  piWaterColor,
  piAirBrush,
  piBlur,
  piFingerTip,
  piSpread,
  piBurn,
  piDodge,
};

TPaintLevel getPaintLevel(TPaintMode mode);
bool isClassicPaintLevel(TPaintLevel level);
TPaintParamTypes getSupportParams(TPaintMode mode);
TDrawMode paintModeToDrawMode(TPaintMode mode);
TPaintAirMapType getPaintAirMapType(TPaintMode mode);
TPenIconKind getPenMethodIconKind(TPaintMode mode);
// The default name of a pen method (a string-table text).
const char* getPaintModeDefaultName(TPaintMode mode);

using TAirMapFunction = Single (*)(Single x);
TAirMapFunction getAirMapFunction(TPaintAirMap airMap);
eAirMap paintAirMapToAirMap(TPaintAirMap airMap);
// 255 for pamNo.
Byte paintAirMapToGradeMap(TPaintAirMap airMap);
TPaintAirMap airMapToPaintAirMap(eAirMap airMap);
TPaintAirMap gradeMapToPaintAirMap(Byte gradeMap);

TLayerMode blendModeToLayerMode(TBlendMode blendMode);
TBlendMode layerModeToBlendMode(TLayerMode layerMode);

TPaintMode getPaintModeOfPenMethodType(TPaintLevel level, Byte type);
// 255 for a value past pmAirBrush6.
Byte paintModeToPenMethodType(TPaintMode mode);

// False for a value past pmAirBrush6 (attr then holds the reset record).
bool paintModeToRenderAttr(SPenRenderAttr& attr, TPaintMode mode);
// False, mode unchanged, for a combination without a paint mode.
bool renderAttrToPaintMode(TPaintMode& mode, const SPenRenderAttr& attr);
bool drawModeToPaintMode(TPaintMode& mode, TDrawMode drawMode);
// The modes that rework the colours already there (blur, finger, spread, burn and dodge of
// versions 1 to 4): their brushes go up to 400 px and they refuse a layer mask.
bool isReworkPaintMode(TPaintMode mode);

// Captions of effect index 0..2 of a mode: the short one beside the editor's controls, the
// long one, and the hint "long|long の変更".
void getPaintModeEffectName(std::string& name, TPaintMode mode, Integer index);
std::string getPaintModeEffectNameLong(TPaintMode mode, Integer index);
std::string getPaintModeEffectHint(TPaintMode mode, Integer index);

}  // namespace vg
