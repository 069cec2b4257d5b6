// BMP files of the 32-bit image: 24 and 32 bits per pixel, uncompressed, with the 14-byte file
// header and the 40-byte information header; and the same pixel layouts built in memory (a
// device-independent bitmap without file header) for the clipboard and layer export.
//
// Files are written bottom row first, as every reader expects. The reader, however, puts the
// first row of the file into row 0 (the top) of the image: an ordinary file arrives upside
// down and its caller turns it over (flipTB) afterwards.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

#include "core/TrueCnvs.h"
#include "core/dibCore.h"
#include "core/types.h"

namespace vg {

using PINT = Integer*;

// The 14-byte file header, in file order (little-endian on disk).
#pragma pack(push, 1)
struct BITMAPFILEHEADER {
  Word bfType = 0;
  Cardinal bfSize = 0;
  Word bfReserved1 = 0;
  Word bfReserved2 = 0;
  Cardinal bfOffBits = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
using tagBITMAPINFOHEADER = BITMAPINFOHEADER;

inline constexpr Word kBmpMagic = 0x4D42;  // "BM"

// Dots per inch of an information header whose biSize is 40, 108 or 124; 0 for other sizes.
Integer getBitmapHeaderDpi(const BITMAPINFOHEADER& header);

// Writes img as a 24-bit BMP file (alpha dropped, colour bytes as stored). False when img has
// no pixels, memory is short or a write comes up short; a file that cannot be created raises
// std::system_error.
bool saveBitmap(const TMTC& img, const std::string& path, Integer dpi);
// The same as a 32-bit file (straight alpha, no row padding).
bool saveBitmap32(const TMTC& img, const std::string& path, Integer dpi);

// The 24-bit in-memory form of the whole image: info receives the header and ptr a new block
// (release it with std::free) holding the rows as in the file. False, ptr nil, when memory is
// short or img has no pixels.
bool makeBMP24(const TMTC& img, Integer dpi, BITMAPINFOHEADER& info, PByte& ptr);
// The 32-bit in-memory form of box, which is first clipped in place to the image; false with
// ptr untouched when nothing is left.
bool makeBMP32(const TMTC& img, Integer dpi, psBox box, BITMAPINFOHEADER& info, PByte& ptr);

// Reads a BMP from the stream's current position into img; dpi, when not nil, receives the
// header's dots per inch. False on a short read, a wrong magic, a header size other than 40,
// a bit count other than 24 or 32, an unsupported compression, a width or height below 1, a
// size beyond what an image may hold, or more pixel rows than the stream has left. The
// stream's own exceptions pass through.
bool loadBitmap(TMTC& img, std::istream& fio, PINT dpi);
// The same from a file; never raises.
bool loadBitmap(TMTC& img, const std::string& path, PINT dpi);
// The same from a block of memory; never raises and reads nothing past ptr + len.
bool loadBitmap(TMTC& img, const void* ptr, Cardinal len, PINT dpi);

}  // namespace vg
