/*
 * Converts the 32-bit image to and from BMP data. The save functions fill an information header
 * from the image, then hand writeBmpFile a body that emits rows from the last to the first through
 * one FileOut buffer, whose flush ends the write. The make functions lay out the same rows in one
 * allocated block that passes to the caller. All loading ends in the stream version: the path and
 * memory versions only wrap their source in a stream and turn exceptions into false. It checks
 * headers, limits and remaining length before it resizes the image.
 */
#include "core/bmpFile.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <streambuf>
#include <system_error>
#include <vector>

#include "core/MyStream.h"
#include "core/fileReplace.h"

namespace vg {

// Headers are read and written as their in-memory bytes.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr std::int64_t kFileHeaderBytes = 14;
constexpr std::int64_t kInfoHeaderBytes = 40;
constexpr Cardinal kBiRgb = 0;
constexpr Cardinal kBiBitFields = 3;

// Rounds the three bytes per pixel up to a multiple of four: a width of 5 gives 15 bytes, (15 + 3)
// & ~3 = 16, so one padding byte.
Integer rowSize24(Integer w) { return (3 * w + 3) & ~3; }

// Writes through a buffer of whole rows, so that a large image costs few system calls.
class FileOut {
 public:
  explicit FileOut(int fd) : m_fd(fd) { m_buf.reserve(kBufferBytes); }
  bool write(const void* p, std::size_t n) {
    // Bytes that no longer fit push the buffered ones out first, which keeps the file in call
    // order and the vector within its reserved size.
    if (m_buf.size() + n > kBufferBytes && !flush()) return false;
    // The buffer is empty here: anything in it plus n would have passed the limit and been flushed
    // above. So a large block can go straight to the file without overtaking earlier bytes.
    if (n >= kBufferBytes) return writeFully(m_fd, p, std::int64_t(n));
    const auto* b = static_cast<const Byte*>(p);
    m_buf.insert(m_buf.end(), b, b + n);
    return true;
  }
  // Must be called after the last write, since no destructor sends the rest. The buffer is emptied
  // even when the write fails.
  bool flush() {
    const bool ok = writeFully(m_fd, m_buf.data(), std::int64_t(m_buf.size()));
    m_buf.clear();
    return ok;
  }

 private:
  static constexpr std::size_t kBufferBytes = 1 << 18;
  int m_fd;
  std::vector<Byte> m_buf;
};

bool writeHeaders(FileOut& f, Cardinal rowBytes, const BITMAPINFOHEADER& info) {
  BITMAPFILEHEADER fh;
  fh.bfType = kBmpMagic;
  // 54 header bytes plus the rows: 5 x 2 pixels at 24 bits have rows of 16 bytes, so 54 + 32 = 86.
  fh.bfSize = Cardinal(kFileHeaderBytes + kInfoHeaderBytes) + rowBytes * Cardinal(info.biHeight);
  fh.bfOffBits = Cardinal(kFileHeaderBytes + kInfoHeaderBytes);
  return f.write(&fh, sizeof fh) && f.write(&info, sizeof info);
}

// Replaces the file with what writeBody writes after the headers; throws when the file cannot
// be created at all (a missing folder, no permission), as creating it always did.
template <class Body>
bool writeBmpFile(const std::string& path, Cardinal rowBytes, const BITMAPINFOHEADER& info,
                  Body writeBody) {
  int createError = 0;
  const bool ok = replaceFile(
      path,
      [&](int fd) {
        FileOut f(fd);
        // The final flush belongs to the result: a small image may sit wholly in the buffer until
        // then, and its write error would otherwise go unseen.
        return writeHeaders(f, rowBytes, info) && writeBody(f) && f.flush();
      },
      &createError);
  if (createError != 0)
    throw std::system_error(createError, std::generic_category(), "cannot create " + path);
  return ok;
}

// A read-only stream buffer over memory somebody else owns; seekable, so that the reader can
// see how much data is left.
class MemoryBuf : public std::streambuf {
 public:
  MemoryBuf(const void* p, std::size_t n) {
    char* b = const_cast<char*>(static_cast<const char*>(p));
    setg(b, b, b + n);
  }

 protected:
  pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                   std::ios_base::openmode which) override {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    off_type base = 0;
    if (dir == std::ios_base::cur)
      base = gptr() - eback();
    else if (dir == std::ios_base::end)
      base = egptr() - eback();
    const off_type to = base + off;
    // The end itself is a valid target, because bytesLeft seeks there to measure; a target outside
    // the block fails and leaves the position as it was.
    if (to < 0 || to > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + to, egptr());
    return pos_type(to);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }
};

bool readExact(std::istream& s, void* p, std::int64_t n) {
  s.read(static_cast<char*>(p), static_cast<std::streamsize>(n));
  return s.gcount() == n;
}

// Bytes left after the current position, or -1 when the stream cannot tell.
std::int64_t bytesLeft(std::istream& s) {
  const std::istream::pos_type here = s.tellg();
  if (here == std::istream::pos_type(-1)) return -1;
  s.seekg(0, std::ios_base::end);
  const std::istream::pos_type end = s.tellg();
  s.seekg(here);
  // A failed seek leaves error flags that would make later reads fail, so they are cleared and the
  // old position is sought again before the length is given up as unknown.
  if (end == std::istream::pos_type(-1) || !s) {
    s.clear();
    s.seekg(here);
    return -1;
  }
  return std::int64_t(end - here);
}

}  // namespace

Integer getBitmapHeaderDpi(const BITMAPINFOHEADER& header) {
  if (header.biSize != 40 && header.biSize != 108 && header.biSize != 124) return 0;
  // Pixels per metre times 0.0254 is dots per inch. Adding 0.41 before the cut to an integer
  // rounds up from a fraction of 0.59: 2835 gives 72.009 and so 72, 3779 gives 95.987 and so 96.
  const Single inch = Single(header.biXPelsPerMeter) * 2.54f / 100.0f;
  return static_cast<Integer>(double(inch) + 0.41);
}

bool saveBitmap(const TMTC& img, const std::string& path, Integer dpi) {
  if (!img.isEnable()) return false;
  BITMAPINFOHEADER info;
  const Integer rowBytes = img.setupInfoHeader24(info, dpi);
  // Zeroed once, because the loop below never touches the padding at the end of the row, which
  // goes to the file with it.
  std::unique_ptr<Byte[]> row(new (std::nothrow) Byte[std::size_t(rowBytes)]());
  if (!row) return false;
  return writeBmpFile(path, Cardinal(rowBytes), info, [&](FileOut& f) {
    for (Integer y = img.Height() - 1; y >= 0; --y) {
      const sBGRA* s = img.seekPixel(0, y);
      Byte* d = row.get();
      for (Integer x = 0; x < img.Width(); ++x, ++s, d += 3) {
        d[0] = s->b;
        d[1] = s->g;
        d[2] = s->r;
      }
      if (!f.write(row.get(), std::size_t(rowBytes))) return false;
    }
    return true;
  });
}

bool saveBitmap32(const TMTC& img, const std::string& path, Integer dpi) {
  if (!img.isEnable()) return false;
  BITMAPINFOHEADER info;
  const Integer rowBytes = img.setupInfoHeader32(info, dpi);
  return writeBmpFile(path, Cardinal(rowBytes), info, [&](FileOut& f) {
    for (Integer y = img.Height() - 1; y >= 0; --y)
      if (!f.write(img.seekPixel(0, y), std::size_t(rowBytes))) return false;
    return true;
  });
}

bool makeBMP24(const TMTC& img, Integer dpi, BITMAPINFOHEADER& info, PByte& ptr) {
  ptr = nullptr;
  img.setupInfoHeader24(info, dpi);
  if (!img.isEnable()) return false;
  const std::size_t rowBytes = std::size_t(rowSize24(img.Width()));
  PByte block = static_cast<PByte>(std::calloc(info.biSizeImage, 1));
  if (block == nullptr) return false;
  PByte d = block;
  for (Integer y = img.Height() - 1; y >= 0; --y, d += rowBytes) {
    const sBGRA* s = img.seekPixel(0, y);
    for (Integer x = 0; x < img.Width(); ++x, ++s) {
      d[3 * x] = s->b;
      d[3 * x + 1] = s->g;
      d[3 * x + 2] = s->r;
    }
  }
  ptr = block;
  return true;
}

bool makeBMP32(const TMTC& img, Integer dpi, psBox box, BITMAPINFOHEADER& info, PByte& ptr) {
  // Clipping comes first and changes box itself; the header and rows below use the clipped values.
  if (!img.clipping(box)) return false;
  if (!img.isEnable()) return false;
  ptr = nullptr;
  fillInfoHeader32(info, dpi, box->w, box->h);
  PByte block = static_cast<PByte>(std::malloc(info.biSizeImage));
  if (block == nullptr) return false;
  const std::size_t rowBytes = std::size_t(box->w) * 4;
  PByte d = block;
  for (Integer y = box->y + box->h - 1; y >= box->y; --y, d += rowBytes) {
    std::memcpy(d, img.seekPixel(box->x, y), rowBytes);
  }
  ptr = block;
  return true;
}

bool loadBitmap(TMTC& img, std::istream& fio, PINT dpi) {
  BITMAPFILEHEADER fh;
  if (!readExact(fio, &fh, kFileHeaderBytes) || fh.bfType != kBmpMagic) return false;
  BITMAPINFOHEADER ih;
  if (!readExact(fio, &ih, kInfoHeaderBytes)) return false;
  // Reported before the header is checked further: a larger header still tells its resolution.
  if (dpi != nullptr) *dpi = getBitmapHeaderDpi(ih);
  if (ih.biSize != 40) return false;

  const std::int64_t w = ih.biWidth;
  const std::int64_t h = ih.biHeight;
  std::int64_t rowBytes;
  if (ih.biBitCount == 24)
    rowBytes = (3 * w + 3) & ~std::int64_t(3);
  else if (ih.biBitCount == 32)
    rowBytes = 4 * w;
  else
    return false;

  std::int64_t masks = 0;
  if (ih.biCompression == kBiBitFields && ih.biClrUsed == 3)
    masks = 12;  // values not used
  else if (ih.biCompression != kBiRgb)
    return false;

  // Top-down (negative height) and empty files are not read; the image keeps a sane size.
  if (w < 1 || h < 1 || w > kMaxImageBytes / 4 / h) return false;
  // A file too short for its rows is refused before anything is allocated.
  const std::int64_t left = bytesLeft(fio);
  // The size check above also bounds this product: a padded 24-bit row is never longer than 4 * w.
  // An unknown length (-1) skips the test, and a short file then fails at readExact.
  if (left >= 0 && left < masks + rowBytes * h) return false;
  if (masks != 0) {
    Byte skip[12];
    if (!readExact(fio, skip, masks)) return false;
  }

  std::unique_ptr<Byte[]> row(new (std::nothrow) Byte[std::size_t(rowBytes)]);
  if (!row) return false;
  // From here on the old pixels are gone: a read error in the loop returns false with the image
  // resized and only partly filled.
  if (!img.Resize(Integer(w), Integer(h)) || !img.isEnable()) return false;
  for (Integer i = 0; i < Integer(h); ++i) {
    if (!readExact(fio, row.get(), rowBytes)) return false;
    sBGRA* d = img.seekPixel(0, i);
    if (ih.biBitCount == 24) {
      const Byte* s = row.get();
      // Alpha is not written for 24-bit rows; it keeps whatever Resize left in the image.
      for (Integer x = 0; x < Integer(w); ++x, ++d, s += 3) {
        d->b = s[0];
        d->g = s[1];
        d->r = s[2];
      }
    } else {
      std::memcpy(d, row.get(), std::size_t(w) * 4);
    }
  }
  return true;
}

bool loadBitmap(TMTC& img, const std::string& path, PINT dpi) {
  try {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    return loadBitmap(img, f, dpi);
  } catch (const std::exception& e) {
    debugMessage(0, e.what());
    return false;
  } catch (...) {
    debugMessage(0, "loadBitmap: unknown exception");
    return false;
  }
}

bool loadBitmap(TMTC& img, const void* ptr, Cardinal len, PINT dpi) {
  try {
    // A null pointer with length 0 passes, and then fails as a short read of the file header.
    if (ptr == nullptr && len != 0) return false;
    MemoryBuf buf(ptr, len);
    std::istream s(&buf);
    return loadBitmap(img, s, dpi);
  } catch (const std::exception& e) {
    debugMessage(0, e.what());
    return false;
  } catch (...) {
    debugMessage(0, "loadBitmap: unknown exception");
    return false;
  }
}

}  // namespace vg
