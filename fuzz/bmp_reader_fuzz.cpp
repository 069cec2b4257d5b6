// libFuzzer target: the BMP reader on arbitrary bytes. Whatever it accepts must be a sane image
// whose every pixel can be read, and must turn back into a BMP of the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/bmpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  vg::TMTC img;
  vg::Integer dpi = 0;
  if (!vg::loadBitmap(img, data, vg::Cardinal(size), &dpi)) return 0;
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
  return sum == 0x12345678u ? 0 : 0;  // keeps the reads
}
