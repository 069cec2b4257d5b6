// Pen parameter records of the version-2 to version-5 engines: nib size and shape, edge
// attribute, colours and render attributes, and the classic engine's per-tool records. They
// are packed and travel byte for byte between brush settings, presets, renderers and events;
// values are scaled integers so that records compare and replay exactly.
#pragma once

#include <cstddef>

#include "core/exUtils.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

enum TPenRenderVersion : Byte { prVersion2, prVersion4, prVersion5, prVersion6 };

enum ePenRenderMode : Byte {
  PRMODE_Std,
  PRMODE_WC,
  PRMODE_Blur,
  PRMODE_Erase,
  PRMODE_RubSingle,
  PRMODE_RubDouble,
  PRMODE_GammaL,
  PRMODE_MAX_NUM,  // no mode
};

enum ePenShapeMode : Byte { PSMODE_Std, PSMODE_RealTimeXY, PSMODE_MAX_NUM };

// renderType bit 0: the dab goes into the 8-bit flow-alpha plane (pencils).
constexpr Byte kRenderTypeFlowAlpha = 0x01;

#pragma pack(push, 1)
struct SPenParam {
  Integer radius;     // hundredths of a pixel
  Integer flatRate;   // minor / major axis, thousandths 0..1000
  Integer degree;     // tenths of a degree 0..3599
  Integer radiusMin;  // thousandths of the radius under pressure (1000: no shrinking)
};

struct SPenAttr {
  Integer antiOff;  // 0 anti-aliased edge; non-zero hard edge
};

struct SPenColor {
  sBGRA fgCol;
  sBGRA bgCol;
};

struct SPenRenderAttr {
  TPenRenderVersion renderVersion;
  ePenRenderMode renderMode;
  Byte subRenderMode;  // PRMODE_GammaL: 0 burn, 1 dodge
  ePenShapeMode shapeMode;
  Byte renderType;  // kRenderTypeFlowAlpha
  LDATA param1;     // w0 effect 1, w1 effect 2
  LDATA param2;     // w0 effect 3
  LDATA param3;     // copied by the renderers only
};

// The classic engine's settings of one tool.
struct SPenParamKX2 {
  Single min;    // minimum size, percent of the width
  Single width;  // radius in pixels
  Single gamma;  // pressure gamma
  Single effect;
  Single env;
  Single speed;
  // Switches as stored: a byte, any value other than 0 is on.
  Byte ifSize;
  Byte ifTrans;
  Byte ifEdge;
  Byte useTone;
  Byte useGrad;
  Single Opaque;
  Single spacing;
  Integer AirMap;  // eAirMap
};

struct TkX2PenAttr {
  eAirMap AirMapType;
  Byte SmoothEdge;  // as stored: any value other than 0 is on
};
#pragma pack(pop)

static_assert(sizeof(SPenParam) == 16);
static_assert(sizeof(SPenAttr) == 4);
static_assert(sizeof(SPenColor) == 8);
static_assert(sizeof(SPenRenderAttr) == 17);
static_assert(offsetof(SPenRenderAttr, renderType) == 4);
static_assert(offsetof(SPenRenderAttr, param1) == 5);
static_assert(offsetof(SPenRenderAttr, param2) == 9);
static_assert(offsetof(SPenRenderAttr, param3) == 13);
static_assert(sizeof(SPenParamKX2) == 41);
static_assert(offsetof(SPenParamKX2, ifSize) == 24);
static_assert(offsetof(SPenParamKX2, Opaque) == 29);
static_assert(offsetof(SPenParamKX2, AirMap) == 37);
static_assert(sizeof(TkX2PenAttr) == 2);

enum TPenParamKX2Type : Byte {
  pp2Pencil,
  pp2Eraser,
  pp2WaterColor,
  pp2AirBrush,
  pp2Blur,
  pp2FingerTip,
  pp2Burn,
  pp2Dodge,
};
enum TPenSlotKX2Type : Byte { ps2Slot1, ps2Slot2, ps2Slot3, ps2Slot4, ps2Slot5 };
using TPenParamKX2Array = SPenParamKX2[pp2Dodge + 1][ps2Slot5 + 1];
static_assert(sizeof(TPenParamKX2Array) == 1640);

// SPenParam. Setters return the value read before the store.
void initPenParam(SPenParam& p, Single r);
bool comparePenParam(const SPenParam& a, const SPenParam& b);
Single getPenParamRadius(const SPenParam& p);
Integer getPenParamRadiusInt(const SPenParam& p);
Integer getPenParamRadiusX100(const SPenParam& p);
Integer setPenParamRadiusX100(SPenParam& p, Integer v);
Single setPenParamRadius(SPenParam& p, Single r);
Single getPenParamDiameter(const SPenParam& p);
Single setPenParamDiameter(SPenParam& p, Single d);  // returns the previous radius
Single getPenParamRadiusMin(const SPenParam& p);
Integer getPenParamRadiusMinPercent(const SPenParam& p);
Single setPenParamRadiusMin(SPenParam& p, Single x);
Single getPenParamFlatRate(const SPenParam& p);
Integer getPenParamFlatPercent(const SPenParam& p);
Single setPenParamFlatRate(SPenParam& p, Single x);
Single getPenParamDegree(const SPenParam& p);
Integer getPenParamDegreeInt(const SPenParam& p);
Single setPenParamDegree(SPenParam& p, Single a);

// SPenAttr
void clearPenAttr(SPenAttr& a);
bool isSamePenAttr(const SPenAttr& a, const SPenAttr& b);
bool isPenAttrAntiOff(const SPenAttr& a);
bool setPenAttrAntiOff(SPenAttr& a, bool off);

// SPenColor
void setPenColor(SPenColor& c, sBGRA fg, sBGRA bg);
bool comparePenColor(const SPenColor& a, const SPenColor& b);

// SPenRenderAttr
void initPenRenderAttr(SPenRenderAttr& r);
bool isSamePenRenderAttr(const SPenRenderAttr& a, const SPenRenderAttr& b);
// The renderers' mode and parameter changes on a record: ren and shp 255 and sub below 0
// leave their field, the render type is always stored; mask bits 0..2 copy param1..param3.
// True when the record changed.
bool changePenRenderMode(SPenRenderAttr& r, Byte ren, Byte shp, Integer sub, Byte rentype);
bool changePenRenderParam(SPenRenderAttr& r, const SPenRenderAttr& from, Integer mask);
// The three effect words (unsigned), as the renderers read them.
Word getPenRenderEffect(const SPenRenderAttr& r, Integer index);
// Stores Trunc(x + 0.5) clamped to 0..65535 into effect index 0..2.
void setPenRenderEffect(SPenRenderAttr& r, Integer index, Single x);

// Trunc(x × scale + 0.5), with NaN as 0 and values past the Integer range at its ends.
Integer scaledTrunc(Single x, double scale);

}  // namespace vg
