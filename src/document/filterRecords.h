// The parameter records of the filters and of the colour-range selection, with their
// initialisers and equality tests. A dialog fills one, the filter runner hands it to the kernel
// with its byte length, and the event recorder and player write and read the same bytes, so the
// records that travel in streams are packed and their offsets are fixed. Stored Booleans are
// bytes: non-zero is on.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "base/types.h"
#include "core/exUtils.h"
#include "core/gradationSource.h"

namespace vg {

class TMTC;
class CColorSlotGroup;

#pragma pack(push, 1)
// Two, four or six value cells (LDATA: read whole, as halves, bytes or a float by the filter
// that owns them).
struct sFltObj2 {
  LDATA data0{}, data1{};
};
struct sFltObj4 {
  LDATA data0{}, data1{}, data2{}, data3{};
};
struct sFltObj6 {
  LDATA data0{}, data1{}, data2{}, data3{}, data4{}, data5{};
};

// A header for a variable amount of filter data: the bytes up to data7 travel in the stream
// (after the layer and selection indices of the group-38 packet); data does not, and the
// record does not own what it points at.
struct sFltObjComplex {
  Word allLen = 0;  // count * eachLen
  Word count = 0;
  Word eachLen = 0;
  Cardinal resv0 = 0;
  Cardinal resv1 = 0;
  LDATA data0{}, data1{}, data2{}, data3{}, data4{}, data5{}, data6{}, data7{};
  const void* data = nullptr;
};

// The custom 5 x 5 matrix: weights row by row, divisor and the value added after dividing.
struct SFltCustom {
  Integer matrix[25];
  Integer scale;
  Integer offset;
};

enum eFltLightKind : Integer { flkPoint = 0, flkWarm = 1, flkSpot = 2, flkMaxNum = 3 };

// One light of the lighting filter.
struct SFltLight {
  Integer kind;  // eFltLightKind
  Integer power;
  sBGRA color;
  Integer range;
  Single posx;
  Single posy;
  Integer posz;
  Single theta;
  Single phi;
  Integer wide;
  Cardinal resv1, resv2, resv3, resv4;
};

// The floor filter's parameters, written to the stream as they stand.
struct SFltFloorParam {
  Integer x;
  Single y;
  Integer z;
  Single head;
  Single pitch;
  Single bank;
  Integer eye2scr;
  Integer skyheight;
  Integer alpha;
  sBGRA farcol;
  Byte useOrgPic;
  Byte clear;
  Byte texEnbFlag;   // bit 0: texture 0 (ceiling) drawn, bit 1: texture 1 (floor) drawn
  Byte texTypeFlag;  // bit 0: texture 0 is an image from a file, bit 1: texture 1 likewise
  Byte drawfar;
  Byte version;  // the menu command writes 3; replay picks the kernel by it
  Byte maxfar;
  Word tex0w, tex0h;
  Word tex1w, tex1h;
  Cardinal resv3, resv4;
};

// Parameters of the colour-range selection.
struct SColorMask {
  Integer cnt;
  Byte isVRAM;
  Byte resv0;
  Word resv1;
  Integer mode;
  Cardinal resv2;
  Cardinal resv3;
};

// One picked colour of the colour-range selection.
struct SPicCol {
  sBGRA col;
  Byte sign;
  Byte range;
  Word resv2;
};
#pragma pack(pop)

static_assert(sizeof(sFltObj2) == 8 && sizeof(sFltObj4) == 16 && sizeof(sFltObj6) == 24);
static_assert(offsetof(sFltObjComplex, data0) == 14 && offsetof(sFltObjComplex, data) == 46);
static_assert(sizeof(SFltCustom) == 108 && offsetof(SFltCustom, scale) == 100);
static_assert(sizeof(SFltLight) == 56);
static_assert(sizeof(SFltFloorParam) == 63 && offsetof(SFltFloorParam, version) == 45);
static_assert(offsetof(SFltFloorParam, tex1w) == 51);
static_assert(sizeof(SColorMask) == 20 && sizeof(SPicCol) == 8);

// The bytes of an sFltObjComplex that travel in a stream.
inline constexpr Integer kFltObjComplexWireLen = 46;

// A floor texture (in memory only: the recorder sends it as an image packet named by its path).
struct SFltTexture {
  Integer dpi = 0;
  TMTC* tc = nullptr;  // not owned
  std::u16string path;
};

// The floor filter's whole record as its kernel receives it.
struct SFltFloor {
  SFltFloorParam sfloor;
  SFltTexture stex[2];
};

// The gradient map (in memory only).
struct sFltObjGradientMap {
  CColorSlotGroup* crsg = nullptr;  // not owned
  SGradAttr attr = initGradAttr();
  bool reverse = false;
  bool protect = true;
};

// The record lengths the runner hands to the kernels.
inline constexpr Integer kFltLen0 = 0;
inline constexpr Integer kFltLen2 = 8;
inline constexpr Integer kFltLen4 = 16;
inline constexpr Integer kFltLen6 = 24;
inline constexpr Integer kFltLenComplex = 54;
inline constexpr Integer kFltLenFloor = 103;
inline constexpr Integer kFltLenGradientMap = 18;

void clearFltObj2(sFltObj2& r);
void clearFltObj4(sFltObj4& r);
void clearFltObj6(sFltObj6& r);
// Every cell equal as a 32-bit integer.
bool equalFltObj2(const sFltObj2& a, const sFltObj2& b);
bool equalFltObj4(const sFltObj4& a, const sFltObj4& b);
bool equalFltObj6(const sFltObj6& a, const sFltObj6& b);
// count and eachLen stored, allLen = count * eachLen, the reserved words and the eight values
// zeroed; data is left as it is.
void initFltObjComplex(sFltObjComplex& r, Word count, Word eachLen);
void initFltObjGradientMap(sFltObjGradientMap& r);
// All weights 0, divisor 1, offset 0.
void initFltCustom(SFltCustom& r);
void clearFltLight(SFltLight& r);
// The reserved words are ignored; the float fields compare as floats (a NaN never equals).
bool equalFltLight(const SFltLight& a, const SFltLight& b);
// All bytes 0, then drawfar on and maxfar 30.
void initFltFloorParam(SFltFloorParam& r);
void initFltTexture(SFltTexture& r);
void initFltFloor(SFltFloor& r);
// Both the drawn bit and the from-file bit of the texture are set.
bool hasFloorTexture0(const SFltFloorParam& r);
bool hasFloorTexture1(const SFltFloorParam& r);
void clearColorMaskParam(SColorMask& r);

}  // namespace vg
