/*
 * Turns a PSD stream into the header and pixel blocks of a SDibBlocks, along two separate paths.
 * The merged path checks the file header, skips three length-prefixed sections, and decodes raw or
 * run-length rows plane by plane into 32-bit pixels. The thumbnail path skips one section, walks
 * the image resource blocks until one holds a thumbnail, and has its JPEG decoded and turned
 * top-down. Both depend on the stream position: each step starts where the previous one stopped,
 * so the reads and skips must keep their order. Failures travel back as status codes, and
 * allocation exceptions are turned into one as well.
 */
#include "files/psdPicture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "files/psdFormat.h"

namespace vg {

namespace {

// Gives zeroed bytes, or null instead of an exception when memory runs out. A request for 0 still
// gets one byte.
std::unique_ptr<Byte[]> newBytes(std::size_t n) {
  return std::unique_ptr<Byte[]>(new (std::nothrow) Byte[n ? n : 1]());
}

// Skips a section: its 32-bit length and that many bytes, which must lie in the file.
Byte skipSection(TStream& s) {
  Cardinal n = 0;
  if (!readBE32(s, n)) return kImgReadFailed;
  // The length is widened to 64 bits first, so a value above the signed 32-bit range is compared
  // as it stands and not as a negative number.
  if (std::int64_t(n) > remaining(s)) return kImgFormat;
  return s.seek(s.position() + n) ? kImgOk : kImgReadFailed;
}

// What the merged reader needs of the header; 2 for a file it does not take.
struct SPsdFlatHeader {
  Integer channels = 0, width = 0, height = 0, depth = 0, mode = 0, planes = 0;
};

Byte readFlatHeader(TStream& s, SPsdFlatHeader& h) {
  Byte b[kPsdHeaderSize];
  if (!s.readAll(b, sizeof b)) return kImgReadFailed;
  if (std::memcmp(b, "8BPS", 4) != 0 || getPsd16(b + 4) != 1) return kImgFormat;
  h.channels = getPsd16(b + 12);
  const Cardinal height = getPsd32(b + 14), width = getPsd32(b + 18);
  h.depth = getPsd16(b + 22);
  h.mode = getPsd16(b + 24);
  h.planes = colorPlaneCount(h.mode);
  // The sides are tested while still unsigned; after this the casts to Integer cannot turn
  // negative and the size products further on stay well inside 64 bits.
  if (width < 1 || height < 1 || width > Cardinal(kPsdMaxSide) || height > Cardinal(kPsdMaxSide))
    return kImgFormat;
  h.width = Integer(width);
  h.height = Integer(height);
  if (h.channels < 1 || h.channels > kPsdMaxChannels) return kImgFormat;
  if (h.mode != kPsdModeBitmap && h.mode != kPsdModeGrey && h.mode != kPsdModeRgb)
    return kImgFormat;
  // Channels beyond the colour planes, such as a fourth one in an RGB file, are accepted; too few
  // would leave a plane without data.
  if (h.depth != (h.mode == kPsdModeBitmap ? 1 : 8) || h.channels < h.planes) return kImgFormat;
  return kImgOk;
}

// Stores one decoded row of plane p into the BGRA pixels.
void storeRow(const SPsdFlatHeader& h, Integer p, const Byte* row, Byte* pixels, Integer y) {
  Byte* d = pixels + std::size_t(y) * std::size_t(h.width) * 4;
  if (h.mode == kPsdModeRgb) {
    // The planes arrive one after another, so each call fills a single byte of every pixel and
    // leaves the others as they are.
    const Integer c = channelIndexOf(p);
    for (Integer x = 0; x < h.width; ++x) d[4 * x + c] = row[x];
  } else if (h.mode == kPsdModeGrey) {
    for (Integer x = 0; x < h.width; ++x) d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = row[x];
  } else {
    // One bit a pixel, the leftmost in bit 7; a set bit is black.
    for (Integer x = 0; x < h.width; ++x) {
      // Pixel 10, for example, is in byte 1 (10 >> 3) at bit 5 (7 - 2).
      const Byte v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
      d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = v;
    }
  }
}

Byte readMergedPixels(TStream& s, const SPsdFlatHeader& h, Word compression, Byte* pixels) {
  // Bitmap rows are rounded up to whole bytes: 10 pixels take 2.
  const Integer rowBytes = h.mode == kPsdModeBitmap ? (h.width + 7) / 8 : h.width;
  const std::int64_t rows = std::int64_t(h.height) * h.planes;
  auto row = newBytes(std::size_t(rowBytes));
  if (!row) return kImgNoMemory;
  if (compression == 0) {
    if (rows * rowBytes > remaining(s)) return kImgReadFailed;
    for (Integer p = 0; p < h.planes; ++p)
      for (Integer y = 0; y < h.height; ++y) {
        if (!s.readAll(row.get(), std::size_t(rowBytes))) return kImgReadFailed;
        storeRow(h, p, row.get(), pixels, y);
      }
    return kImgOk;
  }
  // Run-length: the byte counts of every row of every channel, then the rows of the colour
  // planes; the counts and rows of later channels are never read.
  const std::int64_t counts = std::int64_t(h.height) * h.channels;
  if (2 * counts > remaining(s)) return kImgReadFailed;
  std::vector<Byte> table(std::size_t(2 * rows));
  if (!s.readAll(table.data(), table.size())) return kImgReadFailed;
  // Steps over the counts of the channels that are not decoded. With height 100 and 4 channels in
  // RGB, 300 counts (600 bytes) were read and 200 bytes are skipped here to reach the first packed
  // row.
  if (!s.seek(s.position() + 2 * (counts - rows))) return kImgReadFailed;
  auto packed = newBytes(std::size_t(2) * std::size_t(rowBytes));
  if (!packed) return kImgNoMemory;
  for (std::int64_t i = 0; i < rows; ++i) {
    const Integer n = getPsd16(table.data() + 2 * i);
    // The packed buffer holds two row widths, so this test must come before the read that fills
    // it.
    if (n > 2 * rowBytes) return kImgFormat;
    if (!s.readAll(packed.get(), std::size_t(n))) return kImgReadFailed;
    // The row buffer is reused; without clearing, bytes that unpackBits leaves unwritten would
    // show the previous row.
    std::memset(row.get(), 0, std::size_t(rowBytes));
    if (unpackBits(packed.get(), n, row.get(), rowBytes) < 0) return kImgFormat;
    // Rows are numbered through all planes: at height 100, i = 250 is row 50 of plane 2.
    storeRow(h, Integer(i / h.height), row.get(), pixels, Integer(i % h.height));
  }
  return kImgOk;
}

}  // namespace

Byte readPsdMergedData(TStream& s, SDibBlocks& out) {
  try {
    SPsdFlatHeader h;
    if (const Byte r = readFlatHeader(s, h)) return r;
    // Colour mode data, image resources, and layer and mask data come before the merged image.
    for (int i = 0; i < 3; ++i)
      if (const Byte r = skipSection(s)) return r;
    Word compression = 0;
    if (!readBE16(s, compression)) return kImgReadFailed;
    if (compression > 1) return kImgFormat;
    // A file too short for the rows it claims is refused before its image is made: every row
    // of a colour plane takes its width raw, and at least a byte count and a run of two bytes
    // for every 128 pixels packed.
    const std::int64_t rowBytes = h.mode == kPsdModeBitmap ? (h.width + 7) / 8 : h.width;
    // A packed row of 300 bytes needs at least 3 runs, thus 2 + 2 * 3 = 8 bytes.
    const std::int64_t least = compression == 0 ? rowBytes : 2 + 2 * ((rowBytes + 127) / 128);
    if (least * h.height * h.planes > remaining(s)) return kImgReadFailed;
    const std::int64_t bytes = std::int64_t(h.width) * h.height * 4;
    if (bytes > pictureByteLimit()) return kImgNoMemory;
    out.header = newBytes(sizeof(BITMAPINFOHEADER));
    out.pixels = std::unique_ptr<Byte[]>(new (std::nothrow) Byte[std::size_t(bytes)]);
    if (!out.header || !out.pixels) return kImgNoMemory;
    out.headerBytes = sizeof(BITMAPINFOHEADER);
    out.pixelBytes = std::size_t(bytes);
    // Makes the fourth byte of each pixel opaque, since storeRow sets just the colour bytes. The
    // allocation above left the pixels uninitialised for this reason.
    std::memset(out.pixels.get(), 0xFF, out.pixelBytes);
    BITMAPINFOHEADER& bi = out.info();
    bi.biSize = 40;
    bi.biWidth = h.width;
    // A negative height marks the rows as top-down.
    bi.biHeight = -h.height;
    bi.biPlanes = 1;
    bi.biBitCount = 32;
    bi.biSizeImage = Cardinal(bytes);
    return readMergedPixels(s, h, compression, out.pixels.get());
  } catch (const std::bad_alloc&) {
    return kImgNoMemory;
  }
}

Byte readPsdMergedImage(const std::string& path, SDibBlocks& out) {
  TFileStream f;
  if (!f.open(path, TFileStream::Mode::Read)) return kImgNoFile;
  return readPsdMergedData(f, out);
}

namespace {

constexpr Integer kThumbnailHeadSize = 28;

// The thumbnail resource's data (size bytes at the position) into out.
Byte readThumbnailResource(TStream& s, Cardinal size, SDibBlocks& out) {
  if (size < Cardinal(kThumbnailHeadSize)) return kImgFormat;
  Byte h[kThumbnailHeadSize];
  if (!s.readAll(h, sizeof h)) return kImgReadFailed;
  if (getPsd32(h) != 1) return kImgFormat;
  const Cardinal w = getPsd32(h + 4), ht = getPsd32(h + 8), jpegBytes = getPsd32(h + 20);
  // The size test at the top keeps this subtraction from wrapping round.
  if (jpegBytes > size - kThumbnailHeadSize) return kImgFormat;
  std::vector<Byte> jpeg(jpegBytes);
  if (!s.readAll(jpeg.data(), jpeg.size())) return kImgReadFailed;
  SDibBlocks pic;
  // Except for lack of memory, a decoder failure counts as a bad format, whatever its own code
  // was.
  if (const Byte r = readJpegData(jpeg.data(), jpeg.size(), pic)) return r == kImgNoMemory ? r : 2;
  const BITMAPINFOHEADER& pi = pic.info();
  // The copy below takes its stride and row count from the resource's head, so the decoded picture
  // must match them exactly.
  if (Cardinal(pi.biWidth) != w || Cardinal(pi.biHeight) != ht || pi.biBitCount != 24)
    return kImgFormat;
  // The decoder's rows are bottom-up; ours are top-down, both padded to 4 bytes.
  const std::size_t stride = (std::size_t(w) * 3 + 3) / 4 * 4;
  out.header = newBytes(sizeof(BITMAPINFOHEADER));
  out.pixels = newBytes(stride * ht);
  if (!out.header || !out.pixels) return kImgNoMemory;
  out.headerBytes = sizeof(BITMAPINFOHEADER);
  out.pixelBytes = stride * ht;
  for (Cardinal y = 0; y < ht; ++y)
    std::memcpy(out.pixels.get() + stride * y, pic.pixels.get() + stride * (ht - 1 - y),
                std::size_t(w) * 3);
  BITMAPINFOHEADER& bi = out.info();
  bi.biSize = 40;
  bi.biWidth = Integer(w);
  bi.biHeight = -Integer(ht);
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  bi.biSizeImage = Cardinal(stride * ht);
  return kImgOk;
}

}  // namespace

Byte readPsdThumbnailData(TStream& s, SDibBlocks& out, sSize& size) {
  try {
    Byte b[kPsdHeaderSize];
    if (!s.readAll(b, sizeof b)) return kImgReadFailed;
    size.x = Integer(getPsd32(b + 18));
    size.y = Integer(getPsd32(b + 14));
    if (const Byte r = skipSection(s)) return r;
    Cardinal total = 0;
    if (!readBE32(s, total)) return kImgReadFailed;
    if (std::int64_t(total) > remaining(s)) return kImgFormat;
    // Counts down the bytes of the resource section not yet walked.
    std::int64_t left = total;
    while (left > 0) {
      Byte sig[4];
      Word id = 0;
      if (!s.readAll(sig, 4)) return kImgReadFailed;
      if (std::memcmp(sig, "8BIM", 4) != 0) return kImgFormat;
      if (!readBE16(s, id)) return kImgReadFailed;
      Byte nameLen = 0;
      if (!s.readAll(&nameLen, 1)) return kImgReadFailed;
      // The name and its length byte take an even number of bytes.
      const Integer skip = nameLen % 2 == 0 ? nameLen + 1 : nameLen;
      if (skip > remaining(s) || !s.seek(s.position() + skip)) return kImgReadFailed;
      Cardinal dataSize = 0;
      if (!readBE32(s, dataSize)) return kImgReadFailed;
      left -= 6 + 1 + skip + 4;
      const std::int64_t padded = std::int64_t(dataSize) + (dataSize & 1);
      // A block head that overran the section has made left negative, which refuses even an empty
      // block here.
      if (std::int64_t(dataSize) > left || dataSize > remaining(s)) return kImgFormat;
      if (id == 1033 || id == 1036) return readThumbnailResource(s, dataSize, out);
      // The pad byte after odd-sized data may be absent at the end of the file, so the seek stops
      // there.
      if (!s.seek(s.position() + std::min(padded, remaining(s)))) return kImgReadFailed;
      left -= padded;
    }
    return kPsdNoThumbnail;
  } catch (const std::bad_alloc&) {
    return kImgNoMemory;
  }
}

Byte readPsdThumbnail(const std::string& path, SDibBlocks& out, sSize& size) {
  TFileStream f;
  if (!f.open(path, TFileStream::Mode::Read)) return kImgNoFile;
  return readPsdThumbnailData(f, out, size);
}

std::unique_ptr<TMTC> loadPsdThumbnail(const std::string& path, sSize& size) {
  // Searching for the slash too keeps a dot in a directory name from passing as the start of the
  // extension.
  const std::size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.' || path.size() - dot != 4) return nullptr;
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (ext != ".psd") return nullptr;
  SDibBlocks dib;
  // Every failure gives null, yet size may already hold the document's sides.
  if (readPsdThumbnail(path, dib, size) != kImgOk) return nullptr;
  return createImageFromDib(dib);
}

}  // namespace vg
