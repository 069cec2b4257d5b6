// The bytes that copy and paste carry through the clipboard, as pure functions of plain C++:
// the private layer record ("ZLYR", the document file's chunk with the copy flag), the text of
// a text layer ("ZLTC" and its character records), the 16-byte clip box, and the bitmaps this
// program writes (a 124-byte-header 32-bit bitmap with bit fields, and a plain 24- or 32-bit
// bitmap composited onto white). The readers take clipboard bytes as outside input: every size,
// offset and count is checked against the block, and bad data yields nothing.
//
// All values are little-endian; bitmap rows run bottom-up (a reader also takes top-down rows
// from a negative height).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/types.h"
#include "layers/layerHeader.h"

namespace vg {

class CLayerData;
class TFontList;
class TMTC;

namespace clip {

// Flag bit of a layer record that marks a clipboard copy (a file's record never has it).
inline constexpr Word kLayerAttrCopyFlag = 0x40;
inline constexpr std::size_t kLayerAttrHeadBytes = 80;
inline constexpr std::size_t kTextDataHeadBytes = 48;
inline constexpr std::size_t kClipBoxBytes = 16;
inline constexpr std::size_t kDibV5HeadBytes = 136;  // the header and the three masks again
inline constexpr Integer kDibMaxSide = 32767;

// ---- Layer record ----
// The layer's "ZLYR" chunk with the copy flag set.
std::vector<Byte> layerAttrBytes(const CLayerData& ALayer);
// The 72 header bytes and the title (zero-terminated UTF-16 from offset 80, read inside the
// chunk and the block); false unless the tag is "ZLYR", the stated length at least 72 and the
// block holds the header.
bool readLayerAttr(const Byte* AData, std::size_t ASize, SZlyHeader& AHeader,
                   std::u16string& ATitle);

// ---- Text of a text layer ----
// The 48-byte head and each character's 234-byte record and outline; empty for a layer that is
// not a text layer or whose outlines do not fit their counts.
std::vector<Byte> textLayerDataBytes(const CLayerData& ALayer,
                                     const std::string& ACodePage = "CP932");
// The 40 bytes after tag and length, and the characters appended to AList. False (the list as
// far as read) when the tag is wrong, the block is shorter than the head or the stated length,
// a record or its outline and extra block reach past either, or a face name is longer than 124
// bytes.
bool readTextLayerData(const Byte* AData, std::size_t ASize, SBlkTextData& AHeader,
                       TFontList& AList, const std::string& ACodePage = "CP932");

// ---- Clip box ----
std::array<Byte, kClipBoxBytes> clipBoxBytes(const sBox& ABox);
bool readClipBox(const Byte* AData, std::size_t ASize, sBox& ABox);

// ---- Bitmaps written ----
// The box limited to the image; false when nothing is left.
bool limitBoxToImage(const TMTC& AImage, sBox& ABox);
// 124-byte header, masks, "sRGB", rows of the box bottom-up as B, G, R, A unchanged. Empty when
// the box misses the image.
std::vector<Byte> dibV5Bytes(const TMTC& AImage, sBox ABox);
// 40-byte header, rows of the box bottom-up: 24 bits (stride a multiple of 4) or 32 bits with
// alpha 255, every colour composited onto white by its alpha. Empty when the box misses the
// image or ABits is neither 24 nor 32.
std::vector<Byte> dibBytes(const TMTC& AImage, sBox ABox, Integer ABits);
// One colour byte over white: ((c × a + 255 × (255 − a) + 127) × 32897) >> 23.
inline Byte overWhite(Byte c, Byte a) {
  return Byte(((Cardinal(c) * a + 255u * (255u - a) + 127u) * 32897u) >> 23);
}

// One row of the 24-bit bitmap: AWidth pixels composited onto white as B, G, R (no padding).
// dibRow24OverWhitePlain is the reference, pixel by pixel through overWhite; dibRow24OverWhite
// gives the same bytes through a table of every (alpha, colour) pair.
void dibRow24OverWhitePlain(const sBGRA* ASrc, Byte* ADst, std::size_t AWidth);
void dibRow24OverWhite(const sBGRA* ASrc, Byte* ADst, std::size_t AWidth);

// ---- Bitmaps read ----
// The bit count of a bitmap block (0 when its header is unusable).
Integer dibBitCount(const Byte* AData, std::size_t ASize);
// A 24- or 32-bit bitmap (header of 40, 108 or 124 bytes) as a 32-bit image: 24 bits opaque;
// 32 bits through bit-field masks (each 8 bits wide at a shift of 0 to 24, else the pixels stay
// unconverted, zero; no alpha mask: opaque) or as B, G, R, A. Nil for any other bit count or
// compression, planes other than 1, a side outside 1 … 32767, or rows that do not fit the
// block.
std::unique_ptr<TMTC> readDib(const Byte* AData, std::size_t ASize);

// True when every alpha byte of the image is 0.
bool isFullyTransparent(const TMTC& AImage);

}  // namespace clip
}  // namespace vg
