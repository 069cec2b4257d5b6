/*
 * Keeps a table of named byte blocks guarded by a mutex and turns one of them into pixels on
 * request. A load copies the table entry under the lock, decodes it without the lock into a
 * private Picture of blue, green, red, alpha bytes, and touches the caller's image only once
 * decoding has succeeded. PNG and JPEG data pass through a row store that applies the size cap;
 * BMP data goes through a temporary image and is turned upright. Decoding failures leave as
 * exceptions, while an unknown name is a plain false.
 */
#include "core/imageResource.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include <png.h>

#include "core/bmpFile.h"
#include "core/pictureCodec.h"

namespace vg {
namespace {

// The lock guards the map alone, not the bytes its entries point to. The transparent comparator
// std::less<> lets find take a string_view without building a std::string.
struct Registry {
  std::mutex lock;
  std::map<std::string, ResourceBytes, std::less<>> items;
};

// Built on the first call, so a registration made from another file's static initialiser already
// finds a working map.
Registry& registry() {
  static Registry r;
  return r;
}

// A decoded picture: 32-bit words, top row first.
struct Picture {
  Integer width = 0;
  Integer height = 0;
  std::vector<Byte> bgra;
};

// Resources are the program's own glyphs and icons: a picture claiming more than the cap is
// refused from its header, before anything is allocated or decoded.
bool sizeAllowed(std::int64_t w, std::int64_t h) {
  // The sides are tested first, so h is at least 1 when it divides. Dividing the cap needs no
  // product: 8192 x 2048 passes because 16777216 / 2048 is 8192, while 8192 x 2049 fails because
  // the quotient drops to 8188.
  return w >= 1 && h >= 1 && w <= kMaxResourceSide && h <= kMaxResourceSide &&
         w <= kMaxResourcePixels / h;
}

std::uint32_t readBE32(const Byte* p) {
  // Each byte is widened before its shift; as a plain int, a first byte of 0x80 or more would be
  // shifted into the sign bit.
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Whether a PNG carries partial transparency: an alpha channel in its colour type, or a
// palette transparency table with an entry other than 0 and 255. Single-colour transparency
// and fully-on/off palettes do not count.
bool pngHasPartialAlpha(const Byte* d, std::size_t n) {
  std::size_t pos = 8;  // past the signature
  Byte colourType = 0;
  // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte checksum, hence 12 bytes
  // besides the body. This test also keeps the subtraction in the next check from wrapping below
  // zero.
  while (pos + 12 <= n) {
    const std::uint32_t len = readBE32(d + pos);
    if (len > n - pos - 12) break;
    const Byte* type = d + pos + 4;
    const Byte* body = d + pos + 8;
    if (std::memcmp(type, "IHDR", 4) == 0 && len >= 13) {
      // Byte 9 of the header body follows two 4-byte sides and the bit depth. Types 4 and 6 are
      // grey and RGB with an alpha channel.
      colourType = body[9];
      if (colourType == 4 || colourType == 6) return true;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      if (colourType != 3) return false;
      for (std::uint32_t i = 0; i < len; ++i) {
        if (body[i] != 0 && body[i] != 255) return true;
      }
      return false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The PNG format puts the transparency table before the image data, so nothing later can
      // change the answer.
      break;
    }
    pos += 12 + std::size_t(len);
  }
  return false;
}

// Decoded rows of a resource kept whole, after the size cap.
class CResourceRows final : public IPictureRows {
 public:
  bool size(std::uint32_t w, std::uint32_t h) override { return sizeAllowed(w, h); }
  bool begin(std::uint32_t w, std::uint32_t h, std::size_t rowBytes) override {
    // Checked before the sides are narrowed to Integer and before the allocation. A failed
    // allocation is answered with false, not an exception.
    if (!sizeAllowed(w, h)) return false;
    width = Integer(w);
    height = Integer(h);
    FRowBytes = rowBytes;
    FRows.reset(new (std::nothrow) Byte[rowBytes * h]);
    return FRows != nullptr;
  }
  // No range check: y must be below the height given to a begin that succeeded.
  Byte* row(std::uint32_t y) override { return FRows.get() + std::size_t(y) * FRowBytes; }
  Integer width = 0, height = 0;

 private:
  std::size_t FRowBytes = 0;
  std::unique_ptr<Byte[]> FRows;
};

[[noreturn]] void refuse(const char* kind, ePictureStatus status, const std::string& message) {
  const char* why = status == psRefused  ? "unsupported picture size"
                    : status == psLayout ? "unsupported picture"
                                         : message.c_str();
  throw std::runtime_error(std::string(kind) + why);
}

// 32-bit words with the picture's own alpha where it carries partial transparency, else alpha 0.
Picture decodePng(const ResourceBytes& r) {
  SPngFacts facts;
  CResourceRows rows;
  std::string message;
  if (const ePictureStatus st = decodePng(r.data, r.size, facts, rows, &message); st != psOk)
    refuse("PNG resource: ", st, message);
  // Palette entries beyond the transparency table are opaque. With a table of {0, 128}, index 1
  // gets 128 and indices 2 to 255 keep 255.
  Byte alpha[256];
  std::memset(alpha, 255, sizeof alpha);
  std::memcpy(alpha, facts.trans, std::size_t(facts.transCount));
  Picture p;
  p.width = rows.width;
  p.height = rows.height;
  p.bgra.resize(std::size_t(p.width) * std::size_t(p.height) * 4);
  for (Integer y = 0; y < p.height; ++y) {
    const Byte* s = rows.row(std::uint32_t(y));
    Byte* d = p.bgra.data() + std::size_t(y) * std::size_t(p.width) * 4;
    for (Integer x = 0; x < p.width; ++x, d += 4) {
      // The source has one byte per sample and 1, 3, 1, 2 or 4 samples per pixel by case. Colour
      // is reversed from red-first to blue-first; palette index 5 reads its red at byte 15.
      switch (facts.colorType) {
        case PNG_COLOR_TYPE_GRAY:
          d[0] = d[1] = d[2] = s[x];
          d[3] = 255;
          break;
        case PNG_COLOR_TYPE_RGB:
          d[0] = s[3 * x + 2], d[1] = s[3 * x + 1], d[2] = s[3 * x], d[3] = 255;
          break;
        case PNG_COLOR_TYPE_PALETTE: {
          const Byte* e = facts.palette + 3 * s[x];
          d[0] = e[2], d[1] = e[1], d[2] = e[0], d[3] = alpha[s[x]];
          break;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA:
          d[0] = d[1] = d[2] = s[2 * x];
          d[3] = s[2 * x + 1];
          break;
        default:
          d[0] = s[4 * x + 2], d[1] = s[4 * x + 1], d[2] = s[4 * x], d[3] = s[4 * x + 3];
          break;
      }
    }
  }
  // Drops the 255 written above for opaque pictures, and also the alpha of palettes that are only
  // fully on or off. The facts from the decoder cannot tell these apart, so the file's chunks are
  // read again.
  if (!pngHasPartialAlpha(r.data, r.size)) {
    for (std::size_t i = 3; i < p.bgra.size(); i += 4) p.bgra[i] = 0;
  }
  return p;
}

// 32-bit words with alpha 0, as a 24-bit bitmap.
Picture decodeJpeg(const ResourceBytes& r) {
  CResourceRows rows;
  std::string message;
  if (const ePictureStatus st =
          decodeJpeg(r.data, r.size, JCS_RGB, jwRefuseEarlyEnd, rows, &message);
      st != psOk)
    refuse("JPEG resource: ", st, message);
  Picture p;
  p.width = rows.width;
  p.height = rows.height;
  // The zero fill supplies the alpha, since the loop below writes just the three colour bytes.
  p.bgra.assign(std::size_t(p.width) * std::size_t(p.height) * 4, 0);
  for (Integer y = 0; y < p.height; ++y) {
    const Byte* s = rows.row(std::uint32_t(y));
    Byte* d = p.bgra.data() + std::size_t(y) * std::size_t(p.width) * 4;
    for (Integer x = 0; x < p.width; ++x, d += 4, s += 3) {
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
  return p;
}

Picture decodeBmp(const ResourceBytes& r) {
  // Must precede the cast to Cardinal, which could otherwise cut a larger size down to a small
  // one.
  if (r.size > 0xFFFFFFFFu) throw std::runtime_error("bitmap resource: too large");
  TMTC tmp;
  if (!loadBitmap(tmp, r.data, Cardinal(r.size), nullptr)) {
    throw std::runtime_error("bitmap resource: not a 24- or 32-bit BMP");
  }
  // The reader delivers the file's first (bottom) row at the top; a bitmap stands upright.
  Picture p;
  p.width = tmp.Width();
  p.height = tmp.Height();
  p.bgra.resize(std::size_t(p.width) * std::size_t(p.height) * 4);
  const std::size_t rowBytes = std::size_t(p.width) * 4;
  for (Integer y = 0; y < p.height; ++y) {
    // With a height of 3, output row 0 copies row 2 of the temporary image.
    std::memcpy(p.bgra.data() + std::size_t(y) * rowBytes, tmp.seekPixel(0, p.height - 1 - y),
                rowBytes);
  }
  return p;
}

}  // namespace

void registerResource(std::string name, const void* data, std::size_t size) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  r.items[std::move(name)] = ResourceBytes{static_cast<const Byte*>(data), size};
}

void unregisterResource(std::string_view name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  if (auto it = r.items.find(name); it != r.items.end()) r.items.erase(it);
}

// Answers a copy of the pointer and size, so the caller can decode without holding the lock.
std::optional<ResourceBytes> findResource(std::string_view name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.items.find(name);
  if (it == r.items.end()) return std::nullopt;
  return it->second;
}

bool loadFromResource(TMTC& img, std::string_view AResourceName, TImageType AImageType) {
  const std::optional<ResourceBytes> res = findResource(AResourceName);
  if (!res) return false;
  Picture p;
  // clang-format off
  switch (AImageType) {
    case TImageType::itBitmap: p = decodeBmp(*res); break;
    case TImageType::itJPEG: p = decodeJpeg(*res); break;
    case TImageType::itPNG: p = decodePng(*res); break;
    case TImageType::itUnknown: return false;
  }
  // clang-format on
  if (!img.Resize(p.width, p.height) || !img.isEnable()) return false;
  const std::size_t rowBytes = std::size_t(p.width) * 4;
  for (Integer y = 0; y < p.height; ++y) {
    // The target address is asked for row by row, so nothing is assumed about how img's rows
    // follow each other.
    std::memcpy(img.seekPixel(0, y), p.bgra.data() + std::size_t(y) * rowBytes, rowBytes);
  }
  return true;
}

}  // namespace vg
