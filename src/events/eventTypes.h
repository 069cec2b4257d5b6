// The shared vocabulary of event streams: the two-byte packet header, the packed payload
// records of the status packets, the recording state, the flag set that marks which status
// caches hold the value last written or read, and the paint levels that choose a stroke's
// packets. Every record is little-endian and packed exactly as it travels in a stream.
#pragma once

#include <array>
#include <cstddef>

#include "brush/strokeParam.h"  // SStrokeData: one point of groups 17 and 18
#include "core/modedef.h"
#include "core/colorConv.h"
#include "core/types.h"

namespace vg {

#pragma pack(push, 1)
struct SEventHdr {
  Byte group = 0;
  Byte code = 0;
  friend bool operator==(const SEventHdr&, const SEventHdr&) = default;
};

struct SEvAppStat {  // {0, 0}
  Word verMajor;
  Word verMinor;
  Word extFlags;
  Word resv0;
  Integer resv1;
};
struct SEvPaperStat {  // {0, 1}
  Cardinal layerBindVersion;
  Cardinal shapeRenderVersion;
  Cardinal resv1, resv2;
};
struct SEvPaperColor {  // {0, 2}
  sBGR color;
  Byte pad;
};
struct SEvBgColor {  // {0, 3}
  sBGR color;
  Byte flags;
};
struct SEvGradPos {  // {0, 4}
  Integer x0, y0, x1, y1;
};
struct SEvGradType {  // {0, 5} and the head of {0, 40}
  Byte kind, map, rep, res0;
  Word repCnt;
  Word slotlen;
  Cardinal res2;
};
struct SEvMaskColor {  // {0, 6}
  Cardinal FGColor;
  Cardinal BGColor;
};
struct SEvTrgtObj {  // {0, 8}, older streams only
  Word layer;
  Word select;
};
struct SEvTrgtObjEx {  // {0, 9}
  Word layer;
  Word select;
  Byte editTarget;
  Byte resv0;
  Word resv1;
};
struct SEvFlags {  // {0, 12}
  Word flags;
};
struct SEvPenFlags {  // {0, 13}
  Word flags;
};
struct SEvPenAttr {  // {0, 16}
  sBGR color;
  Byte mode;
  Single opaque;
};
struct SEvPenSize {  // {0, 17}
  Single size;
  Single min;
};
struct SEvPenEffect {  // {0, 18}
  Single effect, env, speed, gamma, space;
  Byte gradmap;
  Byte pad1;
};
struct SEvToneID {  // {0, 37}
  Cardinal serial;
  Byte objType;
  Byte flags;
  Single d;
  Word zoom;
  Integer ofsX, ofsY;
};
// Shape-id record of {0, 45}, {0, 75} and {0, 180}.
struct SEvPenShapeID {
  Cardinal serial;
  Word flags;
  Word zoom;
  Word resv0, resv1;
  Cardinal resv2;
  Integer imgW, imgH;
};
using SEvPen4ShapeID = SEvPenShapeID;
using SEvPen5ShapeID = SEvPenShapeID;

struct SEvPenMap {  // {0, 48}, {0, 64}
  Word mapType, flatRate, addRate, resv;
};
struct SEvPen5Color {  // {0, 65}
  Cardinal fgCol, bgCol;
};
struct SEvPenParam {  // {0, 52}, {0, 66}
  Word radius, radiusMin, flatRate, degree;
  Byte shapeType;
  Byte resv0;
  Word resv1;
};
struct SEvPenAttrEx {  // {0, 53}, {0, 67}
  Integer antiOff;
  Word resv0, resv1, resv2, resv3;
};
struct SEvPenRenderMode {  // {0, 56}, {0, 68}
  Byte renderType, renderMode, subRenderMode, shapeMode;
  Word resv1, resv2;
};
struct SEvPenRenderParam {  // {0, 57}, {0, 69}
  Cardinal param1, param2, param3, resv0;
};
struct SEvPenRenderOpt {  // {0, 58}, {0, 70}
  Word flags;
  Word resv;
};
struct SEvPen4StrokeParam {  // {0, 60}
  Word flags, opaque, resv0, prsGamma, spacing, everyFreqR, highDensityR, resv1;
};
struct SEvPen5StrokeParam {  // {0, 71}
  Word flags, opaque, version, prsGamma, spacing, everyFreqR, highDensityR;
  Byte smooth;
  Byte interpolateType;
  Cardinal resv2, resv3, resv4, resv5;
};
struct SEvStrokeTarget {  // stroke-begin payload
  Word layer;
  Word select;
};
// Header of a group-38 filter packet.
struct SEvFilterComplex {
  Word layer;
  Word select;
  Word allLen;
  Word count;
  Word eachLen;
  Cardinal resv0;
  Cardinal resv1;
  Cardinal data[8];
};
struct SEvInfoSysTime {  // info {1, 17}
  Word wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
struct SEvTextData {  // {0, 46}
  Word idx;
  Word length;
  Byte align;
  Byte vert;
  Byte mask;
  Word resv0;
  Word resv1;
  Byte resv2;
};
// The Windows LOGFONTW record, as the older text tool's font packet carries it.
struct SEvLogFontW {
  Integer lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight;
  Byte lfItalic, lfUnderline, lfStrikeOut, lfCharSet, lfOutPrecision, lfClipPrecision, lfQuality,
      lfPitchAndFamily;
  char16_t lfFaceName[32];
};
struct SEvFontAttr {  // {0, 34}
  SEvLogFontW lfont;
  Word spacing;
  Word leading;
  Word resv0;
  Word resv1;
};
#pragma pack(pop)

static_assert(sizeof(SEvLogFontW) == 92 && sizeof(SEvFontAttr) == 100);
static_assert(sizeof(SEventHdr) == 2);
static_assert(sizeof(SEvAppStat) == 12 && sizeof(SEvPaperStat) == 16);
static_assert(sizeof(SEvPaperColor) == 4 && sizeof(SEvBgColor) == 4);
static_assert(sizeof(SEvGradPos) == 16 && sizeof(SEvGradType) == 12);
static_assert(sizeof(SEvMaskColor) == 8 && sizeof(SEvTrgtObjEx) == 8);
static_assert(sizeof(SEvPenAttr) == 8 && sizeof(SEvPenSize) == 8 && sizeof(SEvPenEffect) == 22);
static_assert(sizeof(SEvToneID) == 20 && sizeof(SEvPenShapeID) == 24);
static_assert(sizeof(SEvPenMap) == 8 && sizeof(SEvPenParam) == 12 && sizeof(SEvPenAttrEx) == 12);
static_assert(sizeof(SEvPenRenderMode) == 8 && sizeof(SEvPenRenderParam) == 16);
static_assert(sizeof(SEvPenRenderOpt) == 4 && sizeof(SEvPen4StrokeParam) == 16);
static_assert(sizeof(SEvPen5StrokeParam) == 32 && sizeof(SEvPen5Color) == 8);
static_assert(sizeof(SEvStrokeTarget) == 4 && sizeof(SStrokeData) == 12);
static_assert(sizeof(SEvFilterComplex) == 50 && sizeof(SEvInfoSysTime) == 16);
static_assert(sizeof(SEvTextData) == 12);

enum eEvStat : Byte { esNothing, esRecording, esPlaying, esEnd };

// The flag set: one valid flag per status cache, then the run-time flags.
enum eEvEnb : Byte {
  enbAppStat,
  enbPaperStat,
  enbPaperColor,
  enbBgColor,
  enbMaskColor,
  enbGradPos,
  enbGradType,
  enbTrgtObj,
  enbEvFlags,
  enbPenFlags,
  enbPenAttr,
  enbPenSize,
  enbPenEffect,
  enbFontAttr,
  enbFontText,
  enbToneObj,
  enbGradGroup,
  enbTextLayer,
  enbPen4Map,
  enbPen4Color,
  enbPen4Param,
  enbPen4Attr,
  enbPen4ShapeID,
  enbPen4RenderMode,
  enbPen4RenderParam,
  enbPen4RenderOpt,
  enbPen4StrokeParam,
  enbPen5Map,
  enbPen5Color,
  enbPen5Param,
  enbPen5Attr,
  enbPen5ShapeID,
  enbPen5RenderMode,
  enbPen5RenderParam,
  enbPen5RenderOpt,
  enbPen5StrokeParam,
  enbBrush6Mode,
  enbBrush6Diameter,
  enbBrush6Roundness,
  enbBrush6Angle,
  enbBrush6Hardness,
  enbBrush6MinimumDiameter,
  enbBrush6Opacity,
  enbBrush6Space,
  enbBrush6Smooth,
  enbBrush6AntiAlias,
  enbBrush6MixColor,
  enbBrush6ColorMixIntensity,
  enbBrush6ColorMixInfuluence,
  enbBrush6WaterEdgeIntensity,
  enbBrush6EffectIntensity,
  enbBrush6DiameterChange,
  enbBrush6OpacityChange,
  enbBrush6AutoCalcSpace,
  enbBrush6AngleDirection,
  enbBrush6SprayBiplane,
  enbBrush6DrawPattern,
  enbBrush6PatternWidth,
  enbBrush6PatternScale,
  enbBrush6PatternRipmap,
  enbBrush6DiameterJitter,
  enbBrush6OpacityJitter,
  enbBrush6RoundnessJitter,
  enbBrush6AngleJitter,
  enbBrush6SprayJitter,
  enbBrush6HueJitter,
  enbBrush6SaturationJitter,
  enbBrush6Color,
  enbBrush6BGColor,
  enbBrush6JitterSeed,
  enbBrush6ShapeID,
  enbPasteLayers,
  enbRulerAttr,
  // run-time flags
  enbStroking,
  enbBreakHdr,
  enbPlayWait,
  enbPlayPause,
  enbPlaying,
  enbPlayEnding,
  enbPlayStroke,
  enbPlayStrokeWait,
  enbPlayStrokeEnd,
  enbPlayShape,
  enbCount,
  enbNone = 0xFF,  // a status packet without a cache
};

// Flag n lives in byte n / 8, bit n % 8.
struct bEvEnbF {
  std::array<Byte, 11> bits{};
  bool has(eEvEnb f) const { return f < enbCount && (bits[f >> 3] >> (f & 7)) & 1; }
  void set(eEvEnb f) {
    if (f < enbCount) bits[f >> 3] |= Byte(1u << (f & 7));
  }
  void clear(eEvEnb f) {
    if (f < enbCount) bits[f >> 3] &= Byte(~(1u << (f & 7)));
  }
  void clearAll() { bits.fill(0); }
  friend bool operator==(const bEvEnbF&, const bEvEnbF&) = default;
};
static_assert(enbCount <= 88, "the flag set holds 11 bytes");

// The version numbers this recorder writes into application status and container headers.
constexpr Word kEvVerMajor = 6;
constexpr Word kEvVerMinor = 711;
constexpr Word kEvFileVersion = 0x54;
// Group and code of the marks of a recording.
constexpr Byte kEvGroupPaper = 2;
constexpr Byte kEvCodeBegin = 254;
constexpr Byte kEvCodeFin = 255;

}  // namespace vg
