// libFuzzer target: the user cursor reader on arbitrary bytes. The first byte chooses whether
// the rest is taken as it is or behind a well-formed directory and bitmap header built from its
// first bytes (size, bit count, colour count, hotspot), so that most inputs reach the pixels.
//
// Whatever the reader accepts must be an image of its stated size with its hotspot inside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/cursorFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

Bytes framed(const std::uint8_t* d, std::size_t n) {
  Bytes b;
  if (n < 6) return b;
  static constexpr std::uint16_t kBits[] = {1, 4, 8, 24, 32, 2};
  const std::uint32_t w = std::uint32_t(d[0] % 40) + 1, h = std::uint32_t(d[1] % 40) + 1;
  const std::uint16_t bits = kBits[d[2] % 6];
  const std::uint32_t rest = std::uint32_t(n - 6);
  put(b, 0, 2), put(b, 2, 2), put(b, 1, 2);
  b.push_back(std::uint8_t(w)), b.push_back(std::uint8_t(h)), b.push_back(0), b.push_back(0);
  put(b, d[4] % (w + 2), 2), put(b, d[5] % (h + 2), 2), put(b, 40 + rest, 4), put(b, 22, 4);
  put(b, 40, 4), put(b, w, 4), put(b, 2 * h, 4), put(b, 1, 2), put(b, bits, 2);
  put(b, 0, 4), put(b, 0, 4), put(b, 0, 4), put(b, 0, 4), put(b, d[3] % 8 == 0 ? d[3] : 0, 4);
  put(b, 0, 4);
  b.insert(b.end(), d + 6, d + n);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Bytes input =
      (data[0] & 1) != 0 ? framed(data + 1, size - 1) : Bytes(data + 1, data + size);
  vg::platform::SCursorImage image;
  if (vg::platform::readCursorFile(input, image) != vg::platform::ECursorRead::ok) return 0;
  if (image.width < 1 || image.height < 1 || image.width > 256 || image.height > 256) std::abort();
  if (image.pixels.size() != std::size_t(image.width) * std::size_t(image.height)) std::abort();
  if (image.hotX < 0 || image.hotY < 0 || image.hotX >= image.width || image.hotY >= image.height)
    std::abort();
  volatile std::uint32_t sum = 0;
  for (std::uint32_t p : image.pixels) sum = sum + p;
  return 0;
}
