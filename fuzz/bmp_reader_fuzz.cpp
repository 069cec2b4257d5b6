// libFuzzer target: the BMP reader on arbitrary bytes, through its memory, stream and file
// entries. The first byte chooses the entry and whether the rest is taken as it is or as the
// fields of a header (sizes, bit count, compression, header size, resolution) followed by the
// pixel rows, so that most inputs get past the header checks into the pixels.
//
// Whatever the reader accepts must be a sane image whose every pixel can be read; every entry
// must give the same answer and pixels; its 32-bit form in memory must have its size; and
// saved with saveBitmap32 (saveBitmap) it must read back with the same pixels (colours).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/bmpFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

// A file header and a 40-byte information header from 12 field bytes, then the rest as rows.
Bytes headerFromFields(const std::uint8_t* p, std::size_t n) {
  std::uint8_t f[12] = {};
  std::memcpy(f, p, n < 12 ? n : 12);
  const std::size_t used = n < 12 ? n : 12;
  // Small signed sizes, so that negative and zero ones come up too.
  const std::int32_t w = std::int16_t(f[0] | f[1] << 8) % 300;
  const std::int32_t h = std::int16_t(f[2] | f[3] << 8) % 300;
  const std::uint16_t bits = f[4] % 4 == 0 ? 24 : f[4] % 4 == 1 ? 32 : f[4];
  const std::uint32_t compression = f[5] % 4 == 0 ? 0 : f[5] % 4 == 1 ? 3 : f[5];
  const std::uint32_t clrUsed = f[6] % 2 == 0 ? 3 : f[6];
  const std::uint32_t biSize = f[7] % 4 == 0   ? 40
                               : f[7] % 4 == 1 ? 108
                               : f[7] % 4 == 2 ? 124
                                               : f[7];
  const std::uint32_t ppm = std::uint32_t(f[8] | f[9] << 8 | f[10] << 16 | f[11] << 24);
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  put(b, 0, 4);   // bfSize, not consulted
  put(b, 0, 4);   // reserved
  put(b, 54, 4);  // bfOffBits, not consulted
  put(b, biSize, 4);
  put(b, std::uint32_t(w), 4);
  put(b, std::uint32_t(h), 4);
  put(b, 1, 2);
  put(b, bits, 2);
  put(b, compression, 4);
  put(b, 0, 4);
  put(b, ppm, 4);
  put(b, ppm, 4);
  put(b, clrUsed, 4);
  put(b, 0, 4);
  b.insert(b.end(), p + used, p + n);
  return b;
}

// Files go to a folder of this process's own.
std::string tempPath(const char* what) {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/vg_bmp_fuzz_XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    return std::string(d != nullptr ? d : "/tmp");
  }();
  return dir + "/" + what + ".bmp";
}

bool writeFile(const std::string& path, const Bytes& b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

// b upside down when flipped (a saved file's bottom row is read into the top row).
bool samePixels(const vg::TMTC& a, const vg::TMTC& b, vg::Cardinal mask, bool flipped = false) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (vg::Integer y = 0; y < a.Height(); ++y) {
    const vg::Integer by = flipped ? a.Height() - 1 - y : y;
    for (vg::Integer x = 0; x < a.Width(); ++x)
      if (((a.getColor(x, y) ^ b.getColor(x, by)) & mask) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 0xFFFFFFFFu) return 0;
  const std::uint8_t mode = data[0];
  const Bytes in = (mode & 1) ? headerFromFields(data + 1, size - 1) : Bytes(data + 1, data + size);

  vg::TMTC img;
  vg::Integer dpi = -1;
  const bool ok = vg::loadBitmap(img, in.data(), vg::Cardinal(in.size()), &dpi);

  // The stream entry gives the same answer, resolution and pixels.
  {
    std::istringstream s(std::string(in.begin(), in.end()));
    vg::TMTC other;
    vg::Integer otherDpi = -1;
    if (vg::loadBitmap(other, s, &otherDpi) != ok || otherDpi != dpi) std::abort();
    if (ok && !samePixels(img, other, 0xFFFFFFFFu)) std::abort();
  }
  // The file entry too, for one input in four (it costs a file).
  const bool files = (mode & 6) == 6;
  if (files) {
    const std::string path = tempPath("in");
    if (writeFile(path, in)) {
      vg::TMTC other;
      vg::Integer otherDpi = -1;
      if (vg::loadBitmap(other, path, &otherDpi) != ok || otherDpi != dpi) std::abort();
      if (ok && !samePixels(img, other, 0xFFFFFFFFu)) std::abort();
    }
    std::remove(path.c_str());
  }
  if (!ok) return 0;
  if (!img.isEnable() || img.Width() < 1 || img.Height() < 1) std::abort();

  // Read every pixel through the row table.
  vg::Cardinal sum = 0;
  for (vg::Integer y = 0; y < img.Height(); ++y)
    for (vg::Integer x = 0; x < img.Width(); ++x) sum += img.getColor(x, y);

  // Exported at a fixed resolution: the header's own dpi is not this target's subject.
  vg::BITMAPINFOHEADER info;
  vg::PByte ptr = nullptr;
  vg::sBox box{0, 0, img.Width(), img.Height()};
  if (!vg::makeBMP32(img, 72, &box, info, ptr) || info.biWidth != img.Width() ||
      info.biHeight != img.Height()) {
    std::abort();
  }
  std::free(ptr);

  // Saved and read back: 32 bits keep every byte, 24 bits the colours.
  if (files && std::int64_t(img.Width()) * img.Height() <= 1 << 16) {
    const std::string path = tempPath("out");
    const bool wide = (mode & 8) != 0;
    if (!(wide ? vg::saveBitmap32(img, path, 96) : vg::saveBitmap(img, path, 96))) std::abort();
    vg::TMTC back;
    vg::Integer backDpi = -1;
    if (!vg::loadBitmap(back, path, &backDpi) || backDpi != 96) std::abort();
    if (!samePixels(img, back, wide ? 0xFFFFFFFFu : 0x00FFFFFFu, true)) std::abort();
    std::remove(path.c_str());
  }
  return sum == 0x12345678u ? 0 : 0;  // keeps the reads
}
