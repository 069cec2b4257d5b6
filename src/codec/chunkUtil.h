// The small routines the chunk readers and writers of the document, event and preset files
// share: tag checks, packing runs of blocks of a block image, and the document header with the
// reader context it fills.
//
// Every chunk starts with a 4-byte tag and a 32-bit little-endian length counting the bytes
// after the length field. Status codes are one byte: 0 success, else the code the routine names.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/blocks.h"
#include "core/types.h"
#include "codec/stream.h"

namespace vg {

// Little-endian fields of packed records.
inline Cardinal getLE32(const Byte* p) {
  return Cardinal(p[0]) | Cardinal(p[1]) << 8 | Cardinal(p[2]) << 16 | Cardinal(p[3]) << 24;
}
inline Word getLE16(const Byte* p) { return static_cast<Word>(p[0] | p[1] << 8); }
inline void putLE32(Byte* p, Cardinal v) {
  p[0] = Byte(v);
  p[1] = Byte(v >> 8);
  p[2] = Byte(v >> 16);
  p[3] = Byte(v >> 24);
}
inline void putLE16(Byte* p, Word v) {
  p[0] = Byte(v);
  p[1] = Byte(v >> 8);
}
// A field of type T at offset bytes into a packed record, in the machine's byte order.
template <class T>
T fieldAt(const Byte* p, std::size_t offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

// 0 when the first four bytes of the header are the tag, else 16.
Byte checkChunkTag(const Byte* header, std::string_view tag);

// The pixel memory of count blocks with linear numbers from start (start.y * blocks.x +
// start.x) in row-major order, back to back, unitBytes each. The blocks must be committed.
// Answers count, or 0 when count is not positive, a block lies outside the grid or is not
// committed, or the buffer cannot be had.
Integer packBlockImages(std::unique_ptr<Byte[]>& out, const CBlockImage& image, sSize blocks,
                        TPoint start, Integer count);
// The 32-bit uniform value of each of the count blocks; count or 0 as above.
Integer packBlockBgColors(std::unique_ptr<Byte[]>& out, const CBlockImage& image, sSize blocks,
                          TPoint start, Integer count);

// What a reader of a document file carries from the header to the records that follow.
struct SPaperReadContext {
  Integer version = 3;  // the file's format version (titles: UTF-16 above 1, legacy text else)
  std::string legacyCodePage = "CP932";  // the code page of legacy 8-bit titles
};

// The 56-byte document header.
struct SPaperHeader {
  Byte raw[56] = {};
  Integer width() const { return static_cast<Integer>(getLE32(raw + 8)); }
  Integer height() const { return static_cast<Integer>(getLE32(raw + 12)); }
  Integer version() const { return static_cast<Integer>(getLE32(raw + 16)); }
};
inline constexpr Integer kPaperHeaderSize = 56;
inline constexpr Integer kPaperMaxSide = 10000;

// Reads and checks the header: 9 short read, 16 not "ZPIM", 17 length not 48, 12 version above
// 3, 13 width or height above 10000; 0 when valid. The version goes into ctx once the version
// check has passed.
Byte readPaperHeader(TStream& stream, SPaperHeader& header, SPaperReadContext& ctx);

// Legacy 8-bit text in the given code page up to its first zero byte (or the end), as UTF-16;
// bytes the code page cannot convert become U+FFFD.
std::u16string decodeLegacyText(const Byte* p, std::size_t n, const std::string& codePage);
// UTF-16 text as legacy 8-bit text in the given code page; characters the code page cannot
// hold become '?'.
std::string encodeLegacyText(std::u16string_view text, const std::string& codePage);
// UTF-16LE text up to its first zero unit (or the end of the n bytes).
std::u16string decodeWideText(const Byte* p, std::size_t n);

}  // namespace vg
