// The 72-byte layer record header that the native document's layer chunk and the clipboard's
// layer attributes share, the text-layer record the clipboard carries beside it, and applying
// such a header to a layer.
#pragma once

#include <cstddef>
#include <string>

#include "core/types.h"

namespace vg {

class CLayerData;

#pragma pack(push, 1)
struct SZlyHeader {
  Integer index;
  Word flags;  // bit 0 visible, 1 transparency locked, 2 locked, 5 dither, 6 extended size, 8 tone
  Byte mode;
  Byte trans;
  sSize blkSize;
  sSize repSize;
  sSize imgSize;
  TPoint viewPos;
  sSize viewSize;
  sBGRA bgCol;
  Word nameLength;
  Word version;
  Byte dither;
  Byte groupLevel;
  Byte underLyrClip;
  Byte layerType;
  Integer dizSeed;
  Word linkID;
  Byte sheetColor;
  Cardinal customSheetColor;
  Byte resv2;
};

// Where a text layer's text sits, as the clipboard's text-layer record keeps it.
struct SBlkTextData {
  TPoint pos;
  sBox box;
  Cardinal count;
  Word align;
  Word vert;
  Cardinal ver;
  Cardinal textLength;
};
#pragma pack(pop)
static_assert(sizeof(SZlyHeader) == 72);
static_assert(offsetof(SZlyHeader, viewPos) == 32);
static_assert(offsetof(SZlyHeader, customSheetColor) == 67);

// Header flag bits.
inline constexpr Word kZlyVisible = 0x1;
inline constexpr Word kZlyMaskProtected = 0x2;
inline constexpr Word kZlyLocked = 0x4;
// The header's image size holds the layer's own size (a copy to the clipboard sets it).
inline constexpr Word kZlyExtendedSize = 0x40;
inline constexpr Word kZlyEffectTone = 0x100;

// A header as a fresh image comes with it: visible, LM_STD, opaque, at (0, 0).
SZlyHeader makeDefaultZlyHeader(sSize AImageSize);

// Applies the header's mode (limited to the blend modes that exist, others becoming
// LM_PASSTHROUGH), opacity, view position, background colour, visibility, transparency lock,
// edit lock, tone effect, clipping, link index and sheet colour (an unknown kind: none), and
// the title when one is given. Answers whether the view position leaves the paper covered
// (CLayerData::checkViewPos, nothing corrected).
bool setLayerFromOlyHeader(CLayerData& ALayer, const SZlyHeader& AHeader,
                           const std::string* ATitle);

}  // namespace vg
