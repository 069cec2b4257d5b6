/*
 * Reads pictures from files or memory into a header block and a pixel block (SDibBlocks), turns
 * those into 32-bit TMTC images, and writes BMP, PNG and JPEG files from the same layout. The
 * extension of the name picks the reader; finishImage then converts through createImageFromDib and
 * convertDibPixels. The PNG and JPEG decoders push rows into IPictureRows sinks: the file sinks
 * keep the whole picture, the preview sink hands rows to a scaler. The sinks and
 * createImageFromDib share the limit in g_pictureByteLimit. Saving builds the whole file in memory
 * before the target is touched.
 */
#include "files/imageFile.h"

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "core/MyStream.h"
#include "core/bmpFile.h"
#include "core/exUtils.h"
#include "core/jpegError.h"
#include "core/pictureCodec.h"
#include "core/resample.h"
#include "files/psdPicture.h"

namespace vg {
namespace {

// Read by imageBytes and changed only by setPictureByteLimit, which keeps it within 0 ..
// kMaxImageBytes.
std::int64_t g_pictureByteLimit = kMaxImageBytes;

// Built byte by byte, so p needs no alignment. The casts come before the shifts so that a top byte
// of 128 or more is not shifted into a sign bit. Bytes 78 56 34 12 (hex) give 0x12345678.
Cardinal le32(const Byte* p) {
  return Cardinal(p[0]) | Cardinal(p[1]) << 8 | Cardinal(p[2]) << 16 | Cardinal(p[3]) << 24;
}
Word le16(const Byte* p) { return Word(p[0] | p[1] << 8); }

// The bytes of a 32-bit image of w x h pixels, or -1 when a side is not positive or the image
// would pass the size limit.
std::int64_t imageBytes(std::int64_t w, std::int64_t h) {
  // Dividing the limit instead of multiplying the sides keeps the test itself from overflowing.
  // With a limit of 1000 bytes and h = 10, 1000 / 4 / 10 = 25: a width of 25 passes with exactly
  // 1000 bytes, 26 is refused.
  if (w <= 0 || h <= 0 || w > g_pictureByteLimit / 4 / h) return -1;
  return w * h * 4;
}

// Whether a picture of w x h pixels fits what n compressed bytes can hold, at most perByte pixels
// a byte; pictures of up to 16 Mi pixels are not held to it (a JPEG in arithmetic coding can go
// below the Huffman codes' bit a block). A header claiming more describes data that is not there,
// and is refused before anything of its size is made.
bool withinPixelBudget(std::int64_t w, std::int64_t h, std::size_t n, std::int64_t perByte) {
  constexpr std::int64_t kFreePixels = std::int64_t{1} << 24;
  // The row sinks call imageBytes first, so the sides are already bounded and this product cannot
  // overflow.
  const std::int64_t pixels = w * h;
  // A JPEG header claiming 20000 x 20000 is 400,000,000 pixels, past the free 16,777,216, so it
  // needs at least 400,000,000 / 512 = 781,250 bytes of data.
  return pixels <= kFreePixels || pixels / perByte <= std::int64_t(n);
}

// A JPEG codes every 8 x 8 block of a component in at least one bit; a PNG's deflate stream
// expands at most 1032 times and a pixel takes at least one bit of it.
constexpr std::int64_t kJpegPixelsPerByte = 64 * 8;
constexpr std::int64_t kPngPixelsPerByte = 1032 * 8;

// A request for nothing still allocates one byte, so a null result means out of memory and nothing
// else. The trailing parentheses zero the block; readers rely on that for header fields and table
// bytes they do not fill in.
std::unique_ptr<Byte[]> allocZeroed(std::size_t n) {
  return std::unique_ptr<Byte[]>(new (std::nothrow) Byte[n ? n : 1]());
}

// The whole file; 16 when it does not exist, 1 when it cannot be read.
Byte readWholeFile(const std::string& path, std::vector<Byte>& bytes) {
  std::error_code ec;
  // With the error code overload a failed lookup does not throw; it counts as no file, as does a
  // folder.
  if (!std::filesystem::is_regular_file(path, ec)) return kImgNoFile;
  try {
    const std::int64_t size = fileSizeOf(path);
    // Read takes its count as an Integer, so a larger file could not be passed to it in one call.
    if (size > INT32_MAX) return kImgCannotOpen;
    TMyFile f;
    if (!f.OpenRead(path)) return kImgCannotOpen;
    bytes.resize(std::size_t(size));
    // An empty file is not an error here: it gives an empty vector, and the length tests of the
    // format readers decide.
    if (size > 0 && !f.Read(bytes.data(), Integer(size))) return kImgReadFailed;
  } catch (const std::bad_alloc&) {
    return kImgNoMemory;
  } catch (...) {
    return kImgCannotOpen;
  }
  return kImgOk;
}

// Replaces the file with the bytes; createFailed when the folder cannot take the file.
Byte writeWholeFile(const std::string& path, const void* data, std::size_t n, Byte createFailed) {
  // The folder is examined only after the replacement has failed, to choose which status to
  // return. A bare file name has no parent path, so the current folder is the one tested.
  if (replaceFileContents(path, data, n)) return kImgOk;
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  const std::string folder = dir.empty() ? std::string(".") : dir.string();
  return ::access(folder.c_str(), W_OK) != 0 ? createFailed : kImgWriteFailed;
}

// Replaces the header block and keeps headerBytes in step with it, 0 when the allocation fails,
// because convertDibPixels measures the colour table's room by that count.
Byte newHeaderBlock(SDibBlocks& out, std::size_t n) {
  out.header = allocZeroed(n);
  out.headerBytes = out.header ? n : 0;
  return out.header ? kImgOk : kImgNoMemory;
}

// The same for the pixels: pixelBytes is the bound that convertDibPixels checks its rows against.
Byte newPixelBlock(SDibBlocks& out, std::size_t n) {
  out.pixels = allocZeroed(n);
  out.pixelBytes = out.pixels ? n : 0;
  return out.pixels ? kImgOk : kImgNoMemory;
}

// ---- conversion ----

inline void putBGRA(sBGRA* d, Byte b, Byte g, Byte r, Byte a) {
  d->b = b;
  d->g = g;
  d->r = r;
  d->a = a;
}

// Table entries are four bytes: blue, green, red and one that is ignored, since alpha is set to
// 255. The index is not checked here; convertDibPixels has made sure beforehand that the table
// holds 2^bits entries.
inline void putEntry(sBGRA* d, const Byte* table, unsigned index) {
  const Byte* e = table + 4 * index;
  putBGRA(d, e[0], e[1], e[2], 255);
}

// One colour channel of a 16- or 32-bit pixel: where its bits lie and the largest value they can
// hold once shifted down.
struct SMaskShift {
  Cardinal mask;
  Integer shift;
  Cardinal range;  // mask >> shift
};

// The mask 0xF800 gives shift 11 and range 31. A zero mask gets shift 0 and range 0 without
// searching for a lowest bit, so code dividing by the range must refuse it first.
SMaskShift maskShift(Cardinal mask) {
  const Integer s = mask ? lowestBitIndex(Integer(mask)) : 0;
  return {mask, s, mask >> s};
}

}  // namespace

// Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, 16 bytes. The result is -1 for a negative width, a depth that is not positive, or a row
// longer than INT32_MAX; a width of 0 gives 0.
std::int64_t dibRowBytes(Integer width, Integer bits) {
  if (width < 0 || bits <= 0) return -1;
  const std::int64_t n = (std::int64_t(width) * bits + 31) / 32 * 4;
  return n > INT32_MAX ? -1 : n;
}

// Checks the blocks completely, picks one row converter for the depth, then runs it over the rows.
// Only the area common to the picture and the target is written, from the top left corner; target
// pixels beyond it keep their contents.
Byte convertDibPixels(const SDibBlocks& dib, TMTC& target) {
  if (dib.headerBytes < sizeof(BITMAPINFOHEADER)) return kImgFormat;
  const BITMAPINFOHEADER& bi = dib.info();
  const Integer bits = bi.biBitCount;
  const Cardinal comp = bi.biCompression;
  // Run-length coded pixels have no fixed row length, so they cannot go through the row
  // converters.
  if ((bits == 4 && comp == 2) || (bits == 8 && comp == 1)) return kImgFormat;
  // INT32_MIN has no positive counterpart in an Integer, so it is refused with the empty sizes.
  if (bi.biWidth <= 0 || bi.biHeight == 0 || bi.biHeight == INT32_MIN) return kImgUnsupported;
  const std::int64_t height = bi.biHeight < 0 ? -std::int64_t(bi.biHeight) : bi.biHeight;
  const Integer w = std::min(bi.biWidth, target.Width());
  const Integer rows = Integer(std::min<std::int64_t>(height, target.Height()));
  const std::int64_t rowLen = dibRowBytes(bi.biWidth, bits);
  if (rowLen < 0) return kImgUnsupported;
  const bool bottomUp = bi.biHeight >= 0;
  // A bottom-up picture stores its top row last, so all of its rows must be present even if the
  // target shows only a few. A top-down one is read from the start and needs just the rows that
  // are used.
  const std::int64_t need = (bottomUp ? height : rows) * rowLen;
  if (need > std::int64_t(dib.pixelBytes)) return kImgUnsupported;

  const Byte* table = dib.header.get() + sizeof(BITMAPINFOHEADER);
  const std::size_t tableRoom = dib.headerBytes - sizeof(BITMAPINFOHEADER);
  // The full table of 2^bits entries is required, 1024 bytes at 8 bits, so that no pixel value can
  // index past the block.
  if (bits <= 8 && tableRoom < (std::size_t(4) << bits)) return kImgUnsupported;
  SMaskShift masks[3] = {};
  if (comp == 3 && (bits == 16 || bits == 32)) {
    if (tableRoom < 12) return kImgUnsupported;
    // The masks stand where a colour table would, in the order red, green, blue; the converters
    // therefore pass m[2], m[1], m[0] to putBGRA.
    for (int i = 0; i < 3; ++i) masks[i] = maskShift(le32(table + 4 * i));
    // A 16-bit channel is scaled by its mask's range: a zero mask gives no scale.
    if (bits == 16 && (masks[0].mask == 0 || masks[1].mask == 0 || masks[2].mask == 0))
      return kImgUnsupported;
  }

  using RowFn = void (*)(const Byte*, sBGRA*, Integer, const Byte*, const SMaskShift*);
  // The lambdas capture nothing and so become plain function pointers: depth and compression are
  // decided once per picture, not per pixel.
  RowFn fn = nullptr;
  switch (bits) {
    case 1:
      if (comp != 0) return kImgUnsupported;
      fn = [](const Byte* s, sBGRA* d, Integer n, const Byte* t, const SMaskShift*) {
        // The leftmost pixel is the highest bit. Pixel 10 is in byte 10 >> 3 = 1, moved down by 7
        // - 2 = 5.
        for (Integer x = 0; x < n; ++x) putEntry(d + x, t, (s[x >> 3] >> (7 - (x & 7))) & 1);
      };
      break;
    case 4:
      if (comp != 0) return kImgUnsupported;
      fn = [](const Byte* s, sBGRA* d, Integer n, const Byte* t, const SMaskShift*) {
        // Two pixels share a byte, the left one in the high half: pixels 2 and 3 both come from
        // byte 1.
        for (Integer x = 0; x < n; ++x)
          putEntry(d + x, t, (x & 1) ? s[x >> 1] & 15 : s[x >> 1] >> 4);
      };
      break;
    case 8:
      if (comp != 0) return kImgUnsupported;
      fn = [](const Byte* s, sBGRA* d, Integer n, const Byte* t, const SMaskShift*) {
        for (Integer x = 0; x < n; ++x) putEntry(d + x, t, s[x]);
      };
      break;
    case 16:
      if (comp == 0) {
        fn = [](const Byte* s, sBGRA* d, Integer n, const Byte*, const SMaskShift*) {
          for (Integer x = 0; x < n; ++x) {
            const unsigned v = le16(s + 2 * x);
            // Five bits are stretched over the full byte range: 31 becomes 255, and 16 becomes 16
            // * 255 / 31 = 131. Blue is in the low bits, and the top bit is not used.
            putBGRA(d + x, Byte((v & 31) * 255 / 31), Byte(((v >> 5) & 31) * 255 / 31),
                    Byte(((v >> 10) & 31) * 255 / 31), 255);
          }
        };
      } else if (comp == 3) {
        fn = [](const Byte* s, sBGRA* d, Integer n, const Byte*, const SMaskShift* m) {
          for (Integer x = 0; x < n; ++x) {
            const Cardinal v = le16(s + 2 * x);
            // Scales by the mask's own range, so channels may differ in width: under the mask
            // 0x07E0 a full channel is 63 * 255 / 63 = 255. The division relies on zero masks
            // having been refused above.
            auto ch = [v](const SMaskShift& k) {
              return Byte(((v & k.mask) >> k.shift) * 255 / k.range);
            };
            putBGRA(d + x, ch(m[2]), ch(m[1]), ch(m[0]), 255);
          }
        };
      } else {
        return kImgUnsupported;
      }
      break;
    case 24:
      fn = [](const Byte* s, sBGRA* d, Integer n, const Byte*, const SMaskShift*) {
        for (Integer x = 0; x < n; ++x) putBGRA(d + x, s[3 * x], s[3 * x + 1], s[3 * x + 2], 255);
      };
      break;
    case 32:
      if (comp == 0) {
        fn = [](const Byte* s, sBGRA* d, Integer n, const Byte*, const SMaskShift*) {
          // The pixels already have the layout of sBGRA. This is the one converter that keeps the
          // stored fourth byte as alpha; the others write 255.
          std::memcpy(d, s, std::size_t(n) * 4);
        };
      } else if (comp == 3) {
        fn = [](const Byte* s, sBGRA* d, Integer n, const Byte*, const SMaskShift* m) {
          for (Integer x = 0; x < n; ++x) {
            const Cardinal v = le32(s + 4 * x);
            // The channel is shifted down but not scaled, and the low eight bits are kept:
            // 0x00FF0000 with shift 16 gives the third byte unchanged. A zero mask yields 0, which
            // is why it is allowed at this depth.
            auto ch = [v](const SMaskShift& k) { return Byte((v & k.mask) >> (k.shift & 31)); };
            putBGRA(d + x, ch(m[2]), ch(m[1]), ch(m[0]), 255);
          }
        };
      } else {
        return kImgUnsupported;
      }
      break;
    default:
      return kImgUnsupported;
  }
  for (Integer y = 0; y < rows; ++y) {
    // In a bottom-up picture of 100 rows the target's row 0 comes from stored row 99.
    const std::int64_t srcRow = bottomUp ? height - 1 - y : y;
    fn(dib.pixels.get() + srcRow * rowLen, target.seekPixel(0, y), w, table, masks);
  }
  return kImgOk;
}

// Makes an image of the DIB's own size and fills it. Null stands for every failure: a short
// header, a size past the limit, no memory, or pixels that convertDibPixels refuses.
std::unique_ptr<TMTC> createImageFromDib(const SDibBlocks& dib) {
  if (dib.headerBytes < sizeof(BITMAPINFOHEADER)) return nullptr;
  const BITMAPINFOHEADER& bi = dib.info();
  // Must come before the negation below, which would overflow for this value.
  if (bi.biHeight == INT32_MIN) return nullptr;
  const Integer h = bi.biHeight < 0 ? -bi.biHeight : bi.biHeight;
  if (imageBytes(bi.biWidth, h) < 0) return nullptr;
  auto img = std::make_unique<TMTC>(bi.biWidth, h);
  if (!img->isEnable()) return nullptr;
  if (convertDibPixels(dib, *img) != kImgOk) return nullptr;
  return img;
}

// ---- BMP ----

Byte readBmpData(const Byte* d, std::size_t n, SDibBlocks& out) {
  // Of the 14-byte file header only the two letters are looked at; the pixels are taken to begin
  // where the header and colour table end. On an error out may be partly filled, so the status has
  // to be tested before it is used.
  if (n < 14 || d[0] != 'B' || d[1] != 'M') return kImgFormat;
  std::size_t pos = 14;
  // The block has its full size from the start, whatever table the file has, and is zeroed, so
  // fields missing from the old header read as 0.
  if (const Byte r = newHeaderBlock(out, kDibHeaderBlockBytes)) return r;
  BITMAPINFOHEADER& bi = out.info();
  Byte* table = out.header.get() + sizeof(BITMAPINFOHEADER);
  // Each read is preceded by such a test, so pos never passes n and the unsigned difference cannot
  // wrap around.
  if (n - pos < 4) return kImgFormat;
  const Cardinal hs = le32(d + pos);
  const bool core = hs == 12;
  // The 12-byte header has 16-bit fields. It is rewritten as a 40-byte one, so the code after this
  // function handles a single layout.
  if (core) {
    if (n - pos < 12) return kImgFormat;
    bi.biSize = 40;
    bi.biWidth = le16(d + pos + 4);
    bi.biHeight = le16(d + pos + 6);
    bi.biPlanes = le16(d + pos + 8);
    bi.biBitCount = le16(d + pos + 10);
    bi.biCompression = 0;
    if (bi.biBitCount != 24) {
      if (bi.biBitCount > 8) return kImgUnsupported;  // 2^bits colours would not fit the table
      // The old header has no colour count; its table is always full, 16 entries at 4 bits.
      bi.biClrUsed = Cardinal(1) << bi.biBitCount;
    }
    pos += 12;
  } else if (hs == 40 || hs == 108 || hs == 124) {
    if (n - pos < hs) return kImgFormat;
    // Only the first 40 bytes are kept, even of the longer headers. The table is therefore always
    // found directly behind sizeof(BITMAPINFOHEADER), not behind biSize.
    std::memcpy(&bi, d + pos, sizeof bi);
    bi.biSize = hs;
  } else {
    return kImgFormat;
  }
  // Taken before pos moves on, because the longer headers carry the colour masks inside
  // themselves, at offset 40. The old header has already been passed, but its compression of 0
  // keeps it out of the mask branch.
  const Byte* fullHeader = d + pos;
  if (!core) pos += hs;

  const Integer bits = bi.biBitCount;
  if (bi.biClrUsed == 0 && bits > 8 && bi.biCompression == 3) {
    if (bits != 16 && bits != 32) return kImgFormat;
    // Behind a 40-byte header the three masks are separate data and must be skipped; in the longer
    // headers pos is already past them.
    if (hs == 40) {
      if (n - pos < 12) return kImgFormat;
      std::memcpy(table, d + pos, 12);
      pos += 12;
    } else {
      std::memcpy(table, fullHeader + 40, 12);
    }
  } else if (core) {
    // The old header's table has 3-byte entries (blue, green, red).
    if (bits <= 8) {
      const std::size_t count = std::size_t(1) << bits;
      if (n - pos < 3 * count) return kImgFormat;
      // Three-byte entries are spread to the four-byte spacing used by putEntry, the fourth byte
      // staying 0. At 8 bits, 768 bytes of the file fill 1024 of the block.
      for (std::size_t i = 0; i < count; ++i) std::memcpy(table + 4 * i, d + pos + 3 * i, 3);
      pos += 3 * count;
    }
  } else {
    // A count of 0 means a full table up to 8 bits and no table above that. Sixty-four bits keep 4
    // * count from wrapping for any 32-bit count.
    std::uint64_t count = bi.biClrUsed;
    if (count == 0 && bits <= 8) count = std::uint64_t(1) << bits;
    // A table that would not fit the header block, or one with more colours than the depth
    // can index, is refused before anything is read into the block.
    if (count > kDibMaxColors || (bits <= 8 && count > (std::uint64_t(1) << bits)))
      return kImgUnsupported;
    if (n - pos < 4 * count) return kImgFormat;
    std::memcpy(table, d + pos, std::size_t(4 * count));
    pos += std::size_t(4 * count);
  }

  // Everything up to the end of the data is taken, so trailing bytes may be included; the check
  // below only demands enough.
  if (const Byte r = newPixelBlock(out, n - pos)) return r;
  std::memcpy(out.pixels.get(), d + pos, n - pos);
  // Rows the pixel data does not hold are never read.
  const bool runLength =
      (bits == 4 && bi.biCompression == 2) || (bits == 8 && bi.biCompression == 1);
  // Run-length data has no size to compare with and is returned as read; convertDibPixels later
  // turns it down with kImgFormat.
  if (!runLength) {
    const std::int64_t rowLen = dibRowBytes(bi.biWidth, bits);
    if (bi.biWidth <= 0 || bi.biHeight == 0 || bi.biHeight == INT32_MIN || rowLen < 0)
      return kImgUnsupported;
    const std::int64_t h = bi.biHeight < 0 ? -std::int64_t(bi.biHeight) : bi.biHeight;
    // Both factors are below 2^31, so the product fits in 64 bits.
    if (rowLen * h > std::int64_t(out.pixelBytes)) return kImgReadFailed;
  }
  return kImgOk;
}

// Passes the statuses of readWholeFile on unchanged, where the PNG and JPEG readers each replace
// one of them with kImgReadFailed.
Byte readBmpFile(const std::string& path, SDibBlocks& out) {
  std::vector<Byte> bytes;
  if (const Byte r = readWholeFile(path, bytes)) return r;
  return readBmpData(bytes.data(), bytes.size(), out);
}

// The header must be followed in memory by its colour table, as in the block of an SDibBlocks, and
// pixels must hold every row with its padding. The sign of biHeight is written as it is, so the
// row order in memory is also the order in the file.
Byte saveBmpFile(const std::string& path, const BITMAPINFOHEADER* header, const Byte* pixels) {
  if (!header) return kImgFormat;
  const Integer bits = header->biBitCount;
  std::int64_t rowLen;
  if (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24)
    rowLen = dibRowBytes(header->biWidth, bits);
  else if (bits == 32)
    rowLen = header->biWidth >= 0 && header->biWidth <= INT32_MAX / 4
                 ? std::int64_t(header->biWidth) * 4
                 : -1;
  else
    return kImgFormat;
  if (rowLen < 0 || header->biHeight == INT32_MIN) return kImgFormat;
  // Up to 8 bits the whole table is written whatever biClrUsed says, so the caller's block must
  // hold 2^bits entries. At higher depths only a stated count is written, at most kDibMaxColors.
  std::int64_t tableBytes = 0;
  if (bits <= 8)
    tableBytes = std::int64_t(4) << bits;
  else if (header->biClrUsed != 0)
    tableBytes = std::int64_t(4) * std::min<Cardinal>(header->biClrUsed, kDibMaxColors);
  const std::int64_t h = header->biHeight < 0 ? -std::int64_t(header->biHeight) : header->biHeight;
  // The pixels begin at 54 without a table and at 54 + 1024 = 1078 with 256 colours.
  const std::int64_t offBits = 14 + 40 + tableBytes;
  const std::int64_t total = offBits + h * rowLen;
  if (total > INT32_MAX) return kImgFormat;
  std::vector<Byte> file;
  try {
    file.resize(std::size_t(total));
  } catch (const std::bad_alloc&) {
    return kImgNoMemory;
  }
  Byte* p = file.data();
  p[0] = 'B';
  p[1] = 'M';
  const Cardinal size32 = Cardinal(total), off32 = Cardinal(offBits);
  // Copied with memcpy because offsets 2 and 10 are not multiples of four. Bytes 6 to 9 between
  // the two fields stay zero from the resize.
  std::memcpy(p + 2, &size32, 4);
  std::memcpy(p + 10, &off32, 4);
  std::memcpy(p + 14, header, 40);
  std::memcpy(p + 54, reinterpret_cast<const Byte*>(header) + 40, std::size_t(tableBytes));
  if (h * rowLen > 0) std::memcpy(p + offBits, pixels, std::size_t(h * rowLen));
  return writeWholeFile(path, file.data(), file.size(), kImgCannotOpen);
}

// ---- PNG ----

namespace {

// What an encode shares with its callbacks: pngWrite appends to output, and status is what
// encodePng returns after an error. pngWrite changes the status when memory runs out; other errors
// leave the value set by the caller.
struct SPngJob {
  Byte status = kImgReadFailed;
  std::vector<Byte>* output = nullptr;
};

// libpng requires that an error handler does not return, so this jumps to the setjmp in encodePng.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

void pngWrite(png_structp png, png_bytep src, png_size_t n) {
  auto* job = static_cast<SPngJob*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    job->output->insert(job->output->end(), src, src + n);
  } catch (...) {
    ok = false;
  }
  // The error is raised outside the handler because png_error leaves by longjmp, and jumping out
  // of a catch block would skip the end of the exception's handling.
  if (!ok) {
    job->status = kImgNoMemory;
    png_error(png, "out of memory");
  }
}
void pngFlush(png_structp) {}

// A decode's result as a picture file's status; a refusal says why through reason.
Byte fileStatus(ePictureStatus st, Byte reason) {
  if (st == psOk) return kImgOk;
  if (st == psRefused) return reason;
  return st == psNoMemory ? kImgNoMemory : kImgReadFailed;
}

// A PNG picture file's rows, gated as every picture file is: a size past the limit is out of
// memory, one its data cannot hold is a failed read, a layout other than a byte a sample a bad
// format.
class CPngFileRows final : public IPictureRows {
 public:
  // Keeps a reference to facts, since begin() needs the channel count that the decoder finds only
  // later. The facts must outlive this object.
  CPngFileRows(std::size_t dataSize, const SPngFacts& facts) : FDataSize(dataSize), FFacts(facts) {}
  bool size(std::uint32_t w, std::uint32_t h) override {
    if (imageBytes(w, h) < 0) return refuse(kImgNoMemory);
    if (!withinPixelBudget(w, h, FDataSize, kPngPixelsPerByte)) return refuse(kImgReadFailed);
    return true;
  }
  bool begin(std::uint32_t w, std::uint32_t h, std::size_t rowBytes) override {
    // An RGB picture 300 wide must have rows of 900 bytes; with two bytes a sample they would be
    // 1800 and are refused.
    if (rowBytes != std::size_t(w) * FFacts.channels) return refuse(kImgFormat);
    width = w;
    height = h;
    FRowBytes = rowBytes;
    // The whole picture is held in its decoded layout, so an interlaced decode can return to any
    // row; conversion waits until the decode has ended.
    FRows.reset(new (std::nothrow) Byte[rowBytes * h != 0 ? rowBytes * h : 1]);
    return FRows ? true : refuse(kImgNoMemory);
  }
  Byte* row(std::uint32_t y) override { return FRows.get() + std::size_t(y) * FRowBytes; }
  Byte reason = kImgReadFailed;
  std::uint32_t width = 0, height = 0;

 private:
  bool refuse(Byte why) {
    reason = why;
    return false;
  }
  std::size_t FDataSize;
  const SPngFacts& FFacts;
  std::size_t FRowBytes = 0;
  std::unique_ptr<Byte[]> FRows;
};

// The alpha of each palette entry: only a tRNS holding exactly one entry below 255 is used.
void pngPaletteAlpha(const SPngFacts& facts, Byte (&alpha)[256]) {
  std::memset(alpha, 255, sizeof alpha);
  int below = 0;
  for (int i = 0; i < facts.transCount; ++i) below += facts.trans[i] != 255;
  // Entries past transCount stay opaque. A tRNS of 0, 255, 255 has one entry below 255 and is
  // used; 0, 128 has two, so every colour stays at 255.
  if (below == 1) std::memcpy(alpha, facts.trans, std::size_t(facts.transCount));
}

// One decoded PNG row as 32-bit pixels.
void convertPngRow(const SPngFacts& facts, const Byte (&alpha)[256], const Byte* s, sBGRA* d,
                   std::uint32_t w) {
  for (std::uint32_t x = 0; x < w; ++x) {
    switch (facts.colorType) {
      case PNG_COLOR_TYPE_GRAY:
        putBGRA(d + x, s[x], s[x], s[x], 255);
        break;
      case PNG_COLOR_TYPE_RGB:
        putBGRA(d + x, s[3 * x + 2], s[3 * x + 1], s[3 * x], 255);
        break;
      case PNG_COLOR_TYPE_PALETTE: {
        const Byte* e = facts.palette + 3 * s[x];
        putBGRA(d + x, e[2], e[1], e[0], alpha[s[x]]);
        break;
      }
      case PNG_COLOR_TYPE_GRAY_ALPHA:
        putBGRA(d + x, s[2 * x], s[2 * x], s[2 * x], s[2 * x + 1]);
        break;
      // Of PNG's five colour types only red, green, blue with alpha is left. PNG stores red first,
      // so red and blue change places here as in the cases above.
      default:
        putBGRA(d + x, s[4 * x + 2], s[4 * x + 1], s[4 * x], s[4 * x + 3]);
        break;
    }
  }
}

// The picture as a top-down 32-bit DIB.
Byte decodePng(const Byte* data, std::size_t size, SDibBlocks& out) {
  SPngFacts facts;
  CPngFileRows rows(size, facts);
  // Without vg:: the name would mean this function, which hides the decoder of the enclosing
  // namespace.
  if (const Byte r = fileStatus(vg::decodePng(data, size, facts, rows), rows.reason)) return r;
  Byte alpha[256];
  pngPaletteAlpha(facts, alpha);

  const std::uint32_t w = rows.width, h = rows.height;
  if (newHeaderBlock(out, sizeof(BITMAPINFOHEADER))) return kImgNoMemory;
  BITMAPINFOHEADER& bi = out.info();
  bi.biSize = 40;
  bi.biWidth = Integer(w);
  // The negative height marks the rows as top-down, the order in which they are copied below.
  bi.biHeight = -Integer(h);
  bi.biPlanes = 1;
  bi.biBitCount = 32;
  bi.biSizeImage = w * h * 4;
  // Without a stated density the picture gets 2835 pixels per metre, 2835 * 0.0254 = 72 to the
  // inch.
  bi.biXPelsPerMeter = facts.phys ? Integer(facts.ppmX) : 2835;
  bi.biYPelsPerMeter = facts.phys ? Integer(facts.ppmY) : 2835;
  if (newPixelBlock(out, std::size_t(w) * h * 4)) return kImgNoMemory;
  for (std::uint32_t y = 0; y < h; ++y)
    convertPngRow(facts, alpha, rows.row(y),
                  reinterpret_cast<sBGRA*>(out.pixels.get() + std::size_t(y) * w * 4), w);
  return kImgOk;
}

// Writes the picture into job.output. The row buffer comes from the caller, and nothing with a
// destructor lives in this function, because a libpng error leaves by longjmp, which runs no
// destructors.
Byte encodePng(SPngJob& job, const BITMAPINFOHEADER& bi, const Byte* pixels, bool interlace,
               Byte* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
  if (!png) return kImgNoMemory;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return kImgNoMemory;
  }
  // Every libpng error after this point lands here. Neither png nor info is changed after the
  // setjmp, so both still have defined values to destroy.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return job.status;
  }
  const Integer w = bi.biWidth, h = bi.biHeight < 0 ? -bi.biHeight : bi.biHeight;
  const bool alpha = bi.biBitCount == 32;
  const std::size_t stride = alpha ? std::size_t(w) * 4 : (std::size_t(w) * 3 + 3) / 4 * 4;
  png_set_write_fn(png, &job, pngWrite, pngFlush);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, png_uint_32(bi.biXPelsPerMeter), png_uint_32(bi.biYPelsPerMeter),
               PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // Adam7 takes seven passes, a plain picture one. libpng wants all rows again in each pass and
  // picks out the pixels it needs, so the rows are converted anew every time.
  const int passes = png_set_interlace_handling(png);
  const Integer ch = alpha ? 4 : 3;
  for (int pass = 0; pass < passes; ++pass) {
    for (Integer y = 0; y < h; ++y) {
      // PNG rows go out top first: with a positive height of 10, row 0 is read from stored row 9.
      const Byte* s = pixels + std::size_t(bi.biHeight < 0 ? y : h - 1 - y) * stride;
      for (Integer x = 0; x < w; ++x) {
        // Red and blue change places in the separate row buffer, leaving the caller's pixels
        // untouched.
        row[ch * x] = s[ch * x + 2];
        row[ch * x + 1] = s[ch * x + 1];
        row[ch * x + 2] = s[ch * x];
        if (alpha) row[4 * x + 3] = s[4 * x + 3];
      }
      png_write_row(png, row);
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return kImgOk;
}

}  // namespace

Byte readPngData(const Byte* data, std::size_t size, SDibBlocks& out) {
  return decodePng(data, size, out);
}

Byte readPngFile(const std::string& path, SDibBlocks& out) {
  std::vector<Byte> bytes;
  if (const Byte r = readWholeFile(path, bytes)) return r == kImgCannotOpen ? kImgReadFailed : r;
  return readPngData(bytes.data(), bytes.size(), out);
}

Byte savePngFile(const std::string& path, const BITMAPINFOHEADER* header, const Byte* pixels,
                 Integer interlace) {
  if (!header || (header->biBitCount != 24 && header->biBitCount != 32)) return kImgFormat;
  // encodePng negates a negative height, so INT32_MIN has to be stopped here.
  if (header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN)
    return kImgFormat;
  std::vector<Byte> file;
  SPngJob job;
  job.status = kImgWriteFailed;
  job.output = &file;
  // Four bytes a pixel suffice for both layouts. The buffer is made and freed here so that it is
  // released after an error jump inside encodePng as well.
  Byte* row = static_cast<Byte*>(std::malloc(std::size_t(header->biWidth) * 4));
  if (!row) return kImgNoMemory;
  const Byte r = encodePng(job, *header, pixels, interlace != 0, row);
  std::free(row);
  // An encoding error returns before the target is touched, so an existing file is kept.
  if (r != kImgOk) return r;
  return writeWholeFile(path, file.data(), file.size(), kImgWriteFailed);
}

// ---- JPEG ----

namespace {

// The job's error manager and the status an error returns.
struct SJpegError {
  SJpegErrorMgr jpeg;
  Byte status;
};

// The DPI fields of a JFIF segment that comes first: the byte at 13 and the big-endian words at
// 14 and 16.
bool hasLeadingJfif(const Byte* d, std::size_t n) {
  // Eighteen bytes reach the last density byte at index 17. The name at offset 6 follows the start
  // marker, the segment marker and the segment length, two bytes each.
  return n >= 18 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF && d[3] == 0xE0 &&
         std::memcmp(d + 6, "JFIF\0", 5) == 0;
}

// A JPEG picture file's rows, bottom row first in a 24-bit DIB of rows padded to four bytes,
// gated as the PNG's.
class CJpegFileRows final : public IPictureRows {
 public:
  CJpegFileRows(std::size_t dataSize, SDibBlocks& out) : FDataSize(dataSize), FOut(out) {}
  bool size(std::uint32_t w, std::uint32_t h) override {
    if (imageBytes(w, h) < 0) return refuse(kImgNoMemory);
    return withinPixelBudget(w, h, FDataSize, kJpegPixelsPerByte) || refuse(kImgReadFailed);
  }
  // The row length offered is not used: the rows are asked for as three bytes a pixel, and the
  // stride adds padding, 5 pixels taking 16 bytes. The padding stays zero from the allocation.
  bool begin(std::uint32_t w, std::uint32_t h, std::size_t) override {
    FHeight = h;
    FStride = (std::size_t(w) * 3 + 3) / 4 * 4;
    if (newHeaderBlock(FOut, kDibHeaderBlockBytes) || newPixelBlock(FOut, FStride * h))
      return refuse(kImgNoMemory);
    BITMAPINFOHEADER& bi = FOut.info();
    bi.biSize = 40;
    bi.biWidth = Integer(w);
    bi.biHeight = Integer(h);
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    return true;
  }
  // The decoder writes straight into the DIB. Picture row 0 of 4 lands in stored row 3, which
  // matches the positive biHeight.
  Byte* row(std::uint32_t y) override { return FOut.pixels.get() + FStride * (FHeight - 1 - y); }
  Byte reason = kImgReadFailed;

 private:
  bool refuse(Byte why) {
    reason = why;
    return false;
  }
  std::size_t FDataSize;
  SDibBlocks& FOut;
  std::uint32_t FHeight = 0;
  std::size_t FStride = 0;
};

// The library's state and the output buffer belong to the caller, so they keep defined values
// across the error jump and the caller can free the buffer.
Byte encodeJpeg(const BITMAPINFOHEADER& bi, const Byte* pixels, const SJpegSaveOptions& opt,
                jpeg_compress_struct& cinfo, SJpegError& err, unsigned char*& buf,
                unsigned long& bufSize) {
  // Must be set before jpeg_create_compress, which can itself report an error.
  cinfo.err = jpegErrorManager(err.jpeg, jwRefuseAll);
  err.status = kImgWriteFailed;
  if (setjmp(err.jpeg.jump)) {
    jpeg_destroy_compress(&cinfo);
    return err.status;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buf, &bufSize);
  const Integer h = bi.biHeight < 0 ? -bi.biHeight : bi.biHeight;
  const bool four = bi.biBitCount == 32;
  const std::size_t stride =
      four ? std::size_t(bi.biWidth) * 4 : (std::size_t(bi.biWidth) * 3 + 3) / 4 * 4;
  cinfo.image_width = JDIMENSION(bi.biWidth);
  cinfo.image_height = JDIMENSION(h);
  cinfo.input_components = four ? 4 : 3;
  // These libjpeg-turbo colour spaces take blue-first pixels directly; in the four-byte one the
  // last byte is ignored, so alpha is not stored.
  cinfo.in_color_space = four ? JCS_EXT_BGRX : JCS_EXT_BGR;
  // The defaults follow from in_color_space, which is why it is set above. They would overwrite
  // the quality, colour and progression choices, so those come after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp<Integer>(opt.quality, 1, 100), TRUE);
  if (opt.grayscale) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  // The scan script depends on the number of components, so this has to follow the change to
  // greyscale.
  if (opt.progressive) jpeg_simple_progression(&cinfo);
  // encodeJpegData writes the density into this segment afterwards.
  cinfo.write_JFIF_header = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  // The first stored row is the bottom of the picture.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<Byte*>(pixels) + stride * (h - 1 - cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return kImgOk;
}

// Pixels per metre to dots per inch: 2835 * 254 / 10000 = 72.009, rounded to 72. The clamp fits
// the result to the 16-bit field, and a negative density becomes 0.
Word jfifDensity(Integer ppm) {
  const double d = std::nearbyint(double(ppm) * 254.0 / 10000.0);
  return Word(std::clamp(d, 0.0, 65535.0));
}

}  // namespace

void readJpegDensity(const Byte* d, std::size_t n, BITMAPINFOHEADER& bi) {
  if (!hasLeadingJfif(d, n)) {
    bi.biXPelsPerMeter = bi.biYPelsPerMeter = 2835;
    return;
  }
  const Byte unit = d[13];
  const Integer dx = d[14] << 8 | d[15], dy = d[16] << 8 | d[17];
  auto ppm = [unit](Integer v) -> Integer {
    // 72 dots an inch give 72 / 2.54 * 100 = 2834.6, rounded to 2835. Unit 2 counts per
    // centimetre, so 28 becomes 2800; any other unit leaves the number as it stands.
    if (unit == 1) return Integer(std::nearbyint(double(v) / 2.54 * 100.0));
    if (unit == 2) return v * 100;
    return v;
  };
  bi.biXPelsPerMeter = ppm(dx);
  bi.biYPelsPerMeter = ppm(dy);
}

Byte readJpegData(const Byte* data, std::size_t size, SDibBlocks& out) {
  CJpegFileRows rows(size, out);
  // A warning refuses the picture: libjpeg would go on and pad what is missing with grey.
  if (const Byte r =
          fileStatus(decodeJpeg(data, size, JCS_EXT_BGR, jwRefuseAll, rows), rows.reason))
    return r;
  // The header block exists only once begin() has run, so the density is filled in after a
  // successful decode. It is read from the file's own bytes.
  readJpegDensity(data, size, out.info());
  return kImgOk;
}

Byte readJpegFile(const std::string& path, SDibBlocks& out) {
  std::vector<Byte> bytes;
  if (const Byte r = readWholeFile(path, bytes)) return r == kImgNoFile ? kImgReadFailed : r;
  return readJpegData(bytes.data(), bytes.size(), out);
}

// Encodes into memory and then patches the density. On failure out is not assigned, and a bad
// header or depth is reported as kImgWriteFailed.
Byte encodeJpegData(const BITMAPINFOHEADER* header, const Byte* pixels,
                    const SJpegSaveOptions& options, std::vector<Byte>& out) {
  if (!header || (header->biBitCount != 24 && header->biBitCount != 32)) return kImgWriteFailed;
  if (header->biWidth <= 0 || header->biHeight == 0 || header->biHeight == INT32_MIN)
    return kImgWriteFailed;
  // Zeroed, so that jpeg_destroy_compress finds no memory manager to release if the error comes
  // before one was made.
  jpeg_compress_struct cinfo{};
  SJpegError err{};
  unsigned char* buf = nullptr;
  unsigned long bufSize = 0;
  Byte r = encodeJpeg(*header, pixels, options, cinfo, err, buf, bufSize);
  if (r == kImgOk) {
    if (hasLeadingJfif(buf, bufSize)) {
      const Word dx = jfifDensity(header->biXPelsPerMeter),
                 dy = jfifDensity(header->biYPelsPerMeter);
      // Unit 1 is dots per inch, and both densities are stored high byte first: 72 becomes 0, 72.
      buf[13] = 1;
      buf[14] = Byte(dx >> 8);
      buf[15] = Byte(dx);
      buf[16] = Byte(dy >> 8);
      buf[17] = Byte(dy);
    }
    // Caught here so that the function still reaches the free below.
    try {
      out.assign(buf, buf + bufSize);
    } catch (const std::bad_alloc&) {
      r = kImgNoMemory;
    }
  }
  // libjpeg makes this buffer with malloc, so it is released with free.
  std::free(buf);
  return r;
}

Byte saveJpegFile(const std::string& path, const BITMAPINFOHEADER* header, const Byte* pixels,
                  const SJpegSaveOptions& options) {
  std::vector<Byte> file;
  const Byte r = encodeJpegData(header, pixels, options, file);
  if (r != kImgOk) return r;
  return writeWholeFile(path, file.data(), file.size(), kImgWriteFailed);
}

// ---- choosing the reader ----

namespace {

enum class EPicture { None, Bmp, Jpeg, Png, Psd };

// Goes by the extension alone, in any letter case; the contents are checked later by the chosen
// reader.
EPicture pictureKind(const std::string& name) {
  // Searching for a dot or a slash finds whichever comes last, so a dot in a folder name is not
  // taken for an extension: "a.jpg/b" stops at the slash and gives None.
  const std::size_t dot = name.find_last_of("./");
  if (dot == std::string::npos || name[dot] != '.') return EPicture::None;
  std::string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (ext == ".bmp") return EPicture::Bmp;
  for (const char* e : {".jpg", ".jpeg", ".jpe", ".jif", ".jfif", ".jfi"})
    if (ext == e) return EPicture::Jpeg;
  if (ext == ".png") return EPicture::Png;
  if (ext == ".psd") return EPicture::Psd;
  return EPicture::None;
}

// The common end of both loaders. A reader's failure is passed on as it is, while a conversion
// that gives no image is reported as kImgNoMemory whatever the cause. dpi is written only when
// there is an image.
std::unique_ptr<TMTC> finishImage(Byte status, const SDibBlocks& dib, Integer* dpi,
                                  Integer* statusOut = nullptr) {
  if (statusOut != nullptr) *statusOut = status;
  if (status != kImgOk) return nullptr;
  auto img = createImageFromDib(dib);
  if (img && dpi) *dpi = getBitmapHeaderDpi(dib.info());
  if (!img && statusOut != nullptr) *statusOut = kImgNoMemory;
  return img;
}

}  // namespace

// Null covers an unknown extension as well as a failed read; unlike loadImageFile, this gives no
// status to tell them apart.
std::unique_ptr<TMTC> loadImageFromMemory(const std::string& name, const Byte* data,
                                          std::size_t size, Integer* dpi) {
  SDibBlocks dib;
  Byte r;
  switch (pictureKind(name)) {
    case EPicture::Bmp:
      r = readBmpData(data, size, dib);
      break;
    case EPicture::Jpeg:
      r = readJpegData(data, size, dib);
      break;
    case EPicture::Png:
      r = readPngData(data, size, dib);
      break;
    case EPicture::Psd: {
      TFixedMemoryStream s(const_cast<Byte*>(data), size);
      r = readPsdMergedData(s, dib);
      break;
    }
    default:
      return nullptr;
  }
  return finishImage(r, dib, dpi);
}

std::unique_ptr<TMTC> loadImageFile(const std::string& path, Integer* dpi, Integer* status) {
  SDibBlocks dib;
  Byte r;
  switch (pictureKind(path)) {
    case EPicture::Bmp:
      r = readBmpFile(path, dib);
      break;
    case EPicture::Jpeg:
      r = readJpegFile(path, dib);
      break;
    case EPicture::Png:
      r = readPngFile(path, dib);
      break;
    case EPicture::Psd:
      r = readPsdMergedImage(path, dib);
      break;
    default:
      // The extension is judged before the file is opened, so this status says nothing about
      // whether the file exists.
      if (status != nullptr) *status = kImgUnsupported;
      return nullptr;
  }
  return finishImage(r, dib, dpi, status);
}

// ---- previews ----

namespace {

// Decoded rows handed straight to a fitting scaler, one row at a time, gated as the file
// readers gate them. A PNG's pass coming back to a row it gave (interlacing) marks the picture
// as one this way cannot read.
class CPreviewRows final : public IPictureRows {
 public:
  // A null png means JPEG rows of blue, green and red; otherwise the facts describe the row
  // layout. As in CPngFileRows they are read in begin(), after the decoder has filled them.
  CPreviewRows(std::size_t dataSize, std::int64_t perByte, TMTC& dst, Cardinal bgColor,
               const SPngFacts* png)
      : FDataSize(dataSize), FPerByte(perByte), FDst(dst), FBgColor(bgColor), FPng(png) {}
  bool size(std::uint32_t w, std::uint32_t h) override {
    if (imageBytes(w, h) < 0) return refuse(kImgNoMemory);
    return withinPixelBudget(w, h, FDataSize, FPerByte) || refuse(kImgReadFailed);
  }
  bool begin(std::uint32_t w, std::uint32_t h, std::size_t rowBytes) override {
    if (FPng != nullptr && rowBytes != std::size_t(w) * FPng->channels) return refuse(kImgFormat);
    try {
      // The scaler needs the picture's size, which is known only now, so FScaler is null until
      // begin() has run.
      FScaler = std::make_unique<CFitRowScaler>(&FDst, sSize{Integer(w), Integer(h)}, FBgColor);
      if (!FScaler->streamable()) return refuse(kImgUnsupported);
      FRow.resize(rowBytes != 0 ? rowBytes : 1);
    } catch (const std::bad_alloc&) {
      return refuse(kImgNoMemory);
    }
    if (FPng != nullptr) pngPaletteAlpha(*FPng, FAlpha);
    FWidth = w;
    picture = {Integer(w), Integer(h)};
    return true;
  }
  Byte* row(std::uint32_t y) override {
    // The decoder fills the buffer only after row() has returned it, so each call first converts
    // the row handed out by the call before.
    flush();
    // Rows must arrive as 0, 1, 2 and so on. Any other y still gets the buffer, so the decoder has
    // somewhere to write, but FTarget is null and the data is dropped.
    if (y != FNext) {
      FRevisited = true;
      return FRow.data();
    }
    try {
      FTarget = FScaler->row(Integer(y));
    } catch (const std::bad_alloc&) {
      FFailed = true;
      return FRow.data();
    }
    ++FNext;
    return FRow.data();
  }
  // After the decode: the last row converted and the rest of the picture averaged.
  Byte finish() {
    // No further row() call follows the last row, so it is converted here. Call finish() only
    // after a successful decode, since it uses the scaler made in begin().
    flush();
    if (FRevisited) return kImgUnsupported;
    if (FFailed) return kImgNoMemory;
    return FScaler->finish() ? kImgOk : kImgScaleFailed;
  }
  Byte reason = kImgReadFailed;
  sSize picture{0, 0};

 private:
  bool refuse(Byte why) {
    reason = why;
    return false;
  }
  // The row given last, now decoded, into the scaler's pixels.
  void flush() {
    if (FTarget == nullptr) return;
    const Byte* s = FRow.data();
    if (FPng != nullptr) {
      convertPngRow(*FPng, FAlpha, s, FTarget, FWidth);
    } else {
      for (std::uint32_t x = 0; x < FWidth; ++x)
        putBGRA(FTarget + x, s[3 * x], s[3 * x + 1], s[3 * x + 2], 255);
    }
    // Marks the row as done, so that a second flush does not convert it again.
    FTarget = nullptr;
  }
  std::size_t FDataSize;
  std::int64_t FPerByte;
  TMTC& FDst;
  Cardinal FBgColor;
  const SPngFacts* FPng;
  Byte FAlpha[256] = {};
  std::unique_ptr<CFitRowScaler> FScaler;
  std::vector<Byte> FRow;
  sBGRA* FTarget = nullptr;
  std::uint32_t FWidth = 0, FNext = 0;
  bool FRevisited = false, FFailed = false;
};

// The interlace byte of a PNG's header (the IHDR chunk comes first).
bool pngInterlaced(const Byte* d, std::size_t n) { return n > 28 && d[28] != 0; }

}  // namespace

Byte loadImagePreviewData(const std::string& name, const Byte* data, std::size_t n, TMTC& dst,
                          Cardinal bgColor, sSize& size) {
  const EPicture kind = pictureKind(name);
  if (kind != EPicture::Jpeg && kind != EPicture::Png) return kImgUnsupported;
  // Turned away before any decoding, since an interlaced picture comes back to its rows in several
  // passes and a single row buffer cannot hold them.
  if (kind == EPicture::Png && pngInterlaced(data, n)) return kImgUnsupported;
  // Declared before rows, which keeps a pointer to it and so must be destroyed first.
  SPngFacts facts;
  CPreviewRows rows(n, kind == EPicture::Png ? kPngPixelsPerByte : kJpegPixelsPerByte, dst, bgColor,
                    kind == EPicture::Png ? &facts : nullptr);
  const ePictureStatus st = kind == EPicture::Png
                                ? vg::decodePng(data, n, facts, rows)
                                : decodeJpeg(data, n, JCS_EXT_BGR, jwRefuseAll, rows);
  if (const Byte r = fileStatus(st, rows.reason)) return r;
  // Set before finish(), so the caller learns the picture's size even when the scaling fails.
  size = rows.picture;
  return rows.finish();
}

Byte loadImagePreviewFile(const std::string& path, TMTC& dst, Cardinal bgColor, sSize& size) {
  const EPicture kind = pictureKind(path);
  // Tested before the read, so a kind without a preview costs no file access.
  if (kind != EPicture::Jpeg && kind != EPicture::Png) return kImgUnsupported;
  std::vector<Byte> bytes;
  if (const Byte r = readWholeFile(path, bytes)) return r == kImgNoFile ? kImgReadFailed : r;
  return loadImagePreviewData(path, bytes.data(), bytes.size(), dst, bgColor, size);
}

std::int64_t pictureByteLimit() { return g_pictureByteLimit; }

void setPictureByteLimit(std::int64_t bytes) {
  // A limit of 0 makes imageBytes refuse every picture; values above kMaxImageBytes are cut down
  // to it.
  g_pictureByteLimit = std::clamp<std::int64_t>(bytes, 0, kMaxImageBytes);
}

}  // namespace vg
