// A writer of older layered pictures (.wpb) for tests and benchmarks: the 31-byte header, the
// 11-byte layer heads and the pixel runs, as bytes. Pixels are 0xRRGGBB words; the file lists
// them from the picture's bottom row up, each row left to right.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/types.h"

namespace vg::test {

inline void wpbPutLE32(std::vector<Byte>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = Byte(v >> (8 * i));
}

inline void wpbPixel(std::vector<Byte>& d, std::uint32_t rgb) {
  d.push_back(Byte(rgb >> 16));
  d.push_back(Byte(rgb >> 8));
  d.push_back(Byte(rgb));
}

// A run writing one pixel count times (count 0..124).
inline void wpbRepeat(std::vector<Byte>& d, Byte count, std::uint32_t rgb) {
  d.push_back(count);
  wpbPixel(d, rgb);
}

// A run writing the pixels as they are (at most 130).
inline void wpbCopy(std::vector<Byte>& d, const std::vector<std::uint32_t>& px) {
  d.push_back(Byte(255 - px.size()));
  for (std::uint32_t p : px) wpbPixel(d, p);
}

// Runs for the pixels (in file order): three or more equal pixels as one repeat run (up to 124),
// the others as copy runs (up to 130).
inline std::vector<Byte> wpbEncode(const std::vector<std::uint32_t>& px) {
  std::vector<Byte> d;
  std::vector<std::uint32_t> lit;
  auto flush = [&] {
    if (!lit.empty()) wpbCopy(d, lit);
    lit.clear();
  };
  std::size_t i = 0;
  while (i < px.size()) {
    std::size_t k = 1;
    while (i + k < px.size() && k < 124 && px[i + k] == px[i]) ++k;
    if (k >= 3) {
      flush();
      wpbRepeat(d, Byte(k), px[i]);
      i += k;
      continue;
    }
    lit.push_back(px[i++]);
    if (lit.size() == 130) flush();
  }
  flush();
  return d;
}

struct Wpb2Layer {
  Byte mode = 3;  // the normal blend mode
  Byte opacity = 255;
  Byte visible = 1;
  std::vector<Byte> data;
  // The stored data size when it is to differ from the data's.
  std::optional<std::uint32_t> size;
};

struct Wpb2File {
  std::uint32_t width = 0, height = 0;
  std::uint32_t canvas = 0xFFFFFF;
  Byte active = 0;
  // The last-layer byte when it is to differ from the layers given.
  std::optional<Byte> last;
  std::vector<Wpb2Layer> layers;
  char magic[4] = {'W', 'P', 'B', '2'};

  std::vector<Byte> bytes() const {
    std::vector<Byte> b(31, 0);
    std::copy(magic, magic + 4, b.begin());
    wpbPutLE32(b, 8, width);
    wpbPutLE32(b, 12, height);
    wpbPutLE32(b, 16, canvas);
    b[20] = last ? *last : Byte(layers.empty() ? 0 : layers.size() - 1);
    b[21] = active;
    for (const Wpb2Layer& l : layers) {
      const std::size_t at = b.size();
      b.resize(at + 11, 0);
      b[at] = l.mode;
      b[at + 1] = l.opacity;
      b[at + 2] = l.visible;
      wpbPutLE32(b, at + 7, l.size ? *l.size : std::uint32_t(l.data.size()));
      b.insert(b.end(), l.data.begin(), l.data.end());
    }
    return b;
  }

  bool write(const std::string& path) const {
    const std::vector<Byte> b = bytes();
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(f);
  }
};

}  // namespace vg::test
