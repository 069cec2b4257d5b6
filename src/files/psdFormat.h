// What every PSD routine shares: the big-endian field records, the colour-plane and channel
// lookups, the PackBits row codec, the blend-mode key table and the limits the readers hold a
// file to before they allocate, seek or loop by its numbers.
//
// A PSD file is the 26-byte header, the colour mode data, the image resources, the layer and
// mask information and the merged image data, every integer big-endian. Status codes of the
// layered import and export: 1 no memory, 3 another exception, 4 no such file, 5 the file
// cannot be created, 6 it cannot be opened, 8 short write, 9 short read, 15 unsupported
// compression, 20 malformed file.
#pragma once

#include <cstdint>
#include <string_view>

#include "codec/stream.h"
#include "core/modedef.h"
#include "core/types.h"

namespace vg {

inline constexpr Byte kPsdNoMemory = 1;
inline constexpr Byte kPsdException = 3;
inline constexpr Byte kPsdNoFile = 4;
inline constexpr Byte kPsdCannotCreate = 5;
inline constexpr Byte kPsdCannotOpen = 6;
inline constexpr Byte kPsdShortWrite = 8;
inline constexpr Byte kPsdShortRead = 9;
inline constexpr Byte kPsdCompression = 15;
inline constexpr Byte kPsdMalformed = 20;

inline constexpr Integer kPsdHeaderSize = 26;
// Colour modes the readers take.
inline constexpr Integer kPsdModeBitmap = 0, kPsdModeGrey = 1, kPsdModeRgb = 3;
inline constexpr Integer kPsdMaxSide = 10000;
inline constexpr Integer kPsdMaxChannels = 56;
inline constexpr Integer kPsdMaxLayerSide = 32767;
inline constexpr Integer kPsdMaxLayers = 10000;
// Image channels beside red, green and blue: saved selections past these are not written.
inline constexpr Integer kPsdMaxExtraChannels = kPsdMaxChannels - 3;
// The largest compressed row (its 16-bit byte count).
inline constexpr Integer kPsdMaxPackedRow = 65535;

// Big-endian fields of the file's records, kept in file order.
inline Cardinal getPsd32(const Byte* p) {
  return Cardinal(p[0]) << 24 | Cardinal(p[1]) << 16 | Cardinal(p[2]) << 8 | Cardinal(p[3]);
}
inline Word getPsd16(const Byte* p) { return static_cast<Word>(p[0] << 8 | p[1]); }
inline void putPsd32(Byte* p, Cardinal v) {
  p[0] = Byte(v >> 24);
  p[1] = Byte(v >> 16);
  p[2] = Byte(v >> 8);
  p[3] = Byte(v);
}
inline void putPsd16(Byte* p, Word v) {
  p[0] = Byte(v >> 8);
  p[1] = Byte(v);
}

// A 32-bit field in file order; reads and assigns native values.
struct TBigEndianInteger {
  Byte raw[4] = {};
  TBigEndianInteger() = default;
  TBigEndianInteger(Integer v) { putPsd32(raw, static_cast<Cardinal>(v)); }  // NOLINT
  operator Integer() const { return static_cast<Integer>(getPsd32(raw)); }   // NOLINT
  Integer GetRawValue() const { return *this; }
};
// A signed 16-bit field in file order.
struct TBigEndianSmallInt {
  Byte raw[2] = {};
  TBigEndianSmallInt() = default;
  TBigEndianSmallInt(SmallInt v) { putPsd16(raw, static_cast<Word>(v)); }     // NOLINT
  operator SmallInt() const { return static_cast<SmallInt>(getPsd16(raw)); }  // NOLINT
  SmallInt GetRawValue() const { return *this; }
};

// Reads a big-endian field; false on a short read (the value is then 0).
bool readBE32(TStream& s, Cardinal& v);
bool readBE16(TStream& s, Word& v);
bool writeBE32(TStream& s, Cardinal v);
bool writeBE16(TStream& s, Word v);

// Colour planes of a colour mode: 0 bitmap, 1 grey, 2 indexed 1, 3 RGB 3, 4 CMYK 4; -1 else.
Integer colorPlaneCount(Integer mode);
// The byte of a BGRA pixel a channel id fills: 0 red 2, 1 green 1, 2 blue 0, -1 alpha 3, -2 the
// layer mask 4; -1 for any other id.
Integer channelIndexOf(Integer id);

// Compresses len bytes into dst, which holds at least packBitsBound(len) bytes, and answers the
// bytes produced; 0 for a length of 0 or less. Rows of the pattern x, c, c grow by a third.
Integer packBits(const Byte* src, Byte* dst, Integer len);
constexpr Integer packBitsBound(Integer len) { return len + (len + 2) / 3 + 2; }
// Decodes srcLen compressed bytes into dst, which holds dstLen bytes; answers the bytes
// produced, or -1 when a run reaches past dst or past the input (nothing is written past dst).
Integer unpackBits(const Byte* src, Integer srcLen, Byte* dst, Integer dstLen);

// One row of the blend-key table.
struct TLayerModeKeyPair {
  TLayerMode mode;
  char key[5];
};
// The 23 rows, both directions.
const TLayerModeKeyPair* layerModeKeyTable(Integer& count);
// The mode of a 4-byte key (LM_STD when the table has none); "diss" reads as LM_STD.
TLayerMode layerModeOfKey(const Byte* key);
bool isDissolveKey(const Byte* key);
// The key of a mode ("norm" for a value outside the table).
std::string_view layerModeKey(TLayerMode mode);

}  // namespace vg
