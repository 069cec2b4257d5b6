#include "core/imageResource.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <png.h>

#include "core/bmpFile.h"
#include "core/jpegError.h"

namespace vg {
namespace {

struct Registry {
  std::mutex lock;
  std::map<std::string, ResourceBytes, std::less<>> items;
};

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
  return w >= 1 && h >= 1 && w <= kMaxResourceSide && h <= kMaxResourceSide &&
         w <= kMaxResourcePixels / h;
}

void checkSize(std::int64_t w, std::int64_t h) {
  if (!sizeAllowed(w, h)) throw std::runtime_error("image resource: unsupported picture size");
}

std::uint32_t readBE32(const Byte* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Whether a PNG carries partial transparency: an alpha channel in its colour type, or a
// palette transparency table with an entry other than 0 and 255. Single-colour transparency
// and fully-on/off palettes do not count.
bool pngHasPartialAlpha(const Byte* d, std::size_t n) {
  std::size_t pos = 8;  // past the signature
  Byte colourType = 0;
  while (pos + 12 <= n) {
    const std::uint32_t len = readBE32(d + pos);
    if (len > n - pos - 12) break;
    const Byte* type = d + pos + 4;
    const Byte* body = d + pos + 8;
    if (std::memcmp(type, "IHDR", 4) == 0 && len >= 13) {
      colourType = body[9];
      if (colourType == 4 || colourType == 6) return true;
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      if (colourType != 3) return false;
      for (std::uint32_t i = 0; i < len; ++i) {
        if (body[i] != 0 && body[i] != 255) return true;
      }
      return false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      break;
    }
    pos += 12 + std::size_t(len);
  }
  return false;
}

Picture decodePng(const ResourceBytes& r) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, r.data, r.size)) {
    throw std::runtime_error(std::string("PNG resource: ") + image.message);
  }
  try {
    checkSize(image.width, image.height);
  } catch (...) {
    png_image_free(&image);
    throw;
  }
  image.format = PNG_FORMAT_BGRA;
  Picture p;
  p.width = Integer(image.width);
  p.height = Integer(image.height);
  p.bgra.resize(std::size_t(p.width) * std::size_t(p.height) * 4);
  if (!png_image_finish_read(&image, nullptr, p.bgra.data(), 0, nullptr)) {
    const std::string msg = image.message;
    png_image_free(&image);
    throw std::runtime_error("PNG resource: " + msg);
  }
  if (!pngHasPartialAlpha(r.data, r.size)) {
    for (std::size_t i = 3; i < p.bgra.size(); i += 4) p.bgra[i] = 0;
  }
  return p;
}

// Plain C-style decoding: nothing with a destructor lives across the setjmp. Answers the
// malloc'd RGB rows (the caller frees them) or nullptr with msg filled.
Byte* decodeJpegRgb(const ResourceBytes& r, Integer& w, Integer& h, char* msg) {
  jpeg_decompress_struct cinfo;
  SJpegErrorMgr err;
  Byte* volatile pixels = nullptr;
  cinfo.err = jpegErrorManager(err, jwRefuseEarlyEnd);
  if (setjmp(err.jump)) {
    std::memcpy(msg, err.message, JMSG_LENGTH_MAX);
    jpeg_destroy_decompress(&cinfo);
    std::free(pixels);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, r.data, static_cast<unsigned long>(r.size));
  jpeg_read_header(&cinfo, TRUE);
  if (!sizeAllowed(cinfo.image_width, cinfo.image_height)) {
    std::snprintf(msg, JMSG_LENGTH_MAX, "unsupported picture size");
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const std::int64_t cw = cinfo.output_width, ch = cinfo.output_height;
  if (!sizeAllowed(cw, ch) || cinfo.output_components != 3) {
    std::snprintf(msg, JMSG_LENGTH_MAX, "unsupported picture");
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  pixels = static_cast<Byte*>(std::malloc(std::size_t(cw * ch * 3)));
  if (pixels == nullptr) {
    std::snprintf(msg, JMSG_LENGTH_MAX, "out of memory");
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + std::size_t(cinfo.output_scanline) * std::size_t(cw) * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  w = Integer(cw);
  h = Integer(ch);
  return pixels;
}

Picture decodeJpeg(const ResourceBytes& r) {
  char msg[JMSG_LENGTH_MAX] = {};
  Integer w = 0, h = 0;
  Byte* rgb = decodeJpegRgb(r, w, h, msg);
  if (rgb == nullptr) throw std::runtime_error(std::string("JPEG resource: ") + msg);
  Picture p;
  p.width = w;
  p.height = h;
  p.bgra.assign(std::size_t(w) * std::size_t(h) * 4, 0);  // alpha 0, as a 24-bit bitmap
  const std::size_t n = std::size_t(w) * std::size_t(h);
  for (std::size_t i = 0; i < n; ++i) {
    p.bgra[4 * i] = rgb[3 * i + 2];
    p.bgra[4 * i + 1] = rgb[3 * i + 1];
    p.bgra[4 * i + 2] = rgb[3 * i];
  }
  std::free(rgb);
  return p;
}

Picture decodeBmp(const ResourceBytes& r) {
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
    std::memcpy(img.seekPixel(0, y), p.bgra.data() + std::size_t(y) * rowBytes, rowBytes);
  }
  return true;
}

}  // namespace vg
