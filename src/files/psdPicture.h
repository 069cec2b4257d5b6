// A PSD file taken flat, without its layers: the merged image stored at the end of the file (so
// that a PSD opens wherever a picture does) and the JPEG thumbnail of the image resources (for
// the open dialog's preview). Both hand over the blocks of the picture readers: a 40-byte
// BITMAPINFOHEADER and top-down rows, 32-bit opaque for the merged image, 24-bit for the
// thumbnail.
//
// Status codes: 0, 2 not a PSD the reader takes (signature, version, a colour mode other than
// bitmap, grey and RGB, a depth other than 8 bits, 1 in bitmap mode, sides outside 1..10000,
// channels outside 1..56, a length past its section or the file, a row that unpacks past its
// width or whose byte count passes twice its width, an unknown compression, a resource block
// without "8BIM", a thumbnail not in JPEG or whose picture differs from its header), 3 no
// memory, 14 no thumbnail, 16 the file cannot be opened, 17 a short read.
#pragma once

#include <memory>
#include <string>

#include "codec/stream.h"
#include "core/TrueCnvs.h"
#include "core/types.h"
#include "files/imageFile.h"

namespace vg {

inline constexpr Byte kPsdNoThumbnail = 14;

// The merged image: bitmap, grey and RGB files, raw or run-length; the result is opaque.
Byte readPsdMergedImage(const std::string& path, SDibBlocks& out);
Byte readPsdMergedData(TStream& stream, SDibBlocks& out);

// The first thumbnail resource (1033 or 1036); the document's width and height go to size as
// soon as the header is read, also when the call fails later.
Byte readPsdThumbnail(const std::string& path, SDibBlocks& out, sSize& size);
Byte readPsdThumbnailData(TStream& stream, SDibBlocks& out, sSize& size);

// The thumbnail as an opaque image, or nil; names without the extension ".psd" (any case) give
// nil at once.
std::unique_ptr<TMTC> loadPsdThumbnail(const std::string& path, sSize& size);

}  // namespace vg
