// Picture files: BMP, PNG, JPEG (and the merged image of a PSD, psdPicture.h) read into a 32-bit
// image with their resolution, and an image handed over as a device-independent bitmap (a
// BITMAPINFOHEADER and its rows) written as BMP, PNG or JPEG. BMP is our own code; PNG goes through
// libpng, JPEG through libjpeg.
//
// Every reader hands over two blocks: the header block (the 40-byte header followed by the
// colour table or the three bit-field masks) and the pixel block (the rows as the header
// describes them). convertDibPixels turns them into BGRA rows. The reader is chosen by the
// file name's extension, never by the content.
//
// Readers never read outside the bytes they were given and check every size from the file
// before they allocate. Writers build the whole file in memory and replace the target in one
// step (a temporary file renamed over it), so a failed save leaves the old file whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/dibCore.h"
#include "core/types.h"

namespace vg {

// Status codes of the picture readers and writers (0 success).
inline constexpr Byte kImgOk = 0;
inline constexpr Byte kImgCannotOpen =
    1;  // reader: the file could not be opened; writer: not created
inline constexpr Byte kImgFormat =
    2;  // not a file of this kind, short header, refused layout or depth
inline constexpr Byte kImgNoMemory = 3;
inline constexpr Byte kImgUnsupported =
    13;  // a depth, compression or colour count the conversion does not take
inline constexpr Byte kImgNoFile = 16;
inline constexpr Byte kImgReadFailed = 17;  // pixel data short, or the decoder failed
inline constexpr Byte kImgWriteFailed = 18;

// The header block's size for readers with a colour table: the header and 256 entries.
inline constexpr std::size_t kDibHeaderBlockBytes = 1068;
inline constexpr Integer kDibMaxColors = 256;

// What a reader hands over.
struct SDibBlocks {
  std::unique_ptr<Byte[]> header;  // BITMAPINFOHEADER, then the table or masks
  std::size_t headerBytes = 0;
  std::unique_ptr<Byte[]> pixels;
  std::size_t pixelBytes = 0;
  const BITMAPINFOHEADER& info() const {
    return *reinterpret_cast<const BITMAPINFOHEADER*>(header.get());
  }
  BITMAPINFOHEADER& info() { return *reinterpret_cast<BITMAPINFOHEADER*>(header.get()); }
};

#pragma pack(push, 1)
struct SImageAttr {
  Integer bpp = 0;
  Integer colors = 0;
  sSize size{};
  sSize dpi{};
};
#pragma pack(pop)

struct SJpegSaveOptions {
  Integer progressive = 0;
  Integer grayscale = 0;
  Integer smoothing = 0;
  Integer quality = 90;
};

// The image of a picture file, or nil; dpi (when given and the image is read) receives the
// horizontal resolution, status (when given) the reader's code (kImgOk when read).
std::unique_ptr<TMTC> loadImageFile(const std::string& path, Integer* dpi,
                                    Integer* status = nullptr);
// The same over the bytes of a file; name only chooses the reader by its extension.
std::unique_ptr<TMTC> loadImageFromMemory(const std::string& name, const Byte* data,
                                          std::size_t size, Integer* dpi);

// The readers over a file's bytes; 0 or a status code.
Byte readBmpData(const Byte* data, std::size_t size, SDibBlocks& out);
Byte readPngData(const Byte* data, std::size_t size, SDibBlocks& out);
Byte readJpegData(const Byte* data, std::size_t size, SDibBlocks& out);
// Pixels per metre from the JFIF density of a JPEG's bytes, into the header; a file whose first
// segment is not JFIF takes 72 dots per inch.
void readJpegDensity(const Byte* data, std::size_t size, BITMAPINFOHEADER& info);
// The readers over a file; 16 when it does not exist.
Byte readBmpFile(const std::string& path, SDibBlocks& out);
Byte readPngFile(const std::string& path, SDibBlocks& out);
Byte readJpegFile(const std::string& path, SDibBlocks& out);

// Converts the rows into target (BGRA, top row first) over the smaller of both sizes; 0, 2 for
// run-length data, 13 for a layout the conversion does not take or pixel data shorter than the
// rows it needs.
Byte convertDibPixels(const SDibBlocks& dib, TMTC& target);
// A new image of the header's size holding the converted pixels, or nil.
std::unique_ptr<TMTC> createImageFromDib(const SDibBlocks& dib);

// The writers: header is a BITMAPINFOHEADER with the colour table behind it where the depth
// needs one; pixels the rows in their stored order.
Byte saveBmpFile(const std::string& path, const BITMAPINFOHEADER* header, const Byte* pixels);
Byte savePngFile(const std::string& path, const BITMAPINFOHEADER* header, const Byte* pixels,
                 Integer interlace);
Byte saveJpegFile(const std::string& path, const BITMAPINFOHEADER* header, const Byte* pixels,
                  const SJpegSaveOptions& options);
// The JPEG file saveJpegFile writes, into memory.
Byte encodeJpegData(const BITMAPINFOHEADER* header, const Byte* pixels,
                    const SJpegSaveOptions& options, std::vector<Byte>& out);

// A JPEG or PNG picture file fitted into dst as scaleImageToTMTC(dst, picture, true, bgColor)
// fits it, its rows averaged as they are decoded (no picture-sized buffer); size receives the
// picture's size. kImgOk; a reader's status (gated as loadImageFile's); kImgScaleFailed when the
// picture was read but scaleImageToTMTC would refuse it; kImgUnsupported when the file is not
// read this way (other kinds, interlaced PNG, a fit that enlarges), where loadImageFile and
// scaleImageToTMTC give the preview. dst may be written before a failure.
Byte loadImagePreviewFile(const std::string& path, TMTC& dst, Cardinal bgColor, sSize& size);
// The same over the bytes of a file; name only chooses the reader by its extension.
Byte loadImagePreviewData(const std::string& name, const Byte* data, std::size_t n, TMTC& dst,
                          Cardinal bgColor, sSize& size);
inline constexpr Byte kImgScaleFailed = 0xFE;

// The largest image a reader accepts, in bytes of 32-bit pixels (at most, and by default, the
// image core's limit); the fuzz targets lower it.
void setPictureByteLimit(std::int64_t bytes);
std::int64_t pictureByteLimit();

// The standard row length of a DIB: ((width * bits + 31) div 32) * 4; -1 past 2 GiB.
std::int64_t dibRowBytes(Integer width, Integer bits);

}  // namespace vg
